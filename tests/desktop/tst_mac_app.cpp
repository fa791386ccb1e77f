// The shell object's landing in a project, and how a notification's info is read.
#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "desktop/mac_app.h"
#include "support/coro_wait.h"
#include "support/server_fixture.h"
#include "support/test_session.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::await;
using Place = MacApp::Place;

// Puts Place into a QVariant, which is how addColumn and QFETCH carry it from a data row to the
// test.
Q_DECLARE_METATYPE(MacApp::Place)

class TestMacApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void placeFromInfo_data();
    void placeFromInfo();
    void open_data();
    void open();
    void openTwiceGivesTwoTargets();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Session> m_session;
    Account *m_account = nullptr; // the session's
    // The id the server gave the project. open() puts it in for the word "shop" in a data row.
    QString m_shop;
};

void TestMacApp::initTestCase()
{
    // Must come before the session is made: on Unix, native user-scope settings opened from here
    // on live in the temporary folder and not in the developer's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    const QString password = QStringLiteral("a long enough password");
    const QString ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    m_shop = m_server->createProject(ann, QStringLiteral("Shop"));
    // The last address is the web API. A name under .test does not resolve in public DNS, and no
    // test here needs an answer from it.
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    m_session = TestSupport::makeSession();
    m_account = &m_session->account();
    m_account->watch();
    await(m_account->signIn(QStringLiteral("ann@example.com"), password));
    // A finished signIn is not enough: MacApp::open lands only on a project in the account's list,
    // so the tests wait until that is loaded.
    QTRY_VERIFY(m_account->loaded());
}

void TestMacApp::placeFromInfo_data()
{
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<Place>("place");

    QTest::newRow("a new draft") << QVariantMap{{"projectId", "p1"}, {"fileId", "f1"}, {"chat", false}}
                                 << Place{"p1", QStringLiteral("f1"), false};
    // An empty fileId means no file, so it reads as nullopt and not as a file with an empty id.
    QTest::newRow("a finished reply") << QVariantMap{{"projectId", "p1"}, {"fileId", ""}, {"chat", true}}
                                      << Place{"p1", std::nullopt, true};
    QTest::newRow("nothing") << QVariantMap{} << Place{};
    // QVariant::toBool would make true of the text "true", yet only a real bool may switch the
    // chat on.
    QTest::newRow("chat as text counts as false") << QVariantMap{{"projectId", "p1"}, {"chat", "true"}}
                                                  << Place{"p1", std::nullopt, false};
    // QVariant::toString would turn 7 into "7" and the one-element list into "f1", so the types
    // themselves have to be checked. A value of the wrong type counts as a missing key.
    QTest::newRow("ids of other types are missing") << QVariantMap{{"projectId", 7}, {"fileId", QStringList{"f1"}}}
                                                    << Place{};
}

void TestMacApp::placeFromInfo()
{
    QFETCH(QVariantMap, info);
    QFETCH(Place, place);

    QCOMPARE(MacApp::placeFrom(info), place);
}

void TestMacApp::open_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<std::optional<QString>>("fileId");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<bool>("lands");

    QTest::newRow("on a file") << "shop" << std::optional<QString>("f1") << false << true << true;
    QTest::newRow("in the chat") << "shop" << std::optional<QString>() << true << true << true;
    // Without a window callback the landing must not be lost: the router still gets project and
    // target, and only the window request is left out.
    QTest::newRow("before any window can open") << "shop" << std::optional<QString>("f1") << false << false << true;
    QTest::newRow("a project not in the list") << "gone" << std::optional<QString>("f1") << false << true << false;
    QTest::newRow("no project id") << "" << std::optional<QString>() << true << true << false;
}

void TestMacApp::open()
{
    QFETCH(QString, project);
    QFETCH(std::optional<QString>, fileId);
    QFETCH(bool, chat);
    QFETCH(bool, windows);
    QFETCH(bool, lands);

    Router router;
    MacApp mac(*m_session, router);
    QStringList opened;
    if (windows)
        mac.setOpenWindow([&](const QString &id) { opened.append(id); });
    // The target is in place before the project changes.
    std::optional<Router::Target> targetWhenProjectChanged;
    connect(&router, &Router::projectChanged, this, [&] { targetWhenProjectChanged = router.target(); });

    mac.open(project == QLatin1String("shop") ? m_shop : project, fileId, chat);
    QCOMPARE(router.project().has_value(), lands);
    // One request, for the window "main", when the project was found and a callback is set. A
    // refused open asks for no window.
    QCOMPARE(opened, lands && windows ? QStringList{"main"} : QStringList());
    if (!lands) {
        QCOMPARE(router.target(), std::nullopt);
        return;
    }
    QCOMPARE(router.project()->id, m_shop);
    QCOMPARE(router.target()->fileId, fileId);
    QCOMPARE(router.target()->chat, chat);
    QVERIFY(router.target()->path.isEmpty());
    QCOMPARE(router.target()->ask, std::nullopt);
    // If the project were set first, the left side would still be nullopt, since a new router has
    // no target.
    QCOMPARE(targetWhenProjectChanged, router.target());
}

void TestMacApp::openTwiceGivesTwoTargets()
{
    Router router;
    MacApp mac(*m_session, router);
    QSignalSpy targets(&router, &Router::targetChanged);
    mac.open(m_shop, QStringLiteral("f1"), false);
    mac.open(m_shop, QStringLiteral("f1"), false);
    // The same place twice still gives two signals. The nonce sets the otherwise equal targets
    // apart, so a listener can tell the second request from the first.
    QCOMPARE(targets.size(), 2);
    QVERIFY(targets.at(0).constFirst().value<std::optional<Router::Target>>()->nonce
            != targets.at(1).constFirst().value<std::optional<Router::Target>>()->nonce);
}

QTEST_MAIN(TestMacApp)
#include "tst_mac_app.moc"
