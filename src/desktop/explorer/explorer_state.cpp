/*
 * Holds what is the pane's own (selection, drop target, name being typed, failure, last deletion)
 * and turns it, with the project's files and the desk's expanded folders, into a flat list of
 * lines. lines() walks the tree depth first over two caches, the levels and the marks, which are
 * dropped or updated as the project changes. A change here emits a signal, and the list's model
 * then reads the lines again. Edits run as coroutines that may outlast this object, so they hold
 * it by QPointer, test that after waiting and report errors through setFailure().
 */
#include "desktop/explorer/explorer_state.h"

#include "core/account/roles.h"
#include "core/backend/error_text.h"
#include "core/edits/file_edits.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/edits/tree_edits.h"
#include "core/planning/stories.h"
#include "core/project/tree.h"
#include "desktop/desk_state.h"
#include "views/project/file_icon.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>

namespace {

const QString folderType = QStringLiteral("folder");

// The top level goes by an empty key, both in the levels and among the levels shown in full.
QString levelKey(const FolderId &folder)
{
    return folder.value_or(QString());
}

} // namespace

FolderId ExplorerLine::dropFolder() const
{
    if (kind != Kind::node)
        return std::nullopt;
    // A file at the top level has no parent, so a drop on it goes to the top level too.
    return node.isFolder() ? FolderId(node.id) : node.parentId;
}

ExplorerState::ExplorerState(DeskState &desk, QObject *parent)
    : QObject(parent), m_desk(desk), m_model(desk.model())
{
    // Connected before any list over this state, so the levels and marks are gone before
    // it reads them.
    connect(&m_model, &ProjectModel::filesChanged, this, [this] {
        // The levels hand out pointers to file rows, so they must not outlast a change of the
        // files.
        m_levels.reset();
        m_marks.reset();
    });
    connect(&m_model, &ProjectModel::factsChanged, this, [this] { m_marks.reset(); });
    connect(&m_model, &ProjectModel::loadedChanged, this, [this] { m_marks.reset(); });
    // Marks follow the writes waiting to be sent, not each start and end of a send.
    followOutbox();
    // followOutbox() answers whether the set of waiting files differs from before; when it
    // doesn't, the list is left alone.
    connect(&ProjectEdits::of(m_model).outbox(), &Outbox::pendingChanged, this, [this] {
        if (!followOutbox())
            return;
        m_marks.reset();
        Q_EMIT changed();
    });
    connect(&m_model, &ProjectModel::versionsChanged, this, [this](const RowChanges &changes) {
        // None means that any line may have changed, so the whole list is read again; an empty
        // list means that nothing visible changed.
        const std::optional<QStringList> marked = followVersions(changes);
        if (!marked)
            Q_EMIT changed();
        else if (!marked->isEmpty())
            Q_EMIT marksChanged(*marked);
    });
}

// Built on first use after a reset, then kept. Versions whose file is unknown or a folder are
// skipped, so marks.files holds files only, while marks.below counts the marked files under each
// folder at any depth.
const ExplorerState::Marks &ExplorerState::marks() const
{
    if (m_marks)
        return *m_marks;
    m_marks.emplace();
    const ProjectModel::Files &files = m_model.files();
    const std::optional<qint64> sprint = TreeMark::runningSprint(m_model);
    const ProjectModel::Versions &versions = m_model.versions();
    m_marks->files.reserve(versions.size());
    TreeMark::Helps helps;
    for (auto file = versions.cbegin(); file != versions.cend(); ++file) {
        const auto row = files.constFind(file.key());
        if (row == files.cend() || row->isFolder())
            continue;
        if (const std::optional<TreeMark> mark = TreeMark::of(*row, *file, sprint, unsaved(row->id), helps)) {
            m_marks->files.insert(row->id, *mark);
            // No list of dots is needed here, as this fills the counts from nothing.
            countMark(*m_marks, *row, 1, nullptr);
        }
    }
    return *m_marks;
}

bool ExplorerState::followOutbox()
{
    QSet<QString> waiting;
    for (const Outbox::Entry &entry : ProjectEdits::of(m_model).outbox().pending())
        waiting.insert(Outbox::fileOf(entry));
    // exchange() stores the new set and returns the old one for the comparison. A second write
    // waiting for the same file leaves the set equal, so it counts as no change.
    return std::exchange(m_unsaved, waiting) != waiting;
}

bool ExplorerState::unsaved(const QString &fileId) const
{
    return m_unsaved.contains(fileId);
}

