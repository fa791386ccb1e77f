/*
 * Runs one local server in a temporary directory and checks over real HTTP what it serves to
 * people who aren't signed in: HTML pages, refused paths, the sign-up form and the outbox listing.
 * The tests are table-driven: a `_data` slot fills the rows and the slot it is named after runs
 * once per row. Server and database live as long as the test object, so accounts and outbox
 * entries made for one row are still there for the next. Rows therefore use different addresses,
 * and a switch turned on for one row has to be turned off again.
 */
#include "database/database.h"
#include "http_client.h"
#include "local_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace Server;

namespace {

// signUp() copies this list before it appends an Origin header, so one row's headers don't reach
// the next.
const QList<std::pair<QByteArray, QByteArray>> formType{{"Content-Type", "application/x-www-form-urlencoded"}};

} // namespace

// Qt Test calls initTestCase() once before the tests, then runs the other slots in the order they
// are declared here.
class TestSitePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pages_data();
    void pages();
    void oddPathsAreRefused_data();
    void oddPathsAreRefused();
    void signUp_data();
    void signUp();
    void outboxListedOnlyWhenAsked_data();
    void outboxListedOnlyWhenAsked();

private:
    // A new client for each call, holding the project key but no user's session, so a sign-in
    // through one doesn't carry over to the next.
    HttpClient client() const { return HttpClient(m_server.url(), m_server.anonKey()); }

    // Declared before the server, so it is destroyed after it: the directory is removed only once
    // the server object is gone.
    QTemporaryDir m_dir;
    LocalServer m_server;
};

void TestSitePages::initTestCase()
{
    // QVERIFY returns from the slot when it fails, so the server isn't started without a
    // directory.
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    // The account the "taken" sign-up row collides with. Its password differs from that row's
    // `secret1`, so the sign-in at the end of signUp() has to fail there.
    m_server.createUser("taken@acme.test", "correct horse 42");
}

void TestSitePages::pages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("contains");

    QTest::addRow("app") << "/app" << QStringList{"Vantoly runs as a desktop app"};
    QTest::addRow("sign-up form") << "/login?mode=signup"
                                  << QStringList{R"(<form method="post" action="/login/signup">)", R"(name="password")"};
    QTest::addRow("forgot") << "/login?mode=forgot" << QStringList{"<p>Password reset isn't available on the local server.</p>"};
    QTest::addRow("login") << "/login" << QStringList{R"(href="/login?mode=signup")"};
    QTest::addRow("project") << "/p/acme/shop" << QStringList{R"(href="vantoly://p/acme/shop")", "<h1>shop</h1>"};
    // The path decodes to `ac"me`, `shop`, `docs` and `a b<script>.md`. The link keeps the
    // percent-encoding and drops the trailing slash, while the visible text is decoded and then
    // HTML-escaped.
    QTest::addRow("project path, escaped")
        << "/p/ac%22me/shop/docs/a%20b%3Cscript%3E.md/"
        << QStringList{R"(href="vantoly://p/ac%22me/shop/docs/a%20b%3Cscript%3E.md")", "ac&quot;me / shop / docs / a b&lt;script&gt;.md"};
    // `%C3%BC` is "ü" in UTF-8: encoded in the link, decoded in the text.
    QTest::addRow("unicode path") << "/p/acme/shop/%C3%BCber.md"
                                  << QStringList{R"(href="vantoly://p/acme/shop/%C3%BCber.md")", "über.md"};
    QTest::addRow("join") << "/join/abc_DEF-123" << QStringList{R"(href="vantoly://join/abc_DEF-123")"};
    // `%22` has to stay encoded, since a plain quote would end the href attribute early.
    QTest::addRow("join, escaped") << "/join/a%26b%22" << QStringList{R"(href="vantoly://join/a%26b%22")"};
    QTest::addRow("connector guides") << "/guides/connectors" << QStringList{"Outside tools can't be connected to the local server"};
    QTest::addRow("one guide") << "/guides/github"
                               << QStringList{"Outside tools can't be connected to the local server", R"(href="/guides/connectors")"};
}

void TestSitePages::pages()
{
    QFETCH(QString, path);
    QFETCH(QStringList, contains);
    const HttpClient::Reply reply = client().get(path);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), "text/html; charset=utf-8");
    QVERIFY(reply.header("Content-Security-Policy").startsWith("default-src 'none'"));
    const QString body = QString::fromUtf8(reply.body);
    for (const QString &text : contains)
        QVERIFY2(body.contains(text), qPrintable(text + " in " + body));
    // Holds for the row with `<script>` in its path too: its link has `%3Cscript` and its text
    // `&lt;script`, and neither matches.
    QVERIFY(!body.contains("<script"));
    // client() sends the key with the request, so this shows that the page doesn't repeat it.
    QVERIFY(!reply.body.contains(m_server.anonKey()));
}

void TestSitePages::oddPathsAreRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");

    QTest::addRow("project without a slug") << QByteArray("GET") << "/p/acme" << 404;
    QTest::addRow("empty segment") << QByteArray("GET") << "/p//shop" << 404;
    // `%2E%2E` decodes to `..`, so the check has to look at the decoded segment.
    QTest::addRow("dot-dot") << QByteArray("GET") << "/p/acme/shop/%2E%2E" << 404;
    QTest::addRow("NUL") << QByteArray("GET") << "/p/acme/shop/a%00b" << 404;
    QTest::addRow("line break") << QByteArray("GET") << "/p/acme/shop/a%0D%0Ab" << 404;
    // The byte 0xFF can't occur in UTF-8, so this segment has no text form.
    QTest::addRow("not UTF-8") << QByteArray("GET") << "/p/acme/shop/%FF" << 404;
    QTest::addRow("join without token") << QByteArray("GET") << "/join/" << 404;
    QTest::addRow("join, two parts") << QByteArray("GET") << "/join/a/b" << 404;
    QTest::addRow("guide slug") << QByteArray("GET") << "/guides/Git%20Hub" << 404;
    QTest::addRow("guide below") << QByteArray("GET") << "/guides/github/more" << 404;
    // The last two rows name paths that exist but take another method, hence 405 rather than 404.
    QTest::addRow("post to a page") << QByteArray("POST") << "/app" << 405;
    QTest::addRow("get the sign-up target") << QByteArray("GET") << "/login/signup" << 405;
}

void TestSitePages::oddPathsAreRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    const HttpClient::Reply reply = client().send(method, path);
    QCOMPARE(reply.status, status);
    // A refusal must not offer a link into the app built from the refused path.
    QVERIFY(!reply.body.contains("vantoly://"));
}

