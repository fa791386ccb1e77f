/*
 * Runs the life of one channel on a shared socket: joining, rejoining, passing on messages and
 * leaving. subscribe() marks the channel as wanted and waits; sendJoin() sends the join, handle()
 * receives the reply, and settleJoin() wakes the waiting callers. The wanted flag outlasts lost
 * sockets and channel errors, so the timers and onSocketOpened() know whether to join again.
 * m_joinRef identifies the current join and is empty when there is none, which lets late messages
 * of an older join be dropped.
 */
#include "platform/hosted/realtime_channel.h"

#include "platform/hosted/phoenix_frame.h"
#include "platform/hosted/realtime_client.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QCoreApplication>

namespace Hosted {

namespace {

const QString statusKey = QStringLiteral("status");
const QString responseKey = QStringLiteral("response");

// The server may leave out a member it considers empty; null and absent are alike.
QString bindingText(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

} // namespace

PostgresChange PostgresChange::fromJson(const QJsonObject &data)
{
    static const QHash<QString, Type> types{{QStringLiteral("INSERT"), Type::Insert},
                                            {QStringLiteral("UPDATE"), Type::Update},
                                            {QStringLiteral("DELETE"), Type::Delete}};
    // A type outside the three names counts as missing and throws. The members read further down
    // may be absent and then give empty strings, empty objects or an invalid date.
    const auto type = types.constFind(data.value(QStringLiteral("type")).toString());
    const QJsonValue table = data.value(QStringLiteral("table"));
    if (type == types.cend() || !table.isString())
        throw RealtimeError("postgres change without type or table");
    PostgresChange change;
    change.type = *type;
    change.schema = data.value(QStringLiteral("schema")).toString();
    change.table = table.toString();
    change.commitTimestamp = QDateTime::fromString(data.value(QStringLiteral("commit_timestamp")).toString(),
                                                   Qt::ISODateWithMs);
    change.record = data.value(QStringLiteral("record")).toObject();
    change.oldRecord = data.value(QStringLiteral("old_record")).toObject();
    return change;
}

RealtimeChannel::RealtimeChannel(RealtimeClient *client, const QString &name, const RealtimeChannelOptions &options)
    : m_client(client)
    , m_name(name)
    , m_options(options)
{
    m_joinTimer.setSingleShot(true);
    m_joinTimer.setInterval(client->timings().timeout);
    // A join left unanswered is tried again, as after a channel error.
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        // The leave needs m_joinRef, so it goes out before the reference is cleared. Once cleared,
        // a late reply to this join no longer matches in handle(). Waiting subscribe() calls are
        // not settled and keep waiting for the next try.
        sendLeave();
        m_joinRef.clear();
        m_rejoinTimer.start();
    });
    m_rejoinTimer.setSingleShot(true);
    m_rejoinTimer.setInterval(client->timings().retry.delay(1));
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        // The channel may have been left or the socket lost while the timer ran. If the socket is
        // down, onSocketOpened() sends the join later.
        if (m_wanted && m_client->state() == RealtimeClient::State::Connected)
            sendJoin();
    });
}

// Suspends a subscribe() call until the join is decided. The list holds a bare pointer into the
// coroutine's frame, which stays valid because the frame is suspended until settleJoin() has
// written the error and queued the resume.
struct RealtimeChannel::JoinAwaiter {
    RealtimeChannel *channel;
    QString error;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        channel->m_joinAwaiters.append(this);
    }
    QString await_resume() const { return error; }

    std::coroutine_handle<> m_handle;
};

RealtimeChannel::~RealtimeChannel()
{
    settleJoin(QStringLiteral("The channel was removed"));
}

void RealtimeChannel::settleJoin(const QString &error)
{
    // The list is emptied as it is taken, so each awaiter is resumed once, and a subscribe() made
    // afterwards waits for its own result.
    for (JoinAwaiter *awaiter : std::exchange(m_joinAwaiters, {})) {
        awaiter->error = error;
        // The application object outlives every channel; the awaiter lives in the waiting frame.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle = awaiter->m_handle] { handle.resume(); },
                                  Qt::QueuedConnection);
    }
}

