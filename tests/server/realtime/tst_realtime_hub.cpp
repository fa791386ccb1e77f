/*
 * Drives a realtime hub in the test's own process through real websocket connections. A test
 * connects one or more clients, joins topics with a signed token and a config, then either sends
 * frames itself or makes the hub deliver a row change or a broadcast, and looks for the resulting
 * frames by topic, event and ref. That something is not delivered is shown by a bounded wait, or
 * by a heartbeat whose reply must come after it on the same socket. The fixture that owns the hub
 * is built anew for each test run, so limits and counters do not carry over.
 */
#include "realtime_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

using Hosted::Phoenix::Message;
using Server::RowChange;

namespace {

// Builds the config of a join: broadcast options such as "self" and "ack", the row-change
// subscriptions, and whether the channel is private. Tests that write their own phx_join put it
// under "config", beside the access token.
QJsonObject changesConfig(const QJsonArray &changes, const QJsonObject &broadcast = {}, bool isPrivate = false)
{
    return {{"broadcast", broadcast}, {"postgres_changes", changes}, {"private", isPrivate}};
}

//! \a count subscriptions to file changes, each for another project.
QJsonArray fileChanges(int count)
{
    QJsonArray changes;
    // The filters run from project_id=eq.p0 upwards. With a count of 3, a row of project p1
    // therefore matches exactly one of the subscriptions, the second.
    for (int i = 0; i < count; ++i)
        changes.append(QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "files"}, {"filter", "project_id=eq.p" + QString::number(i)}});
    return changes;
}

QString status(const std::optional<Message> &reply)
{
    // A missing reply gets its own text, so a failed comparison tells a timeout from a reply that
    // has no status.
    return reply ? reply->payload.value("status").toString() : QStringLiteral("<none>");
}

QString reason(const std::optional<Message> &reply)
{
    // Also empty when the reply holds no reason, so an empty result does not prove success; tests
    // check the status for that.
    return reply ? reply->payload.value("response").toObject().value("reason").toString() : QString();
}

} // namespace

