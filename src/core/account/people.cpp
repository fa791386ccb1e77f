/*
 * Carries out the changes to project and workspace membership, invitations, names and domains.
 * Most functions build a Query, narrow it to the rows meant and pass it to write(), or name a
 * server function for call() or acceptWith(); these helpers do the waiting. deleteProject() and
 * the mails of invite() go through Writes instead of the client. The client is held by reference,
 * so it must outlive every task returned here.
 */
#include "core/account/people.h"

#include "core/account/address_rules.h"
#include "core/account/initials.h"
#include "core/backend/storage_addresses.h"
#include "core/backend/writes.h"
#include "core/rows/json_fields.h"
#include "platform/hosted/client.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using Hosted::Query;

namespace People {

namespace {

// The order in the array is the one sortRoles() gives, not the caller's.
QJsonArray wireRoles(const QList<Role> &roles)
{
    QJsonArray result;
    for (Role role : sortRoles(roles))
        result.append(wireValue(role));
    return result;
}

//! Filters on the membership of \a personId in the project.
Query &ofMember(Query &query, const QString &projectId, const QString &personId)
{
    // Both filters are needed to reach a single membership: without the project, a change would
    // address the person's rows in other projects too, and without the person, everyone in the
    // project.
    return query.eq(QStringLiteral("project_id"), projectId).eq(QStringLiteral("user_id"), personId);
}

Query &ofWorkspaceMember(Query &query, const QString &workspaceId, const QString &personId)
{
    return query.eq(QStringLiteral("workspace_id"), workspaceId).eq(QStringLiteral("user_id"), personId);
}

// The query is taken by value so that it lives in the coroutine. The callers are plain functions
// that return the task at once, and their local queries are gone before the reply arrives. The
// reply is dropped; what execute() throws reaches whoever awaits the task.
QCoro::Task<> write(Hosted::Client &client, Query query)
{
    co_await client.execute(std::move(query));
}

QCoro::Task<> call(Hosted::Client &client, QString function, QJsonObject arguments)
{
    co_await client.rpc(std::move(function), std::move(arguments));
}

QCoro::Task<QString> acceptWith(Hosted::Client &client, QJsonObject arguments)
{
    const QJsonValue reply = co_await client.rpc(QStringLiteral("accept_invite"), std::move(arguments));
    // toString() would turn a reply of another type into an empty id, which the caller could not
    // tell from a real answer.
    if (!reply.isString())
        throw Json::DecodeError("the accepted invitation names no workspace");
    co_return reply.toString();
}

//! The parameters of invite_people for one address to a project.
QJsonObject projectInvite(const QString &workspaceId, const QString &email, const QString &projectId,
                          const QList<Role> &roles)
{
    // The function takes a list of addresses, so the single one is wrapped in an array.
    return {{QStringLiteral("w"), workspaceId},
            {QStringLiteral("emails"), QJsonArray{email}},
            {QStringLiteral("project"), projectId},
            {QStringLiteral("roles"), wireRoles(roles)}};
}

} // namespace

PendingInvite PendingInvite::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "invitation");
    // The values fill the struct by position, so their order here has to follow its declaration.
    return {fields.text("id"), fields.text("email"), fields.optionalText("token"), fields.text("created_at")};
}

Joinable Joinable::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "joinable workspace");
    return {fields.text("workspace_id"),  fields.text("name"),          fields.text("color"),
            fields.optionalText("logo_path"), fields.integer("members"), fields.optionalText("invited_by"),
            fields.text("via")};
}

std::optional<QUrl> Joinable::logo() const
{
    return Backend::workspaceLogo(logo_path);
}

QCoro::Task<> setRoles(Hosted::Client &client, QString projectId, QString personId, QList<Role> roles)
{
    Query query(QStringLiteral("project_members"));
    // The whole list is replaced: a role the person had and that is missing from roles is lost.
    query.update({{QStringLiteral("roles"), wireRoles(roles)}}).select();
    return write(client, ofMember(query, projectId, personId));
}

