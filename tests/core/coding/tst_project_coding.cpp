/*
 * Exercises ProjectCoding against a server fixture run by the test, with a fixed-answer site
 * taking the web API's place where an exact reply matters. The fixture is seeded once with a
 * project, connector, story file and coding settings, and the developer signs in; before each test
 * the sessions are deleted and the backend is pointed at the fixture again. Tests insert rows,
 * load or start a store, and compare what it holds. Replies and channel events come through the
 * event loop, so they are awaited or polled for. The backend is global: a test that switches sites
 * leaves the switch for the next init() to undo.
 */
#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "core/coding/project_coding.h"
#include "core/rows/json_fields.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"

#include "../../support/coro_wait.h"
#include "../../support/fixed_site.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using TestSupport::await;
using TestSupport::failureOf;

namespace {

const QString password = QStringLiteral("a long enough password");

//! A complete `code_sessions` row of the project, created \a minutesAgo.
QJsonObject sessionRow(const QString &projectId, int n, qint64 minutesAgo, const QString &status = QStringLiteral("working"))
{
    // Ages are given in minutes and subtracted as seconds: 60 puts the row 3600 seconds back. A
    // larger number means an older row, which is how tests choose the order of sessions.
    const QDateTime created = QDateTime::currentDateTimeUtc().addSecs(-minutesAgo * 60);
    // \a n is padded to twelve digits to complete the id, so 251 ends it in 000000000251, with
    // file id "s251" and key "SH-251". Two rows built with the same \a n share an id and stand for
    // the same session.
    return {{"id", QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
            {"project_id", projectId},
            {"file_id", QStringLiteral("s%1").arg(n)},
            {"story_key", QStringLiteral("SH-%1").arg(n)},
            {"title", "Story"},
            {"branch", "vantoly/SH"},
            {"status", status},
            {"steps", QJsonArray{QJsonObject{{"t", "Queued"}}}},
            {"cap_credits", 1500},
            {"spent_credits", 0},
            {"created_at", created.toString(Qt::ISODateWithMs)}};
}

//! \a rows as the server stores them: timestamps in microseconds.
QJsonArray stored(QJsonArray rows)
{
    // The array was taken by value, so the caller's rows keep their ISO timestamps.
    for (QJsonValueRef row : rows) {
        QJsonObject object = row.toObject();
        const QDateTime created = QDateTime::fromString(object.value("created_at").toString(), Qt::ISODateWithMs);
        // Milliseconds times 1000: a row created one second after the epoch is stored as 1000000.
        // The ISO text must carry its milliseconds, or parsing it with this format fails.
        object.insert("created_at", created.toMSecsSinceEpoch() * 1000);
        // toObject() returned a copy; assigning through the reference is what puts the changed row
        // into the array.
        row = object;
    }
    return rows;
}

// Returns null when no open channel has exactly this name, which tests use to see that a stopped
// store's channel is gone.
Hosted::RealtimeChannel *channelNamed(const QString &name)
{
    for (Hosted::RealtimeChannel *channel : Backend::db().realtime().channels()) {
        if (channel->name() == name)
            return channel;
    }
    return nullptr;
}

} // namespace

class TestProjectCoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void loadsTheNewestWindow();
    void startTwiceOpensOneChannel();
    void reloadDropsDeletedRows();
    void mergeDuringLoadSurvives();
    void stoppedStoreDropsLateResults();
    void startMergesTheReplyAtOnce();
    void replies_data();
    void replies();
    void answerClearsTheQuestion();
    void requestBodies();
    void cleanupTestCase();

private:
    void useSite(bool fixed);

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    TestSupport::FixedSite m_site;
    QString m_owner, m_dev, m_project, m_connector;
};

void TestProjectCoding::initTestCase()
{
    // Made here and not in the constructor, so that a server that doesn't start fails the QVERIFY
    // below before anything is seeded.
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_owner = m_server->createUser(QStringLiteral("owner@example.com"), password);
    m_dev = m_server->createUser(QStringLiteral("dev@example.com"), password);
    m_project = m_server->createProject(m_owner, QStringLiteral("Shop"));
    m_server->addProjectMember(m_project, m_dev, {QStringLiteral("developer")});
    // A fixed id, because the `project_code` row further down has to name this connector.
    m_connector = QStringLiteral("10000000-0000-4000-8000-000000000001");
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"id", m_connector}, {"project_id", m_project}, {"provider", "github"}, {"name", "GitHub"},
                                      {"status", "connected"}, {"settings", QJsonObject{{"repos", "acme/shop"}}}}});
    // startMergesTheReplyAtOnce() starts its session on this file, by the id "story" and the key
    // "SHO-1".
    m_server->insertRows(QStringLiteral("files"),
                         {QJsonObject{{"project_id", m_project}, {"id", "story"}, {"name", "SHO-1-tier.story"}, {"type", "file"},
                                      {"kind", "markdown"}, {"story", QJsonObject{{"key", "SHO-1"}, {"status", "ready"}}}}});
    m_server->insertRows(QStringLiteral("project_code"),
                         {QJsonObject{{"project_id", m_project}, {"enabled", true}, {"connector_id", m_connector},
                                      {"repo", "acme/shop"}, {"box_size", "small"}}});
    // The backend must know the fixture's address and key before the sign-in. No test here signs
    // in again, so all of them act as the developer.
    useSite(false);
    await(Backend::db().auth().signIn(QStringLiteral("dev@example.com"), password));
}

