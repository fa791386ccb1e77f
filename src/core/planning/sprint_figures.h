#pragma once

#include "core/rows/planning_rows.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

//! The figures of the sprints page, its sprint cards and the plan-sprint form, from
//! the sprint records and their stories. Pure functions; numbers are written in
//! \a locale.
namespace SprintFigures {

//! Running first, then planned, closed and any other state, each by number; stable.
QList<SprintRecord> displayOrder(QList<SprintRecord> sprints);

//! The closed sprints that record a completed figure, however many.
qsizetype closedCount(const QList<SprintRecord> &sprints);

//! "5 sprints · 12 closed · 21.5 points a sprint on average".
QString hint(const QList<SprintRecord> &sprints, const Velocity &velocity, const QLocale &locale = QLocale());

//! A whole value without decimals, else as short as it reads exactly.
QString number(double value, const QLocale &locale = QLocale());

//! One pair of bars of the velocity chart.
struct ChartItem
{
    QString label; //!< "S4"
    qint64 committed = 0;
    qint64 completed = 0;

    friend bool operator==(const ChartItem &, const ChartItem &) = default;
};

//! The recent closed sprints, then the running one with the points of \a running's
//! stories (committed: all of them; completed: those done).
QList<ChartItem> chartItems(const Velocity &velocity, const std::optional<SprintRecord> &running,
                            const QList<StoryRow> &runningStories);

//! A labelled figure of the velocity card.
struct Stat
{
    QString label;
    QString value;
    QString hint;

    friend bool operator==(const Stat &, const Stat &) = default;
};

//! Average pace, last sprint, carried over, sprint length; meaningful when the velocity
//! has a recent sprint.
QList<Stat> stats(const Velocity &velocity, const QLocale &locale = QLocale());

//! done of committed, truncated to a whole percentage; 0 when committed is below 1.
qint64 percent(qint64 done, qint64 committed);

//! What a sprint card shows of its points.
struct CardPoints
{
    qint64 committed = 0; //!< the record's figure when closed and recorded, else its stories'
    qint64 done = 0;
    qint64 pct = 0;
    QString label;        //!< "8/13 pt": the recorded committed figure whenever there is one
};
CardPoints cardPoints(const SprintRecord &sprint, const QList<StoryRow> &stories, const QLocale &locale = QLocale());

//! "Running", "Planned", or "Closed" for any other state.
QString stateLabel(const QString &state);
//! "Mar 3 to Mar 16"; empty when the sprint has no start.
QString datesLabel(const SprintRecord &sprint);

//! The first planned sprint of \a all numbered above \a sprint.
std::optional<SprintRecord> next(const QList<SprintRecord> &all, const SprintRecord &sprint);
//! Unfinished stories go to the next sprint only when there is one and the user chose it.
bool carriesToNext(bool toNext, const std::optional<SprintRecord> &next);
//! "1 story isn't done (3 pts). Move it to", the plural, or "Everything is done. Close the sprint?".
QString completionMessage(const QList<StoryRow> &unfinished, const QLocale &locale = QLocale());

//! The highest number plus one; 1 without sprints.
qint64 nextNumber(const QList<SprintRecord> &sprints);
//! The day after the end of the highest-numbered sprint that has one, else the next
//! Monday strictly after \a today.
QDate proposedStart(const QList<SprintRecord> &sprints, const QDate &today);
//! Fourteen days counting both ends.
QDate proposedEnd(const QDate &start);

} // namespace SprintFigures
