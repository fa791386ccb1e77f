#pragma once

#include "http/http_server.h"
#include "secret_box.h"

#include <QJsonObject>
#include <QString>

namespace Server {

class AccessRules;
class Database;

//! The web API's project connections (`api/connectors`). Nothing outside this machine is
//! contacted: a connection is recorded as unreachable and says so, and a posted token is
//! kept sealed in `connector_secrets`, never in a row, a reply or a log line.
class ConnectorApi
{
public:
    //! The error every recorded connection and every check carries.
    static const QString unreachable;

    ConnectorApi(Database &db, AccessRules &rules, SecretBox secrets);

    //! POST `api/connectors`: 201 `{"id"}`.
    HttpReply add(const QJsonObject &body, const QString &userId);
    //! POST `api/connectors/<id>` with `action` "reconnect" or "check".
    HttpReply act(const QString &id, const QJsonObject &body, const QString &userId);
    //! DELETE `api/connectors/<id>`: the row, its secret and the coding settings' link to it.
    HttpReply remove(const QString &id, const QString &userId);

private:
    //! The connection \a id as the caller may change it; 404 when the caller can't see it,
    //! 403 when they may see but not manage it.
    QJsonObject managed(const QString &id, const QString &userId);

    Database &m_db;
    AccessRules &m_rules;
    SecretBox m_secrets;
};

} // namespace Server
