/*
 * Starts a local server on a temporary data folder and drives it with HTTP requests, realtime
 * clients and hand-written WebSocket frames. initTestCase seeds accounts and projects and signs
 * the users in; later tests take ids, tokens and the project from the shared members instead of
 * making their own. They also share the server and its stored rows, so a row left by one test is
 * still there for the next. Results arrive through the event loop, which is why checks on signals
 * wait with QTRY macros, and checks that nothing arrives wait a fixed time first.
 */
#include "http_client.h"
#include "local_server.h"
#include "platform/hosted/client.h"
#include "platform/hosted/session_storage.h"
#include "realtime_fixture.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using Hosted::PostgresChange;
using Hosted::RealtimeChannel;
using Hosted::RealtimeClient;
using namespace std::chrono_literals;

namespace {

const QString password = QStringLiteral("correct horse 42");

QByteArray body(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

//! The realtime client against the whole local server: writes through the data service reach
//! subscribers by the read rules.
class TestRealtimeServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check in here makes Qt Test skip the test functions, so they can rely on the ids,
    // tokens and project being set.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        startServer(0);
        // The list holds plain literals, so the loop variable is a QString by value; that
        // conversion is also what makes the + below build an address.
        for (const QString who : {"alice", "bob", "carol"})
            m_ids[who] = m_server->createUser(who + "@acme.test", password, {who, {}, {}, {}, {}});
        const QString workspace = m_server->createWorkspace("Acme", {{m_ids["alice"], "admin"}, {m_ids["bob"], "member"}});
        m_project = m_server->createProject(workspace, "Shop", "SH");
        m_server->addProjectMember(m_project, m_ids["alice"], {"po"}, true);
        m_server->addProjectMember(m_project, m_ids["bob"], {"developer"});
        const QString other = m_server->createWorkspace("Other", {{m_ids["carol"], "admin"}});
        // Carol gets a project of her own, so a refusal elsewhere is about membership and not
        // about an account without access to anything.
        m_server->addProjectMember(m_server->createProject(other, "Secret", "SE"), m_ids["carol"], {"po"}, true);
        // The tokens stay good across a restart: the secret lives in the data folder.
        for (const QString &who : m_ids.keys()) {
            HttpClient client(m_server->url(), m_server->anonKey());
            QCOMPARE(client.signIn(who + "@acme.test", password).status, 200);
            m_tokens[who] = client.token();
        }
    }

    // Runs after a test even when a check returned early. The slots capture the test's locals by
    // reference and have this as context, which outlives those locals, so the clients must go
    // before more events are processed.
    void cleanup() { m_clients.clear(); }

