#pragma once

#include "auth/auth_service.h"

#include <QJsonObject>
#include <QJsonValue>

#include <chrono>
#include <optional>

namespace Server {

class AccessRules;
class Database;

//! The functions of `/rest/v1/rpc/<name>`, each checked against the caller.
//! Runs inside the caller's transaction.
class RpcFunctions
{
public:
    RpcFunctions(Database &db, AccessRules &rules);

    //! The function's result; no value for a void function. Throws HttpError
    //! (404 PGRST202 unknown function, 400 P0001 refusals).
    std::optional<QJsonValue> call(const QString &name, const QJsonObject &args, const Caller &caller);

    //! The most addresses one invite_people call takes.
    static constexpr qsizetype maxInvitesPerCall = 50;

    //! How long an invitation can be previewed, accepted and offered after it was made.
    static constexpr std::chrono::days inviteLifetime{14};

    //! When an invitation made now stops working (microseconds).
    static qint64 expiryOfNew();

    //! A URL-safe random text of 43 characters.
    static QString randomToken();
    //! A slug of \a name unique in \a table's `slug` column (within \a workspaceId when given).
    QString uniqueSlug(const QString &table, const QString &name, const QString &workspaceId = {});

private:
    QJsonValue createWorkspace(const QJsonObject &args, const Caller &caller);
    QJsonValue invitePeople(const QJsonObject &args, const Caller &caller);
    QJsonValue joinableWorkspaces(const Caller &caller);
    void joinWorkspace(const QJsonObject &args, const Caller &caller);
    QJsonValue acceptInvite(const QJsonObject &args, const Caller &caller);
    QJsonValue invitePreview(const QJsonObject &args);

    //! Adds the caller to the invitation's workspace (and project), marking it accepted.
    QString accept(const QString &inviteId, const Caller &caller);
    void addWorkspaceMember(const QString &workspaceId, const QString &userId, const QString &role);
    void addProjectMember(const QString &projectId, const QString &userId, const QJsonArray &roles);
    QString userIdByEmail(const QString &email);

    Database &m_db;
    AccessRules &m_rules;
};

} // namespace Server
