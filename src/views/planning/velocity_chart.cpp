/*
 * Draws committed and completed points for each sprint as overlapping bars above a shared
 * baseline. set() stores the data and asks for a repaint; paintEvent() then derives everything
 * else afresh from the items, the average and the current size. It takes the tallest value, lets
 * scale() round it to a top and a step, and maps points to pixels through one function, so grid,
 * bars and average line agree.
 */
#include "views/planning/velocity_chart.h"

#include "views/planning/schedule_style.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

constexpr int chartHeight = 160;
constexpr int barWidth = 44;
constexpr int labelHeight = 18;
constexpr int axisGap = 6;

} // namespace

VelocityChart::VelocityChart(const ScheduleStyle &style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VelocityChart::set(const QList<SprintFigures::ChartItem> &items, const std::optional<double> &average)
{
    // Equal data schedules no repaint, so callers may pass the same figures again at little cost.
    if (m_items == items && m_average == average)
        return;
    m_items = items;
    m_average = average;
    update();
}

// For 37 the rough step is 7.4 and the power 1; the factors 1, 2 and 5 fall short, so the step is
// 10 and the top 40. For 3 the rough step is 0.6 and the power 0.1, which gives step 1 and top 3.
// The step is held to at least 1 so that marks stay whole points.
std::pair<qint64, qint64> VelocityChart::scale(double highest)
{
    // Written as a negation so that NaN lands here along with zero and negative values. The fixed
    // result gives marks at 0, 5 and 10 and keeps the divisor in paintEvent() above zero.
    if (!(highest > 0))
        return {10, 5};
    // A step of 1, 2 or 5 times a power of ten, at most five steps to the top.
    const double rough = highest / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    qint64 step = qint64(power);
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= rough) {
            step = std::max<qint64>(1, qint64(std::llround(factor * power)));
            break;
        }
    }
    const qint64 top = qint64(std::ceil(highest / double(step))) * step;
    return {top, step};
}

QSize VelocityChart::sizeHint() const
{
    return {480, chartHeight};
}

void VelocityChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The average takes part in the maximum so that its dashed line stays inside the plot.
    double highest = m_average.value_or(0);
    for (const SprintFigures::ChartItem &item : std::as_const(m_items))
        highest = std::max({highest, double(item.committed), double(item.completed)});
    const auto [top, step] = scale(highest);

    const QLocale locale;
    const QFontMetrics metrics(m_style.smaller);
    const int axisWidth = metrics.horizontalAdvance(locale.toString(top)) + axisGap;
    // Half a text line is kept free above the plot because the top mark's label is centred on its
    // grid line. The bottom edge falls at the height less labelHeight, 142 of 160, leaving room
    // for the sprint labels.
    const QRectF plot(axisWidth, metrics.height() / 2.0, width() - axisWidth, height() - labelHeight - metrics.height() / 2.0);
    const auto yOf = [&](double value) { return plot.bottom() - plot.height() * value / double(top); };

    painter.setFont(m_style.smaller);
    for (qint64 mark = 0; mark <= top; mark += step) {
        const double y = yOf(double(mark));
        painter.setPen(QPen(m_style.line, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(m_style.page.muted);
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, axisWidth - axisGap, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, locale.toString(mark));
    }
    // Without items the grid and its numbers remain, but no average line is drawn.
    if (m_items.isEmpty())
        return;

    const double slot = plot.width() / double(m_items.size());
    // Bars reach their full 44 pixels once a slot is 55 wide; a slot of 40 gives bars of 32, so
    // neighbours keep a gap.
    const double bar = std::min<double>(barWidth, slot * 0.8);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const SprintFigures::ChartItem &item = m_items.at(i);
        const double centre = plot.left() + slot * (double(i) + 0.5);
        const auto drawBar = [&](double value, const QColor &color) {
            if (value <= 0)
                return;
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRect(QRectF(centre - bar / 2, yOf(value), bar, plot.bottom() - yOf(value)));
        };
        // The order matters: both bars share a centre and a width, so the completed one must come
        // second to lie over the committed one.
        drawBar(double(item.committed), m_style.active);
        drawBar(double(item.completed), m_style.brandText);
        painter.setPen(m_style.page.muted);
        painter.drawText(QRectF(centre - slot / 2, plot.bottom() + 2, slot, labelHeight - 2),
                         Qt::AlignHCenter | Qt::AlignTop, item.label);
    }
    if (m_average) {
        QPen dashed(m_style.page.muted, 1);
        dashed.setDashPattern({3, 3});
        painter.setPen(dashed);
        const double y = yOf(*m_average);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}
