#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class ProjectModel;

//! The sprint figures the delivery home draws: the burndown, the next sprint's room
//! and the velocity chart. Pure computations; whole figures round halves away from zero.
namespace Homes {

//! A figure without a trailing decimal zero: 8.0 is "8", −0.0 is "0", 8.25 is "8.25".
QString deliveryNumber(double value);

//! The fact "sprint"'s "doneBefore" list: its numbers in order, anything else skipped;
//! empty when the fact or the list is missing.
QList<double> deliveryDoneBefore(const QJsonObject &facts);

struct Burndown
{
    qint64 days = 0;  //!< n, at least 2
    qint64 total = 1; //!< P
    qint64 done = 0;  //!< D
    qint64 today = 0; //!< t, within 0 … n − 1
    //! (day, points left at its end), by day; today's pair last.
    QList<std::pair<qint64, qint64>> remaining{};
    qint64 yTop = 10;
    QList<qint64> xMarks{}; //!< 0, today and the last day, each once

    //! The straight line from the total on day 0 to nothing on the last day.
    double ideal(qint64 day) const;
    //! The points left at the end of \a day, when recorded.
    std::optional<qint64> remainingOn(qint64 day) const;
    qint64 left() const { return total - done; }
};

//! From the number of day labels, the sprint's points and points done, today's index
//! (held within the days) and the done fractions; none with fewer than 2 days.
std::optional<Burndown> burndown(qint64 days, qint64 total, qint64 done, qint64 today,
                                 const QList<double> &fractions);
//! The day under a value of the day scale: rounded, within 0 … days − 1.
qint64 burndownDay(double scaleValue, qint64 days);

//! The next sprint's points against the usual velocity.
struct Capacity
{
    qint64 fill = 0;  //!< percent of the usual, at most 100
    bool over = false;
    QString amount{}; //!< points over, or the room left (never below 0)
    QString usual{};
};
Capacity capacity(qint64 points, double usual);

//! One bar of the velocity chart.
struct VelocityItem
{
    QString label{}; //!< "S" and the sprint number
    qint64 committed = 0;
    qint64 completed = 0;
    bool active = false; //!< the running sprint
    friend bool operator==(const VelocityItem &, const VelocityItem &) = default;
};

struct Trends
{
    QList<VelocityItem> items{}; //!< the counted closed sprints, then the running one
    std::optional<double> average{};
    qsizetype averaged = 0; //!< how many sprints the average is over: at most 3
    qint64 lastCompleted = 0;
    qint64 lastCommitted = 0;
};
//! None until a closed sprint has a completed figure.
std::optional<Trends> trends(const ProjectModel &model);

struct VelocityScale
{
    qint64 yMax = 10;
    QList<qint64> ticks{};
};
VelocityScale velocityScale(const QList<VelocityItem> &items, std::optional<double> average);
//! A bar's width in a chart \a width wide (260 at least) with \a count bars; 40 at most.
double velocityBarWidth(double width, qsizetype count);
//! The bar under \a x of a plot from \a left, \a plotWidth wide; none without bars or plot.
std::optional<qsizetype> velocityHover(double x, double left, double plotWidth, qsizetype count);

} // namespace Homes
