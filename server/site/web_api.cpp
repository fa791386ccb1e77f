/*
 * Answers the site's JSON requests on behalf of a signed-in caller, working on the local database
 * and handing longer jobs to the agent, the transcriber, the connectors and the code sessions. A
 * request enters through handle, which turns what is thrown into one error shape; route then
 * checks the bearer token and picks the method by HTTP method and path. The methods check input
 * and access before they write, and refuse by throwing a siteError. Writes of several rows share
 * one Transaction that is committed last, so a throw on the way skips the commit. Agent jobs
 * arrive here already stored as queued rows, and invitations leave as outbox rows.
 */
#include "web_api.h"

#include "access/access_rules.h"
#include "database/database.h"
#include "rest/json_text.h"
#include "auth/jwt.h"
#include "coding/code_api.h"
#include "connector_api.h"
#include "local_agent.h"
#include "rest/rpc_functions.h"
#include "storage/multipart_form.h"
#include "storage/storage_service.h"
#include "transcriber.h"
#include "rest/values.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

#include <tuple>

Q_LOGGING_CATEGORY(lcWebApi, "app.vantoly.server.webapi")

namespace Server {

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An empty body, broken JSON and a top-level array are all refused with 400, so the methods that
// take a body can rely on having an object, though not on any member being there.
QJsonObject jsonBody(const HttpRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw siteError(400, QStringLiteral("The request must be a JSON object."));
    return document.object();
}

// \a error in the web API's shape, {"error": sentence} with every member text; a data error's
// message becomes the sentence.
HttpError asSiteError(const HttpError &error)
{
    // A body that isn't JSON, or isn't an object, gives an empty object here. That passes the
    // all-text test below only if "error" is there too, so such a reply gets a new body.
    const QJsonObject body = QJsonDocument::fromJson(error.reply().body).object();
    if (body.value("error").isString()
        && std::all_of(body.begin(), body.end(), [](const QJsonValueConstRef &member) { return member.isString(); }))
        return error;
    // The status is kept and only the sentence changes: {"message": "No such row", "code": 5} with
    // status 404 becomes {"error": "No such row"} with status 404. Without a message the general
    // sentence stands in.
    const QString message = body.value("message").toString();
    return siteError(error.reply().status, message.isEmpty() ? QStringLiteral("The local server couldn't do that.") : message);
}

// \a text as one line of a mail's head: line breaks and other control characters become spaces.
QString subjectLine(QString text)
{
    for (QChar &c : text) {
        // Names typed by people end up in the subject, and a line break left in one would end the
        // header early. The Unicode line and paragraph separators have categories of their own, so
        // testing for control characters alone would miss them.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    return text;
}

// Units are decimal, with one digit after the point from 1000 bytes up: 999 gives "999 bytes",
// 1500 gives "1.5 KB" and 2500000 gives "2.5 MB".
QString sizeText(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1000 * 1000)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1000, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / 1000 / 1000, 0, 'f', 1);
}

//! The first heading of \a sample, else its first non-empty line, without markup.
QString firstLine(const QString &sample)
{
    const QStringList lines = sample.split(u'\n');
    // Headings get a pass of their own, so one further down wins over plain text above it: "Draft"
    // followed by "## Call with Ana" gives "Call with Ana". Everything up to the first space is
    // dropped as the heading's marks.
    for (const QString &line : lines) {
        if (line.startsWith(u'#'))
            return line.section(u' ', 1).trimmed().left(80);
    }
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            return line.trimmed().left(80);
    }
    return {};
}

//! Capital initials of the name's words, at most four letters ("Shop redesign" → "SR").
QString initialsOf(const QString &name)
{
    QString key;
    // Splitting happens at everything but ASCII letters and digits, and empty parts are skipped,
    // which is what makes word.at(0) valid below.
    for (const QString &word : name.split(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), Qt::SkipEmptyParts)) {
        if (key.size() < 4)
            key.append(word.at(0).toUpper());
    }
    // A name without any ASCII letter or digit leaves no initials; "P" stands in, so that
    // createProject has a base to number from.
    return key.isEmpty() ? QStringLiteral("P") : key;
}

} // namespace

// Returns the error instead of throwing it, so callers write throw siteError(...) and can do other
// work first, as the refuse helper in startAgent does.
HttpError siteError(int status, const QString &sentence)
{
    return HttpError(HttpReply::json(status, compact({{"error", sentence}})));
}

