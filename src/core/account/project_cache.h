#pragma once

#include "core/rows/chat_rows.h"
#include "core/rows/file_rows.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

//! The process-wide, in-memory cache of project stores, so that a project opened
//! again shows its last state at once. It holds one user's snapshots at a time.
//! Nothing of it is written to disk. Main thread.
namespace ProjectCache {

//! Collection name → record id → the record's data as stored.
using Records = QHash<QString, QHash<QString, QJsonValue>>;

//! The last kept state of one project's store.
struct Snapshot
{
    QHash<QString, FileRow> files;           //!< by file id
    QHash<QString, QList<Version>> versions; //!< by file id, ascending version number
    QList<ChatMessage> chat;                 //!< without the messages still streaming
    QList<Activity> activity;                //!< newest first
    QJsonObject facts;
    Records records; //!< every collection but "activity"
    int unread = 0;

    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

//! Project id → the project's snapshot.
QHash<QString, Snapshot> &snapshots();
//! The id of the user whose snapshots the cache holds; empty when it holds none.
QString &owner();
//! The projects whose prefetch is running.
QSet<QString> &fetching();
//! Empties snapshots() and owner(); fetching() is left to the prefetches that run.
void clear();

//! Stores \a snapshot as the snapshot of project \a projectId, seen by \a userId. A
//! user other than owner() first empties the cache and becomes its owner.
void keep(const QString &userId, const QString &projectId, Snapshot snapshot);

} // namespace ProjectCache
