#pragma once

#include "auth/auth_service.h"

#include <QJsonArray>
#include <QObject>
#include <QUrl>

#include <memory>

namespace Server {

class AccessRules;
class Database;
class HttpServer;
class CodeRunner;
class LocalAgent;
class RealtimeHub;
class RestService;
class RpcFunctions;
class SitePages;
class WebApi;
class StorageService;

//! The local stand-in for the hosted backend: one loopback port, one data folder.
//! Tests start it in-process on port 0 with a temporary folder.
class LocalServer : public QObject
{
    Q_OBJECT
public:
    explicit LocalServer(QObject *parent = nullptr);
    ~LocalServer() override;

    //! Opens \a dataDir (creating it, its database and its secrets on first start)
    //! and listens on 127.0.0.1:\a port (0 picks a free port). Throws std::runtime_error.
    void start(const QString &dataDir, quint16 port = 0);

    quint16 port() const { return m_port; }
    //! `http://127.0.0.1:<port>`
    QUrl url() const;
    //! The public client key every request sends as `apikey`.
    QByteArray anonKey() const;
    QString dataDir() const { return m_dataDir; }

    //! The largest body the authentication and data services take.
    static constexpr qint64 maxBodySize = 10 * 1024 * 1024;

    Database &database() { return *m_db; }
    AuthService &auth() { return *m_auth; }
    RpcFunctions &rpc() { return *m_rpc; }
    StorageService &storage() { return *m_storage; }

    //! A confirmed account with its profile; returns the user id.
    QString createUser(const QString &email, const QString &password, const NewProfile &profile = {});
    //! A workspace with the given members (user id → "admin" or "member") and a billing plan.
    QString createWorkspace(const QString &name, const QList<std::pair<QString, QString>> &members,
                            const QString &plan = QStringLiteral("free"));
    //! A project in \a workspaceId (may be empty) with key \a key.
    QString createProject(const QString &workspaceId, const QString &name, const QString &key);
    void addProjectMember(const QString &projectId, const QString &userId, const QStringList &roles, bool admin = false);

    //! The server's own broadcast of an agent reply frame on the private channel `reply:<userId>`.
    void broadcastReply(const QString &userId, const QJsonObject &frame);
    RealtimeHub &realtime() { return *m_realtime; }
    //! The agent behind `POST /api/agent`; its frame delay is 0 unless set.
    LocalAgent &agent() { return *m_agent; }
    //! The runner of coding sessions; its step delay is 0 unless set.
    CodeRunner &codeRunner() { return *m_codeRunner; }
    //! Limits on the server's connections (as HttpServer's); tests shorten its waits.
    void setConnectionLimits(const HttpServer::ConnectionLimits &limits);
    //! Turns voice transcription off (503) or back on where the speech engine is installed.
    void setSpeechEnabled(bool enabled);
    //! Serves `GET /dev/outbox`, every queued e-mail with its invitation link, to anyone who can
    //! reach the port; off (404) unless set.
    void setOutboxListed(bool listed) { m_outboxListed = listed; }

private:
    HttpResult route(const HttpRequest &request);
    std::optional<HttpReply> bodyRefusal(const HttpRequest &head, qint64 size) const;
    QByteArray readOrCreateSecret(const QString &name, const std::function<QByteArray()> &make);

    QString m_dataDir;
    quint16 m_port = 0;
    bool m_outboxListed = false;
    QByteArray m_anonKey;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<AccessRules> m_rules;
    std::unique_ptr<RpcFunctions> m_rpc;
    std::unique_ptr<RestService> m_rest;
    std::unique_ptr<StorageService> m_storage;
    std::unique_ptr<RealtimeHub> m_realtime;
    std::unique_ptr<LocalAgent> m_agent;
    std::unique_ptr<CodeRunner> m_codeRunner;
    std::unique_ptr<SitePages> m_pages;
    std::unique_ptr<WebApi> m_webApi;
    std::unique_ptr<HttpServer> m_http;
};

} // namespace Server
