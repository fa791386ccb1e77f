/*
 * Keeps layout items in a list and gives derived layouts their shared steps: measure the shown
 * items, then hand the frames worked out from them to framesHeight() or place(). Frames match the
 * shown items by position, hidden ones having none, and are relative to the corner inside the
 * margins. Each change to the list calls invalidate(), so that sizes are asked for anew.
 */
#include "views/layouts/item_layout.h"

#include "views/layouts/layout_p.h"

ItemLayout::~ItemLayout()
{
    // Deletes the layout items only: a QWidgetItem does not own its widget.
    qDeleteAll(m_items);
}

void ItemLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int ItemLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *ItemLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *ItemLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

void ItemLayout::insertWidget(int index, QWidget *widget)
{
    // Comes first because it takes the widget out of a layout that already holds it. When that is
    // this one, the list shrinks, so the index is checked only afterwards.
    addChildWidget(widget);
    auto *item = new QWidgetItem(widget);
    if (index < 0 || index > m_items.size())
        index = int(m_items.size());
    m_items.insert(index, item);
    invalidate();
}

QList<QLayoutItem *> ItemLayout::shownItems() const
{
    QList<QLayoutItem *> result;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            result.append(item);
    }
    return result;
}

QSize ItemLayout::shownMinimumWidth() const
{
    QSize size;
    for (const QLayoutItem *item : shownItems())
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return {size.width() + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

QList<ItemLayout::Measure> ItemLayout::shownMeasures() const
{
    // Each heightAt holds a bare item pointer, so the measures are good only while the items live.
    QList<Measure> result;
    for (const QLayoutItem *item : shownItems())
        result.append({item->minimumSize().width(), [item](int width) { return heightAt(item, width); }});
    return result;
}

int ItemLayout::innerWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return width - margins.left() - margins.right();
}

int ItemLayout::framesHeight(const QList<QRect> &frames) const
{
    // QRect::bottom() is top + height - 1: a frame at 10, 20 high, gives 29, hence the + 1.
    int bottom = 0;
    for (const QRect &frame : frames)
        bottom = qMax(bottom, frame.bottom() + 1);
    const QMargins margins = contentsMargins();
    return bottom + margins.top() + margins.bottom();
}

void ItemLayout::place(const QRect &rect, const QList<QRect> &frames)
{
    QLayout::setGeometry(rect);
    const QPoint origin = rect.marginsRemoved(contentsMargins()).topLeft();
    const QList<QLayoutItem *> items = shownItems();
    for (qsizetype i = 0; i < items.size() && i < frames.size(); ++i)
        items.at(i)->setGeometry(frames.at(i).translated(origin));
}
