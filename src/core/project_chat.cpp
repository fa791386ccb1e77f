// ProjectModel: the agent chat turn, the unread reset and the drafting request.

#include "core/backend/backend.h"
#include "core/backend/error_text.h"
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

using Hosted::Query;

namespace {

// The row takes its project from the argument, since a ChatMessage doesn't carry one. Both rows of
// a turn are built here, so they have the same columns.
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
    // ask() starts this task without awaiting it, so an exception leaving it would reach nobody.
    // The parameters are taken by value because the task can outlive the caller's variables.
    try {
        co_await Writes::post(QStringLiteral("api/agent/abandon"), body);
    } catch (const std::exception &) {
    }
}

} // namespace

QCoro::Task<> ProjectModel::ask(QString message, std::optional<QString> focus, std::optional<QString> show,
                                QString kind, std::optional<QString> userMessageId)
{
    // The model may be destroyed while a request is under way. After the last co_await, members
    // are touched only once this pointer has been checked.
    QPointer self(this);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A copy, because abandonStart() needs the id after the requests, when the model may be gone.
    const QString projectId = m_project.id;

    ChatMessage user;
    // A given id means that the user's message exists already. It is then neither appended to the
    // chat nor written again, and only a new placeholder joins it.
    user.id = userMessageId.value_or(uid(QStringLiteral("m")));
    user.ownerId = m_meId;
    user.role = QStringLiteral("user");
    // Only the displayed text is replaced by show; the job below still gets message. draft() uses
    // this to show a short line while the agent receives the full instruction.
    user.text = show.value_or(message);
    user.at = When::fractional(now);
    ChatMessage placeholder;
    placeholder.id = uid(QStringLiteral("m"));
    placeholder.ownerId = m_meId;
    placeholder.role = QStringLiteral("assistant");
    placeholder.streaming = true;
    // One millisecond after the question, so that sorting by time, as onChat() does, puts the
    // reply below it.
    placeholder.at = When::fractional(now.addMSecs(1));

    // The turn appears in the chat before any request is sent. If the start fails, the placeholder
    // is turned into the error text further down.
    changeChat({user.id, placeholder.id}, [&](QList<ChatMessage> &chat) {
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
    const QJsonObject job{{QStringLiteral("project_id"), projectId},
                          {QStringLiteral("requested_by"), m_meId},
                          {QStringLiteral("kind"), kind},
                          {QStringLiteral("status"), QStringLiteral("queued")},
                          {QStringLiteral("input"), input}};

    std::optional<QString> reason;
    try {
        // The steps build on each other: the message rows go first, then the job whose input names
        // their ids, then the post that carries the new job's id. Rows that exist already are left
        // as they are, so a repeated write can't overwrite a reply.
        co_await Backend::db().execute(Query(QStringLiteral("chat_messages"))
                                           .upsert(rows, QStringLiteral("project_id,id"), Query::Duplicates::Ignore));
        const QJsonObject created = co_await Backend::db().single(
            Query(QStringLiteral("agent_jobs")).insert(job).select(QStringLiteral("id")));
        const QJsonValue jobId = created.value(QLatin1String("id"));
        // Thrown inside the try block, so an unusable id takes the same path as a failed request.
        if (!jobId.isString())
            throw Json::DecodeError("The agent job's id is not text.");
        const QJsonObject body{{QStringLiteral("jobId"), jobId.toString()}};
        co_await Writes::post(QStringLiteral("api/agent"), body);
    } catch (const std::exception &error) {
        reason = errorMessage(error);
    }
    if (!reason)
        co_return;
    // Called before the check of self, so the server is told even when the model is gone; the task
    // uses nothing but its own copies. It isn't awaited, so the error shows in the chat without
    // waiting for this request.
    abandonStart(projectId, placeholder.id, *reason);
    if (!self)
        co_return;
    // Looked up now: the chat may have changed while the requests ran.
    const auto found = std::find_if(m_chat.cbegin(), m_chat.cend(), [&](const ChatMessage &m) { return m.id == placeholder.id; });
    if (found == m_chat.cend())
        co_return;
    // No co_await lies between the search and the change, so the index still points to the
    // placeholder when the lambda runs.
    const qsizetype index = std::distance(m_chat.cbegin(), found);
    changeChat({placeholder.id}, [&](QList<ChatMessage> &chat) {
        chat[index].text = QStringLiteral("I couldn't start on that: ") + *reason;
        chat[index].streaming = false;
    });
}

QCoro::Task<> ProjectModel::markRead()
{
    if (m_unread <= 0)
        co_return;
    // The reset happens before the request, so the user doesn't wait for the server. Nothing after
    // the co_await touches the model, which is why no QPointer is needed here.
    setUnread(0);
    const QJsonObject row{{QStringLiteral("project_id"), m_project.id},
                          {QStringLiteral("user_id"), m_meId},
                          {QStringLiteral("unread"), 0}};
    try {
        co_await Backend::db().execute(Query(QStringLiteral("chat_reads")).upsert(row, QStringLiteral("project_id,user_id")));
    } catch (const std::exception &) {
        // The counter stays 0 here; the server's copy follows with the next reset.
    }
}

QCoro::Task<> ProjectModel::draft(QString fileId)
{
    const auto found = m_files.constFind(fileId);
    if (found == m_files.cend())
        co_return;
    const QString path = Tree::path(m_files, fileId).join(QLatin1Char('/'));
    const QString instruction = QStringLiteral("Draft `%1`. Build it from the docs before it in the chain and follow the "
                                               "matching playbook. Keep anything already written that still holds.")
                                    .arg(path);
    // found is read while the arguments are built, before ask() can suspend, so later changes to
    // m_files don't matter. The file is also passed as the focus, and the new question gets its
    // own id.
    co_await ask(instruction, fileId, QStringLiteral("Draft ") + found->name, QStringLiteral("draft"), std::nullopt);
}