void TestProjectCoding::init()
{
    // Comes first because the test before may have left the web API on the fixed site.
    useSite(false);
    // Tests compare exact session counts, so rows of an earlier test would break them. Qt Test
    // calls init() before each data row as well.
    m_server->exec(QStringLiteral("DELETE FROM code_sessions"));
}

void TestProjectCoding::cleanupTestCase()
{
    // Loads of stopped stores may still wait for their replies, which this event loop serves.
    QTest::qWait(500);
}

void TestProjectCoding::useSite(bool fixed)
{
    // The database address and key stay the fixture's either way; just the web API's address
    // moves. A store can therefore still load rows from the fixture while its API calls get canned
    // answers.
    Backend::configureForTesting(m_server->url(), m_server->key(), fixed ? m_site.url() : m_server->url());
}

void TestProjectCoding::loadsTheNewestWindow()
{
    // Row n is n hours old. Row 250 is about ten days old, so it is the limit of 200 rows, not its
    // age, that keeps it out: the store ends up with SH-1 to SH-200, newest first.
    QJsonArray rows;
    for (int n = 1; n <= 250; ++n)
        rows.append(sessionRow(m_project, n, n * 60));
    rows.append(sessionRow(m_project, 900, 31 * 24 * 60)); // older than the window
    m_server->insertRows(QStringLiteral("code_sessions"), stored(rows));

    ProjectCoding coding(Backend::db(), m_project);
    QSignalSpy loaded(&coding, &ProjectCoding::loadedChanged);
    coding.start(std::nullopt);
    QTRY_VERIFY(coding.loaded());
    // The signal marks the change to loaded, so one finished load gives exactly one.
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(coding.sessions().size(), 200);
    QCOMPARE(coding.sessions().first().storyKey, "SH-1");
    QCOMPARE(coding.sessions().last().storyKey, "SH-200");
    QCOMPARE(coding.settings()->repo, "acme/shop");
    QCOMPARE(coding.plan(), std::nullopt); // the project has no workspace
    QCOMPARE(coding.session("s3")->storyKey, "SH-3");
    // session() looks among the held rows by file id; s250 exists on the server but fell outside
    // the 200.
    QCOMPARE(coding.session("s250"), std::nullopt);

    // A change arriving on the channel is merged without the window's limit.
    QTRY_COMPARE(channelNamed("ios:coding:" + m_project)->status(), Hosted::RealtimeChannel::Status::Subscribed);
    // Set up after the first load, so that load's own change isn't counted.
    QSignalSpy sessions(&coding, &ProjectCoding::sessionsChanged);
    // Zero minutes old makes SH-251 the newest, so it goes to the front and the count becomes 200
    // + 1 = 201. The insert waits for the subscription above, as the channel delivers nothing
    // before it has joined.
    m_server->insertRows(QStringLiteral("code_sessions"), stored({sessionRow(m_project, 251, 0, "queued")}));
    QTRY_COMPARE(coding.sessions().size(), 201);
    QCOMPARE(coding.sessions().first().storyKey, "SH-251");
    // A reload reads the window again; one that finds the same rows tells nobody.
    await(coding.load());
    // The window now holds SH-251 and SH-1 to SH-199, again 200 rows; SH-200 has been pushed out.
    QCOMPARE(coding.sessions().size(), 200);
    QCOMPARE(coding.sessions().last().storyKey, "SH-199");
    // Drops the signals of the merge and of the first reload, which did change the list.
    sessions.clear();
    await(coding.load());
    QCOMPARE(sessions.size(), 0);
    coding.stop();
}

void TestProjectCoding::startTwiceOpensOneChannel()
{
    ProjectCoding coding(Backend::db(), m_project);
    const QString name = "ios:coding:" + m_project;
    coding.start(std::nullopt);
    coding.start(std::nullopt);
    int channels = 0;
    // Each comparison adds 0 or 1, so the sum is the number of channels with this name.
    for (const Hosted::RealtimeChannel *channel : Backend::db().realtime().channels())
        channels += channel->name() == name;
    QCOMPARE(channels, 1);
    coding.stop();
    // The store stops being live at once, while its channel goes away later through the event
    // loop; hence the polling in the next check.
    QVERIFY(!coding.isLive());
    QTRY_VERIFY(!channelNamed(name));

    // The last argument makes the store an offline one, for which start() does nothing.
    ProjectCoding offline(Backend::db(), m_project, nullptr, true);
    offline.start(std::nullopt);
    QVERIFY(!offline.isLive());
}

