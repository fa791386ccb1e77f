/*
 * Keeps one web socket to a backend's realtime endpoint and shares it among named channels.
 * connectSocket() starts an attempt, onConnected() hands the open socket to the channels, and
 * onClosed() is where a connection ends and a retry is scheduled or not. Timers drive the
 * heartbeat, the limit on the server's silence, the next attempt and the delayed close of an idle
 * socket. Incoming frames are decoded and routed to channels by topic; outgoing ones pass through
 * push() or sendBinary(), which refuse unless the state is Connected.
 */
#include "platform/hosted/realtime_client.h"

#include "platform/hosted/phoenix_frame.h"
#include "platform/hosted/realtime_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QWebSocket>

namespace Hosted {

namespace {

Q_LOGGING_CATEGORY(lcRealtime, "app.vantoly.realtime")

QUrl makeSocketUrl(const QUrl &projectUrl, const QString &apiKey)
{
    QUrl url = projectUrl;
    url.setScheme(projectUrl.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString path = url.path();
    // A base path of "/base/" must give "/base/realtime/v1/websocket", without a double slash.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/realtime/v1/websocket"));
    // QUrlQuery would leave '+' as it is, which servers read as a space.
    url.setQuery(QStringLiteral("apikey=") + QString::fromLatin1(QUrl::toPercentEncoding(apiKey))
                 + QStringLiteral("&vsn=2.0.0"));
    return url;
}

} // namespace

RealtimeClient::RealtimeClient(const QUrl &projectUrl, const QString &apiKey, RealtimeTimings timings,
                               QObject *parent)
    : QObject(parent)
    , m_socketUrl(makeSocketUrl(projectUrl, apiKey))
    , m_timings(timings)
{
    m_heartbeatTimer.setInterval(m_timings.heartbeatInterval);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    m_silenceTimer.setSingleShot(true);
    // One timer guards two waits, so the state at the time it fires tells which of them ran out.
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] {
        dropSocket(m_state == State::Connected ? "the heartbeat's reply is overdue" : "the socket did not open in time");
    });
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &RealtimeClient::connectSocket);
    m_disconnectTimer.setSingleShot(true);
    m_disconnectTimer.setInterval(m_timings.disconnectDelay);
    connect(&m_disconnectTimer, &QTimer::timeout, this, &RealtimeClient::disconnectSocket);
}

RealtimeClient::~RealtimeClient()
{
    // Cut off first, so that a state change while the socket is torn down cannot reach onClosed()
    // in a client that is being destroyed.
    if (m_socket)
        m_socket->disconnect(this);
    for (RealtimeChannel *channel : std::exchange(m_channels, {}))
        delete channel;
}

void RealtimeClient::setTimings(const RealtimeTimings &timings)
{
    // A timer that is already running starts over with its new interval; the timeout and the retry
    // waits are read when they are next needed.
    m_timings = timings;
    m_heartbeatTimer.setInterval(m_timings.heartbeatInterval);
    m_disconnectTimer.setInterval(m_timings.disconnectDelay);
}

void RealtimeClient::setAccessToken(const QString &token)
{
    // Setting the same token again does not wake a channel that waits for a new one.
    if (token == m_accessToken)
        return;
    const bool lost = token.isEmpty();
    m_accessToken = token;
    if (lost) {
        disconnectSocket();
        return;
    }
    // Iterating over a copy keeps the loop valid if a call made from it adds a channel to the
    // list.
    const QList<RealtimeChannel *> channels = m_channels;
    for (RealtimeChannel *channel : channels) {
        if (channel->status() == RealtimeChannel::Status::Subscribed)
            channel->sendAccessToken();
        else if (channel->m_awaitingToken && m_state == State::Connected)
            channel->sendJoin();
    }
}

RealtimeChannel *RealtimeClient::channel(const QString &name, const RealtimeChannelOptions &options)
{
    // Asking for a channel during the idle delay keeps the open socket for it.
    m_disconnectTimer.stop();
    // The options count for the call that creates the channel; when the name is already known they
    // are ignored.
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        if (channel->name() == name)
            return channel;
    }
    auto *channel = new RealtimeChannel(this, name, options);
    m_channels.append(channel);
    return channel;
}

RealtimeChannel *RealtimeClient::channel(const QString &name)
{
    return channel(name, RealtimeChannelOptions{});
}

void RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    // Compares pointers without following them, so null or a channel already removed ends here.
    // From here on the channel is off the list, and nothing that unsubscribe() sets off in the
    // client counts it any more.
    if (!m_channels.removeOne(channel))
        return;
    channel->unsubscribe();
    delete channel;
    scheduleDisconnectIfIdle();
}