    void restWritesReachMembersOnly()
    {
        RealtimeChannel *project = client("bob")->channel("ios:project:" + m_project);
        for (const QString table : {"files", "file_versions"})
            project->onPostgresChange({table, "*", "project_id=eq." + m_project});
        QList<PostgresChange> received;
        connect(project, &RealtimeChannel::postgresChanged, this,
                [&](int, const PostgresChange &change) { received.append(change); });
        // Filters and the slot are in place before the join. As used here, subscribe returns an
        // empty string on success and the refusal text otherwise.
        QCOMPARE(subscribe(project), QString());

        // Carol is in another project: she can't join this one, and her unfiltered inbox stays empty.
        RealtimeChannel *foreign = client("carol")->channel("ios:project:" + m_project);
        foreign->onPostgresChange({"files", "*", "project_id=eq." + m_project});
        QVERIFY(subscribe(foreign).startsWith("Unauthorized"));
        RealtimeChannel *inbox = client("carol")->channel("mac:inbox:" + m_ids["carol"]);
        inbox->onPostgresChange({"file_versions", "*", {}});
        inbox->onPostgresChange({"files", "*", {}});
        int leaked = 0;
        connect(inbox, &RealtimeChannel::postgresChanged, this, [&] { ++leaked; });
        // This join has to succeed, or a leaked count of 0 would prove nothing about the read
        // rules.
        QCOMPARE(subscribe(inbox), QString());

        HttpClient alice = as("alice");
        const QString where = "?project_id=eq." + m_project + "&id=eq.f1";
        QCOMPARE(alice.send("POST", "/rest/v1/files", body({{"project_id", m_project}, {"id", "f1"}, {"name", "a.md"}, {"type", "file"}})).status, 201);
        QCOMPARE(alice.send("POST", "/rest/v1/file_versions", body({{"project_id", m_project}, {"file_id", "f1"}, {"v", 1}, {"status", "draft"}, {"content", "x"}, {"author", "alice"}})).status, 201);
        QCOMPARE(alice.send("PATCH", "/rest/v1/files" + where, body({{"name", "b.md"}})).status, 204);
        QCOMPARE(alice.send("DELETE", "/rest/v1/files" + where).status, 204);

        using Type = PostgresChange::Type;
        QTRY_COMPARE(received.size(), 5);
        // Four requests give five changes: deleting file f1 also removes its version, and that
        // row's delete is reported before the file's own.
        const QList<std::pair<Type, QString>> expected{{Type::Insert, "files"}, {Type::Insert, "file_versions"},
                                                       {Type::Update, "files"}, {Type::Delete, "file_versions"},
                                                       {Type::Delete, "files"}};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(received[i].type, expected[i].first);
            QCOMPARE(received[i].table, expected[i].second);
        }
        QCOMPARE(received[0].record["name"], "a.md");
        QCOMPARE(received[2].record["name"], "b.md");
        QCOMPARE(received[2].oldRecord["name"], "a.md");
        // Deletes carry the old row whole: what the client reads and the filter's column.
        QCOMPARE(received[3].oldRecord["file_id"], "f1");
        // QJsonValue::toInt() gives 0 for text, so v must arrive as a JSON number; a string "1"
        // would not pass.
        QVERIFY(received[3].oldRecord["v"].isDouble());
        QCOMPARE(received[3].oldRecord["v"].toInt(), 1);
        QCOMPARE(received[3].oldRecord["project_id"], m_project);
        QCOMPARE(received[4].oldRecord["id"], "f1");
        QCOMPARE(received[4].oldRecord["name"], "b.md");
        QVERIFY(received[4].record.isEmpty());
        // Bob's five changes say nothing about when Carol's socket would be served, so a stray one
        // gets 200 ms to show up before the count is read.
        QTest::qWait(200);
        QCOMPARE(leaked, 0);
    }

    void replyChannelIsPrivate()
    {
        RealtimeChannel *mine = client("alice")->channel("reply:" + m_ids["alice"], {.isPrivate = true});
        mine->onBroadcast("reply");
        QList<QJsonObject> frames;
        connect(mine, &RealtimeChannel::broadcastReceived, this,
                [&](const QString &, const QJsonObject &message) { frames.append(message); });
        QCOMPARE(subscribe(mine), QString());
        RealtimeChannel *theirs = client("bob")->channel("reply:" + m_ids["alice"], {.isPrivate = true});
        theirs->onBroadcast("reply");
        int overheard = 0;
        connect(theirs, &RealtimeChannel::broadcastReceived, this, [&] { ++overheard; });
        QVERIFY(subscribe(theirs).startsWith("Unauthorized"));
        // Not even the owner may broadcast here: only the server's agent does.
        QVERIFY(mine->send("reply", {{"id", "m1"}, {"seq", 99}, {"text", "forged"}}));

        const QJsonObject frame{{"id", "m1"}, {"seq", 1}, {"text", "Hel"}};
        m_server->broadcastReply(m_ids["alice"], frame);
        QTRY_COMPARE(frames.size(), 1);
        QCOMPARE(frames[0]["payload"].toObject(), frame);
        QTest::qWait(100);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(overheard, 0);
    }

    void reconnectsAfterRestart()
    {
        RealtimeClient *bob = client("bob");
        RealtimeChannel *project = bob->channel("ios:project:" + m_project);
        project->onPostgresChange({"files", "INSERT", "project_id=eq." + m_project});
        QList<PostgresChange> received;
        connect(project, &RealtimeChannel::postgresChanged, this,
                [&](int, const PostgresChange &change) { received.append(change); });
        QCOMPARE(subscribe(project), QString());

        // The port must be read before the server is destroyed: Bob's client keeps the URL it was
        // built with, so the new server has to listen on the same one.
        const quint16 port = m_server->port();
        m_server.reset();
        // Wait for the client to notice the loss first; otherwise the status check below could
        // pass at once on the old subscription.
        QTRY_VERIFY(bob->state() != RealtimeClient::State::Connected);
        startServer(port);
        QTRY_COMPARE_WITH_TIMEOUT(project->status(), RealtimeChannel::Status::Subscribed, 5000);
        QCOMPARE(bob->state(), RealtimeClient::State::Connected);

        QCOMPARE(as("alice").send("POST", "/rest/v1/files", body({{"project_id", m_project}, {"id", "f2"}, {"name", "c.md"}, {"type", "file"}})).status, 201);
        // The filter was registered once, before the restart, so this change shows that rejoining
        // restored it.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].record["id"], "f2");
    }

    void tokenRefreshReachesTheSocket()
    {
        // The sign-in sits between the two lifetime calls, so its token lasts 2 seconds while
        // later ones get an hour again.
        m_server->auth().setAccessTokenLifetime(2);
        HttpClient shortLived(m_server->url(), m_server->anonKey());
        QCOMPARE(shortLived.signIn("bob@acme.test", password).status, 200);
        m_server->auth().setAccessTokenLifetime(3600);
        RealtimeClient *bob = client("bob");
        // Replaces the long-lived token that client() set, so the channel is joined with the one
        // about to expire.
        bob->setAccessToken(QString::fromLatin1(shortLived.token()));
        RealtimeChannel *channel = bob->channel("room");
        QSignalSpy system(channel, &RealtimeChannel::systemReceived);
        QCOMPARE(subscribe(channel), QString());
        bob->setAccessToken(QString::fromLatin1(m_tokens.value("bob")));
        // Without the refresh the server closes the channel once the first token runs out.
        QTest::qWait(2500);
        QCOMPARE(system.count(), 0);
        QCOMPARE(channel->status(), RealtimeChannel::Status::Subscribed);

        // The client of the whole backend hands every session change to its socket.
        Hosted::Client backend(m_server->url(), QString::fromLatin1(m_server->anonKey()), std::make_unique<Hosted::MemoryStorage>());
        QVERIFY(backend.realtime().accessToken().isEmpty());
        bool signedIn = false;
        // The sign-in is a coroutine; its callback sets the flag once the task finishes, and
        // QTRY_VERIFY keeps the event loop turning until then.
        QCoro::connect(backend.auth().signIn("bob@acme.test", password), this, [&](const Hosted::Session &) { signedIn = true; });
        QTRY_VERIFY(signedIn);
        QCOMPARE(backend.realtime().accessToken(), backend.auth().session()->accessToken);
        bool refreshed = false;
        QCoro::connect(backend.auth().refreshSession(), this, [&](const Hosted::Session &) { refreshed = true; });
        QTRY_VERIFY(refreshed);
        QCOMPARE(backend.realtime().accessToken(), backend.auth().session()->accessToken);
        bool signedOut = false;
        QCoro::connect(backend.auth().signOut(), this, [&] { signedOut = true; });
        QTRY_VERIFY(signedOut);
        QVERIFY(backend.realtime().accessToken().isEmpty());
    }

    void badInputLeavesTheServerUp()
    {
        RawClient raw(socketUrl());
        QVERIFY(raw.waitConnected());
        raw.socket.sendTextMessage("not a frame");
        raw.socket.sendTextMessage(R"(["1","1","realtime:x","phx_join"])");
        raw.socket.sendBinaryMessage(QByteArray("\x03\xff", 2));
        raw.send({"1", "2", "realtime:nowhere", "broadcast", {{"event", "x"}}});
        // An answer to ref 2 also shows that the three malformed frames before it did not end the
        // connection.
        const auto unmatched = raw.next("realtime:nowhere", "phx_reply", "2");
        QVERIFY(unmatched);
        QCOMPARE(unmatched->payload["response"].toObject()["reason"], "unmatched topic");
        // Swapping the last two characters keeps the token's length and its readable parts but
        // spoils the signature, which is the final segment of a JWT.
        const auto tampered = raw.join("realtime:room", QString::fromLatin1(m_tokens.value("bob")).chopped(2) + "xx", {});
        QVERIFY(tampered);
        QCOMPARE(tampered->payload["response"].toObject()["reason"], "JwtSignatureError: Failed to validate JWT signature");

        // An oversized frame costs that connection only.
        raw.socket.sendTextMessage(QString(5'000'001, u'x'));
        QVERIFY(raw.waitClosed());
        RawClient next(socketUrl());
        QVERIFY(next.waitConnected());
        // A heartbeat belongs to no channel, hence the empty join reference.
        next.send({std::nullopt, "1", "phoenix", "heartbeat", {}});
        QVERIFY(next.next("phoenix", "phx_reply", "1"));
        QCOMPARE(as("bob").get("/rest/v1/projects?select=id").status, 200);
    }

