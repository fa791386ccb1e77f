// Naming a project from a prompt, the creation request and its replies, and opening
// the created project.

#include "core/account/account.h"
#include "core/account/project_name.h"
#include "core/account/project_opening.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/fixed_site.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QTest>

// Lets QVariant hold this type, which the workspaceId column and its QFETCH need. It has to stand
// at global scope, ahead of that use.
Q_DECLARE_METATYPE(std::optional<QString>)

using TestSupport::await;
using TestSupport::failure;

// Two servers take part. m_server holds real accounts and projects; m_site gives the reply a test
// has set and keeps the body it received. The naming rows need neither, the creation tests talk to
// m_site, and the opening tests read projects back from m_server.
class TestProjectCreation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void projectName_data();
    void projectName();
    void requestBody_data();
    void requestBody();
    void replies_data();
    void replies();
    void opensOnTheTargetAfterTheReload();
    void aProjectMissingAfterTheReloadLeavesTheRouter();

private:
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    TestSupport::FixedSite m_site;
    QString m_me;
};

void TestProjectCreation::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_me = m_server->createUser(QStringLiteral("ada@example.com"), QStringLiteral("a long enough password"));
    // The site address is m_site's, so creation requests reach the fixed replies while database
    // calls go to m_server. Signing in comes last because it needs both the account and this
    // configuration.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_site.url());
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), QStringLiteral("a long enough password")));
}

void TestProjectCreation::projectName_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("name");

    // A prompt that leaves no words gets the fallback name; the rows with spaces and with only
    // punctuation end the same way.
    QTest::newRow("empty") << "" << "New project";
    QTest::newRow("spaces") << "   " << "New project";
    QTest::newRow("intent and stop word") << "I want to build a habit tracker for runners." << "Habit tracker";
    QTest::newRow("we'd like to launch our") << "We'd like to launch our new partner portal for wholesale buyers" << "New partner portal";
    QTest::newRow("article and where") << "A partner portal where wholesale buyers place bulk orders and track refunds" << "Partner portal";
    // "in" is the third word here, the earliest place where a stop word may cut, so two words
    // remain.
    QTest::newRow("in from the third word") << "Self-serve refunds in our merchant dashboard" << "Self-serve refunds";
    // "An" is dropped, which makes "that" the second word, too early to cut. The limit of five
    // words then ends the name at "Excel".
    QTest::newRow("stop word second cuts nothing") << "An app that replaces our Excel budget sheet, on phone and web" << "App that replaces our Excel";
    // Commas inside the name stay. The one after "desktop" becomes the last character once five
    // words are taken, and is trimmed.
    QTest::newRow("five words, trailing comma") << "Budget app, phone, web, desktop, tablet" << "Budget app, phone, web, desktop";
    QTest::newRow("only the first letter upper-cased") << "iOS app for clinics" << "IOS app";
    QTest::newRow("first sentence only") << "Time tracker. For freelancers" << "Time tracker";
    QTest::newRow("i am going to build") << "i am going to build a CRM" << "CRM";
    QTest::newRow("I'd like to build") << "I'd like to build a CRM" << "CRM";
    // The opening is only recognised with white space after its verb. Here it stays, and the name
    // is its first two words.
    QTest::newRow("no space after the verb") << "I want to build" << "I want";
    // Only the straight apostrophe belongs to a known opening. With the curly one the words count
    // as ordinary text.
    QTest::newRow("typographic apostrophe") << "I\u2019d like to build a CRM" << "I\u2019d like";
    // Leading white space goes first; otherwise the first line feed would end an empty sentence
    // and give the fallback.
    QTest::newRow("line feed ends the sentence") << "\n  Shop floor app\nfor the team" << "Shop floor app";
    QTest::newRow("commas and colons do not split") << "Orders: refunds; returns, exchanges" << "Orders: refunds; returns, exchanges";
    QTest::newRow("all trailing marks") << "Ledger,;:" << "Ledger";
    // Trimming takes the space after "the", so it no longer counts as an article and becomes the
    // name itself.
    QTest::newRow("an article needs white space after it") << "We need to make the " << "The";
    // The first letter is raised by Unicode rules, and "für" is no stop word.
    QTest::newRow("letters of any script") << "über-app für Läden" << "Über-app für Läden";
    QTest::newRow("only punctuation") << "...!?" << "New project";
}

void TestProjectCreation::projectName()
{
    QFETCH(QString, prompt);
    QFETCH(QString, name);
    QCOMPARE(ProjectNaming::projectName(prompt), name);
}

void TestProjectCreation::requestBody_data()
{
    QTest::addColumn<std::optional<QString>>("workspaceId");
    QTest::newRow("in a workspace") << std::optional<QString>(QStringLiteral("w1"));
    QTest::newRow("without a workspace") << std::optional<QString>();
}

