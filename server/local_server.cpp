/*
 * Builds the whole backend on one database and one loopback port, then sends each request to the
 * service its path names. start() must succeed before the other calls that use a service, because
 * it creates them all; it opens the port last, when everything a request can reach exists.
 * Requests come in through route(), after bodyRefusal() has had its say on their size, while
 * database changes and agent frames go out through the realtime hub. The remaining methods insert
 * accounts, workspaces and projects directly, without passing through HTTP.
 */
#include "local_server.h"

#include "access/access_rules.h"
#include "database/database.h"
#include "http/http_server.h"
#include "coding/code_runner.h"
#include "site/local_agent.h"
#include "site/outbox_listing.h"
#include "site/secret_box.h"
#include "realtime/realtime_access.h"
#include "rest/rest_service.h"
#include "rest/rpc_functions.h"
#include "site/site_pages.h"
#include "site/web_api.h"
#include "storage/storage_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <sodium.h>

namespace Server {

LocalServer::LocalServer(QObject *parent)
    : QObject(parent)
{
}

LocalServer::~LocalServer() = default;

// Returns the stored value if the file exists, and otherwise calls make once and stores its
// result, so a secret stays the same across restarts. Needs m_dataDir to be set.
QByteArray LocalServer::readOrCreateSecret(const QString &name, const std::function<QByteArray()> &make)
{
    QFile file(QDir(m_dataDir).filePath(name));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Can't read " + file.fileName().toStdString());
        const QByteArray value = file.readAll().trimmed();
        // An empty file stops the start; it is not filled with a new value.
        if (value.isEmpty())
            throw std::runtime_error(file.fileName().toStdString() + " is empty");
        return value;
    }
    const QByteArray value = make();
    // NewOnly makes the open fail if the file has appeared since the check above, so an existing
    // secret is not overwritten. Permissions are narrowed before the value is written, and the
    // added newline is trimmed again on reading.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(value + '\n') < 0)
        throw std::runtime_error("Can't write " + file.fileName().toStdString());
    return value;
}

