/*
 * Puts a realtime hub on a loopback port inside the test process and offers two ways to talk to
 * it: subscribe() for a channel of the hosted client, and RawClient for single protocol messages.
 * The waiting helpers spin the event loop with QTest::qWaitFor, which is what lets hub and client
 * exchange frames at all. Tokens are signed and checked with one static Jwt. The access rules look
 * at the fixture's members on each call, so a test may change membership while connections are
 * open.
 */
#pragma once

#include "platform/hosted/phoenix_frame.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"
#include "auth/jwt.h"
#include "realtime/realtime_hub.h"
#include "realtime/realtime_access.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QMultiHash>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

// Shared by the coroutine and the caller that waits for it. The error stays empty on success, so
// only done tells a joined channel from one still pending.
struct SubscribeOutcome {
    bool done = false;
    QString error;
};

// The outcome is a shared pointer held by value, so the coroutine keeps it alive even after
// subscribe() has timed out and returned. The channel is a plain pointer and must outlive the
// coroutine.
inline QCoro::Task<> subscribeInto(Hosted::RealtimeChannel *channel, std::shared_ptr<SubscribeOutcome> outcome)
{
    try {
        co_await channel->subscribe();
    } catch (const Hosted::RealtimeError &error) {
        outcome->error = QString::fromUtf8(error.what());
    }
    // Reached after success and after a RealtimeError alike. An exception of another type would
    // skip it, and the waiter would run into its timeout.
    outcome->done = true;
}

//! Subscribes and returns the error, empty when joined.
inline QString subscribe(Hosted::RealtimeChannel *channel)
{
    auto outcome = std::make_shared<SubscribeOutcome>();
    // The task isn't awaited: a QCoro task starts at once and goes on after the returned object is
    // dropped, resumed by the event loop that the wait below runs.
    subscribeInto(channel, outcome);
    // After 5 seconds the caller gets a marker text instead of an empty string, so a timeout can't
    // pass for a join.
    if (!QTest::qWaitFor([&] { return outcome->done; }, 5000))
        return QStringLiteral("<no outcome>");
    return outcome->error;
}

// Text that isn't a JSON object gives an empty object and no error, so a slip in a literal shows
// up only as missing fields.
inline QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

//! The realtime hub on a WebSocket server of its own, on a loopback port, with tokens signed
//! and checked as the server does and the access rules of the contract: project rows for
//! members, personal rows for their owner.
class RealtimeFixture
{
public:
    static inline const Server::Jwt jwt{QByteArrayLiteral("realtime-fixture-secret")};
    // Must stay below jwt, which signs it: static inline members are initialised in the order of
    // their definitions.
    static inline const QString anonKey =
        QString::fromLatin1(jwt.sign({{"role", "anon"}, {"exp", 4102444800LL}}));

    // Port 0 lets the system pick a free port, which port() then reports.
    RealtimeFixture() { start(0); }

    void start(quint16 port)
    {
        m_server = std::make_unique<QWebSocketServer>(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
        QVERIFY(m_server->listen(QHostAddress::LocalHost, port));
        m_hub = std::make_unique<Server::RealtimeHub>(rules());
        // The hub is the connection's context object, so the lambda is disconnected when the hub
        // is destroyed.
        QObject::connect(m_server.get(), &QWebSocketServer::newConnection, m_hub.get(), [this] {
            // One signal may stand for several waiting sockets, so the queue is emptied each time.
            while (QWebSocket *socket = m_server->nextPendingConnection())
                m_hub->addConnection(std::unique_ptr<QWebSocket>(socket));
        });
    }

    //! Drops every connection and listens again on the same port.
    void restart()
    {
        // Read first, because stop() destroys the server that knows the port.
        const quint16 port = m_server->serverPort();
        stop();
        start(port);
    }

    void stop()
    {
        // The hub goes first: it was handed sockets that are also children of the server, which
        // would delete them while the hub still held them. The members are declared in the order
        // that gives the destructor the same sequence.
        m_hub.reset();
        m_server.reset();
    }

    Server::RealtimeHub *hub() const { return m_hub.get(); }
    quint16 port() const { return m_server->serverPort(); }
    QUrl projectUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }
    // A null key leaves the parameter out, while an empty one is sent as an empty value, so both
    // cases can be tested.
    QUrl socketUrl(const QString &apiKey = anonKey, const QString &path = QStringLiteral("/realtime/v1/websocket"),
                   const QString &vsn = QStringLiteral("2.0.0")) const
    {
        QUrl url(QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(path));
        QUrlQuery query;
        if (!apiKey.isNull())
            query.addQueryItem(QStringLiteral("apikey"), apiKey);
        query.addQueryItem(QStringLiteral("vsn"), vsn);
        url.setQuery(query);
        return url;
    }

