/*
 * Maps chart values to widget positions and back, and paints the horizontal grid with its labels.
 * The constructor fixes the plot area once from the label sizes; the other methods only read it,
 * so a resized chart needs a new Plot.
 */
#include "views/homes/delivery/plot.h"

#include "core/homes/delivery_sprint.h"
#include "views/theme/fonts.h"
#include "views/theme/tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace Homes::Delivery {

namespace {

constexpr double labelGap = 6;
constexpr double topRoom = 6;

} // namespace

// A count below 1 becomes 1 and a yMax of 0 or less becomes 1, so that band() and y() do not
// divide by zero.
Plot::Plot(const QRectF &bounds, Scale scale, qsizetype count, double yMax, const QList<qint64> &ticks)
    : m_scale(scale)
    , m_count(std::max<qsizetype>(count, 1))
    , m_yMax(yMax > 0 ? yMax : 1)
    , m_ticks(ticks)
{
    const QFontMetricsF metrics(labelFont());
    double labels = 0;
    for (const qint64 tick : ticks)
        labels = std::max(labels, metrics.horizontalAdvance(Homes::deliveryNumber(double(tick))));
    const double left = bounds.left() + labels + labelGap;
    const double bottom = bounds.bottom() - metrics.height() - 4;
    // In bounds too small for the labels the area shrinks to zero size instead of turning inside
    // out.
    m_area = QRectF(QPointF(left, bounds.top() + topRoom), QPointF(std::max(left, bounds.right() - 2), std::max(bounds.top() + topRoom, bottom)));
}

double Plot::x(double value) const
{
    // With 4 bands over 200, value 1 stands 75 from the left edge: one band of 50 and half of the
    // next.
    if (m_scale == Scale::bands)
        return m_area.left() + (value + 0.5) * band();
    return m_count < 2 ? m_area.left() : m_area.left() + value / double(m_count - 1) * m_area.width();
}

double Plot::y(double value) const
{
    return m_area.bottom() - value / m_yMax * m_area.height();
}

double Plot::valueAt(double px) const
{
    // Not the inverse of x(): the centre of band 1 gives 1.5, so rounding down yields the
    // category.
    if (m_scale == Scale::bands)
        return (px - m_area.left()) / band();
    return m_count < 2 ? 0 : (px - m_area.left()) / m_area.width() * double(m_count - 1);
}

double Plot::band() const
{
    return m_scale == Scale::bands ? m_area.width() / double(m_count) : m_area.width();
}

QFont Plot::labelFont()
{
    return Fonts::system(10.5);
}

double Plot::xLabelBaseline() const
{
    return m_area.bottom() + 4 + QFontMetricsF(labelFont()).ascent();
}

void Plot::paintYAxis(QPainter &painter, const Tokens &colors) const
{
    painter.save();
    painter.setFont(labelFont());
    const QFontMetricsF metrics(labelFont());
    // Starts low enough for the label of tick 0. The overlap test needs ticks in rising order; a
    // skipped label keeps its grid line.
    double lastTop = m_area.bottom() + metrics.height();
    for (const qint64 tick : m_ticks) {
        const double at = y(double(tick));
        painter.setPen(QPen(colors[Color::Token::line], 1));
        painter.drawLine(QPointF(m_area.left(), at), QPointF(m_area.right(), at));
        const QRectF label(m_area.left() - labelGap - 200, at - metrics.height() / 2, 200, metrics.height());
        if (label.bottom() > lastTop)
            continue;
        lastTop = label.top();
        painter.setPen(colors[Color::Token::muted]);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, Homes::deliveryNumber(double(tick)));
    }
    painter.restore();
}

} // namespace Homes::Delivery
