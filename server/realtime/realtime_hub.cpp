/*
 * Serves Phoenix channels over WebSockets and fans row changes and broadcasts out to the
 * connections that joined them. The hub lists the connections; each one owns its socket, channels
 * and expiry timers and goes back to the hub for rules, limits and peers. An incoming frame
 * restarts the idle timer, is decoded, and leads to a join, leave, token refresh or broadcast. A
 * channel is stored only after its join has passed the limits, the token check and the topic
 * rules, so later deliveries rely on what it recorded. Once a connection is marked as closing, it
 * writes nothing more.
 */
#include "realtime_hub.h"

#include "change_filter.h"
#include "platform/hosted/phoenix_frame.h"

#include <QHash>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <deque>
#include <map>

namespace Server {

namespace {

Q_LOGGING_CATEGORY(lcHub, "server.realtime")

using Hosted::Phoenix::Message;

const QString topicPrefix = QStringLiteral("realtime:");
constexpr qint64 maxFrameSize = 5'000'000;
// A connection that lets more than this wait unsent is closed rather than buffered further.
constexpr qint64 maxUnsentBytes = 16 * 1024 * 1024;
// The largest broadcast a client may send, as the service allows.
constexpr qsizetype maxBroadcastSize = 256 * 1024;

// Channels whose events come only from the server: clients may not broadcast on them.
const QStringList serverTopics{QStringLiteral("reply:"), QStringLiteral("ios:project:"), QStringLiteral("mac:inbox:"),
                               QStringLiteral("ios:connectors:"), QStringLiteral("ios:coding:")};
// Channels of one project: only its members join.
const QStringList projectTopics{QStringLiteral("ios:project:"), QStringLiteral("ios:connectors:"),
                                QStringLiteral("ios:coding:")};

// Expects the name without the `realtime:` prefix, as Channel::name() and join() supply it.
bool isServerTopic(const QString &channel)
{
    return std::any_of(serverTopics.cbegin(), serverTopics.cend(),
                       [&channel](const QString &prefix) { return channel.startsWith(prefix); });
}

// These names must stay equal to the ones readBindings() accepts, because deliver() compares them
// with each subscription's event as text.
QString changeTypeName(RowChange::Type type)
{
    switch (type) {
    case RowChange::Type::Insert: return QStringLiteral("INSERT");
    case RowChange::Type::Update: return QStringLiteral("UPDATE");
    case RowChange::Type::Delete: return QStringLiteral("DELETE");
    }
    return {};
}

QJsonObject reply(const QString &status, const QJsonObject &response)
{
    return {{QStringLiteral("status"), status}, {QStringLiteral("response"), response}};
}

QJsonObject reason(const QString &text)
{
    return {{QStringLiteral("reason"), text}};
}

// One postgres_changes binding of a channel. Its id is echoed in the join reply and listed with
// each matching change, which ties a change to the binding that asked for it.
struct Subscription {
    qint64 id = 0;
    QString table; // empty: every table
    QString event; // "*" or a change type
    ChangeFilter filter;
};

struct Channel {
    QString topic;
    QString joinRef;
    RealtimeAuth auth;
    bool isPrivate = false;
    bool self = false;
    bool ack = false;
    QList<Subscription> subscriptions;
    QTimer *expiry = nullptr; // owned by the connection; may be the sender of the current signal

    Channel() = default;
    // The destructor disposes of the timer, so a copy would lead to the same timer being disposed
    // of twice.
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;
    ~Channel()
    {
        if (expiry) {
            // When a token expires, closeChannel() runs inside this timer's own timeout signal and
            // erasing the channel ends up here. Deleting the timer directly would destroy the
            // sender during its signal; deleteLater() waits for the event loop, and stop()
            // prevents another firing until then.
            expiry->stop();
            expiry->deleteLater();
        }
    }

