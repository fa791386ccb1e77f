// Creating, renaming, moving and deleting nodes of a project's tree, and undoing a delete.
#include "core/edits/project_edits.h"
#include "core/edits/tree_edits.h"

#include "core/edits/edit_rows.h"
#include "core/rows/json_fields.h"
#include "core/edits/edit_text.h"
#include "core/edits/outbox.h"
#include "core/edits/record_edits.h"
#include "core/text/new_file.h"
#include "core/account/roles.h"
#include "core/planning/stories.h"
#include "core/text/texts_p.h"
#include "core/project/tree.h"
#include "core/rows/uid.h"
#include "core/text/when.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

using Hosted::Query;
using EditText::pathText;
using EditText::withStatusLine;

namespace {

// No conditional expressions in the coroutines below: GCC 12 destroys their temporaries
// twice there. These helpers hold them instead.

Query filesTable()
{
    return Query(QStringLiteral("files"));
}

QString kindWord(bool epic)
{
    return epic ? QStringLiteral("epic") : QStringLiteral("story");
}

QString folderOf(bool epic)
{
    return epic ? QStringLiteral("epics") : QStringLiteral("stories");
}

//! The file id an activity line names: none for a folder.
std::optional<QString> fileIdOf(const FileRow &row)
{
    return row.isFolder() ? std::nullopt : std::optional(row.id);
}


} // namespace

TreeEdits::TreeEdits(ProjectModel &store) : QObject(&store), m_store(store) {}

// Names held by the children of `parent`, for uniqueName() to avoid. `except` leaves out the node
// being renamed or moved, so that its own present name doesn't count against it; with no `except`,
// an empty optional equals no id and each child is listed.
QStringList TreeEdits::taken(const std::optional<QString> &parent, const std::optional<QString> &except) const
{
    QStringList names;
    for (const FileRow &row : Tree::children(m_store.files(), parent)) {
        if (row.id != except)
            names.append(row.name);
    }
    return names;
}

// Finds or creates: a folder with exactly this name and parent is reused, so repeated calls for
// "planning" end in the same folder. Unlike createFolder(), it neither trims the name nor makes it
// unique, and it writes no activity line.
QCoro::Task<QString> TreeEdits::folder(QString name, std::optional<QString> parent)
{
    for (const FileRow &row : std::as_const(m_store.files())) {
        if (row.isFolder() && row.name == name && row.parentId == parent)
            co_return row.id;
    }
    FileRow row;
    row.id = uid(QStringLiteral("f"));
    row.parentId = parent;
    row.name = name;
    row.type = QStringLiteral("folder");
    // The row enters the model before the first suspension, so another call made while this one
    // waits on the outbox finds it in the loop above and does not create a second folder.
    m_store.changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
    try {
        // Only Outbox::Kept counts as success here. Another exception passes to the caller, so
        // createStory() and boardId() stop before they add a file to a folder that failed.
        co_await ProjectEdits::of(m_store).outbox().createFile(EditRows::fileWrite(m_store.project().id, row));
    } catch (const Outbox::Kept &) {
        // Kept, and sent before what goes in it.
    }
    co_return row.id;
}

QCoro::Task<QString> TreeEdits::createFolder(QString name, std::optional<QString> parent)
{
    QString wanted = Texts::trimmedOfSpacesAndTabs(name);
    if (wanted.isEmpty())
        wanted = QStringLiteral("new-folder");
    FileRow row;
    row.id = uid(QStringLiteral("f"));
    row.parentId = parent;
    // The sibling names are read before the row is inserted; afterwards the new folder would
    // collide with its own name.
    row.name = Writes::uniqueName(wanted, taken(parent, std::nullopt));
    row.type = QStringLiteral("folder");
    m_store.changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
    // The object may be destroyed while the coroutine is suspended, so `self` is tested before the
    // model is used again. The row lives in the coroutine's own frame, which is why its id can be
    // returned either way.
    QPointer self(this);
    co_await ProjectEdits::of(m_store).outbox().createFile(EditRows::fileWrite(m_store.project().id, row));
    if (self)
        ProjectEdits::of(m_store).records().log(QStringLiteral("created %1/").arg(pathText(m_store.files(), row.id)));
    co_return row.id;
}

