/*
 * Answers the requests that start a coding session, steer it, set up coding for a project and list
 * a connection's repositories. A handler first settles whether the user may act, then checks the
 * rest of the request, and only then writes or calls the runner; a refusal is thrown as a
 * siteError with its HTTP status. The settings row ties the calls together: a session can start
 * only while that row is enabled, and disabling it stops the project's live sessions. Writes and
 * runner calls sit inside a transaction that is committed last.
 */
#include "code_api.h"

#include "access/access_rules.h"
#include "code_runner.h"
#include "database/database.h"
#include "rest/values.h"
#include "site/web_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>

namespace Server {

namespace {

constexpr qsizetype maxMessage = 10'000;
// The least time between two messages to one session.
constexpr qint64 messageGapMicros = 1'000'000;

HttpReply reply(const char *key, const QJsonObject &row)
{
    return HttpReply::json(200, QJsonDocument(QJsonObject{{QLatin1String(key), row}}).toJson(QJsonDocument::Compact));
}

//! The member \a name: absent or null gives a null string; anything but text is refused.
QString nullableText(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw siteError(400, QStringLiteral("\"%1\" must be text or null.").arg(QLatin1String(name)));
    return value.toString();
}

//! The `owner/name` entries of a connection's `repos` setting, in order.
QStringList listedRepos(const QJsonObject &connector)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QString listed = connector.value("settings").toObject().value("repos").toString();
    QStringList repos;
    for (const QString &piece : listed.split(separators, Qt::SkipEmptyParts)) {
        // Pieces that aren't owner/name are skipped without an error, so "docs, team/app" yields
        // just team/app.
        if (CodeApi::isRepoName(piece))
            repos.append(piece);
    }
    return repos;
}

} // namespace

CodeApi::CodeApi(Database &db, AccessRules &rules, CodeRunner &runner)
    : m_db(db)
    , m_rules(rules)
    , m_runner(runner)
{
}

bool CodeApi::isRepoName(const QString &text)
{
    static const QRegularExpression repo(QStringLiteral("^[\\w.-]+/[\\w.-]+$"));
    // The pattern allows exactly one slash, so a nested path such as group/sub/app is refused. A
    // leading dash is refused too, which keeps the name from looking like a command-line option.
    return repo.match(text).hasMatch() && !text.startsWith(u'-') && !text.startsWith(u'.');
}

bool CodeApi::isRefName(const QString &text)
{
    // The rules of `git check-ref-format --branch`.
    static const QRegularExpression forbidden(QStringLiteral("[\\x00-\\x20\\x7f~^:?*\\[\\\\]|\\.\\.|@\\{|//"));
    if (text.isEmpty() || text == QLatin1String("@") || text.startsWith(u'-') || text.startsWith(u'/')
        || text.endsWith(u'/') || text.endsWith(u'.') || forbidden.match(text).hasMatch())
        return false;
    // These two rules hold for each part between slashes, not just for the whole name:
    // "feature/.tmp" and "a.lock/b" are both refused.
    for (const QString &part : text.split(u'/')) {
        if (part.startsWith(u'.') || part.endsWith(QLatin1String(".lock")))
            return false;
    }
    return true;
}

QString CodeApi::branchOf(const QString &key, const QString &title)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    // Key AB-12 with the title "Add: Log-in!" becomes "add-log-in-" here and ends the branch name
    // as AB-12-add-log-in. Characters outside a-z and 0-9 collapse into single hyphens, so a title
    // written wholly in another script leaves no slug and the branch carries the key alone.
    QString slug = title.toLower().replace(outside, QStringLiteral("-")).left(40);
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    // Trimming comes after the cut to 40 characters, since the cut can itself leave a hyphen at
    // the end.
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return QStringLiteral("vantoly/") + key + (slug.isEmpty() ? QString() : u'-' + slug);
}

