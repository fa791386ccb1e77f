#pragma once

#include "core/chat/recorder.h"
#include "core/rows/account_rows.h"

#include <QFileDialog>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class ChatList;
class ChatListModel;
class Composer;
class PushButton;
class ProjectModel;
class QLabel;
struct ChatStyles;

//! The project's chat with the agent: the header naming what the chat is about, the
//! messages, and the composer. Files dropped on it or picked with the paperclip wait in
//! the composer, for members who may edit. It takes over text other views hand to the
//! chat, keeps the chat read while it is open, and holds typed text back while a reply
//! is running.
class ChatView : public QWidget
{
    Q_OBJECT
public:
    //! \a styles and \a model must outlive the view; \a people are the account's profiles
    //! by id. With \a canClose the header has a hide button that emits closed().
    //! \a capture makes the recorder's microphone; the system's when not given.
    ChatView(const ChatStyles &styles, ProjectModel &model, const QHash<QString, Person> &people, bool canClose,
             Recorder::CaptureFactory capture = {}, QWidget *parent = nullptr);

    //! The account's profiles as they are now; drafts cards built from now on read them.
    void setPeople(const QHash<QString, Person> &people) { m_people = people; }
    ~ChatView() override;

    //! The file the chat is about; none: the whole project.
    void setFocusFile(const std::optional<QString> &fileId);
    std::optional<QString> focusFile() const { return m_focus; }
    //! The focused file's name, when the tree holds it.
    std::optional<QString> focusName() const;

    //! True while a reply of the chat is still being written.
    bool isBusy() const;
    //! What the panel takes for the current time; the system clock unless set.
    void setClock(std::function<QDateTime()> now);
    //! Whether the signed-in member may edit: drops and the paperclip need it.
    bool canEdit() const;
    //! True while a drag that would be taken is over the panel.
    bool isDropping() const { return m_dropping; }
    //! Adds files to those waiting to be sent.
    void attach(const QStringList &paths);
    //! Opens the file dialog for files to attach.
    void pickFiles();

    ChatList *list() const { return m_list; }
    Composer *composer() const { return m_composer; }
    //! Its parts as read, top to bottom: the header, the messages, the composer. A window
    //! Tabs through them in this order, whatever order their controls were made in.
    QList<QWidget *> tabRegions() const;
    Recorder &recorder() { return m_recorder; }
    QLabel *subtitle() const { return m_subtitle; }
    PushButton *hideButton() const { return m_hide; }
    QFileDialog *fileDialog() const { return m_dialog; }

Q_SIGNALS:
    void opened(const QString &fileId);
    void closed();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *header(bool canClose);
    void placeLead();
    void takeCompose();
    void followChat();
    //! Waits for the moment a running reply stops counting as written for its age.
    void watchDeadline(const QDateTime &now);
    void followFocus();
    void send(const QString &text, const QStringList &paths);
    void answer(const QString &option);
    void markRead();
    void setDropping(bool dropping);

    const ChatStyles &m_styles;
    ProjectModel &m_model;
    QHash<QString, Person> m_people;
    Recorder m_recorder;
    ChatListModel *m_listModel;
    std::optional<QString> m_focus;
    bool m_dropping = false;
    bool m_showsPlaceholder = false;
    bool m_showsIntro = false;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
    QTimer m_deadline;

    QWidget *m_header = nullptr;
    QLabel *m_subtitle = nullptr;
    PushButton *m_hide = nullptr;
    ChatList *m_list;
    Composer *m_composer;
    QWidget *m_dropHighlight;
    QPointer<QFileDialog> m_dialog;
};