QCoro::Task<QString> TreeEdits::createFile(QString name, std::optional<QString> parent)
{
    const QString trimmed = Texts::trimmedOfSpacesAndTabs(name);
    QString wanted = QStringLiteral("untitled.md");
    if (!trimmed.isEmpty())
        wanted = NewFile::name(trimmed);
    FileRow row;
    row.id = uid(QStringLiteral("n"));
    row.parentId = parent;
    row.name = Writes::uniqueName(wanted, taken(parent, std::nullopt));
    row.type = QStringLiteral("file");
    // The kind is taken from the final name, after trimming, NewFile::name() and uniqueName(), so
    // it matches what is stored. It then decides where the first content goes: a body for csv and
    // text, a version for markdown.
    const QString kind = NewFile::kind(row.name);
    const QString today = When::today();
    row.kind = kind;
    if (kind == QLatin1String("markdown"))
        row.docRole = QStringLiteral("doc");
    // These kinds carry their text in the row's body. A csv file starts with the header line
    // "name,value", a text file with an empty text.
    if (kind == QLatin1String("csv") || kind == QLatin1String("text")) {
        QString text;
        if (kind == QLatin1String("csv"))
            text = QStringLiteral("name,value\n");
        row.body = QJsonObject{{"text", text}, {"author", m_store.meName()}, {"date", today}};
    }
    m_store.changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
    std::optional<QJsonObject> firstWrite;
    // Markdown keeps its text in versions, so the file starts with an empty draft numbered 1. The
    // same version goes into the model and, with the file row, into the one createFile() call
    // below; for other kinds `firstWrite` stays empty.
    if (kind == QLatin1String("markdown")) {
        const Version first{row.id, 1,     QStringLiteral("draft"), QString(), QStringLiteral("Created."),
                            m_store.meName(), today, std::nullopt};
        m_store.changeVersions({row.id}, [&](ProjectModel::Versions &versions) { versions.insert(row.id, {first}); });
        firstWrite = EditRows::versionWrite(m_store.project().id, first);
    }
    QPointer self(this);
    co_await ProjectEdits::of(m_store).outbox().createFile(EditRows::fileWrite(m_store.project().id, row), firstWrite);
    if (self)
        ProjectEdits::of(m_store).records().log(QStringLiteral("created ") + pathText(m_store.files(), row.id), row.id);
    co_return row.id;
}

