/*
 * Drives the inbox inside MacApp end to end, with Bob's client as the outside world. A draft Bob
 * inserts on the local server reaches Ann's inbox, goes through the notifier and is recorded by a
 * fake service on a private bus; a click on it travels back through the clicked signal to
 * MacApp::open and the router. One session, router and MacApp serve all the tests, while init
 * makes a new service, notifier, badge and dock for each and starts the inbox, which cleanup
 * stops. Server rows stay as well, so the tests depend on their declared order.
 */
#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "desktop/mac_app.h"
#include "platform/desktop/launcher_badge.h"
#include "platform/desktop/notifier.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/session_storage.h"
#include "support/coro_wait.h"
#include "support/draft_rows.h"
#include "support/notification_bus.h"
#include "support/server_fixture.h"
#include "support/test_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Hosted::Query;
using TestSupport::agentDraft;
using TestSupport::await;
using TestSupport::markdownFile;
using TestSupport::FakeNotifications;

namespace {

const QString password = QStringLiteral("a long enough password");

} // namespace

//! The inbox and the shell object with a notification service and a dock on a bus of the
//! test's own, against the local server and its agent.
class TestMacNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void theLauncherCountsTheDrafts();
    void aNewDraftIsAnnouncedAndItsClickLandsOnIt();
    void nothingIsPostedInFront();
    void aQuickAskReplyIsAnnounced();
    void withTheServiceGoneTheFallbackRuns();

private:
    bool subscribed() const;

    QTemporaryDir m_folder;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<TestSupport::PrivateBus> m_bus;
    std::unique_ptr<Session> m_session;
    Account *m_account = nullptr; // the session's
    std::unique_ptr<Router> m_router;
    std::unique_ptr<MacApp> m_mac;
    std::unique_ptr<FakeNotifications> m_service;
    std::unique_ptr<Desktop::Notifier> m_notifier;
    std::unique_ptr<Desktop::LauncherBadge> m_badge;
    std::unique_ptr<TestSupport::LauncherListener> m_dock;
    QStringList m_opened;
    // Read by the outlet callback whenever it is asked, so a test can move the application to the
    // front or back while the inbox runs.
    bool m_inFront = false;
    // Numbers the bus connections, as service1 and client1 in the first round, so that no round
    // reuses a name.
    int m_round = 0;
    QString m_ann, m_bob, m_shop, m_many;
};

void TestMacNotifications::initTestCase()
{
    // The bus comes first because a skip here skips the whole class, and does so before a server
    // is started.
    m_bus = std::make_unique<TestSupport::PrivateBus>();
    if (!m_bus->isRunning())
        QSKIP("no dbus-daemon to run a private bus");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());

    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    m_bob = m_server->createUser(QStringLiteral("bob@example.com"), password);
    m_shop = m_server->createProject(m_ann, QStringLiteral("Shop"));
    m_many = m_server->createProject(m_ann, QStringLiteral("Many"));
    // Bob later inserts drafts in Shop as himself, so he is made a member there. He is not added
    // to Many, which leaves him without drafts for the launcher test.
    m_server->addProjectMember(m_shop, m_bob, {QStringLiteral("developer")});
    // One file for each test that inserts a draft, so each can add a version 1 of its own: s1 for
    // the click, s2 for the application in front, s3 for the fallback.
    QJsonArray files{markdownFile(m_shop, "s1", "Brief.md"), markdownFile(m_shop, "s2", "Plan.md"), markdownFile(m_shop, "s3", "Notes.md")};
    QJsonArray versions;
    // Twelve files, m0 to m11, with one draft each, are Ann's starting count.
    for (int i = 0; i < 12; ++i) {
        files.append(markdownFile(m_many, QStringLiteral("m%1").arg(i), QStringLiteral("Doc %1.md").arg(i)));
        versions.append(agentDraft(m_many, QStringLiteral("m%1").arg(i), 1, QString()));
    }
    m_server->insertRows(QStringLiteral("files"), files);
    m_server->insertRows(QStringLiteral("file_versions"), versions);

    // The server's own web API, so that its agent answers the chat.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    m_session = TestSupport::makeSession();
    m_account = &m_session->account();
    m_account->watch();
    await(m_account->signIn(QStringLiteral("ann@example.com"), password));
    QTRY_VERIFY(m_account->loaded());
    m_router = std::make_unique<Router>();
    m_mac = std::make_unique<MacApp>(*m_session, *m_router);
    m_mac->setOpenWindow([this](const QString &id) { m_opened.append(id); });
}

