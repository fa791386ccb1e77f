// Sprints and releases: the planning records in the project's facts.
#include "core/edits/planning_edits.h"

#include "core/backend/backend.h"
#include "core/edits/facts_writes.h"
#include "core/edits/project_edits.h"
#include "core/text/days.h"
#include "core/edits/edit_text.h"
#include "core/edits/record_edits.h"
#include "core/edits/story_edits.h"
#include "core/text/numbers_p.h"
#include "core/planning/planning.h"
#include "core/planning/planning_p.h"
#include "core/text/texts_p.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include <QJsonArray>
#include <QPointer>

using Hosted::Query;
using EditText::nonEmpty;

namespace {

//! A stored facts list: the entries that read as T, and those that don't, kept as stored
//! so that writing the list back loses nothing.
template<typename T>
struct StoredList
{
    QList<T> records;
    // Held as raw JSON rather than as T, so toJson() can put each entry back exactly as it was
    // read.
    QJsonArray unreadable;

    // Readable records come first and unreadable entries after them, so a stored list of A, x, B
    // with x unreadable is written back as A, B, x.
    QJsonArray toJson() const
    {
        QJsonArray array;
        for (const T &record : records)
            array.append(record.toJson());
        for (const QJsonValue &entry : unreadable)
            array.append(entry);
        return array;
    }
};

//! The list under \a key. Throws Writes::Failure when the key holds something other than
//! a list, which an edit would otherwise overwrite.
template<typename T>
StoredList<T> storedList(const QJsonObject &facts, const QString &key, const QString &what)
{
    StoredList<T> list;
    const QJsonValue value = facts.value(key);
    // A missing or null key counts as an empty list, which lets the first sprint or release be
    // added to a project that has none.
    if (value.isUndefined() || value.isNull())
        return list;
    if (!value.isArray())
        throw Writes::Failure(QStringLiteral("The project's %1 can't be read, so they were left as they are.").arg(what));
    // Entries are decoded one by one, so a single bad entry doesn't cost the others.
    for (const QJsonValue &entry : value.toArray()) {
        if (std::optional<T> record = Json::tryDecode<T>(entry))
            list.records.append(std::move(*record));
        else
            list.unreadable.append(entry);
    }
    return list;
}

// The sprint methods below all start from this list and write it back whole, so whatever
// withRunning() changes in the records is stored along with their edit.
StoredList<SprintRecord> storedSprints(const QJsonObject &facts)
{
    StoredList<SprintRecord> list = storedList<SprintRecord>(facts, QStringLiteral("sprints"), QStringLiteral("sprints"));
    list.records = Planning::Internal::withRunning(std::move(list.records), facts);
    return list;
}

// The result points into the list's own records: it holds only until a record is added or removed.
// Null when no readable record has the number; the first one wins if several do.
SprintRecord *sprintNumbered(StoredList<SprintRecord> &list, qint64 number)
{
    const auto found = std::find_if(list.records.begin(), list.records.end(),
                                    [&](const SprintRecord &sprint) { return sprint.number == number; });
    return found == list.records.end() ? nullptr : &*found;
}

qint64 pointsOf(const QList<StoryRow> &stories)
{
    qint64 sum = 0;
    for (const StoryRow &story : stories)
        sum = Numbers::add(sum, story.meta.points);
    return sum;
}

// No conditional expressions in the coroutines below: GCC 12 destroys their temporaries
// twice there.

//! ", <k> story moved to <destination>", or "stories" for any other count.
QString movedText(qsizetype count, const QString &destination)
{
    // The texts are filled in by one arg() call, so a sprint name that itself contains "%1" is not
    // substituted again.
    return QStringLiteral(", %1 %2 moved to %3")
        .arg(QString::number(count), count == 1 ? QStringLiteral("story") : QStringLiteral("stories"), destination);
}

// Release names match without regard to case, so "Beta" and "beta" are one release. Spaces are not
// trimmed here.
bool sameName(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}

//! The files whose story metadata names the release \a name.
QStringList storiesOfRelease(const ProjectModel::Files &files, const QString &name)
{
    // The ids are gathered before any write, so callers can wait between stories without walking
    // the store's files while these change.
    QStringList ids;
    for (const FileRow &row : files) {
        if (row.story && row.story->release && sameName(*row.story->release, name))
            ids.append(row.id);
    }
    return ids;
}

} // namespace