// Builds the document, row and first version of a story or epic. Any kind other than "epic" is
// filed under planning/stories, though the kind is passed on unchanged to newContent() and to the
// file's extension.
QCoro::Task<QString> TreeEdits::createStory(QString kind, QString title, std::optional<QString> epic, qint64 sprint)
{
    const bool isEpic = kind == QLatin1String("epic");
    QString trimmed = Texts::trimmedOfSpacesAndTabs(title);
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("New ") + kindWord(isEpic);
    QList<StoryMeta> metas;
    // The metas of the whole project are collected, whatever folder the files are in, because
    // nextKey() works from the keys already in use.
    for (const FileRow &row : std::as_const(m_store.files())) {
        if (row.story)
            metas.append(*row.story);
    }
    QString prefix = m_store.project().key;
    if (prefix.isEmpty())
        prefix = QStringLiteral("ST");
    const QString key = Stories::nextKey(prefix, metas);

    QPointer self(this);
    // The planning folder has to come first, as its id is the parent of the next one. Each wait
    // may outlive this object, and then an empty id is returned and no story is made.
    const QString planning = co_await folder(QStringLiteral("planning"), std::nullopt);
    if (!self)
        co_return QString();
    const QString target = co_await folder(folderOf(isEpic), planning);
    if (!self)
        co_return QString();

    StoryDocument document = Stories::newContent(kind, key, trimmed);
    document.meta.sprint = sprint;
    if (epic && !epic->isEmpty())
        document.meta.epic = epic;
    // Sprint and epic were set after newContent() produced the text, so the status line is written
    // again from the finished meta. If withStatusLine() gives nothing back, the content stays as
    // it was.
    if (std::optional<QString> content = withStatusLine(document.content, Stories::statusLine(document.meta)))
        document.content = *content;

    FileRow row;
    row.id = uid(QStringLiteral("n"));
    row.parentId = target;
    // The name is key, slug and kind: key "ST-4" and kind "epic" give "ST-4-", the slug of the
    // title, then ".epic". Uniqueness is checked in the target folder, which is known only after
    // the waits above.
    row.name = Writes::uniqueName(key + u'-' + Stories::fileSlug(trimmed, 5, 36) + u'.' + kind, taken(target, std::nullopt));
    row.type = QStringLiteral("file");
    row.kind = QStringLiteral("markdown");
    row.docRole = QStringLiteral("story");
    // The row gets the same meta the status line was made from, so the model's story fields and
    // the document's text start out in agreement.
    row.story = document.meta;
    const Version first{row.id, 1, QStringLiteral("draft"), document.content, QStringLiteral("Created."),
                        m_store.meName(), When::today(), std::nullopt};
    m_store.changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
    m_store.changeVersions({row.id}, [&](ProjectModel::Versions &versions) { versions.insert(row.id, {first}); });
    co_await ProjectEdits::of(m_store).outbox().createFile(EditRows::fileWrite(m_store.project().id, row),
                                                EditRows::versionWrite(m_store.project().id, first));
    if (self)
        ProjectEdits::of(m_store).records().log(QStringLiteral("created ") + pathText(m_store.files(), row.id), row.id);
    co_return row.id;
}

// Looks for a board before it checks roles, so a member who may not edit still gets the id of an
// existing one. Only the creation further down needs the right to edit.
QCoro::Task<std::optional<QString>> TreeEdits::boardId()
{
    Hosted::Client &client = m_store.client();
    QPointer self(this);
    // A creation in flight makes the board the later calls find, so none makes another.
    if (m_boardCreation.isRunning()) {
        // A copy of the future is awaited, since the member can be replaced or destroyed during
        // the wait. Afterwards the search below runs as usual; if the other creation ended without
        // a board, this call goes on to try itself.
        const QFuture<void> creation = m_boardCreation;
        co_await creation;
        if (!self)
            co_return std::nullopt;
    }
    for (const FileRow &row : std::as_const(m_store.files())) {
        if (row.kind == QLatin1String("board"))
            co_return row.id;
    }
    const std::optional<Member> member = m_store.project().member(m_store.meId());
    if (!member || !canEdit(member->roles))
        co_return std::nullopt;
    QPromise<void> creation;
    // start() is what makes isRunning() true for the future. It must be stored before the first
    // suspension, or a call arriving during the folder creation would not see that a board is
    // under way.
    creation.start();
    m_boardCreation = creation.future();
    // Finishes the promise on every way out, be it a co_return or an exception, so that waiting
    // calls resume. The guard is declared after `creation` and so is destroyed before it, while
    // the reference it holds is still valid.
    const auto created = qScopeGuard([&creation] { creation.finish(); });
    const QString planning = co_await folder(QStringLiteral("planning"), std::nullopt);
    if (!self)
        co_return std::nullopt;
    const QString sprints = co_await folder(QStringLiteral("sprints"), planning);
    if (!self)
        co_return std::nullopt;
    FileRow row;
    row.id = uid(QStringLiteral("n"));
    row.parentId = sprints;
    row.name = Writes::uniqueName(QStringLiteral("Sprint board.board"), taken(sprints, std::nullopt));
    row.type = QStringLiteral("file");
    row.kind = QStringLiteral("board");
    m_store.changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
    QJsonObject write = EditRows::fileWrite(m_store.project().id, row);
    write.insert(QStringLiteral("body"), QJsonObject());
    co_await client.execute(filesTable().insert(write));
    co_return row.id;
}

