/*
 * Turns stories and sprint facts into points, percentages and a pace. The running sprint, the
 * sprint records and the backlog all go through pointsOf and percent, so they agree on what counts
 * as done and how it rounds. sprintPace sets the points side from sprintStats against the time
 * side from sprintToday. The overloads that take a story list let a caller compute the rows once
 * and use them for several figures.
 */
#include "core/homes/sprint_figures.h"

#include "core/project/project_model.h"
#include "core/text/numbers_p.h"

#include <algorithm>

namespace Homes {

namespace {

bool hasStatus(const StoryRow &row, QLatin1String status)
{
    return row.meta.status == status;
}

// The part becomes Numbers::Wide before it is multiplied, so the product isn't formed in qint64.
// For example, 1 of 8 is 12.5 and gives 13. The whole must not be zero; each caller here ensures
// at least 1 before calling.
qint64 percent(qint64 part, qint64 whole)
{
    return Numbers::roundedQuotient(Numbers::Wide(part) * 100, whole);
}

struct Points
{
    qint64 all = 0;
    qint64 done = 0;
};

Points pointsOf(const QList<StoryRow> &stories)
{
    Points points;
    for (const StoryRow &row : stories) {
        points.all = Numbers::add(points.all, row.meta.points);
        if (hasStatus(row, QLatin1String("done")))
            points.done = Numbers::add(points.done, row.meta.points);
    }
    return points;
}

//! The figures of \a stories, those of the running sprint \a sprint (else those in none).
SprintStats statsOf(const QList<StoryRow> &stories, const std::optional<ActiveSprint> &sprint, const QString &today)
{
    SprintStats stats;
    stats.stories = stories;
    const Points points = pointsOf(stats.stories);
    // The floor of 1 keeps the division below defined. Stories without points therefore give 0 of
    // 1, shown as 0 percent, even when they are done.
    stats.total = qMax<qint64>(points.all, 1);
    stats.done = points.done;
    stats.pct = percent(stats.done, stats.total);
    if (sprint)
        stats.daysLeft = Planning::daysLeft(*sprint, today);
    for (const StoryRow &row : std::as_const(stats.stories)) {
        if (hasStatus(row, QLatin1String("blocked")))
            stats.blocked.append(row);
        else if (hasStatus(row, QLatin1String("in_review")))
            stats.inReview.append(row);
    }
    return stats;
}

} // namespace

std::optional<ActiveSprint> runningSprint(const ProjectModel &model)
{
    return model.fact<ActiveSprint>(QStringLiteral("sprint"));
}

SprintStats sprintStats(const ProjectModel &model, const QString &today)
{
    return sprintStats(model, model.stories(), today);
}

SprintStats sprintStats(const ProjectModel &model, const QList<StoryRow> &stories, const QString &today)
{
    const std::optional<ActiveSprint> sprint = runningSprint(model);
    // Sprint number 0 stands for "in no sprint", so without a running sprint the loop below
    // collects the unplanned stories.
    const qint64 number = sprint ? sprint->number : 0;
    QList<StoryRow> inSprint;
    for (const StoryRow &story : stories) {
        if (story.meta.sprint == number)
            inSprint.append(story);
    }
    return statsOf(inSprint, sprint, today);
}

qint64 sprintToday(const ProjectModel &model, const QString &today)
{
    const std::optional<ActiveSprint> sprint = runningSprint(model);
    if (!sprint)
        return 0;
    // A missing start and an empty one are treated alike, and the dereference below relies on this
    // check having returned first.
    if (sprint->start.value_or(QString()).isEmpty())
        return sprint->today;
    // With ten days the last index is 9, so a distance of 12 becomes 9. The lower bound must be
    // applied last: an empty day list makes the upper bound -1, which is then raised to 0, as is a
    // day before the start.
    const qint64 day = qMin<qint64>(Days::between(*sprint->start, today), sprint->days.size() - 1);
    return qMax<qint64>(day, 0);
}

std::optional<SprintPace> sprintPace(const ProjectModel &model, const QString &today)
{
    const std::optional<ActiveSprint> sprint = runningSprint(model);
    const SprintStats stats = sprintStats(model, today);
    if (!sprint || stats.stories.isEmpty())
        return std::nullopt;
    // Time is measured in steps between days: ten days make nine steps, so the first day expects 0
    // percent and the last 100. A sprint of one day or none would divide by zero or less without
    // the minimum.
    const qint64 span = qMax<qint64>(sprint->days.size() - 1, 1);
    SprintPace pace;
    pace.expected = percent(sprintToday(model, today), span);
    pace.actual = stats.pct;
    const qint64 gap = pace.actual - pace.expected;
    // The gap is in percentage points, and both limits belong to the milder status. With 50
    // expected, an actual of 40 is on_track, 39 down to 25 is at_risk, and 24 is behind.
    pace.status = gap >= -10 ? QStringLiteral("on_track") : gap < -25 ? QStringLiteral("behind") : QStringLiteral("at_risk");
    return pace;
}

QList<SprintRowStats> sprintRows(const ProjectModel &model)
{
    const QList<SprintRecord> records = Planning::sprints(model.facts());
    // One pass over the stories, kept in their order, instead of one per sprint; only
    // the stories of a sprint on record are copied.
    QHash<qint64, QList<StoryRow>> bySprint;
    // Entering each recorded number first makes the lookup below double as the filter: a story
    // whose sprint has no record finds no entry and is left out.
    for (const SprintRecord &record : records)
        bySprint.insert(record.number, {});
    for (const StoryRow &story : model.stories()) {
        if (const auto sprint = bySprint.find(story.meta.sprint); sprint != bySprint.end())
            sprint->append(story);
    }
    QList<SprintRowStats> rows;
    for (const SprintRecord &record : records) {
        SprintRowStats row;
        row.record = record;
        row.stories = bySprint.value(record.number);
        const Points points = pointsOf(row.stories);
        const bool closed = record.state == QLatin1String("closed");
        // A closed sprint keeps its recorded figures even if its stories change later: 20
        // committed and 15 completed stay 75 percent. Each figure falls back on its own to the
        // current sum when it wasn't recorded.
        row.points = closed ? record.committed.value_or(points.all) : points.all;
        row.donePoints = closed ? record.completed.value_or(points.done) : points.done;
        row.pct = row.points >= 1 ? percent(row.donePoints, row.points) : 0;
        rows.append(row);
    }
    return rows;
}

BacklogProgress backlogProgress(const ProjectModel &model)
{
    return backlogProgress(model, model.stories());
}

BacklogProgress backlogProgress(const ProjectModel &model, const QList<StoryRow> &stories)
{
    const Points points = pointsOf(stories);
    BacklogProgress progress;
    progress.stories = stories.size();
    progress.points = points.all;
    progress.donePoints = points.done;
    if (points.all >= 1) {
        progress.pct = percent(points.done, points.all);
    } else if (!stories.isEmpty()) {
        // With no points to weigh by, progress is counted in stories: one done out of three gives
        // 33 percent. An empty backlog skips this and stays at 0.
        const auto done = std::count_if(stories.cbegin(), stories.cend(),
                                        [](const StoryRow &row) { return hasStatus(row, QLatin1String("done")); });
        progress.pct = percent(done, stories.size());
    }
    // Epics are counted over the model's files, not the given stories, so a partial story list
    // doesn't lower this number.
    progress.epics = std::count_if(model.files().cbegin(), model.files().cend(), [](const FileRow &file) {
        return file.story && file.story->type == QLatin1String("epic");
    });
    return progress;
}

} // namespace Homes
