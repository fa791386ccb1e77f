/*
 * Holds one project's rows in memory and tells receivers what each replacement or edit altered.
 * Setters compare the new state with the held one, edits of keyed rows compare the named rows
 * before and after, and the result is noted in m_changes and emitted by kind. Merge objects count
 * nesting, and the end of the outermost one sends changed(). File and version changes also mark
 * story rows stale, which stories() and roadmap() make good when next asked. The constructor
 * restores the cached snapshot that stop() keeps.
 */
#include "core/project/project_model.h"

#include "core/account/approval_check.h"
#include "core/coding/project_coding.h"
#include "core/connectors/project_connectors.h"
#include "core/planning/planning.h"
#include "core/project/pending_writes.h"
#include "core/text/localized_compare.h"

#include <algorithm>

namespace {

//! Stores \a value and emits \a signal with it, only when it differs from \a field;
//! tells whether it did.
template<typename T, typename Signal>
bool assign(ProjectModel *model, T &field, const T &value, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    // The field is written first, so a receiver that reads the model finds the value the signal
    // carries.
    Q_EMIT (model->*signal)(field);
    return true;
}

//! Lets \a change edit \a field, then emits \a signal: an edit in place always notifies.
template<typename T, typename Signal>
void edit(ProjectModel *model, T &field, const std::function<void(T &)> &change, Signal signal)
{
    change(field);
    Q_EMIT (model->*signal)(field);
}

// Both overloads return a copy, so rowsEdited() can hold the old row while the container is
// edited.
template<typename T>
std::optional<T> rowOf(const QHash<QString, T> &rows, const QString &id)
{
    const auto found = rows.constFind(id);
    return found == rows.cend() ? std::nullopt : std::optional<T>(*found);
}

std::optional<ChatMessage> rowOf(const QList<ChatMessage> &chat, const QString &id)
{
    const auto found = std::find_if(chat.cbegin(), chat.cend(), [&](const ChatMessage &m) { return m.id == id; });
    return found == chat.cend() ? std::nullopt : std::optional<ChatMessage>(*found);
}

//! Lets \a change edit \a rows, and tells how it left the rows of \a ids: compared with
//! the values they had, so a row written back as it was is no change.
template<typename Rows, typename Change>
RowChanges rowsEdited(Rows &rows, QStringList ids, const Change &change)
{
    // An id named twice would be listed twice in the result and upset the size check below.
    ids.removeDuplicates();
    using Row = typename decltype(rowOf(rows, QString()))::value_type;
    // Copies are taken before the edit, with none for an id not held yet. Say a and b exist: an
    // edit that removes a, alters b and adds c gives removed a, updated b and inserted c.
    QList<std::optional<Row>> before;
    before.reserve(ids.size());
    for (const QString &id : std::as_const(ids))
        before.append(rowOf(rows, id));
    [[maybe_unused]] const qsizetype sizeBefore = rows.size();
    change(rows);
    RowChanges changes;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const std::optional<Row> after = rowOf(rows, ids.at(i));
        // An id absent both before and after lands in no list, since two empty optionals compare
        // equal.
        if (!before.at(i) && after)
            changes.inserted.append(ids.at(i));
        else if (before.at(i) && !after)
            changes.removed.append(ids.at(i));
        else if (before.at(i) != after)
            changes.updated.append(ids.at(i));
    }
    // The net growth must match: from 10 rows, two inserted and one removed have to leave 11. An
    // unnamed row that is altered in place goes unnoticed here, as the size stays the same.
    Q_ASSERT_X(rows.size() - sizeBefore == changes.inserted.size() - changes.removed.size(), "ProjectModel",
               "a change added or removed rows it did not name");
    return changes;
}

//! Adds the ids \a changes names to \a ids.
void addIds(QSet<QString> &ids, const RowChanges &changes)
{
    for (const QStringList *named : {&changes.inserted, &changes.updated, &changes.removed}) {
        for (const QString &id : *named)
            ids.insert(id);
    }
}

//! The rows of \a now added, changed and gone since \a old.
template<typename T>
RowChanges compared(const QHash<QString, T> &old, const QHash<QString, T> &now)
{
    // The first pass finds rows added or changed, the second those gone. With old {a, b} and new
    // {b, c}, c is inserted, a is removed, and b is updated only if its value differs.
    RowChanges changes;
    for (auto row = now.cbegin(); row != now.cend(); ++row) {
        const auto held = old.constFind(row.key());
        if (held == old.cend())
            changes.inserted.append(row.key());
        else if (!(*held == *row))
            changes.updated.append(row.key());
    }
    for (auto row = old.cbegin(); row != old.cend(); ++row) {
        if (!now.contains(row.key()))
            changes.removed.append(row.key());
    }
    return changes;
}

} // namespace