void TestProjectCreation::requestBody()
{
    QFETCH(std::optional<QString>, workspaceId);
    // The reply must be set before the request is made. Its dbId is what createProject has to
    // return.
    m_site.answer(200, R"({"dbId":"p9"})");
    // Each entry reads as person, roles, admin, and becomes personId, roles and admin in the body
    // below.
    const QList<Writes::NewMember> members{{m_me, {"po", "pm"}, true}, {"u2", {"developer"}, false}};
    QCOMPARE(await(Writes::createProject("Atlas", " A map\n", "blank", members, workspaceId)), QStringLiteral("p9"));

    // Key order in an object doesn't matter to this comparison, but the order of members and roles
    // does. The description must arrive with its space and line feed untrimmed.
    QJsonObject expected{{"name", "Atlas"},
                         {"description", " A map\n"},
                         {"seed", "blank"},
                         {"members", QJsonArray{QJsonObject{{"personId", m_me}, {"roles", QJsonArray{"po", "pm"}}, {"admin", true}},
                                                QJsonObject{{"personId", "u2"}, {"roles", QJsonArray{"developer"}}, {"admin", false}}}}};
    // Without a workspace the key must be absent. A null under that name would make the comparison
    // fail.
    if (workspaceId)
        expected.insert("workspaceId", *workspaceId);
    QCOMPARE(m_site.lastBody("/api/projects"), expected);
}

void TestProjectCreation::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // the id, or the failure's sentence

    // Other members beside dbId are ignored, even a number. The error replies further down are
    // stricter.
    QTest::newRow("201 with an id") << 201 << QByteArray(R"({"dbId":"p1","other":3})") << "p1";
    // A success status is not enough: without a dbId that is text, the call fails with the status
    // sentence.
    QTest::newRow("200 without an id") << 200 << QByteArray(R"({"id":"p1"})") << "The server said 200.";
    QTest::newRow("200 with an id that is no text") << 200 << QByteArray(R"({"dbId":7})") << "The server said 200.";
    QTest::newRow("200 not JSON") << 200 << QByteArray("ok") << "The server said 200.";
    QTest::newRow("403 with an error") << 403 << QByteArray(R"({"error":"You can't add projects here."})") << "You can't add projects here.";
    QTest::newRow("500 not JSON") << 500 << QByteArray("<html>") << "The server said 500.";
    // The error text is only used when its neighbours are text too. One number or object beside it
    // brings back the status sentence.
    QTest::newRow("error beside a number") << 400 << QByteArray(R"({"error":"No.","code":4})") << "The server said 400.";
    QTest::newRow("error beside an object") << 400 << QByteArray(R"({"error":"No.","more":{}})") << "The server said 400.";
}

void TestProjectCreation::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    m_site.answer(status, body);
    // Makes a fresh call each time, so both branches below send the same request.
    auto create = [this] { return Writes::createProject("Atlas", "", "starter", {{m_me, {"po"}, true}}, std::nullopt); };
    // Status alone can't choose the branch. 201 with "p1" expects an id, while 200 with "The
    // server said 200." expects a failure.
    if (status / 100 == 2 && !outcome.startsWith(u"The server")) {
        QCOMPARE(await(create()), outcome);
        return;
    }
    const std::optional<Writes::Failure> refused = failure<Writes::Failure>(create());
    QVERIFY(refused);
    QCOMPARE(refused->message(), outcome);
}

void TestProjectCreation::opensOnTheTargetAfterTheReload()
{
    Account account(Backend::db());
    Router router;
    // The account object exists before this project does, so opening it by id depends on loading
    // the projects again.
    const QString id = m_server->createProject(m_me, QStringLiteral("Made"));
    // The desk reads the target when the project opens: it must be there first.
    std::optional<Router::Target> targetAtOpening;
    // Copies the target at the moment of the signal. Reading it after the await would also pass if
    // it were set too late. The lambda refers to locals, which is fine because the connection ends
    // with router.
    connect(&router, &Router::projectChanged, this, [&] { targetAtOpening = router.target(); });

    const Router::Target::Ask ask{QStringLiteral("Draft it."), QStringLiteral("it")};
    await(openCreatedProject(account, router, id, QStringLiteral("brief"), true, ask));
    QVERIFY(router.project());
    QCOMPARE(router.project()->id, id);
    QVERIFY(targetAtOpening);
    // The file is named by its id, so the path stays empty.
    QCOMPARE(targetAtOpening->path, QStringList());
    QCOMPARE(targetAtOpening->fileId, QStringLiteral("brief"));
    QVERIFY(targetAtOpening->chat);
    QCOMPARE(targetAtOpening->ask, ask);
}

void TestProjectCreation::aProjectMissingAfterTheReloadLeavesTheRouter()
{
    Account account(Backend::db());
    Router router;
    // No project has this id, so the reload can't find it. The failure must leave the router with
    // neither project nor target, not with a target waiting for a project that never opens.
    const std::optional<Writes::Failure> missing =
        failure<Writes::Failure>(openCreatedProject(account, router, QStringLiteral("nowhere"), std::nullopt, false, std::nullopt));
    QVERIFY(missing);
    QCOMPARE(missing->message(), QStringLiteral("The project was made but hasn't loaded. Pull to refresh."));
    QVERIFY(!router.project());
    QVERIFY(!router.target());
}

QTEST_GUILESS_MAIN(TestProjectCreation)
#include "tst_project_creation.moc"
