#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <optional>

namespace Hosted {

namespace Phoenix {
struct Message;
struct BinaryBroadcast;
}

class RealtimeClient;

struct RealtimeChannelOptions {
    bool isPrivate = false;
    bool broadcastSelf = false;
    bool broadcastAck = false;
};

//! One database change delivered to a postgres_changes listener.
struct PostgresChange {
    enum class Type { Insert, Update, Delete };
    Type type = Type::Insert;
    QString schema;
    QString table;
    QDateTime commitTimestamp;
    QJsonObject record;    //!< the new row; empty for a delete
    QJsonObject oldRecord; //!< the old row; empty for an insert

    //! Throws RealtimeError when \a data lacks the members every change carries.
    static PostgresChange fromJson(const QJsonObject &data);
    friend bool operator==(const PostgresChange &, const PostgresChange &) = default;
};

//! What a postgres_changes listener asks for. \a event is "*", "INSERT", "UPDATE" or "DELETE";
//! \a filter is empty or "column=op.value".
struct PostgresChangeBinding {
    QString table;
    QString event = QStringLiteral("*");
    QString filter;
    QString schema = QStringLiteral("public");

    friend bool operator==(const PostgresChangeBinding &, const PostgresChangeBinding &) = default;
};

//! A realtime channel on the client's socket. Listeners are registered before subscribe(), so
//! the join carries them all. After a lost connection, a channel error or a join left
//! unanswered the channel rejoins on its own; only a refused join or a close ends it. A join
//! refused, or a channel closed, because the access token ran out waits instead, and joins
//! with the next token (see RealtimeClient::accessTokenExpired()).
class RealtimeChannel : public QObject
{
    Q_OBJECT
public:
    enum class Status { Unsubscribed, Subscribing, Subscribed };
    Q_ENUM(Status)

    QString name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }
    const RealtimeChannelOptions &options() const { return m_options; }
    Status status() const { return m_status; }

    //! Returns the listener's index, as passed to postgresChanged().
    int onPostgresChange(const PostgresChangeBinding &binding);
    //! Broadcasts of \a event reach broadcastReceived(); "*" takes every event.
    void onBroadcast(const QString &event);

    //! Connects the socket if needed and joins, waiting through lost connections. Throws
    //! RealtimeError when the server refuses the join or closes the channel, or the channel
    //! is left or removed.
    QCoro::Task<> subscribe();
    //! Leaves the channel; the server's reply is not awaited.
    void unsubscribe();

    //! Sends a broadcast in binary form (text when a field is too long for it). Returns false
    //! when the channel is not subscribed.
    bool send(const QString &event, const QJsonObject &payload);

Q_SIGNALS:
    void statusChanged(Hosted::RealtimeChannel::Status status);
    void postgresChanged(int listener, const Hosted::PostgresChange &change);
    //! \a message is {type: "broadcast", event, payload, meta?}, the same for either encoding.
    void broadcastReceived(const QString &event, const QJsonObject &message);
    //! A `system` message: {message, status, extension, channel}.
    void systemReceived(const QJsonObject &payload);

private:
    friend class RealtimeClient;
    struct JoinAwaiter;

    RealtimeChannel(RealtimeClient *client, const QString &name, const RealtimeChannelOptions &options);
    ~RealtimeChannel() override;

    void setStatus(Status status);
    void sendJoin();
    void sendAccessToken();
    void sendLeave();
    void failJoin(const QString &error);
    //! The server refused the join or closed the channel with \a reason: a token that ran
    //! out leaves the channel waiting for the next token (true); any other reason ends it.
    bool awaitToken(const QString &reason);
    //! Resumes every waiting subscribe() from the event loop, so none resumes inside a handler
    //! of this channel; an empty \a error means joined.
    void settleJoin(const QString &error);
    void onSocketOpened();
    void onSocketClosed();
    //! Closed on purpose: pending and wanted joins end.
    void onSocketDisconnected();
    void handle(const Phoenix::Message &message);
    void handleJoinReply(const QJsonObject &payload);
    void handlePostgresChange(const QJsonObject &payload);
    void handleBroadcast(const QString &event, const QJsonObject &message);

    RealtimeClient *m_client;
    QString m_name;
    RealtimeChannelOptions m_options;
    QList<PostgresChangeBinding> m_bindings;
    QList<QJsonValue> m_bindingIds;
    QSet<QString> m_broadcastEvents;
    Status m_status = Status::Unsubscribed;
    bool m_wanted = false;  // subscribe() was called and the channel has not been left
    bool m_awaitingToken = false; // refused for a token that ran out; joins with the next one
    QString m_closeReason;  // the last `system` error, which a phx_close follows
    QString m_joinToken;    // the access token the last join carried
    QList<JoinAwaiter *> m_joinAwaiters;
    QString m_joinRef;
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
};

} // namespace Hosted

Q_DECLARE_METATYPE(Hosted::PostgresChange)