ProjectModel::ProjectModel(Hosted::Client &client, Project project, QString meId, QString meShort, QString meName,
                           QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_project(std::move(project))
    , m_meId(std::move(meId))
    , m_meShort(std::move(meShort))
    , m_meName(std::move(meName))
    , m_connectors(new ProjectConnectors(client, m_project.id, this))
    , m_coding(new ProjectCoding(client, m_project.id, this))
{
    // The snapshot holds the user's own chat and unread count, so one kept for another account
    // must not be restored here.
    if (ProjectCache::owner() != m_meId)
        return;
    const auto found = ProjectCache::snapshots().constFind(m_project.id);
    if (found == ProjectCache::snapshots().cend())
        return;
    // The fields are filled directly, not through the setters: nothing can be connected to the
    // signals yet.
    m_files = found->files;
    m_versions = found->versions;
    m_chat = found->chat;
    m_activity = found->activity;
    m_facts = found->facts;
    m_records = found->records;
    m_unread = found->unread;
    m_loaded = true;
}

ProjectModel::~ProjectModel() = default;

void ProjectModel::setFiles(const Files &files)
{
    const Merge merge(*this);
    // The comparison needs the old rows, so it comes before the assignment; the announcement comes
    // after it, so receivers read the new tree.
    const RowChanges changes = compared(m_files, files);
    m_files = files;
    filesNoted(changes);
}

void ProjectModel::changeFiles(const QStringList &ids, const std::function<void(Files &)> &change)
{
    const Merge merge(*this);
    filesNoted(rowsEdited(m_files, ids, change));
}

void ProjectModel::filesNoted(const RowChanges &changes)
{
    if (changes.isEmpty())
        return;
    // Stories go stale before the signal, so a receiver that calls stories() or roadmap() gets
    // them made from the new files.
    staleStories(changes);
    note(ProjectChanges::Kind::Files);
    addIds(m_changes.files, changes);
    Q_EMIT filesChanged(changes);
}

void ProjectModel::setVersions(const Versions &versions)
{
    const Merge merge(*this);
    // A file's whole list counts as one row: a further version in it makes the file updated, not
    // inserted.
    const RowChanges changes = compared(m_versions, versions);
    m_versions = versions;
    versionsNoted(changes);
}

void ProjectModel::changeVersions(const QStringList &fileIds, const std::function<void(Versions &)> &change)
{
    const Merge merge(*this);
    versionsNoted(rowsEdited(m_versions, fileIds, change));
}

void ProjectModel::versionsNoted(const RowChanges &changes)
{
    if (changes.isEmpty())
        return;
    staleStories(changes);
    note(ProjectChanges::Kind::Versions);
    addIds(m_changes.versions, changes);
    Q_EMIT versionsChanged(changes);
}

const QList<StoryRow> &ProjectModel::stories() const
{
    if (!m_stories) {
        m_stories = Planning::stories(m_files, m_versions);
    } else if (!m_staleStories.isEmpty()) {
        Planning::followStories(*m_stories, m_files, m_versions, m_staleStories, localizedStandardCollator());
    }
    // Cleared on either path, as the list now reflects every change noted so far.
    m_staleStories.clear();
    return *m_stories;
}

const ReleaseRoadmap &ProjectModel::roadmap(const QString &today) const
{
    // The day is part of the key: asking for another day replaces the held roadmap, and with it
    // what an earlier returned reference pointed to.
    if (!m_roadmap || m_roadmap->first != today)
        m_roadmap.emplace(today, Planning::releases(m_files, m_versions, m_facts, stories(), today));
    return m_roadmap->second;
}

void ProjectModel::staleStories(const RowChanges &changes)
{
    // The roadmap is built from files and versions as well as stories, so it goes even when no
    // story list is held.
    if (!changes.isEmpty())
        m_roadmap.reset();
    // With no list to bring up to date there are no ids to collect: the next stories() reads
    // everything.
    if (!m_stories)
        return;
    for (const QStringList *ids : {&changes.inserted, &changes.updated, &changes.removed}) {
        for (const QString &id : *ids)
            m_staleStories.insert(id);
    }
    // Following many files one by one costs more than making the list again.
    if (changes.reset || m_staleStories.size() > std::max<qsizetype>(64, m_files.size() / 16)) {
        // The limit is 64 files or a sixteenth of the tree, whichever is more: 64 for 500 files,
        // 200 for 3200.
        m_stories.reset();
        m_staleStories.clear();
    }
}

void ProjectModel::setChat(const QList<ChatMessage> &chat)
{
    if (m_chat == chat)
        return;
    const Merge merge(*this);
    m_chat = chat;
    // For chat, changed() carries just the kind; the message ids of an edit go out in
    // chatChanged() alone.
    note(ProjectChanges::Kind::Chat);
    Q_EMIT chatChanged(RowChanges{.reset = true});
}

void ProjectModel::changeChat(const QStringList &ids, const std::function<void(QList<ChatMessage> &)> &change)
{
    const Merge merge(*this);
    const RowChanges changes = rowsEdited(m_chat, ids, change);
    if (changes.isEmpty())
        return;
    note(ProjectChanges::Kind::Chat);
    Q_EMIT chatChanged(changes);
}

void ProjectModel::setLive(const QHash<QString, LiveFrame> &live)
{
    const Merge merge(*this);
    // The signal is already out when the kind is noted, but the open Merge holds changed() back,
    // so it still comes second.
    if (assign(this, m_live, live, &ProjectModel::liveChanged))
        note(ProjectChanges::Kind::Live);
}

void ProjectModel::changeLive(const std::function<void(QHash<QString, LiveFrame> &)> &change)
{
    const Merge merge(*this);
    note(ProjectChanges::Kind::Live);
    edit(this, m_live, change, &ProjectModel::liveChanged);
}

void ProjectModel::setActivity(const QList<Activity> &activity)
{
    const Merge merge(*this);
    if (assign(this, m_activity, activity, &ProjectModel::activityChanged))
        note(ProjectChanges::Kind::Activity);
}

void ProjectModel::changeActivity(const std::function<void(QList<Activity> &)> &change)
{
    const Merge merge(*this);
    note(ProjectChanges::Kind::Activity);
    edit(this, m_activity, change, &ProjectModel::activityChanged);
}

void ProjectModel::setFacts(const QJsonObject &facts)
{
    const Merge merge(*this);
    // Dropped before assign() emits, or a receiver of factsChanged() asking for the roadmap would
    // get one made from the old facts.
    m_roadmap.reset();
    if (assign(this, m_facts, facts, &ProjectModel::factsChanged))
        note(ProjectChanges::Kind::Facts);
}

void ProjectModel::changeFacts(const std::function<void(QJsonObject &)> &change)
{
    const Merge merge(*this);
    m_roadmap.reset();
    note(ProjectChanges::Kind::Facts);
    edit(this, m_facts, change, &ProjectModel::factsChanged);
}

void ProjectModel::setRecords(const Records &records)
{
    const Merge merge(*this);
    // All collections are swapped before the first signal, so a receiver told about one already
    // sees the others in their new state.
    const Records old = std::exchange(m_records, records);
    m_risks.reset();
    // Old and new names are walked together: a collection missing on one side reads as empty, so
    // its rows all come out as inserted or removed.
    QStringList collections = old.keys() + records.keys();
    collections.removeDuplicates();
    for (const QString &collection : std::as_const(collections))
        recordsNoted(collection, compared(old.value(collection), records.value(collection)));
}

void ProjectModel::changeRecords(const QString &collection, const QStringList &ids,
                                 const std::function<void(QHash<QString, QJsonValue> &)> &change)
{
    const Merge merge(*this);
    const RowChanges changes = rowsEdited(m_records[collection], ids, change);
    // The cached risks go before the signal below, so a receiver does not read the old ones.
    if (!changes.isEmpty() && collection == QLatin1String("risk"))
        m_risks.reset();
    recordsNoted(collection, changes);
}

void ProjectModel::recordsNoted(const QString &collection, const RowChanges &changes)
{
    if (changes.isEmpty())
        return;
    note(ProjectChanges::Kind::Records);
    addIds(m_changes.records[collection], changes);
    Q_EMIT recordsChanged(collection, changes);
}

void ProjectModel::setUnread(int unread)
{
    const Merge merge(*this);
    if (assign(this, m_unread, unread, &ProjectModel::unreadChanged))
        note(ProjectChanges::Kind::Unread);
}

void ProjectModel::setCompose(const std::optional<QString> &compose)
{
    const Merge merge(*this);
    if (assign(this, m_compose, compose, &ProjectModel::composeChanged))
        note(ProjectChanges::Kind::Compose);
}

void ProjectModel::setLoaded(bool loaded)
{
    const Merge merge(*this);
    if (assign(this, m_loaded, loaded, &ProjectModel::loadedChanged))
        note(ProjectChanges::Kind::Loaded);
}

void ProjectModel::setError(const std::optional<QString> &error)
{
    const Merge merge(*this);
    if (assign(this, m_error, error, &ProjectModel::errorChanged))
        note(ProjectChanges::Kind::Error);
}

void ProjectModel::endMerge()
{
    // Inner merges only lower the count: while load() holds its own Merge, a setter takes it from
    // 1 to 2 and back, and changed() waits for the outer end. During an announcement, the loop
    // already running picks up new changes.
    if (--m_merging > 0 || m_announcing)
        return;
    // A change made by a receiver of changed() goes out after it, not inside it.
    const QPointer self(this);
    m_announcing = true;
    while (!m_changes.isEmpty()) {
        // The held changes are emptied before emitting, so what a receiver changes gathers apart
        // and gives the loop another round.
        const ProjectChanges changes = std::exchange(m_changes, {});
        Q_EMIT changed(changes);
        // A receiver may delete the model, after which no member may be touched.
        if (!self)
            return;
    }
    m_announcing = false;
}

std::optional<Version> ProjectModel::latest(const QString &fileId) const
{
    const auto found = m_versions.constFind(fileId);
    if (found == m_versions.cend() || found->isEmpty())
        return std::nullopt;
    // Relies on the lists being ascending by number, as load() sorts them.
    return found->last();
}

QList<Role> ProjectModel::myRoles() const
{
    const std::optional<Member> member = m_project.member(m_meId);
    return member ? member->roles : QList<Role>();
}

// The pointers lead into m_files and m_versions and hold only until either changes, so callers use
// them up at once.
QList<std::pair<const FileRow *, const Version *>> ProjectModel::draftRefs(bool forMe) const
{
    ApprovalCheck mayApprove(forMe ? myRoles() : QList<Role>());
    // Only what the server holds counts: a document with a save waiting counts by the
    // latest version the server has of it.
    const QHash<QString, qint64> storedTops = m_pending ? m_pending->storedTops() : QHash<QString, qint64>();
    QList<std::pair<const FileRow *, const Version *>> found;
    for (const FileRow &file : m_files) {
        const auto versions = m_versions.constFind(file.id);
        if (versions == m_versions.cend() || versions->isEmpty())
            continue;
        // Starts at the highest version and steps down past those above the server's top. With
        // versions 1 to 5 held and a stored top of 4, version 4 is judged; if no version is low
        // enough, the file is left out.
        auto held = versions->crbegin();
        if (const auto top = storedTops.constFind(file.id); top != storedTops.cend()) {
            held = std::find_if(versions->crbegin(), versions->crend(), [&](const Version &v) { return v.v <= *top; });
            if (held == versions->crend())
                continue;
        }
        const Version &version = *held;
        if (version.status != QLatin1String("draft"))
            continue;
        if (file.kind != QLatin1String("markdown") || QStringView(version.content).trimmed().isEmpty())
            continue;
        if (forMe && !mayApprove.allows(file.docRole))
            continue;
        found.append({&file, &version});
    }
    return found;
}

QList<std::pair<FileRow, Version>> ProjectModel::drafts(bool forMe) const
{
    // Sorted by reference, then copied once: a project may hold thousands of drafts, and
    // sorting the rows themselves moved each many times through a buffer as large again.
    QList<std::pair<const FileRow *, const Version *>> found = draftRefs(forMe);
    // Comparing with > puts the latest date first: of two drafts with equal dates, named Alpha and
    // Beta, Beta leads.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return std::tie(a.second->date, a.first->name) > std::tie(b.second->date, b.first->name);
    });
    QList<std::pair<FileRow, Version>> result;
    result.reserve(found.size());
    for (const auto &[file, version] : found)
        result.append({*file, *version});
    return result;
}

