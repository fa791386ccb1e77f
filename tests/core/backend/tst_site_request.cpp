/*
 * Checks the request that Backend::siteRequest prepares: it fails without a session, and otherwise
 * is a POST to the joined address with the user's bearer token and a time limit. The prepared
 * request is only inspected here, not sent. The slots share one server and one session, and their
 * order counts: the signed-out case must run before request() signs in, as nothing signs out
 * again.
 */
#include "core/backend/backend.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QTest>

using TestSupport::await;

class TestSiteRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failsWhileSignedOut();
    void request_data();
    void request();

private:
    std::unique_ptr<TestSupport::ServerFixture> m_server;
};

void TestSiteRequest::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    // Creates the account without signing in, which failsWhileSignedOut needs.
    m_server->createUser(QStringLiteral("ada@example.com"), QStringLiteral("a long enough password"));
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
}

void TestSiteRequest::failsWhileSignedOut()
{
    const auto refused = TestSupport::failure<Hosted::BackendError>(Backend::siteRequest(QStringLiteral("api/agent")));
    QVERIFY(refused);
    QCOMPARE(refused->userMessage(), QStringLiteral("Auth session missing!"));
}

void TestSiteRequest::request_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");

    QTest::newRow("site without slash") << QStringLiteral("https://vantoly.test") << QStringLiteral("api/agent") << QStringLiteral("https://vantoly.test/api/agent");
    QTest::newRow("site with slash") << QStringLiteral("https://vantoly.test/") << QStringLiteral("api/agent") << QStringLiteral("https://vantoly.test/api/agent");
    // The site's own path must survive. Plain URL resolution would replace "app", which has no
    // slash after it, and give "/api/people".
    QTest::newRow("site with a path") << QStringLiteral("http://127.0.0.1:8080/app") << QStringLiteral("api/people") << QStringLiteral("http://127.0.0.1:8080/app/api/people");
    QTest::newRow("site with a path and slash") << QStringLiteral("http://127.0.0.1:8080/app/") << QStringLiteral("api/people") << QStringLiteral("http://127.0.0.1:8080/app/api/people");
}

void TestSiteRequest::request()
{
    QFETCH(QString, site);
    QFETCH(QString, path);
    QFETCH(QString, url);

    // Signs in on the first row only; later rows find the session still there.
    if (!Backend::db().auth().session())
        await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), QStringLiteral("a long enough password")));
    // Changes the site for this row. The session has to survive this call, because siteRequest
    // fails without one.
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(site));

    const Backend::SiteRequest request = await(Backend::siteRequest(path));
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.request.url().toString(), url);
    // The exact list, so an added header fails the test.
    QCOMPARE(request.request.rawHeaderList(), QList<QByteArray>{"Authorization"});
    // Read after the request was made, so the token compared is the one current at that point.
    const std::optional<Hosted::Session> session = Backend::db().auth().session();
    QVERIFY(session);
    const QByteArray bearer = "Bearer " + session->accessToken.toUtf8();
    QCOMPARE(request.request.rawHeader("Authorization"), bearer);
    // In milliseconds, so one minute.
    QCOMPARE(request.request.transferTimeout(), 60'000);
}

QTEST_GUILESS_MAIN(TestSiteRequest)
#include "tst_site_request.moc"