HttpReply CodeApi::start(const QJsonObject &body, const QString &userId)
{
    const QString projectId = requiredText(body, "projectId");
    // A malformed id skips the lookup and ends in the same 404 as a project the user isn't a
    // member of, so the answer doesn't reveal which projects exist.
    const AccessRules::Membership membership =
        Values::isUuid(projectId) ? m_rules.membership(projectId, userId) : AccessRules::Membership{};
    if (!membership.member)
        throw siteError(404, QStringLiteral("That project doesn't exist."));
    // Being a project admin isn't enough here, unlike in the settings handler; one of these two
    // roles is required.
    if (!membership.roles.contains(QLatin1String("developer")) && !membership.roles.contains(QLatin1String("tech-lead")))
        throw siteError(403, QStringLiteral("Only developers and the tech lead can have Vantoly build a story."));
    const QJsonObject settings = m_db.rowJson(Schema::known("project_code"), {{"project_id", projectId}});
    // A project without a settings row reads as switched off.
    if (!settings.value("enabled").toBool())
        throw siteError(409, QStringLiteral("Coding is switched off in this project."));
    const QJsonValue cap = body.value("cap");
    // Comparing the number with its integer form rejects fractions: 150.5 is refused, 99 is too
    // low and 100 passes.
    if (!cap.isDouble() || cap.toDouble() != double(cap.toInteger()) || cap.toInteger() < 100)
        throw siteError(400, QStringLiteral("The credit limit must be a whole number of at least 100."));
    const QString fileId = requiredText(body, "fileId");
    // Runs of whitespace, line breaks included, become single spaces before the cut, so the title
    // that also feeds the branch name is one line.
    const QString title = requiredText(body, "title").simplified().left(200);
    // Matching on the project as well as the file keeps a story of another project from being
    // started through this one.
    QSqlQuery story = m_db.exec(QStringLiteral("SELECT json_extract(story, '$.key') FROM files WHERE project_id = ? AND id = ? "
                                               "AND story IS NOT NULL"),
                                {projectId, fileId});
    const QString key = story.next() ? story.value(0).toString() : QString();
    story.finish();
    // Covers an unknown file, a file that isn't a story, and a story without a key.
    if (key.isEmpty())
        throw siteError(400, QStringLiteral("That isn't a story of this project."));
    // A null scalar means no row matched, so any live session for the same story blocks a second
    // one. Finished sessions don't count.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM code_sessions WHERE project_id = ? AND file_id = ? AND status IN ")
                         + CodeRunner::liveSqlList(),
                     {projectId, fileId})
             .isNull())
        throw siteError(409, QStringLiteral("Vantoly is already building this story."));

    Transaction transaction(m_db);
    // The repository is taken from the project's settings, not from the request, so the caller
    // can't choose another one.
    const QJsonObject session = m_runner.create({{"project_id", projectId},
                                                 {"file_id", fileId},
                                                 {"story_key", key},
                                                 {"title", title},
                                                 {"requested_by", userId},
                                                 {"branch", branchOf(key, title)},
                                                 {"repo", settings.value("repo")},
                                                 {"cap_credits", cap.toInteger()}});
    transaction.commit();
    return reply("session", session);
}

