/*
 * Derives stories, epics, sprints, releases, velocity and forecasts from a project's files,
 * versions and facts. Story rows are built from markdown files in key order, and epics are then
 * built over that list, grouping it by epic key and summing points. Closed sprints give a
 * velocity, which together with the remaining points gives a forecast. Nothing is cached, so
 * results follow the arguments. The last entry of a file's version list is treated as the newest,
 * and sprint lists are expected in ascending order by velocity().
 */
#include "core/planning/planning.h"

#include "core/rows/json_fields.h"
#include "core/text/localized_compare.h"
#include "core/text/numbers_p.h"
#include "core/planning/planning_p.h"
#include "core/planning/stories.h"
#include "core/planning/story_status.h"

#include <QCollator>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace Planning {

namespace {

bool hasStatus(const StoryMeta &meta, StoryStatus status)
{
    return status.is(meta.status);
}

// Gives an empty title when the file has no versions; epics() then falls back to the file name,
// while storyRow() passes the empty title on beside the name.
QString newestTitle(const Versions &versions, const QString &fileId)
{
    const auto found = versions.constFind(fileId);
    if (found == versions.constEnd() || found->isEmpty())
        return {};
    return Stories::title(found->constLast().content);
}

//! The letters and the number of a key of the usual form, ASCII letters, a hyphen and
//! digits ("SHOP-12"); none for any other key or a number past 18 digits.
std::optional<std::pair<QStringView, quint64>> plainKey(const QString &key)
{
    const auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    const qsizetype hyphen = key.indexOf(u'-');
    // Rejects a key without a hyphen (-1), one that starts with it (0) and one that ends with it.
    // The split is at the first hyphen, so "AB-1-2" fails the digit test below.
    if (hyphen < 1 || hyphen + 1 == key.size())
        return std::nullopt;
    const QStringView letters = QStringView(key).first(hyphen);
    if (!std::all_of(letters.begin(), letters.end(), isLetter))
        return std::nullopt;
    QStringView digits = QStringView(key).sliced(hyphen + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // Leading zeros are dropped before the length test, so "SHOP-007" has the number 7 and padding
    // does not use up the 18 digits. One digit is left, so "0" remains readable. Eighteen digits
    // fit quint64 without overflow.
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    if (digits.size() > 18)
        return std::nullopt;
    quint64 number = 0;
    for (const QChar c : digits)
        number = number * 10 + quint64(c.unicode() - u'0');
    return std::pair{letters, number};
}

//! inKeyOrder() when every key has the usual form: the collator compares runs of digits by
//! value and ignores case, so such keys order as their letters do, then by number. Only the
//! few distinct letter parts need the collator. Empty when a key has another form.
std::optional<std::vector<const FileRow *>> inPlainKeyOrder(const std::vector<const FileRow *> &files,
                                                            const QCollator &collator)
{
    struct Keyed {
        qsizetype rank;
        quint64 number;
        const FileRow *file;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(files.size());
    // The hash keys are views into the files' own key strings, so those files must stay unchanged
    // while this runs.
    QHash<QStringView, qsizetype> prefixOf; // letters: index into prefixes
    std::vector<QString> prefixes;
    for (const FileRow *file : files) {
        const std::optional<std::pair<QStringView, quint64>> key = plainKey(file->story->key);
        if (!key)
            return std::nullopt;
        auto found = prefixOf.constFind(key->first);
        if (found == prefixOf.constEnd()) {
            found = prefixOf.insert(key->first, qsizetype(prefixes.size()));
            // The hyphen is kept so that the collator compares the letter parts with the character
            // that follows them in the full key.
            prefixes.push_back(key->first.toString() + u'-');
        }
        // rank holds an index into prefixes for now; it becomes a real rank once the prefixes are
        // sorted.
        keyed.push_back({*found, key->second, file});
    }
    // Letter parts the collator holds equal (they differ in case only) share a rank.
    std::vector<qsizetype> byOrder(prefixes.size());
    std::iota(byOrder.begin(), byOrder.end(), 0);
    std::sort(byOrder.begin(), byOrder.end(),
              [&](qsizetype a, qsizetype b) { return collator.compare(prefixes[a], prefixes[b]) < 0; });
    std::vector<qsizetype> rank(prefixes.size());
    for (std::size_t i = 0; i < byOrder.size(); ++i) {
        // An equal neighbour passes its rank on. For "SHOP-", "app-" and "shop-" the sorted order
        // starts with "app-" at rank 0, and both spellings of shop get rank 1, so SHOP-2 and
        // shop-3 are then ordered by number.
        rank[byOrder[i]] = i > 0 && collator.compare(prefixes[byOrder[i - 1]], prefixes[byOrder[i]]) == 0
            ? rank[byOrder[i - 1]]
            : qsizetype(i);
    }
    for (Keyed &entry : keyed)
        entry.rank = rank[entry.rank];
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.number != b.number)
            return a.number < b.number;
        return a.file->id < b.file->id;
    });
    std::vector<const FileRow *> result;
    result.reserve(keyed.size());
    for (const Keyed &entry : keyed)
        result.push_back(entry.file);
    return result;
}