private:
    // Uses the same folder on each call, so a restarted server finds the earlier accounts and
    // rows. Port 0 leaves the choice open; a restart passes the old number.
    void startServer(quint16 port)
    {
        m_server = std::make_unique<Server::LocalServer>();
        m_server->start(m_dir.path(), port);
    }

    // Reuses the stored token without signing in again, and reads the URL at call time so it also
    // fits a restarted server. An unknown name gives an empty token.
    HttpClient as(const QString &who)
    {
        HttpClient client(m_server->url(), m_server->anonKey());
        client.setToken(m_tokens.value(who));
        return client;
    }

    // vsn=2.0.0 selects Phoenix's array frames: join reference, reference, topic, event, payload.
    QUrl socketUrl() const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=2.0.0")
                        .arg(m_server->port())
                        .arg(QString::fromLatin1(m_server->anonKey())));
    }

    // Opens a new client on each call, even for the same user. The returned pointer is owned by
    // m_clients and lasts until cleanup(); growth of the vector moves the owners, not the clients.
    RealtimeClient *client(const QString &who)
    {
        Hosted::RealtimeTimings timings;
        timings.heartbeatInterval = 200ms;
        timings.timeout = 2s;
        // A retry after 100 ms leaves room for many attempts within the 5 seconds the restart test
        // allows.
        timings.retry = {{100ms}, 100ms};
        timings.disconnectDelay = 200ms;
        auto client = std::make_unique<RealtimeClient>(m_server->url(), QString::fromLatin1(m_server->anonKey()), timings);
        client->setAccessToken(QString::fromLatin1(m_tokens.value(who)));
        m_clients.push_back(std::move(client));
        return m_clients.back().get();
    }

    // Declared before the server, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir m_dir;
    std::unique_ptr<Server::LocalServer> m_server;
    QHash<QString, QString> m_ids;
    QHash<QString, QByteArray> m_tokens;
    QString m_project;
    std::vector<std::unique_ptr<RealtimeClient>> m_clients;
};

QTEST_GUILESS_MAIN(TestRealtimeServer)
#include "tst_realtime_server.moc"