QCoro::Task<> TreeEdits::rename(QString id, QString name)
{
    Hosted::Client &client = m_store.client();
    const auto found = m_store.files().constFind(id);
    if (found == m_store.files().cend())
        co_return;
    QString wanted = Texts::trimmedOfSpacesAndTabs(name);
    if (wanted.isEmpty())
        co_return;
    // A copy, not a reference: changeFiles() below alters the stored row, and the activity line
    // still needs the old name.
    const FileRow row = *found;
    // A file name without a dot becomes markdown: "notes" turns into "notes.md", while "data.csv"
    // and folder names stay as typed.
    if (!row.isFolder() && !wanted.contains(u'.'))
        wanted += QStringLiteral(".md");
    // The node itself is left out of the taken names, so typing its present name again ends at the
    // check below with no write and no activity line.
    const QString unique = Writes::uniqueName(wanted, taken(row.parentId, id));
    if (unique == row.name)
        co_return;
    m_store.changeFiles({id}, [&](ProjectModel::Files &files) { files[id].name = unique; });
    QPointer self(this);
    const Query update = filesTable()
                             .update({{"name", unique}})
                             .eq(QStringLiteral("project_id"), m_store.project().id)
                             .eq(QStringLiteral("id"), id);
    co_await client.execute(update);
    if (self)
        ProjectEdits::of(m_store).records().log(QStringLiteral("renamed %1 to %2").arg(row.name, unique), fileIdOf(row));
}

QCoro::Task<> TreeEdits::move(QString id, std::optional<QString> target)
{
    Hosted::Client &client = m_store.client();
    const auto found = m_store.files().constFind(id);
    if (found == m_store.files().cend())
        co_return;
    const FileRow row = *found;
    // Nothing happens when the target is the node itself, its present parent or a node of its own
    // subtree. The last case would cut the subtree off from the root and make a loop of parents.
    if (target && (*target == id || row.parentId == target || Tree::isInside(m_store.files(), *target, id)))
        co_return;
    if (!target && !row.parentId)
        co_return;
    // The name may be taken in the new place, so it is made unique among the target's children.
    // That is why parent and name are changed together, both in the model and in the single update
    // request.
    const QString name = Writes::uniqueName(row.name, taken(target, id));
    m_store.changeFiles({id}, [&](ProjectModel::Files &files) {
        files[id].parentId = target;
        files[id].name = name;
    });
    QPointer self(this);
    const Query update = filesTable()
                             .update({{"parent_id", Json::orNull(target)}, {"name", name}})
                             .eq(QStringLiteral("project_id"), m_store.project().id)
                             .eq(QStringLiteral("id"), id);
    co_await client.execute(update);
    if (!self)
        co_return;
    QString place = QStringLiteral("/");
    if (target)
        place = pathText(m_store.files(), *target) + u'/';
    // The path is read after the wait, from the model as it is then; the top level is written as
    // "/". The line carries the name given at the destination, which can differ from the old one.
    ProjectEdits::of(m_store).records().log(QStringLiteral("moved %1 to %2").arg(name, place), fileIdOf(row));
}

namespace {

// The most rows the server writes or deletes in one request.
constexpr qsizetype rowsPerRequest = 1000;

// Collects the node and its descendants by testing every file. The ids come in the container's own
// order, not by depth, so callers that need an order between parents and children must make it:
// deleteNode() moves the node last and undo() sorts.
QStringList subtree(const ProjectModel::Files &files, const QString &id)
{
    QStringList ids;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key() == id || Tree::isInside(files, it.key(), id))
            ids.append(it.key());
    }
    return ids;
}

} // namespace