void LocalServer::start(const QString &dataDir, quint16 port)
{
    // This must precede the random bytes drawn below. A repeated call returns 1, not a negative
    // number, so several servers can start in one process.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium can't start");
    m_dataDir = QDir(dataDir).absolutePath();
    if (!QDir().mkpath(m_dataDir))
        throw std::runtime_error("Can't create " + m_dataDir.toStdString());
    QFile::setPermissions(m_dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // 48 random bytes become 64 base64 characters, with no padding.
    const QByteArray secret = readOrCreateSecret(QStringLiteral("jwt-secret"), [] {
        unsigned char bytes[48];
        randombytes_buf(bytes, sizeof bytes);
        return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toBase64();
    });

    // The order matters from here on, since each service is handed references to ones built before
    // it. The members are declared in the same order, so they are destroyed in reverse: the HTTP
    // server goes first and the database last.
    m_db = std::make_unique<Database>();
    m_db->open(QDir(m_dataDir).filePath(QStringLiteral("vantoly.sqlite")));
    m_auth = std::make_unique<AuthService>(*m_db, secret, QStringLiteral("vantoly-server"));
    m_anonKey = readOrCreateSecret(QStringLiteral("anon-key"), [this] { return m_auth->anonKey(); });
    m_rules = std::make_unique<AccessRules>(*m_db);
    m_rpc = std::make_unique<RpcFunctions>(*m_db, *m_rules);
    m_rest = std::make_unique<RestService>(*m_db, *m_rules, *m_rpc);
    m_storage = std::make_unique<StorageService>(*m_db, *m_rules, *m_auth, QDir(m_dataDir).filePath(QStringLiteral("storage")));
    m_realtime = std::make_unique<RealtimeHub>(RealtimeAccess::rules(m_auth->jwt(), *m_rules));
    // Not every change is delivered: rowChange() may return nothing for a row. With the hub as
    // context object, the connection ends when the hub is destroyed.
    connect(m_db.get(), &Database::changed, m_realtime.get(),
            [this](const QString &table, const QString &type, const QJsonObject &newRow, const QJsonObject &oldRow) {
                if (const std::optional<RowChange> change = RealtimeAccess::rowChange(table, type, newRow, oldRow))
                    m_realtime->deliverChange(*change);
            });
    m_agent = std::make_unique<LocalAgent>(
        *m_db, [this](const QString &userId, const QJsonObject &frame) { broadcastReply(userId, frame); });
    m_codeRunner = std::make_unique<CodeRunner>(*m_db);
    // This runs before the port opens, so no request can reach the runner ahead of it.
    m_codeRunner->endInterrupted();
    m_pages = std::make_unique<SitePages>(*m_auth);
    // Connector tokens are sealed under a key of their own, readable by the server's user only.
    SecretBox connectorSecrets(readOrCreateSecret(QStringLiteral("connector-key"), &SecretBox::newKey));
    m_webApi = std::make_unique<WebApi>(*m_db, *m_rules, *m_rpc, *m_storage, m_auth->jwt(), *m_agent,
                                        *m_codeRunner, std::move(connectorSecrets));
    // The first function answers a complete request; the second sees only its head and a body
    // size, and can refuse it before the body is complete.
    m_http = std::make_unique<HttpServer>([this](const HttpRequest &request) { return route(request); },
                                          [this](const HttpRequest &head, qint64 size) { return bodyRefusal(head, size); });
    // The loop empties the queue on each signal, so connections that piled up are all handed over.
    connect(m_http.get(), &HttpServer::newWebSocketConnection, m_realtime.get(), [this] {
        while (m_http->hasPendingWebSocketConnections())
            m_realtime->addConnection(m_http->nextPendingWebSocketConnection());
    });
    // With port 0 the system picks one, and m_port then holds the real number that url() reports.
    // A result of 0 means that listening failed.
    m_port = m_http->listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        throw std::runtime_error("Can't listen on 127.0.0.1:" + std::to_string(port));
}

QUrl LocalServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QByteArray LocalServer::anonKey() const
{
    return m_anonKey;
}

namespace {

//! \a path without the extra leading slashes of an address built from a base ending in one.
QString servicePath(QString path)
{
    // Only leading slashes are reduced: "///rest/v1/x" becomes "/rest/v1/x", while "/a//b" stays
    // as it is.
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    return path;
}

// The closing slash is part of the match, so "/rest/v1" alone is not a data path and route()
// answers it with 404.
bool isDataPath(const QString &path)
{
    return path.startsWith(QLatin1String("/auth/v1/")) || path.startsWith(QLatin1String("/rest/v1/"));
}

} // namespace

// Sizes equal to a limit pass: a data request of 10485760 bytes is taken and one of 10485761 is
// refused. Paths that match no case here, storage among them, get no refusal from this method.
std::optional<HttpReply> LocalServer::bodyRefusal(const HttpRequest &head, qint64 size) const
{
    const QString path = servicePath(head.path);
    if (isDataPath(path) && size > maxBodySize)
        return HttpReply::json(413, R"({"code":"54000","details":null,"hint":null,"message":"The request body is larger than 10 MiB."})");
    // This stands before the general "/api/" case so that an oversized recording gets its own
    // message; one within this limit is still held to the general one.
    if (path == QLatin1String("/api/transcribe") && size > WebApi::maxAudioSize)
        return siteError(413, QStringLiteral("That recording is too large to send.")).reply();
    if (path.startsWith(QLatin1String("/api/")) && size > HttpServer::maxBodySize)
        return siteError(413, QStringLiteral("The request is too large.")).reply();
    return std::nullopt;
}

// The order decides who needs the project key: site calls, storage, pages and the outbox are
// answered before the key is checked, and only the authentication and data services lie behind it.
HttpResult LocalServer::route(const HttpRequest &request)
{
    const QString path = servicePath(request.path);
    // Each service gets the path without its prefix: "/api/transcribe" is passed on as
    // "transcribe".
    if (path.startsWith(QLatin1String("/api/")))
        return m_webApi->handle(request, path.mid(5));
    // Storage takes no project key, as behind the service's gateway; public objects need no token.
    const QString rawPath = servicePath(request.rawPath);
    // The raw path keeps an encoded slash apart from a real one: "/storage/v1/object/a%2Fb" is
    // passed on as "object/a%2Fb".
    if (rawPath.startsWith(QLatin1String("/storage/v1/")))
        return m_storage->handle(request, rawPath.mid(12));
    if (SitePages::isPage(rawPath))
        return m_pages->handle(request, rawPath);
    // While the listing is off, or for a method other than GET, the request falls through to the
    // 404 below.
    if (m_outboxListed && path == QLatin1String("/dev/outbox") && request.method == "GET")
        return outboxListing(*m_db);
    if (!isDataPath(path))
        return HttpReply::json(404, R"({"message":"no Route matched with those values"})");
    // The header wins; the query parameter counts only when the header is absent or empty.
    QByteArray key = request.header("apikey");
    if (key.isEmpty())
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty())
        return HttpReply::json(401, R"({"message":"No API key found in request"})");
    if (key != m_anonKey)
        return HttpReply::json(401, R"({"message":"Invalid API key"})");
    if (path.startsWith(QLatin1String("/auth/v1/")))
        return m_auth->handle(request, path.mid(9));
    return m_rest->handle(request, path.mid(9), m_auth->restCaller(request));
}

