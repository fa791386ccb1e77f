/*
 * Gives addresses to Router::open and checks which part of its state they change: the ask count,
 * the join token or the pending project link. The table uses a new router for each address, so no
 * row sees what another left behind. Two further tests cover what happens when the same address is
 * opened twice and how two targets for one place are told apart. No server is involved.
 */
#include "core/account/router.h"

#include <QSignalSpy>
#include <QTest>

using OptionalLink = std::optional<ProjectLink>;
using OptionalText = std::optional<QString>;

class TestRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void open_data();
    void open();
    void sameJoinTokenNotifiesNobody();
    void targetsForOnePlaceDiffer();
};

void TestRouter::open_data()
{
    QTest::addColumn<QString>("url");
    // Also the number of asksChanged signals expected, so a silent change or an extra signal
    // fails.
    QTest::addColumn<int>("asks");
    QTest::addColumn<OptionalText>("join");
    QTest::addColumn<OptionalLink>("pending");

    QTest::newRow("ask") << "vantoly://ask" << 1 << OptionalText() << OptionalLink();
    // With our own scheme the host counts as the first part, so this is "ask" followed by "join".
    // A "join" in second place starts no join.
    QTest::newRow("ask with a path still reads the path")
        << "vantoly://ask/join" << 1 << OptionalText() << OptionalLink();
    QTest::newRow("ask needs our scheme") << "https://ask/" << 0 << OptionalText() << OptionalLink();
    QTest::newRow("join link") << "vantoly://join/tok-1" << 0 << OptionalText("tok-1") << OptionalLink();
    // On the web only the path is split, here into "join" and "tok%201". The token is stored
    // decoded, with a real space.
    QTest::newRow("join on any web host")
        << "https://elsewhere.example/join/tok%201" << 0 << OptionalText("tok 1") << OptionalLink();
    QTest::newRow("join with a trailing slash") << "vantoly://join/tok/" << 0 << OptionalText("tok") << OptionalLink();
    QTest::newRow("join with three parts") << "vantoly://join/tok/more" << 0 << OptionalText() << OptionalLink();
    QTest::newRow("join without a token") << "vantoly://join" << 0 << OptionalText() << OptionalLink();
    // The host is not counted on the web, so "tok" is the only part and nothing matches.
    QTest::newRow("a web host is never a part")
        << "https://join/tok" << 0 << OptionalText() << OptionalLink();
    // "%2F" decodes to a bare slash and is dropped, which leaves "join" and "tok".
    QTest::newRow("lone encoded slash is left out")
        << "vantoly://join/%2F/tok" << 0 << OptionalText("tok") << OptionalLink();
    QTest::newRow("project link")
        << "vantoly://p/acme/shop/Docs/PRD.md" << 0 << OptionalText()
        << OptionalLink({"acme", "shop", {"Docs", "PRD.md"}});
    // The link is present with an empty path, which differs from having no link.
    QTest::newRow("project link without a path")
        << "vantoly://p/acme/shop" << 0 << OptionalText() << OptionalLink({"acme", "shop", {}});
    QTest::newRow("project link on the web")
        << "https://vantoly.test/p/acme/shop/a%20b.md" << 0 << OptionalText()
        << OptionalLink({"acme", "shop", {"a b.md"}});
    QTest::newRow("project link needs both slugs") << "vantoly://p/acme" << 0 << OptionalText() << OptionalLink();
    QTest::newRow("other scheme's host is ignored")
        << "mailto:someone@example.com" << 0 << OptionalText() << OptionalLink();
    QTest::newRow("unusable address") << "" << 0 << OptionalText() << OptionalLink();
}

void TestRouter::open()
{
    QFETCH(QString, url);
    QFETCH(int, asks);
    QFETCH(OptionalText, join);
    QFETCH(OptionalLink, pending);

    Router router;
    // The spy must be attached before open(), or it would miss the signal.
    QSignalSpy asksSpy(&router, &Router::asksChanged);
    router.open(QUrl(url));

    QCOMPARE(router.asks(), asks);
    QCOMPARE(asksSpy.count(), asks);
    QCOMPARE(router.join(), join);
    QCOMPARE(router.pending(), pending);
    // An address alone opens nothing: even a project link only becomes pending.
    QVERIFY(!router.project());
    QVERIFY(!router.target());
    QVERIFY(!router.welcoming());
}

void TestRouter::sameJoinTokenNotifiesNobody()
{
    Router router;
    QSignalSpy joinSpy(&router, &Router::joinChanged);
    QSignalSpy pendingSpy(&router, &Router::pendingChanged);
    router.open(QUrl("vantoly://join/abc"));
    // Another scheme but the same token, so the stored value doesn't change and no second signal
    // follows. The project links below leave the join count alone too.
    router.open(QUrl("https://vantoly.test/join/abc"));
    router.open(QUrl("vantoly://p/acme/shop"));
    router.open(QUrl("vantoly://p/acme/shop"));
    QCOMPARE(joinSpy.count(), 1);
    QCOMPARE(pendingSpy.count(), 1);

    // Asks are counted rather than compared, so a repeat still registers.
    router.open(QUrl("vantoly://ask"));
    router.open(QUrl("vantoly://ask"));
    QCOMPARE(router.asks(), 2);
}

void TestRouter::targetsForOnePlaceDiffer()
{
    // Both are built alike, so the nonce is what makes them unequal. Sending someone to the same
    // place twice therefore still counts as a new target.
    const Router::Target first;
    const Router::Target second;
    QVERIFY(first != second);
    QVERIFY(!first.nonce.isNull());
}

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