// Adds step to the count of every folder above the file. When dots is given, it collects the
// folders whose dot comes or goes: counting up, 0 to 1 is reported and 1 to 2 is not; counting
// down, 2 to 1 is not and 1 to 0 is.
void ExplorerState::countMark(Marks &marks, const FileRow &file, int step, QStringList *dots) const
{
    const ProjectModel::Files &files = m_model.files();
    std::optional<QString> parent = file.parentId;
    // A parent chain that loops ends after as many steps as there are files.
    for (qsizetype steps = 0; parent && *parent != file.id && steps < files.size(); ++steps) {
        int &count = marks.below[*parent];
        count += step;
        if (dots && (count == 0 || (step > 0 && count == step)))
            dots->append(*parent);
        // A parent that isn't among the files still gets its count, and the walk ends there.
        const auto up = files.constFind(*parent);
        parent = up == files.cend() ? std::nullopt : up->parentId;
    }
}

// Updates the marks in place and returns the nodes whose lines look different, files and folders
// alike. An id can appear twice when several files share a folder; the model gathers them in a
// set.
std::optional<QStringList> ExplorerState::followVersions(const RowChanges &changes)
{
    // For a member who can't edit, versions decide which files are hidden, so whole lines may come
    // or go and marks alone would not do.
    if (changes.reset || !canEdit()) {
        m_marks.reset();
        return std::nullopt;
    }
    // With no marks built there is nothing to compare against; they are built at the next reading
    // of the lines.
    if (!m_marks)
        return std::nullopt;
    const ProjectModel::Files &files = m_model.files();
    const std::optional<qint64> sprint = TreeMark::runningSprint(m_model);
    TreeMark::Helps helps;
    QStringList touched;
    for (const QStringList *ids : {&changes.inserted, &changes.updated, &changes.removed}) {
        for (const QString &id : *ids) {
            const auto row = files.constFind(id);
            const std::optional<TreeMark> before = m_marks->files.contains(id)
                                                       ? std::optional<TreeMark>(m_marks->files.value(id))
                                                       : std::nullopt;
            const std::optional<TreeMark> after = row == files.cend() || row->isFolder()
                                                      ? std::nullopt
                                                      : TreeMark::of(*row, m_model.versions().value(id), sprint,
                                                                     unsaved(id), helps);
            if (before == after)
                continue;
            touched.append(id);
            if (after)
                m_marks->files.insert(id, *after);
            else
                m_marks->files.remove(id);
            // Folder counts move only when a mark appears or goes. From one kind of mark to
            // another the file changes and its folders don't.
            if (row != files.cend() && bool(before) != bool(after))
                countMark(*m_marks, *row, after ? 1 : -1, &touched);
        }
    }
    return touched;
}

// Shared by lines() and the model's refreshMarks(), so both paths give a line the same marks.
// Without edit rights a line keeps its empty defaults.
void ExplorerState::markLine(ExplorerLine &line) const
{
    if (line.kind != ExplorerLine::Kind::node || !canEdit())
        return;
    const Marks &marks = this->marks();
    const auto mark = marks.files.constFind(line.node.id);
    line.mark = mark == marks.files.cend() ? std::nullopt : std::optional<TreeMark>(*mark);
    line.changed = line.node.isFolder() && marks.below.value(line.node.id) > 0;
}

bool ExplorerState::canEdit() const
{
    // The leading :: reaches the free function, which this member of the same name would otherwise
    // hide.
    return ::canEdit(m_desk.myRoles());
}

std::optional<QString> ExplorerState::activeFile() const
{
    const ProjectPick &active = m_desk.active();
    if (active.kind() != ProjectPick::Kind::file)
        return std::nullopt;
    return active.text();
}

// Members who can't edit don't see a markdown file that has nothing but drafts. none_of() is true
// for an empty list as well, so a file without versions is hidden too.
QSet<QString> ExplorerState::hidden() const
{
    QSet<QString> hidden;
    if (canEdit())
        return hidden;
    const ProjectModel::Versions &versions = m_model.versions();
    for (const FileRow &file : m_model.files()) {
        if (file.kind != QLatin1String("markdown"))
            continue;
        const QList<Version> mine = versions.value(file.id);
        if (std::none_of(mine.cbegin(), mine.cend(), [](const Version &v) { return !v.isDraft(); }))
            hidden.insert(file.id);
    }
    return hidden;
}