// Call this after start(), as m_http is null until then. The same holds for m_webApi in the next
// method.
void LocalServer::setConnectionLimits(const HttpServer::ConnectionLimits &limits)
{
    m_http->setConnectionLimits(limits);
}

void LocalServer::setSpeechEnabled(bool enabled)
{
    m_webApi->setSpeechEnabled(enabled);
}

QString LocalServer::createUser(const QString &email, const QString &password, const NewProfile &profile)
{
    return m_auth->createUser(email, password, profile);
}

QString LocalServer::createWorkspace(const QString &name, const QList<std::pair<QString, QString>> &members,
                                     const QString &plan)
{
    // The workspace, its members and its billing row share one transaction, and an exception from
    // any insert leaves before the commit is reached.
    Transaction transaction(*m_db);
    const QString id = m_db->insertRow(*Schema::instance().table("workspaces"),
                                       {{"name", name}, {"slug", m_rpc->uniqueSlug(QStringLiteral("workspaces"), name)}})
                           .value("id")
                           .toString();
    for (const auto &[userId, role] : members)
        m_db->insertRow(*Schema::instance().table("workspace_members"),
                        {{"workspace_id", id}, {"user_id", userId}, {"role", role}});
    m_db->insertRow(*Schema::instance().table("workspace_billing"), {{"workspace_id", id}, {"plan", plan}});
    transaction.commit();
    return id;
}

QString LocalServer::createProject(const QString &workspaceId, const QString &name, const QString &key)
{
    // An empty workspaceId is passed as an invalid QVariant, not as an empty string, so a project
    // without a workspace doesn't point to one with an empty id.
    return m_db->insertRow(*Schema::instance().table("projects"),
                           {{"workspace_id", workspaceId.isEmpty() ? QVariant() : QVariant(workspaceId)},
                            {"name", name},
                            {"slug", m_rpc->uniqueSlug(QStringLiteral("projects"), name, workspaceId)},
                            {"key", key}})
        .value("id")
        .toString();
}

void LocalServer::addProjectMember(const QString &projectId, const QString &userId, const QStringList &roles, bool admin)
{
    // The roles go into one column as compact JSON text, so "dev" and "qa" are stored as
    // ["dev","qa"].
    m_db->insertRow(*Schema::instance().table("project_members"),
                    {{"project_id", projectId},
                     {"user_id", userId},
                     {"roles", QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(roles)).toJson(QJsonDocument::Compact))},
                     {"is_admin", admin ? 1 : 0}});
}

void LocalServer::broadcastReply(const QString &userId, const QJsonObject &frame)
{
    m_realtime->broadcast(QStringLiteral("reply:") + userId, QStringLiteral("reply"), frame);
}

} // namespace Server
