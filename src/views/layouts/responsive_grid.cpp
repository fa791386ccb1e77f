/*
 * Lays items out in a grid whose column count follows the width. columnCount picks the count from
 * the steps and the items' least widths, and frames passes that many equal widths to
 * ProportionalColumns::rows, which does the placing. Measuring and placing share frames, so they
 * agree on the count.
 */
#include "views/layouts/responsive_grid.h"

#include "views/layouts/proportional_columns.h"

#include <QWidget>
#include <QtMath>

namespace {

//! The width of one of `count` columns `spacing` apart across `width`.
qreal cellWidth(int width, int count, int spacing)
{
    // Four columns 20 apart across 300 are (300 - 60) / 4 = 60 wide. Gaps wider than the whole
    // width give 0, not a negative cell.
    return qMax(0.0, qreal(width - (count - 1) * spacing) / count);
}

} // namespace

ResponsiveGrid::ResponsiveGrid(int spacing, QList<Step> steps, QWidget *parent)
    : ItemLayout(parent)
    , m_steps(std::move(steps))
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

int ResponsiveGrid::columnCount(int width, const QList<Measure> &items) const
{
    // The first match wins, so the steps must run from the widest down: with 900 for 3 columns and
    // 600 for 2, a width of 700 gets 2.
    const auto step = std::find_if(m_steps.cbegin(), m_steps.cend(), [width](const Step &each) {
        return width >= each.from;
    });
    // At least one column is kept, as the count divides the width in cellWidth.
    int count = step == m_steps.cend() ? 1 : qMax(1, step->columns);
    int widest = 0;
    for (const Measure &item : items)
        widest = qMax(widest, item.minimum);
    // Cells are rounded at both edges, so the narrowest is a point under the exact width.
    while (count > 1 && widest > qFloor(cellWidth(width, count, spacing())))
        --count;
    return count;
}

QList<QRect> ResponsiveGrid::frames(int width, const QList<Measure> &items) const
{
    const int count = columnCount(width, items);
    return ProportionalColumns::rows(QList<qreal>(count, cellWidth(width, count, spacing())), spacing(), true, items);
}

Qt::Orientations ResponsiveGrid::expandingDirections() const
{
    return Qt::Horizontal;
}

bool ResponsiveGrid::hasHeightForWidth() const
{
    return true;
}

int ResponsiveGrid::heightForWidth(int width) const
{
    return framesHeight(frames(innerWidth(width), shownMeasures()));
}

QSize ResponsiveGrid::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Without steps the preferred width is just the margins.
    const int width = (m_steps.isEmpty() ? 0 : qCeil(m_steps.first().from)) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize ResponsiveGrid::minimumSize() const
{
    return shownMinimumWidth();
}

void ResponsiveGrid::setGeometry(const QRect &rect)
{
    place(rect, frames(innerWidth(rect.width()), shownMeasures()));
}

void fillCell(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setVerticalPolicy(QSizePolicy::Expanding);
    widget->setSizePolicy(policy);
    // A maximum size set earlier would keep the widget smaller than its cell in spite of the
    // expanding policy.
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QLayout *content = widget->layout())
        content->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}