// Where a new node goes: into the selected folder, or beside the selected file. A selection that
// no longer exists falls back to the top level.
FolderId ExplorerState::here() const
{
    if (!m_selected)
        return std::nullopt;
    const auto found = m_model.files().constFind(*m_selected);
    if (found == m_model.files().cend())
        return std::nullopt;
    return found->isFolder() ? FolderId(found->id) : found->parentId;
}

QList<ExplorerLine> ExplorerState::lines() const
{
    QList<ExplorerLine> lines;
    ExplorerLine root;
    root.kind = ExplorerLine::Kind::root;
    root.key = QStringLiteral("root");
    root.text = m_model.project().slug.toUpper();
    // A target that is set but holds no folder is the top level, shown on the root line.
    root.target = m_target && !*m_target;
    lines.append(root);
    if (!m_model.loaded()) {
        for (int i = 0; i < int(std::size(skeletonDepths)); ++i) {
            ExplorerLine skeleton;
            skeleton.kind = ExplorerLine::Kind::skeleton;
            skeleton.key = QStringLiteral("s:%1").arg(i);
            skeleton.depth = skeletonDepths[i];
            skeleton.index = i;
            lines.append(skeleton);
        }
        return lines;
    }

    const ProjectModel::Files &files = m_model.files();
    if (!m_levels)
        m_levels.emplace(files);
    const QSet<QString> hidden = this->hidden();
    const QSet<QString> &expanded = m_desk.expanded();
    const std::optional<QString> active = activeFile();

    // Puts the creation's field first in its level, above the children. It appears only if that
    // level is walked, so the parent has to be expanded.
    const auto field = [&](const FolderId &parent, int depth) {
        if (!m_creating || m_creating->parent != parent)
            return;
        ExplorerLine line;
        line.kind = ExplorerLine::Kind::field;
        line.key = QStringLiteral("c");
        line.depth = depth;
        line.symbol = creationSymbol(m_creating->kind);
        line.text = creationPrompt(m_creating->kind);
        lines.append(line);
    };

    std::function<void(const FolderId &, int)> level = [&](const FolderId &parent, int depth) {
        field(parent, depth);
        const QString key = levelKey(parent);
        // Hidden files are left out before counting, so the folding and the number on the button
        // match what the member can see.
        QList<const FileRow *> children;
        for (const FileRow *row : m_levels->level(key))
            if (!hidden.contains(row->id))
                children.append(row);
        // Were foldAbove 200 and foldedRows 100, a level of 230 would list 100 rows and offer 130
        // more. foldedRows must not exceed foldAbove, or the loop below could run past the
        // children.
        const bool folded = children.size() > foldAbove && !m_everything.contains(key);
        const qsizetype listed = folded ? foldedRows : children.size();
        for (qsizetype i = 0; i < listed; ++i) {
            const FileRow &row = *children.at(i);
            ExplorerLine line;
            line.depth = depth;
            line.node = row;
            // The field stands in the place of the node's line; an expanded folder being renamed
            // still lists its children below.
            if (m_renaming == row.id) {
                line.kind = ExplorerLine::Kind::field;
                line.key = QStringLiteral("r:") + row.id;
                line.symbol = row.isFolder() ? folderType : FileIcon::symbol(&row);
                line.text = row.name;
                line.renaming = row.id;
            } else {
                line.kind = ExplorerLine::Kind::node;
                line.key = ExplorerLine::nodeKey(row.id);
                line.text = row.name;
                line.symbol = row.isFolder() ? folderType : FileIcon::symbol(&row);
                markLine(line);
                line.open = row.isFolder() && expanded.contains(row.id);
                line.active = active == row.id;
                line.selected = m_selected == row.id;
                line.target = row.isFolder() && m_target && *m_target == row.id;
            }
            lines.append(line);
            if (row.isFolder() && expanded.contains(row.id))
                level(row.id, depth + 1);
        }
        // The button stays on an unfolded level, to fold it again.
        if (children.size() > foldAbove) {
            ExplorerLine more;
            more.kind = ExplorerLine::Kind::more;
            more.key = QStringLiteral("m:") + key;
            more.depth = depth;
            // Clicking the button hands this key back to toggleEverything().
            more.node.id = key;
            more.text = folded ? tr("Show %1 more").arg(children.size() - foldedRows) : tr("Show fewer");
            lines.append(more);
        }
    };
    level(std::nullopt, 0);
    return lines;
}