// A missing member, null, a number and "" are refused alike with 400. The text is returned as
// sent, so one made of spaces passes and callers trim where that matters.
QString requiredText(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (!value.isString() || value.toString().isEmpty())
        throw siteError(400, QStringLiteral("The request needs \"%1\" as text.").arg(QLatin1String(name)));
    return value.toString();
}

// The transcriber, connector and code parts are created here and owned by this object. The secret
// box is moved into the connector part, so nothing may use the parameter after that line.
WebApi::WebApi(Database &db, AccessRules &rules, RpcFunctions &rpc, StorageService &storage, const Jwt &jwt,
               LocalAgent &agent, CodeRunner &runner, SecretBox secrets)
    : m_db(db)
    , m_rules(rules)
    , m_rpc(rpc)
    , m_storage(storage)
    , m_jwt(jwt)
    , m_agent(agent)
    , m_transcriber(std::make_unique<Transcriber>())
    , m_connectors(std::make_unique<ConnectorApi>(db, rules, std::move(secrets)))
    , m_code(std::make_unique<CodeApi>(db, rules, runner))
{
}

// Defined here because destroying a unique_ptr needs the full type it points to, and the headers
// for all three owned parts are included above.
WebApi::~WebApi() = default;

void WebApi::setSpeechEnabled(bool enabled)
{
    m_transcriber->setEnabled(enabled);
}

// Gives the user id from the token's "sub" claim. A missing header, a token that fails
// verification, another role and an empty id all end in the same 401 sentence, so the reply
// doesn't tell which check failed.
QString WebApi::callerOf(const HttpRequest &request) const
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        throw siteError(401, QStringLiteral("Sign in again."));
    // Seven is the length of "Bearer " in either accepted spelling. The time is passed in whole
    // seconds, the unit in which JWT expiry claims are written.
    const Jwt::Verified verified = m_jwt.verify(authorization.mid(7).trimmed(), QDateTime::currentSecsSinceEpoch());
    const QString userId = verified.claims.value("sub").toString();
    if (verified.failure != Jwt::Failure::None || verified.claims.value("role").toString() != QLatin1String("authenticated")
        || userId.isEmpty())
        throw siteError(401, QStringLiteral("Sign in again."));
    return userId;
}

// Only what is thrown before route returns is caught here. A transcription comes back as a future,
// so whatever happens in it later doesn't pass through these handlers.
HttpResult WebApi::handle(const HttpRequest &request, const QString &path)
{
    try {
        return route(request, path);
    } catch (const HttpError &error) {
        // The status of a deliberate refusal is kept and just its body is reshaped. Other
        // exceptions get a fixed sentence with 500, and their own text goes to the log instead of
        // the reply.
        throw asSiteError(error);
    } catch (const std::exception &error) {
        qCWarning(lcWebApi) << request.method << path << "failed:" << error.what();
        throw siteError(500, QStringLiteral("Something went wrong on the local server."));
    }
}

HttpResult WebApi::route(const HttpRequest &request, const QString &path)
{
    // The caller is settled before any path is compared, so a request without a valid token gets
    // 401 even for an address that doesn't exist.
    const QString userId = callerOf(request);
    if (request.method == "POST" && path == QLatin1String("agent"))
        return startAgent(jsonBody(request), userId);
    if (request.method == "POST" && path == QLatin1String("agent/abandon"))
        return abandonAgent(jsonBody(request), userId);
    if (request.method == "POST" && path == QLatin1String("classify"))
        return classify(jsonBody(request));
    if (request.method == "POST" && path == QLatin1String("transcribe"))
        return transcribe(request, userId);
    if (request.method == "POST" && path == QLatin1String("projects"))
        return createProject(jsonBody(request), userId);
    // Nine is the length of "projects/", and the rest is the project's id. A further slash means a
    // deeper path, which falls through to the 404 at the end; the connector and session routes
    // below do the same with 11 and 14.
    if (request.method == "DELETE" && path.startsWith(QLatin1String("projects/")) && !path.sliced(9).contains(u'/'))
        return deleteProject(path.sliced(9), userId);
    if (request.method == "POST" && path == QLatin1String("invites/email"))
        return emailInvites(jsonBody(request), userId);
    if (request.method == "POST" && path == QLatin1String("connectors"))
        return m_connectors->add(jsonBody(request), userId);
    // Methods other than POST and DELETE leave this block without a return and reach the 404 at
    // the end.
    if (path.startsWith(QLatin1String("connectors/")) && !path.sliced(11).contains(u'/')) {
        if (request.method == "POST")
            return m_connectors->act(path.sliced(11), jsonBody(request), userId);
        if (request.method == "DELETE")
            return m_connectors->remove(path.sliced(11), userId);
    }
    if (request.method == "POST" && path == QLatin1String("code/sessions"))
        return m_code->start(jsonBody(request), userId);
    if (request.method == "POST" && path.startsWith(QLatin1String("code/sessions/")) && !path.sliced(14).contains(u'/'))
        return m_code->say(path.sliced(14), jsonBody(request), userId);
    if (request.method == "POST" && path == QLatin1String("code/settings"))
        return m_code->settings(jsonBody(request), userId);
    if (request.method == "GET" && path == QLatin1String("code/repos"))
        return m_code->repos(request.queryValue(QStringLiteral("connector")), userId);
    throw siteError(404, QStringLiteral("There's nothing at this address."));
}