void TestProjectCoding::reloadDropsDeletedRows()
{
    m_server->insertRows(QStringLiteral("code_sessions"), stored({sessionRow(m_project, 1, 5), sessionRow(m_project, 2, 10)}));
    ProjectCoding coding(Backend::db(), m_project);
    await(coding.load());
    QCOMPARE(coding.sessions().size(), 2);
    // The store was never started, so no channel can tell it of this; the row can vanish from it
    // only because load() replaces the old rows instead of merging into them.
    m_server->exec(QStringLiteral("DELETE FROM code_sessions WHERE file_id = 's1'"));
    await(coding.load());
    QCOMPARE(coding.sessions().size(), 1);
    QCOMPARE(coding.sessions().first().fileId, "s2");
}

void TestProjectCoding::mergeDuringLoadSurvives()
{
    m_server->insertRows(QStringLiteral("code_sessions"), stored({sessionRow(m_project, 1, 5)}));
    ProjectCoding coding(Backend::db(), m_project);
    coding.start(std::nullopt); // its first load is on its way
    // Nothing has run the event loop since start(), so the channel exists already while the load's
    // reply can't have been handled.
    Hosted::RealtimeChannel *channel = channelNamed("ios:coding:" + m_project);
    QVERIFY(channel);
    // A row the query can't know about arrives while it runs, as a web-API reply or an
    // event does; the query's result must not wipe it out.
    Hosted::PostgresChange change;
    change.type = Hosted::PostgresChange::Type::Insert;
    change.table = QStringLiteral("code_sessions");
    // Events carry `created_at` as ISO text, so this row doesn't go through stored().
    change.record = sessionRow(m_project, 2, 1);
    // Emitting the signal by hand delivers the row inside this call. The next check therefore sees
    // one session, the merged one, before the query's row has come in.
    Q_EMIT channel->postgresChanged(0, change);
    QCOMPARE(coding.sessions().size(), 1);
    QTRY_VERIFY(coding.loaded());
    // One row from the query and one from the event: the finished load kept what was merged after
    // it began.
    QCOMPARE(coding.sessions().size(), 2);
    coding.stop();
}

void TestProjectCoding::stoppedStoreDropsLateResults()
{
    m_server->insertRows(QStringLiteral("code_sessions"), stored({sessionRow(m_project, 1, 5)}));
    ProjectCoding coding(Backend::db(), m_project);
    coding.start(std::nullopt);
    // Stopped without a turn of the event loop in between, so the load is still open and its
    // result arrives at a store that must ignore it.
    coding.stop();
    // A store that finished its own load after the stopped one's queries were answered.
    ProjectCoding witness(Backend::db(), m_project);
    await(witness.load());
    QCoreApplication::processEvents();
    QVERIFY(!coding.loaded());
    QVERIFY(coding.sessions().isEmpty());
    // Proves that the row was there to be read: the first store is empty because it dropped its
    // result, not because the table was.
    QCOMPARE(witness.sessions().size(), 1);

    // Started again, it loads afresh.
    coding.start(std::nullopt);
    QTRY_VERIFY(coding.loaded());
    QCOMPARE(coding.sessions().size(), 1);
    coding.stop();
}

void TestProjectCoding::startMergesTheReplyAtOnce()
{
    ProjectCoding coding(Backend::db(), m_project);
    coding.start(std::nullopt);
    QTRY_VERIFY(coding.loaded());
    // The web API is the fixture here. The branch it answers with joins the prefix, the story's
    // key and the title in lower case with a hyphen for the space.
    const CodeSession started = await(coding.startSession("story", "SHO-1", "Tier editor", 100));
    QCOMPARE(started.branch, "vantoly/SHO-1-tier-editor");
    // In the store before any echo of the channel.
    QCOMPARE(coding.session("story")->id, started.id);
    // The session fails later, on the server's side, and the store hears of it by itself. The wait
    // is raised to 20 seconds because the default of five may be too short.
    QTRY_COMPARE_WITH_TIMEOUT(coding.session("story")->status, "failed", 20000);
    QCOMPARE(coding.session("story")->error, "No dev box or repository access on the local server.");
    coding.stop();
}