int RealtimeChannel::onPostgresChange(const PostgresChangeBinding &binding)
{
    // The position in the list is the listener's identity: the join sends bindings in this order
    // and the reply is compared by position. A binding added between a join and its reply makes
    // the counts differ, and the join then fails as a mismatch.
    m_bindings.append(binding);
    return int(m_bindings.size() - 1);
}

void RealtimeChannel::onBroadcast(const QString &event)
{
    m_broadcastEvents.insert(event);
}

QCoro::Task<> RealtimeChannel::subscribe()
{
    if (m_status == Status::Subscribed)
        co_return;
    // The first call starts the join; further calls before it is decided add an awaiter and share
    // the outcome. Without a connected socket no join is sent here, since onSocketOpened() does
    // it.
    if (!m_wanted) {
        m_wanted = true;
        setStatus(Status::Subscribing);
        if (m_client->state() == RealtimeClient::State::Connected)
            sendJoin();
        else
            m_client->connectSocket();
    } else {
        // Still waiting to join: a socket waiting for its next attempt tries at once.
        m_client->reconnect();
    }
    // Only the result is read after the wait: the channel may be gone by then.
    const QString error = co_await JoinAwaiter{this, {}, {}};
    if (!error.isEmpty())
        throw RealtimeError(error.toStdString());
}

void RealtimeChannel::unsubscribe()
{
    if (!m_wanted)
        return;
    // The leave goes first, while m_joinRef still names the join. Clearing m_wanted then keeps a
    // reopened socket from joining again.
    sendLeave();
    m_wanted = false;
    m_joinRef.clear();
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    settleJoin(QStringLiteral("The channel was left"));
    setStatus(Status::Unsubscribed);
}

bool RealtimeChannel::send(const QString &event, const QJsonObject &payload)
{
    if (m_status != Status::Subscribed)
        return false;
    Phoenix::BinaryBroadcast broadcast;
    broadcast.joinRef = m_joinRef;
    broadcast.ref = m_client->nextRef();
    broadcast.topic = topic();
    broadcast.event = event;
    broadcast.payload = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const QByteArray frame = Phoenix::encodeBinary(Phoenix::KindBroadcastPush, broadcast);
    // An empty frame means a field was over 255 bytes, for example a long event name. The
    // broadcast then goes as text with the reference already drawn for the binary form.
    if (!frame.isEmpty())
        return m_client->sendBinary(frame);
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("broadcast")},
                              {QStringLiteral("event"), event},
                              {QStringLiteral("payload"), payload}};
    return m_client->push({m_joinRef, broadcast.ref, topic(), QStringLiteral("broadcast"), message}).has_value();
}

void RealtimeChannel::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

void RealtimeChannel::sendJoin()
{
    QJsonArray changes;
    for (const PostgresChangeBinding &binding : std::as_const(m_bindings)) {
        QJsonObject entry{{QStringLiteral("event"), binding.event},
                          {QStringLiteral("schema"), binding.schema},
                          {QStringLiteral("table"), binding.table}};
        // An unset filter is left out; the reply may leave it out as well, and bindingText() then
        // reads it as empty, so the two still match.
        if (!binding.filter.isEmpty())
            entry.insert(QStringLiteral("filter"), binding.filter);
        changes.append(entry);
    }
    const QJsonObject config{
        {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), m_options.broadcastAck},
                                                  {QStringLiteral("self"), m_options.broadcastSelf}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()},
                                                 {QStringLiteral("enabled"), false}}},
        {QStringLiteral("postgres_changes"), changes},
        {QStringLiteral("private"), m_options.isPrivate}};
    QJsonObject payload{{QStringLiteral("config"), config}};
    // Kept so that awaitToken() can tell whether the client has since received a different token.
    m_joinToken = m_client->accessToken();
    m_awaitingToken = false;
    if (!m_joinToken.isEmpty())
        payload.insert(QStringLiteral("access_token"), m_joinToken);
    m_closeReason.clear();
    // The join uses one value as both its own reference and the join reference. handle()
    // recognises the join's reply by it, and later messages carry it to show which join they
    // belong to.
    m_joinRef = m_client->nextRef();
    setStatus(Status::Subscribing);
    // If the push fails no reply can come, so the timeout is not started.
    if (m_client->push({m_joinRef, m_joinRef, topic(), QStringLiteral("phx_join"), payload}))
        m_joinTimer.start();
}

