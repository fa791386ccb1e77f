#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "platform/hosted/retry_schedule.h"

#include <chrono>
#include <stdexcept>

class QWebSocket;

namespace Hosted {

namespace Phoenix {
struct Message;
}

class RealtimeChannel;
struct RealtimeChannelOptions;

class RealtimeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! The socket's timings; tests shorten them.
struct RealtimeTimings {
    //! How often a heartbeat goes out while none is awaiting its reply.
    std::chrono::milliseconds heartbeatInterval{5000};
    //! How long opening the socket, a join or a heartbeat's reply may take.
    std::chrono::milliseconds timeout{10000};
    //! The waits before the attempts to connect again after a lost connection; its first
    //! wait also comes before a channel's rejoin after a channel error or an unanswered join.
    RetrySchedule retry;
    std::chrono::milliseconds disconnectDelay{50000};
};

//! The realtime socket of one backend: connects when a channel subscribes, sends heartbeats,
//! reconnects after a lost connection (rejoining its channels) and closes when no channel is left.
//!
//! A silent server is a lost connection: a socket that does not open within the timeout, or
//! a heartbeat whose reply is that late, is dropped. While a channel is wanted, a lost
//! connection is tried again for ever, the retry schedule's waits apart; reconnect() tries
//! at once. Waiting subscribes wait until their channel joins.
//! Lives on the main thread; every channel event is emitted there, in the order it arrived.
class RealtimeClient : public QObject
{
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Connected };
    Q_ENUM(State)

    //! \a projectUrl is the backend's address; \a apiKey the project key sent as `apikey`.
    RealtimeClient(const QUrl &projectUrl, const QString &apiKey, RealtimeTimings timings = {},
                   QObject *parent = nullptr);
    ~RealtimeClient() override;

    QUrl socketUrl() const { return m_socketUrl; }
    const RealtimeTimings &timings() const { return m_timings; }
    //! Timings for the socket from now on and for the channels made after this call.
    void setTimings(const RealtimeTimings &timings);
    State state() const { return m_state; }

    QString accessToken() const { return m_accessToken; }
    //! A changed token goes to every joined channel. Clearing a token that was set means the
    //! session is lost: the socket disconnects and every channel is unsubscribed.
    void setAccessToken(const QString &token);

    //! The channel for topic "realtime:<name>", created on first use and owned by the client
    //! until removeChannel(); a later call with the same name returns the same channel.
    RealtimeChannel *channel(const QString &name, const RealtimeChannelOptions &options);
    RealtimeChannel *channel(const QString &name);
    QList<RealtimeChannel *> channels() const { return m_channels; }
    //! Leaves and deletes the channel.
    void removeChannel(RealtimeChannel *channel);
    void removeAllChannels();

    //! Closes the socket without reconnecting; subscribed channels become unsubscribed.
    void disconnectSocket();
    //! Tries to connect at once when the socket waits for its next attempt (a channel still
    //! wants to be joined); does nothing otherwise. For when the network, the server or the
    //! user comes back.
    void reconnect();
    //! Drops the connection as a lost one, for when its server has gone silent: the channels
    //! rejoin on the next. Does nothing unless connected.
    void replaceConnection();
    //! The wait until the next attempt to connect; none unless one is scheduled. Already
    //! set when the state becomes Disconnected after a lost connection.
    std::optional<std::chrono::milliseconds> retryIn() const;

Q_SIGNALS:
    void stateChanged(Hosted::RealtimeClient::State state);
    //! The server refused a join, or closed a channel, because the access token ran out.
    //! The channel waits; the next token given to setAccessToken() joins it again.
    void accessTokenExpired();

private:
    friend class RealtimeChannel;

    void connectSocket();
    //! Sends a frame now when connected; returns the ref it used, or nothing when not connected.
    std::optional<QString> push(Phoenix::Message message);
    bool sendBinary(const QByteArray &frame);
    QString nextRef();

    void setState(State state);
    void onConnected();
    void onClosed();
    void onTextMessage(const QString &text);
    void onBinaryMessage(const QByteArray &frame);
    void sendHeartbeat();
    //! Drops the socket as lost: the connection is tried again.
    void dropSocket(const char *why);
    void scheduleDisconnectIfIdle();
    void unsubscribeAll();
    bool anyChannelWanted() const;

    QUrl m_socketUrl;
    RealtimeTimings m_timings;
    QString m_accessToken;
    State m_state = State::Disconnected;
    QWebSocket *m_socket = nullptr;
    QList<RealtimeChannel *> m_channels;
    quint64 m_ref = 0;
    QString m_heartbeatRef;
    //! The attempts since the connection was lost.
    int m_attempts = 0;
    bool m_closingOnPurpose = false;
    QTimer m_heartbeatTimer;
    //! Runs while a heartbeat or the opening awaits the server.
    QTimer m_silenceTimer;
    QTimer m_reconnectTimer;
    QTimer m_disconnectTimer;
};

} // namespace Hosted
