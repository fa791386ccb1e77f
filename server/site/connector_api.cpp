/*
 * Adds, checks and removes a project's connections to outside tools, working only on database
 * rows. add tests the request step by step, from fields and membership to provider and role, and
 * then writes the connection and its sealed secret in one transaction. act and remove both begin
 * with managed, which finds the connection and decides whether the caller may change it. A refusal
 * at any of these points is thrown as a siteError with its HTTP status, before anything is
 * written.
 */
#include "connector_api.h"

#include "access/access_rules.h"
#include "database/database.h"
#include "rest/json_text.h"
#include "rest/values.h"
#include "web_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace Server {

namespace {

//! What the server knows of each provider a client may add.
struct Provider
{
    QLatin1StringView id, name, auth;
    // A personal connection belongs to the member who adds it: add stores that user as owner_id,
    // and managed hides it from the others.
    bool personal = false;
};

constexpr Provider catalogue[] = {
    {QLatin1StringView("atlassian"), QLatin1StringView("Jira & Confluence"), QLatin1StringView("oauth")},
    {QLatin1StringView("figma"), QLatin1StringView("Figma"), QLatin1StringView("token")},
    {QLatin1StringView("figma-edit"), QLatin1StringView("Figma editing"), QLatin1StringView("none"), true},
    {QLatin1StringView("linear"), QLatin1StringView("Linear"), QLatin1StringView("oauth")},
    {QLatin1StringView("notion"), QLatin1StringView("Notion"), QLatin1StringView("oauth")},
    {QLatin1StringView("sentry"), QLatin1StringView("Sentry"), QLatin1StringView("oauth")},
    {QLatin1StringView("github"), QLatin1StringView("GitHub"), QLatin1StringView("app")},
    {QLatin1StringView("azdo"), QLatin1StringView("Azure DevOps"), QLatin1StringView("app")},
    {QLatin1StringView("gitlab"), QLatin1StringView("GitLab"), QLatin1StringView("app")},
};

// The pointer leads into the constant table and stays valid as long as the program runs. "custom"
// has no entry, so it gives null here just like an unknown id, and add has to tell the two apart.
const Provider *providerOf(const QString &id)
{
    for (const Provider &provider : catalogue) {
        if (provider.id == id)
            return &provider;
    }
    return nullptr;
}

//! A member that may be absent, or else must be text.
QString optionalText(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    if (!value.isUndefined() && !value.isNull() && !value.isString())
        throw siteError(400, QStringLiteral("\"%1\" must be text.").arg(QLatin1String(name)));
    // An absent or null member comes back as a null string, so callers only need to test for
    // empty.
    return value.toString();
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

const QString ConnectorApi::unreachable = QStringLiteral("Outside services can't be reached from the local server.");

ConnectorApi::ConnectorApi(Database &db, AccessRules &rules, SecretBox secrets)
    : m_db(db)
    , m_rules(rules)
    , m_secrets(std::move(secrets))
{
}

HttpReply ConnectorApi::add(const QJsonObject &body, const QString &userId)
{
    const QString projectId = requiredText(body, "projectId");
    const QString providerId = requiredText(body, "provider");
    // The site sends the browser back here after a sign-in: only to a project page of its own.
    if (!requiredText(body, "returnTo").startsWith(QLatin1String("/p/")))
        throw siteError(400, QStringLiteral("The return address must be a project page."));
    // A malformed id skips the lookup and ends in the same 404 as a project the caller doesn't
    // belong to, so the reply doesn't tell which of the two it was.
    const AccessRules::Membership membership =
        Values::isUuid(projectId) ? m_rules.membership(projectId, userId) : AccessRules::Membership{};
    if (!membership.member)
        throw siteError(404, QStringLiteral("That project doesn't exist."));

    const Provider *provider = providerOf(providerId);
    const bool custom = providerId == QLatin1String("custom");
    if (!provider && !custom)
        throw siteError(400, QStringLiteral("There's no connector of that kind."));
    // The flag picks the right that is needed: editors may add a personal tool, while a team
    // connection, custom servers included, takes a manager.
    const bool personal = provider && provider->personal;
    if (personal && !membership.editor())
        throw siteError(403, QStringLiteral("Only people who can edit this project connect tools for themselves."));
    if (!personal && !membership.manager())
        throw siteError(403, QStringLiteral("Project admins and the PM connect tools for the team."));

    // For a catalogue provider both values come from the table, and a "name" or "auth" in the body
    // is not read.
    QString name = provider ? QString(provider->name) : QString();
    QString auth = provider ? QString(provider->auth) : QString();
    QString serverUrl;
    if (custom) {
        name = optionalText(body, "name");
        serverUrl = optionalText(body, "serverUrl");
        auth = optionalText(body, "auth");
        if (name.trimmed().isEmpty())
            throw siteError(400, QStringLiteral("Give the server a name."));
        // Kept to show and to connect to from a hosted site; this server never contacts it.
        if (!isWebAddress(serverUrl))
            throw siteError(400, QStringLiteral("The server's address must be an http or https address."));
        if (auth != QLatin1String("oauth") && auth != QLatin1String("token") && auth != QLatin1String("none"))
            throw siteError(400, QStringLiteral("A server signs in with OAuth, a token or not at all."));
    }
    QJsonObject settings;
    if (const QString place = optionalText(body, "gitlabPlace"); !place.isEmpty())
        settings.insert("path", place);
    if (const QString project = optionalText(body, "azdoProject"); !project.isEmpty())
        settings.insert("project", project);
    // Only filled-in values are collected. When the object stays empty, no connector_secrets row
    // is written at all.
    QJsonObject secret;
    for (const char *key : {"token", "email"}) {
        if (const QString value = optionalText(body, key); !value.isEmpty())
            secret.insert(QLatin1String(key), value);
    }

    Transaction transaction(m_db);
    // The id isn't passed in but read from the row that insertRow returns, because the secret and
    // the reply both need it. A NULL owner_id marks a team connection, which is what managed tests
    // later. For a catalogue provider serverUrl is still a null string here, hence nonNull.
    const QString id = m_db.insertRow(Schema::known("project_connectors"),
                                      {{"project_id", projectId},
                                       {"provider", providerId},
                                       {"name", name},
                                       {"server_url", Values::nonNull(serverUrl)},
                                       {"auth", auth},
                                       {"status", "unreachable"},
                                       {"error", unreachable},
                                       {"tools", "[]"},
                                       {"settings", JsonText::compact(settings)},
                                       {"created_by", userId},
                                       {"owner_id", personal ? QVariant(userId) : QVariant()}})
                           .value("id")
                           .toString();
    if (!secret.isEmpty())
        m_db.insertRow(Schema::known("connector_secrets"),
                       {{"connector_id", id}, {"secret", m_secrets.seal(QJsonDocument(secret).toJson(QJsonDocument::Compact))}});
    transaction.commit();
    return HttpReply::json(201, QJsonDocument(QJsonObject{{"id", id}}).toJson(QJsonDocument::Compact));
}

// Returns the connection's row, so a caller needs no second read. The owner of a personal
// connection passes on membership alone; the manager test is for team connections.
QJsonObject ConnectorApi::managed(const QString &id, const QString &userId)
{
    const QJsonObject row = Values::isUuid(id) ? m_db.rowJson(Schema::known("project_connectors"), {{"id", id}}) : QJsonObject();
    const AccessRules::Membership membership = row.isEmpty()
        ? AccessRules::Membership{}
        : m_rules.membership(row.value("project_id").toString(), userId);
    const QJsonValue owner = row.value("owner_id");
    // Another member's own connection is as unknown to the caller as one that never existed.
    if (!membership.member || (!owner.isNull() && owner.toString() != userId))
        throw siteError(404, QStringLiteral("That connection doesn't exist."));
    // This comes after the 404 test, so a 403 reaches only members, who may know that the team
    // connection exists.
    if (owner.isNull() && !membership.manager())
        throw siteError(403, QStringLiteral("Only the project's admins and PM can change team connections."));
    return row;
}

HttpReply ConnectorApi::act(const QString &id, const QJsonObject &body, const QString &userId)
{
    // Called for its checks alone. Running it before the action is read means a caller without
    // access gets the 404 whatever the body holds.
    managed(id, userId);
    const QString action = requiredText(body, "action");
    if (action == QLatin1String("reconnect"))
        throw siteError(503, QStringLiteral("Signing in to outside tools isn't possible on the local server."));
    if (action != QLatin1String("check"))
        throw siteError(400, QStringLiteral("A connection can be signed in to again or checked."));
    // The check itself succeeds with status 200; its outcome stands in "ok" and "error".
    return HttpReply::json(200, QJsonDocument(QJsonObject{{"ok", false}, {"tools", 0}, {"error", unreachable}})
                                    .toJson(QJsonDocument::Compact));
}

HttpReply ConnectorApi::remove(const QString &id, const QString &userId)
{
    const QJsonObject row = managed(id, userId);
    const QString projectId = row.value("project_id").toString();
    Transaction transaction(m_db);
    // The update below is keyed by project alone, so this test is what keeps a link to a different
    // connector from being cleared.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM project_code WHERE project_id = ? AND connector_id = ?"), {projectId, id})
             .isNull())
        m_db.updateRow(Schema::known("project_code"), {{"project_id", projectId}}, {{"connector_id", QVariant()}});
    // The rows that refer to the connection are dealt with before the connection itself is
    // deleted, all in one transaction.
    m_db.exec(QStringLiteral("DELETE FROM connector_secrets WHERE connector_id = ?"), {id});
    m_db.deleteRow(Schema::known("project_connectors"), {{"id", id}});
    transaction.commit();
    return HttpReply::empty(204);
}

} // namespace Server
