#pragma once

#include "core/rows/planning_records.h"
#include "core/rows/story_rows.h"

#include <QList>
#include <QString>

#include <optional>

//! One epic with its stories and progress.
struct EpicRow
{
    QString id;
    QString key;
    QString title;  //!< from the newest version, else the file name
    QString status; //!< a story status word computed from the stories
    QString owner;
    StoryRows stories{}; //!< in story-list order
    qint64 points = 0;
    qint64 donePoints = 0;
    qint64 pct = 0; //!< 0 to 100
    std::optional<QString> release{};

    friend bool operator==(const EpicRow &, const EpicRow &) = default;
};

//! When a body of remaining work is expected to land.
struct Forecast
{
    //! "done", "on_track", "at_risk", "behind", "no_target", "no_data", "empty", "shaping"
    QString status;
    std::optional<QString> date{};        //!< landing day, yyyy-MM-dd
    std::optional<double> sprintsLeft{};  //!< one decimal
    std::optional<qint64> slackDays{};    //!< positive when landing before the target

    //! "Done", "On track", …; "Still shaping" for every status without a label of its own.
    QString label() const;

    friend bool operator==(const Forecast &, const Forecast &) = default;
};

//! The pace of delivery.
struct Velocity
{
    QList<SprintRecord> recent{};        //!< the last eight closed sprints with a count, oldest first
    std::optional<double> perSprint{};   //!< mean completed points of the last three, one decimal
    qint64 sprintDays = 14;              //!< usual sprint length, at least 1

    friend bool operator==(const Velocity &, const Velocity &) = default;
};

//! One release of the roadmap with the work planned into it.
struct ReleaseRow
{
    ReleaseRecord record{};
    QList<EpicRow> epics{};
    StoryRows stories{}; //!< directly or through their epic
    qint64 points = 0;
    qint64 donePoints = 0;
    qint64 pct = 0;
    qint64 ready = 0;          //!< stories ready by Planning::isReady
    qint64 readyRemaining = 0; //!< points of ready stories not done
    Forecast forecast{};

    //! The release name in lower case; names match without regard to case.
    QString id() const { return record.name.toLower(); }

    friend bool operator==(const ReleaseRow &, const ReleaseRow &) = default;
};

//! The release roadmap of a project.
struct ReleaseRoadmap
{
    QList<ReleaseRow> rows{};
    QList<EpicRow> unscheduled{}; //!< epics without a release
    StoryRows loose{};            //!< stories without a release of their own or through their epic
    Velocity velocity{};

    friend bool operator==(const ReleaseRoadmap &, const ReleaseRoadmap &) = default;
};