QCoro::Task<> TreeEdits::deleteNode(QString id)
{
    Hosted::Client &client = m_store.client();
    if (!m_store.files().contains(id))
        co_return;
    // The path, the ids and the snapshot all read rows that the next steps remove, so they have to
    // be taken first.
    const QString line = QStringLiteral("deleted ") + pathText(m_store.files(), id);
    const QStringList ids = subtree(m_store.files(), id);
    const Deleted removed = snapshot(id);
    m_store.changeFiles(ids, [&](ProjectModel::Files &files) {
        for (const QString &each : ids)
            files.remove(each);
    });
    m_store.changeVersions(ids, [&](ProjectModel::Versions &versions) {
        for (const QString &each : ids)
            versions.remove(each);
    });
    // A large tree goes in parts, the node itself last: until then it still holds whatever a
    // failed part left.
    QStringList ordered = ids;
    // indexOf() finds the id because the node was seen in the model above and subtree() includes
    // it. For example, [a, id, b] becomes [a, b, id].
    ordered.move(ordered.indexOf(id), ordered.size() - 1);
    QPointer self(this);
    // `turn` has to stay alive to the end of the coroutine: its release, on return or by
    // exception, lets the next delete or undo start. undo() waits with the same key, so both share
    // one queue.
    const auto turn = co_await m_deletes.turn(QString());
    if (!self)
        co_return;
    // Ids the server reports as deleted, gathered over all parts. The select() in the request asks
    // for them; they decide below what a failure has to bring back.
    QSet<QString> gone;
    try {
        // With 2,500 ids, `from` takes the values 0, 1000 and 2000, giving requests of 1,000,
        // 1,000 and 500 ids; mid() shortens the last part by itself.
        for (qsizetype from = 0; from < ordered.size(); from += rowsPerRequest) {
            const Query remove = filesTable()
                                     .remove()
                                     .eq(QStringLiteral("project_id"), m_store.project().id)
                                     .in(QStringLiteral("id"), ordered.mid(from, rowsPerRequest))
                                     .select(QStringLiteral("id"));
            const QJsonArray deleted = co_await client.execute(remove);
            for (const QJsonValue &row : deleted)
                gone.insert(row[QStringLiteral("id")].toString());
            if (!self)
                co_return;
        }
        // A delete the server's rules turned down removes no row and says nothing.
        if (gone.isEmpty())
            throw Writes::Failure(QStringLiteral("Nothing was deleted: it's gone already, or your roles don't allow it."));
    } catch (...) {
        // What the server still holds comes back at once, before the caller hears of it.
        if (self) {
            // Rows the server confirmed as deleted stay out. If the second of three requests fails
            // in a tree of 2,500, the first 1,000 are in `gone` and the other 1,500 return with
            // their versions. When nothing was deleted at all, the whole snapshot returns.
            Deleted left = removed;
            left.rows.removeIf([&](const FileRow &row) { return gone.contains(row.id); });
            left.versions.removeIf([&](const Version &version) { return gone.contains(version.fileId); });
            restore(left);
        }
        throw;
    }
    ProjectEdits::of(m_store).records().log(line);
}

// Changes the model only and sends nothing. Versions are appended to whatever list the file has,
// so the caller must have removed the old lists first, as deleteNode() does; otherwise they would
// appear twice.
void TreeEdits::restore(const Deleted &record)
{
    QStringList ids;
    for (const FileRow &row : record.rows)
        ids.append(row.id);
    m_store.changeFiles(ids, [&](ProjectModel::Files &files) {
        for (const FileRow &row : record.rows)
            files.insert(row.id, row);
    });
    m_store.changeVersions(ids, [&](ProjectModel::Versions &versions) {
        for (const Version &version : record.versions)
            versions[version.fileId].append(version);
    });
}

// An unknown id gives an empty record, since subtree() then finds nothing. A node without
// versions, such as a folder, simply adds none.
TreeEdits::Deleted TreeEdits::snapshot(const QString &id) const
{
    Deleted record;
    for (const QString &each : subtree(m_store.files(), id)) {
        record.rows.append(m_store.files().value(each));
        record.versions.append(m_store.versions().value(each));
    }
    record.name = m_store.files().value(id).name;
    return record;
}

