/*
 * Arranges items in weighted columns or in one stack. The width first goes through columns, which
 * settles the arrangement, then through rows, which turns the column widths into rectangles. Both
 * heightForWidth and setGeometry take their rectangles from frames, so the height reported for a
 * width matches the placement made at it.
 */
#include "views/layouts/proportional_columns.h"

#include <QWidget>
#include <QtMath>

#include <cmath>
#include <numeric>

ProportionalColumns::ProportionalColumns(QList<qreal> shares, int spacing, qreal from, bool equalHeights,
                                         QWidget *parent)
    : ItemLayout(parent)
    , m_shares(std::move(shares))
    , m_spacing(spacing)
    , m_from(from)
    , m_equalHeights(equalHeights)
{
    setContentsMargins(0, 0, 0, 0);
}

QList<QRect> ProportionalColumns::rows(const QList<qreal> &widths, int spacing, bool equalHeights,
                                       const QList<Measure> &items)
{
    QList<QRect> result;
    result.reserve(items.size());
    int y = 0;
    // Each pass lays out one row and advances by the number of columns, so `widths` must not be
    // empty or the loop would not end.
    for (qsizetype start = 0; start < items.size(); start += widths.size()) {
        const qsizetype end = qMin(items.size(), start + widths.size());
        qreal x = 0;
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            const qreal width = widths.at(i - start);
            const int left = qRound(x);
            // The width is the distance between two rounded edges. Three columns of 33.4 without
            // spacing end at 33, 67 and 100, so they are 33, 34 and 33 wide.
            const int placed = qRound(x + width) - left;
            const int height = items.at(i).heightAt(placed);
            result.append(QRect(left, y, placed, height));
            rowHeight = qMax(rowHeight, height);
            x += width + spacing;
        }
        if (equalHeights) {
            for (qsizetype i = start; i < end; ++i)
                result[i].setHeight(rowHeight);
        }
        y += rowHeight + spacing;
    }
    return result;
}

QList<qreal> ProportionalColumns::columns(int width, const QList<Measure> &items) const
{
    // An infinite `from` makes this comparison true for any width, which keeps the items stacked.
    if (width < m_from || m_shares.size() < 2)
        return {qreal(width)};
    const qreal sum = std::accumulate(m_shares.cbegin(), m_shares.cend(), 0.0);
    // Gaps come off before the shares are applied: shares 2 and 1 with spacing 20 at width 320
    // divide 300 into 200 and 100.
    const qreal available = qMax(0.0, width - qreal(m_shares.size() - 1) * m_spacing);
    QList<qreal> result;
    result.reserve(m_shares.size());
    for (const qreal share : m_shares)
        result.append(share * available / sum);
    // An item that can't show in its column would run past it: then they stack.
    qreal x = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype column = i % result.size();
        if (column == 0)
            x = 0;
        // Rounds the edges as rows does, so the least width is compared with the width the item
        // would really get. One item that doesn't fit stacks them all.
        if (items.at(i).minimum > qRound(x + result.at(column)) - qRound(x))
            return {qreal(width)};
        x += result.at(column) + m_spacing;
    }
    return result;
}

QList<QRect> ProportionalColumns::frames(int width, const QList<Measure> &items) const
{
    return rows(columns(width, items), m_spacing, m_equalHeights, items);
}

void ProportionalColumns::setFrom(qreal from)
{
    if (from == m_from)
        return;
    m_from = from;
    invalidate();
    // The height for a width changes with the arrangement: every layout above asks again.
    for (QWidget *widget = parentWidget(); widget && !widget->isWindow(); widget = widget->parentWidget())
        widget->updateGeometry();
}

Qt::Orientations ProportionalColumns::expandingDirections() const
{
    return Qt::Horizontal;
}

bool ProportionalColumns::hasHeightForWidth() const
{
    return true;
}

int ProportionalColumns::heightForWidth(int width) const
{
    return framesHeight(frames(innerWidth(width), shownMeasures()));
}

QSize ProportionalColumns::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    // Neither 0 nor infinity gives a usable width, so the widest preferred width stands in for
    // them.
    if (std::isfinite(m_from) && m_from > 0) {
        width = qCeil(m_from);
    } else {
        for (const QLayoutItem *item : shownItems())
            width = qMax(width, item->sizeHint().width());
    }
    width += margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize ProportionalColumns::minimumSize() const
{
    return shownMinimumWidth();
}

void ProportionalColumns::setGeometry(const QRect &rect)
{
    place(rect, frames(innerWidth(rect.width()), shownMeasures()));
}
