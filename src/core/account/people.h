#pragma once

#include "core/account/roles.h"
#include "core/backend/writes_payloads.h"
#include "core/rows/account_rows.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace Hosted {
class Client;
}

//! Membership of projects and workspaces, invitations and joining: each write makes its
//! one backend request and returns; none touches the account or a project model, so the
//! caller reloads what it shows. Errors of the backend reach the caller unchanged. Main
//! thread.
namespace People {

//! An invitation to a workspace nobody has accepted yet.
struct PendingInvite
{
    QString id;
    QString email;
    std::optional<QString> token;
    QString created_at; //!< as the backend sent it

    static PendingInvite fromJson(const QJsonValue &value);
    friend bool operator==(const PendingInvite &, const PendingInvite &) = default;
};

//! A workspace the signed-in user may join.
struct Joinable
{
    QString workspace_id;
    QString name;
    QString color;
    std::optional<QString> logo_path;
    qint64 members = 0;
    std::optional<QString> invited_by;
    QString via; //!< "invite" when an invitation waits; anything else: open to the user's domain

    static Joinable fromJson(const QJsonValue &value);
    //! The logo in the bucket "workspace-logos"; none without a path.
    std::optional<QUrl> logo() const;
    friend bool operator==(const Joinable &, const Joinable &) = default;
};

// Projects. Roles are written each once, in the fixed order.
QCoro::Task<> setRoles(Hosted::Client &client, QString projectId, QString personId, QList<Role> roles);
QCoro::Task<> setAdmin(Hosted::Client &client, QString projectId, QString personId, bool admin);
//! Adds the person, or overwrites the roles and admin flag of an existing membership.
QCoro::Task<> add(Hosted::Client &client, QString projectId, QString personId, QList<Role> roles, bool admin);
QCoro::Task<> remove(Hosted::Client &client, QString projectId, QString personId);
//! Writes cleanedName(\a name) and, when given, cutDescription(\a description) (untrimmed);
//! without one the stored description stays.
QCoro::Task<> renameProject(Hosted::Client &client, QString projectId, QString name,
                            std::optional<QString> description);
//! DELETE "api/projects/<id>"; throws Writes::Failure with Backend::siteError() for a
//! status other than 2xx.
QCoro::Task<> deleteProject(QString projectId);

// Workspaces.
QCoro::Task<> renameWorkspace(Hosted::Client &client, QString workspaceId, QString name);
//! Opens the workspace to \a domain as given, or closes it (an explicit null) without one.
QCoro::Task<> setDomain(Hosted::Client &client, QString workspaceId, std::optional<QString> domain);
//! Writes the workspace role "admin" or "member".
QCoro::Task<> setWorkspaceRole(Hosted::Client &client, QString workspaceId, QString personId, bool admin);
QCoro::Task<> removeFromWorkspace(Hosted::Client &client, QString workspaceId, QString personId);
//! The open invitations of the workspace, newest first.
QCoro::Task<QList<PendingInvite>> pendingInvites(Hosted::Client &client, QString workspaceId);
QCoro::Task<> cancelInvite(Hosted::Client &client, QString inviteId);

// Invitations and joining.
//! Invites \a email to \a project with \a roles and has the site e-mail the invitation
//! when a token was issued or the person was added. Throws Writes::Failure for a project
//! outside any workspace (sending nothing) and for an empty reply.
QCoro::Task<Writes::Invited> invite(Hosted::Client &client, QString email, Project project, QList<Role> roles);
QCoro::Task<QList<Joinable>> joinable(Hosted::Client &client);
QCoro::Task<> join(Hosted::Client &client, QString workspaceId);
//! Accepts the invitation of \a token; returns the id of the workspace joined.
QCoro::Task<QString> accept(Hosted::Client &client, QString token);
//! The server's preview of the invitation of \a token: its row, or null when no
//! invitation has that token.
QCoro::Task<QJsonValue> invitePreview(Hosted::Client &client, QString token);

} // namespace People