//! The files in order of their story keys as a file browser orders names: case
//! aside, runs of digits by value. Files whose keys compare equal go by id, so the
//! order never depends on the order of the map they came from.
std::vector<const FileRow *> inKeyOrder(std::vector<const FileRow *> files)
{
    const QCollator collator = localizedStandardCollator();
    // A single key of another form sends the whole list to the general sort, since the two methods
    // cannot be mixed within one ordering.
    if (std::optional<std::vector<const FileRow *>> plain = inPlainKeyOrder(files, collator))
        return *std::move(plain);
    // Sort keys are computed once per file, which spares collating the same strings again in each
    // comparison.
    std::vector<std::pair<QCollatorSortKey, const FileRow *>> keyed;
    keyed.reserve(files.size());
    for (const FileRow *file : files)
        keyed.emplace_back(collator.sortKey(file->story->key), file);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const int byKey = a.first.compare(b.first);
        return byKey != 0 ? byKey < 0 : a.second->id < b.second->id;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        files[i] = keyed[i].second;
    return files;
}

// The order of the tests is the rule. One blocked story makes the epic blocked, even beside done
// ones; after that, all done gives done. One done and one ready story leave the epic in progress,
// and only stories that are all ready give ready. The epic's own status counts only while it has
// no stories.
QString epicStatus(const StoryMeta &epic, const StoryRows &stories)
{
    if (stories.isEmpty())
        return epic.status;
    const auto any = [&](auto test) { return std::any_of(stories.cbegin(), stories.cend(), test); };
    if (any([](const StoryRow &story) { return hasStatus(story.meta, StoryStatus::blocked); }))
        return StoryStatus(StoryStatus::blocked).rawValue();
    if (!any([](const StoryRow &story) { return !Internal::isDone(story.meta); }))
        return StoryStatus(StoryStatus::done).rawValue();
    if (any([](const StoryRow &story) { return !hasStatus(story.meta, StoryStatus::ready); }))
        return StoryStatus(StoryStatus::inProgress).rawValue();
    return StoryStatus(StoryStatus::ready).rawValue();
}

//! perSprint in tenths. Velocity gives one decimal; any other value is read to the
//! nearest tenth, and a positive one as at least a tenth.
qint64 tenths(double perSprint)
{
    constexpr double bound = 9.2e17;
    const double scaled = perSprint * 10;
    // Written as a negated comparison so that not-a-number takes this branch too; llround then
    // gets only values that fit qint64.
    if (!(scaled < bound))
        return qint64(bound);
    // A velocity of 0.04 would round to 0 tenths; raising it to 1 keeps forecast() from dividing
    // by zero.
    return std::max<qint64>(1, std::llround(scaled));
}

} // namespace