void RealtimeClient::removeAllChannels()
{
    for (RealtimeChannel *channel : std::exchange(m_channels, {})) {
        channel->unsubscribe();
        delete channel;
    }
    scheduleDisconnectIfIdle();
}

void RealtimeClient::scheduleDisconnectIfIdle()
{
    // Each call that finds no channels restarts the full delay, 50 seconds by default.
    if (m_channels.isEmpty() && m_state != State::Disconnected)
        m_disconnectTimer.start();
}

void RealtimeClient::disconnectSocket()
{
    // These steps come before the state check because a client waiting for its next attempt is
    // already Disconnected, and that attempt must be cancelled too.
    m_reconnectTimer.stop();
    m_disconnectTimer.stop();
    m_attempts = 0;
    unsubscribeAll();
    if (m_state == State::Disconnected)
        return;
    // Tells onClosed() not to schedule a retry.
    m_closingOnPurpose = true;
    m_socket->close();
    // The close may be complete already or may finish later through stateChanged; onClosed()
    // ignores a second report.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        onClosed();
}

void RealtimeClient::reconnect()
{
    if (m_state != State::Disconnected || !anyChannelWanted())
        return;
    qCInfo(lcRealtime) << "realtime reconnecting now";
    // The attempt count is kept, so if this attempt fails the waits go on from where they were
    // instead of starting again at the first step.
    connectSocket();
}

void RealtimeClient::replaceConnection()
{
    if (m_state == State::Connected)
        dropSocket("its server went silent");
}

std::optional<std::chrono::milliseconds> RealtimeClient::retryIn() const
{
    if (m_state != State::Disconnected || !m_reconnectTimer.isActive())
        return std::nullopt;
    // remainingTime() can be negative for a timer that is not running; the wait reported never is.
    return std::chrono::milliseconds(std::max(0, m_reconnectTimer.remainingTime()));
}

void RealtimeClient::dropSocket(const char *why)
{
    qCInfo(lcRealtime) << "realtime connection dropped:" << why;
    // Aborts instead of closing, since a silent server would not answer a closing handshake.
    // m_closingOnPurpose is left as it is, so onClosed() retries unless a deliberate close was
    // already under way.
    m_socket->abort();
    // A socket that never got far may not report the state it is already in.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        onClosed();
}

void RealtimeClient::unsubscribeAll()
{
    for (RealtimeChannel *channel : std::as_const(m_channels))
        channel->onSocketDisconnected();
}

bool RealtimeClient::anyChannelWanted() const
{
    return std::any_of(m_channels.cbegin(), m_channels.cend(), [](RealtimeChannel *channel) {
        return channel->m_wanted;
    });
}

void RealtimeClient::connectSocket()
{
    m_disconnectTimer.stop();
    if (m_state != State::Disconnected)
        return;
    // An attempt made early through reconnect() takes the place of the scheduled one.
    m_reconnectTimer.stop();
    m_closingOnPurpose = false;
    // Made on the first connection: a web socket loads the TLS libraries, which the first
    // window does not need.
    if (!m_socket) {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        // A message or frame above these sizes makes QWebSocket disconnect, which then counts as a
        // lost connection.
        m_socket->setMaxAllowedIncomingMessageSize(5'000'000);
        m_socket->setMaxAllowedIncomingFrameSize(5'000'000);
        connect(m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
        // A failed opening and a lost connection both end in UnconnectedState, so this one handler
        // covers both.
        connect(m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState)
                onClosed();
        });
        connect(m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
        connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RealtimeClient::onBinaryMessage);
    }
    // Must precede open(): onClosed() ignores a failure reported while the state is still
    // Disconnected.
    setState(State::Connecting);
    m_silenceTimer.start(m_timings.timeout);
    m_socket->open(m_socketUrl);
}

void RealtimeClient::setState(State state)
{
    if (m_state == state)
        return;
    // Assigned before the signal, so listeners that ask state() see the new value.
    m_state = state;
    Q_EMIT stateChanged(m_state);
}

void RealtimeClient::onConnected()
{
    m_silenceTimer.stop();
    // The next loss starts again at the first retry step.
    m_attempts = 0;
    m_heartbeatRef.clear();
    // Must come before the channels are told, because push() sends nothing until the state is
    // Connected.
    setState(State::Connected);
    m_heartbeatTimer.start();
    const QList<RealtimeChannel *> channels = m_channels;
    for (RealtimeChannel *channel : channels)
        channel->onSocketOpened();
    // The last channel may have been removed while the socket was still opening.
    scheduleDisconnectIfIdle();
}

