#pragma once

#include "http/http_server.h"

#include <QJsonObject>
#include <QString>

namespace Server {

class AccessRules;
class Database;
class Jwt;
class LocalAgent;
class RpcFunctions;
class StorageService;

//! The product's web API at the site address (`/api/…`). Every endpoint needs the
//! backend's access token as bearer; failures answer `{"error": "<sentence>"}`.
class WebApi
{
public:
    WebApi(Database &db, AccessRules &rules, RpcFunctions &rpc, StorageService &storage, const Jwt &jwt, LocalAgent &agent);

    //! \a path follows `/api/`.
    HttpReply handle(const HttpRequest &request, const QString &path);

private:
    HttpReply route(const HttpRequest &request, const QString &path);
    //! The signed-in user's id; throws 401 "Sign in again." for any other bearer.
    QString callerOf(const HttpRequest &request) const;
    HttpReply startAgent(const QJsonObject &body, const QString &userId);
    HttpReply abandonAgent(const QJsonObject &body, const QString &userId);
    HttpReply classify(const QJsonObject &body) const;
    HttpReply createProject(const QJsonObject &body, const QString &userId);
    HttpReply deleteProject(const QString &projectId, const QString &userId);
    void seedProject(const QString &projectId, const QString &seed, const QString &name, const QString &description);

    Database &m_db;
    AccessRules &m_rules;
    RpcFunctions &m_rpc;
    StorageService &m_storage;
    const Jwt &m_jwt;
    LocalAgent &m_agent;
};

//! A web-API failure: \a status with `{"error": sentence}`.
HttpError siteError(int status, const QString &sentence);

} // namespace Server
