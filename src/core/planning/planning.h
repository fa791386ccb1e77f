#pragma once

#include "core/text/days.h"
#include "core/rows/planning_rows.h"

#include <QHash>
#include <QSet>
#include <QJsonObject>

//! The planning figures of one project, computed from its file rows, their versions
//! and its facts. Every operation is a pure function of its arguments; forecasts
//! also take today's day, which defaults to the current one.
//!
//! Point sums saturate at the 64-bit range and rounding is exact (halves away from
//! zero), so outside data can neither overflow nor tip a figure across a boundary.
class QCollator;

namespace Planning {

using Files = QHash<QString, FileRow>;           //!< by file id
using Versions = QHash<QString, QList<Version>>; //!< by file id, each list oldest first

//! The markdown story files (metadata without type "epic"), all of them or only those
//! of \a sprint (0: the backlog), ordered by key as a file browser orders names.
QList<StoryRow> stories(const Files &files, const Versions &versions,
                        std::optional<qint64> sprint = std::nullopt);

//! The size of stories(files, versions), without making the rows.
qsizetype storyCount(const Files &files);

//! Whether \a meta is an epic's: of type "epic".
bool isEpic(const StoryMeta &meta);

//! The row stories() makes for the file \a id; none when that is no markdown story file.
std::optional<StoryRow> story(const Files &files, const Versions &versions, const QString &id);

//! Whether \a a stands before \a b in the order of stories(), compared with
//! \a collator, which is localizedStandardCollator().
bool storyBefore(const QCollator &collator, const StoryRow &a, const StoryRow &b);

//! Makes \a stories, which stories() gave before the files \a ids changed, what it
//! gives for \a files and \a versions now; \a collator is localizedStandardCollator().
void followStories(QList<StoryRow> &stories, const Files &files, const Versions &versions, const QSet<QString> &ids,
                   const QCollator &collator);

//! The epic files (metadata of type "epic") with their stories, matched by epic key
//! without regard to case, ordered by key.
QList<EpicRow> epics(const Files &files, const Versions &versions);
//! The same over \a stories, which are stories(files, versions).
QList<EpicRow> epics(const Files &files, const Versions &versions, const QList<StoryRow> &stories);

//! The records under "sprints", plus the running sprint under "sprint" when no record
//! has its number, by number. A list with one bad element reads as empty.
QList<SprintRecord> sprints(const QJsonObject &facts);

//! The records under "releases" as stored; empty when missing or malformed.
QList<ReleaseRecord> releases(const QJsonObject &facts);

Velocity velocity(const QList<SprintRecord> &sprints);

//! The whole days \a sprint has left, never below 0: up to its end day when it has one
//! (none for an end that is no day), else its day labels after the stored today.
qint64 daysLeft(const ActiveSprint &sprint, const QString &today = Days::today());
//! The running-sprint record written when \a sprint starts, on the day \a today.
ActiveSprint activeFact(const SprintRecord &sprint, const QString &today = Days::today());

//! When \a remaining points land at \a velocity, measured against \a target.
//! perSprint is read at tenths, as velocity() gives it.
Forecast forecast(qint64 remaining, const std::optional<QString> &target, const Velocity &velocity,
                  const QString &today = Days::today());

//! Whether a story can be taken into a sprint. \a file may be null; \a versions are
//! oldest first.
bool isReady(const FileRow *file, const StoryMeta &meta, const QList<Version> &versions);

//! The release roadmap: one row per release named by the facts, an epic or a story,
//! open releases first, with forecasts stacked release after release.
ReleaseRoadmap releases(const Files &files, const Versions &versions, const QJsonObject &facts,
                        const QString &today = Days::today());
//! The same over \a stories, which are stories(files, versions).
ReleaseRoadmap releases(const Files &files, const Versions &versions, const QJsonObject &facts,
                        const QList<StoryRow> &stories, const QString &today = Days::today());

} // namespace Planning
