/*
 * Runs RealtimeClient and its channels over web sockets against the hub that RealtimeFixture
 * hosts. client() makes clients with short timings and a user's token, and the tests subscribe
 * their channels, then send rows and broadcasts through the hub. The later tests stop, restart or
 * silence the server, or let a token run out, and check that a channel stays wanted until it is
 * joined again. Answers arrive through the event loop, so most checks wait for a state and then,
 * where nothing more may come, a little longer.
 */
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"
#include "realtime_fixture.h"
#include "../support/silent_proxy.h"

#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>

using Hosted::PostgresChange;
using Hosted::RealtimeChannel;
using Hosted::RealtimeClient;
using Server::RowChange;

namespace {

using namespace std::chrono_literals;

// One postgresChanged signal: the number onPostgresChange() returned for the listener, and the
// change it was given. The list of these keeps the order of arrival.
struct Received {
    int listener;
    PostgresChange change;
};

} // namespace

class TestRealtimeClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The tests count on these memberships: alice may read project p1, while carol is refused
        // there but may read p2.
        m_fixture = std::make_unique<RealtimeFixture>();
        m_fixture->addMembers();
    }
    void cleanup()
    {
        // The clients go before the server, so that none of them sees the connection drop and
        // starts to retry while the fixture is taken down.
        m_clients.clear();
        m_fixture.reset();
    }

    void socketUrl()
    {
        // https turns into wss, the trailing slash is not doubled, and the plus in the key becomes
        // %2B because a bare one would be read as a space.
        RealtimeClient client(QUrl("https://abc.example.co/"), "key+1");
        QCOMPARE(client.socketUrl(), QUrl("wss://abc.example.co/realtime/v1/websocket?apikey=key%2B1&vsn=2.0.0"));
    }

    // The web socket (and the TLS libraries it loads) waits for the first connection.
    void socketMadeOnFirstConnection()
    {
        RealtimeClient *idle = client("alice");
        RealtimeChannel *channel = idle->channel("ios:project:p1");
        channel->onPostgresChange({"files", "*", "project_id=eq.p1"});
        // The channel has a listener but was not subscribed, so there is nothing to connect for.
        // Neither call may create the socket just to find that out.
        idle->reconnect();
        idle->disconnectSocket();
        QVERIFY(!idle->findChild<QWebSocket *>());
        // subscribe() waits for the outcome and returns the error text, so an empty string means
        // that the channel has joined.
        QCOMPARE(subscribe(channel), QString());
        QVERIFY(idle->findChild<QWebSocket *>());
    }

    void changesReachListenersInOrder()
    {
        RealtimeChannel *channel = client("alice")->channel("ios:project:p1");
        // Listeners are numbered in the order they are added, and postgresChanged carries that
        // number. They are added before the subscribe, so the join already names all three.
        QCOMPARE(channel->onPostgresChange({"files", "*", "project_id=eq.p1"}), 0);
        QCOMPARE(channel->onPostgresChange({"projects", "UPDATE", "id=eq.p1"}), 1);
        QCOMPARE(channel->onPostgresChange({"chat_messages", "*", "project_id=eq.p1"}), 2);
        QList<Received> received;
        connect(channel, &RealtimeChannel::postgresChanged, this,
                [&](int listener, const PostgresChange &change) { received.append({listener, change}); });
        QCOMPARE(subscribe(channel), QString());
        QCOMPARE(channel->status(), RealtimeChannel::Status::Subscribed);

        const QJsonObject file = json(R"({"id":"f1","project_id":"p1","name":"a"})");
        const QJsonObject project = json(R"({"id":"p1","facts":{"k":1}})");
        const QJsonObject message = json(R"({"id":"m1","project_id":"p1","owner_id":"bob"})");
        // The milliseconds are set so that a timestamp cut to whole seconds on its way would fail
        // the comparison in expect().
        const QDateTime at(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
        Server::RealtimeHub *hub = m_fixture->hub();
        hub->deliverChange({"files", RowChange::Type::Insert, file, {}, {}, at});
        // Belongs to p2, so the filter on project_id must hold it back. The projects update for p2
        // below is held back by its id, which leaves four of the six changes.
        hub->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f2","project_id":"p2"})"), {}, {}, at});
        hub->deliverChange({"projects", RowChange::Type::Update, project, json(R"({"id":"p1"})"), {}, at});
        hub->deliverChange({"projects", RowChange::Type::Update, json(R"({"id":"p2"})"), {}, {}, at});
        // A deleted row exists only as the old record, so the filter has to match against that
        // one.
        hub->deliverChange({"files", RowChange::Type::Delete, {}, file, {}, at});
        hub->deliverChange({"chat_messages", RowChange::Type::Insert, message, {}, {}, at});

        QTRY_COMPARE(received.size(), 4);
        // A failed QCOMPARE returns only from this lambda. The failure is recorded, but the test
        // goes on with the next change.
        const auto expect = [&](int i, int listener, PostgresChange::Type type, const QString &table,
                                const QJsonObject &record, const QJsonObject &oldRecord) {
            QCOMPARE(received[i].listener, listener);
            QCOMPARE(received[i].change, (PostgresChange{type, "public", table, at, record, oldRecord}));
        };
        expect(0, 0, PostgresChange::Type::Insert, "files", file, {});
        expect(1, 1, PostgresChange::Type::Update, "projects", project, json(R"({"id":"p1"})"));
        expect(2, 0, PostgresChange::Type::Delete, "files", {}, file);
        expect(3, 2, PostgresChange::Type::Insert, "chat_messages", message, {});
        // Gives a fifth change that should have been filtered out the time to arrive.
        QTest::qWait(100);
        QCOMPARE(received.size(), 4);
    }

    void otherProjectSeesNothing()
    {
        RealtimeChannel *project = client("carol")->channel("ios:project:p1");
        project->onPostgresChange({"files", "*", "project_id=eq.p1"});
        // A refusal is final: the error comes back to the caller and the channel ends up
        // Unsubscribed, not waiting for another try as it does after a lost connection.
        QVERIFY(subscribe(project).startsWith("Unauthorized"));
        QCOMPARE(project->status(), RealtimeChannel::Status::Unsubscribed);

        // An unfiltered channel of her own still carries only rows she may read.
        RealtimeChannel *all = client("carol")->channel("everything");
        Hosted::PostgresChangeBinding allFiles;
        allFiles.table = QStringLiteral("files");
        all->onPostgresChange(allFiles);
        QList<QJsonObject> records;
        connect(all, &RealtimeChannel::postgresChanged, this,
                [&](int, const PostgresChange &change) { records.append(change.record); });
        QCOMPARE(subscribe(all), QString());
        // The row she may not read is sent first. Had it been let through, it would be records[0],
        // so finding f2 there shows that f1 was withheld.
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f1","project_id":"p1"})"), {}, {}});
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f2","project_id":"p2"})"), {}, {}});
        QTRY_COMPARE(records.size(), 1);
        QCOMPARE(records[0]["id"], "f2");
    }

    void privateReplyChannel()
    {
        RealtimeChannel *mine = client("alice")->channel("reply:alice", {.isPrivate = true});
        mine->onBroadcast("reply");
        QList<QJsonObject> frames;
        connect(mine, &RealtimeChannel::broadcastReceived, this,
                [&](const QString &event, const QJsonObject &message) {
                    QCOMPARE(event, "reply");
                    frames.append(message);
                });
        QCOMPARE(subscribe(mine), QString());

        // The same topic and options as alice's channel, so only the user behind the token makes
        // the difference.
        RealtimeChannel *theirs = client("bob")->channel("reply:alice", {.isPrivate = true});
        QVERIFY(subscribe(theirs).startsWith("Unauthorized"));
        // send() reports false on a channel that has not joined.
        QVERIFY(!theirs->send("reply", {}));

        const QJsonObject frame = json(R"({"id":"m1","seq":1,"text":"Hel"})");
        m_fixture->hub()->broadcast("reply:alice", "reply", frame);
        QTRY_COMPARE(frames.size(), 1);
        // The listener gets the whole envelope with type and event, not the bare payload that was
        // handed to the hub.
        QCOMPARE(frames[0], QJsonObject({{"type", "broadcast"}, {"event", "reply"}, {"payload", frame}}));
    }

    void broadcastInBothEncodings()
    {
        RealtimeChannel *sender = client("alice")->channel("room1");
        RealtimeChannel *receiver = client("bob")->channel("room1");
        QList<QJsonObject> sent;
        QList<QJsonObject> received;
        // Both channels are set up alike, the sender too, so that an echo of its own message would
        // be recorded in sent.
        for (auto [channel, list] : {std::pair(sender, &sent), std::pair(receiver, &received)}) {
            channel->onBroadcast("ping");
            connect(channel, &RealtimeChannel::broadcastReceived, this,
                    [list](const QString &, const QJsonObject &message) { list->append(message); });
            QCOMPARE(subscribe(channel), QString());
        }
        const QJsonObject expected = json(R"({"type":"broadcast","event":"ping","payload":{"hello":"world"}})");

        // Our client pushes kind 3 and receives kind 4.
        QVERIFY(sender->send("ping", json(R"({"hello":"world"})")));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0], expected);

        // A text push arrives as text, and reads the same.
        RawClient raw(m_fixture->socketUrl());
        QVERIFY(raw.waitConnected());
        QVERIFY(raw.join("realtime:room1", m_fixture->token("carol"), {}));
        raw.send({"1", "2", "realtime:room1", "broadcast", expected});
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received[1], expected);
        // Events without a listener are dropped; the sender does not hear itself.
        raw.send({"1", "3", "realtime:room1", "broadcast", json(R"({"type":"broadcast","event":"other","payload":{}})")});
        // This one message is carol's text push. If the sender also heard its own ping, there
        // would be two.
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(received.size(), 2);
    }

    void heartbeatsKeepTheConnection()
    {
        // The client sends a heartbeat every 150 ms, well within these 500 ms. The 1500 ms wait
        // below covers three idle periods, so a client that stayed quiet would be dropped and the
        // state would change.
        m_fixture->hub()->setIdleTimeout(500ms);
        RealtimeClient *alice = client("alice");
        QCOMPARE(subscribe(alice->channel("room")), QString());
        QSignalSpy states(alice, &RealtimeClient::stateChanged);
        QTest::qWait(1500);
        QCOMPARE(states.count(), 0);
        QCOMPARE(alice->state(), RealtimeClient::State::Connected);
    }

    void reconnectsAndRejoinsAfterServerRestart()
    {
        RealtimeClient *alice = client("alice");
        RealtimeChannel *channel = alice->channel("ios:project:p1");
        channel->onPostgresChange({"files", "*", "project_id=eq.p1"});
        QList<QJsonObject> records;
        connect(channel, &RealtimeChannel::postgresChanged, this,
                [&](int, const PostgresChange &change) { records.append(change.record); });
        QCOMPARE(subscribe(channel), QString());
        // Made after the subscribe, so its first entry belongs to the restart and not to the first
        // join.
        QSignalSpy statuses(channel, &RealtimeChannel::statusChanged);

        m_fixture->restart();
        // The channel may still read Subscribed from before the restart. Waiting for the new hub
        // to count a connection makes sure that the next check sees the second join.
        QTRY_COMPARE(m_fixture->hub()->connectionCount(), 1);
        QTRY_COMPARE(channel->status(), RealtimeChannel::Status::Subscribed);
        // A lost connection takes the channel back to Subscribing and not to Unsubscribed, which
        // would mean that it has ended.
        QCOMPARE(statuses.first().first().value<RealtimeChannel::Status>(), RealtimeChannel::Status::Subscribing);
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f1","project_id":"p1"})"), {}, {}});
        QTRY_COMPARE(records.size(), 1);
    }

    // The default schedule waits 1, 2, 5 and 10 seconds for the first four attempts, whatever the
    // unit. From the fifth on, the unit picks a point between 10 and 30 seconds: 0.5 gives 10000 +
    // 0.5 * 20000 = 20000 ms, and 0.75 gives 25000 ms.
    void retryWaits_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("unit");
        QTest::addColumn<int>("expected");
        QTest::addRow("first, at once after the steps' start") << 1 << 0.9 << 1000;
        QTest::addRow("second") << 2 << 0.9 << 2000;
        QTest::addRow("third") << 3 << 0.0 << 5000;
        QTest::addRow("last step") << 4 << 0.5 << 10000;
        QTest::addRow("past the steps, lowest") << 5 << 0.0 << 10000;
        QTest::addRow("past the steps, halfway") << 6 << 0.5 << 20000;
        // The wait depends on the unit and no longer on the attempt, so a very high number neither
        // lengthens nor overflows it.
        QTest::addRow("long after, three quarters") << 5000 << 0.75 << 25000;
        // Taken as it stands, 4.0 would give 10000 + 4 * 20000 = 90000 ms; the result is held at
        // 30000 ms.
        QTest::addRow("a unit out of range stays under the ceiling") << 7 << 4.0 << 30000;
    }

    void retryWaits()
    {
        QFETCH(int, attempt);
        QFETCH(double, unit);
        QFETCH(int, expected);
        QCOMPARE(Hosted::RetrySchedule().delay(attempt, unit), std::chrono::milliseconds(expected));
    }

    void retriesForEverUntilTheServerReturns()
    {
        RealtimeClient *alice = client("alice");
        RealtimeChannel *channel = alice->channel("ios:project:p1");
        channel->onPostgresChange({"files", "*", "project_id=eq.p1"});
        QList<QJsonObject> records;
        connect(channel, &RealtimeChannel::postgresChanged, this,
                [&](int, const PostgresChange &change) { records.append(change.record); });
        QCOMPARE(subscribe(channel), QString());
        QSignalSpy states(alice, &RealtimeClient::stateChanged);
        // Every try passes through Connecting once, so counting those signals counts the tries.
        // With the 50 ms waits set in client(), a dozen of them fit easily into the time a QTRY
        // macro allows.
        const auto attempts = [&] {
            return std::count_if(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
                return args.first().value<RealtimeClient::State>() == RealtimeClient::State::Connecting;
            });
        };
        // Kept because the client goes on calling the address it was made with, so the server has
        // to come back on the same port.
        const quint16 port = m_fixture->port();
        m_fixture->stop();

        // Attempt after attempt, with nobody asking; the channel keeps waiting to join, and so
        // does a subscribe made meanwhile.
        QTRY_VERIFY(attempts() >= 12);
        QCOMPARE(channel->status(), RealtimeChannel::Status::Subscribing);
        // subscribeInto() returns at once and the outcome is filled in later. It is shared so that
        // it still exists if a failed check leaves this function before the answer comes.
        auto outcome = std::make_shared<SubscribeOutcome>();
        subscribeInto(channel, outcome);
        QTest::qWait(100);
        // An outage is not an error for the subscribe: it stays open until the channel has joined.
        QVERIFY(!outcome->done);

        m_fixture->start(port);
        QTRY_COMPARE(channel->status(), RealtimeChannel::Status::Subscribed);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
        // Once connected, no retry is planned and retryIn() is empty.
        QCOMPARE(alice->retryIn(), std::nullopt);
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f1","project_id":"p1"})"), {}, {}});
        QTRY_COMPARE(records.size(), 1);
    }

    void reconnectTriesAtOnce()
    {
        RealtimeClient *alice = client("alice");
        Hosted::RealtimeTimings timings = alice->timings();
        // With an hour between tries, only the reconnect() below can bring the client back while
        // the test runs.
        timings.retry = {{1h}, 1h};
        alice->setTimings(timings);
        RealtimeChannel *channel = alice->channel("room");
        QCOMPARE(subscribe(channel), QString());

        m_fixture->restart();
        QTRY_COMPARE(alice->state(), RealtimeClient::State::Disconnected);
        // An empty optional compares as less than any value, so this fails as well when no retry
        // is planned at all.
        QVERIFY(alice->retryIn() > 59min);
        // The window came back, or a request was answered: no waiting out the hour.
        alice->reconnect();
        // Checked without waiting: reconnect() has to start the attempt and drop the planned retry
        // before it returns.
        QCOMPARE(alice->state(), RealtimeClient::State::Connecting);
        QCOMPARE(alice->retryIn(), std::nullopt);
        QTRY_COMPARE(channel->status(), RealtimeChannel::Status::Subscribed);
    }

    // The two rows differ in how the silence shows. A joined client misses the answer to its
    // heartbeat, while the other one waits for a web socket that never finishes opening.
    void silentServerIsLeft_data()
    {
        QTest::addColumn<bool>("joinedFirst");
        QTest::addRow("heartbeat unanswered") << true;
        QTest::addRow("socket never opens") << false;
    }

    void silentServerIsLeft()
    {
        QFETCH(bool, joinedFirst);
        // The proxy stands between the client and the hub, so the server can fall silent while its
        // port still accepts connections. Stopping the fixture would be noticed at once and would
        // not test the timeout.
        SilentProxy proxy(m_fixture->port());
        RealtimeClient *alice = client("alice", 3600, proxy.url());
        Hosted::RealtimeTimings timings = alice->timings();
        // Short enough for several rounds within a QTRY wait, in place of the 2 s from client().
        timings.timeout = 300ms;
        alice->setTimings(timings);
        RealtimeChannel *channel = alice->channel("room");
        if (joinedFirst)
            QCOMPARE(subscribe(channel), QString());
        QSignalSpy states(alice, &RealtimeClient::stateChanged);

        // The server freezes: the connection is given up and replaced, again and again.
        proxy.setSilent(true);
        auto outcome = std::make_shared<SubscribeOutcome>();
        subscribeInto(channel, outcome);
        // The first connection and at least two replacements, so giving up is not something that
        // happens only once.
        QTRY_VERIFY(proxy.connections() >= 3);
        QVERIFY(channel->status() != RealtimeChannel::Status::Subscribed);
        QVERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &args) {
            return args.first().value<RealtimeClient::State>() == RealtimeClient::State::Disconnected;
        }));

        // It thaws: the next connection joins the channel, with no call from anyone.
        proxy.setSilent(false);
        QTRY_COMPARE(channel->status(), RealtimeChannel::Status::Subscribed);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
    }

    void unansweredJoinIsTriedAgain()
    {
        SilentProxy proxy(m_fixture->port());
        RealtimeClient *alice = client("alice", 3600, proxy.url());
        Hosted::RealtimeTimings timings = alice->timings();
        // Keeps the heartbeat out of this test, so that only the timeout of the join itself can
        // notice the silence.
        timings.heartbeatInterval = 1h;
        timings.timeout = 300ms;
        alice->setTimings(timings);
        // Opens the connection while the server still answers, so that the join of the second
        // channel is the only thing left unanswered.
        QCOMPARE(subscribe(alice->channel("first")), QString());

        // The join goes unanswered: the channel stays wanted and joins once the server answers.
        proxy.setSilent(true);
        RealtimeChannel *second = alice->channel("second");
        QSignalSpy statuses(second, &RealtimeChannel::statusChanged);
        auto outcome = std::make_shared<SubscribeOutcome>();
        subscribeInto(second, outcome);
        // Longer than two timeouts of 300 ms, so the join has gone unanswered more than once and
        // the channel still has to be Subscribing.
        QTest::qWait(700);
        QCOMPARE(second->status(), RealtimeChannel::Status::Subscribing);
        QVERIFY(!outcome->done);
        proxy.setSilent(false);
        QTRY_COMPARE(second->status(), RealtimeChannel::Status::Subscribed);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
        // The final status alone would not show a channel that had given up for a moment, so the
        // whole history is searched.
        QVERIFY(std::none_of(statuses.cbegin(), statuses.cend(), [](const QList<QVariant> &args) {
            return args.first().value<RealtimeChannel::Status>() == RealtimeChannel::Status::Unsubscribed;
        }));
    }

    void reconnectLeavesAChannelLeftOnPurpose()
    {
        RealtimeClient *alice = client("alice");
        RealtimeChannel *channel = alice->channel("room");
        QCOMPARE(subscribe(channel), QString());
        // A lost session ends the channels for good: coming back does not rejoin them.
        alice->setAccessToken(QString());
        QCOMPARE(channel->status(), RealtimeChannel::Status::Unsubscribed);
        // Made after the token was taken away, so that any state change it records comes from
        // reconnect(). With no channel left to join, there must be none.
        QSignalSpy states(alice, &RealtimeClient::stateChanged);
        alice->reconnect();
        QCOMPARE(states.count(), 0);
        QCOMPARE(alice->state(), RealtimeClient::State::Disconnected);
    }

    void tokenRefreshReachesTheSocket()
    {
        // The token lasts 2 seconds, so the 2500 ms wait below outlives it and the channel depends
        // on the replacement.
        RealtimeClient *alice = client("alice", 2);
        RealtimeChannel *channel = alice->channel("room");
        QSignalSpy system(channel, &RealtimeChannel::systemReceived);
        QCOMPARE(subscribe(channel), QString());
        alice->setAccessToken(m_fixture->token("alice"));
        // Without the refresh the hub closes the channel when the first token runs out.
        QTest::qWait(2500);
        // The hub announces an expired token with a system message, so none here means that it
        // took the new token over the open socket.
        QCOMPARE(system.count(), 0);
        QCOMPARE(channel->status(), RealtimeChannel::Status::Subscribed);

        alice->setAccessToken(QString());
        QCOMPARE(alice->state(), RealtimeClient::State::Disconnected);
        QCOMPARE(channel->status(), RealtimeChannel::Status::Unsubscribed);
        // The client reports Disconnected inside setAccessToken(), but the hub learns of it only
        // when the close arrives, hence the wait here.
        QTRY_COMPARE(m_fixture->hub()->connectionCount(), 0);
    }

    // The same 2 second token runs out in two ways: the hub closes a joined channel, or it refuses
    // the rejoin after an outage. Both must end in a single request for a new token.
    void expiredTokenWaitsForTheNext_data()
    {
        QTest::addColumn<bool>("duringOutage");
        QTest::addRow("runs out while joined") << false;
        QTest::addRow("runs out while the server is away") << true;
    }

    void expiredTokenWaitsForTheNext()
    {
        QFETCH(bool, duringOutage);
        RealtimeClient *alice = client("alice", 2);
        RealtimeChannel *channel = alice->channel("ios:project:p1");
        channel->onPostgresChange({"files", "*", "project_id=eq.p1"});
        QList<QJsonObject> records;
        connect(channel, &RealtimeChannel::postgresChanged, this,
                [&](int, const PostgresChange &change) { records.append(change.record); });
        QSignalSpy system(channel, &RealtimeChannel::systemReceived);
        QSignalSpy expired(alice, &RealtimeClient::accessTokenExpired);
        QSignalSpy statuses(channel, &RealtimeChannel::statusChanged);
        QCOMPARE(subscribe(channel), QString());
        if (duringOutage) {
            const quint16 port = m_fixture->port();
            m_fixture->stop();
            // Longer than the token lasts, so it has certainly run out before the server returns
            // on its old port.
            QTest::qWait(3500);
            m_fixture->start(port);
        }

        // The hub closes the channel, or refuses the join, for the token: the channel asks
        // for a new one instead of ending.
        QTRY_COMPARE_WITH_TIMEOUT(expired.count(), 1, 5000);
        // The channel is still wanted while it waits for a token, so it must not read
        // Unsubscribed.
        QCOMPARE(channel->status(), RealtimeChannel::Status::Subscribing);
        if (!duringOutage) {
            QVERIFY(system.last().first().toJsonObject()["message"].toString().startsWith("Token has expired"));
        }
        QTest::qWait(100);
        // Checked again after a pause that is twice the 50 ms retry wait: the client asks once and
        // then waits, without repeating the signal.
        QCOMPARE(expired.count(), 1);

        // The new token joins it again, with no subscribe from anyone.
        alice->setAccessToken(m_fixture->token("alice"));
        QTRY_COMPARE(channel->status(), RealtimeChannel::Status::Subscribed);
        // The user of the channel must not see it end at any point, from the first join to the one
        // with the new token.
        QVERIFY(std::none_of(statuses.cbegin(), statuses.cend(), [](const QList<QVariant> &args) {
            return args.first().value<RealtimeChannel::Status>() == RealtimeChannel::Status::Unsubscribed;
        }));
        m_fixture->hub()->deliverChange({"files", RowChange::Type::Insert, json(R"({"id":"f1","project_id":"p1"})"), {}, {}});
        QTRY_COMPARE(records.size(), 1);
    }

    void disconnectsWhenTheLastChannelLeaves()
    {
        RealtimeClient *alice = client("alice");
        RealtimeChannel *channel = alice->channel("room");
        QCOMPARE(subscribe(channel), QString());
        alice->removeChannel(channel);
        // Removing the last channel does not close the connection at once. The state stays
        // Connected for the disconnectDelay of 150 ms, so the waiting check has to come second.
        QCOMPARE(alice->state(), RealtimeClient::State::Connected);
        QTRY_COMPARE(alice->state(), RealtimeClient::State::Disconnected);
        QTRY_COMPARE(m_fixture->hub()->connectionCount(), 0);
    }

    void deletingTheClientEndsAWaitingSubscribe()
    {
        RealtimeClient *alice = client("alice");
        RealtimeChannel *channel = alice->channel("room");
        m_fixture->stop();
        auto outcome = std::make_shared<SubscribeOutcome>();
        subscribeInto(channel, outcome);
        // Destroys the client, so alice and channel must not be used from here on.
        m_clients.clear();
        // The answer must not be given inside the destructor, where the caller would run in the
        // middle of the teardown. It follows from the event loop.
        QVERIFY(!outcome->done);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, "The channel was removed");
    }

