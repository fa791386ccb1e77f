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

} // namespace

ReleaseRoadmap releases(const Files &files, const Versions &versions, const QJsonObject &facts,
                        const QString &today)
{
    return releases(files, versions, facts, stories(files, versions), today);
}

ReleaseRoadmap releases(const Files &files, const Versions &versions, const QJsonObject &facts,
                        const QList<StoryRow> &allStories, const QString &today)
{
    // The epics and the releases share the rows of allStories.
    const QList<EpicRow> allEpics = epics(files, versions, allStories);

    QList<ReleaseRow> rows;
    QHash<QString, qsizetype> rowOf; // lower-cased name: index into rows
    Internal::LowerCase lower;
    // The row of the release \a record names, made from it when its lower-cased name is not yet held.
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
    std::vector<qsizetype> epicRow(allEpics.size(), -1);
    for (qsizetype e = 0; e < allEpics.size(); ++e) {
        if (const std::optional<QString> &release = allEpics[e].release)
            epicRow[e] = hold(made(*release));
    }

    // Each story's row: that of its own release, else that of the first epic of its
    // key with a release; none leaves it loose.
    std::vector<qsizetype> storyRow(allStories.size(), -1);
    for (qsizetype i = 0; i < allStories.size(); ++i) {
        if (const std::optional<QString> &release = allStories[i].meta.release)
            storyRow[i] = hold(made(*release));
    }
    for (qsizetype e = 0; e < allEpics.size(); ++e) {
        if (epicRow[e] < 0)
            continue;
        for (const qsizetype i : allEpics[e].stories.positions()) {
            if (storyRow[i] < 0)
                storyRow[i] = epicRow[e];
        }
    }

    QList<QList<qsizetype>> positions(rows.size());
    QList<qsizetype> loose;
    for (qsizetype i = 0; i < allStories.size(); ++i) {
        if (storyRow[i] < 0) {
            loose.append(i);
            continue;
        }
        positions[storyRow[i]].append(i);
        const StoryRow &story = allStories[i];
        ReleaseRow &row = rows[storyRow[i]];
        row.points = Numbers::add(row.points, story.meta.points);
        const bool done = Internal::isDone(story.meta);
        if (done)
            row.donePoints = Numbers::add(row.donePoints, story.meta.points);
        // Most stories are ready or not by their status; only the others need their file.
        std::optional<bool> ready = Internal::readyByMeta(story.meta);
        if (!ready) {
            const auto file = files.constFind(story.id);
            const auto found = versions.constFind(story.id);
            static const QList<Version> none;
            ready = isReady(file != files.constEnd() ? &*file : nullptr, story.meta,
                            found != versions.constEnd() ? *found : none);
        }
        if (*ready) {
            ++row.ready;
            if (!done)
                row.readyRemaining = Numbers::add(row.readyRemaining, story.meta.points);
        }
    }

    ReleaseRoadmap result;
    result.loose = StoryRows(allStories, std::move(loose));
    for (qsizetype r = 0; r < rows.size(); ++r)
        rows[r].stories = StoryRows(allStories, std::move(positions[r]));
    for (qsizetype e = 0; e < allEpics.size(); ++e) {
        if (epicRow[e] >= 0)
            rows[epicRow[e]].epics.append(allEpics[e]);
        else
            result.unscheduled.append(allEpics[e]);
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

} // namespace Planning