    // sliced() needs the prefix to be present, which join() has checked before it creates a
    // channel.
    QString name() const { return topic.sliced(topicPrefix.size()); }
};

// Reads a boolean the service also accepts as "true"/"false" text.
bool flag(const QJsonValue &value)
{
    // toBool() gives false for a string and toString() gives an empty text for a boolean, so each
    // test answers for its own type only.
    return value.toBool() || value.toString() == QLatin1String("true");
}

// The bindings of a join, or the reason they are invalid.
struct Bindings {
    // Holds each non-null entry with its id even when some are invalid, whereas subscriptions is
    // emptied by a single error.
    QJsonArray echoed;
    QList<Subscription> subscriptions;
    QString error;
};

// Checks each entry and goes on after a bad one, so that the reply can echo them all. If several
// are bad, the last one supplies the error text. A value that isn't an array counts as no
// bindings.
Bindings readBindings(const QJsonValue &list)
{
    static const QStringList events{QStringLiteral("*"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                    QStringLiteral("DELETE")};
    Bindings bindings;
    const QJsonArray entries = list.toArray();
    for (const QJsonValue &value : entries) {
        if (value.isNull())
            continue;
        QJsonObject entry = value.toObject();
        const QJsonValue event = entry.value(QStringLiteral("event"));
        const QJsonValue schema = entry.value(QStringLiteral("schema"));
        const QJsonValue table = entry.value(QStringLiteral("table"));
        const QJsonValue filterText = entry.value(QStringLiteral("filter"));
        // A filter that isn't a string reads as empty text here and would parse as "match every
        // row", so the condition below tests its type separately.
        const std::optional<ChangeFilter> filter = ChangeFilter::parse(filterText.toString());
        // The event is mandatory: a missing one reads as empty text, which isn't in the list.
        // Schema, table and filter may each be absent or null.
        if (!value.isObject() || !events.contains(event.toString())
            || !(schema.isUndefined() || schema.isNull() || schema.toString() == QLatin1String("public"))
            || !(table.isUndefined() || table.isNull() || table.isString())
            || !(filterText.isUndefined() || filterText.isNull() || filterText.isString()) || !filter) {
            bindings.error = QStringLiteral("Error parsing `filter` params: %1")
                                 .arg(QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
        }
        // The same parameters always give the same id.
        const qint64 id = qHash(QJsonDocument(entry).toJson(QJsonDocument::Compact), 0) & 0x7ffffff;
        if (filter)
            bindings.subscriptions.append({id, table.toString(), event.toString(), *filter});
        // Added only after the id was computed, so the hash covers the entry as it was sent. Two
        // identical entries therefore share one id, which deliver() lists once.
        entry.insert(QStringLiteral("id"), id);
        bindings.echoed.append(entry);
    }
    // One invalid entry cancels the valid ones too. The join itself still succeeds, and the error
    // follows in a `system` message.
    if (!bindings.error.isEmpty())
        bindings.subscriptions.clear();
    return bindings;
}

} // namespace

// One client socket with the channels joined over it, at most one per topic. The hub is its parent
// and also keeps it in m_connections, and it must leave that list before it is deleted.
class RealtimeConnection : public QObject
{
public:
    RealtimeConnection(RealtimeHub *hub, QWebSocket *socket, QString apiKey)
        : QObject(hub)
        , m_hub(hub)
        , m_socket(socket)
        , m_apiKey(std::move(apiKey))
    {
        // addConnection() has released the socket from its smart pointer, so this parent link is
        // what frees it along with the connection.
        m_socket->setParent(this);
        m_idle.setSingleShot(true);
        // The timeout is copied here, so a later setIdleTimeout() affects only connections made
        // after it.
        m_idle.setInterval(hub->m_idleTimeout);
        connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->close(QWebSocketProtocol::CloseCodeNormal); });
        m_idle.start();
        connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            // Restarted before decoding, so even a malformed frame counts as activity.
            m_idle.start();
            const std::optional<Message> message = Hosted::Phoenix::decodeText(text.toUtf8());
            if (message)
                handle(*message);
            else
                qCDebug(lcHub) << "malformed text frame dropped";
        });
        connect(m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &frame) {
            m_idle.start();
            handleBinary(frame);
        });
        connect(m_socket, &QWebSocket::disconnected, this, [this] {
            // Leaving the list first stops further deliveries and frees the user's place in
            // admits(). This runs inside a signal of the socket, which the connection owns, so the
            // deletion has to be deferred.
            m_hub->m_connections.removeOne(this);
            m_socket->disconnect(this);
            deleteLater();
        });
    }

    // The hub's destructor calls this before deleting the connection, so that a disconnected
    // signal from the dying socket can't start the handler above on an object already being
    // destroyed.
    void detach() { m_socket->disconnect(this); }

    //! The user the connection's key or first channel signed in as; empty while anonymous.
    const QString &userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }

    void send(const Message &message) { sendFrame(Hosted::Phoenix::encodeText(message), false); }

    //! Sends \a frame unless the peer has stopped reading: past maxUnsentBytes waiting, the
    //! connection closes (once the current delivery is over) and sends nothing more.
    void sendFrame(const QByteArray &frame, bool binary)
    {
        if (!binary) {
            sendText(QString::fromUtf8(frame));
        } else if (!m_closing) {
            m_socket->sendBinaryMessage(frame);
            closeIfBehind();
        }
    }

    void sendText(const QString &text)
    {
        if (m_closing)
            return;
        m_socket->sendTextMessage(text);
        // The backlog is measured after the write, so the message that crosses the limit is still
        // queued and the next one is dropped.
        closeIfBehind();
    }

    //! \a mayRead caches the access rule's answers for this change, by user; \a frames the text
    //! of each channel's message, by topic and subscription ids, so that every socket with the
    //! same channel sends the same encoded message.
    void deliver(const RowChange &change, const QJsonObject &data, QHash<QString, bool> &mayRead,
                 QHash<QString, QString> &frames)
    {
        const QString type = changeTypeName(change.type);
        // A delete has no new row, so filters and the read rule are applied to the old one.
        const QJsonObject &row = change.type == RowChange::Type::Delete ? change.oldRecord : change.record;
        for (const auto &[topic, channel] : m_channels) {
            QList<qint64> ids;
            for (const Subscription &subscription : channel->subscriptions) {
                // Bindings with the same id match together, and the contains() test keeps that id
                // from being listed twice.
                if ((subscription.table.isEmpty() || subscription.table == change.table)
                    && (subscription.event == QLatin1String("*") || subscription.event == type)
                    && subscription.filter.matches(row) && !ids.contains(subscription.id))
                    ids.append(subscription.id);
            }
            if (ids.isEmpty())
                continue;
            const QString &userId = channel->auth.userId;
            // The read rule is asked only after a filter has matched, and then once per user for
            // this change, however many channels or sockets that user has.
            auto known = mayRead.find(userId);
            if (known == mayRead.end())
                known = mayRead.insert(userId, m_hub->m_rules.mayRead(userId, change.table, row));
            if (!known.value())
                continue;
            // Topic `realtime:a` with ids 7 and 12 gives the key `realtime:a 7 12`. Topic and ids
            // are all that differs between messages for one change, so equal keys mean equal text.
            QString key = topic;
            for (const qint64 id : std::as_const(ids))
                key += QLatin1Char(' ') + QString::number(id);
            auto frame = frames.find(key);
            if (frame == frames.end()) {
                QJsonArray idList;
                for (const qint64 id : std::as_const(ids))
                    idList.append(id);
                frame = frames.insert(key, QString::fromUtf8(Hosted::Phoenix::encodeText(
                                               {std::nullopt, std::nullopt, topic, QStringLiteral("postgres_changes"),
                                                {{QStringLiteral("ids"), idList}, {QStringLiteral("data"), data}}})));
            }
            sendText(frame.value());
        }
    }

    void closeIfBehind()
    {
        if (m_socket->bytesToWrite() > maxUnsentBytes) {
            m_closing = true;
            qCDebug(lcHub) << "closing a connection that stopped reading";
            // An immediate abort could emit disconnected at once, and that handler takes this
            // connection out of the list deliverChange() is walking. Queuing the call lets the
            // walk finish, and m_closing blocks writes in the meantime.
            QMetaObject::invokeMethod(m_socket, &QWebSocket::abort, Qt::QueuedConnection);
        }
    }

    //! Sends \a frame to this connection's channel \a topic of the given privacy, unless it is the
    //! sender's own channel and that did not ask for its own messages.
    void deliverBroadcast(const QString &topic, bool isPrivate, const RealtimeConnection *sender,
                          const QByteArray &frame, bool binary)
    {
        const auto found = m_channels.find(topic);
        // Private and public joins of one topic are separate audiences: a broadcast reaches only
        // channels with the same setting.
        if (found == m_channels.end() || found->second->isPrivate != isPrivate)
            return;
        // Server broadcasts pass a null sender, so this test doesn't hold them back.
        if (sender == this && !found->second->self)
            return;
        sendFrame(frame, binary);
    }