private:
    // Makes a new client on each call, even for a user who already has one, and keeps it in
    // m_clients; the pointer is good until that list is cleared. tokenSeconds sets how long the
    // token lasts, and through replaces the server's address with that of a proxy.
    RealtimeClient *client(const QString &user, int tokenSeconds = 3600, std::optional<QUrl> through = std::nullopt)
    {
        Hosted::RealtimeTimings timings;
        // These timings are bound to the tests: the heartbeat must stay below the 500 ms idle
        // timeout set on the hub, and the short retry wait lets many tries fit into one test.
        timings.heartbeatInterval = 150ms;
        timings.timeout = 2s;
        timings.retry = {{50ms}, 50ms};
        timings.disconnectDelay = 150ms;
        auto client = std::make_unique<RealtimeClient>(through.value_or(m_fixture->projectUrl()), RealtimeFixture::anonKey, timings);
        client->setAccessToken(m_fixture->token(user, tokenSeconds));
        m_clients.push_back(std::move(client));
        return m_clients.back().get();
    }

    std::unique_ptr<RealtimeFixture> m_fixture;
    // Holds pointers and not the clients themselves, so those handed out by client() stay valid
    // when the vector grows.
    std::vector<std::unique_ptr<RealtimeClient>> m_clients;
};

QTEST_GUILESS_MAIN(TestRealtimeClient)
#include "tst_realtime_client.moc"