void RealtimeChannel::sendAccessToken()
{
    // m_joinToken keeps the token of the join itself, so after an expiry awaitToken() sees the
    // newer one and joins with it at once.
    m_client->push({m_joinRef, std::nullopt, topic(), QStringLiteral("access_token"),
                    QJsonObject{{QStringLiteral("access_token"), m_client->accessToken()}}});
}

void RealtimeChannel::sendLeave()
{
    if (!m_joinRef.isEmpty())
        m_client->push({m_joinRef, std::nullopt, topic(), QStringLiteral("phx_leave"), {}});
}

bool RealtimeChannel::awaitToken(const QString &reason)
{
    // The server's words for a token that ran out, whether at the join or while joined.
    if (!reason.contains(QLatin1String("Token has expired")) && !reason.startsWith(QLatin1String("InvalidJWTExpiration")))
        return false;
    // The join is over but m_wanted stays set and settleJoin() is not called, so callers of
    // subscribe() go on waiting through the token change.
    m_joinRef.clear();
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    setStatus(Status::Subscribing);
    // A token that came while the join was under way joins at once.
    if (m_client->accessToken() != m_joinToken) {
        sendJoin();
        return true;
    }
    // Set before the signal, so a slot that runs directly finds the channel already waiting.
    // sendJoin() and failJoin() clear it.
    m_awaitingToken = true;
    Q_EMIT m_client->accessTokenExpired();
    return true;
}

void RealtimeChannel::failJoin(const QString &error)
{
    // All state is reset before statusChanged() goes out, so a slot that calls subscribe() again
    // starts from a clean channel.
    m_awaitingToken = false;
    m_wanted = false;
    m_joinRef.clear();
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    setStatus(Status::Unsubscribed);
    settleJoin(error);
}

void RealtimeChannel::onSocketOpened()
{
    if (m_wanted)
        sendJoin();
}

void RealtimeChannel::onSocketClosed()
{
    // Neither timer is of use without a socket, and the join reference belonged to the old
    // connection. A wanted channel goes back to Subscribing, and its awaiters stay in the list for
    // the next opening.
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    m_joinRef.clear();
    if (m_wanted)
        setStatus(Status::Subscribing);
}

void RealtimeChannel::onSocketDisconnected()
{
    if (m_wanted)
        failJoin(QStringLiteral("The realtime connection was lost"));
}

void RealtimeChannel::handle(const Phoenix::Message &message)
{
    // Replies and channel messages of an earlier join are stale.
    if (message.joinRef && *message.joinRef != m_joinRef)
        return;
    const QString &event = message.event;
    if (event == QLatin1String("phx_reply")) {
        // Replies to anything but the current join are ignored, as is a second reply once the
        // channel is subscribed.
        if (message.ref && *message.ref == m_joinRef && m_status == Status::Subscribing)
            handleJoinReply(message.payload);
    } else if (m_status != Status::Subscribed) {
        // Until the join is confirmed, other events are dropped, since m_bindingIds may still hold
        // the ids of an earlier join.
        return;
    } else if (event == QLatin1String("postgres_changes")) {
        handlePostgresChange(message.payload);
    } else if (event == QLatin1String("broadcast")) {
        handleBroadcast(message.payload.value(QStringLiteral("event")).toString(), message.payload);
    } else if (event == QLatin1String("system")) {
        // The close message itself is not searched for a reason, so the text is kept here. A
        // system error with "Token has expired" followed by phx_close thus leads to waiting for a
        // token and not to a failed channel.
        if (message.payload.value(statusKey).toString() == QLatin1String("error"))
            m_closeReason = message.payload.value(QStringLiteral("message")).toString();
        Q_EMIT systemReceived(message.payload);
    } else if (event == QLatin1String("phx_close")) {
        if (!awaitToken(m_closeReason))
            failJoin(QStringLiteral("The server closed the channel"));
    } else if (event == QLatin1String("phx_error")) {
        // m_wanted stays set, so the timer joins again after the retry delay. Until then, messages
        // that carry the broken join's reference no longer match.
        m_joinRef.clear();
        setStatus(Status::Subscribing);
        m_rejoinTimer.start();
    }
}