private:
    // Repeats the request's own references, which is how a Phoenix client matches a reply to what
    // it sent.
    void answer(const Message &request, const QString &status, const QJsonObject &response)
    {
        send({request.joinRef, request.ref, request.topic, QStringLiteral("phx_reply"), reply(status, response)});
    }

    // Heartbeats and joins come first because they need no existing channel. For a joined topic,
    // an event not listed here is ignored without a reply.
    void handle(const Message &message)
    {
        if (message.topic == QLatin1String("phoenix") && message.event == QLatin1String("heartbeat")) {
            answer(message, QStringLiteral("ok"), {});
            return;
        }
        if (message.event == QLatin1String("phx_join")) {
            join(message);
            return;
        }
        const auto found = m_channels.find(message.topic);
        if (found == m_channels.end()) {
            answer(message, QStringLiteral("error"), reason(QStringLiteral("unmatched topic")));
            return;
        }
        Channel &channel = *found->second;
        if (message.event == QLatin1String("phx_leave")) {
            answer(message, QStringLiteral("ok"), {});
            // The reply and the close message both go out before the erase, which destroys the
            // object that channel refers to.
            send({channel.joinRef, channel.joinRef, channel.topic, QStringLiteral("phx_close"), {}});
            m_channels.erase(found);
        } else if (message.event == QLatin1String("access_token")) {
            // This may close and destroy the channel, so neither channel nor found may be used
            // afterwards.
            refreshToken(channel, message.payload.value(QStringLiteral("access_token")).toString());
        } else if (message.event == QLatin1String("broadcast")) {
            // Encoded anew without references, because those belong to the sender's request and
            // mean nothing to the receivers.
            const QByteArray frame = Hosted::Phoenix::encodeText(
                {std::nullopt, std::nullopt, channel.topic, QStringLiteral("broadcast"), message.payload});
            broadcastFrom(channel, message, frame, false);
        }
    }

    void handleBinary(const QByteArray &frame)
    {
        char kind = 0;
        const std::optional<Hosted::Phoenix::BinaryBroadcast> push = Hosted::Phoenix::decodeBinary(frame, &kind);
        if (!push || kind != Hosted::Phoenix::KindBroadcastPush) {
            qCDebug(lcHub) << "malformed binary frame dropped";
            return;
        }
        // Carries only the topic and references that answer() needs; the payload stays in push.
        const Message request{push->joinRef, push->ref, push->topic, QStringLiteral("broadcast"), {}};
        const auto found = m_channels.find(push->topic);
        if (found == m_channels.end()) {
            answer(request, QStringLiteral("error"), reason(QStringLiteral("unmatched topic")));
            return;
        }
        Hosted::Phoenix::BinaryBroadcast delivery = *push;
        // Receivers get the same content without the sender's references, as in the text path.
        delivery.joinRef.reset();
        delivery.ref.reset();
        broadcastFrom(*found->second, request,
                      Hosted::Phoenix::encodeBinary(Hosted::Phoenix::KindBroadcast, delivery), true);
    }

    // Text and binary broadcasts meet here with their outgoing frame already encoded. A refusal is
    // answered only if the request has a reference; otherwise the message is dropped silently.
    void broadcastFrom(const Channel &channel, const Message &request, const QByteArray &frame, bool binary)
    {
        if (isServerTopic(channel.name())) {
            if (request.ref)
                answer(request, QStringLiteral("error"),
                       reason(QStringLiteral("Unauthorized: You do not have permissions to write to this Channel topic: ")
                              + channel.name()));
            return;
        }
        // Measures the whole encoded frame, topic and event included: 262,144 bytes pass and
        // 262,145 are refused.
        if (frame.size() > maxBroadcastSize) {
            if (request.ref)
                answer(request, QStringLiteral("error"), reason(QStringLiteral("payload_size_exceeded")));
            return;
        }
        const bool ack = channel.ack;
        // Walks a copy, so a connection that leaves the hub's list during a send doesn't upset the
        // loop. Its pointer stays valid because the disconnect handler only defers its deletion.
        const QList<RealtimeConnection *> connections = m_hub->m_connections;
        for (RealtimeConnection *connection : connections)
            connection->deliverBroadcast(channel.topic, channel.isPrivate, this, frame, binary);
        if (ack && request.ref)
            answer(request, QStringLiteral("ok"), {});
    }

    //! Counts a join of \a topic; the refusal when the connection joins too fast or would hold
    //! too many channels or subscriptions.
    QString overLimit(const QString &topic, const QJsonObject &config)
    {
        const JoinLimits &limits = m_hub->m_joinLimits;
        const auto now = std::chrono::steady_clock::now();
        // The deque holds the latest attempts up to the limit, so its front is the oldest that
        // matters. With 2 joins per 1 s and attempts at 0.0 and 0.4, one at 0.9 is refused because
        // 0.9 - 0.0 is under 1.
        const bool tooFast = int(m_joinTimes.size()) >= limits.joins && now - m_joinTimes.front() < limits.window;
        // Refused attempts are recorded too, so a client that keeps retrying quickly stays
        // refused.
        m_joinTimes.push_back(now);
        while (int(m_joinTimes.size()) > limits.joins)
            m_joinTimes.pop_front();
        if (tooFast)
            return QStringLiteral("ClientJoinRateLimitReached: Too many joins per second");
        // Joining a held topic again replaces its channel and adds none, so it is allowed even at
        // the limit.
        if (!m_channels.contains(topic) && int(m_channels.size()) >= limits.channels)
            return QStringLiteral("ChannelRateLimitReached: Too many channels");
        if (config.value(QStringLiteral("postgres_changes")).toArray().size() > limits.subscriptions)
            return QStringLiteral("ChannelRateLimitReached: Too many postgres_changes in one channel");
        return {};
    }

    // Returns the reason a user may not join, or empty text if the join may go on. Expects the
    // name without its `realtime:` prefix.
    QString refusal(const QString &name, const QString &userId, bool isPrivate) const
    {
        const QString unauthorized =
            QStringLiteral("Unauthorized: You do not have permissions to read from this Channel topic: ") + name;
        // Only the server's own channels are private; no rule grants any other private topic.
        if (userId.isEmpty() || (isPrivate && !isServerTopic(name)))
            return unauthorized;
        // The prefix is six characters long, so `reply:u1` is open only to user u1.
        if (name.startsWith(QLatin1String("reply:")) && name.sliced(6) != userId)
            return unauthorized;
        for (const QString &prefix : projectTopics) {
            // Everything after the prefix is taken as the project id, so a further suffix would
            // become part of the id that is looked up.
            if (name.startsWith(prefix) && !m_hub->m_rules.isProjectMember(userId, name.sliced(prefix.size())))
                return unauthorized;
        }
        return {};
    }

    // Checks run from the topic's form through the limits to the token, the topic rules and the
    // user's socket count. Each refusal sends a reason and returns before m_channels is touched,
    // so a failed rejoin leaves the earlier channel in place.
    void join(const Message &message)
    {
        if (!message.topic.startsWith(topicPrefix)) {
            answer(message, QStringLiteral("error"), reason(QStringLiteral("unmatched topic")));
            return;
        }
        const QString name = message.topic.sliced(topicPrefix.size());
        if (name.isEmpty()) {
            answer(message, QStringLiteral("error"),
                   reason(QStringLiteral("TopicNameRequired: You must provide a topic name")));
            return;
        }
        const QJsonObject config = message.payload.value(QStringLiteral("config")).toObject();
        const QString limited = overLimit(message.topic, config);
        if (!limited.isEmpty()) {
            answer(message, QStringLiteral("error"), reason(limited));
            return;
        }
        // The first of access_token and user_token that is a string wins; with neither, the key
        // given at connection time is used.
        QString token = m_apiKey;
        for (const char *key : {"access_token", "user_token"}) {
            const QJsonValue value = message.payload.value(QLatin1String(key));
            if (value.isString()) {
                token = value.toString();
                break;
            }
        }
        const bool isPrivate = flag(config.value(QStringLiteral("private")));
        const RealtimeAuth auth = m_hub->m_rules.verifyToken(token);
        const QString refused = auth.error.isEmpty() ? refusal(name, auth.userId, isPrivate) : auth.error;
        if (!refused.isEmpty()) {
            answer(message, QStringLiteral("error"), reason(refused));
            return;
        }
        // A connection opened without a user was not counted against anyone, so its first
        // signed-in join has to pass the per-user limit. It isn't in the count yet, as its own
        // user is still empty.
        if (m_userId.isEmpty() && !m_hub->admits(auth.userId)) {
            answer(message, QStringLiteral("error"), reason(RealtimeHub::tooManySockets));
            // Set only after the answer, which would otherwise be dropped along with later
            // messages.
            m_closing = true;
            m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated, RealtimeHub::tooManySockets);
            return;
        }
        // The first user stays for the life of the connection; a later channel with another user's
        // token doesn't change whom the socket counts for.
        if (m_userId.isEmpty())
            m_userId = auth.userId;
        const QJsonObject broadcast = config.value(QStringLiteral("broadcast")).toObject();
        const Bindings bindings = readBindings(config.value(QStringLiteral("postgres_changes")));

        auto channel = std::make_unique<Channel>();
        channel->topic = message.topic;
        channel->joinRef = message.joinRef.value_or(QString());
        channel->auth = auth;
        channel->isPrivate = isPrivate;
        channel->self = flag(broadcast.value(QStringLiteral("self")));
        channel->ack = flag(broadcast.value(QStringLiteral("ack")));
        channel->subscriptions = bindings.subscriptions;
        channel->expiry = new QTimer(this);
        channel->expiry->setSingleShot(true);
        // Captures the topic by value and looks the channel up again when it fires, instead of
        // keeping a reference that a leave or rejoin could invalidate.
        connect(channel->expiry, &QTimer::timeout, this, [this, topic = message.topic] {
            closeChannel(topic, QStringLiteral("Token has expired 0 seconds ago"));
        });
        // A rejoin destroys the previous channel and its timer here, without sending it a
        // `phx_close`.
        Channel &joined = *(m_channels[message.topic] = std::move(channel));
        // The status is ok even when the bindings were invalid; that error is reported by the
        // `system` message below.
        answer(message, QStringLiteral("ok"), {{QStringLiteral("postgres_changes"), bindings.echoed}});
        armExpiry(joined);
        if (bindings.echoed.isEmpty())
            return;
        const bool ok = bindings.error.isEmpty();
        send({joined.joinRef, std::nullopt, joined.topic, QStringLiteral("system"),
              {{QStringLiteral("message"), ok ? QStringLiteral("Subscribed to PostgreSQL") : bindings.error},
               {QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("error")},
               {QStringLiteral("extension"), QStringLiteral("postgres_changes")},
               {QStringLiteral("channel"), name}}});
    }

    void armExpiry(Channel &channel)
    {
        if (!channel.auth.expiresAt.isValid()) {
            channel.expiry->stop();
            return;
        }
        const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(channel.auth.expiresAt);
        // QTimer counts in int milliseconds, so the wait is capped at 2,147,483,647, about 24.8
        // days. An expiry already past gives 0 and fires on the next pass of the event loop, not
        // inside this call.
        channel.expiry->start(std::chrono::milliseconds(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max())));
    }

    void refreshToken(Channel &channel, const QString &token)
    {
        // Such a text leaves the channel's present user and expiry as they are.
        if (token.startsWith(QLatin1String("sb_")))
            return;
        const RealtimeAuth auth = m_hub->m_rules.verifyToken(token);
        if (!auth.error.isEmpty()) {
            // closeChannel() destroys the object behind channel, so this branch and the next
            // return at once.
            closeChannel(channel.topic, auth.error);
            return;
        }
        if (auth.userId != channel.auth.userId) {
            closeChannel(channel.topic,
                         QStringLiteral("You no longer have permission to read from this Channel topic: ") + channel.name());
            return;
        }
        // Reached only for the same user, so the timer is simply restarted for the new expiry.
        channel.auth = auth;
        armExpiry(channel);
    }

    //! A channel-level error: `system` with the reason, then `phx_close`.
    void closeChannel(const QString &topic, const QString &why)
    {
        const auto found = m_channels.find(topic);
        // The channel may already be gone, in which case nothing is sent.
        if (found == m_channels.end())
            return;
        const Channel &channel = *found->second;
        send({channel.joinRef, std::nullopt, topic, QStringLiteral("system"),
              {{QStringLiteral("message"), why},
               {QStringLiteral("status"), QStringLiteral("error")},
               {QStringLiteral("extension"), QStringLiteral("system")},
               {QStringLiteral("channel"), channel.name()}}});
        send({channel.joinRef, channel.joinRef, topic, QStringLiteral("phx_close"), {}});
        // Must come last: topic can be a reference into the channel itself, as when refreshToken()
        // calls this, and erasing ends its life.
        m_channels.erase(found);
    }

    RealtimeHub *m_hub;
    QWebSocket *m_socket;
    QString m_apiKey;
    QString m_userId;
    // Never reset once set; from then on sendFrame() and sendText() drop what they are given.
    bool m_closing = false;
    QTimer m_idle;
    std::deque<std::chrono::steady_clock::time_point> m_joinTimes; //!< the latest join attempts, oldest first
    // Channels sit behind pointers, so a replaced or erased entry destroys exactly one channel and
    // its timer.
    std::map<QString, std::unique_ptr<Channel>> m_channels;
};

