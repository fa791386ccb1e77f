#pragma once

#include "core/edits/write_turns.h"
#include "core/rows/file_rows.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class ProjectModel;

//! Creating, renaming, moving and deleting the nodes of a project's tree, and undoing a
//! delete. Reached through ProjectEdits::tree().
class TreeEdits : public QObject
{
    Q_OBJECT

public:
    explicit TreeEdits(ProjectModel &store);

    //! A deleted subtree, parents before children, to hand back to undo().
    struct Deleted
    {
        QList<FileRow> rows;
        QList<Version> versions;
        QString name; //!< the node's own name; empty when it was not stored

        friend bool operator==(const Deleted &, const Deleted &) = default;
    };

    //! Each returns the new node's id. Names are made unique among the siblings.
    QCoro::Task<QString> createFolder(QString name, std::optional<QString> parent);
    QCoro::Task<QString> createFile(QString name, std::optional<QString> parent);
    //! A story or epic (\a kind "story" or "epic") under planning/stories or planning/epics.
    QCoro::Task<QString> createStory(QString kind, QString title, std::optional<QString> epic, qint64 sprint);
    //! The board file, created under planning/sprints for a member who may edit; else none.
    //! A call while another creates the board waits for it and returns the same board.
    QCoro::Task<std::optional<QString>> boardId();
    QCoro::Task<> rename(QString id, QString name);
    //! Moves the node into \a target (none: the top level); never into its own subtree.
    QCoro::Task<> move(QString id, std::optional<QString> target);
    //! Deletes the node and its subtree, 1,000 rows a request, once the deletes and undos
    //! before it are through.
    QCoro::Task<> deleteNode(QString id);
    //! The node's subtree as stored, for undo().
    Deleted snapshot(const QString &id) const;
    //! Puts the rows (their source included) and versions of \a record back.
    QCoro::Task<> undo(Deleted record);

private:
    //! Puts the rows and versions of \a record back into the store.
    void restore(const Deleted &record);
    QStringList taken(const std::optional<QString> &parent, const std::optional<QString> &except) const;
    QCoro::Task<QString> folder(QString name, std::optional<QString> parent);

    ProjectModel &m_store;
    //! Running while boardId() creates the board.
    QFuture<void> m_boardCreation;
    //! Deletes and undos reach the server in the order they were made, so a node deleted
    //! again after an undo is deleted after the undo put it back.
    WriteTurns m_deletes;
};