QCoro::Task<> TreeEdits::undo(Deleted record)
{
    Hosted::Client &client = m_store.client();
    // The pointers refer to rows inside `record`, which the coroutine owns by value and leaves
    // unchanged, so they stay valid for the depth lookups.
    QHash<QString, const FileRow *> byId;
    for (const FileRow &row : std::as_const(record.rows))
        byId.insert(row.id, &row);
    // Counts the ancestors that are part of the record. The deleted node has its parent outside it
    // and gets 0, its child 1, its grandchild 2. `seen` ends the walk if the parents form a loop.
    const auto depth = [&](const FileRow &row) {
        QSet<QString> seen{row.id};
        int count = 0;
        for (std::optional<QString> parent = row.parentId; parent && byId.contains(*parent) && !seen.contains(*parent);
             parent = byId.value(*parent)->parentId) {
            seen.insert(*parent);
            ++count;
        }
        return count;
    };
    QList<std::pair<int, FileRow>> ordered;
    for (const FileRow &row : std::as_const(record.rows))
        ordered.append({depth(row), row});
    // Ordering by depth puts each parent ahead of its children, also across request parts. The
    // stable sort keeps rows of equal depth in the record's order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    QList<QJsonObject> rows;
    QStringList ids;
    for (const FileRow &row : std::as_const(record.rows))
        ids.append(row.id);
    // The rows return to the model before any waiting, and the server rows are built in the same
    // pass, so `rows` has the parents-first order too. A source is added to the write only for
    // rows that have one.
    m_store.changeFiles(ids, [&](ProjectModel::Files &files) {
        for (const auto &[level, row] : std::as_const(ordered)) {
            files.insert(row.id, row);
            QJsonObject write = EditRows::fileWrite(m_store.project().id, row);
            if (row.source)
                write.insert(QStringLiteral("source"), *row.source);
            rows.append(write);
        }
    });
    // Each file's versions go back in ascending order: the server takes version n only
    // after n - 1.
    QList<Version> versions = record.versions;
    // Sorting by number alone mixes the files but keeps each file ascending: A1, A2, B1 becomes
    // A1, B1, A2. A cut between two parts therefore never puts a later version ahead of an earlier
    // one of the same file.
    std::stable_sort(versions.begin(), versions.end(), [](const Version &a, const Version &b) { return a.v < b.v; });
    if (!versions.isEmpty()) {
        QStringList touched;
        for (const Version &version : std::as_const(record.versions))
            touched.append(version.fileId);
        touched.removeDuplicates();
        m_store.changeVersions(touched, [&](ProjectModel::Versions &stored) {
            for (const Version &version : std::as_const(record.versions))
                stored[version.fileId].append(version);
            // The record may hold versions in any order, and the model's lists may not have been
            // empty, so each touched list is sorted. Code that reads last() as the newest version
            // depends on this.
            for (const QString &fileId : std::as_const(touched)) {
                QList<Version> &list = stored[fileId];
                std::stable_sort(list.begin(), list.end(), [](const Version &a, const Version &b) { return a.v < b.v; });
            }
        });
    }
    // Large trees go in parts, in order: parents before children, each version after the one before.
    QPointer self(this);
    const auto turn = co_await m_deletes.turn(QString());
    if (!self)
        co_return;
    // All file rows are sent before the first version, so a version's file has been inserted by
    // the time the version arrives. A failed request throws out of the coroutine, and the
    // remaining parts are not sent.
    for (qsizetype from = 0; from < rows.size(); from += rowsPerRequest) {
        QJsonArray part;
        for (const QJsonObject &row : rows.mid(from, rowsPerRequest))
            part.append(row);
        co_await client.execute(filesTable().insert(part));
        if (!self)
            co_return;
    }
    for (qsizetype from = 0; from < versions.size(); from += rowsPerRequest) {
        QJsonArray versionRows;
        for (const Version &version : versions.mid(from, rowsPerRequest))
            versionRows.append(EditRows::versionWrite(m_store.project().id, version));
        co_await client.execute(Query(QStringLiteral("file_versions")).insert(versionRows));
        if (!self)
            co_return;
    }
    ProjectEdits::of(m_store).records().log(QStringLiteral("undid a delete"));
}