const QString RealtimeHub::tooManySockets = QStringLiteral("ConnectionRateLimitReached: Too many connections for this user");

RealtimeHub::RealtimeHub(RealtimeRules rules, QObject *parent)
    : QObject(parent)
    , m_rules(std::move(rules))
{
}

RealtimeHub::~RealtimeHub()
{
    // Emptied and deleted here rather than left to QObject, whose child cleanup would run after
    // the hub's own members are gone.
    for (RealtimeConnection *connection : std::exchange(m_connections, {})) {
        connection->detach();
        delete connection;
    }
}

void RealtimeHub::setIdleTimeout(std::chrono::milliseconds timeout)
{
    m_idleTimeout = timeout;
}

void RealtimeHub::setJoinLimits(JoinLimits limits)
{
    m_joinLimits = limits;
}

// Takes over a socket whose handshake is complete. It ends up owned by a new connection, or is
// closed with a reason and deletes itself.
void RealtimeHub::addConnection(std::unique_ptr<QWebSocket> socket)
{
    QWebSocket *raw = socket.release();
    raw->setMaxAllowedIncomingMessageSize(maxFrameSize);
    raw->setMaxAllowedIncomingFrameSize(maxFrameSize);
    const QUrl url = raw->requestUrl();
    const QUrlQuery query(url);
    const QString apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded);
    const RealtimeAuth keyAuth = m_rules.verifyToken(apiKey);
    // The first failing test gives the reason, so a wrong path is reported ahead of a bad key,
    // although the key has already been checked by then.
    QString refusal;
    if (url.path() != QLatin1String("/realtime/v1/websocket"))
        refusal = QStringLiteral("Not found");
    else if (query.queryItemValue(QStringLiteral("vsn")) != QLatin1String("2.0.0"))
        refusal = QStringLiteral("Unsupported protocol version");
    else if (!query.hasQueryItem(QStringLiteral("apikey")))
        refusal = QStringLiteral("API key is missing");
    else if (!keyAuth.error.isEmpty())
        refusal = keyAuth.error;
    else if (!admits(keyAuth.userId))
        refusal = tooManySockets;
    if (!refusal.isEmpty()) {
        // The upgrade has already happened, so the refusal travels as the close reason.
        connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
        // A WebSocket close frame has room for 123 bytes of reason, so the text is cut to 120
        // characters.
        raw->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal.left(120));
        // If the socket is already down, no disconnected signal will follow to delete it.
        if (raw->state() == QAbstractSocket::UnconnectedState)
            raw->deleteLater();
        return;
    }
    auto *connection = new RealtimeConnection(this, raw, apiKey);
    connection->setUserId(keyAuth.userId);
    m_connections.append(connection);
}

