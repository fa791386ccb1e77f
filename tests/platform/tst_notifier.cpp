/*
 * Runs a Notifier and a LauncherBadge against a private bus on which a fake service plays the
 * desktop's part. The bus lasts for the whole run, while init() gives each test and each data row
 * a fresh service and notifier on connections of their own, which cleanup() takes down again. A
 * test posts through the notifier, waits until the service has recorded the call, and compares
 * what arrived or sends signals back. Two tests take away the service or the bus to see the
 * notification handed back as undelivered.
 */
#include "platform/desktop/launcher_badge.h"
#include "platform/desktop/notifier.h"
#include "support/notification_bus.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Desktop::LauncherBadge;
using Desktop::Notifier;
using TestSupport::FakeNotifications;

class TestNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void postsWithTheApplicationsHintsAndAction();
    void bodiesAreEscapedOnlyForMarkupServices_data();
    void bodiesAreEscapedOnlyForMarkupServices();
    void clicks_data();
    void clicks();
    void withoutTheServiceTheNotificationIsUndelivered();
    void withoutABusTheNotificationIsUndelivered();
    void launcherBadge_data();
    void launcherBadge();

private:
    std::unique_ptr<TestSupport::PrivateBus> m_bus;
    std::unique_ptr<FakeNotifications> m_service;
    std::unique_ptr<Notifier> m_notifier;
    // Raised by init() before each test function and data row, and built into the connection names
    // ("service3", "client3"), so that no round shares a name with an earlier one.
    int m_round = 0;
};

void TestNotifier::initTestCase()
{
    m_bus = std::make_unique<TestSupport::PrivateBus>();
    // A skip in initTestCase() skips the whole class, so a machine without the daemon reports
    // skipped tests and not failed ones.
    if (!m_bus->isRunning())
        QSKIP("no dbus-daemon to run a private bus");
}

void TestNotifier::init()
{
    ++m_round;
    // The service takes its name before the notifier exists, so a test can post at once. It
    // announces body-markup for every test; the escaping test depends on that.
    m_service = std::make_unique<FakeNotifications>(m_bus->connect(QStringLiteral("service%1").arg(m_round)),
                                                    QStringList{QStringLiteral("actions"), QStringLiteral("body-markup")});
    QVERIFY(m_service->isRegistered());
    m_notifier = std::make_unique<Notifier>(m_bus->connect(QStringLiteral("client%1").arg(m_round)));
}

void TestNotifier::cleanup()
{
    // The notifier goes while the service is still there. A test may already have released the
    // service itself, so release() has to bear a second call here.
    m_notifier.reset();
    if (m_service)
        m_service->release();
    m_service.reset();
}