void TestProjectCoding::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure");
    QTest::newRow("403 with a sentence") << 403 << QByteArray(R"({"error":"Not yours."})") << "Not yours.";
    QTest::newRow("502 HTML") << 502 << QByteArray("<html>Bad gateway</html>") << "The server said 502.";
    // The server's sentence is shown only if the body's values are all text; the number 7 beside
    // it makes the client fall back to the status.
    QTest::newRow("a number beside the error") << 403 << QByteArray(R"({"error":"Not yours.","code":7})") << "The server said 403.";
    // A reply with status 200 can fail too: the session in it must decode, and the message names
    // the missing field.
    QJsonObject noSteps = sessionRow("p", 1, 0);
    noSteps.remove("steps");
    QTest::newRow("a session without steps")
        << 200 << QJsonDocument(QJsonObject{{"session", noSteps}}).toJson() << "steps is missing";
}

void TestProjectCoding::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    ProjectCoding coding(Backend::db(), m_project);
    QSignalSpy sessions(&coding, &ProjectCoding::sessionsChanged);
    // The store was built before the switch, so say() has to use the address that is current when
    // it is called.
    useSite(true);
    m_site.answer(status, body);
    // failureOf() gets a task without a result, so the lambda drops the session say() returns. The
    // lambda must live until its coroutine ends, which holds as long as both stay in this one
    // expression.
    const QString got = failureOf([&]() -> QCoro::Task<> { co_await coding.say("s1", "stop", ""); }());
    QVERIFY2(got.contains(failure), qPrintable(got));
    // A refused or undecodable reply must leave the list alone.
    QCOMPARE(sessions.size(), 0);
}

void TestProjectCoding::answerClearsTheQuestion()
{
    QJsonObject asking = sessionRow(m_project, 1, 5, "asking");
    asking.insert("question", "Which tiers?");
    m_server->insertRows(QStringLiteral("code_sessions"), stored({asking}));
    ProjectCoding coding(Backend::db(), m_project);
    await(coding.load());
    QCOMPARE(coding.sessions().first().question, "Which tiers?");
    // The same number gives the same id, so the reply replaces the held row. It has no question
    // and the default status "working"; the old question must go, which it wouldn't if fields were
    // merged one by one.
    QJsonObject answered = sessionRow(m_project, 1, 5);
    answered.insert("steps", QJsonArray{QJsonObject{{"t", "Queued"}}, QJsonObject{{"t", "Answer: Gold"}, {"at", "x"}}});
    // Switched after the load, though the load reads from the fixture's database in any case.
    useSite(true);
    m_site.answer(200, QJsonDocument(QJsonObject{{"session", answered}}).toJson());
    const CodeSession reply = await(coding.say(answered.value("id").toString(), "answer", "Gold"));
    QCOMPARE(reply.question, std::nullopt);
    const CodeSession held = coding.sessions().first();
    QCOMPARE(held.question, std::nullopt);
    QCOMPARE(held.status, "working");
    // The first step has no `at`, which decodes to nullopt. The extra parentheses keep the macro
    // from splitting the braces at their comma.
    QCOMPARE(held.steps.first(), (CodeSession::Step{"Queued", std::nullopt}));
}

void TestProjectCoding::requestBodies()
{
    ProjectCoding coding(Backend::db(), m_project);
    useSite(true);
    m_site.answer(200, QByteArray(R"({"settings":{"project_id":"p","enabled":false,"box_size":"large","updated_at":"t"}})"));
    // Each text is treated in its own way: the connector id is sent untouched, even as a blank; an
    // empty repo becomes null; the branch is trimmed from " \tmain\t " to "main".
    await(coding.saveSettings(false, " ", "", " \tmain\t ", "large"));
    QJsonObject sent = m_site.lastBody("/api/code/settings");
    QCOMPARE(sent.value("connectorId"), " ");
    QVERIFY(sent.value("repo").isNull());
    QCOMPARE(sent.value("baseBranch"), "main");
    // The settings held afterwards are those of the reply, so no load is needed to see them.
    QCOMPARE(coding.settings()->boxSize, "large");
    // A branch of blanks is empty once trimmed and goes out as null, not as "".
    await(coding.saveSettings(true, "c", "a/b", "   ", "small"));
    QVERIFY(m_site.lastBody("/api/code/settings").value("baseBranch").isNull());

    m_site.answer(200, QByteArray(R"({"repos":["acme/shop","acme/site"]})"));
    QCOMPARE(await(ProjectCoding::repos("con nector&x")), (QStringList{"acme/shop", "acme/site"}));
    // The blank and the ampersand must be escaped: a bare & would end the connector's value and
    // begin another query parameter.
    QCOMPARE(m_site.requests().last(), "GET /api/code/repos?connector=con%20nector%26x HTTP/1.1");
}

// Provides an event loop without a GUI. The .moc file has to be included because a Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestProjectCoding)
#include "tst_project_coding.moc"
