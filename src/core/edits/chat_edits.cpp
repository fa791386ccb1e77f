// The agent chat turn, the unread reset and the drafting request.

#include "core/edits/chat_edits.h"

#include "core/backend/error_text.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/rows/json_fields.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "core/rows/uid.h"
#include "core/text/when.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QUuid>

using Hosted::Query;

namespace {

QJsonObject chatRow(const QString &projectId, const ChatMessage &message)
{
    return {{QStringLiteral("project_id"), projectId},
            {QStringLiteral("id"), message.id},
            {QStringLiteral("owner_id"), message.ownerId},
            {QStringLiteral("role"), message.role},
            {QStringLiteral("text"), message.text},
            {QStringLiteral("streaming"), message.streaming},
            {QStringLiteral("at"), message.at}};
}

//! Tells the server that the turn of \a replyId could not start, so that its placeholder and
//! queued job end there too instead of reloading as a reply still being written. Errors
//! are dropped: a server that can't be reached keeps them until its own clean-up.
QCoro::Task<> abandonStart(QString projectId, QString replyId, QString reason)
{
    const QJsonObject body{{QStringLiteral("projectId"), projectId},
                           {QStringLiteral("replyMessageId"), replyId},
                           {QStringLiteral("reason"), reason}};
    try {
        co_await Writes::post(QStringLiteral("api/agent/abandon"), body);
    } catch (const std::exception &) {
    }
}

} // namespace

ChatEdits::ChatEdits(ProjectModel &store) : QObject(&store), m_store(store) {}

QCoro::Task<> ChatEdits::ask(QString message, std::optional<QString> focus, std::optional<QString> show,
                             QString kind, std::optional<QString> userMessageId)
{
    QPointer self(this);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString projectId = m_store.project().id;

    ChatMessage user;
    user.id = userMessageId.value_or(uid(QStringLiteral("m")));
    user.ownerId = m_store.meId();
    user.role = QStringLiteral("user");
    user.text = show.value_or(message);
    user.at = When::fractional(now);
    ChatMessage placeholder;
    placeholder.id = uid(QStringLiteral("m"));
    placeholder.ownerId = m_store.meId();
    placeholder.role = QStringLiteral("assistant");
    placeholder.streaming = true;
    placeholder.at = When::fractional(now.addMSecs(1));

    m_store.changeChat({user.id, placeholder.id}, [&](QList<ChatMessage> &chat) {
        if (!userMessageId)
            chat.append(user);
        chat.append(placeholder);
    });

    QJsonArray rows;
    if (!userMessageId)
        rows.append(chatRow(projectId, user));
    rows.append(chatRow(projectId, placeholder));
    QJsonObject input{{QStringLiteral("message"), message},
                      {QStringLiteral("replyMessageId"), placeholder.id},
                      {QStringLiteral("userMessageId"), user.id}};
    if (focus)
        input.insert(QStringLiteral("focusFileId"), *focus);
    // The job's id is made here, so that a turn sent again starts one job.
    const QJsonObject job{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {QStringLiteral("project_id"), projectId},
                          {QStringLiteral("requested_by"), m_store.meId()},
                          {QStringLiteral("kind"), kind},
                          {QStringLiteral("status"), QStringLiteral("queued")},
                          {QStringLiteral("input"), input}};

    std::optional<QString> reason;
    bool kept = false;
    try {
        co_await ProjectEdits::of(m_store).outbox().startChat(rows, job);
    } catch (const Outbox::Kept &error) {
        // The turn goes when the server is back; its reply says so meanwhile.
        reason = error.message();
        kept = true;
    } catch (const std::exception &error) {
        reason = errorMessage(error);
        abandonStart(projectId, placeholder.id, *reason);
    }
    if (!reason || !self)
        co_return;
    // Looked up now: the chat may have changed while the requests ran.
    const QList<ChatMessage> &chat = m_store.chat();
    const auto found = std::find_if(chat.cbegin(), chat.cend(), [&](const ChatMessage &m) { return m.id == placeholder.id; });
    if (found == chat.cend())
        co_return;
    const qsizetype index = std::distance(chat.cbegin(), found);
    m_store.changeChat({placeholder.id}, [&](QList<ChatMessage> &chat) {
        chat[index].text = kept ? *reason : QStringLiteral("I couldn't start on that: ") + *reason;
        chat[index].streaming = false;
    });
}

QCoro::Task<> ChatEdits::markRead()
{
    Hosted::Client &client = m_store.client();
    if (m_store.unread() <= 0)
        co_return;
    m_store.setUnread(0);
    const QJsonObject row{{QStringLiteral("project_id"), m_store.project().id},
                          {QStringLiteral("user_id"), m_store.meId()},
                          {QStringLiteral("unread"), 0}};
    try {
        co_await client.execute(Query(QStringLiteral("chat_reads")).upsert(row, QStringLiteral("project_id,user_id")));
    } catch (const std::exception &) {
        // The counter stays 0 here; the server's copy follows with the next reset.
    }
}

QCoro::Task<> ChatEdits::draft(QString fileId)
{
    const auto found = m_store.files().constFind(fileId);
    if (found == m_store.files().cend())
        co_return;
    const QString path = Tree::path(m_store.files(), fileId).join(QLatin1Char('/'));
    const QString instruction = QStringLiteral("Draft `%1`. Build it from the docs before it in the chain and follow the "
                                               "matching playbook. Keep anything already written that still holds.")
                                    .arg(path);
    co_await ask(instruction, fileId, QStringLiteral("Draft ") + found->name, QStringLiteral("draft"), std::nullopt);
}
