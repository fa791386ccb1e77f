#include "views/layouts/item_layout.h"

ItemLayout::~ItemLayout()
{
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