// Starts a queued job in two stages. Until the job is known to be the caller's and still queued, a
// refusal leaves it untouched; after that every refusal goes through refuse, which also fails the
// job, so it doesn't stay queued with a reply that never comes.
HttpReply WebApi::startAgent(const QJsonObject &body, const QString &userId)
{
    const QString jobId = requiredText(body, "jobId");
    const QJsonObject job = m_db.rowJson(*Schema::instance().table("agent_jobs"), {{"id", jobId}});
    // Someone else's job is as unknown to the caller as one that never existed.
    if (job.isEmpty() || job.value("requested_by").toString() != userId)
        throw siteError(404, QStringLiteral("That job doesn't exist."));
    // This makes a repeated start harmless: once the job has left "queued", the request gets 409
    // and neither starts nor fails it.
    if (job.value("status").toString() != QLatin1String("queued"))
        throw siteError(409, QStringLiteral("That job isn't waiting to start any more."));

    const QString projectId = job.value("project_id").toString();
    const QJsonObject input = job.value("input").toObject();
    // Read before the remaining checks because refuse needs it to end the placeholder. If it isn't
    // text, an empty id is passed on and the input check below refuses the job.
    const QJsonValue replyId = input.value("replyMessageId");
    const QString replyMessageId = replyId.isString() ? replyId.toString() : QString();
    // From here on the job is the caller's and waiting: a refusal ends it and its placeholder.
    const auto refuse = [&](int status, const QString &sentence) {
        // The job is failed before the error is made, so by the time the caller sees the refusal,
        // the agent has been told of it with the same sentence.
        m_agent.failStart(jobId, projectId, replyMessageId, userId, sentence);
        return siteError(status, sentence);
    };
    const AccessRules::Membership membership = m_rules.membership(projectId, userId);
    if (!membership.member)
        throw refuse(403, QStringLiteral("You're not a member of this project any more."));
    const QString kind = job.value("kind").toString();
    if (kind != QLatin1String("chat") && kind != QLatin1String("draft"))
        throw refuse(400, QStringLiteral("The agent doesn't take jobs of that kind."));
    // Any member may ask for a chat, while a draft needs edit rights. The agent gets the same
    // editor flag at start, for both kinds.
    if (kind == QLatin1String("draft") && !membership.editor())
        throw refuse(403, QStringLiteral("Only people who can edit this project can ask for drafts."));
    // The focus file is optional: it may be absent or text, but an explicit null is refused. When
    // absent, the agent gets an empty string.
    const QJsonValue focus = input.value("focusFileId");
    if (replyMessageId.isEmpty() || !input.value("message").isString() || !(focus.isUndefined() || focus.isString()))
        throw refuse(400, QStringLiteral("The job's input is incomplete."));
    // The reply must still be streaming, belong to the caller and be in the job's project. If it
    // was ended in the meantime, for example by abandonAgent, starting now would write to a
    // finished message.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM chat_messages WHERE project_id = ? AND id = ? AND owner_id = ? AND "
                                   "role = 'assistant' AND streaming = 1"),
                    {projectId, replyMessageId, userId})
            .isNull())
        throw refuse(409, QStringLiteral("The reply this job was for has ended already."));

    // The reply is 202 and carries just the job's id, since the answer itself is not part of this
    // response; it belongs to the placeholder message.
    m_agent.start({jobId, projectId, userId, kind, input.value("message").toString(), replyMessageId,
                   focus.toString(), membership.editor()});
    return HttpReply::json(202, compact({{"jobId", jobId}}));
}

