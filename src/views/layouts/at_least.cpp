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
    : QLayout(parent)
    , m_min(min)
{
    setContentsMargins(0, 0, 0, 0);
}

AtLeast::~AtLeast()
{
    qDeleteAll(m_items);
}

void AtLeast::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int AtLeast::count() const
{
    return int(m_items.size());
}

QLayoutItem *AtLeast::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *AtLeast::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations AtLeast::expandingDirections() const
{
    if (m_items.isEmpty())
        return {};
    if (const QWidget *widget = m_items.first()->widget())
        return widget->sizePolicy().expandingDirections();
    return m_items.first()->expandingDirections();
}

bool AtLeast::hasHeightForWidth() const
{
    return true;
}

int AtLeast::heightForWidth(int width) const
{
    if (m_items.isEmpty() || width < m_min)
        return 0;
    return heightOf(m_items.first(), width);
}

QSize AtLeast::sizeHint() const
{
    return m_items.isEmpty() ? QSize(0, 0) : hintOf(m_items.first());
}

QSize AtLeast::minimumSize() const
{
    return {0, 0};
}

void AtLeast::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (m_items.isEmpty())
        return;
    QLayoutItem *item = m_items.first();
    const bool collapsed = rect.width() < m_min;
    // A widget cannot be made smaller than its minimum size, so a collapsed one is
    // hidden; only a change of our own state touches its visibility.
    if (QWidget *widget = item->widget(); widget && collapsed != m_collapsed)
        widget->setVisible(!collapsed);
    m_collapsed = collapsed;
    if (!collapsed)
        item->setGeometry(rect);
}