class TestRealtimeHub : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so connection
    // counts, join limits and the access-check counter start afresh. A test's clients are locals
    // and are gone before cleanup destroys the fixture.
    void init()
    {
        m_fixture = std::make_unique<RealtimeFixture>();
        m_fixture->addMembers();
    }
    void cleanup() { m_fixture.reset(); }

    void handshakeRefused_data()
    {
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("vsn");
        QTest::addColumn<QString>("reason");
        const QString key = RealtimeFixture::anonKey;
        const QString path = "/realtime/v1/websocket";
        // Each row spoils one part of an otherwise good handshake (path, version or key), so the
        // reason can come from that part alone.
        QTest::addRow("other path") << key << "/socket/other" << "2.0.0" << "Not found";
        QTest::addRow("protocol 1.0.0") << key << path << "1.0.0" << "Unsupported protocol version";
        QTest::addRow("no key") << QString() << path << "2.0.0" << "API key is missing";
        QTest::addRow("bad key") << "forged" << path << "2.0.0" << "MalformedJWT: The token provided is not a valid JWT";
    }
    void handshakeRefused()
    {
        QFETCH(QString, apiKey);
        QFETCH(QString, path);
        QFETCH(QString, vsn);
        QFETCH(QString, reason);
        RawClient client(m_fixture->socketUrl(apiKey, path, vsn));
        QVERIFY(client.waitClosed());
        // The refusal reaches the client as the reason in the websocket's close, not as a reply
        // frame, since no channel has been joined yet.
        QCOMPARE(client.socket.closeReason(), reason);
        // A refused socket must not stay in the count, which other tests rely on to tell how many
        // connections are open.
        QCOMPARE(m_fixture->hub()->connectionCount(), 0);
    }

    void heartbeatAndUnmatchedTopic()
    {
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        // The braces fill join ref, ref, topic, event and payload, in that order. A heartbeat
        // belongs to no channel and so has no join ref; its reply is found by ref "8" and must
        // have no join ref either.
        client.send({std::nullopt, "8", "phoenix", "heartbeat", {}});
        const auto beat = client.next("phoenix", "phx_reply", "8");
        QVERIFY(beat);
        QCOMPARE(beat->payload, json(R"({"status":"ok","response":{}})"));
        QVERIFY(!beat->joinRef);

        // This topic was never joined. The message is still answered under its ref "4" instead of
        // being dropped, and the socket stays open.
        client.send({"3", "4", "realtime:nowhere", "broadcast", {{"event", "x"}}});
        const auto unmatched = client.next("realtime:nowhere", "phx_reply", "4");
        QCOMPARE(status(unmatched), "error");
        QCOMPARE(reason(unmatched), "unmatched topic");
    }

    void joinEchoesBindingsWithIds()
    {
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        // The null at index 1 stands for no subscription, and the entries at 0 and 3 are
        // identical. The checks below use both: the null must vanish from the echo, and the twins
        // must share an id.
        const QJsonArray changes{json(R"({"event":"*","schema":"public","table":"files","filter":"project_id=eq.p1"})"),
                                 QJsonValue::Null,
                                 json(R"({"event":"UPDATE","schema":"public","table":"projects","filter":"id=eq.p1"})"),
                                 json(R"({"event":"*","schema":"public","table":"files","filter":"project_id=eq.p1"})")};
        const auto reply = client.join("realtime:ios:project:p1", m_fixture->token("alice"), changesConfig(changes));
        QCOMPARE(status(reply), "ok");
        QCOMPARE(reply->joinRef, "1");
        const QJsonArray echoed = reply->payload["response"]["postgres_changes"].toArray();
        QCOMPARE(echoed.size(), 3);
        for (int i : {0, 1, 2}) {
            QJsonObject entry = echoed[i].toObject();
            // take removes the id the server added, so what is left can be compared with the entry
            // that was sent.
            QVERIFY(entry.take("id").isDouble());
            // Skipping the null shifts the positions: echoed 0 is sent 0, echoed 1 is sent 2 and
            // echoed 2 is sent 3.
            QCOMPARE(entry, changes[i == 0 ? 0 : i + 1].toObject());
        }
        // Equal subscriptions get equal ids and different ones get different ids. Events name
        // subscriptions by these ids, so a client can route them with the join reply alone.
        QCOMPARE(echoed[0]["id"], echoed[2]["id"]);
        QVERIFY(echoed[0]["id"] != echoed[1]["id"]);
        // The success of the subscriptions is announced apart from the join reply, in a system
        // message whose channel lacks the "realtime:" prefix.
        const auto system = client.next("realtime:ios:project:p1", "system");
        QVERIFY(system);
        QCOMPARE(system->payload, json(R"({"message":"Subscribed to PostgreSQL","status":"ok",)"
                                       R"("extension":"postgres_changes","channel":"ios:project:p1"})"));
    }

    void joinRefused_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("user"); // empty: no user token
        QTest::addColumn<int>("validFor");
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<QString>("reason"); // a pattern
        // The reason column is matched as a regular expression over the whole text. This sentence
        // holds no special characters, so it can be joined with a topic and still match literally.
        const QString denied = "Unauthorized: You do not have permissions to read from this Channel topic: ";
        QTest::addRow("bare topic") << "realtime:" << "alice" << 60 << false << "TopicNameRequired: You must provide a topic name";
        // A second may tick between signing and checking.
        QTest::addRow("expired token") << "realtime:room" << "alice" << -5 << false
                                       << "InvalidJWTToken: Token has expired [56] seconds ago";
        QTest::addRow("tampered token") << "realtime:room" << "alice" << 60 << true
                                        << "JwtSignatureError: Failed to validate JWT signature";
        QTest::addRow("anonymous") << "realtime:room" << QString() << 0 << false << denied + "room";
        QTest::addRow("another user's reply channel") << "realtime:reply:bob" << "alice" << 60 << false << denied + "reply:bob";
        QTest::addRow("project of others") << "realtime:ios:project:p2" << "alice" << 60 << false << denied + "ios:project:p2";
        QTest::addRow("coding of others") << "realtime:ios:coding:p2" << "alice" << 60 << false << denied + "ios:coding:p2";
        QTest::addRow("private channel no rule grants") << "realtime:room" << "alice" << 60 << false << denied + "room";
        QTest::addRow("private look-alike of a server channel") << "realtime:reply-alice" << "alice" << 60 << false << denied + "reply-alice";
    }
    void joinRefused()
    {
        QFETCH(QString, topic);
        QFETCH(QString, user);
        QFETCH(int, validFor);
        QFETCH(bool, tampered);
        QFETCH(QString, reason);
        // The signature is the last part of a JWT, so an added character spoils it and leaves the
        // claims readable. A negative validFor gives a token that has already expired; an empty
        // user sends no token at all.
        const QString token = user.isEmpty() ? QString() : m_fixture->token(user, validFor) + (tampered ? "x" : "");
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        // The join asks for a private channel, so the access rules decide on the topic even for
        // plain names such as "room".
        const auto reply = client.join(topic, token, changesConfig({}, {}, true));
        QCOMPARE(status(reply), "error");
        // The leading :: is needed because the fetched column named reason hides the helper
        // function inside this method.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(reason)).match(::reason(reply)).hasMatch(),
                 qPrintable(::reason(reply)));
        // sliced(9) cuts off "realtime:", nine characters, because the hub's broadcast takes the
        // bare topic: "realtime:reply:bob" becomes "reply:bob". The message would reach the client
        // if the refused join had left it subscribed.
        m_fixture->hub()->broadcast(topic.sliced(9), "reply", QJsonObject{{"secret", 1}});
        client.send({std::nullopt, "9", "phoenix", "heartbeat", {}});
        QVERIFY(client.next("phoenix", "phx_reply", "9"));
        // The heartbeat was sent after the broadcast and its reply has arrived, so a leaked
        // broadcast would be here already and no further waiting is needed.
        QVERIFY(!client.next(topic, "broadcast", std::nullopt, 0));
    }

    void joinLimited_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("joins");
        QTest::addColumn<QStringList>("topics"); // joined in order, each with 3 subscriptions; all but the last succeed
        QTest::addColumn<int>("lastSubscriptions");
        QTest::addColumn<QString>("reason");
        const QString tooMany = "ChannelRateLimitReached: Too many channels";
        const QString tooFast = "ClientJoinRateLimitReached: Too many joins per second";
        QTest::addRow("one channel too many") << 3 << 100 << QStringList{"a", "b", "c", "d"} << 3 << tooMany;
        // Joining a and b again leaves two channels open, so the fourth join still succeeds and c
        // is the first to exceed the limit of 2.
        QTest::addRow("rejoins take no new channel") << 2 << 100 << QStringList{"a", "b", "a", "b", "c"} << 3 << tooMany;
        // Here a rejoin does count: the channel limit is far away, but the fourth join of the same
        // topic exceeds the 3 allowed within the window.
        QTest::addRow("one join too many") << 100 << 3 << QStringList{"a", "a", "a", "a"} << 3 << tooFast;
        // The fourth join breaks both limits at once. The expected reason shows that the join rate
        // is checked before the number of channels.
        QTest::addRow("too fast before too many") << 3 << 3 << QStringList{"a", "b", "c", "d"} << 3 << tooFast;
        QTest::addRow("one subscription too many") << 100 << 100 << QStringList{"a", "b"} << 4
                                                   << "ChannelRateLimitReached: Too many postgres_changes in one channel";
    }
    void joinLimited()
    {
        QFETCH(int, channels);
        QFETCH(int, joins);
        QFETCH(QStringList, topics);
        QFETCH(int, lastSubscriptions);
        QFETCH(QString, reason);
        // The values are channels per connection, joins per window, the window's length and
        // subscriptions per channel. They must be set before the client joins. The last one is
        // fixed at 3, which the earlier joins use up exactly and the row with 4 exceeds by one.
        m_fixture->hub()->setJoinLimits({channels, joins, std::chrono::minutes(1), 3});
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        const QString token = m_fixture->token("alice");
        // takeLast also shortens the list, so the loop below joins just the topics that must
        // succeed, and the later contains call looks among those alone.
        const QString refused = "realtime:" + topics.takeLast();
        for (int i = 0; i < topics.size(); ++i)
            QCOMPARE(status(client.join("realtime:" + topics[i], token, changesConfig(fileChanges(3)), QString::number(i + 1))), "ok");
        const auto reply = client.join(refused, token, changesConfig(fileChanges(lastSubscriptions)), "99");
        QCOMPARE(status(reply), "error");
        QCOMPARE(::reason(reply), reason);
        // The refused channel was not opened; the connection and the others go on.
        client.send({"99", "100", refused, "phx_leave", {}});
        // When the refused join was a rejoin, as in "a, a, a, a", the channel opened before it
        // stays open and can be left, so the leave gives "ok". For a new topic such as d there is
        // no channel and the leave gives "error".
        const bool wasOpen = topics.contains(refused.sliced(9));
        QCOMPARE(status(client.next(refused, "phx_reply", "100")), wasOpen ? "ok" : "error");
        client.send({std::nullopt, "101", "phoenix", "heartbeat", {}});
        QVERIFY(client.next("phoenix", "phx_reply", "101"));
        RawClient other(m_fixture->socketUrl());
        QVERIFY(other.waitConnected());
        // The first connection has used up its allowance, yet a second one of the same user may
        // join the same topic: these limits count per connection.
        QCOMPARE(status(other.join(refused, token, changesConfig({}))), "ok");
    }

    void defaultLimitsStopAFlood()
    {
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        const QString token = m_fixture->token("alice");
        // All joins go out without waiting for replies, so the burst reaches the hub as fast as
        // the socket allows. Topic, join ref and ref are numbered alike, which lets the loop below
        // find the answer to each join.
        for (int i = 0; i < 300; ++i)
            client.send({QString::number(i), QString::number(i), "realtime:room" + QString::number(i), "phx_join",
                         {{"config", changesConfig({})}, {"access_token", token}}});
        int joined = 0;
        for (int i = 0; i < 300; ++i) {
            const auto reply = client.next("realtime:room" + QString::number(i), "phx_reply", QString::number(i));
            // A refused join must still be answered; a client that gets no reply could not tell
            // refusal from delay.
            QVERIFY(reply);
            joined += status(reply) == "ok";
            // The app joins a handful of channels: far below the limits.
            if (i < 10)
                QCOMPARE(status(reply), "ok");
        }
        // The default limits are not repeated here: the test asks that no more than 100 of the 300
        // joins succeed, while the first ten must.
        QVERIFY2(joined <= 100, qPrintable(QString::number(joined)));
        client.send({std::nullopt, "h", "phoenix", "heartbeat", {}});
        // The flood costs the client its surplus joins, not its connection.
        QVERIFY(client.next("phoenix", "phx_reply", "h"));
    }

    void invalidFilterKeepsChannelOpen()
    {
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        const auto reply = client.join("realtime:room", m_fixture->token("alice"),
                                       changesConfig({json(R"({"event":"*","table":"files","filter":"undefined"})")}));
        // A filter that cannot be parsed does not fail the join. The fault is reported afterwards
        // in a system message with status "error", so the channel remains usable for broadcasts.
        QCOMPARE(status(reply), "ok");
        const auto system = client.next("realtime:room", "system");
        QVERIFY(system);
        QCOMPARE(system->payload["status"], "error");
        QCOMPARE(system->payload["extension"], "postgres_changes");
        // The row belongs to alice, so ownership is no ground for holding it back. That nothing
        // arrives shows the bad filter was not taken as "match everything", which is what an empty
        // filter means.
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"owner_id":"alice"})"), {}, {}});
        QVERIFY(!client.next("realtime:room", "postgres_changes", std::nullopt, 200));
    }

    void malformedAndOversizedFrames()
    {
        RawClient client(m_fixture->socketUrl());
        RawClient other(m_fixture->socketUrl());
        QVERIFY(client.waitConnected() && other.waitConnected());
        // In turn: an empty text, cut-off JSON, an object instead of an array, five elements of
        // the wrong type, a payload that is an array, and a bare string. None of them may end the
        // connection, which the heartbeat below confirms.
        for (const char *frame : {"", "[", "{}", "[1,2,3,4,5]", "[null,null,\"phoenix\",\"heartbeat\",[]]", "\"x\""})
            client.socket.sendTextMessage(QString::fromUtf8(frame));
        client.socket.sendBinaryMessage(QByteArray("\x03\xff\xff", 3));
        // The length is passed because the bytes include zeros, at which a plain C string would
        // end.
        client.socket.sendBinaryMessage(QByteArray("\x04\x00\x00\x00\x01", 5));
        client.send({std::nullopt, "2", "phoenix", "heartbeat", {}});
        QVERIFY(client.next("phoenix", "phx_reply", "2"));

        // Unlike a malformed frame, one of this size ends the connection that sent it. The second
        // client shows that the hub and its other connections go on.
        client.socket.sendTextMessage(QString(5'000'001, QLatin1Char('x')));
        QVERIFY(client.waitClosed());
        other.send({std::nullopt, "3", "phoenix", "heartbeat", {}});
        QVERIFY(other.next("phoenix", "phx_reply", "3"));
    }

    void leaveRepliesThenCloses()
    {
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        // The join ref is "6" instead of the usual "1", so that the checks below can tell it from
        // the ref of the leave.
        QCOMPARE(status(client.join("realtime:room", m_fixture->token("alice"), changesConfig({}), "6")), "ok");
        client.send({"6", "10", "realtime:room", "phx_leave", {}});
        const auto reply = client.next("realtime:room", "phx_reply", "10");
        QCOMPARE(status(reply), "ok");
        const auto close = client.next("realtime:room", "phx_close");
        QVERIFY(close);
        QCOMPARE(close->joinRef, "6");
        // The leave is answered under its own ref "10", but the close carries the join's ref "6"
        // in both fields, which ties it to the channel instance that ended.
        QCOMPARE(close->ref, "6");
        client.send({"6", "11", "realtime:room", "access_token", {{"access_token", m_fixture->token("alice")}}});
        // After the close the topic is unknown again, and even a message with the old join ref and
        // a good token is refused.
        QCOMPARE(reason(client.next("realtime:room", "phx_reply", "11")), "unmatched topic");
    }

    void changesReachReadersOnly()
    {
        RawClient alice(m_fixture->socketUrl());
        RawClient carol(m_fixture->socketUrl());
        QVERIFY(alice.waitConnected() && carol.waitConnected());
        // The ids follow this order: 0 is any change to files of project p1, 1 is any deletion in
        // files, 2 is any change to chat messages. An event lists the ids of all subscriptions it
        // matched.
        const QJsonArray changes{json(R"({"event":"*","schema":"public","table":"files","filter":"project_id=eq.p1"})"),
                                 json(R"({"event":"DELETE","schema":"public","table":"files"})"),
                                 json(R"({"event":"*","schema":"public","table":"chat_messages"})")};
        const auto joined = alice.join("realtime:ios:project:p1", m_fixture->token("alice"), changesConfig(changes));
        QCOMPARE(status(joined), "ok");
        const QJsonArray ids = joined->payload["response"]["postgres_changes"].toArray();
        // Carol subscribes to every file and chat change with no filter: the access rules still hold.
        QCOMPARE(status(carol.join("realtime:room", m_fixture->token("carol"), changesConfig({changes[1], changes[2]}))), "ok");

        const QJsonObject file = json(R"({"id":"f1","project_id":"p1","name":"a"})");
        const QJsonObject renamed = json(R"({"id":"f1","project_id":"p1","name":"b"})");
        const QJsonArray columns{json(R"({"name":"id","type":"uuid"})")};
        const QDateTime at(QDate(2025, 11, 19), QTime(0, 22, 40, 877), Qt::UTC);
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, file, {}, columns, at});
        // Project p9 fails the filter of subscription 0, and subscription 1 takes deletions alone,
        // so alice gets nothing for this row. Were it sent, it would be read below in place of the
        // update and fail the comparison.
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f9","project_id":"p9"})"), {}, columns, at});
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Update, renamed, file, columns, at});
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Delete, {}, renamed, columns, at});
        m_fixture->hub()->deliverChange({"chat_messages", RowChange::Type::Insert, json(R"({"id":"m1","owner_id":"bob"})"), {}, {}, at});

        // Takes the next change event for alice, so calls must follow the order of delivery; the
        // type argument is a label copied into the result and selects nothing. A missing event, or
        // one that carries a join ref or ref, gives an empty object, which makes the comparisons
        // after it fail.
        auto data = [&](const char *type) {
            const auto event = alice.next("realtime:ios:project:p1", "postgres_changes");
            if (!event)
                return QJsonObject();
            if (event->joinRef || event->ref)
                return QJsonObject();
            return QJsonObject{{"ids", event->payload["ids"]}, {"type", QString::fromLatin1(type)},
                               {"data", event->payload["data"]}};
        };
        const QJsonObject inserted = data("INSERT");
        QCOMPARE(inserted["ids"], QJsonArray{ids[0]["id"]});
        // The commit time is written in UTC with milliseconds: 00:22:40 and 877 ms become
        // "00:22:40.877Z". An insert has no old_record member, and errors is present as null.
        QCOMPARE(inserted["data"], QJsonObject({{"schema", "public"}, {"table", "files"},
                                                {"commit_timestamp", "2025-11-19T00:22:40.877Z"}, {"type", "INSERT"},
                                                {"columns", columns}, {"record", file}, {"errors", QJsonValue::Null}}));
        const QJsonObject updated = data("UPDATE")["data"].toObject();
        QCOMPARE(updated["record"], renamed);
        QCOMPARE(updated["old_record"], file);
        const QJsonObject deleted = data("DELETE");
        // The deleted row has project p1 and is a deletion, so it matches subscriptions 0 and 1.
        // It comes as one event with two ids, not as two events.
        QCOMPARE(deleted["ids"], QJsonArray({ids[0]["id"], ids[1]["id"]}));
        // A deletion has no new row, so the record member is left out entirely and the last known
        // values stand in old_record.
        QVERIFY(!deleted["data"].toObject().contains("record"));
        QCOMPARE(deleted["data"]["old_record"], renamed);
        // Bob's chat row: readable by project members through project_id only, so not by owner rule.
        QVERIFY(!alice.next("realtime:ios:project:p1", "postgres_changes", std::nullopt, 200));
        // Alice's wait of 200 ms gave carol's frames the same time to arrive, so no second wait is
        // needed.
        QVERIFY(!carol.next("realtime:room", "postgres_changes", std::nullopt, 0));
    }

    // Many sockets and channels of one user cost one access check per change.
    void accessDecidedOncePerUserAndChange()
    {
        // Three sockets with two topics each make six channels for alice, with three subscriptions
        // in each. Carol adds a second user with one channel.
        std::vector<std::unique_ptr<RawClient>> sockets;
        for (int i = 0; i < 3; ++i) {
            sockets.push_back(std::make_unique<RawClient>(m_fixture->socketUrl()));
            QVERIFY(sockets.back()->waitConnected());
            for (const QString topic : {"realtime:a", "realtime:b"})
                QCOMPARE(status(sockets.back()->join(topic, m_fixture->token("alice"), changesConfig(fileChanges(3)))), "ok");
        }
        RawClient carol(m_fixture->socketUrl());
        QVERIFY(carol.waitConnected());
        QCOMPARE(status(carol.join("realtime:a", m_fixture->token("carol"), changesConfig(fileChanges(3)))), "ok");
        // Reset after the joins, so that checks made while joining are not counted.
        m_fixture->mayReadCalls = 0;
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f1","project_id":"p1"})"), {}, {}});
        for (const auto &socket : sockets) {
            for (const QString topic : {"realtime:a", "realtime:b"})
                QVERIFY(socket->next(topic, "postgres_changes"));
        }
        QVERIFY(!carol.next("realtime:a", "postgres_changes", std::nullopt, 100));
        // One check for alice, shared by her six channels, and one for carol, whose subscription
        // matches the row as well but who may not read it.
        QCOMPARE(m_fixture->mayReadCalls, 2);
    }

    // Sockets on one topic share the change's message only where their subscriptions match alike.
    void sameTopicKeepsEachSocketsIds()
    {
        // A new file of project p1 matches both entries. The first and third sockets subscribe to
        // both, the second to the insert entry alone, so their events must differ in ids although
        // topic, user and row are the same.
        const QJsonArray changes{json(R"({"event":"*","schema":"public","table":"files","filter":"project_id=eq.p1"})"),
                                 json(R"({"event":"INSERT","schema":"public","table":"files"})")};
        RawClient first(m_fixture->socketUrl());
        RawClient second(m_fixture->socketUrl());
        RawClient third(m_fixture->socketUrl());
        QVERIFY(first.waitConnected() && second.waitConnected() && third.waitConnected());
        const auto joinedBoth = first.join("realtime:p", m_fixture->token("alice"), changesConfig(changes));
        const auto joinedOne = second.join("realtime:p", m_fixture->token("alice"), changesConfig({changes[1]}));
        const auto joinedAlike = third.join("realtime:p", m_fixture->token("alice"), changesConfig(changes));
        QCOMPARE(status(joinedBoth), "ok");
        QCOMPARE(status(joinedOne), "ok");
        QCOMPARE(status(joinedAlike), "ok");
        const QJsonArray both = joinedBoth->payload["response"]["postgres_changes"].toArray();
        const QJsonArray one = joinedOne->payload["response"]["postgres_changes"].toArray();
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f1","project_id":"p1"})"), {}, {}});
        const auto ids = [](const std::optional<Message> &event) { return event ? event->payload["ids"] : QJsonValue(); };
        QCOMPARE(ids(first.next("realtime:p", "postgres_changes")), QJsonArray({both[0]["id"], both[1]["id"]}));
        QCOMPARE(ids(second.next("realtime:p", "postgres_changes")), QJsonArray{one[0]["id"]});
        // The third socket is compared with the ids from the first one's join: the same
        // subscriptions get the same ids on different sockets.
        QCOMPARE(ids(third.next("realtime:p", "postgres_changes")), QJsonArray({both[0]["id"], both[1]["id"]}));
    }

    void oversizedBroadcastRefused()
    {
        const QString topic = "realtime:room1";
        RawClient sender(m_fixture->socketUrl());
        RawClient receiver(m_fixture->socketUrl());
        QVERIFY(sender.waitConnected() && receiver.waitConnected());
        QCOMPARE(status(sender.join(topic, m_fixture->token("alice"), changesConfig({}, json(R"({"ack":true})")))), "ok");
        QCOMPARE(status(receiver.join(topic, m_fixture->token("bob"), changesConfig({}))), "ok");

        // The text alone is 262144 characters, and the JSON around it adds more.
        const QJsonObject large{{"type", "broadcast"}, {"event", "ping"}, {"payload", QJsonObject{{"text", QString(256 * 1024, 'x')}}}};
        sender.send({"1", "7", topic, "broadcast", large});
        // The refusal comes as an error reply to the push, and the connection stays open for the
        // next one.
        const auto refused = sender.next(topic, "phx_reply", "7");
        QCOMPARE(status(refused), "error");
        QCOMPARE(reason(refused), "payload_size_exceeded");

        // A broadcast within the limit still goes through, after the refused one.
        const QJsonObject small{{"type", "broadcast"}, {"event", "ping"}, {"payload", QJsonObject{{"text", "hi"}}}};
        sender.send({"1", "9", topic, "broadcast", small});
        QCOMPARE(status(sender.next(topic, "phx_reply", "9")), "ok");
        // The first broadcast the receiver finds is the small one, so the refused message was not
        // passed on.
        const auto got = receiver.next(topic, "broadcast");
        QVERIFY(got);
        QCOMPARE(got->payload, small);
        QVERIFY(receiver.binary.isEmpty());
    }

    void socketsPerUserAreBounded()
    {
        std::vector<std::unique_ptr<RawClient>> sockets;
        // The sockets connect with the default key, which names no user; it is the join with
        // alice's token that makes each one count as hers. The last round reaches the limit
        // exactly.
        for (int i = 0; i < Server::RealtimeHub::maxSocketsPerUser; ++i) {
            sockets.push_back(std::make_unique<RawClient>(m_fixture->socketUrl()));
            QVERIFY(sockets.back()->waitConnected());
            QCOMPARE(status(sockets.back()->join("realtime:room", m_fixture->token("alice"), changesConfig({}))), "ok");
        }
        RawClient over(m_fixture->socketUrl());
        QVERIFY(over.waitConnected());
        const auto refused = over.join("realtime:room", m_fixture->token("alice"), changesConfig({}));
        // The extra socket may connect, since its user is not known until it joins. The join is
        // then refused with a reason and the socket closed, which is stricter than for a refused
        // topic.
        QCOMPARE(reason(refused), Server::RealtimeHub::tooManySockets);
        QVERIFY(over.waitClosed());
        // A user token as the key counts the same way.
        RawClient keyed(m_fixture->socketUrl(m_fixture->token("alice")));
        // With a user token as the key the user is known at the handshake, so the socket is closed
        // before any join and the reason is in the close itself.
        QVERIFY(keyed.waitClosed());
        QCOMPARE(keyed.socket.closeReason(), Server::RealtimeHub::tooManySockets);

        // Another user is not held back, and a closed socket frees its place.
        RawClient bob(m_fixture->socketUrl());
        QVERIFY(bob.waitConnected());
        QCOMPARE(status(bob.join("realtime:room", m_fixture->token("bob"), changesConfig({}))), "ok");
        sockets.front()->socket.close();
        QVERIFY(sockets.front()->waitClosed());
        // Before the close, alice held the maximum and bob one more, so losing one of hers leaves
        // exactly the maximum. The check repeats until the hub has noticed the disconnect; joining
        // earlier could still find her places taken.
        QTRY_COMPARE(m_fixture->hub()->connectionCount(), Server::RealtimeHub::maxSocketsPerUser);
        RawClient again(m_fixture->socketUrl());
        QVERIFY(again.waitConnected());
        QCOMPARE(status(again.join("realtime:room", m_fixture->token("alice"), changesConfig({}))), "ok");
    }

    // A socket that stops reading is closed once what waits for it passes the limit.
    void socketThatStopsReadingIsClosed()
    {
        QTcpSocket stalled;
        // With a read buffer of one byte Qt stops taking data from the system, so the system's
        // buffers fill up and the hub can no longer send. RawClient would keep reading, which is
        // why the handshake and the join are written by hand.
        stalled.setReadBufferSize(1);
        stalled.connectToHost(QHostAddress::LocalHost, m_fixture->port());
        QVERIFY(stalled.waitForConnected(5000));
        const QUrl url = m_fixture->socketUrl();
        stalled.write("GET " + url.path().toUtf8() + "?" + url.query(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\n"
                      "Host: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // The join below is a websocket frame, so it must wait until the hub has accepted the
        // upgrade.
        QTRY_COMPARE(m_fixture->hub()->connectionCount(), 1);
        // A join as a masked text frame (a zero mask leaves the bytes as they are).
        const QByteArray join = Hosted::Phoenix::encodeText(
            {"1", "1", "realtime:reply:alice", "phx_join",
             QJsonObject{{"config", changesConfig({}, {}, true)}, {"access_token", m_fixture->token("alice")}}});
        // The first byte marks a complete text frame. In the second, 0x80 says that the frame is
        // masked, as client frames must be, and 126 says that a 16-bit length follows.
        QByteArray frame("\x81", 1);
        frame += char(0x80 | 126);
        // The length goes high byte first: 300 would be sent as 1 and 44, since 1 * 256 + 44 =
        // 300. This form serves lengths from 126 to 65535, where a join with its token falls.
        frame += char(join.size() >> 8);
        frame += char(join.size() & 0xff);
        frame += QByteArray(4, '\0') + join;
        stalled.write(frame);
        QVERIFY(stalled.waitForBytesWritten(5000));

        // A healthy second connection raises the count to 2. It does not join the topic, so the
        // broadcasts are queued for the stalled socket alone.
        RawClient reader(m_fixture->socketUrl());
        QVERIFY(reader.waitConnected());
        // Far more than the limit and what the system buffers between the two ends.
        const QJsonObject chunk{{"text", QString(1024 * 1024, 'x')}};
        // Sends up to 64 messages of about 1 MiB and stops as soon as the stalled socket has been
        // dropped. The short wait lets the event loop run, without which the hub could neither
        // write nor notice how much is waiting.
        for (int i = 0; i < 64 && m_fixture->hub()->connectionCount() == 2; ++i) {
            m_fixture->hub()->broadcast("reply:alice", "reply", chunk);
            QTest::qWait(10);
        }
        // One connection is left, and the heartbeat below shows that it is the reader's.
        QTRY_COMPARE(m_fixture->hub()->connectionCount(), 1);
        reader.send({std::nullopt, "2", "phoenix", "heartbeat", {}});
        QVERIFY(reader.next("phoenix", "phx_reply", "2"));
    }

    void broadcasts()
    {
        const QString topic = "realtime:room1";
        RawClient sender(m_fixture->socketUrl());
        RawClient receiver(m_fixture->socketUrl());
        QVERIFY(sender.waitConnected() && receiver.waitConnected());
        // "self" makes the sender receive its own broadcast and "ack" makes the hub reply to each
        // push. The receiver asks for neither and still gets the message.
        QCOMPARE(status(sender.join(topic, m_fixture->token("alice"), changesConfig({}, json(R"({"self":true,"ack":true})")))), "ok");
        QCOMPARE(status(receiver.join(topic, m_fixture->token("bob"), changesConfig({}))), "ok");

        const QJsonObject message = json(R"({"type":"broadcast","event":"ping","payload":{"hello":"world"}})");
        sender.send({"1", "7", topic, "broadcast", message});
        QCOMPARE(status(sender.next(topic, "phx_reply", "7")), "ok");
        for (RawClient *client : {&sender, &receiver}) {
            const auto got = client->next(topic, "broadcast");
            QVERIFY(got);
            QCOMPARE(got->payload, message);
            // A delivered broadcast answers no request, so the refs of the push must not be passed
            // on to the clients.
            QVERIFY(!got->joinRef && !got->ref);
        }

        // The same message again, now as a binary frame, to check that it comes out in binary form
        // at the other end.
        Hosted::Phoenix::BinaryBroadcast push;
        push.joinRef = "1";
        push.ref = "8";
        push.topic = topic;
        push.event = "ping";
        push.payload = R"({"hello":"world"})";
        sender.socket.sendBinaryMessage(Hosted::Phoenix::encodeBinary(Hosted::Phoenix::KindBroadcastPush, push));
        QCOMPARE(status(sender.next(topic, "phx_reply", "8")), "ok");
        // Binary frames are gathered in a list of their own, outside what next looks through, so
        // the test waits for that list to fill.
        QVERIFY(QTest::qWaitFor([&] { return !receiver.binary.isEmpty(); }));
        char kind = 0;
        const auto delivered = Hosted::Phoenix::decodeBinary(receiver.binary.takeFirst(), &kind);
        QCOMPARE(kind, Hosted::Phoenix::KindBroadcast);
        // The delivered frame must equal the push in all but kind and refs. Clearing both refs on
        // the sent value allows one comparison to cover topic, event, payload and the absence of
        // refs.
        push.joinRef.reset();
        push.ref.reset();
        QCOMPARE(delivered, push);
    }

    void serverTopicsRefuseClientBroadcasts()
    {
        RawClient alice(m_fixture->socketUrl());
        QVERIFY(alice.waitConnected());
        // Alice may join and read her own reply channel. "self" is on, so that her broadcast would
        // come back to her if the hub accepted it.
        QCOMPARE(status(alice.join("realtime:reply:alice", m_fixture->token("alice"), changesConfig({}, json(R"({"self":true})"), true))), "ok");
        alice.send({"1", "5", "realtime:reply:alice", "broadcast", json(R"({"type":"broadcast","event":"reply","payload":{}})")});
        const auto refused = alice.next("realtime:reply:alice", "phx_reply", "5");
        QCOMPARE(status(refused), "error");
        QVERIFY(reason(refused).startsWith("Unauthorized"));
        QVERIFY(!alice.next("realtime:reply:alice", "broadcast", std::nullopt, 100));

        m_fixture->hub()->broadcast("reply:alice", "reply", json(R"({"id":"m1","seq":1,"text":"hi"})"));
        const auto frame = alice.next("realtime:reply:alice", "broadcast");
        QVERIFY(frame);
        // The hub puts its payload into the same envelope of type, event and payload that client
        // broadcasts have, so a reader needs one format for both.
        QCOMPARE(frame->payload, json(R"({"type":"broadcast","event":"reply","payload":{"id":"m1","seq":1,"text":"hi"}})"));
    }

    void accessToken_data()
    {
        QTest::addColumn<QString>("newUser");
        QTest::addColumn<int>("validFor");
        QTest::addColumn<QString>("closeMessage");
        QTest::addRow("refreshed") << "alice" << 3600 << QString();
        // Three seconds past expiry may be reported as 3 or 4, as the clock can tick between
        // signing and checking.
        QTest::addRow("expired") << "alice" << -3 << "InvalidJWTToken: Token has expired [34] seconds ago";
        QTest::addRow("other user") << "bob" << 3600
                                    << "You no longer have permission to read from this Channel topic: room";
    }
    void accessToken()
    {
        QFETCH(QString, newUser);
        QFETCH(int, validFor);
        QFETCH(QString, closeMessage);
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        // The first token runs out within two seconds; a good refresh keeps the channel open past that.
        QCOMPARE(status(client.join("realtime:room", m_fixture->token("alice", 2), changesConfig({}))), "ok");
        // Sent with the channel's join ref but no ref, so there is no reply to wait for; the
        // outcome shows in the system message or its absence.
        client.send({"1", std::nullopt, "realtime:room", "access_token",
                     {{"access_token", m_fixture->token(newUser, validFor)}}});
        // 2500 ms reaches past the two seconds of the first token. If the refresh had not replaced
        // it, the expiry message would arrive within this wait and fail the "refreshed" row.
        const auto system = client.next("realtime:room", "system", std::nullopt, 2500);
        if (closeMessage.isEmpty()) {
            QVERIFY(!system);
        } else {
            QVERIFY(system);
            const QString message = system->payload["message"].toString();
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(closeMessage)).match(message).hasMatch(),
                     qPrintable(message));
            // The extension is "system" here, which tells a closed channel from news about the
            // row-change subscriptions, where it is "postgres_changes".
            QCOMPARE(system->payload["extension"], "system");
            QVERIFY(client.next("realtime:room", "phx_close"));
        }
        // Losing the channel does not cost the client its connection.
        client.send({std::nullopt, "2", "phoenix", "heartbeat", {}});
        QVERIFY(client.next("phoenix", "phx_reply", "2"));
    }

    void expiredTokenClosesChannel()
    {
        RawClient client(m_fixture->socketUrl());
        QVERIFY(client.waitConnected());
        QCOMPARE(status(client.join("realtime:room", m_fixture->token("alice", 2), changesConfig({}))), "ok");
        // The client sends nothing after the join, so the hub must act on the expiry by itself.
        // The token lasts two seconds, which leaves one second of margin.
        const auto system = client.next("realtime:room", "system", std::nullopt, 3000);
        QVERIFY(system);
        // The text starts without the "InvalidJWTToken: " prefix that a token already expired when
        // presented gets.
        QVERIFY(system->payload["message"].toString().startsWith("Token has expired"));
        QVERIFY(client.next("realtime:room", "phx_close"));
    }

private:
    std::unique_ptr<RealtimeFixture> m_fixture;
};

// Runs with a core application and no GUI, which still provides the event loop that the sockets on
// both sides need.
QTEST_GUILESS_MAIN(TestRealtimeHub)
#include "tst_realtime_hub.moc"
