#pragma once

#include "core/account/project_cache.h"
#include "core/rows/chat_rows.h"
#include "core/rows/file_rows.h"

#include <QHash>
#include <QList>
#include <QString>

//! The writes of a project that the server may not have yet, as the project's store sees
//! them when it loads: it shows their rows over what the server returned and has them
//! sent again. The project's edits provide them.
class PendingWrites
{
public:
    virtual ~PendingWrites() = default;

    //! Puts the rows of the writes not on the server yet into collections just read from
    //! it, and notes how far the server's versions of their documents go.
    virtual void overlay(QHash<QString, FileRow> &files, QHash<QString, QList<Version>> &versions,
                         QList<ChatMessage> &chat, ProjectCache::Records &records) = 0;
    //! For each document with a save waiting, the highest version number the server holds
    //! of it (0: none).
    virtual QHash<QString, qint64> storedTops() const = 0;
    //! Once a load is in the store: takes up the work the last session left unfinished
    //! and sends the writes again. Returns at once.
    virtual void resume() = 0;
};
