#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QWebSocket;

namespace Server {

//! What a verified access token says; a non-empty \a error is the refusal, as the client reads it
//! (e.g. "InvalidJWTToken: Token has expired 5 seconds ago").
struct RealtimeAuth {
    QString userId; //!< empty for the anonymous key
    QString role;
    QDateTime expiresAt;
    QString error;
};

//! What the hub asks the server: token checks and the access rules.
struct RealtimeRules {
    std::function<RealtimeAuth(const QString &token)> verifyToken;
    std::function<bool(const QString &userId, const QString &projectId)> isProjectMember;
    //! Whether the user may read \a row of \a table (the old row for a delete).
    std::function<bool(const QString &userId, const QString &table, const QJsonObject &row)> mayRead;
};

//! One committed row change.
struct RowChange {
    enum class Type { Insert, Update, Delete };
    QString table;
    Type type = Type::Insert;
    QJsonObject record;    //!< the new row; unused for a delete
    QJsonObject oldRecord; //!< the whole old row; unused for an insert
    QJsonArray columns;    //!< [{name, type}] as the service describes them
    QDateTime commitTime = QDateTime::currentDateTimeUtc();
};

//! How much one connection may join; the service's defaults, far above the few channels a
//! client needs.
struct JoinLimits {
    int channels = 100; //!< channels open at once
    int joins = 100;    //!< join attempts, refused ones included, within \a window
    std::chrono::milliseconds window{1000};
    int subscriptions = 100; //!< postgres_changes entries in one join
};

class RealtimeConnection;

//! The realtime endpoint: Phoenix channels (serializer 2.0.0) on WebSocket connections, with
//! postgres_changes delivered only to subscribers who may read the row, and broadcasts.
class RealtimeHub : public QObject
{
    Q_OBJECT
public:
    explicit RealtimeHub(RealtimeRules rules, QObject *parent = nullptr);
    ~RealtimeHub() override;

    //! Takes a freshly upgraded connection. Its URL must be /realtime/v1/websocket with vsn 2.0.0
    //! and an `apikey` the token check accepts; otherwise it is closed.
    void addConnection(std::unique_ptr<QWebSocket> socket);

    //! Sends \a change to every subscription whose table, event and filter match and whose user
    //! may read the row, in the order of the calls.
    void deliverChange(const RowChange &change);
    //! The server's own broadcast on private channel \a channel (topic "realtime:<channel>").
    void broadcast(const QString &channel, const QString &event, const QJsonValue &payload);

    //! A connection that sends nothing (not even a heartbeat) for this long is closed.
    void setIdleTimeout(std::chrono::milliseconds timeout);
    void setJoinLimits(JoinLimits limits);
    int connectionCount() const { return int(m_connections.size()); }

    //! The most connections one user holds at once.
    static constexpr int maxSocketsPerUser = 10;
    //! Why a connection over that limit is refused.
    static const QString tooManySockets;

private:
    friend class RealtimeConnection;

    //! Whether \a userId (empty: anonymous) may hold one more connection.
    bool admits(const QString &userId) const;

    RealtimeRules m_rules;
    std::chrono::milliseconds m_idleTimeout{60000};
    JoinLimits m_joinLimits;
    QList<RealtimeConnection *> m_connections;
};

} // namespace Server