void ExplorerState::setSelected(const std::optional<QString> &id)
{
    // Each changed() makes the model read all the lines again, so setting the same value stops
    // here.
    if (m_selected == id)
        return;
    m_selected = id;
    Q_EMIT changed();
}

void ExplorerState::setTarget(const std::optional<FolderId> &target)
{
    if (m_target == target)
        return;
    m_target = target;
    Q_EMIT changed();
}

void ExplorerState::toggleEverything(const QString &level)
{
    // remove() is false when the level wasn't in the set, which makes this a toggle.
    if (!m_everything.remove(level))
        m_everything.insert(level);
    Q_EMIT changed();
}

void ExplorerState::setImporting(const std::optional<FolderId> &folder)
{
    if (m_importing == folder)
        return;
    m_importing = folder;
    Q_EMIT importingChanged();
}

void ExplorerState::setFailure(const std::optional<QString> &failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    Q_EMIT failureChanged();
}

// Opens this one folder; the folders above it stay as they are.
void ExplorerState::expand(const QString &folderId)
{
    if (m_desk.expanded().contains(folderId))
        return;
    QSet<QString> expanded = m_desk.expanded();
    expanded.insert(folderId);
    m_desk.setExpanded(expanded);
}

void ExplorerState::startCreate(const QString &kind, const FolderId &parent)
{
    // lines() places the field inside an expanded folder only, so a collapsed parent is opened
    // first.
    if (parent)
        expand(*parent);
    // Creating and renaming share m_newName, so starting one ends the other.
    m_renaming.reset();
    m_newName.clear();
    m_creating = Creation{kind, parent};
    Q_EMIT changed();
}

void ExplorerState::commitCreate()
{
    if (!m_creating)
        return;
    const Creation creation = *m_creating;
    // The creation is cleared and the field taken away before the write starts; a second commit
    // then finds nothing to do.
    m_creating.reset();
    Q_EMIT changed();
    doCreate(creation, m_newName);
}

void ExplorerState::cancelCreate()
{
    if (!m_creating)
        return;
    m_creating.reset();
    Q_EMIT changed();
}

// The parameters are taken by value, as the coroutine goes on after its caller has returned.
QCoro::Task<> ExplorerState::doCreate(Creation creation, QString name)
{
    QPointer self(this);
    ProjectModel &model = m_model;
    TreeEdits &edits = ProjectEdits::of(model).tree();
    QString id;
    try {
        // A new file whose name Stories::kind() recognises becomes a story of that kind, titled
        // without what follows the last dot.
        const std::optional<QString> storyKind = creation.kind == QLatin1String("file") ? Stories::kind(name)
                                                                                         : std::nullopt;
        if (creation.kind == QLatin1String("folder"))
            id = co_await edits.createFolder(name, creation.parent);
        else if (creation.kind == QLatin1String("story") || creation.kind == QLatin1String("epic"))
            id = co_await edits.createStory(creation.kind, name, std::nullopt, 0);
        else if (storyKind)
            id = co_await edits.createStory(*storyKind, name.left(name.lastIndexOf(u'.')), std::nullopt, 0);
        else
            id = co_await edits.createFile(name, creation.parent);
    } catch (const std::exception &error) {
        if (self)
            self->setFailure(errorMessage(error));
        co_return;
    }
    if (!self)
        co_return;
    self->setSelected(id);
    // The new row is looked up rather than assumed; a folder is selected but not opened.
    const auto created = model.files().constFind(id);
    if (created != model.files().cend() && !created->isFolder())
        self->open(id); // the desk's open expands the node's folders
}

void ExplorerState::startRename(const QString &id)
{
    const auto found = m_model.files().constFind(id);
    if (found == m_model.files().cend())
        return;
    m_creating.reset();
    // The field starts with the current name, and committing without typing passes that same name
    // on.
    m_newName = found->name;
    m_renaming = id;
    Q_EMIT changed();
}

void ExplorerState::commitRename()
{
    if (!m_renaming)
        return;
    const QString id = *m_renaming;
    m_renaming.reset();
    Q_EMIT changed();
    reported(ProjectEdits::of(m_model).tree().rename(id, m_newName));
}

void ExplorerState::cancelRename()
{
    if (!m_renaming)
        return;
    m_renaming.reset();
    Q_EMIT changed();
}

// Waits for an edit only to show its failure. Callers can drop the returned task, since a QCoro
// coroutine runs on without it.
QCoro::Task<> ExplorerState::reported(QCoro::Task<> edit)
{
    QPointer self(this);
    try {
        co_await std::move(edit);
    } catch (const std::exception &error) {
        if (self)
            self->setFailure(errorMessage(error));
    }
}