// The store is the parent and deletes this object with itself. That can happen while a coroutine
// below waits, hence the QPointer checks before members are used again.
PlanningEdits::PlanningEdits(ProjectModel &store) : QObject(&store), m_store(store) {}

QCoro::Task<> PlanningEdits::writeFacts(QJsonObject keys, QString line)
{
    // The base holds the values the store has now for just the keys being written. A key the facts
    // lack is left out instead of being entered as null.
    QJsonObject base;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        if (m_store.facts().contains(it.key()))
            base.insert(it.key(), m_store.facts().value(it.key()));
    }
    QPointer self(this);
    co_await ProjectEdits::of(m_store).facts().write(keys, base);
    // Reached only when the write succeeded: if it throws, no line is logged.
    if (self)
        ProjectEdits::of(m_store).records().log(line);
}

QCoro::Task<> PlanningEdits::planSprint(QString name, QString goal, QString start, QString end)
{
    StoredList<SprintRecord> list = storedSprints(m_store.facts());
    // Starting at 0 makes the first sprint number 1. With readable sprints 1 and 2 and an
    // unreadable entry numbered 5, the new one becomes 6.
    qint64 highest = 0;
    for (const SprintRecord &sprint : std::as_const(list.records))
        highest = std::max(highest, sprint.number);
    // An entry that can't be read still holds its number.
    for (const QJsonValue &entry : std::as_const(list.unreadable)) {
        const QJsonValue number = entry.toObject().value(QLatin1StringView("number"));
        if (Json::isWholeNumber(number))
            highest = std::max(highest, number.toInteger());
    }
    const qint64 number = Numbers::add(highest, 1);
    QString trimmed = Texts::trimmedOfSpacesAndTabs(name);
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("Sprint %1").arg(number);
    // The committed, completed and carried points stay unset here; startSprint() and
    // completeSprint() fill them in.
    list.records.append({.number = number,
                         .name = trimmed,
                         .goal = nonEmpty(goal),
                         .start = start,
                         .end = end,
                         .state = QStringLiteral("planned")});
    const QJsonObject keys{{"sprints", list.toJson()}};
    co_await writeFacts(keys, QStringLiteral("planned ") + trimmed);
}

// A returned text is the reason for a refusal. An empty result means either that the sprint was
// started or that no planned sprint has this number, so it doesn't prove a start.
QCoro::Task<std::optional<QString>> PlanningEdits::startSprint(qint64 number)
{
    StoredList<SprintRecord> list = storedSprints(m_store.facts());
    SprintRecord *sprint = sprintNumbered(list, number);
    if (!sprint || sprint->state != QLatin1String("planned"))
        co_return std::nullopt;
    if (std::any_of(list.records.cbegin(), list.records.cend(),
                    [](const SprintRecord &each) { return each.state == QLatin1String("active"); }))
        co_return QStringLiteral("Complete the running sprint before starting another.");
    // The points are summed once and fixed as the commitment, so stories added later don't raise
    // it. completeSprint() measures the done points against this number.
    const qint64 sum = pointsOf(Planning::stories(m_store.files(), m_store.versions(), number));
    sprint->state = QStringLiteral("active");
    sprint->committed = sum;
    const QString line = QStringLiteral("started %1 with %2 points").arg(sprint->name, QString::number(sum));
    // Made after the state and the commitment are set on the record, since it is derived from
    // them. Both keys then go in one write, so the list and the running sprint change together.
    const QJsonObject running = Planning::activeFact(*sprint).toJson();
    const QJsonObject keys{{"sprints", list.toJson()}, {"sprint", running}};
    co_await writeFacts(keys, line);
    co_return std::nullopt;
}