HttpReply CodeApi::say(const QString &sessionId, const QJsonObject &body, const QString &userId)
{
    // A malformed id gives an empty session, which then fails the membership check exactly as an
    // unknown one does.
    const QJsonObject session = Values::isUuid(sessionId) ? m_db.rowJson(Schema::known("code_sessions"), {{"id", sessionId}}) : QJsonObject();
    const AccessRules::Membership membership = session.isEmpty()
        ? AccessRules::Membership{}
        : m_rules.membership(session.value("project_id").toString(), userId);
    if (!membership.member)
        throw siteError(404, QStringLiteral("That session doesn't exist."));
    // Having started the session doesn't help someone who has since left the project, because
    // membership was checked first.
    if (session.value("requested_by").toString() != userId && !membership.roles.contains(QLatin1String("tech-lead")))
        throw siteError(403, QStringLiteral("Only the person who started this session or the tech lead can steer it."));
    const QString kind = requiredText(body, "kind");
    const QJsonValue textValue = body.value("text");
    if (!textValue.isString())
        throw siteError(400, QStringLiteral("The request needs \"text\" as text."));
    const QString text = textValue.toString().trimmed();
    // The length is measured after trimming, so surrounding whitespace doesn't count towards the
    // limit.
    if (text.size() > maxMessage)
        throw siteError(400, QStringLiteral("That message is too long."));
    // A stop may carry empty text, but the member must still be present as a string.
    if (kind != QLatin1String("stop") && text.isEmpty())
        throw siteError(400, QStringLiteral("Write something first."));
    // A stop always gets through; anything else waits its turn.
    const QVariant last = m_db.scalar(QStringLiteral("SELECT max(created_at) FROM code_messages WHERE session_id = ?"), {sessionId});
    // The gap is counted per session, not per sender: after a message at 5.0 s, another at 5.4 s
    // gets a 429 and one at 6.0 s goes through. An earlier stop also counts as the last message.
    if (kind != QLatin1String("stop") && !last.isNull() && Database::nowMicros() - last.toLongLong() < messageGapMicros)
        throw siteError(429, QStringLiteral("Wait a moment before the next message."));

    // An unknown kind is refused only in the last branch below, before anything has been written.
    Transaction transaction(m_db);
    QJsonObject row;
    if (kind == QLatin1String("stop"))
        row = m_runner.stop(session, QStringLiteral("Stopped."));
    else if (kind == QLatin1String("answer"))
        row = m_runner.answer(session, text);
    else if (kind == QLatin1String("instruction"))
        row = m_runner.instruct(session, text);
    else
        throw siteError(400, QStringLiteral("A session takes an instruction, an answer or a stop."));
    // The message is stored only after the runner has returned, so one it refuses by throwing
    // leaves no row. These rows are what the gap check reads on the next call.
    m_db.insertRow(Schema::known("code_messages"), {{"project_id", session.value("project_id").toString()},
                                            {"session_id", sessionId},
                                            {"kind", kind},
                                            {"text", Values::nonNull(text)},
                                            {"sent_by", userId}});
    transaction.commit();
    return reply("session", row);
}

