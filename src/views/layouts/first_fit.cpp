#include "views/layouts/first_fit.h"

#include "views/layouts/layout_p.h"

#include <QPointer>
#include <QWidget>
#include <QWidgetItem>

namespace {

// One arrangement's view of a widget. It is no widget item to Qt (widget() is null),
// so several arrangements can hold one widget and a deleted widget leaves only an
// empty stand-in behind.
class StandIn : public QLayoutItem
{
public:
    StandIn(QWidget *widget, FirstFit::Sizing sizing)
        : m_widget(widget)
        , m_item(widget)
        , m_sizing(sizing)
    {
    }

    // The reported width is what choice() ends up comparing, through the arrangement's own hint.
    // For a widget preferring 300 with a minimum of 80, Natural and Whole report 300, Least 80 and
    // NoIdealWidth 0.
    QSize sizeHint() const override
    {
        if (!m_widget)
            return {};
        QSize size = m_item.sizeHint();
        if (m_sizing == FirstFit::Sizing::NoIdealWidth)
            size.setWidth(0);
        else if (m_sizing == FirstFit::Sizing::Least)
            size.setWidth(m_item.minimumSize().width());
        return size;
    }
    // For the same widget, Whole raises the minimum to 300, Natural and Least keep 80, and
    // NoIdealWidth drops it to 0.
    QSize minimumSize() const override
    {
        if (!m_widget)
            return {};
        QSize size = m_item.minimumSize();
        if (m_sizing == FirstFit::Sizing::Whole)
            size.setWidth(qMax(size.width(), m_item.sizeHint().width()));
        else if (m_sizing == FirstFit::Sizing::NoIdealWidth)
            size.setWidth(0);
        return size;
    }
    QSize maximumSize() const override { return m_widget ? m_item.maximumSize() : QSize(); }
    Qt::Orientations expandingDirections() const override
    {
        if (!m_widget)
            return {};
        Qt::Orientations directions = m_item.expandingDirections();
        // These two report less width than the widget prefers, so they must ask to expand to be
        // given the spare width.
        if (m_sizing == FirstFit::Sizing::NoIdealWidth || m_sizing == FirstFit::Sizing::Least)
            directions |= Qt::Horizontal;
        return directions;
    }
    bool isEmpty() const override { return !m_widget || m_item.isEmpty(); }
    QRect geometry() const override { return m_widget ? m_item.geometry() : QRect(); }
    void setGeometry(const QRect &rect) override
    {
        if (!m_widget)
            return;
        m_item.setAlignment(alignment());
        m_item.setGeometry(rect);
    }
    bool hasHeightForWidth() const override { return m_widget && m_item.hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_widget ? m_item.heightForWidth(width) : -1; }
    QSizePolicy::ControlTypes controlTypes() const override
    {
        return m_widget ? m_item.controlTypes() : QSizePolicy::DefaultType;
    }

private:
    // Becomes null when the widget is deleted, while m_item keeps a plain pointer. Every call into
    // m_item therefore has to check this first.
    QPointer<QWidget> m_widget;
    QWidgetItem m_item;
    FirstFit::Sizing m_sizing;
};

} // namespace

FirstFit::FirstFit(QWidget *parent)
    : ItemLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

FirstFit::~FirstFit() = default;

QLayoutItem *FirstFit::use(QWidget *widget, Sizing sizing)
{
    // Also for a widget already a child: one made after its parent showed is shown here.
    addChildWidget(widget);
    return new StandIn(widget, sizing);
}

void FirstFit::addArrangement(QLayout *arrangement)
{
    arrangement->setContentsMargins(0, 0, 0, 0);
    addChildLayout(arrangement);
    addItem(arrangement);
}

// The last arrangement is the fallback and is not tested. With preferred widths of 600, 400 and
// 250, an inner width of 450 gives 1, and 100 gives 2. An exact fit counts as fitting.
int FirstFit::choice(int width) const
{
    if (items().isEmpty())
        return -1;
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    for (int i = 0; i < items().size() - 1; ++i) {
        if (items().at(i)->sizeHint().width() <= inner)
            return i;
    }
    return int(items().size()) - 1;
}

Qt::Orientations FirstFit::expandingDirections() const
{
    return items().isEmpty() ? Qt::Orientations() : items().first()->expandingDirections();
}

bool FirstFit::hasHeightForWidth() const
{
    return true;
}

int FirstFit::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int index = choice(width);
    const int inner = index < 0 ? 0 : heightAt(items().at(index), width - margins.left() - margins.right());
    return inner + margins.top() + margins.bottom();
}

// The width passed on includes the margins, which choice() removes again, so the first arrangement
// fits exactly and its height is the one reported.
QSize FirstFit::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = (items().isEmpty() ? 0 : items().first()->sizeHint().width()) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize FirstFit::minimumSize() const
{
    const QMargins margins = contentsMargins();
    const QSize size = items().isEmpty() ? QSize(0, 0) : items().last()->minimumSize();
    return {size.width() + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FirstFit::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int index = choice(rect.width());
    if (index < 0)
        return;
    QLayoutItem *arrangement = items().at(index);
    // Another arrangement may have moved the widgets since this one last placed them.
    if (index != m_placed)
        arrangement->invalidate();
    m_placed = index;
    arrangement->setGeometry(rect.marginsRemoved(contentsMargins()));
}

// The arrangements go first: a size one of them still remembered would let choice() decide on
// outdated widths.
void FirstFit::invalidate()
{
    for (QLayoutItem *arrangement : items())
        arrangement->invalidate();
    ItemLayout::invalidate();
}
