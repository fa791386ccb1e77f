#pragma once

#include "core/rows/planning_rows.h"

#include <QLocale>
#include <QString>

#include <optional>

//! The figures of the roadmap: its releases, their forecasts and their epics. Pure
//! functions.
namespace ReleaseFigures {

//! "· lands Jun 3" when the forecast names a landing day and is not done; empty
//! otherwise. A landing text that is no day gives "· lands " alone.
QString landing(const Forecast &forecast);

//! "2 upcoming releases · 1 epic not scheduled · forecasts use 12.5 points a sprint",
//! or "… · forecasts appear once a sprint has closed" without a mean velocity.
QString summary(qsizetype upcoming, qsizetype unscheduled, const std::optional<double> &meanVelocity,
                const QLocale &locale = QLocale());

//! The page width less its margins, kept within 240 and 320.
int columnWidth(int pageWidth);

//! "8 of 13 points · 5 stories · 3 ready to start · about 2.5 sprints of work to get here".
QString figuresLine(const ReleaseRow &row, const QLocale &locale = QLocale());

//! How far ahead of its target a forecast lands.
struct Slack
{
    QString text; //!< "3 days of slack" or "3 days late"
    bool late = false;

    friend bool operator==(const Slack &, const Slack &) = default;
};
//! None without slack days or when the forecast is done.
std::optional<Slack> slack(const Forecast &forecast, const QLocale &locale = QLocale());

//! "Target Jun 3", or "Set a target date" (a planner) / "No target date" without a day.
QString targetLabel(const std::optional<QString> &date, bool planner);

//! "2/5 stories · 8/13 pt": done stories (status exactly "done") of all, and points.
QString countLine(const EpicRow &epic, const QLocale &locale = QLocale());

//! "5 stories · 8 pts": the done points when any, else all points.
QString releasedLine(const ReleaseRow &row, const QLocale &locale = QLocale());

//! What a release holds, for asking before it goes: "2 epics and 5 stories"; empty
//! when it holds nothing.
QString holdings(qsizetype epics, qsizetype stories, const QLocale &locale = QLocale());

} // namespace ReleaseFigures
