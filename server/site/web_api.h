#pragma once

#include "http/http_server.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace Server {

class AccessRules;
class CodeApi;
class CodeRunner;
class ConnectorApi;
class Database;
class Jwt;
class LocalAgent;
class RpcFunctions;
class StorageService;
class SecretBox;
class Transcriber;

//! The product's web API at the site address (`/api/…`). Every endpoint needs the
//! backend's access token as bearer; failures answer `{"error": "<sentence>"}`.
class WebApi
{
public:
    //! \a secrets seals the tokens posted with new connections.
    WebApi(Database &db, AccessRules &rules, RpcFunctions &rpc, StorageService &storage, const Jwt &jwt, LocalAgent &agent,
           CodeRunner &runner, SecretBox secrets);
    ~WebApi();

    //! The most invitations one `api/invites/email` request mails.
    static constexpr qsizetype maxEmailsPerCall = 100;

    //! \a path follows `/api/`.
    HttpResult handle(const HttpRequest &request, const QString &path);

    //! The largest voice message `api/transcribe` takes.
    static constexpr qint64 maxAudioSize = 8 * 1024 * 1024;
    //! Turns voice transcription off (503) or back on where the engine is installed.
    void setSpeechEnabled(bool enabled);

private:
    HttpResult route(const HttpRequest &request, const QString &path);
    //! The signed-in user's id; throws 401 "Sign in again." for any other bearer.
    QString callerOf(const HttpRequest &request) const;
    HttpReply startAgent(const QJsonObject &body, const QString &userId);
    HttpReply abandonAgent(const QJsonObject &body, const QString &userId);
    HttpReply classify(const QJsonObject &body) const;
    HttpResult transcribe(const HttpRequest &request, const QString &userId);
    HttpReply createProject(const QJsonObject &body, const QString &userId);
    HttpReply deleteProject(const QString &projectId, const QString &userId);
    //! Queues an e-mail in `outbox`, to the stored address, for each open invitation the
    //! caller administers, and for each member the caller added to the project named by
    //! "projectId". Nothing leaves the machine, so the reply names nobody as e-mailed.
    HttpReply emailInvites(const QJsonObject &body, const QString &userId);
    void seedProject(const QString &projectId, const QString &seed, const QString &name, const QString &description);

    Database &m_db;
    AccessRules &m_rules;
    RpcFunctions &m_rpc;
    StorageService &m_storage;
    const Jwt &m_jwt;
    LocalAgent &m_agent;
    std::unique_ptr<Transcriber> m_transcriber;
    std::unique_ptr<ConnectorApi> m_connectors;
    std::unique_ptr<CodeApi> m_code;
};

//! A web-API failure: \a status with `{"error": sentence}`.
HttpError siteError(int status, const QString &sentence);
//! The member \a name of a request body, which must be non-empty text; else a 400 failure.
QString requiredText(const QJsonObject &body, const char *name);

} // namespace Server
