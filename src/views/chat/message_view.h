#pragma once

#include "core/chat/chat_upload.h"
#include "core/chat/reply_rules.h"
#include "core/rows/account_rows.h"
#include "core/rows/chat_rows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class Caret;
class ProjectModel;
class PushButton;
class QLayout;
class QVBoxLayout;
class UploadCard;
struct ChatStyles;

//! One message of the chat: the user's bubble with the files it attached, or the
//! agent's reply as groups of steps and markdown, a sign of progress while it is being
//! written (the caret under its last text, else "Thinking…"), and its cards (drafts,
//! answer choices on the last message, uploads); Retry under a turn kept to be sent.
class MessageView : public QWidget
{
    Q_OBJECT
public:
    //! \a styles, \a model, \a people and \a uploads (the store's upload records by id,
    //! kept current by the owner) must outlive the view.
    MessageView(const ChatStyles &styles, ProjectModel &model, const QHash<QString, Person> &people,
                const QHash<QString, ChatUpload> &uploads, QWidget *parent = nullptr);

    //! Shows \a message with its latest frame \a live, as the last message of the chat or
    //! not, working or not as at \a now. Keeps what did not change: only the groups and
    //! cards that differ are built again.
    void show(const ChatMessage &message, const std::optional<LiveFrame> &live, bool isLast, const QDateTime &now);
    //! Shows the upload records (as the owner's list has them now) and the tree.
    void refreshUploads();
    void refreshTree();

    const ChatMessage &message() const { return m_message; }
    bool isWorking() const { return m_working; }
    const QList<ReplyRules::Group> &groups() const { return m_groups; }
    //! The caret under the last text, or null.
    Caret *caret() const;
    //! True while the "Thinking…" row shows.
    bool isThinking() const;
    //! Under a reply whose turn waits to be sent: sends it now. Null for the user's bubble.
    PushButton *retryButton() const { return m_retry; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void opened(const QString &fileId);
    void answered(const QString &option);

private:
    void showUser();
    void showReply();
    void placeGroups(const QList<ReplyRules::Group> &groups, bool working);
    void placeCards(bool force);
    //! Shows Retry while the turn of this reply waits in the Outbox.
    void followOutbox();
    QWidget *groupWidget(const ReplyRules::Group &group, bool caret);
    void clear(QLayout *layout);

    const ChatStyles &m_styles;
    ProjectModel &m_model;
    const QHash<QString, Person> &m_people;
    const QHash<QString, ChatUpload> &m_uploads;
    QVBoxLayout *m_column;
    QVBoxLayout *m_groupsColumn = nullptr;
    QVBoxLayout *m_cardsColumn = nullptr;
    QWidget *m_thinking = nullptr;
    PushButton *m_retry = nullptr;

    ChatMessage m_message;
    bool m_built = false;
    bool m_user = false;
    bool m_isLast = false;
    bool m_working = false;
    QList<ReplyRules::Group> m_groups;
    bool m_caretShown = false; //!< under the last group
    QList<QWidget *> m_groupWidgets;
    QList<UploadCard *> m_uploadCards;
};