HttpReply CodeApi::settings(const QJsonObject &body, const QString &userId)
{
    const QString projectId = requiredText(body, "projectId");
    const AccessRules::Membership membership =
        Values::isUuid(projectId) ? m_rules.membership(projectId, userId) : AccessRules::Membership{};
    if (!membership.member)
        throw siteError(404, QStringLiteral("That project doesn't exist."));
    // Developers may start sessions but can't change this setup unless they also hold one of these
    // positions.
    if (!membership.admin && !membership.roles.contains(QLatin1String("pm"))
        && !membership.roles.contains(QLatin1String("tech-lead")))
        throw siteError(403, QStringLiteral("Only the project's admins, the PM and the tech lead set up coding."));
    const QJsonValue enabledValue = body.value("enabled");
    if (!enabledValue.isBool())
        throw siteError(400, QStringLiteral("The request needs \"enabled\" as true or false."));
    const bool enabled = enabledValue.toBool();
    const QString connectorId = nullableText(body, "connectorId");
    const QString repo = nullableText(body, "repo");
    const QString baseBranch = nullableText(body, "baseBranch");
    const QString size = requiredText(body, "size");
    if (!connectorId.isNull()) {
        const QJsonObject connector =
            Values::isUuid(connectorId) ? m_db.rowJson(Schema::known("project_connectors"), {{"id", connectorId}}) : QJsonObject();
        const QString provider = connector.value("provider").toString();
        // The connection must belong to this project and have no personal owner, since the whole
        // project's sessions depend on it. An unknown connection fails the first test, because its
        // project id reads as empty.
        if (connector.value("project_id").toString() != projectId || !connector.value("owner_id").isNull()
            || (provider != QLatin1String("github") && provider != QLatin1String("gitlab") && provider != QLatin1String("azdo")))
            throw siteError(400, QStringLiteral("That connection can't hold the project's repository."));
    }
    if (!repo.isNull() && !isRepoName(repo))
        throw siteError(400, QStringLiteral("Write the repository as owner/name."));
    if (!baseBranch.isNull() && !isRefName(baseBranch))
        throw siteError(400, QStringLiteral("That isn't a branch name git accepts."));
    if (size != QLatin1String("small") && size != QLatin1String("medium") && size != QLatin1String("large"))
        throw siteError(400, QStringLiteral("There's no dev box of that size."));
    // The base branch may stay null even when coding is enabled. The checks above apply when
    // switching off as well, so that request also needs a valid size.
    if (enabled && (connectorId.isNull() || repo.isNull()))
        throw siteError(400, QStringLiteral("Coding needs a repository connection and a repository."));

    Transaction transaction(m_db);
    const QJsonObject before = m_db.rowJson(Schema::known("project_code"), {{"project_id", projectId}});
    // A save replaces the whole setup: leaving the connection, repository or base branch out of
    // the request stores NULL over the earlier value. The box state goes back to "off" on every
    // save, even if nothing else changed.
    const SqlRow values{{"enabled", enabled},
                        {"connector_id", connectorId.isNull() ? QVariant() : QVariant(connectorId)},
                        {"repo", repo.isNull() ? QVariant() : QVariant(repo)},
                        {"base_branch", baseBranch.isNull() ? QVariant() : QVariant(baseBranch)},
                        {"box_size", size},
                        {"box_state", "off"},
                        {"updated_by", userId},
                        {"updated_at", Database::nowMicros()}};
    // The first save for a project inserts its row, and later ones update it. The project id is
    // added only for the insert, as the update already selects by it.
    if (before.isEmpty()) {
        SqlRow row = values;
        row.insert("project_id", projectId);
        m_db.insertRow(Schema::known("project_code"), row);
    } else {
        m_db.updateRow(Schema::known("project_code"), {{"project_id", projectId}}, values);
    }
    if (!enabled) {
        QSqlQuery live = m_db.exec(QStringLiteral("SELECT id FROM code_sessions WHERE project_id = ? AND status IN ")
                                       + CodeRunner::liveSqlList(),
                                   {projectId});
        // The ids are collected and the query finished before any session is stopped, so no select
        // on the sessions table is still open while the runner works on them.
        QStringList ids;
        while (live.next())
            ids.append(live.value(0).toString());
        live.finish();
        // Each session is read again by id, because the runner takes the full row. The stops come
        // before the commit that also makes the switch-off final.
        for (const QString &id : std::as_const(ids))
            m_runner.stop(m_db.rowJson(Schema::known("code_sessions"), {{"id", id}}), QStringLiteral("Stopped: coding was switched off."));
    }
    transaction.commit();
    // Read back from the database, so the reply shows the stored row rather than the request's
    // values.
    return reply("settings", m_db.rowJson(Schema::known("project_code"), {{"project_id", projectId}}));
}

HttpReply CodeApi::repos(const QString &connectorId, const QString &userId)
{
    const QJsonObject connector =
        Values::isUuid(connectorId) ? m_db.rowJson(Schema::known("project_connectors"), {{"id", connectorId}}) : QJsonObject();
    const AccessRules::Membership membership = connector.isEmpty()
        ? AccessRules::Membership{}
        : m_rules.membership(connector.value("project_id").toString(), userId);
    const QJsonValue owner = connector.value("owner_id");
    // A personal connection is visible to its owner alone; other members get the same 404 as for
    // an unknown id. For an unknown id the owner is undefined rather than null, but the membership
    // test has already refused it.
    if (!membership.member || (!owner.isNull() && owner.toString() != userId))
        throw siteError(404, QStringLiteral("That connection doesn't exist."));
    const QStringList repos = listedRepos(connector);
    // The list comes from the connection's own settings text and no provider is asked, so a
    // connection without any valid entry is answered with 503 instead of an empty list.
    if (repos.isEmpty())
        throw siteError(503, QStringLiteral("Repositories can't be listed on the local server."));
    return HttpReply::json(200, QJsonDocument(QJsonObject{{"repos", QJsonArray::fromStringList(repos)}}).toJson(QJsonDocument::Compact));
}

} // namespace Server