namespace Internal {

bool isDone(const StoryMeta &meta)
{
    return hasStatus(meta, StoryStatus::done);
}

// Returns nothing when metadata does not settle the question, and isReady() then looks at the
// text. Progress is tested before points, so a story in review with 0 points still counts as
// ready.
std::optional<bool> readyByMeta(const StoryMeta &meta)
{
    if (isDone(meta) || hasStatus(meta, StoryStatus::inProgress) || hasStatus(meta, StoryStatus::inReview))
        return true;
    if (meta.points == 0 || hasStatus(meta, StoryStatus::blocked))
        return false;
    return std::nullopt;
}

// The caller must pass a whole other than zero; epics() checks for points or stories first. The
// clamp keeps the result within 0 to 100 even where part lies outside the whole.
qint64 percent(qint64 part, qint64 whole)
{
    return std::clamp<qint64>(Numbers::roundedQuotient(Numbers::Wide(part) * 100, whole), 0, 100);
}

} // namespace Internal

QList<EpicRow> epics(const Files &files, const Versions &versions, const QList<StoryRow> &stories)
{
    // One pass over the stories instead of one per epic; stories keep list order. An epic
    // key as written is lower-cased once, as the stories of an epic mostly write it alike.
    std::vector<QList<qsizetype>> groups;  // the positions of the stories of one epic key
    QHash<QString, qsizetype> groupOfKey;  // lower-cased key: index into groups
    QHash<QString, qsizetype> groupWritten; // key as written: index into groups
    for (qsizetype i = 0; i < stories.size(); ++i) {
        const std::optional<QString> &written = stories[i].meta.epic;
        if (!written)
            continue;
        // Two lookups serve one grouping: the spelling as written is tried first, and only a new
        // spelling is lower-cased. "SHOP-1" and "shop-1" thus get separate entries in groupWritten
        // that point to the same group.
        auto group = groupWritten.constFind(*written);
        if (group == groupWritten.cend()) {
            const QString key = written->toLower();
            auto keyed = groupOfKey.constFind(key);
            if (keyed == groupOfKey.cend()) {
                keyed = groupOfKey.insert(key, qsizetype(groups.size()));
                groups.emplace_back();
            }
            group = groupWritten.insert(*written, *keyed);
        }
        // Positions are stored instead of rows, so they are valid only for this very list in its
        // present order.
        groups[size_t(*group)].append(i);
    }

    std::vector<const FileRow *> epicFiles;
    for (const FileRow &file : files) {
        // Epics are taken whatever the file's kind, whereas isStoryFile() also asks for markdown.
        if (file.story && isEpic(*file.story))
            epicFiles.push_back(&file);
    }

    QList<EpicRow> result;
    result.reserve(qsizetype(epicFiles.size()));
    for (const FileRow *file : inKeyOrder(std::move(epicFiles))) {
        const StoryMeta &meta = *file->story;
        EpicRow epic{.id = file->id, .key = meta.key, .title = newestTitle(versions, file->id),
                     .status = QString(), .owner = meta.owner, .release = meta.release};
        if (epic.title.isEmpty())
            epic.title = file->name;
        // The epic shares the rows of the list: the epics and releases of one list copy none.
        if (const auto group = groupOfKey.constFind(meta.key.toLower()); group != groupOfKey.cend())
            epic.stories = StoryRows(stories, groups[size_t(*group)]);

        qint64 doneCount = 0;
        // Epic files whose keys differ only in case receive the same group, so its points count in
        // each of them. A story whose epic key matches no epic file appears under none.
        for (const StoryRow &story : epic.stories) {
            epic.points = Numbers::add(epic.points, story.meta.points);
            if (Internal::isDone(story.meta)) {
                epic.donePoints = Numbers::add(epic.donePoints, story.meta.points);
                ++doneCount;
            }
        }
        epic.status = epicStatus(meta, epic.stories);
        // Without stories the epic's own status decides between 0 and 100. With stories but no
        // points, done stories are counted instead, which also keeps the divisor above zero.
        if (epic.stories.isEmpty())
            epic.pct = Internal::isDone(meta) ? 100 : 0;
        else if (epic.points > 0)
            epic.pct = Internal::percent(epic.donePoints, epic.points);
        else
            epic.pct = Internal::percent(doneCount, epic.stories.size());
        result.append(std::move(epic));
    }
    return result;
}