// Stories are moved first and the facts written last. If moving a story throws, the sprint is
// still active in the facts and can be completed again.
QCoro::Task<> PlanningEdits::completeSprint(qint64 number, bool toNext, QHash<QString, Person> people)
{
    StoredList<SprintRecord> list = storedSprints(m_store.facts());
    const SprintRecord *found = sprintNumbered(list, number);
    if (!found || found->state != QLatin1String("active"))
        co_return;
    const QList<StoryRow> stories = Planning::stories(m_store.files(), m_store.versions(), number);
    QList<StoryRow> unfinished;
    qint64 done = 0;
    for (const StoryRow &story : stories) {
        if (story.meta.status == QLatin1String("done"))
            done = Numbers::add(done, story.meta.points);
        else
            unfinished.append(story);
    }
    const qint64 total = pointsOf(stories);
    // Takes the first planned sprint after this one in list order. planSprint() appends ever
    // higher numbers, so that is normally the nearest.
    const auto next = std::find_if(list.records.cbegin(), list.records.cend(), [&](const SprintRecord &sprint) {
        return sprint.state == QLatin1String("planned") && sprint.number > number;
    });
    const bool toSprint = toNext && next != list.records.cend();
    // 0 stands for the backlog, also when the next sprint was asked for but none is planned.
    const qint64 target = toSprint ? next->number : 0;
    QString destination = QStringLiteral("the backlog");
    if (toSprint && target >= 1)
        destination = next->name;

    QPointer self(this);
    StoryEdits::StoryChange change;
    change.sprint = std::max<qint64>(target, 0);
    // Only unfinished stories move; those done keep the number of the sprint they were finished
    // in.
    for (const StoryRow &story : std::as_const(unfinished)) {
        co_await ProjectEdits::of(m_store).stories().setStory(story.id, change, people);
        if (!self)
            co_return;
    }
    // Looked up again to get a writable record. It can't be null: this is the same local list that
    // held the sprint above, and nothing was removed from it since.
    SprintRecord *sprint = sprintNumbered(list, number);
    sprint->state = QStringLiteral("closed");
    // The commitment made at the start is kept; the present total stands in only when none was
    // recorded.
    sprint->committed = sprint->committed.value_or(total);
    sprint->completed = done;
    // Carried points come from the present total, not from the commitment. With 18 committed, 20
    // now in the sprint and 13 done, 7 are carried while the log says 13 of 18.
    sprint->carried = Numbers::saturate(Numbers::Wide(total) - done);

    QJsonObject keys{{"sprints", list.toJson()}};
    // Read from the store after the waits above, and cleared only if it still names this sprint,
    // so that another running sprint is left alone.
    const std::optional<ActiveSprint> running = m_store.fact<ActiveSprint>(QStringLiteral("sprint"));
    if (running && running->number == number)
        keys.insert(QStringLiteral("sprint"), QJsonValue::Null);
    QString line = QStringLiteral("completed %1: %2 of %3 points done")
                       .arg(sprint->name, QString::number(done), QString::number(*sprint->committed));
    if (!unfinished.isEmpty())
        line += movedText(unfinished.size(), destination);
    co_await writeFacts(keys, line);
}

// Every story is taken out of the sprint before its record goes. planSprint() hands out a freed
// highest number again, so a story left behind would turn up in the next sprint planned.
QCoro::Task<> PlanningEdits::deleteSprint(qint64 number, QHash<QString, Person> people)
{
    StoredList<SprintRecord> list = storedSprints(m_store.facts());
    const SprintRecord *found = sprintNumbered(list, number);
    if (!found || found->state != QLatin1String("planned"))
        co_return;
    // Copied because removing the record below leaves the pointer dangling, and the log line still
    // needs the name.
    const QString name = found->name;
    QPointer self(this);
    StoryEdits::StoryChange change;
    change.sprint = 0;
    const QList<StoryRow> stories = Planning::stories(m_store.files(), m_store.versions(), number);
    for (const StoryRow &story : stories) {
        co_await ProjectEdits::of(m_store).stories().setStory(story.id, change, people);
        if (!self)
            co_return;
    }
    list.records.removeIf([&](const SprintRecord &sprint) { return sprint.number == number; });
    const QJsonObject keys{{"sprints", list.toJson()}};
    co_await writeFacts(keys, QStringLiteral("removed ") + name);
}

