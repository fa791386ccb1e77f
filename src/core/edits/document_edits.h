#pragma once

#include "core/edits/write_turns.h"

#include <QObject>
#include <QPromise>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ProjectModel;

//! The drafts, approvals, restores and plain texts of a project's documents. Reached
//! through ProjectEdits::documents().
//!
//! The writes of one document (drafts, restores, texts, status lines) go to the server one
//! after the other, so a later text is never overwritten by an earlier one. A restore or
//! text whose draft or file changed on the server meanwhile, so that nothing was written,
//! throws Writes::Failure. Drafts go through the Outbox.
class DocumentEdits : public QObject
{
    Q_OBJECT

public:
    explicit DocumentEdits(ProjectModel &store);

    //! Saves \a content into the latest draft, or as a new draft after an approved version;
    //! a non-empty text for a file without versions becomes its version 1, a draft. A
    //! draft approved on the server meanwhile keeps its text: the save becomes the next
    //! draft. Throws Outbox::Kept while the server can't be reached (the save stays shown
    //! and is sent later) and Writes::Failure when it is refused (and undone).
    QCoro::Task<> saveDraft(QString fileId, QString content);
    //! Approves version \a v of the file, the draft the user saw. Throws Writes::Failure
    //! when that version is not the latest draft here or the server approved nothing,
    //! and the backend's error when the write fails; after a failure the file's versions
    //! are read again, so they show what the server holds.
    QCoro::Task<> approve(QString fileId, qint64 v);
    //! Makes version \a v the draft again. After a failure the file's versions are read
    //! again, so they show what the server holds.
    QCoro::Task<> restore(QString fileId, qint64 v);
    //! Sets the "text" of a text or CSV file's body. Logs nothing.
    QCoro::Task<> saveText(QString fileId, QString text);

    //! Waits for the earlier writes of the document \a fileId; the returned promise, once
    //! finished or destroyed, lets the next one go.
    QCoro::Task<std::shared_ptr<QPromise<void>>> documentTurn(QString fileId);

    //! Replaces the file's versions with the server's; errors are dropped.
    QCoro::Task<> reloadVersions(QString fileId);

private:
    void logEdit(const QString &fileId, qint64 v);
    //! Awaits \a write; when it fails, reloads the file's versions before rethrowing, so a
    //! draft changed meanwhile is no longer offered.
    QCoro::Task<> reloadingVersionsOnFailure(QString fileId, QCoro::Task<> write);
    QCoro::Task<> doRestore(QString fileId, qint64 v);

    ProjectModel &m_store;
    WriteTurns m_turns;
};
