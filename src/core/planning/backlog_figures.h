#pragma once

#include "core/rows/planning_rows.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

//! The figures of the backlog page and its story tables, from the stories and epics
//! the planning rules derive. Pure functions; numbers are written in \a locale.
namespace BacklogFigures {

//! The stories listed under no epic, in the order of \a stories.
QList<StoryRow> loose(const QList<StoryRow> &stories, const QList<EpicRow> &epics);

//! Done points over all points, or done stories over all stories when no story has
//! points; truncated to a whole percentage; 0 without stories.
qint64 percent(const QList<StoryRow> &stories);

//! "3 stories · 1 epic · 5 of 8 points done · Sprint 4 is running", or "… no sprint yet".
QString hint(const QList<StoryRow> &stories, qsizetype epicCount, const std::optional<ActiveSprint> &running,
             const QLocale &locale = QLocale());

//! The number of stories whose status is exactly \a status.
qsizetype countWithStatus(const QList<StoryRow> &stories, const QString &status);

//! Whether \a story has the status \a filter (when set) and contains the \a query,
//! trimmed of spaces and tabs, in its key, title or the owner's display name, without
//! regard to case.
bool matches(const StoryRow &story, const std::optional<QString> &filter, const QString &query,
             const std::function<QString(const QString &owner)> &ownerName);

//! The first word of the owner's display name, or "Unassigned".
QString ownerLabel(const QString &displayName);
//! "Backlog" for sprint 0, "In sprint" for the running one, else "Sprint <n>".
QString sprintLabel(qint64 sprint, const std::optional<ActiveSprint> &running, const QLocale &locale = QLocale());
//! "5pt".
QString pointsLabel(qint64 points, const QLocale &locale = QLocale());

} // namespace BacklogFigures
