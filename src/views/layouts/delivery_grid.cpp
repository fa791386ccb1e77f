/*
 * Splits the width into equal columns and fills them row by row. columnCount and columnWidth
 * derive the columns from a width without margins, and rowHeights turns that into one height per
 * row. Both the size queries and setGeometry go through these helpers, so a change to the
 * breakpoints or the measuring reaches them together.
 */
#include "views/layouts/delivery_grid.h"

#include "views/layouts/layout_p.h"

#include <numeric>

DeliveryGrid::DeliveryGrid(qreal spacing, qreal three, qreal two, QWidget *parent)
    : ItemLayout(parent)
    , m_spacing(spacing)
    , m_three(three)
    , m_two(two)
{
    setContentsMargins(0, 0, 0, 0);
}

int DeliveryGrid::columnCount(qreal width) const
{
    if (width >= m_three)
        return 3;
    return width >= m_two ? 2 : 1;
}

// The gaps are taken off before dividing: 920 wide with three columns and a spacing of 10 gives
// (920 - 20) / 3 = 300. The count is at least 1, so the division is defined.
qreal DeliveryGrid::columnWidth(qreal width) const
{
    const int count = columnCount(width);
    return (width - (count - 1) * m_spacing) / count;
}

Qt::Orientations DeliveryGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

bool DeliveryGrid::hasHeightForWidth() const
{
    return true;
}

QList<int> DeliveryGrid::rowHeights(int width, const QList<QLayoutItem *> &items) const
{
    const int count = columnCount(width);
    // Rounding both edges of a cell never makes it narrower than this floor, so no item is placed
    // at less than the width it was measured at.
    const int column = qFloor(columnWidth(width));
    QList<int> heights;
    for (qsizetype start = 0; start < items.size(); start += count) {
        int height = 0;
        for (qsizetype j = start; j < qMin(start + count, items.size()); ++j)
            height = qMax(height, heightAt(items.at(j), column));
        heights.append(height);
    }
    return heights;
}

int DeliveryGrid::contentHeight(int width) const
{
    const QList<int> heights = rowHeights(width, shownItems());
    if (heights.isEmpty())
        return 0;
    // The empty case has to return first, or it would count as minus one gap.
    return std::accumulate(heights.cbegin(), heights.cend(), 0) + qRound(m_spacing * (heights.size() - 1));
}

int DeliveryGrid::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return contentHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize DeliveryGrid::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = qCeil(m_three);
    return {width + margins.left() + margins.right(), contentHeight(width) + margins.top() + margins.bottom()};
}

QSize DeliveryGrid::minimumSize() const
{
    return shownMinimumWidth();
}

void DeliveryGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = shownItems();
    const QList<int> heights = rowHeights(area.width(), items);
    const int count = columnCount(area.width());
    const qreal column = columnWidth(area.width());
    int y = area.top();
    for (qsizetype row = 0; row < heights.size(); ++row) {
        for (int c = 0; c < count && row * count + c < items.size(); ++c) {
            QLayoutItem *item = items.at(row * count + c);
            // Cells are rounded at both edges so neighbours neither overlap nor leave a gap.
            const int left = qRound(area.left() + c * (column + m_spacing));
            // With 100 wide, a spacing of 10 and three columns, the edges round to 0-27, 37-63 and
            // 73-100: widths of 27, 26 and 27.
            const int width = qRound(area.left() + c * (column + m_spacing) + column) - left;
            item->setGeometry(QRect(left, y, width, heightTaken(item, width, heights.at(row))));
        }
        y += heights.at(row) + qRound(m_spacing);
    }
}