// Also creates the release when no record matches the name, starting as planned. An argument that
// isn't given leaves its field as it was.
QCoro::Task<> PlanningEdits::updateRelease(QString name, std::optional<QString> rename, std::optional<QString> date,
                                           std::optional<QString> state, std::optional<QString> note)
{
    StoredList<ReleaseRecord> list =
        storedList<ReleaseRecord>(m_store.facts(), QStringLiteral("releases"), QStringLiteral("releases"));
    const auto found = std::find_if(list.records.begin(), list.records.end(),
                                    [&](const ReleaseRecord &release) { return sameName(release.name, name); });
    const bool isNew = found == list.records.end();
    ReleaseRecord release{.name = name, .state = QStringLiteral("planned")};
    if (!isNew)
        release = *found;
    // Without a rename, or with a blank one, the stored spelling stays, even if the caller wrote
    // the name in other case.
    QString newName = release.name;
    if (rename && !Texts::trimmedOfSpacesAndTabs(*rename).isEmpty())
        newName = Texts::trimmedOfSpacesAndTabs(*rename);
    // Must be worked out before the new state is assigned below. A release that was already
    // released gets the plain "updated" line.
    const bool marksReleased = state && *state == QLatin1String("released") && release.state != QLatin1String("released");
    release.name = newName;
    if (date)
        release.date = date;
    if (state)
        release.state = *state;
    if (note)
        release.note = note;
    if (isNew)
        list.records.append(release);
    else
        *found = release;

    // Stories refer to a release by name, so a rename has to reach each of them. A change of case
    // only, "beta" to "Beta", needs no story writes because sameName() still matches.
    if (!sameName(newName, name)) {
        QPointer self(this);
        for (const QString &id : storiesOfRelease(m_store.files(), name)) {
            // Read afresh: an earlier write may have let other changes in.
            std::optional<StoryMeta> meta = m_store.files().value(id).story;
            // The file may have gone or lost its story metadata while earlier stories were being
            // written.
            if (!meta)
                continue;
            meta->release = newName;
            co_await ProjectEdits::of(m_store).stories().writeStoryRow(id, *meta);
            if (!self)
                co_return;
        }
    }
    const QJsonObject keys{{"releases", list.toJson()}};
    QString line = QStringLiteral("updated the release ") + newName;
    if (marksReleased)
        line = QStringLiteral("marked %1 as released").arg(newName);
    co_await writeFacts(keys, line);
}

// Stories let go of the name before the record is removed, so a failed story write leaves the
// release in the list and the deletion can be repeated.
QCoro::Task<> PlanningEdits::deleteRelease(QString name)
{
    StoredList<ReleaseRecord> list =
        storedList<ReleaseRecord>(m_store.facts(), QStringLiteral("releases"), QStringLiteral("releases"));
    QPointer self(this);
    for (const QString &id : storiesOfRelease(m_store.files(), name)) {
        // Read at its turn instead of up front, so that changes made during the earlier waits
        // aren't written over with old metadata.
        std::optional<StoryMeta> meta = m_store.files().value(id).story;
        if (!meta)
            continue;
        meta->release.reset();
        co_await ProjectEdits::of(m_store).stories().writeStoryRow(id, *meta);
        if (!self)
            co_return;
    }
    // Removes all records whose name differs only in case; unreadable entries stay in the list.
    list.records.removeIf([&](const ReleaseRecord &release) { return sameName(release.name, name); });
    const QJsonObject keys{{"releases", list.toJson()}};
    co_await writeFacts(keys, QStringLiteral("removed the release ") + name);
}
