#pragma once

#include "core/edits/tree_edits.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "desktop/explorer/explorer_line.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class DeskState;

//! The state of one explorer pane and its rules, without widgets: the selection, the
//! creation or rename in progress, the drop target, the last deletion while its toast
//! shows, the unfolded levels, the folder being imported into and the failure to show.
//! Reads the project through the desk's model and changes it through its edits; the
//! expanded folders, shown versions, opening and uploads are the desk's. Main thread.
//! Its tasks run to their end when it goes, and touch it only while it lives.
class ExplorerState : public QObject
{
    Q_OBJECT

public:
    //! A level with more rows than this is folded…
    static constexpr int foldAbove = 20;
    //! …to this many, until it is unfolded.
    static constexpr int foldedRows = 12;
    //! The placeholder lines while the project loads: their depths and bar widths.
    static constexpr int skeletonDepths[] = {0, 0, 1, 1, 1, 0, 1, 0, 0};
    static constexpr int skeletonWidths[] = {110, 70, 130, 96, 120, 84, 104, 92, 76};

    //! A creation in progress: "file", "folder", "story" or "epic", in a folder.
    struct Creation
    {
        QString kind;
        FolderId parent;

        friend bool operator==(const Creation &, const Creation &) = default;
    };

    //! The last deletion, while its toast shows; each deletion gets its own token.
    struct Deletion
    {
        TreeEdits::Deleted record;
        quint64 token = 0;
    };

    //! One item of a context menu; no action: an inert line; a separator has no text.
    struct MenuItem
    {
        QString text;
        std::function<void()> run;
        bool destructive = false;

        bool isSeparator() const { return text.isEmpty(); }
    };

    explicit ExplorerState(DeskState &desk, QObject *parent = nullptr);

    DeskState &desk() const { return m_desk; }
    ProjectModel &model() const { return m_model; }
    //! True when the signed-in user may change the tree.
    bool canEdit() const;
    //! The file of the active tab, or none.
    std::optional<QString> activeFile() const;

    //! The files the tree leaves out: for a member who may not edit, markdown files
    //! without a version past draft.
    QSet<QString> hidden() const;
    //! The folder the header actions act on: the selected folder, or the selected
    //! node's folder; none (the top level) without a selection the model holds.
    FolderId here() const;
    //! Every line of the list, top to bottom.
    QList<ExplorerLine> lines() const;
    //! Sets the mark of a node's line and its folder's dot, as lines() does.
    void markLine(ExplorerLine &line) const;

    std::optional<QString> selected() const { return m_selected; }
    void setSelected(const std::optional<QString> &id);
    std::optional<Creation> creating() const { return m_creating; }
    std::optional<QString> renaming() const { return m_renaming; }
    QString newName() const { return m_newName; }
    void setNewName(const QString &name) { m_newName = name; }
    //! The drop target under a drag: none, the top level (a none folder), or a folder.
    std::optional<FolderId> target() const { return m_target; }
    void setTarget(const std::optional<FolderId> &target);
    const std::optional<Deletion> &deleted() const { return m_deleted; }
    //! The levels unfolded past the limit, by folder id; "" is the top level.
    const QSet<QString> &everything() const { return m_everything; }
    void toggleEverything(const QString &level);
    //! While set, the file-open panel shows and its files go into that folder.
    std::optional<FolderId> importing() const { return m_importing; }
    void setImporting(const std::optional<FolderId> &folder);
    std::optional<QString> failure() const { return m_failure; }
    void setFailure(const std::optional<QString> &failure);

    //! Begins naming a new node of \a kind at the top of \a parent, which opens.
    void startCreate(const QString &kind, const FolderId &parent);
    //! Creates what is being named, in a task; nothing when no creation is in progress.
    void commitCreate();
    void cancelCreate();
    void startRename(const QString &id);
    //! Renames the node to the typed name, in a task.
    void commitRename();
    void cancelRename();