void RealtimeClient::onClosed()
{
    // The same close can be reported by stateChanged and by the direct calls in dropSocket() and
    // disconnectSocket(); the first report does the work.
    if (m_state == State::Disconnected)
        return;
    m_heartbeatTimer.stop();
    m_silenceTimer.stop();
    m_heartbeatRef.clear();
    // Reads and clears the flag in one step, so a deliberate close does not suppress the retry
    // after a later loss.
    const bool retry = !std::exchange(m_closingOnPurpose, false) && anyChannelWanted();
    // Scheduled first, so that whoever hears of the lost connection also learns the wait.
    if (retry) {
        ++m_attempts;
        // With the default schedule, attempts 1 to 4 wait 1, 2, 5 and 10 seconds, and later ones a
        // random time between 10 and 30.
        const std::chrono::milliseconds wait = m_timings.retry.delay(m_attempts);
        qCInfo(lcRealtime) << "realtime connection lost; attempt" << m_attempts << "in" << wait.count() << "ms";
        m_reconnectTimer.start(wait);
    }
    setState(State::Disconnected);
    if (!retry)
        return;
    for (RealtimeChannel *channel : std::as_const(m_channels))
        channel->onSocketClosed();
}

QString RealtimeClient::nextRef()
{
    // The count starts at "1" and goes on across reconnects, so a late reply cannot match a newer
    // request.
    return QString::number(++m_ref);
}

std::optional<QString> RealtimeClient::push(Phoenix::Message message)
{
    if (m_state != State::Connected)
        return std::nullopt;
    // A ref chosen by the caller is kept, as sendHeartbeat() needs to recognise its reply.
    if (!message.ref)
        message.ref = nextRef();
    m_socket->sendTextMessage(QString::fromUtf8(Phoenix::encodeText(message)));
    return message.ref;
}

bool RealtimeClient::sendBinary(const QByteArray &frame)
{
    if (m_state != State::Connected)
        return false;
    m_socket->sendBinaryMessage(frame);
    return true;
}

void RealtimeClient::sendHeartbeat()
{
    // One heartbeat at a time: an unanswered one ends the connection when its reply is overdue.
    if (!m_heartbeatRef.isEmpty())
        return;
    m_heartbeatRef = nextRef();
    push({std::nullopt, m_heartbeatRef, QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {}});
    // With the default timings a heartbeat leaves 5 seconds after opening; if no reply comes, the
    // connection is dropped 10 seconds after that.
    m_silenceTimer.start(m_timings.timeout);
}

void RealtimeClient::onTextMessage(const QString &text)
{
    const std::optional<Phoenix::Message> message = Phoenix::decodeText(text.toUtf8());
    if (!message) {
        qCWarning(lcRealtime) << "realtime frame dropped: malformed";
        return;
    }
    if (message->topic == QLatin1String("phoenix")) {
        // Just the reply to the pending heartbeat stops the silence timer; other messages on this
        // topic are discarded without reaching a channel.
        if (message->ref == m_heartbeatRef) {
            m_heartbeatRef.clear();
            m_silenceTimer.stop();
        }
        return;
    }
    const QList<RealtimeChannel *> channels = m_channels;
    for (RealtimeChannel *channel : channels) {
        if (channel->topic() == message->topic)
            channel->handle(*message);
    }
}

void RealtimeClient::onBinaryMessage(const QByteArray &frame)
{
    char kind = 0;
    const std::optional<Phoenix::BinaryBroadcast> broadcast = Phoenix::decodeBinary(frame, &kind);
    if (!broadcast || kind != Phoenix::KindBroadcast || !broadcast->json) {
        qCWarning(lcRealtime) << "realtime binary frame dropped";
        return;
    }
    const QJsonDocument payload = QJsonDocument::fromJson(broadcast->payload);
    // The payload is an array or an object; one that parses as neither is passed on as an empty
    // object.
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("broadcast")},
                        {QStringLiteral("event"), broadcast->event},
                        {QStringLiteral("payload"), payload.isArray() ? QJsonValue(payload.array())
                                                                      : QJsonValue(payload.object())}};
    if (!broadcast->meta.isEmpty())
        message.insert(QStringLiteral("meta"), QJsonDocument::fromJson(broadcast->meta).object());
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        // Unlike text frames, which a channel also gets while joining, broadcasts go to subscribed
        // channels alone.
        if (channel->topic() == broadcast->topic && channel->status() == RealtimeChannel::Status::Subscribed)
            channel->handleBroadcast(broadcast->event, message);
    }
}

} // namespace Hosted
