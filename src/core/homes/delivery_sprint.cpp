/*
 * Computes the numbers behind the delivery home's burndown, capacity and velocity displays,
 * leaving the drawing to the caller. Most functions take plain values; trends() alone reads the
 * model, combining the closed sprints from Planning with the running one from sprintRows().
 * deliveryDoneBefore() extracts the daily fractions that burndown() expects, and the items and
 * average from trends() fit velocityScale(). Divisors and clamp bounds are guarded here, so empty
 * sprints and charts still give usable figures.
 */
#include "core/homes/delivery_sprint.h"

#include "core/homes/sprint_figures.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Homes {

namespace {

//! Tenths, halves away from zero.
double roundTenths(double value)
{
    return std::round(value * 10) / 10;
}

} // namespace

QString deliveryNumber(double value)
{
    // Whole values go through an integer, which turns negative zero into "0" and keeps large
    // figures out of the exponent form that 'g' can choose.
    const double whole = std::round(value);
    if (whole == value)
        return QString::number(qint64(whole));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QList<double> deliveryDoneBefore(const QJsonObject &facts)
{
    QList<double> fractions;
    const QJsonValue list = facts.value(QLatin1String("sprint")).toObject().value(QLatin1String("doneBefore"));
    for (const QJsonValue &entry : list.toArray()) {
        if (entry.isDouble())
            fractions.append(entry.toDouble());
    }
    return fractions;
}

// Needs at least 2 days, as burndown() ensures, since the divisor is days - 1. With 10 days and 18
// points, day 3 gives (1 - 3/9) * 18 = 12.
double Burndown::ideal(qint64 day) const
{
    return (1 - double(day) / double(days - 1)) * double(total);
}

std::optional<qint64> Burndown::remainingOn(qint64 day) const
{
    std::optional<qint64> points;
    for (const auto &[d, p] : remaining) {
        if (d == day)
            points = p;
    }
    return points;
}

std::optional<Burndown> burndown(qint64 days, qint64 total, qint64 done, qint64 today, const QList<double> &fractions)
{
    if (days < 2)
        return std::nullopt;
    Burndown chart;
    chart.days = days;
    chart.total = total;
    chart.done = done;
    chart.today = std::clamp<qint64>(today, 0, days - 1);
    // Fractions from today onward are ignored because today's pair comes from the current done
    // count. With today 3, fractions 0.1 and 0.25, total 20 and 9 done, the pairs are (0, 18), (1,
    // 15) and (3, 11); day 2 has none, so remainingOn(2) is empty.
    const qint64 recorded = std::min<qint64>(chart.today, fractions.size());
    for (qint64 i = 0; i < recorded; ++i)
        chart.remaining.append({i, qint64(std::round((1 - fractions[i]) * double(total)))});
    chart.remaining.append({chart.today, total - done});
    // Rounds the top up to a multiple of ten: 34 gives 40, 40 stays 40, and 0 still gives 10 so
    // the axis has a height.
    chart.yTop = std::max<qint64>(10, qint64(std::ceil(double(total) / 10)) * 10);
    for (const qint64 mark : {qint64(0), chart.today, days - 1}) {
        if (!chart.xMarks.contains(mark))
            chart.xMarks.append(mark);
    }
    return chart;
}

qint64 burndownDay(double scaleValue, qint64 days)
{
    // The inner max keeps the upper bound from falling below 0 when there are no days, as
    // std::clamp requires ordered bounds.
    return std::clamp<qint64>(qint64(std::round(scaleValue)), 0, std::max<qint64>(0, days - 1));
}

Capacity capacity(qint64 points, double usual)
{
    Capacity room;
    // A usual velocity of 0 or less counts as full, which also avoids the division. For 23 points
    // against 20.5 the ratio rounds to 112 and is held at 100, while the amount still says "2.5"
    // over.
    room.fill = usual <= 0 ? 100 : std::min<qint64>(100, qint64(std::round(double(points) / usual * 100)));
    const double over = double(points) - usual;
    room.over = over > 0;
    room.amount = deliveryNumber(room.over ? roundTenths(over) : std::max(0.0, roundTenths(usual - double(points))));
    room.usual = deliveryNumber(usual);
    return room;
}

std::optional<Trends> trends(const ProjectModel &model)
{
    const Velocity velocity = Planning::velocity(Planning::sprints(model.facts()));
    if (velocity.recent.isEmpty())
        return std::nullopt;
    Trends figures;
    for (const SprintRecord &record : velocity.recent) {
        figures.items.append({QStringLiteral("S%1").arg(record.number), record.committed.value_or(0),
                              record.completed.value_or(0), false});
    }
    figures.average = velocity.perSprint;
    figures.averaged = std::min<qsizetype>(velocity.recent.size(), 3);
    figures.lastCompleted = velocity.recent.last().completed.value_or(0);
    figures.lastCommitted = velocity.recent.last().committed.value_or(0);
    // The running sprint goes in after the average and last figures are set from closed sprints,
    // so it adds a bar without affecting them.
    for (const SprintRowStats &row : sprintRows(model)) {
        if (row.record.state == QLatin1String("active")) {
            figures.items.append({QStringLiteral("S%1").arg(row.record.number), row.points, row.donePoints, true});
            break;
        }
    }
    return figures;
}

VelocityScale velocityScale(const QList<VelocityItem> &items, std::optional<double> average)
{
    double top = std::max(average.value_or(0), 0.0);
    for (const VelocityItem &item : items)
        top = std::max(top, double(std::max(item.committed, item.completed)));
    VelocityScale scale;
    scale.yMax = std::max<qint64>(10, qint64(std::ceil(top / 10)) * 10);
    // More than six ticks at steps of 10 would crowd the axis. A top of 50 keeps 0, 10 … 50; a top
    // of 60 would need seven, so it shows 0, 20, 40, 60.
    const bool thinned = scale.yMax / 10 + 1 > 6;
    for (qint64 value = 0; value <= scale.yMax; value += thinned ? 20 : 10)
        scale.ticks.append(value);
    return scale;
}

double velocityBarWidth(double width, qsizetype count)
{
    // Each bar fills 58 percent of its slot after 42 is taken off the width. At width 260 with 8
    // bars that is 218 / 8 * 0.58, about 15.8.
    return std::min(40.0, (std::max(260.0, width) - 42) / double(std::max<qsizetype>(count, 1)) * 0.58);
}

std::optional<qsizetype> velocityHover(double x, double left, double plotWidth, qsizetype count)
{
    // Written as a negation so that a NaN width is refused too.
    if (!(plotWidth > 0) || count < 1)
        return std::nullopt;
    // With left 30, width 200 and 4 bars, x 135 gives 105 / 50 = 2.1, so bar 2. Positions outside
    // the plot are held to the first or last bar.
    const double index = std::trunc((x - left) / (plotWidth / double(count)));
    return qsizetype(std::clamp(index, 0.0, double(count - 1)));
}

} // namespace Homes