    //! A user token valid for \a seconds (negative: already expired).
    static QString token(const QString &userId, int seconds = 3600)
    {
        return QString::fromLatin1(jwt.sign({{"sub", userId},
                                             {"role", "authenticated"},
                                             {"exp", QDateTime::currentSecsSinceEpoch() + seconds}}));
    }

    //! alice and bob in project p1, carol in p2.
    void addMembers()
    {
        members.insert(QStringLiteral("p1"), QStringLiteral("alice"));
        members.insert(QStringLiteral("p1"), QStringLiteral("bob"));
        members.insert(QStringLiteral("p2"), QStringLiteral("carol"));
    }

    QMultiHash<QString, QString> members; //!< project id → user id
    // Counted before the decision, so refused reads are included.
    int mayReadCalls = 0;                 //!< how often the hub asked the read rule

private:
    Server::RealtimeRules rules()
    {
        Server::RealtimeRules rules;
        rules.verifyToken = [](const QString &token) { return Server::RealtimeAccess::verifyToken(jwt, token); };
        rules.isProjectMember = [this](const QString &userId, const QString &projectId) {
            return members.contains(projectId, userId);
        };
        // The first matching case decides. A row with both project_id p1 and owner_id carol is
        // judged by membership of p1 alone, so after addMembers() alice may read it and carol may
        // not. The owner counts only when the row has no project_id key.
        rules.mayRead = [this](const QString &userId, const QString &table, const QJsonObject &row) {
            ++mayReadCalls;
            if (table == QLatin1String("projects"))
                return members.contains(row.value(QStringLiteral("id")).toString(), userId);
            if (row.contains(QStringLiteral("project_id")))
                return members.contains(row.value(QStringLiteral("project_id")).toString(), userId);
            return row.value(QStringLiteral("owner_id")).toString() == userId;
        };
        return rules;
    }

    std::unique_ptr<QWebSocketServer> m_server;
    std::unique_ptr<Server::RealtimeHub> m_hub;
};

//! A bare protocol client that records everything the hub sends.
class RawClient
{
public:
    // The handlers are connected before open(), so no early frame is missed. They capture this, so
    // the client must stay where it was built.
    explicit RawClient(const QUrl &url)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            // Text that doesn't decode is dropped, and a test notices it only as a timeout in
            // next().
            if (const auto message = Hosted::Phoenix::decodeText(text.toUtf8()))
                messages.append(*message);
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray &frame) { binary.append(frame); });
        socket.open(url);
    }

    bool waitConnected() { return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }); }
    // Also true when the connection attempt failed, since the socket then falls back to the
    // unconnected state.
    bool waitClosed() { return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }); }

    void send(const Hosted::Phoenix::Message &message)
    {
        socket.sendTextMessage(QString::fromUtf8(Hosted::Phoenix::encodeText(message)));
    }

    //! The first recorded message with this topic, event and (when given) ref, waiting for it.
    std::optional<Hosted::Phoenix::Message> next(const QString &topic, const QString &event,
                                                 const std::optional<QString> &ref = std::nullopt, int timeout = 3000)
    {
        std::optional<Hosted::Phoenix::Message> found;
        (void)QTest::qWaitFor([&] {
            for (qsizetype i = 0; i < messages.size(); ++i) {
                const auto &message = messages[i];
                if (message.topic == topic && message.event == event && (!ref || message.ref == ref)) {
                    // The match is taken out of the list, so the same call made again finds the
                    // following message. Messages that don't match stay for later calls.
                    found = messages.takeAt(i);
                    return true;
                }
            }
            return false;
        }, timeout);
        return found;
    }

    //! Joins \a topic and returns the reply.
    std::optional<Hosted::Phoenix::Message> join(const QString &topic, const QString &token, const QJsonObject &config,
                                                 const QString &ref = QStringLiteral("1"))
    {
        QJsonObject payload{{QStringLiteral("config"), config}};
        if (!token.isEmpty())
            payload.insert(QStringLiteral("access_token"), token);
        // The same ref goes out as join ref and message ref. The reply is picked by it, so two
        // joins of one topic need different refs to be told apart.
        send({ref, ref, topic, QStringLiteral("phx_join"), payload});
        return next(topic, QStringLiteral("phx_reply"), ref);
    }

    QWebSocket socket;
    QList<Hosted::Phoenix::Message> messages;
    QList<QByteArray> binary;
};