void TestMacNotifications::init()
{
    ++m_round;
    // A new service starts with an empty list of posts, so each test can count its own from zero.
    m_service = std::make_unique<FakeNotifications>(m_bus->connect(QStringLiteral("service%1").arg(m_round)));
    QVERIFY(m_service->isRegistered());
    m_notifier = std::make_unique<Desktop::Notifier>(m_bus->connect(QStringLiteral("client%1").arg(m_round)));
    m_badge = std::make_unique<Desktop::LauncherBadge>(m_bus->connect(QStringLiteral("badge%1").arg(m_round)));
    m_dock = std::make_unique<TestSupport::LauncherListener>(m_bus->connect(QStringLiteral("dock%1").arg(m_round)));
    m_inFront = false;
    m_opened.clear();
    // The inbox gets plain pointers to objects that this fixture owns and replaces each round.
    // They are therefore set while the inbox is stopped, before start.
    m_mac->inbox().setOutlets({m_notifier.get(), m_badge.get(), [this] { return m_inFront; }});
    // The connection ends with the notifier that cleanup destroys, so rounds do not add up to
    // several landings for one click.
    connect(m_notifier.get(), &Desktop::Notifier::clicked, m_mac.get(),
            [this](const QVariantMap &info) { m_mac->open(MacApp::placeFrom(info)); });
    m_mac->inbox().start(*m_account);
    // A draft inserted before the channel is subscribed could be missed, so no test begins
    // earlier.
    QTRY_VERIFY(subscribed());
    // At least twelve and not exactly: later rounds also find the drafts that earlier tests
    // inserted.
    QTRY_VERIFY(m_mac->inbox().drafts().size() >= 12);
}

void TestMacNotifications::cleanup()
{
    // The inbox stops before the notifier it points to is destroyed.
    m_mac->inbox().stop();
    m_notifier.reset();
    // After withTheServiceGoneTheFallbackRuns this is a second release, so release has to bear
    // being repeated.
    if (m_service)
        m_service->release();
    m_service.reset();
}

void TestMacNotifications::cleanupTestCase()
{
    // MacApp was built on references to the session and the router, so it goes first; the account
    // pointer is cleared because it points into the session.
    m_mac.reset();
    m_account = nullptr;
    m_session.reset();
}

bool TestMacNotifications::subscribed() const
{
    const Hosted::RealtimeChannel *channel = m_mac->inbox().channel();
    return channel && channel->status() == Hosted::RealtimeChannel::Status::Subscribed;
}