    //! A single click: selects the node; opens a file or folds a folder.
    void click(const QString &id);
    //! A double click: starts a rename for a member who may edit.
    void doubleClick(const QString &id);
    //! Opens a closed folder, closes an open one.
    void toggle(const QString &folderId);
    void collapseAll();
    void open(const QString &fileId);
    void ask(const QString &fileId);
    //! Deletes the node and everything in it, then shows the toast; no confirmation.
    void remove(const QString &id);
    //! The Delete command: removes the selection for a member who may edit.
    void removeSelected();
    //! Hides the toast and puts the deletion back, in a task.
    void undo();
    //! Moves the node into \a folder (opened first), in a task.
    void move(const QString &id, const FolderId &folder);
    //! Puts the node's path from the top level, joined by "/", on the clipboard.
    void copyPath(const QString &id);
    //! Saves a copy of the file at \a path: a blob's bytes, the shown (else the latest)
    //! version of a document, or the body's "text". A failure goes to failure().
    void download(const QString &fileId, const QString &path);

    //! The items of the menu of a folder (none: the top level).
    QList<MenuItem> folderMenu(const FolderId &folder);
    //! The items of the menu of the node \a id; downloads go to downloadRequested().
    QList<MenuItem> menu(const QString &id);

    //! The icon and prompt of the field that names a new node of \a kind.
    static QString creationSymbol(const QString &kind);
    static QString creationPrompt(const QString &kind);
    //! Where the name field's preselection ends: before the last ".", or the whole name
    //! when there is none or it is the first character.
    static int selectionEnd(const QString &name);

    //! How long the toast of a deletion shows; eight seconds unless changed.
    void setToastTime(std::chrono::milliseconds time) { m_toastTime = time; }

Q_SIGNALS:
    //! Something the lines show changed: selection, naming, target, unfolded levels, or
    //! versions that may change which files show.
    void changed();
    //! Versions changed that change only the marks of these nodes' lines and the dots of
    //! their folders' (each id listed).
    void marksChanged(const QStringList &ids);
    void deletedChanged();
    void importingChanged();
    void failureChanged();
    //! "Download…" chose a file; the pane asks where to save it.
    void downloadRequested(const QString &fileId);

private:
    //! The marks of the tree's files and, per folder, how many marked files it holds at
    //! any depth.
    struct Marks
    {
        QHash<QString, TreeMark> files;
        QHash<QString, int> below;
    };
    //! Made when first read after the files, facts or load changed; kept up to date for
    //! changes of versions.
    const Marks &marks() const;
    //! Counts \a file's mark in its folders, or takes it out (\a step -1); appends to
    //! \a dots the folders whose dot comes or goes.
    void countMark(Marks &marks, const FileRow &file, int step, QStringList *dots) const;
    //! Reads which files wait to be sent; true when that changed.
    bool followOutbox();
    //! Whether the node or its latest version is waiting to be sent.
    bool unsaved(const QString &fileId) const;
    //! Follows a change of versions: the nodes whose lines change, or none when which
    //! files show may change too (for a member who may not edit) and every line is made again.
    std::optional<QStringList> followVersions(const RowChanges &changes);
    QCoro::Task<> doCreate(Creation creation, QString name);
    QCoro::Task<> doRemove(QString id);
    //! Awaits \a edit, a model call already started; its failure goes to failure()
    //! while the state lives.
    QCoro::Task<> reported(QCoro::Task<> edit);
    QCoro::Task<> doDownload(FileRow file, std::optional<qint64> shown, QString path);
    void expand(const QString &folderId);

    DeskState &m_desk;
    ProjectModel &m_model;
    //! The files whose node or latest version waits to be sent.
    QSet<QString> m_unsaved;
    std::optional<QString> m_selected;
    std::optional<Creation> m_creating;
    std::optional<QString> m_renaming;
    QString m_newName;
    std::optional<FolderId> m_target;
    std::optional<Deletion> m_deleted;
    quint64 m_deletions = 0;
    QSet<QString> m_everything;
    std::optional<FolderId> m_importing;
    std::optional<QString> m_failure;
    std::chrono::milliseconds m_toastTime{8000};
    //! The sorted levels of the tree, made again after the files change.
    mutable std::optional<Tree::Levels> m_levels;
    mutable std::optional<Marks> m_marks;
};
