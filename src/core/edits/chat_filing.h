#pragma once

#include "core/chat/chat_upload.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class ProjectModel;

//! Files attached in the chat: their upload records, sending them with a message,
//! reading and classifying each, and filing, moving, removing or re-targeting it in
//! the project's tree. A handle on the store: keep it no longer than the store; its
//! operations run on after it is gone and stop quietly when the store is.
//!
//! None of the operations throws but resolve(); their outcome is the record's status.
class ChatFiling
{
public:
    //! The summary of an upload that could not be read or classified.
    static QString unreadableSummary();

    explicit ChatFiling(ProjectModel &model);

    //! The folder \a target stands for (none: the top level). A new folder reuses the
    //! top-level folder of that name in any letter case, else makes it; throws when
    //! making it fails.
    QCoro::Task<std::optional<QString>> resolve(UploadTarget target);

    //! Records every file as an upload, shows the message with its files and one upload
    //! card per file, reads and classifies them side by side, then asks the agent with
    //! \a message and where the filed files now lie. Without files it does nothing;
    //! without a message it asks nothing.
    QCoro::Task<> sendFromChat(QStringList paths, QString message);

    //! Files the upload into \a to (else its picked target, its suggestion, the top
    //! level): moves the file it was filed as, else stores \a from, the file it was sent
    //! from or the copy the server keeps at its blobKey. Returns the sentence for the card
    //! when there is no file to store.
    QCoro::Task<std::optional<QString>> file(ChatUpload upload, std::optional<UploadTarget> to, bool automatic,
                                             std::optional<QString> from);
    //! Takes a filed upload back: deletes its file and marks it removed (\a removing),
    //! or asks for a folder again keeping the file. Returns the sentence for the card
    //! when the file could not be deleted; the upload then stays filed.
    QCoro::Task<std::optional<QString>> unfile(ChatUpload upload, bool removing);
    //! Records \a target as the upload's choice; files nothing.
    QCoro::Task<> pick(ChatUpload upload, UploadTarget target);

    //! Uploads of the user's messages still "reading" though no send of this run reads
    //! them (it ended with the app) ask for a folder as unreadable. Writes in the background.
    void settleInterrupted();

private:
    ProjectModel &m_model;
};
