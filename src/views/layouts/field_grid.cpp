/*
 * Lays items out in a fixed number of columns, one per weight, whatever the width. columns() turns
 * the weights into fractional widths, rowHeights measures each item at the width of its own
 * column, and both contentHeight and setGeometry build on that pair. An empty list of widths
 * passes through as no rows, no content height and nothing placed.
 */
#include "views/layouts/field_grid.h"

#include "views/layouts/layout_p.h"

#include <numeric>

namespace {

// The width assumed when the grid is asked for its preferred size.
constexpr int fieldIdealWidth = 640;

} // namespace

FieldGrid::FieldGrid(QList<qreal> weights, int spacing, int rowSpacing, QWidget *parent)
    : ItemLayout(parent)
    , m_weights(std::move(weights))
    , m_rowSpacing(rowSpacing)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// Equal weights return early, which spares a needless new layout pass.
void FieldGrid::setWeights(QList<qreal> weights)
{
    if (m_weights == weights)
        return;
    m_weights = std::move(weights);
    invalidate();
}

// Weights of 1 and 3 with a spacing of 20 at width 420 share 400 as 100 and 300. The check on the
// sum also keeps the division below from dividing by zero, and a width smaller than the gaps gives
// columns of 0 rather than negative ones.
QList<qreal> FieldGrid::columns(int width) const
{
    const qreal sum = std::accumulate(m_weights.cbegin(), m_weights.cend(), 0.0);
    if (m_weights.isEmpty() || sum <= 0)
        return {};
    const qreal inner = qMax(0.0, qreal(width) - qreal(spacing()) * (m_weights.size() - 1));
    QList<qreal> result;
    for (const qreal weight : m_weights)
        result.append(weight * inner / sum);
    return result;
}

Qt::Orientations FieldGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FieldGrid::hasHeightForWidth() const
{
    return true;
}

QList<int> FieldGrid::rowHeights(const QList<qreal> &columns, const QList<QLayoutItem *> &items) const
{
    QList<int> heights;
    const qsizetype n = columns.size();
    // Without this return the loop would step by 0 and never end.
    if (n == 0)
        return heights;
    for (qsizetype start = 0; start < items.size(); start += n) {
        int height = 0;
        for (qsizetype j = 0; j < n && start + j < items.size(); ++j)
            height = qMax(height, heightAt(items.at(start + j), qFloor(columns.at(j))));
        heights.append(height);
    }
    return heights;
}

int FieldGrid::contentHeight(int width) const
{
    const QList<int> heights = rowHeights(columns(width), shownItems());
    if (heights.isEmpty())
        return 0;
    return std::accumulate(heights.cbegin(), heights.cend(), 0) + m_rowSpacing * int(heights.size() - 1);
}

int FieldGrid::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return contentHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize FieldGrid::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fieldIdealWidth + margins.left() + margins.right(),
            contentHeight(fieldIdealWidth) + margins.top() + margins.bottom()};
}

// The minimum leaves the items out, so the grid can be squeezed below what its cells ask for.
QSize FieldGrid::minimumSize() const
{
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FieldGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<qreal> widths = columns(area.width());
    const QList<QLayoutItem *> items = shownItems();
    const QList<int> heights = rowHeights(widths, items);
    const qsizetype n = widths.size();
    qreal y = area.top();
    for (qsizetype row = 0; row < heights.size(); ++row) {
        qreal x = area.left();
        for (qsizetype j = 0; j < n && row * n + j < items.size(); ++j) {
            // Cells are rounded at both edges so neighbours neither overlap nor leave a gap.
            const int left = qRound(x);
            const int right = qRound(x + widths.at(j));
            items.at(row * n + j)->setGeometry(QRect(left, qRound(y), right - left, heights.at(row)));
            // x moves on by the unrounded width, so rounding errors do not add up along the row:
            // three equal columns in 100 without gaps get edges at 0, 33, 67 and 100.
            x += widths.at(j) + spacing();
        }
        y += heights.at(row) + m_rowSpacing;
    }
}
