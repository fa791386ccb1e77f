#pragma once

#include "core/chat/chat_upload.h"

#include <QWidget>

#include <optional>

class ProjectModel;
class PushButton;
class QLabel;
class QVBoxLayout;
struct ChatStyles;

//! A file attached in the chat, as its record says: being read, asking for a folder,
//! filed (with Open, Move and Undo) or removed. Its buttons call the store's filing
//! operations and learn their outcome from the record, which the owner hands back
//! through setUpload(); a sentence an operation returns shows under the card.
class UploadCard : public QWidget
{
    Q_OBJECT
public:
    //! \a styles must outlive the card; \a model too.
    UploadCard(const ChatStyles &styles, ProjectModel &model, const ChatUpload &upload, QWidget *parent = nullptr);

    const ChatUpload &upload() const { return m_upload; }
    //! Shows \a upload, a newer state of the record; the note of an earlier action goes
    //! when the status changes.
    void setUpload(const ChatUpload &upload);
    //! Shows the tree as it is now (paths, hints, the filed location).
    void refresh();

    bool isBusy() const { return m_busy; }
    //! The sentence the last action returned, if any.
    QString note() const;

    //! Records \a target as the choice (a row or the folder menu).
    void pick(const UploadTarget &target);
    //! "Put it there": files into the picked target, else the suggestion, else the top level.
    void putThere();
    //! "Move" (\a removing false) and "Undo" (true).
    void unfile(bool removing);

    //! Ends an action started from this card; \a note is what it returned.
    void finishAction(const std::optional<QString> &note);

Q_SIGNALS:
    void opened(const QString &fileId);

private:
    void build();
    QWidget *filedBlock();
    QWidget *askingCard();
    void setBusy(bool busy);

    const ChatStyles &m_styles;
    ProjectModel &m_model;
    ChatUpload m_upload;
    bool m_busy = false;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    QLabel *m_note;
    PushButton *m_put = nullptr;
};