QCoro::Task<> setAdmin(Hosted::Client &client, QString projectId, QString personId, bool admin)
{
    Query query(QStringLiteral("project_members"));
    // Only the flag is written; the person's roles stay as they are.
    query.update({{QStringLiteral("is_admin"), admin}}).select();
    return write(client, ofMember(query, projectId, personId));
}

QCoro::Task<> add(Hosted::Client &client, QString projectId, QString personId, QList<Role> roles, bool admin)
{
    const QJsonObject row{{QStringLiteral("project_id"), projectId},
                          {QStringLiteral("user_id"), personId},
                          {QStringLiteral("roles"), wireRoles(roles)},
                          {QStringLiteral("is_admin"), admin}};
    // The conflict key is the pair of project and person, so adding someone who is already a
    // member overwrites the roles and the flag of their row instead of making a second one.
    return write(client,
                 std::move(Query(QStringLiteral("project_members")).upsert(row, QStringLiteral("project_id,user_id")).select()));
}

QCoro::Task<> remove(Hosted::Client &client, QString projectId, QString personId)
{
    Query query(QStringLiteral("project_members"));
    query.remove().select();
    // ofMember() runs before write() starts, so the deletion is never sent without its filters.
    return write(client, ofMember(query, projectId, personId));
}

QCoro::Task<> renameProject(Hosted::Client &client, QString projectId, QString name, std::optional<QString> description)
{
    QJsonObject values{{QStringLiteral("name"), cleanedName(name)}};
    // Without a description the column is left out of the update and keeps its value, while an
    // empty description is written and clears the text.
    if (description)
        values.insert(QStringLiteral("description"), cutDescription(*description));
    return write(client,
                 std::move(Query(QStringLiteral("projects")).update(values).eq(QStringLiteral("id"), projectId).select()));
}

QCoro::Task<> deleteProject(QString projectId)
{
    const QString path = QStringLiteral("api/projects/") + projectId;
    const QByteArray method("DELETE");
    // This function waits itself, unlike its neighbours, because the reply still has to go through
    // successBody(). The path and the method are locals of the coroutine and so last through the
    // wait.
    const Writes::SiteReply reply = co_await Writes::exchange(method, path, {}, {}, {});
    Writes::successBody(reply);
}

QCoro::Task<> renameWorkspace(Hosted::Client &client, QString workspaceId, QString name)
{
    return write(client, std::move(Query(QStringLiteral("workspaces"))
                                 .update({{QStringLiteral("name"), cleanedName(name)}})
                                 .eq(QStringLiteral("id"), workspaceId)
                                 .select()));
}

QCoro::Task<> setDomain(Hosted::Client &client, QString workspaceId, std::optional<QString> domain)
{
    // The key is always written: null clears the column.
    const QJsonObject values{{QStringLiteral("allowed_domain"), Json::orNull(domain)}};
    return write(client,
                 std::move(Query(QStringLiteral("workspaces")).update(values).eq(QStringLiteral("id"), workspaceId).select()));
}

QCoro::Task<> setWorkspaceRole(Hosted::Client &client, QString workspaceId, QString personId, bool admin)
{
    Query query(QStringLiteral("workspace_members"));
    // Account::isAdmin() compares with exactly "admin", so the spelling here has to stay the same.
    query.update({{QStringLiteral("role"), admin ? QStringLiteral("admin") : QStringLiteral("member")}}).select();
    return write(client, ofWorkspaceMember(query, workspaceId, personId));
}

QCoro::Task<> removeFromWorkspace(Hosted::Client &client, QString workspaceId, QString personId)
{
    Query query(QStringLiteral("workspace_members"));
    query.remove().select();
    return write(client, ofWorkspaceMember(query, workspaceId, personId));
}

