#include "core/text/numbers_p.h"
#include "core/planning/planning.h"
#include "core/planning/planning_p.h"

#include <algorithm>
#include <vector>

namespace Planning {

namespace {

bool isReleased(const ReleaseRecord &record)
{
    return record.state == u"released";
}

//! Open releases first; then dated ones, earliest first; then undated ones by name,
//! compared by code point with case (so "Zeta" precedes "alpha").
bool goesBefore(const ReleaseRow &a, const ReleaseRow &b)
{
    if (isReleased(a.record) != isReleased(b.record))
        return !isReleased(a.record);
    if (a.record.date.has_value() != b.record.date.has_value())
        return a.record.date.has_value();
    if (a.record.date)
        return *a.record.date < *b.record.date;
    return a.record.name.toUcs4() < b.record.name.toUcs4();
}

//! The stacked forecasts: the first open release on all its outstanding points, every
//! later one on its ready points on top of everything before it.
void forecastRows(QList<ReleaseRow> &rows, const Velocity &velocity, const QString &today)
{
    bool firstOpen = true;
    qint64 stacked = 0;
    for (ReleaseRow &row : rows) {
        if (isReleased(row.record)) {
            row.forecast = {.status = QStringLiteral("done")};
            continue;
        }
        const bool wasFirstOpen = std::exchange(firstOpen, false);
        const qint64 remaining = Numbers::saturate(Numbers::Wide(row.points) - row.donePoints);
        const qint64 counted = wasFirstOpen ? remaining : row.readyRemaining;
        if (row.stories.isEmpty()) {
            row.forecast = {.status = QStringLiteral("empty")};
        } else if (remaining == 0) {
            row.forecast = {.status = QStringLiteral("done")};
        } else if (counted == 0) {
            row.forecast = {.status = QStringLiteral("shaping")};
        } else {
            stacked = Numbers::add(stacked, counted);
            row.forecast = forecast(stacked, row.record.date, velocity, today);
        }
    }
}

//! releases() over \a allStories, a const list or one of the caller's own whose rows it may take.
template <typename List>
ReleaseRoadmap roadmap(const Files &files, const Versions &versions, const QJsonObject &facts, List &allStories,
                       const QString &today)
{
    const QList<EpicRow> allEpics = epics(files, versions, std::as_const(allStories));

    QHash<QString, QString> epicRelease; // lower-cased epic key: its release
    for (const EpicRow &epic : allEpics) {
        if (epic.release && !epicRelease.contains(epic.key.toLower()))
            epicRelease.insert(epic.key.toLower(), *epic.release);
    }
    Internal::LowerCase lower;
    const auto storyRelease = [&](const StoryRow &story) -> std::optional<QString> {
        if (story.meta.release)
            return story.meta.release;
        if (story.meta.epic) {
            const auto found = epicRelease.constFind(lower(*story.meta.epic));
            if (found != epicRelease.constEnd())
                return *found;
        }
        return std::nullopt;
    };

    QList<ReleaseRow> rows;
    QHash<QString, qsizetype> rowOf; // lower-cased name: index into rows
    // The row of a release, made when its lower-cased name is not yet held.
    const auto hold = [&](const ReleaseRecord &record) {
        const QString id = lower(record.name);
        if (const auto found = rowOf.constFind(id); found != rowOf.constEnd())
            return *found;
        rowOf.insert(id, rows.size());
        rows.append({.record = record});
        return rows.size() - 1;
    };
    const auto made = [](const QString &name) { return ReleaseRecord{.name = name, .state = QStringLiteral("planned")}; };
    for (const ReleaseRecord &record : releases(facts))
        hold(record);
    for (const EpicRow &epic : allEpics) {
        if (epic.release)
            hold(made(*epic.release));
    }

    // Each story's row, so that every row's list is allocated once.
    std::vector<qsizetype> storyRow(allStories.size(), -1);
    QList<qsizetype> counts(rows.size(), 0);
    qsizetype looseCount = 0;
    for (qsizetype i = 0; i < allStories.size(); ++i) {
        const std::optional<QString> release = storyRelease(std::as_const(allStories)[i]);
        if (!release) {
            ++looseCount;
            continue;
        }
        storyRow[i] = hold(made(*release));
        counts.resize(rows.size());
        ++counts[storyRow[i]];
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        rows[r].stories.reserve(counts[r]);

    ReleaseRoadmap result;
    result.loose.reserve(looseCount);
    const auto carry = [&allStories](QList<StoryRow> &to, qsizetype i) {
        if constexpr (std::is_const_v<List>)
            to.append(allStories[i]);
        else
            to.append(std::move(allStories[i]));
    };
    for (qsizetype i = 0; i < allStories.size(); ++i) {
        const StoryRow &story = std::as_const(allStories)[i];
        if (storyRow[i] < 0) {
            carry(result.loose, i);
            continue;
        }
        ReleaseRow &row = rows[storyRow[i]];
        row.points = Numbers::add(row.points, story.meta.points);
        const bool done = Internal::isDone(story.meta);
        if (done)
            row.donePoints = Numbers::add(row.donePoints, story.meta.points);
        const auto file = files.constFind(story.id);
        const auto found = versions.constFind(story.id);
        static const QList<Version> none;
        const QList<Version> &storyVersions = found != versions.constEnd() ? *found : none;
        if (isReady(file != files.constEnd() ? &*file : nullptr, story.meta, storyVersions)) {
            ++row.ready;
            if (!done)
                row.readyRemaining = Numbers::add(row.readyRemaining, story.meta.points);
        }
        carry(row.stories, i);
    }

    for (const EpicRow &epic : allEpics) {
        if (epic.release)
            rows[rowOf.value(epic.release->toLower())].epics.append(epic);
        else
            result.unscheduled.append(epic);
    }
    for (ReleaseRow &row : rows) {
        if (row.points > 0) {
            row.pct = Internal::percent(row.donePoints, row.points);
        } else {
            const bool allDone = std::all_of(row.stories.cbegin(), row.stories.cend(),
                                             [](const StoryRow &story) { return Internal::isDone(story.meta); });
            row.pct = !row.stories.isEmpty() && allDone ? 100 : 0;
        }
    }

    std::stable_sort(rows.begin(), rows.end(), goesBefore);
    result.velocity = velocity(sprints(facts));
    forecastRows(rows, result.velocity, today);
    result.rows = std::move(rows);
    return result;
}

} // namespace

ReleaseRoadmap releases(const Files &files, const Versions &versions, const QJsonObject &facts,
                        const QString &today)
{
    // The rows are made for the roadmap alone, so they move into its releases.
    QList<StoryRow> all = stories(files, versions);
    return roadmap(files, versions, facts, all, today);
}

ReleaseRoadmap releases(const Files &files, const Versions &versions, const QJsonObject &facts,
                        const QList<StoryRow> &allStories, const QString &today)
{
    return roadmap(files, versions, facts, allStories, today);
}

} // namespace Planning
