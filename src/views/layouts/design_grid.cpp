/*
 * Places cards in two to four equal columns chosen by fixed breakpoints. shape() is the one source
 * of column count and cell width; rowHeights measures the visible cards against it, contentHeight
 * adds the rows up, and setGeometry repeats the same steps to place them. The gap lives in the
 * layout's own spacing().
 */
#include "views/layouts/design_grid.h"

#include "views/layouts/layout_p.h"

#include <numeric>

namespace {

// The width assumed when the grid is asked for its preferred size.
constexpr int gridIdealWidth = 600;

} // namespace

// With a spacing of 10, 830 gives four cells of (830 - 30) / 4 = 200, and 620 gives three of 200.
// A width smaller than the gaps makes the cell negative (0 gives -5), so users of the cell clamp
// it to 0.
DesignGrid::Shape DesignGrid::shape(qreal width, qreal spacing)
{
    const int columns = width >= 800 ? 4 : width >= 600 ? 3 : 2;
    return {columns, (width - (columns - 1) * spacing) / columns};
}

DesignGrid::DesignGrid(int spacing, QWidget *parent) : ItemLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

Qt::Orientations DesignGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

bool DesignGrid::hasHeightForWidth() const
{
    return true;
}

QList<QLayoutItem *> DesignGrid::visibleItems() const
{
    QList<QLayoutItem *> result;
    for (QLayoutItem *item : items()) {
        // Skipping empty items here closes the cards up, instead of leaving a hole where a hidden
        // one stands.
        if (!item->isEmpty())
            result.append(item);
    }
    return result;
}

QList<int> DesignGrid::rowHeights(const Shape &shape, const QList<QLayoutItem *> &items) const
{
    QList<int> heights;
    for (qsizetype start = 0; start < items.size(); start += shape.columns) {
        int height = 0;
        for (qsizetype j = start; j < qMin(start + shape.columns, items.size()); ++j)
            height = qMax(height, heightAt(items.at(j), qFloor(qMax(0.0, shape.cell))));
        heights.append(height);
    }
    return heights;
}

int DesignGrid::contentHeight(int width) const
{
    const QList<int> heights = rowHeights(shape(width, spacing()), visibleItems());
    if (heights.isEmpty())
        return 0;
    return std::accumulate(heights.cbegin(), heights.cend(), 0) + spacing() * int(heights.size() - 1);
}

int DesignGrid::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return contentHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize DesignGrid::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // 600 is exactly the three-column breakpoint, so the preferred height is that of three
    // columns.
    return {gridIdealWidth + margins.left() + margins.right(), contentHeight(gridIdealWidth) + margins.top() + margins.bottom()};
}

// Only the margins are demanded, so the cards' own minimum widths never stop the grid from
// shrinking.
QSize DesignGrid::minimumSize() const
{
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void DesignGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Shape grid = shape(area.width(), spacing());
    const QList<QLayoutItem *> items = visibleItems();
    const QList<int> heights = rowHeights(grid, items);
    int y = area.top();
    for (qsizetype row = 0; row < heights.size(); ++row) {
        for (qsizetype column = 0; column < grid.columns && row * grid.columns + column < items.size(); ++column) {
            // Cells are rounded at both edges so neighbours neither overlap nor leave a gap.
            const qreal x = area.left() + column * (grid.cell + spacing());
            const int left = qRound(x);
            const int right = qRound(x + qMax(0.0, grid.cell));
            items.at(row * grid.columns + column)->setGeometry(QRect(left, y, right - left, heights.at(row)));
        }
        // Heights and spacing are whole numbers, so the last row ends exactly where contentHeight
        // says for the same width.
        y += heights.at(row) + spacing();
    }
}
