#pragma once

#include "core/chat_rows.h"
#include "core/file_rows.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

//! The process-wide, in-memory cache of project stores, so that a project opened
//! again shows its last state at once. Nothing of it is written to disk. Main thread.
namespace ProjectCache {

//! The last kept state of one project's store.
struct Snapshot
{
    QHash<QString, FileRow> files;          //!< by file id
    QHash<QString, QList<Version>> versions; //!< by file id, ascending version number
    QList<ChatMessage> chat;
    QList<Activity> activity;
    QJsonValue facts;
    QList<QJsonObject> records; //!< project record rows as they came
    int unread = 0;

    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

//! Project id → the project's snapshot.
QHash<QString, Snapshot> &snapshots();
//! The id of the user whose snapshots the cache holds; empty when it holds none.
QString &owner();
//! Empties snapshots() and owner().
void clear();

} // namespace ProjectCache