void RealtimeChannel::handleJoinReply(const QJsonObject &payload)
{
    // Stopped for every outcome; otherwise the timeout would later leave a channel that had
    // already joined.
    m_joinTimer.stop();
    const QJsonObject response = payload.value(responseKey).toObject();
    if (payload.value(statusKey).toString() != QLatin1String("ok")) {
        const QString reason = response.value(QStringLiteral("reason")).toString();
        if (!awaitToken(reason))
            failJoin(reason.isEmpty() ? QStringLiteral("The server refused the channel") : reason);
        return;
    }
    const QJsonArray echoed = response.value(QStringLiteral("postgres_changes")).toArray();
    // The server has to echo the bindings in the order sent, because ids are matched to listeners
    // by position. A different count fails at once, and the loop stops at the first entry that
    // differs, so m_bindings[i] stays in range.
    bool matches = echoed.size() == m_bindings.size();
    QList<QJsonValue> ids;
    for (qsizetype i = 0; matches && i < echoed.size(); ++i) {
        const QJsonObject entry = echoed[i].toObject();
        const PostgresChangeBinding &binding = m_bindings[i];
        matches = bindingText(entry, QStringLiteral("event")) == binding.event
            && bindingText(entry, QStringLiteral("schema")) == binding.schema
            && bindingText(entry, QStringLiteral("table")) == binding.table
            && bindingText(entry, QStringLiteral("filter")) == binding.filter;
        ids.append(entry.value(QStringLiteral("id")));
    }
    if (!matches) {
        // The server considers the channel joined at this point, so it is told to leave. This has
        // to come before failJoin(), which clears the reference the leave carries.
        sendLeave();
        failJoin(QStringLiteral("mismatch between server and client bindings for postgres changes"));
        return;
    }
    // The ids are in place before the status changes, as handle() lets changes through from then
    // on. Awaiters are settled last and resume from the event loop, after the slots of
    // statusChanged().
    m_bindingIds = ids;
    setStatus(Status::Subscribed);
    settleJoin(QString());
}

void RealtimeChannel::handlePostgresChange(const QJsonObject &payload)
{
    PostgresChange change;
    try {
        // A malformed change is dropped without ending the channel.
        change = PostgresChange::fromJson(payload.value(QStringLiteral("data")).toObject());
    } catch (const RealtimeError &) {
        return;
    }
    const QJsonArray ids = payload.value(QStringLiteral("ids")).toArray();
    for (qsizetype i = 0; i < m_bindingIds.size(); ++i) {
        // One change can reach several listeners. With binding ids 9, 4, 7 and a change for ids 7
        // and 9, the signal goes out for listeners 0 and 2.
        if (ids.contains(m_bindingIds[i]))
            Q_EMIT postgresChanged(int(i), change);
    }
}

void RealtimeChannel::handleBroadcast(const QString &event, const QJsonObject &message)
{
    // The message is passed on whole, so a receiver finds its data under the "payload" member.
    // With no event registered, nothing is emitted.
    if (m_broadcastEvents.contains(event) || m_broadcastEvents.contains(QStringLiteral("*")))
        Q_EMIT broadcastReceived(event, message);
}

} // namespace Hosted
