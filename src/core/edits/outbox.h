#pragma once

#include "core/backend/writes.h"
#include "core/edits/write_turns.h"
#include "core/project/project_model.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

//! The writes of a project that may safely be sent again (new files, document saves,
//! records such as comments, chat turns), kept in a small SQLite file in the app's data
//! folder from before their first request until the server has them. Reached through
//! ProjectEdits::outbox().
//!
//! Writes go one after the other, in the order they were made. One that can't reach the
//! server stays kept, with its rows in the store, and goes again with the next flush():
//! after each load (the store's start and every reconnect) and at the next start of the
//! app. Each is checked against the server first, so that it lands once: a document save
//! whose draft moved on meanwhile becomes a new draft after it, never an overwrite. A
//! write the server refuses is undone in the store and dropped.
class Outbox : public QObject
{
    Q_OBJECT

public:
    enum class Kind { file, version, record, chat };

    //! Thrown for a write kept to be sent later; what() is the sentence to show.
    class Kept : public Writes::Failure
    {
    public:
        Kept();
    };

    struct Entry
    {
        qint64 seq = 0;
        Kind kind = Kind::file;
        QJsonObject data;
    };

    explicit Outbox(ProjectModel &store);

    //! A new node of the tree: the `files` row as EditRows::fileWrite() makes it, with
    //! the document's first version (EditRows::versionWrite()) when given.
    QCoro::Task<> createFile(QJsonObject row, std::optional<QJsonObject> first = std::nullopt);
    //! Version \a row (EditRows::versionWrite()) of a document whose latest version was
    //! \a base (0: none) holding \a before: a draft update when row's "v" is \a base.
    QCoro::Task<> saveVersion(QJsonObject row, qint64 base, QString before);
    //! A `project_records` row (EditRows::recordWrite()) that is new or replaces its own.
    QCoro::Task<> putRecord(QJsonObject row);
    //! A chat turn: the message rows, the agent job (with its id) and its start.
    QCoro::Task<> startChat(QJsonArray rows, QJsonObject job);

    //! The file \a entry makes or saves; empty for a record or a chat turn.
    static QString fileOf(const Entry &entry);
    //! The writes of this project and user not on the server yet, oldest first.
    QList<Entry> pending() const;
    //! Whether the node \a fileId is waiting to be sent.
    bool pendingFile(const QString &fileId) const;
    //! Whether a save of the document \a fileId is waiting: its latest version isn't stored.
    bool pendingDocument(const QString &fileId) const;
    //! Whether a save of the document \a fileId is on its way to the server now.
    bool sendingDocument(const QString &fileId) const;
    //! For each document with a save waiting, the highest version number the server holds
    //! of it (0: none): the store's versions above it are not stored yet.
    QHash<QString, qint64> storedTops() const;
    bool pendingRecord(const QString &collection, const QString &id) const;
    //! Whether a write of that record is on its way to the server now.
    bool sendingRecord(const QString &collection, const QString &id) const;
    bool pendingChat(const QString &messageId) const;

    //! Sends every kept write again, in order; stops at the first that can't reach the
    //! server. A refused one is undone and reported by refused().
    QCoro::Task<> flush();
    //! Puts the rows of the kept writes into collections just read from the server, and
    //! notes how far the server's versions of their documents go.
    void overlay(ProjectModel::Files &files, ProjectModel::Versions &versions, QList<ChatMessage> &chat,
                 ProjectModel::Records &records);

Q_SIGNALS:
    //! A write was kept, started, sent or dropped.
    void pendingChanged();
    //! A write sent again was refused and undone; \a message says so in one sentence.
    //! \a fileId: the file it made or saved (fileOf()).
    void refused(const QString &fileId, const QString &message);

private:
    QCoro::Task<> submit(Kind kind, QJsonObject data);
    //! Sends the kept writes in order, up to the write \a last (none: all of them). Throws
    //! Kept at the first that can't reach the server, and the failure of \a last when it
    //! is refused; an earlier one refused is reported by refused().
    QCoro::Task<> sendUpTo(std::optional<qint64> last);
    //! Sends \a entry (\a again: a write that may have landed before) and drops it once the
    //! server has it. Throws Kept when the server can't be reached, and Writes::Failure
    //! with its sentence after dropping and undoing a refused write.
    QCoro::Task<> deliver(Entry entry, bool again);
    QCoro::Task<> sendVersion(QJsonObject data, bool again);
    void undo(const Entry &entry);
    void drop(qint64 seq);
    void reload();

    ProjectModel &m_store;
    WriteTurns m_turns;
    QList<Entry> m_pending;
    //! The entries this outbox is sending now.
    QSet<qint64> m_sending;
    //! The server's latest version of each document with a waiting save, at the last load.
    QHash<QString, qint64> m_loadedTops;
};