// Ends a reply whose job never got going. It can be called again: once the placeholder no longer
// streams and no job is queued, it changes nothing and still answers 204.
HttpReply WebApi::abandonAgent(const QJsonObject &body, const QString &userId)
{
    const QString projectId = requiredText(body, "projectId");
    const QString replyMessageId = requiredText(body, "replyMessageId");
    const QJsonValue reasonValue = body.value("reason");
    // Line breaks and runs of spaces shrink to single spaces before the cut at 300 characters. A
    // reason of spaces alone becomes empty and so gets the default below.
    QString reason = reasonValue.isString() ? reasonValue.toString().simplified().left(300) : QString();
    if (reason.isEmpty())
        reason = QStringLiteral("the request didn't reach the agent.");

    QSqlQuery placeholder = m_db.exec(QStringLiteral("SELECT streaming FROM chat_messages WHERE project_id = ? AND id = ? "
                                                     "AND owner_id = ? AND role = 'assistant'"),
                                      {projectId, replyMessageId, userId});
    if (!placeholder.next())
        throw siteError(404, QStringLiteral("That reply doesn't exist."));
    const bool streaming = placeholder.value(0).toBool();

    // Jobs have no column for the reply they answer; the link is the replyMessageId inside their
    // input JSON, which is why json_extract is needed.
    QSqlQuery jobs = m_db.exec(QStringLiteral("SELECT id, status FROM agent_jobs WHERE project_id = ? AND requested_by = ? "
                                              "AND json_extract(input, '$.replyMessageId') = ?"),
                               {projectId, userId, replyMessageId});
    QStringList queued;
    while (jobs.next()) {
        const QString status = jobs.value(1).toString();
        // One running or finished job is enough to refuse the whole call. The loop only collects
        // ids and the writing starts after it, so a refusal here leaves the queued jobs as they
        // were.
        if (status == QLatin1String("running") || status == QLatin1String("done"))
            throw siteError(409, QStringLiteral("The agent has started on that reply already."));
        if (status == QLatin1String("queued"))
            queued.append(jobs.value(0).toString());
    }
    if (streaming || !queued.isEmpty()) {
        Transaction transaction(m_db);
        // A placeholder may still stream although no job was ever stored for it. The empty id
        // gives the loop one round, so that failStart is still called for the message.
        if (queued.isEmpty())
            queued.append(QString());
        for (const QString &jobId : std::as_const(queued))
            m_agent.failStart(jobId, projectId, replyMessageId, userId, reason);
        transaction.commit();
    }
    return HttpReply::empty(204);
}

} // namespace Server