void TestNotifier::postsWithTheApplicationsHintsAndAction()
{
    m_notifier->post(QStringLiteral("Brief v2 needs you"), QStringLiteral("Ann drafted it in Shop."), {});
    // post() does not wait for the service, so the event loop must run until the call arrives. The
    // size check also has to come first because constFirst() needs a list that is not empty.
    QTRY_COMPARE(m_service->posted().size(), 1);
    const FakeNotifications::Posted posted = m_service->posted().constFirst();
    QCOMPARE(posted.appName, QStringLiteral("Vantoly"));
    QCOMPARE(posted.icon, QStringLiteral("vantoly"));
    QCOMPARE(posted.title, QStringLiteral("Brief v2 needs you"));
    QCOMPARE(posted.body, QStringLiteral("Ann drafted it in Shop."));
    // The list alternates keys and labels, so index 0 is the first key. "default" is the key for a
    // click on the notification itself. value() gives an empty string for a missing entry, so an
    // empty list fails the comparison and does not crash.
    QCOMPARE(posted.actions.value(0), QStringLiteral("default"));
    QCOMPARE(posted.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("vantoly"));
    QCOMPARE(posted.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
}

void TestNotifier::bodiesAreEscapedOnlyForMarkupServices_data()
{
    QTest::addColumn<bool>("askFirst");
    QTest::addColumn<QString>("body");

    const QString raw = QStringLiteral("Use <b> & \"x\" > y");
    // Only the ampersand and the angle brackets are replaced. The double quotes stay as they are,
    // unlike with QString::toHtmlEscaped(), which would turn them into &quot;.
    QTest::newRow("markup announced") << true << QStringLiteral("Use &lt;b&gt; &amp; \"x\" &gt; y");
    // Until the service has told what it reads, nothing is assumed.
    QTest::newRow("not asked yet") << false << raw;
}

void TestNotifier::bodiesAreEscapedOnlyForMarkupServices()
{
    QFETCH(bool, askFirst);
    QFETCH(QString, body);

    // The answer to askCapabilities() comes later through the event loop. Posting before
    // bodyMarkup() turns true would send the raw text and fail the first row.
    if (askFirst) {
        m_notifier->askCapabilities();
        QTRY_VERIFY(m_notifier->bodyMarkup());
    }
    m_notifier->post(QStringLiteral("Title <i>"), QStringLiteral("Use <b> & \"x\" > y"), {});
    QTRY_COMPARE(m_service->posted().size(), 1);
    QCOMPARE(m_service->posted().constFirst().body, body);
    // Titles are plain text in every service.
    QCOMPARE(m_service->posted().constFirst().title, QStringLiteral("Title <i>"));
}

void TestNotifier::clicks_data()
{
    // An event is either an action key, invoked as it stands, or one of the words "foreign",
    // "impostor" and "closed", which choose a branch in clicks().
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("clicked");

    QTest::newRow("default action") << "default" << true;
    QTest::newRow("any action key") << "open" << true;
    QTest::newRow("an id not ours") << "foreign" << false;
    // Signals reach every client on the bus: only the service's own count.
    QTest::newRow("our id, sent by another client") << "impostor" << false;
    QTest::newRow("after the service closed it") << "closed" << false;
}

void TestNotifier::clicks()
{
    QFETCH(QString, event);
    QFETCH(bool, clicked);

    const QVariantMap info{{QStringLiteral("projectId"), QStringLiteral("p1")}, {QStringLiteral("chat"), true}};
    QSignalSpy clicks(m_notifier.get(), &Notifier::clicked);
    m_notifier->post(QStringLiteral("Title"), QStringLiteral("Body"), info);
    QTRY_COMPARE(m_service->posted().size(), 1);
    const uint id = m_service->posted().constFirst().id;
    // The answer to Notify must reach the client before the signal about its id does.
    QTest::qWait(50);

    if (event == QLatin1String("foreign")) {
        // Only one notification was posted in this round, so id + 7 cannot be one the notifier
        // knows.
        m_service->invoke(id + 7);
    } else if (event == QLatin1String("impostor")) {
        // Path, interface, name and arguments equal those of a genuine signal. Only the sending
        // connection differs, so a notifier that went by the content alone would count this one.
        QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        forged << id << QStringLiteral("default");
        QVERIFY(m_bus->connect(QStringLiteral("impostor%1").arg(m_round)).send(forged));
    } else if (event == QLatin1String("closed")) {
        // The wait lets the notifier handle the closing first, so that the invoke meets an id it
        // has already forgotten.
        m_service->close(id);
        QTest::qWait(50);
        m_service->invoke(id);
    } else {
        m_service->invoke(id, event);
    }
    if (clicked) {
        QTRY_COMPARE(clicks.size(), 1);
        QCOMPARE(clicks.constFirst().constFirst().toMap(), info);
    } else {
        // There is no condition to wait for when nothing should happen, so a wrong click gets 100
        // ms to turn up before the count is read.
        QTest::qWait(100);
        QCOMPARE(clicks.size(), 0);
    }
}

void TestNotifier::withoutTheServiceTheNotificationIsUndelivered()
{
    // The bus still works here and only the service is gone, so the failure comes back as the
    // answer to the call. That takes a turn of the event loop, hence the waiting comparison below.
    m_service->release();
    const QVariantMap info{{QStringLiteral("fileId"), QStringLiteral("f1")}};
    QSignalSpy undelivered(m_notifier.get(), &Notifier::undelivered);
    m_notifier->post(QStringLiteral("Title"), QStringLiteral("Body"), info);
    QTRY_COMPARE(undelivered.size(), 1);
    QCOMPARE(undelivered.constFirst().value(0).toString(), QStringLiteral("Title"));
    QCOMPARE(undelivered.constFirst().value(1).toString(), QStringLiteral("Body"));
    QCOMPARE(undelivered.constFirst().value(2).toMap(), info);
}

void TestNotifier::withoutABusTheNotificationIsUndelivered()
{
    Notifier unconnected(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    QSignalSpy undelivered(&unconnected, &Notifier::undelivered);
    unconnected.askCapabilities();
    unconnected.post(QStringLiteral("Title"), QStringLiteral("Body"), {});
    // A plain QCOMPARE, because without a connection the signal has to be emitted inside post()
    // itself. askCapabilities() before it must neither fail nor add a signal.
    QCOMPARE(undelivered.size(), 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

void TestNotifier::launcherBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("visible");

    QTest::newRow("twelve") << 12 << true;
    // The count is still sent when it is 0; the badge disappears through count-visible.
    QTest::newRow("none hides it") << 0 << false;
}

void TestNotifier::launcherBadge()
{
    QFETCH(int, count);
    QFETCH(bool, visible);

    // The bus does not keep signals for late listeners, so the listener has to be connected, and
    // given a moment to settle, before setCount() sends.
    TestSupport::LauncherListener listener(m_bus->connect(QStringLiteral("dock%1").arg(m_round)));
    LauncherBadge badge(m_bus->connect(QStringLiteral("badge%1").arg(m_round)));
    QTest::qWait(50);
    badge.setCount(count);
    QTRY_COMPARE(listener.updates().size(), 1);
    QCOMPARE(listener.apps().constFirst(), QStringLiteral("application://vantoly.desktop"));
    QCOMPARE(listener.updates().constFirst().value(QStringLiteral("count")).toLongLong(), count);
    QCOMPARE(listener.updates().constFirst().value(QStringLiteral("count-visible")).toBool(), visible);
}

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