namespace Internal {

// Makes sure the running sprint is in the list, even if the stored records lack it. A record that
// already has its number is left as it is, including its state and dates.
QList<SprintRecord> withRunning(QList<SprintRecord> records, const QJsonObject &facts)
{
    if (const std::optional<ActiveSprint> active = Json::tryDecode<ActiveSprint>(facts.value(QLatin1StringView("sprint")))) {
        const bool listed = std::any_of(records.cbegin(), records.cend(),
                                        [&](const SprintRecord &sprint) { return sprint.number == active->number; });
        if (!listed) {
            records.append({.number = active->number, .name = active->name, .goal = std::nullopt,
                            .start = active->start.value_or(QString()), .end = active->end.value_or(QString()),
                            .state = QStringLiteral("active")});
        }
    }
    // velocity() takes the last entries as the latest, so the list must ascend by number. The
    // stable sort keeps records with equal numbers in their stored order.
    std::stable_sort(records.begin(), records.end(),
                     [](const SprintRecord &a, const SprintRecord &b) { return a.number < b.number; });
    return records;
}

} // namespace Internal

bool isEpic(const StoryMeta &meta)
{
    return meta.type == u"epic";
}

namespace {

bool isStoryFile(const FileRow &file)
{
    return file.story && !isEpic(*file.story) && file.kind == u"markdown";
}

StoryRow storyRow(const FileRow &file, const Versions &versions)
{
    return {file.id, file.name, newestTitle(versions, file.id), *file.story};
}

} // namespace

// An unknown id, an epic and a file that is not markdown give nothing, which followStories()
// relies on to drop rows.
std::optional<StoryRow> story(const Files &files, const Versions &versions, const QString &id)
{
    const auto file = files.constFind(id);
    if (file == files.cend() || !isStoryFile(*file))
        return std::nullopt;
    return storyRow(*file, versions);
}

// Uses the same rule as inKeyOrder(), key first and id on a tie. The two must agree, or
// followStories() would search a list sorted by another rule.
bool storyBefore(const QCollator &collator, const StoryRow &a, const StoryRow &b)
{
    const int byKey = collator.compare(a.meta.key, b.meta.key);
    return byKey != 0 ? byKey < 0 : a.id < b.id;
}

// Updates the list for the changed ids without rebuilding it. The list must already be sorted
// under this collator. No sprint filter is applied, so this fits a list made by stories() without
// a sprint; a filtered one could gain stories of other sprints.
void followStories(QList<StoryRow> &stories, const Files &files, const Versions &versions, const QSet<QString> &ids,
                   const QCollator &collator)
{
    // Old rows go first: a changed key may move a story, and a stale row left in place could break
    // the order that the binary search needs.
    stories.removeIf([&ids](const StoryRow &story) { return ids.contains(story.id); });
    const auto before = [&collator](const StoryRow &a, const StoryRow &b) { return storyBefore(collator, a, b); };
    // The set's iteration order does not affect the result, because ids break ties between equal
    // keys.
    for (const QString &id : ids) {
        if (const std::optional<StoryRow> row = story(files, versions, id))
            stories.insert(std::lower_bound(stories.cbegin(), stories.cend(), *row, before), *row);
    }
}

QList<StoryRow> stories(const Files &files, const Versions &versions, std::optional<qint64> sprint)
{
    std::vector<const FileRow *> storyFiles;
    for (const FileRow &file : files) {
        if (!isStoryFile(file))
            continue;
        // Sprint 0 is a filter like other numbers; only a missing sprint lets all stories through.
        if (!sprint || file.story->sprint == *sprint)
            storyFiles.push_back(&file);
    }

    // Rows are made once, in their final order: copying them is what costs.
    QList<StoryRow> result;
    result.reserve(qsizetype(storyFiles.size()));
    for (const FileRow *file : inKeyOrder(std::move(storyFiles)))
        result.append(storyRow(*file, versions));
    return result;
}

