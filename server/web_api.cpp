/*
 * Answers the site's requests to start an agent job or give one up. The bearer token is turned
 * into a user id first, and that id then limits which jobs and replies the request can reach. A
 * job in `agent_jobs` names, in its input, the assistant message in `chat_messages` that waits for
 * its text; both methods check the two together, so that a refused or abandoned job doesn't leave
 * its reply waiting. Failures are thrown as errors with one sentence for the user.
 */
#include "web_api.h"

#include "access_rules.h"
#include "database.h"
#include "jwt.h"
#include "local_agent.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>

namespace Server {

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An empty body, broken JSON and a JSON array all get the same 400.
QJsonObject jsonBody(const HttpRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw siteError(400, QStringLiteral("The request must be a JSON object."));
    return document.object();
}

//! A member that must be non-empty text.
QString requiredText(const QJsonObject &body, const char *name)
{
    // Numbers are not converted, so `{"jobId": 7}` is refused. Text made of spaces passes.
    const QJsonValue value = body.value(QLatin1String(name));
    if (!value.isString() || value.toString().isEmpty())
        throw siteError(400, QStringLiteral("The request needs \"%1\" as text.").arg(QLatin1String(name)));
    return value.toString();
}

} // namespace

// Builds the error without throwing it; the caller writes the `throw`.
HttpError siteError(int status, const QString &sentence)
{
    return HttpError(HttpReply::json(status, compact({{"error", sentence}})));
}

WebApi::WebApi(Database &db, AccessRules &rules, const Jwt &jwt, LocalAgent &agent)
    : m_db(db)
    , m_rules(rules)
    , m_jwt(jwt)
    , m_agent(agent)
{
}

QString WebApi::callerOf(const HttpRequest &request) const
{
    const QByteArray authorization = request.header("authorization");
    // Both accepted spellings are 7 characters long with their space, which is what mid(7) cuts
    // off below.
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        throw siteError(401, QStringLiteral("Sign in again."));
    const Jwt::Verified verified = m_jwt.verify(authorization.mid(7).trimmed(), QDateTime::currentSecsSinceEpoch());
    const QString userId = verified.claims.value("sub").toString();
    // The claims count for nothing until the failure is ruled out here. A correctly signed token
    // with another role, or without a user id, is turned away with the same sentence.
    if (verified.failure != Jwt::Failure::None || verified.claims.value("role").toString() != QLatin1String("authenticated")
        || userId.isEmpty())
        throw siteError(401, QStringLiteral("Sign in again."));
    return userId;
}

HttpReply WebApi::handle(const HttpRequest &request, const QString &path)
{
    // Runs before the routing, so a caller who isn't signed in gets 401 even for an unknown
    // address. Bodies are parsed inside the matching branch, so an unknown address gives 404
    // whatever its body holds.
    const QString userId = callerOf(request);
    if (request.method == "POST" && path == QLatin1String("agent"))
        return startAgent(jsonBody(request), userId);
    if (request.method == "POST" && path == QLatin1String("agent/abandon"))
        return abandonAgent(jsonBody(request), userId);
    throw siteError(404, QStringLiteral("There's nothing at this address."));
}

