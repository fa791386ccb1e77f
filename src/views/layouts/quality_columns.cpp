/*
 * Sets two items side by side in a fixed proportion, or stacks them. The arithmetic in frames
 * works on plain height functions and fractional rectangles, and measures supplies those functions
 * from the shown layout items. Height queries and placement both run through frames; rounding to
 * whole points happens where the results are handed to Qt.
 */
#include "views/layouts/quality_columns.h"

#include "views/layouts/layout_p.h"

#include <cmath>

QualityColumns::QualityColumns(qreal lead, qreal trail, qreal spacing, QWidget *parent)
    : ItemLayout(parent)
    , m_lead(lead)
    , m_trail(trail)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

QList<QRectF> QualityColumns::frames(qreal width, const QList<Measure> &items) const
{
    // A width that is not a number fails the comparison and stacks.
    if (items.size() == 2 && width >= breakpoint) {
        // The lead column is rounded and the trailing one takes the rest, so the two and the gap
        // add up to the width. With 2 : 1, spacing 32 and width 832, the lead is 533 and the trail
        // 267.
        const qreal lead = std::round(m_lead * (width - m_spacing) / (m_lead + m_trail));
        const qreal trail = width - m_spacing - lead;
        return {QRectF(0, 0, lead, items.at(0)(lead)), QRectF(lead + m_spacing, 0, trail, items.at(1)(trail))};
    }
    QList<QRectF> result;
    result.reserve(items.size());
    qreal y = 0;
    for (const Measure &item : items) {
        result.append(QRectF(0, y, width, item(width)));
        y += result.last().height() + m_spacing;
    }
    return result;
}

qreal QualityColumns::height(const QList<QRectF> &frames)
{
    // Taking the lowest edge serves both arrangements, and it leaves out the gap that frames adds
    // after the last stacked item.
    qreal bottom = 0;
    for (const QRectF &frame : frames)
        bottom = qMax(bottom, frame.bottom());
    return bottom;
}

QList<QualityColumns::Measure> QualityColumns::measures() const
{
    QList<Measure> result;
    // The function keeps a bare pointer to the item, so it must not be called once the item is
    // gone from the layout.
    for (const QLayoutItem *item : shownItems())
        result.append([item](qreal width) { return qreal(heightAt(item, qRound(width))); });
    return result;
}

Qt::Orientations QualityColumns::expandingDirections() const
{
    return Qt::Horizontal;
}

bool QualityColumns::hasHeightForWidth() const
{
    return true;
}

int QualityColumns::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal inner = width - margins.left() - margins.right();
    // Rounded up so that a fractional height is not cut off.
    return qCeil(height(frames(inner, measures()))) + margins.top() + margins.bottom();
}

QSize QualityColumns::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {qCeil(breakpoint) + margins.left() + margins.right(),
            qCeil(height(frames(breakpoint, measures()))) + margins.top() + margins.bottom()};
}

QSize QualityColumns::minimumSize() const
{
    return shownMinimumWidth();
}

void QualityColumns::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem *> items = shownItems();
    // Both lists come from shownItems, so index i means the same item in each.
    const QList<QRectF> placed = frames(area.width(), measures());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRectF &frame = placed.at(i);
        items.at(i)->setGeometry(QRect(QPoint(area.left() + qRound(frame.x()), area.top() + qRound(frame.y())),
                                       QSize(qRound(frame.width()), qRound(frame.height()))));
    }
}