qsizetype ProjectModel::draftCount(bool forMe) const
{
    return draftRefs(forMe).size();
}

ProjectModel::DraftCounts ProjectModel::draftCounts() const
{
    ApprovalCheck mayApprove(myRoles());
    // Taken unfiltered, so one list gives both numbers: with five drafts, two of them approvable
    // by the user, open is 5 and mine is 2.
    const QList<std::pair<const FileRow *, const Version *>> open = draftRefs(false);
    DraftCounts counts{open.size(), 0};
    for (const auto &[file, version] : open) {
        if (mayApprove.allows(file->docRole))
            ++counts.mine;
    }
    return counts;
}

ProjectCache::Snapshot ProjectModel::snapshot() const
{
    ProjectCache::Snapshot kept;
    kept.files = m_files;
    kept.versions = m_versions;
    for (const ChatMessage &message : m_chat) {
        // A reply still being written is left out, as its live frames are not part of the snapshot
        // either.
        if (!message.streaming)
            kept.chat.append(message);
    }
    kept.activity = m_activity;
    kept.facts = m_facts;
    kept.records = m_records;
    kept.unread = m_unread;
    return kept;
}

void ProjectModel::stop()
{
    // Before a load or a restore the store may lack most of the project, and keeping it would
    // replace a fuller snapshot.
    if (m_loaded)
        ProjectCache::keep(m_meId, m_project.id, snapshot());
    m_connectors->stop();
    m_coding->stop();
    stopListening();
}