// Counts the user's present connections, so it must be asked before the new one is added. With the
// maximum already open the answer is no; users without an id aren't limited.
bool RealtimeHub::admits(const QString &userId) const
{
    return userId.isEmpty()
        || std::count_if(m_connections.cbegin(), m_connections.cend(),
                         [&](const RealtimeConnection *connection) { return connection->userId() == userId; })
        < maxSocketsPerUser;
}

// Builds the shared part of the message once and lets each connection pick its matching channels.
void RealtimeHub::deliverChange(const RowChange &change)
{
    QJsonObject data{{QStringLiteral("schema"), QStringLiteral("public")},
                     {QStringLiteral("table"), change.table},
                     {QStringLiteral("commit_timestamp"), change.commitTime.toUTC().toString(Qt::ISODateWithMs)},
                     {QStringLiteral("type"), changeTypeName(change.type)},
                     {QStringLiteral("columns"), change.columns},
                     {QStringLiteral("errors"), QJsonValue::Null}};
    // An insert carries only `record`, a delete only `old_record`, and an update both.
    if (change.type != RowChange::Type::Delete)
        data.insert(QStringLiteral("record"), change.record);
    if (change.type != RowChange::Type::Insert)
        data.insert(QStringLiteral("old_record"), change.oldRecord);
    // Both caches live for this one change, because the read answers depend on its row and the
    // frames contain its data.
    QHash<QString, bool> mayRead;
    QHash<QString, QString> frames;
    for (RealtimeConnection *connection : std::as_const(m_connections))
        connection->deliver(change, data, mayRead, frames);
}

// Expects the channel name without its prefix. The frame is encoded once and goes only to channels
// joined as private; the topic check that stops clients in broadcastFrom() isn't on this path.
void RealtimeHub::broadcast(const QString &channel, const QString &event, const QJsonValue &payload)
{
    const QString topic = topicPrefix + channel;
    const QByteArray frame = Hosted::Phoenix::encodeText(
        {std::nullopt, std::nullopt, topic, QStringLiteral("broadcast"),
         {{QStringLiteral("type"), QStringLiteral("broadcast")},
          {QStringLiteral("event"), event},
          {QStringLiteral("payload"), payload}}});
    for (RealtimeConnection *connection : std::as_const(m_connections))
        connection->deliverBroadcast(topic, true, nullptr, frame, false);
}

} // namespace Server