qsizetype storyCount(const Files &files)
{
    return std::count_if(files.cbegin(), files.cend(), isStoryFile);
}

// The stories are read without a sprint, so an epic's points and progress cover its work across
// sprints.
QList<EpicRow> epics(const Files &files, const Versions &versions)
{
    return epics(files, versions, stories(files, versions));
}

QList<SprintRecord> sprints(const QJsonObject &facts)
{
    QList<SprintRecord> result;
    const QJsonValue stored = facts.value(QLatin1StringView("sprints"));
    // One record that cannot be decoded discards the stored list as a whole, yet the running
    // sprint is still added afterwards.
    if (stored.isArray()) {
        try {
            result = Json::decodeList<SprintRecord>(stored.toArray());
        } catch (const Json::DecodeError &) {
            result.clear();
        }
    }
    return Internal::withRunning(std::move(result), facts);
}

QList<ReleaseRecord> releases(const QJsonObject &facts)
{
    const QJsonValue stored = facts.value(QLatin1StringView("releases"));
    if (!stored.isArray())
        return {};
    // As with sprints, a single undecodable record empties the result instead of giving a partial
    // list.
    try {
        return Json::decodeList<ReleaseRecord>(stored.toArray());
    } catch (const Json::DecodeError &) {
        return {};
    }
}

// An end date takes precedence, and a sprint past its end has 0 days left. Without one, the day
// labels are used: 10 labels with today at index 3 leave 10 - 1 - 3 = 6.
qint64 daysLeft(const ActiveSprint &sprint, const QString &today)
{
    if (!sprint.end.value_or(QString()).isEmpty())
        return std::max<qint64>(Days::between(today, *sprint.end), 0);
    return std::max<qint64>(Numbers::add(Numbers::add(sprint.days.size(), -1), -sprint.today), 0);
}

ActiveSprint activeFact(const SprintRecord &sprint, const QString &today)
{
    const QStringList days = Days::labels(sprint.start, sprint.end);
    const qint64 offset = Days::between(sprint.start, today);
    // today is an index into days, so it is held within the list: for 10 labels an offset of 12
    // becomes 9, and a date before the start becomes 0. An empty list is tested first because
    // clamp needs an upper bound that is not below the lower one.
    return {
        .number = sprint.number,
        .name = sprint.name,
        .days = days,
        .today = days.isEmpty() ? 0 : std::clamp<qint64>(offset, 0, days.size() - 1),
        .doneBefore = {},
        .start = sprint.start,
        .end = sprint.end,
    };
}

Velocity velocity(const QList<SprintRecord> &sprints)
{
    QList<SprintRecord> closed;
    for (const SprintRecord &sprint : sprints) {
        if (sprint.state == u"closed" && sprint.completed)
            closed.append(sprint);
    }

    Velocity result;
    if (!closed.isEmpty()) {
        // The last three closed sprints count, or fewer if there are not as many, so the input
        // must ascend as sprints() returns it.
        const QList<SprintRecord> lastThree = closed.last(std::min<qsizetype>(3, closed.size()));
        Numbers::Wide sum = 0;
        for (const SprintRecord &sprint : lastThree)
            sum += *sprint.completed;
        // Multiplying by 10 before dividing keeps one decimal: 20, 23 and 24 sum to 67, 670 / 3
        // rounds to 223, and the velocity is 22.3.
        result.perSprint = double(Numbers::roundedQuotient(sum * 10, lastThree.size())) / 10;
    }

    Numbers::Wide totalDays = 0;
    qint64 counted = 0;
    for (const SprintRecord &sprint : std::as_const(closed)) {
        if (sprint.start.isEmpty() || sprint.end.isEmpty())
            continue;
        // Both the first and the last day count, hence the 1: dates 13 days apart make a sprint of
        // 14. Sprints lacking a date are left out of the average.
        totalDays += Numbers::Wide(Days::between(sprint.start, sprint.end)) + 1;
        ++counted;
    }
    // With no dated closed sprint, sprintDays keeps the default of its type; otherwise it is at
    // least one day.
    if (counted > 0)
        result.sprintDays = std::max<qint64>(1, Numbers::roundedQuotient(totalDays, counted));

    result.recent = closed.last(std::min<qsizetype>(8, closed.size()));
    return result;
}