namespace Server {

// Sorts a file by fixed rules on its name, type and a sample of its text, without touching the
// database. The caller passes in the folders that exist and gets back suggestions; nothing is
// moved or created here.
HttpReply WebApi::classify(const QJsonObject &body) const
{
    const QString name = requiredText(body, "name");
    const QString mime = body.value("mime").toString();
    const QJsonValue sizeValue = body.value("size");
    const QJsonValue foldersValue = body.value("folders");
    // toInteger gives 0 for a number with a fraction, so 1.5 is compared with 0 and refused, while
    // 1500 equals itself and passes.
    if (!sizeValue.isDouble() || sizeValue.toDouble() != double(sizeValue.toInteger()) || sizeValue.toInteger() < 0)
        throw siteError(400, QStringLiteral("The request needs \"size\" as a whole number."));
    if (!foldersValue.isArray())
        throw siteError(400, QStringLiteral("The request needs \"folders\" as a list."));
    QStringList folders;
    for (const QJsonValue &folder : foldersValue.toArray()) {
        if (!folder.isString())
            throw siteError(400, QStringLiteral("The request needs \"folders\" as a list of paths."));
        folders.append(folder.toString());
    }
    const QString sample = body.value("sample").toString();
    // Without a dot, section returns the whole name: "README" gives "readme". The last branch
    // below recognises this by comparing it with the name, and says "File" rather than "README
    // file".
    const QString extension = name.section(u'.', -1).toLower();

    static const QStringList images{"png", "jpg", "jpeg", "gif", "webp", "svg", "heic", "fig"};
    // Whole words only: "Call with Ana" matches but "recall" doesn't. An underscore counts as part
    // of a word, so "call_1" doesn't match either.
    static const QRegularExpression research(QStringLiteral("\\b(interview|call|notes)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString kind, folder;
    // The order of the branches decides between overlapping rules: "interview.png" is an image for
    // design, and "call.csv" is research notes rather than a spreadsheet.
    if (mime.startsWith(QLatin1String("image/")) || images.contains(extension)) {
        kind = QStringLiteral("Image");
        folder = QStringLiteral("design");
    } else if (research.match(name).hasMatch() || research.match(sample).hasMatch()) {
        kind = QStringLiteral("Research notes");
        folder = QStringLiteral("research");
    } else if (extension == QLatin1String("csv") || mime == QLatin1String("text/csv")) {
        kind = QStringLiteral("Spreadsheet");
        folder = QStringLiteral("data");
    } else {
        kind = extension.isEmpty() || extension == name.toLower() ? QStringLiteral("File") : extension.toUpper() + QStringLiteral(" file");
        folder = QStringLiteral("uploads");
    }

    // Existing folders whose own name is the one the rules chose.
    QStringList matches;
    for (const QString &path : std::as_const(folders)) {
        // The trailing slash is taken off first, because otherwise the last section would be
        // empty: "work/Design/" gives "Design", which matches "design" without regard to case.
        const QString last = path.endsWith(u'/') ? path.chopped(1).section(u'/', -1) : path.section(u'/', -1);
        if (last.compare(folder, Qt::CaseInsensitive) == 0)
            matches.append(path);
    }
    QJsonArray options;
    for (const QString &path : std::as_const(matches)) {
        if (options.size() < 3)
            options.append(QJsonObject{{"path", path}});
    }
    // A new folder is offered only when no existing one fits. Either way the list has at least one
    // entry, which options.first() below depends on.
    if (matches.isEmpty())
        options.append(QJsonObject{{"path", folder + u'/'}, {"isNew", true}});
    // Uploads is the way out when the rules guessed wrong. It is left out when it is the chosen
    // folder already, and when three matches have filled the list.
    if (folder != QLatin1String("uploads") && options.size() < 3) {
        const bool exists = folders.contains(QStringLiteral("uploads/"));
        options.append(exists ? QJsonObject{{"path", "uploads/"}} : QJsonObject{{"path", "uploads/"}, {"isNew", true}});
    }
    QString summary = kind + QStringLiteral(", ") + sizeText(sizeValue.toInteger());
    const QString line = firstLine(sample);
    if (!line.isEmpty())
        summary += QStringLiteral(": “") + line + u'”';
    summary += QStringLiteral(" (sorted by local rules)");
    // Confident means exactly one existing folder fits. With none, the suggestion is a folder
    // still to be made; with two or more, the first is suggested but the choice is open.
    const QJsonObject reply{{"confident", matches.size() == 1},
                            {"summary", summary},
                            {"suggestion", options.first()},
                            {"options", options}};
    return HttpReply::json(200, compact(reply));
}

// Refusals that need no audio come first, and the recording is handed over last. The future is
// returned as it is, so this call doesn't wait for the text.
HttpResult WebApi::transcribe(const HttpRequest &request, const QString &userId)
{
    if (!m_transcriber->isAvailable())
        throw siteError(503, QStringLiteral("Voice messages can't be transcribed on this local server."));
    const QByteArray contentType = request.header("content-type");
    if (!MultipartForm::isForm(contentType))
        throw siteError(400, QStringLiteral("Send the recording as a form."));
    const MultipartForm form = MultipartForm::read(contentType, request.body);
    if (!form.error.isEmpty())
        throw siteError(400, form.error);
    // The project is optional in the form; when it is given, the caller must be a member of it.
    if (form.fields.contains("projectId")
        && !m_rules.membership(QString::fromUtf8(form.fields.value("projectId")), userId).member)
        throw siteError(403, QStringLiteral("You're not a member of that project."));
    if (!form.file || form.file->bytes.isEmpty())
        throw siteError(400, QStringLiteral("The form has no recording."));
    return m_transcriber->transcribe(form.file->bytes);
}

// Checks everything first and then writes the project, its members, its first files and an
// activity entry in one transaction, so a refused request leaves no rows behind.
HttpReply WebApi::createProject(const QJsonObject &body, const QString &userId)
{
    const QString name = body.value("name").toString().trimmed();
    if (name.isEmpty())
        throw siteError(400, QStringLiteral("Give the project a name."));
    if (!AccessRules::isName(name))
        throw siteError(400, QStringLiteral("A project name has at most %1 characters.").arg(AccessRules::maxName));
    if (const std::optional<QString> refusal = AccessRules::nameCharacterRefusal(name, QStringLiteral("project")))
        throw siteError(400, *refusal);
    const QString description = Values::nonNull(body.value("description").toString().trimmed());
    if (!AccessRules::isDescription(description))
        throw siteError(400, QStringLiteral("A project description has at most %1 characters.").arg(AccessRules::maxDescription));
    // A seed that is missing or not text counts as "blank"; other text than the two known seeds is
    // refused.
    const QString seed = body.value("seed").toString(QStringLiteral("blank"));
    if (seed != QLatin1String("starter") && seed != QLatin1String("blank"))
        throw siteError(400, QStringLiteral("A project starts from the starter or the blank seed."));
    const QJsonValue workspaceValue = body.value("workspaceId");
    const QString workspaceId = workspaceValue.isString() ? workspaceValue.toString() : QString();
    if (!workspaceId.isEmpty() && (!Values::isUuid(workspaceId) || m_rules.workspaceRole(workspaceId, userId).isEmpty()))
        throw siteError(403, QStringLiteral("You can only start projects in your own workspaces."));

    // One checked entry of the request's member list, kept until the project row exists and its id
    // can be written with it.
    struct Member {
        QString id;
        QJsonArray roles;
        bool admin = false;
    };
    QList<Member> members;
    bool callerListed = false;
    // A list that is missing or of another type gives no rounds, and the request then fails below
    // because the caller isn't on the project.
    for (const QJsonValue &value : body.value("members").toArray()) {
        const QJsonObject object = value.toObject();
        const std::optional<QJsonArray> roles = AccessRules::normalisedRoles(object.value("roles"));
        if (!roles)
            throw siteError(400, QStringLiteral("Every role must be one of the project roles."));
        // Whoever starts a project manages it.
        Member member{object.value("personId").toString(), *roles, object.value("admin").toBool()};
        member.admin = member.admin || member.id == userId;
        // With a workspace, each person must have a role in that one. Without, it is enough that
        // they share any workspace with the caller. The caller is exempt from the test below,
        // having perhaps no workspace at all.
        const bool shares = workspaceId.isEmpty()
            ? !m_db.scalar(QStringLiteral("SELECT 1 FROM workspace_members a JOIN workspace_members b ON "
                                          "a.workspace_id = b.workspace_id WHERE a.user_id = ? AND b.user_id = ?"),
                           {userId, member.id})
                   .isNull()
            : !m_rules.workspaceRole(workspaceId, member.id).isEmpty();
        if (member.id != userId && !shares)
            throw siteError(403, QStringLiteral("Everyone on the project must be in the workspace."));
        if (std::any_of(members.cbegin(), members.cend(), [&](const Member &m) { return m.id == member.id; }))
            throw siteError(400, QStringLiteral("Everyone is on the project once."));
        callerListed = callerListed || member.id == userId;
        members.append(member);
    }
    if (!callerListed)
        throw siteError(400, QStringLiteral("You must be on the project you start."));

    QString key = initialsOf(name);
    const QString base = key;
    // Numbers the initials until they are free in the same workspace: if "SR" and "SR2" are taken,
    // the key is "SR3". IS is used instead of = because projects without a workspace hold NULL
    // there, which = never matches.
    for (int n = 2; !m_db.scalar(QStringLiteral("SELECT 1 FROM projects WHERE \"key\" = ? AND workspace_id IS ?"),
                                 {key, workspaceId.isEmpty() ? QVariant() : QVariant(workspaceId)})
                         .isNull();
         ++n)
        key = base + QString::number(n);

    Transaction transaction(m_db);
    // The project goes in first because its id, read back from the inserted row, is needed by each
    // row that follows.
    const QString projectId =
        m_db.insertRow(Schema::known("projects"), {{"name", name},
                                           {"description", description},
                                           {"slug", m_rpc.uniqueSlug(QStringLiteral("projects"), name, workspaceId)},
                                           {"key", key},
                                           {"workspace_id", workspaceId.isEmpty() ? QVariant() : QVariant(workspaceId)},
                                           {"created_by", userId}})
            .value("id")
            .toString();
    for (const Member &member : std::as_const(members))
        m_db.insertRow(Schema::known("project_members"), {{"project_id", projectId},
                                                  {"user_id", member.id},
                                                  {"roles", JsonText::compact(member.roles)},
                                                  {"is_admin", member.admin ? 1 : 0}});
    seedProject(projectId, seed, name, description);
    const QString activityId = QStringLiteral("a-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString who = m_rules.namesOf(userId).value(0);
    m_db.insertRow(Schema::known("project_records"),
                   {{"project_id", projectId},
                    {"collection", "activity"},
                    {"id", activityId},
                    {"data", JsonText::compact(QJsonObject{{"id", activityId},
                                                           {"who", who},
                                                           {"text", "created the project"},
                                                           {"at", double(QDateTime::currentMSecsSinceEpoch())}})},
                    {"written_by", userId}});
    transaction.commit();
    return HttpReply::json(201, compact({{"dbId", projectId}}));
}

// Must run inside createProject's open transaction, since it opens none itself. File ids such as
// "readme" and "prd" are the same in every seeded project, so a file is found only by project id
// and file id together.
void WebApi::seedProject(const QString &projectId, const QString &seed, const QString &name, const QString &description)
{
    // An empty parent is stored as NULL, which puts the entry at the top level. Folders get no
    // kind and no document role.
    const auto file = [&](const QString &id, const QString &parent, const QString &fileName, const QString &type,
                          const QString &docRole = {}) {
        m_db.insertRow(Schema::known("files"), {{"project_id", projectId},
                                        {"id", id},
                                        {"parent_id", parent.isEmpty() ? QVariant() : QVariant(parent)},
                                        {"name", fileName},
                                        {"type", type},
                                        {"kind", type == QLatin1String("file") ? QVariant("markdown") : QVariant()},
                                        {"doc_role", docRole.isEmpty() ? QVariant() : QVariant(docRole)}});
    };
    const auto version = [&](const QString &fileId, const QString &status, const QString &content) {
        m_db.insertRow(Schema::known("file_versions"), {{"project_id", projectId},
                                                {"file_id", fileId},
                                                {"v", 1},
                                                {"status", status},
                                                {"content", Values::nonNull(content)},
                                                {"note", "Created."},
                                                {"author", "Vantoly"},
                                                {"date", QDate::currentDate().toString(Qt::ISODate)},
                                                {"built_from", "[]"}});
    };
    // A blank project gets one approved README made from its name and description: "Shop" with
    // "Sells tea" gives "# Shop", an empty line, then "Sells tea".
    if (seed == QLatin1String("blank")) {
        file(QStringLiteral("readme"), {}, QStringLiteral("README.md"), QStringLiteral("file"), QStringLiteral("doc"));
        version(QStringLiteral("readme"), QStringLiteral("approved"), QStringLiteral("# ") + name + QStringLiteral("\n\n") + description + u'\n');
        return;
    }
    static const std::pair<const char *, const char *> folders[] = {
        {"f-docs", "docs"}, {"f-research", "research"}, {"f-design", "design"}, {"f-stories", "stories"}};
    // Folders are inserted before the documents, whose parent "f-docs" is one of them. The
    // documents start as empty drafts, unlike the approved README.
    for (const auto &[id, folder] : folders)
        file(QLatin1String(id), {}, QLatin1String(folder), QStringLiteral("folder"));
    static const std::tuple<const char *, const char *, const char *> documents[] = {
        {"brief", "brief.md", "brief"}, {"prd", "prd.md", "prd"}, {"arch", "architecture.md", "architecture"}};
    for (const auto &[id, fileName, docRole] : documents) {
        file(QLatin1String(id), QStringLiteral("f-docs"), QLatin1String(fileName), QStringLiteral("file"), QLatin1String(docRole));
        version(QLatin1String(id), QStringLiteral("draft"), QString());
    }
}

// Queues invitation mails as outbox rows and sends none itself. Entries that don't qualify are
// skipped without an error, so one stale invitation doesn't hold up the rest and the reply doesn't
// tell which were left out.
HttpReply WebApi::emailInvites(const QJsonObject &body, const QString &userId)
{
    const QJsonValue invites = body.value("invites");
    if (!invites.isArray())
        throw siteError(400, QStringLiteral("The request needs \"invites\" as a list."));
    if (invites.toArray().size() > maxEmailsPerCall)
        throw siteError(400, QStringLiteral("At most %1 invitations are e-mailed at a time.").arg(maxEmailsPerCall));
    const QJsonValue project = body.value("projectId");
    const QString projectId = project.isString() ? project.toString() : QString();
    Transaction transaction(m_db);
    for (const QJsonValue &value : invites.toArray()) {
        const QJsonObject invite = value.toObject();
        const QJsonValue token = invite.value("token");
        QSqlQuery open;
        // An entry with a token is an invitation still to be accepted; one without is about
        // somebody who is already a project member. The continue at the end of this branch keeps
        // the first kind from also being handled as the second.
        if (token.isString()) {
            open = m_db.exec(QStringLiteral("SELECT i.id, i.email, i.workspace_id, i.project_id, w.name FROM workspace_invites i "
                                            "JOIN workspaces w ON w.id = i.workspace_id WHERE i.token = ? AND "
                                            "i.accepted_at IS NULL AND i.expires_at > ?"),
                             {token.toString(), Database::nowMicros()});
            if (!open.next())
                continue;
            const QString inviteProject = open.value(3).toString();
            // An invitation to a workspace needs its admin, and one that names a project needs
            // that project's manager. The right is checked against the stored invitation, not
            // against the projectId in the request.
            const bool administers = inviteProject.isEmpty()
                ? m_rules.workspaceRole(open.value(2).toString(), userId) == QLatin1String("admin")
                : m_rules.membership(inviteProject, userId).manager();
            if (!administers)
                continue;
            m_db.insertRow(Schema::known("outbox"), {{"to_email", open.value(1).toString()},
                                             {"subject", subjectLine(QStringLiteral("Join %1 on Vantoly").arg(open.value(4).toString()))},
                                             {"link", QStringLiteral("/join/") + token.toString()},
                                             {"invite_id", open.value(0).toString()},
                                             {"project_id", inviteProject.isEmpty() ? QVariant() : QVariant(inviteProject)},
                                             {"created_by", userId}});
            continue;
        }
        // Someone added to the project at once: told, by the address they signed up with.
        if (projectId.isEmpty() || !m_rules.membership(projectId, userId).manager())
            continue;
        // The address is trimmed and lower-cased before the comparison. The join on
        // project_members means that only people already on this project can be notified this way.
        open = m_db.exec(QStringLiteral("SELECT u.email, p.name FROM auth_users u JOIN project_members m ON m.user_id = u.id "
                                        "JOIN projects p ON p.id = m.project_id WHERE m.project_id = ? AND u.email = ?"),
                         {projectId, invite.value("email").toString().trimmed().toLower()});
        if (!open.next())
            continue;
        m_db.insertRow(Schema::known("outbox"), {{"to_email", open.value(0).toString()},
                                         {"subject", subjectLine(QStringLiteral("You're in %1 on Vantoly").arg(open.value(1).toString()))},
                                         {"project_id", projectId},
                                         {"created_by", userId}});
    }
    transaction.commit();
    // The rows have only been queued at this point, so the list of e-mailed addresses is empty.
    return HttpReply::json(200, compact({{"emailed", QJsonArray()}}));
}

// Someone outside the project gets the same 404 as for a project that doesn't exist; a member
// without the right to manage it gets 403.
HttpReply WebApi::deleteProject(const QString &projectId, const QString &userId)
{
    const AccessRules::Membership membership = m_rules.membership(projectId, userId);
    if (!membership.member)
        throw siteError(404, QStringLiteral("That project doesn't exist."));
    if (!membership.manager())
        throw siteError(403, QStringLiteral("Only the project's admins and PM can delete it."));
    Transaction transaction(m_db);
    m_db.deleteRow(Schema::known("projects"), {{"id", projectId}});
    transaction.commit();
    // Stored files go only after the commit. The other way round, a failed delete would leave a
    // project in the database whose files are gone.
    for (const char *bucket : {"project-files", "project-logos"})
        m_storage.removeFolder(QLatin1String(bucket), projectId);
    return HttpReply::empty(204);
}

} // namespace Server