void TestSitePages::signUp_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::addRow("created") << QByteArray("email=New%2Bone%40Acme.test&password=p%26ss+word") << QByteArray() << 201
                             << "Sign in as new+one@acme.test in the Vantoly app.";
    // signUp() puts the server's real port in place of `$port`.
    QTest::addRow("same origin") << QByteArray("email=second%40acme.test&password=secret1") << QByteArray("http://127.0.0.1:$port")
                                 << 201 << "second@acme.test";
    QTest::addRow("taken") << QByteArray("email=taken%40acme.test&password=secret1") << QByteArray() << 422 << "User already registered";
    QTest::addRow("weak password") << QByteArray("email=weak%40acme.test&password=123") << QByteArray() << 422
                                   << "Password should be at least 6 characters.";
    QTest::addRow("markup in the address") << QByteArray("email=%3Cb%3E%40acme.test&password=secret1") << QByteArray() << 201
                                           << "Sign in as &lt;b&gt;@acme.test";
    QTest::addRow("bad address") << QByteArray("email=nope&password=secret1") << QByteArray() << 400
                                 << "Unable to validate email address";
    QTest::addRow("other site") << QByteArray("email=csrf%40acme.test&password=secret1") << QByteArray("http://evil.test") << 403
                                << "own page";
}

void TestSitePages::signUp()
{
    QFETCH(QByteArray, form);
    QFETCH(QByteArray, origin);
    QFETCH(int, status);
    QFETCH(QString, text);
    QList<std::pair<QByteArray, QByteArray>> headers = formType;
    // An empty origin means no Origin header at all, and the form has to work without one.
    if (!origin.isEmpty())
        headers.append({"Origin", origin.replace("$port", QByteArray::number(m_server.port()))});
    // Sent without the project key, as a plain HTML form would be.
    HttpClient anonymous(m_server.url(), {});
    const HttpClient::Reply reply = anonymous.send("POST", "/login/signup", form, headers);
    QCOMPARE(reply.status, status);
    QVERIFY2(QString::fromUtf8(reply.body).contains(text), reply.body.constData());
    QVERIFY(!reply.body.contains("<b>"));

    // Lower-cased like the address the server shows after a sign-up, so the sign-in below uses
    // that form.
    const QString email = QUrlQuery(QString::fromUtf8(form)).queryItemValue("email", QUrl::FullyDecoded).toLower();
    // QUrlQuery leaves `+` as it is, so it is turned into `%20` first: `p%26ss+word` becomes `p&ss
    // word`, as the server must have read it.
    const QString password = QUrlQuery(QString::fromUtf8(form).replace('+', "%20")).queryItemValue("password", QUrl::FullyDecoded);
    // A created account can sign in with exactly these values. After a refusal sign-in fails too,
    // so no account was left behind.
    QCOMPARE(client().signIn(email, password).status, status == 201 ? 200 : 400);
}

void TestSitePages::outboxListedOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("not asked for") << false << QByteArray("GET") << "/dev/outbox" << 404;
    QTest::newRow("asked for") << true << QByteArray("GET") << "/dev/outbox" << 200;
    QTest::newRow("asked for, doubled slash") << true << QByteArray("GET") << "//dev/outbox" << 200;
    // Writing and paths below the list get the same 404 as when the list is off, not a 405.
    QTest::newRow("asked for, written to") << true << QByteArray("POST") << "/dev/outbox" << 404;
    QTest::newRow("asked for, below it") << true << QByteArray("GET") << "/dev/outbox/1" << 404;
}

void TestSitePages::outboxListedOnlyWhenAsked()
{
    QFETCH(bool, listed);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    Database &db = m_server.database();
    // The rows share one database, so the two entries go in only once. Inserting them for each row
    // would break the count of 2 below.
    if (db.scalar("SELECT count(*) FROM outbox").toInt() == 0) {
        for (const QString to : {"first@acme.test", "second@acme.test"})
            db.insertRow(*Schema::instance().table("outbox"),
                         {{"to_email", to}, {"subject", "Join Acme"}, {"link", "/join/token-of-" + to}});
    }
    m_server.setOutboxListed(listed);
    const HttpClient::Reply reply = client().send(method, path);
    // Turned off before the first check, because a failing QCOMPARE returns at once and would
    // leave the list on for the next row.
    m_server.setOutboxListed(false);
    QCOMPARE(reply.status, status);
    if (status == 200) {
        const QJsonArray rows = reply.json().array();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toObject().value("to_email").toString(), "first@acme.test");
        QCOMPARE(rows[1].toObject().value("link").toString(), "/join/token-of-second@acme.test");
    } else {
        // Both links contain `token-of`, so this catches either one leaking through a refusal.
        QVERIFY(!reply.body.contains("token-of"));
    }
}

// Starts a QCoreApplication, so the test needs no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSitePages)
#include "tst_site_pages.moc"
