#pragma once

#include "core/planning/planning.h"

#include <QList>

#include <optional>

class ProjectModel;

//! How the work goes: the running sprint, every sprint record and the whole backlog.
//! Computed afresh from the store's files, versions and facts. A story is done, blocked
//! or in review by its exact status; percents round halves away from zero and are not
//! capped.
namespace Homes {

struct SprintStats
{
    QList<StoryRow> stories{}; //!< of the running sprint, else those in no sprint; by key
    qint64 total = 1;          //!< their points, at least 1
    qint64 done = 0;           //!< points done
    qint64 pct = 0;
    qint64 daysLeft = 0; //!< never below 0
    QList<StoryRow> blocked{};
    QList<StoryRow> inReview{};
    friend bool operator==(const SprintStats &, const SprintStats &) = default;
};

struct SprintPace
{
    qint64 expected = 0; //!< percent of the sprint's time gone
    qint64 actual = 0;   //!< percent of its points done
    QString status;      //!< "on_track", "at_risk" or "behind"
    friend bool operator==(const SprintPace &, const SprintPace &) = default;
};

struct SprintRowStats
{
    SprintRecord record{};
    QList<StoryRow> stories{};
    qint64 points = 0;     //!< committed points of a closed sprint that recorded them
    qint64 donePoints = 0; //!< completed points of a closed sprint that recorded them
    qint64 pct = 0;
    friend bool operator==(const SprintRowStats &, const SprintRowStats &) = default;
};

struct BacklogProgress
{
    qint64 stories = 0;
    qint64 epics = 0;
    qint64 points = 0;
    qint64 donePoints = 0;
    qint64 pct = 0; //!< by points, else by story count
    friend bool operator==(const BacklogProgress &, const BacklogProgress &) = default;
};

//! The fact "sprint"; none when missing or unreadable.
std::optional<ActiveSprint> runningSprint(const ProjectModel &model);
SprintStats sprintStats(const ProjectModel &model, const QString &today = Days::today());
//! The same over every story row of the store, already computed.
SprintStats sprintStats(const ProjectModel &model, const QList<StoryRow> &stories, const QString &today = Days::today());
//! Today's index among the running sprint's days: from its start, within its days;
//! the stored index when it has no start; 0 without a sprint.
qint64 sprintToday(const ProjectModel &model, const QString &today = Days::today());
//! None without a running sprint or when it has no stories.
std::optional<SprintPace> sprintPace(const ProjectModel &model, const QString &today = Days::today());
//! One row per sprint record, by number.
QList<SprintRowStats> sprintRows(const ProjectModel &model);
BacklogProgress backlogProgress(const ProjectModel &model);
//! The same over every story row of the store, already computed.
BacklogProgress backlogProgress(const ProjectModel &model, const QList<StoryRow> &stories);

} // namespace Homes