// Checks run in two stages. Until the job is known to be the caller's and queued, errors are
// thrown plainly and change nothing; after that they go through `refuse`, which also records the
// failure.
HttpReply WebApi::startAgent(const QJsonObject &body, const QString &userId)
{
    const QString jobId = requiredText(body, "jobId");
    const QJsonObject job = m_db.rowJson(*Schema::instance().table("agent_jobs"), {{"id", jobId}});
    // Someone else's job is as unknown to the caller as one that never existed.
    if (job.isEmpty() || job.value("requested_by").toString() != userId)
        throw siteError(404, QStringLiteral("That job doesn't exist."));
    if (job.value("status").toString() != QLatin1String("queued"))
        throw siteError(409, QStringLiteral("That job isn't waiting to start any more."));

    const QString projectId = job.value("project_id").toString();
    const QJsonObject input = job.value("input").toObject();
    const QJsonValue replyId = input.value("replyMessageId");
    // May still be empty here. The membership and kind checks come before the input check, so
    // `refuse` can run without a reply id.
    const QString replyMessageId = replyId.isString() ? replyId.toString() : QString();
    // From here on the job is the caller's and waiting: a refusal ends it and its placeholder.
    const auto refuse = [&](int status, const QString &sentence) {
        m_agent.failStart(jobId, projectId, replyMessageId, userId, sentence);
        return siteError(status, sentence);
    };
    // Looked up now rather than relied on from when the job was queued, since the user may have
    // left the project or lost the right to edit since then.
    const AccessRules::Membership membership = m_rules.membership(projectId, userId);
    if (!membership.member)
        throw refuse(403, QStringLiteral("You're not a member of this project any more."));
    const QString kind = job.value("kind").toString();
    if (kind != QLatin1String("chat") && kind != QLatin1String("draft"))
        throw refuse(400, QStringLiteral("The agent doesn't take jobs of that kind."));
    if (kind == QLatin1String("draft") && !membership.editor())
        throw refuse(403, QStringLiteral("Only people who can edit this project can ask for drafts."));
    const QJsonValue focus = input.value("focusFileId");
    // `focusFileId` may be left out, but an explicit null is neither undefined nor text and is
    // refused.
    if (replyMessageId.isEmpty() || !input.value("message").isString() || !(focus.isUndefined() || focus.isString()))
        throw refuse(400, QStringLiteral("The job's input is incomplete."));
    // The reply must be in the job's project, belong to the caller, come from the assistant and
    // still be streaming; otherwise the agent would write into a finished or foreign message.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM chat_messages WHERE project_id = ? AND id = ? AND owner_id = ? AND "
                                   "role = 'assistant' AND streaming = 1"),
                    {projectId, replyMessageId, userId})
            .isNull())
        throw refuse(409, QStringLiteral("The reply this job was for has ended already."));

    // A missing focus file is passed on as empty text. The 202 below says the job was handed over,
    // not that it has finished.
    m_agent.start({jobId, projectId, userId, kind, input.value("message").toString(), replyMessageId,
                   focus.toString()});
    return HttpReply::json(202, compact({{"jobId", jobId}}));
}

HttpReply WebApi::abandonAgent(const QJsonObject &body, const QString &userId)
{
    const QString projectId = requiredText(body, "projectId");
    const QString replyMessageId = requiredText(body, "replyMessageId");
    const QJsonValue reasonValue = body.value("reason");
    // Runs of white space are folded before the cut, so the 300 characters are spent on text. A
    // reason of blanks alone ends up empty and gets the default.
    QString reason = reasonValue.isString() ? reasonValue.toString().simplified().left(300) : QString();
    if (reason.isEmpty())
        reason = QStringLiteral("the request didn't reach the agent.");

    // The row proves that the reply exists and is the caller's; whether it is still streaming is
    // used further down.
    QSqlQuery placeholder = m_db.exec(QStringLiteral("SELECT streaming FROM chat_messages WHERE project_id = ? AND id = ? "
                                                     "AND owner_id = ? AND role = 'assistant'"),
                                      {projectId, replyMessageId, userId});
    if (!placeholder.next())
        throw siteError(404, QStringLiteral("That reply doesn't exist."));
    const bool streaming = placeholder.value(0).toBool();

    QSqlQuery jobs = m_db.exec(QStringLiteral("SELECT id, status FROM agent_jobs WHERE project_id = ? AND requested_by = ? "
                                              "AND json_extract(input, '$.replyMessageId') = ?"),
                               {projectId, userId, replyMessageId});
    QStringList queued;
    // Collects first and changes nothing, so one running or done job stops the whole request
    // before a queued one has been failed. Jobs in other states are passed over.
    while (jobs.next()) {
        const QString status = jobs.value(1).toString();
        if (status == QLatin1String("running") || status == QLatin1String("done"))
            throw siteError(409, QStringLiteral("The agent has started on that reply already."));
        if (status == QLatin1String("queued"))
            queued.append(jobs.value(0).toString());
    }
    // If the reply has ended and no job is queued, there is nothing to do, so repeating the
    // request gives 204 again.
    if (streaming || !queued.isEmpty()) {
        Transaction transaction(m_db);
        // A reply can be streaming with no queued job. The empty id makes the loop run once, so
        // the reply is still ended.
        if (queued.isEmpty())
            queued.append(QString());
        for (const QString &jobId : std::as_const(queued))
            m_agent.failStart(jobId, projectId, replyMessageId, userId, reason);
        transaction.commit();
    }
    return HttpReply::empty(204);
}

} // namespace Server
