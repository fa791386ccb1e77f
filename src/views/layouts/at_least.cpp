#include "views/layouts/at_least.h"

#include "views/layouts/layout_p.h"

#include <QWidget>

namespace {

// Measured from the widget itself: the item of a collapsed (hidden) widget reports nothing.
QSize hintOf(const QLayoutItem *item)
{
    if (const QWidget *widget = const_cast<QLayoutItem *>(item)->widget())
        return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
    return item->sizeHint();
}

int heightOf(const QLayoutItem *item, int width)
{
    if (const QWidget *widget = const_cast<QLayoutItem *>(item)->widget())
        return widget->hasHeightForWidth() ? widget->heightForWidth(width) : hintOf(item).height();
    return heightAt(item, width);
}

} // namespace

AtLeast::AtLeast(int min, QWidget *parent)
    : ItemLayout(parent)
    , m_min(min)
{
    setContentsMargins(0, 0, 0, 0);
}

Qt::Orientations AtLeast::expandingDirections() const
{
    if (items().isEmpty())
        return {};
    if (const QWidget *widget = items().first()->widget())
        return widget->sizePolicy().expandingDirections();
    return items().first()->expandingDirections();
}

bool AtLeast::hasHeightForWidth() const
{
    return true;
}

int AtLeast::heightForWidth(int width) const
{
    if (items().isEmpty() || width < m_min)
        return 0;
    return heightOf(items().first(), width);
}

QSize AtLeast::sizeHint() const
{
    return items().isEmpty() ? QSize(0, 0) : hintOf(items().first());
}

QSize AtLeast::minimumSize() const
{
    return {0, 0};
}

void AtLeast::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (items().isEmpty())
        return;
    QLayoutItem *item = items().first();
    const bool collapsed = rect.width() < m_min;
    // A widget cannot be made smaller than its minimum size, so a collapsed one is
    // hidden; only a change of our own state touches its visibility.
    if (QWidget *widget = item->widget(); widget && collapsed != m_collapsed)
        widget->setVisible(!collapsed);
    m_collapsed = collapsed;
    if (!collapsed)
        item->setGeometry(rect);
}