QCoro::Task<QList<PendingInvite>> pendingInvites(Hosted::Client &client, QString workspaceId)
{
    Query query(QStringLiteral("workspace_invites"));
    // The columns are the ones PendingInvite::fromJson() reads; a field added there has to be
    // selected here as well. An invitation counts as pending while its accepted_at is null, and
    // the newest comes first.
    query.select(QStringLiteral("id,email,token,created_at"))
        .eq(QStringLiteral("workspace_id"), workspaceId)
        .is(QStringLiteral("accepted_at"), Query::Is::Null)
        .order(QStringLiteral("created_at"), Query::Direction::Descending, Query::Nulls::Last);
    const QJsonArray rows = co_await client.execute(std::move(query));
    co_return Json::decodeList<PendingInvite>(rows);
}

QCoro::Task<> cancelInvite(Hosted::Client &client, QString inviteId)
{
    // The row is deleted outright, so the invitation also disappears from pendingInvites().
    return write(client,
                 std::move(Query(QStringLiteral("workspace_invites")).remove().eq(QStringLiteral("id"), inviteId).select()));
}

QCoro::Task<Writes::Invited> invite(Hosted::Client &client, QString email, Project project, QList<Role> roles)
{
    // Checked before anything is sent, because the server function needs a workspace id; the
    // exception surfaces when the task is awaited.
    if (!project.workspaceId)
        throw Writes::Failure(QCoreApplication::translate("People", "This project isn't in a workspace."));
    const QJsonObject params = projectInvite(*project.workspaceId, email, project.id, roles);
    const QJsonValue reply = co_await client.rpc(QStringLiteral("invite_people"), params);
    if (!reply.isArray())
        throw Json::DecodeError("the invitation reply is not a list");
    const QList<Writes::InviteRow> rows = Json::decodeList<Writes::InviteRow>(reply.toArray());
    // One address was sent, so an empty list means that it was not taken as an address.
    if (rows.isEmpty())
        throw Writes::Failure(QCoreApplication::translate("People", "Enter a valid email address."));
    const Writes::InviteRow &row = rows.first();
    QSet<QString> emailed;
    // A mail goes out when there is a token to send or when the person was added directly, in
    // which case the token may be none. For any other status emailed stays empty, and outcomes()
    // learns that nothing was mailed.
    if (row.token || row.status == QLatin1String("added")) {
        Writes::EmailBody body;
        body.invites.append(Writes::EmailBody::Invite{row.email, row.token});
        body.projectId = project.id;
        emailed = co_await Writes::emailInvites(body);
    }
    // Only the row of the one address is passed on, even if the reply held more; the check for an
    // empty list above makes first(1) valid.
    co_return Writes::outcomes(rows.first(1), emailed).first();
}

QCoro::Task<QList<Joinable>> joinable(Hosted::Client &client)
{
    const QJsonValue reply = co_await client.rpc(QStringLiteral("joinable_workspaces"));
    // toArray() would make an empty list of a wrong reply, and that would look like having no
    // workspace to join.
    if (!reply.isArray())
        throw Json::DecodeError("the joinable workspaces are not a list");
    co_return Json::decodeList<Joinable>(reply.toArray());
}

QCoro::Task<> join(Hosted::Client &client, QString workspaceId)
{
    return call(client, QStringLiteral("join_workspace"), {{QStringLiteral("w"), workspaceId}});
}

QCoro::Task<QString> accept(Hosted::Client &client, QString token)
{
    return acceptWith(client, {{QStringLiteral("invite_token"), token}});
}

QCoro::Task<QJsonValue> invitePreview(Hosted::Client &client, QString token)
{
    const QJsonObject arguments{{QStringLiteral("invite_token"), token}};
    const QJsonValue reply = co_await client.rpc(QStringLiteral("invite_preview"), arguments);
    // Here a reply that is not a list is treated like an empty one, in contrast to joinable():
    // both give a null value, which callers have to expect. Otherwise the first row is returned
    // undecoded.
    const QJsonArray rows = reply.toArray();
    co_return rows.isEmpty() ? QJsonValue() : rows.first();
}

} // namespace People