void ExplorerState::click(const QString &id)
{
    const auto found = m_model.files().constFind(id);
    if (found == m_model.files().cend())
        return;
    // Selecting comes before toggling or opening, so the clicked node is also where a new one will
    // go.
    setSelected(id);
    if (found->isFolder())
        toggle(id);
    else
        open(id);
}

void ExplorerState::doubleClick(const QString &id)
{
    if (canEdit())
        startRename(id);
}

void ExplorerState::toggle(const QString &folderId)
{
    QSet<QString> expanded = m_desk.expanded();
    if (!expanded.remove(folderId))
        expanded.insert(folderId);
    m_desk.setExpanded(expanded);
}

void ExplorerState::collapseAll()
{
    m_desk.setExpanded({});
}

void ExplorerState::open(const QString &fileId)
{
    m_desk.open(fileId);
}

void ExplorerState::ask(const QString &fileId)
{
    m_desk.open(fileId);
    m_desk.setChatOpen(true);
}

void ExplorerState::remove(const QString &id)
{
    doRemove(id);
}

void ExplorerState::removeSelected()
{
    if (canEdit() && m_selected)
        remove(*m_selected);
}

QCoro::Task<> ExplorerState::doRemove(QString id)
{
    QPointer self(this);
    ProjectModel &model = m_model;
    // Taken before the deletion, while the node is still there to be recorded for undo().
    TreeEdits::Deleted record = ProjectEdits::of(model).tree().snapshot(id);
    try {
        co_await ProjectEdits::of(model).tree().deleteNode(id);
    } catch (const std::exception &error) {
        if (self)
            self->setFailure(errorMessage(error));
        co_return;
    }
    if (!self)
        co_return;
    // The token tells this deletion from a later one of the same node after an undo.
    const quint64 token = ++self->m_deletions;
    // Replaces an earlier deletion, so only the latest can be undone.
    self->m_deleted = Deletion{std::move(record), token};
    Q_EMIT self->deletedChanged();
    // Delete, undo and delete again within the toast's time: the first timer finds token 2 where
    // it expects 1 and leaves the newer toast up. With self as context, the timer doesn't fire
    // once the state is gone.
    QTimer::singleShot(self->m_toastTime, self, [self, token] {
        if (self->m_deleted && self->m_deleted->token == token) {
            self->m_deleted.reset();
            Q_EMIT self->deletedChanged();
        }
    });
}

void ExplorerState::undo()
{
    if (!m_deleted)
        return;
    // Copied out before the reset. The toast goes at once, and a second undo finds no deletion.
    TreeEdits::Deleted record = m_deleted->record;
    m_deleted.reset();
    Q_EMIT deletedChanged();
    reported(ProjectEdits::of(m_model).tree().undo(std::move(record)));
}

void ExplorerState::move(const QString &id, const FolderId &folder)
{
    // The target is opened first, so the moved node can be seen where it lands.
    if (folder)
        expand(*folder);
    reported(ProjectEdits::of(m_model).tree().move(id, folder));
}

void ExplorerState::copyPath(const QString &id)
{
    QGuiApplication::clipboard()->setText(Tree::path(m_model.files(), id).join(u'/'));
}

void ExplorerState::download(const QString &fileId, const QString &path)
{
    const auto found = m_model.files().constFind(fileId);
    if (found == m_model.files().cend() || path.isEmpty())
        return;
    const auto shown = m_desk.shown().constFind(fileId);
    // The file and its shown version are passed as copies, as the project may change while the
    // download waits.
    doDownload(*found, shown == m_desk.shown().cend() ? std::nullopt : std::optional<qint64>(*shown), path);
}