Forecast forecast(qint64 remaining, const std::optional<QString> &target, const Velocity &velocity,
                  const QString &today)
{
    if (remaining < 1)
        return {.status = QStringLiteral("done")};
    // The negated test also catches not-a-number, so tenths() is given only positive values.
    if (!velocity.perSprint || !(*velocity.perSprint > 0))
        return {.status = QStringLiteral("no_data")};

    // In tenths throughout, so that 25 days × 2.2 sprints is 55 days, not 55.000…1.
    const qint64 sprintsLeftTenths = Numbers::roundedQuotient(Numbers::Wide(remaining) * 100,
                                                              tenths(*velocity.perSprint));
    // A part of a day counts as a whole one. With 50 points left at 22.3 per sprint, 5000 / 223
    // rounds to 22 tenths, or 2.2 sprints; at 14 days each, 308 / 10 becomes 31 days.
    const qint64 days = Numbers::ceilQuotient(Numbers::Wide(velocity.sprintDays) * sprintsLeftTenths, 10);

    Forecast result{.status = QString(), .sprintsLeft = double(sprintsLeftTenths) / 10};
    const QString date = Days::add(today, days);
    // A landing day beyond the calendar has no date, and its slack still counts.
    if (Days::between(today, date) == days)
        result.date = date;

    if (!target || target->isEmpty()) {
        result.status = QStringLiteral("no_target");
        return result;
    }
    // Slack is the days until the target minus the days needed, negative when the work lands late.
    // A target that gives no date has a slack of 0 and so counts as on track.
    const qint64 slack = Days::date(*target)
        ? Numbers::saturate(Numbers::Wide(Days::between(today, *target)) - days)
        : 0;
    result.slackDays = slack;
    // Being late by up to half a sprint is at risk, beyond that behind. With 14-day sprints, -7 is
    // still at risk and -8 is behind; the half truncates, so 15 days also allow 7.
    if (slack >= 0)
        result.status = QStringLiteral("on_track");
    else if (slack < -(velocity.sprintDays / 2))
        result.status = QStringLiteral("behind");
    else
        result.status = QStringLiteral("at_risk");
    return result;
}

bool isReady(const FileRow *file, const StoryMeta &meta, const QList<Version> &versions)
{
    if (const std::optional<bool> ready = Internal::readyByMeta(meta))
        return *ready;

    // Searches from the end, since versions run from oldest to newest, and so finds the latest one
    // that is not a draft. A newer draft does not affect the answer.
    const auto approved = std::find_if(versions.crbegin(), versions.crend(),
                                       [](const Version &version) { return !version.isDraft(); });
    // With drafts only, the first version is read; with no versions the text is empty.
    const QString text = approved != versions.crend() ? approved->content
        : versions.isEmpty()                          ? QString()
                                                      : versions.constFirst().content;
    if (!Stories::hasCriteria(text))
        return false;
    // A file with a source may be ready on criteria found in a draft; otherwise an approved
    // version is required. file may be null, which counts as having no source.
    if (file && file->source)
        return true;
    return approved != versions.crend();
}

} // namespace Planning

// Maps the status texts that forecast() sets, and "empty", which it does not set itself, to
// wording for display. A status outside the table reads "Still shaping". The table is built once,
// on the first call.
QString Forecast::label() const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("done"), QStringLiteral("Done")},
        {QStringLiteral("on_track"), QStringLiteral("On track")},
        {QStringLiteral("at_risk"), QStringLiteral("At risk")},
        {QStringLiteral("behind"), QStringLiteral("Behind")},
        {QStringLiteral("no_target"), QStringLiteral("Forecast")},
        {QStringLiteral("no_data"), QStringLiteral("No forecast yet")},
        {QStringLiteral("empty"), QStringLiteral("Nothing in it yet")},
    };
    return labels.value(status, QStringLiteral("Still shaping"));
}
