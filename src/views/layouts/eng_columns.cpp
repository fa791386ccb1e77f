/*
 * Arranges items in proportional columns or, below a breakpoint, in a single stack. columns()
 * decides between the two, frames() builds the rectangles from it, and fit() reads the needed
 * height off those rectangles. These three work on height functions rather than layout items;
 * measures() makes the functions from the shown items for heightForWidth and setGeometry.
 */
#include "views/layouts/eng_columns.h"

#include "views/layouts/layout_p.h"

#include <QWidget>
#include <QtMath>

#include <cmath>
#include <numeric>

EngColumns::EngColumns(qreal from, QList<qreal> fractions, qreal spacing, bool stretch, QWidget *parent)
    : ItemLayout(parent)
    , m_from(from)
    , m_fractions(std::move(fractions))
    , m_spacing(spacing)
    , m_stretch(stretch)
{
    setContentsMargins(0, 0, 0, 0);
}

// The shares need not add up to 1, as they are divided by their sum: shares of 2 and 1 with a
// spacing of 20 at width 620 split the remaining 600 into 400 and 200.
QList<qreal> EngColumns::columns(qreal width) const
{
    // A width that is no number compares false: below the breakpoint.
    if (!(width >= m_from) || m_fractions.size() < 2)
        return {width};
    const qreal sum = std::accumulate(m_fractions.cbegin(), m_fractions.cend(), 0.0);
    const qreal available = qMax(0.0, width - qreal(m_fractions.size() - 1) * m_spacing);
    QList<qreal> result;
    result.reserve(m_fractions.size());
    for (const qreal share : m_fractions)
        result.append(share * available / sum);
    return result;
}

QList<QRectF> EngColumns::frames(qreal width, const QList<HeightAt> &items) const
{
    const QList<qreal> widths = columns(width);
    QList<QRectF> result;
    result.reserve(items.size());
    qreal y = 0;
    // widths holds at least one entry, so the loop always advances; with exactly one, each item
    // forms its own row, which is the stacked case.
    for (qsizetype start = 0; start < items.size(); start += widths.size()) {
        const qsizetype end = qMin(items.size(), start + widths.size());
        qreal x = 0;
        qreal rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            const qreal columnWidth = widths.at(i - start);
            const qreal height = items.at(i)(columnWidth);
            result.append(QRectF(x, y, columnWidth, height));
            rowHeight = qMax(rowHeight, height);
            x += columnWidth + m_spacing;
        }
        // The row's height is known only after its last item is measured, so stretching needs a
        // second pass.
        if (m_stretch) {
            for (qsizetype i = start; i < end; ++i)
                result[i].setHeight(rowHeight);
        }
        y += rowHeight + m_spacing;
    }
    return result;
}

QSizeF EngColumns::fit(qreal width, const QList<HeightAt> &items) const
{
    if (!std::isfinite(width))
        width = 0;
    // The frames' bottoms are compared instead of taking the running y, which would include a gap
    // after the last row. Without stretch the tallest item of a row can be any of them.
    qreal bottom = 0;
    for (const QRectF &frame : frames(width, items))
        bottom = qMax(bottom, frame.bottom());
    return {width, bottom};
}

void EngColumns::setFrom(qreal from)
{
    if (from == m_from)
        return;
    m_from = from;
    invalidate();
    // The height for a width changes with the arrangement: every layout above asks again.
    for (QWidget *widget = parentWidget(); widget && !widget->isWindow(); widget = widget->parentWidget())
        widget->updateGeometry();
}

// The functions keep plain pointers to the items, so they must be used before any item is taken
// out or deleted.
QList<EngColumns::HeightAt> EngColumns::measures(const QList<QLayoutItem *> &items) const
{
    QList<HeightAt> result;
    result.reserve(items.size());
    // Placed widths are rounded at both edges, so a column may get one point more
    // than its floor: never less than the width it was measured at.
    for (const QLayoutItem *item : items)
        result.append([item](qreal width) { return qreal(heightAt(item, qFloor(width))); });
    return result;
}

Qt::Orientations EngColumns::expandingDirections() const
{
    return Qt::Horizontal;
}

bool EngColumns::hasHeightForWidth() const
{
    return true;
}

int EngColumns::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = fit(width - margins.left() - margins.right(), measures(shownItems()));
    return qCeil(size.height()) + margins.top() + margins.bottom();
}

// The width is that of the widest single item, not a sum over the columns: items preferring 200
// and 320 give 320. Margins are added before calling heightForWidth because it takes them off
// again.
QSize EngColumns::sizeHint() const
{
    int width = 0;
    for (const QLayoutItem *item : shownItems())
        width = qMax(width, item->sizeHint().width());
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), heightForWidth(width + margins.left() + margins.right())};
}

QSize EngColumns::minimumSize() const
{
    return shownMinimumWidth();
}

void EngColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = shownItems();
    const QList<QRectF> placed = frames(area.width(), measures(items));
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Frames start at 0,0, so they are moved to the area's corner before rounding.
        const QRectF frame = placed.at(i).translated(area.topLeft());
        // Rounded at both edges so neighbours neither overlap nor leave a gap.
        const int left = qRound(frame.left());
        const int top = qRound(frame.top());
        items.at(i)->setGeometry(QRect(left, top, qRound(frame.right()) - left, qRound(frame.bottom()) - top));
    }
}