void TestMacNotifications::aNewDraftIsAnnouncedAndItsClickLandsOnIt()
{
    // The first load of a start announces nothing, however many drafts wait.
    QTRY_COMPARE(m_service->capabilityQueries(), 1);
    // That something does not happen cannot be polled for, so a fixed wait gives a stray post time
    // to show up.
    QTest::qWait(200);
    QCOMPARE(m_service->posted().size(), 0);

    // Storage in memory keeps Bob's sign-in apart from Ann's session in the same process.
    Hosted::Client bob(m_server->url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(bob.auth().signIn(QStringLiteral("bob@example.com"), password));
    await(bob.execute(Query(QStringLiteral("file_versions")).insert(agentDraft(m_shop, "s1", 1, "Tightened the scope"))));

    QTRY_COMPARE(m_service->posted().size(), 1);
    const FakeNotifications::Posted posted = m_service->posted().constFirst();
    QCOMPARE(posted.appName, QStringLiteral("Vantoly"));
    // File name and version number make the title: s1 is Brief.md and the draft is its version 1.
    QCOMPARE(posted.title, QStringLiteral("Brief.md v1 needs you"));
    QCOMPARE(posted.body, QStringLiteral("Vantoly drafted it in Shop: Tightened the scope"));
    // In the desktop notification protocol the action key "default" stands for a click on the
    // notification itself.
    QCOMPARE(posted.actions.value(0), QStringLiteral("default"));
    QCOMPARE(posted.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("vantoly"));
    // The service records a post before its reply with the id is back at the notifier, which has
    // to know that id to recognise the click.
    QTest::qWait(100);

    // A click on someone else's notification does nothing.
    m_service->invoke(posted.id + 100);
    QTest::qWait(200);
    QCOMPARE(m_router->project(), std::nullopt);
    QVERIFY(m_opened.isEmpty());

    m_service->invoke(posted.id);
    QTRY_VERIFY(m_router->project());
    QCOMPARE(m_router->project()->id, m_shop);
    QCOMPARE(m_router->target()->fileId, QStringLiteral("s1"));
    QVERIFY(!m_router->target()->chat);
    QCOMPARE(m_opened, QStringList{QStringLiteral("main")});
    // The router outlives the test. A project left in it would satisfy the next test's wait before
    // its click had arrived.
    m_router->setProject(std::nullopt);
    m_router->setTarget(std::nullopt);
}

void TestMacNotifications::nothingIsPostedInFront()
{
    m_inFront = true;
    Hosted::Client bob(m_server->url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(bob.auth().signIn(QStringLiteral("bob@example.com"), password));
    const qsizetype before = m_mac->inbox().drafts().size();
    await(bob.execute(Query(QStringLiteral("file_versions")).insert(agentDraft(m_shop, "s2", 1, QString()))));
    // The draft is in the inbox by now, so a missing post is a decision and not a late arrival.
    QTRY_COMPARE(m_mac->inbox().drafts().size(), before + 1);
    // Nor later, once the application is in the background again.
    m_inFront = false;
    // Reads the drafts again without delay: the one that came while in front must count as known
    // and not as new.
    m_mac->inbox().refresh(std::chrono::milliseconds::zero());
    QTest::qWait(500);
    QCOMPARE(m_service->posted().size(), 0);
}

void TestMacNotifications::aQuickAskReplyIsAnnounced()
{
    QuickAsk &ask = m_mac->quickAsk();
    ask.setProjectId(m_shop);
    ask.setText(QStringLiteral("  Shall we start?\n"));
    await(ask.send(*m_account));
    QCOMPARE(ask.phase(), QuickAsk::Phase::sentTo(QStringLiteral("Shop")));
    QCOMPARE(ask.text(), QString());

    // The agent has to answer first, so the wait is ten seconds instead of the usual five.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->posted().size(), 1, 10000);
    const FakeNotifications::Posted posted = m_service->posted().constFirst();
    QCOMPARE(posted.title, QStringLiteral("Vantoly replied in Shop"));
    QVERIFY(!posted.body.isEmpty());
    QVERIFY(!posted.body.contains(QLatin1Char('\n')));
    QTest::qWait(100);

    m_service->invoke(posted.id);
    QTRY_VERIFY(m_router->project());
    QCOMPARE(m_router->project()->id, m_shop);
    QCOMPARE(m_router->target()->fileId, std::nullopt);
    QVERIFY(m_router->target()->chat);
    m_router->setProject(std::nullopt);
    m_router->setTarget(std::nullopt);
}

void TestMacNotifications::theLauncherCountsTheDrafts()
{
    QTRY_VERIFY(!m_dock->updates().isEmpty());
    // Holds only while no other test has inserted a draft for Ann, which is why this slot is
    // declared first.
    QCOMPARE(m_dock->updates().constLast().value(QStringLiteral("count")).toLongLong(), 12);
    QVERIFY(m_dock->updates().constLast().value(QStringLiteral("count-visible")).toBool());

    // A user without drafts: the count is hidden.
    m_mac->inbox().stop();
    await(m_account->signOut());
    QTRY_COMPARE(m_account->phase(), Account::Phase::signedOut);
    await(m_account->signIn(QStringLiteral("bob@example.com"), password));
    QTRY_VERIFY(m_account->loaded());
    // Taken with the inbox stopped and Bob loaded, so the start that follows must account for
    // exactly one update.
    const qsizetype before = m_dock->updates().size();
    m_mac->inbox().start(*m_account);
    QTRY_COMPARE(m_dock->updates().size(), before + 1);
    QVERIFY(!m_dock->updates().constLast().value(QStringLiteral("count-visible")).toBool());
    QCOMPARE(m_dock->updates().constLast().value(QStringLiteral("count")).toLongLong(), 0);

    // Ann has to be signed in again, since the next init starts the inbox on this same account and
    // waits for her twelve drafts.
    m_mac->inbox().stop();
    await(m_account->signOut());
    QTRY_COMPARE(m_account->phase(), Account::Phase::signedOut);
    await(m_account->signIn(QStringLiteral("ann@example.com"), password));
    QTRY_VERIFY(m_account->loaded());
}

void TestMacNotifications::withTheServiceGoneTheFallbackRuns()
{
    // Released only after init has seen it registered, so the notifier meets a service that has
    // gone away.
    m_service->release();
    QSignalSpy undelivered(m_notifier.get(), &Desktop::Notifier::undelivered);
    Hosted::Client bob(m_server->url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(bob.auth().signIn(QStringLiteral("bob@example.com"), password));
    await(bob.execute(Query(QStringLiteral("file_versions")).insert(agentDraft(m_shop, "s3", 1, QString()))));
    QTRY_COMPARE(undelivered.size(), 1);
    QCOMPARE(undelivered.constFirst().value(0).toString(), QStringLiteral("Notes.md v1 needs you"));
    // Without a summary the body ends in a full stop, where the s1 draft had a colon and its text.
    QCOMPARE(undelivered.constFirst().value(1).toString(), QStringLiteral("Vantoly drafted it in Shop."));
    // The third argument is the same kind of info a click carries, so a fallback can lead to the
    // same place.
    QCOMPARE(MacApp::placeFrom(undelivered.constFirst().value(2).toMap()),
             (MacApp::Place{m_shop, QStringLiteral("s3"), false}));
}

QTEST_MAIN(TestMacNotifications)
#include "tst_mac_notifications.moc"