// The bytes come from one of three places: a blob is fetched and read from its local copy,
// markdown comes from a version, and other kinds give their "text" body, or nothing if they have
// none.
QCoro::Task<> ExplorerState::doDownload(FileRow file, std::optional<qint64> shown, QString path)
{
    QPointer self(this);
    ProjectModel &model = m_model;
    std::optional<QString> failure;
    try {
        QByteArray bytes;
        if (file.kind == QLatin1String("blob")) {
            const QString copy = co_await ProjectEdits::of(model).files().download(file.id);
            QFile source(copy);
            if (!source.open(QIODevice::ReadOnly))
                throw std::runtime_error(source.errorString().toStdString());
            bytes = source.readAll();
        } else if (file.kind == QLatin1String("markdown")) {
            const QList<Version> versions = model.versions().value(file.id);
            // With versions 1, 2 and 3, a shown 2 saves version 2; with none shown, or one not in
            // the list, the last one is saved.
            const auto chosen = std::find_if(versions.cbegin(), versions.cend(),
                                             [&shown](const Version &v) { return shown && v.v == *shown; });
            if (chosen != versions.cend())
                bytes = chosen->content.toUtf8();
            else if (!versions.isEmpty())
                bytes = versions.constLast().content.toUtf8();
        } else {
            bytes = file.bodyString(QStringLiteral("text")).value_or(QString()).toUtf8();
        }
        // Written aside and put in place at the end, so a failure leaves the old file whole.
        QSaveFile out(path);
        // A short write counts as failure. QSaveFile replaces the target only in commit(), so
        // leaving before it discards what was written.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw std::runtime_error(out.errorString().toStdString());
    } catch (const std::exception &error) {
        failure = tr("Couldn't save %1: %2").arg(file.name, errorMessage(error));
    }
    if (self && failure)
        self->setFailure(failure);
}

QList<ExplorerState::MenuItem> ExplorerState::folderMenu(const FolderId &folder)
{
    // An item without an action; the pane shows it disabled.
    if (!canEdit())
        return {{tr("Read-only access"), {}}};
    QPointer self(this);
    // Each item holds the state by QPointer, so choosing it after the state is gone does nothing.
    const auto create = [self, folder](const QString &kind) {
        return [self, folder, kind] {
            if (self)
                self->startCreate(kind, folder);
        };
    };
    return {
        {tr("New file"), create(QStringLiteral("file"))},
        {tr("New folder"), create(QStringLiteral("folder"))},
        {tr("New story"), create(QStringLiteral("story"))},
        {tr("New epic"), create(QStringLiteral("epic"))},
        {tr("Upload files here…"), [self, folder] {
             if (self)
                 self->setImporting(folder);
         }},
    };
}

QList<ExplorerState::MenuItem> ExplorerState::menu(const QString &id)
{
    const auto found = m_model.files().constFind(id);
    if (found == m_model.files().cend())
        return {};
    QPointer self(this);
    // Binds a member function to the id. QPointer has no ->* of its own, hence data().
    const auto act = [self, id](void (ExplorerState::*action)(const QString &)) {
        return [self, id, action] {
            if (self)
                (self.data()->*action)(id);
        };
    };
    QList<MenuItem> items;
    if (found->isFolder()) {
        // Without edit rights this adds just the read-only notice above the folder's other items.
        items += folderMenu(id);
        items.append({m_desk.expanded().contains(id) ? tr("Collapse") : tr("Expand"), act(&ExplorerState::toggle)});
    } else {
        items.append({tr("Open"), act(&ExplorerState::open)});
        items.append({tr("Ask Vantoly about it"), act(&ExplorerState::ask)});
        items.append({tr("Download…"), [self, id] {
                          if (self)
                              Q_EMIT self->downloadRequested(id);
                      }});
    }
    items.append({tr("Copy path"), act(&ExplorerState::copyPath)});
    if (canEdit()) {
        // An empty item stands for a separator.
        items.append(MenuItem{});
        items.append({tr("Rename"), act(&ExplorerState::startRename)});
        items.append({tr("Delete"), act(&ExplorerState::remove), true});
    }
    return items;
}

QString ExplorerState::creationSymbol(const QString &kind)
{
    if (kind == QLatin1String("folder"))
        return folderType;
    if (kind == QLatin1String("story"))
        return QStringLiteral("checklist");
    if (kind == QLatin1String("epic"))
        return QStringLiteral("flag");
    // Plain files, and any kind not named above, get the document icon.
    return QStringLiteral("doc.text");
}

QString ExplorerState::creationPrompt(const QString &kind)
{
    if (kind == QLatin1String("folder"))
        return tr("folder name");
    if (kind == QLatin1String("story") || kind == QLatin1String("epic"))
        return tr("What's the %1 about?").arg(kind);
    return tr("name.md");
}

// How many leading characters to select so that typing replaces the name but keeps its extension:
// "intro.md" gives 5 and "archive.tar.gz" 11. A dot at the very start is no extension, so
// ".gitignore" gives all 10, as does a name without a dot its full length.
int ExplorerState::selectionEnd(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? int(dot) : int(name.size());
}
