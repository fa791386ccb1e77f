/*
 * Tests ProjectConnectors, the live list of a project's connections, against a server fixture and,
 * for exact replies, a site with canned answers. One project has an owner and a developer, and a
 * second project supplies foreign changes. Tests sign in as the owner unless they say otherwise,
 * and each starts with an empty connector table. Rows inserted through the fixture are announced
 * on the project's channel and make a started list reload, while plain SQL changes stay
 * unannounced; several tests rely on that difference to tell a reload from none. Stopped lists can
 * leave replies and channels behind, so tests wait for these to go.
 */
#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "core/rows/json_fields.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"

#include "../../support/coro_wait.h"
#include "../../support/fixed_site.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using TestSupport::await;
using TestSupport::failureOf;

namespace {

const QString password = QStringLiteral("a long enough password");
// The local server's reason both in a failed check and in the error of a connector it has just
// added.
const QString unreachable = QStringLiteral("Outside services can't be reached from the local server.");

// A null \a owner makes it a connection of the whole team, a user's id makes it that person's own.
// Fields left out, such as the id and the settings, are filled in by the server.
QJsonObject connectorRow(const QString &projectId, const QString &name, const QJsonValue &owner = QJsonValue::Null)
{
    return {{"project_id", projectId}, {"provider", "linear"}, {"name", name}, {"auth", "oauth"},
            {"status", "connected"},   {"owner_id", owner}};
}

QStringList names(const ProjectConnectors &connectors)
{
    QStringList result;
    // A list that was never loaded counts as empty here, so tests that must tell the two apart
    // compare list() itself. value_or() returns a copy, which the loop keeps alive.
    for (const Connector &c : connectors.list().value_or(QList<Connector>()))
        result.append(c.name);
    return result;
}

int channelsNamed(const QString &name)
{
    int count = 0;
    // Each match adds 1, so a channel opened twice shows up as 2.
    for (const Hosted::RealtimeChannel *channel : Backend::db().realtime().channels())
        count += channel->name() == name;
    return count;
}

} // namespace

class TestProjectConnectors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void startTwiceOpensOneChannel();
    void offlineNeverStarts();
    void followsOnlyItsOwnProject();
    void failedLoadKeepsTheList();
    void laterLoadWins();
    void addWithTokenAndEmail();
    void actionsOnTheLocalServer();
    void developerIsRefused();
    void othersOwnConnectionsStayHidden();
    void siteReplies_data();
    void siteReplies();
    void addSendsExtraKeysOverTheBase();
    void modelOwnsAndStopsIt();
    void cleanupTestCase();

private:
    void useSite(bool fixed);

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    TestSupport::FixedSite m_site;
    QString m_owner, m_dev, m_project, m_other;
};

void TestProjectConnectors::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_owner = m_server->createUser(QStringLiteral("owner@example.com"), password);
    m_dev = m_server->createUser(QStringLiteral("dev@example.com"), password);
    m_project = m_server->createProject(m_owner, QStringLiteral("Shop"));
    m_other = m_server->createProject(m_owner, QStringLiteral("Other"));
    m_server->addProjectMember(m_project, m_dev, {QStringLiteral("developer")});
    useSite(false);
    // The owner may add, switch and remove team connections. developerIsRefused() signs in as
    // someone else and has to undo that for the tests after it.
    await(Backend::db().auth().signIn(QStringLiteral("owner@example.com"), password));
}

void TestProjectConnectors::init()
{
    useSite(false);
    // Plain SQL, so no list is told; it also removes the other project's rows.
    m_server->exec(QStringLiteral("DELETE FROM project_connectors"));
}

void TestProjectConnectors::useSite(bool fixed)
{
    // The third address is the web API's. Rows are still read from the fixture when the canned
    // site is on, which siteReplies() depends on.
    Backend::configureForTesting(m_server->url(), m_server->key(), fixed ? m_site.url() : m_server->url());
}

void TestProjectConnectors::startTwiceOpensOneChannel()
{
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "First")});
    ProjectConnectors connectors(Backend::db(), m_project);
    const QString name = QStringLiteral("ios:connectors:") + m_project;
    connectors.start();
    connectors.start();
    // Counted before the event loop has run, so the second start() must have seen at once that the
    // list is live.
    QCOMPARE(channelsNamed(name), 1);
    QTRY_COMPARE(names(connectors), QStringList{"First"});

    connectors.stop();
    QVERIFY(!connectors.isLive());
    QTRY_COMPARE(channelsNamed(name), 0);
    // stop() ends the updates but keeps what was loaded.
    QCOMPARE(names(connectors), QStringList{"First"});

    connectors.start();
    QVERIFY(connectors.isLive());
    // The old channel was awaited to be gone, so this 1 is a new one. The list is still there at
    // once, before the new load can have answered.
    QCOMPARE(channelsNamed(name), 1);
    QCOMPARE(names(connectors), QStringList{"First"});
    connectors.stop();
    // The tests share the project and thus the channel's name; one left behind would be counted by
    // the next test.
    QTRY_COMPARE(channelsNamed(name), 0);
}

void TestProjectConnectors::offlineNeverStarts()
{
    ProjectConnectors connectors(Backend::db(), m_project, nullptr, true);
    connectors.start();
    QVERIFY(!connectors.isLive());
    QCOMPARE(channelsNamed(QStringLiteral("ios:connectors:") + m_project), 0);
    // Gives a load that should never have begun the time to show itself.
    QTest::qWait(100);
    // nullopt means never loaded; an empty list would mean that a load had found no rows.
    QCOMPARE(connectors.list(), std::nullopt);
}

void TestProjectConnectors::followsOnlyItsOwnProject()
{
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "Mine")});
    ProjectConnectors connectors(Backend::db(), m_project);
    connectors.start();
    QTRY_COMPARE(names(connectors), QStringList{"Mine"});
    // The lambda is called on the spot to search for the list's channel. The cast gives both
    // returns the same type, which the deduced return type requires.
    const auto channel = [&] {
        for (Hosted::RealtimeChannel *found : Backend::db().realtime().channels()) {
            if (found->name() == QStringLiteral("ios:connectors:") + m_project)
                return found;
        }
        return static_cast<Hosted::RealtimeChannel *>(nullptr);
    }();
    QTRY_COMPARE(channel->status(), Hosted::RealtimeChannel::Status::Subscribed);
    // The join starts one more load; once a later one has shown, that one's answer is
    // dropped whenever it comes.
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "Marker")});
    QTRY_COMPARE(names(connectors), (QStringList{"Mine", "Marker"}));
    // Removed without an announcement, so the list goes on showing Marker until its next reload.
    // The same goes for the new name given below.
    m_server->exec(QStringLiteral("DELETE FROM project_connectors WHERE name = 'Marker'"), {});

    // A change nobody announces shows only when something makes the model reload.
    m_server->exec(QStringLiteral("UPDATE project_connectors SET name = 'Renamed' WHERE project_id = ?"), {m_project});
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_other, "Theirs")});
    // Time enough for a reload that the other project's row might wrongly cause. The two outdated
    // names in the next check prove that none took place.
    QTest::qWait(300);
    QCOMPARE(names(connectors), (QStringList{"Mine", "Marker"}));

    // The first announced change in the list's own project. The reload it causes brings everything
    // up to date in one go: Marker is gone, Mine is Renamed and Second is added.
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "Second")});
    QTRY_COMPARE(names(connectors), (QStringList{"Renamed", "Second"}));
    connectors.stop();
}

void TestProjectConnectors::failedLoadKeepsTheList()
{
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "Good")});
    ProjectConnectors connectors(Backend::db(), m_project);
    await(connectors.load());
    QCOMPARE(names(connectors), QStringList{"Good"});
    QCOMPARE(connectors.error(), std::nullopt);

    QJsonObject broken = connectorRow(m_project, "Broken");
    // Settings must hold texts, so the number 3 makes this row undecodable.
    broken.insert("settings", QJsonObject{{"count", 3}});
    m_server->insertRows(QStringLiteral("project_connectors"), {broken});
    QSignalSpy listChanges(&connectors, &ProjectConnectors::listChanged);
    await(connectors.load());
    QVERIFY(connectors.error());
    // The message names the field that failed, and the old list stays as a whole: the good row
    // isn't announced anew and the broken one isn't skipped over.
    QVERIFY2(connectors.error()->contains("settings"), qPrintable(*connectors.error()));
    QCOMPARE(names(connectors), QStringList{"Good"});
    QCOMPARE(listChanges.size(), 0);

    m_server->exec(QStringLiteral("DELETE FROM project_connectors WHERE name = 'Broken'"));
    // Begins after the error was set, so the single signal it counts is the error being cleared.
    QSignalSpy errorChanges(&connectors, &ProjectConnectors::errorChanged);
    await(connectors.load());
    QCOMPARE(connectors.error(), std::nullopt);
    QCOMPARE(errorChanges.size(), 1);
    // The same rows again: nothing to announce.
    QCOMPARE(listChanges.size(), 0);
}

void TestProjectConnectors::laterLoadWins()
{
    // The older load's reply is large enough to be decoded on a pool thread, so it tends to
    // end after the newer one; whichever ends last, the newer list stays.
    QJsonArray many;
    // 600 rows with names of more than 1000 characters come to over 600 kB of reply.
    for (int i = 0; i < 600; ++i)
        many.append(connectorRow(m_project, QStringLiteral("Removed %1 ").arg(i) + QString(1000, u'x')));
    m_server->insertRows(QStringLiteral("project_connectors"), many);
    ProjectConnectors connectors(Backend::db(), m_project);
    // Begun but not awaited, so this load is still open when the newer one starts.
    QCoro::Task<> older = connectors.load();
    m_server->exec(QStringLiteral("DELETE FROM project_connectors"));
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "Kept")});
    QCoro::Task<> newer = connectors.load();
    // A QCoro task can't be copied, so it is moved into await(). Awaiting the newer one first
    // gives the older the chance to finish last, which is the case to be tested.
    await(std::move(newer));
    QCOMPARE(names(connectors), QStringList{"Kept"});
    // Has to be awaited here even though its result is dropped, because the load uses
    // `connectors`, which ends with this function.
    await(std::move(older));
    QCOMPARE(names(connectors), QStringList{"Kept"});
}

void TestProjectConnectors::addWithTokenAndEmail()
{
    ProjectConnectors connectors(Backend::db(), m_project);
    const QString token = QStringLiteral("figd_token-typed-here");
    const ProjectConnectors::Added added =
        await(connectors.add(QStringLiteral("figma"), QStringLiteral("/p//shop"),
                             {{"token", token}, {"email", "owner@example.com"}}));
    // With a token there is no sign-in to go through: the reply has the new connector's id and no
    // address to open.
    QVERIFY(added.id);
    QCOMPARE(added.authorizeUrl, std::nullopt);
    // add() reloads before it returns.
    QCOMPARE(names(connectors), QStringList{"Figma"});
    const Connector &c = connectors.list()->first();
    QCOMPARE(c.id, *added.id);
    // The connector is added even though its service can't be reached; the trouble is recorded in
    // its status and error instead of making add() fail.
    QCOMPARE(c.status, "unreachable");
    QCOMPARE(c.error, unreachable);
    // The token goes out with the request and must not come back in any of the settings that the
    // client can read.
    for (const QString &value : c.settings)
        QVERIFY(!value.contains(token));
}

void TestProjectConnectors::actionsOnTheLocalServer()
{
    ProjectConnectors connectors(Backend::db(), m_project);
    await(connectors.add(QStringLiteral("notion"), QStringLiteral("/p//shop"), {}));
    // A copy, because the calls below change the list it comes from.
    const Connector c = connectors.list()->first();

    // reconnect() returns an address, while failureOf() takes a task without a result; the lambda
    // awaits the one and drops the other.
    QCOMPARE(failureOf([&]() -> QCoro::Task<> { co_await connectors.reconnect(c, QStringLiteral("/p//shop")); }()),
             "Signing in to outside tools isn't possible on the local server.");
    // An unreachable service isn't an exception here: check() returns normally with ok false, no
    // tools and the reason.
    const ProjectConnectors::Checked checked = await(connectors.check(c));
    QCOMPARE(checked.ok, false);
    QCOMPARE(checked.tools, 0);
    QCOMPARE(checked.error, unreachable);

    await(connectors.setSync(c, false));
    // The list shows the new value as soon as setSync() is done, with no start() and so no channel
    // involved.
    QCOMPARE(connectors.list()->first().syncEnabled, false);
    await(connectors.remove(c));
    // An empty list and not nullopt: the project is known to have no connections.
    QCOMPARE(connectors.list(), QList<Connector>());
}

void TestProjectConnectors::developerIsRefused()
{
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "Team")});
    await(Backend::db().auth().signIn(QStringLiteral("dev@example.com"), password));
    // Runs on every way out, also when a failed check returns early. Without it the later tests
    // would go on as the developer.
    const auto signBack = qScopeGuard([] { await(Backend::db().auth().signIn(QStringLiteral("owner@example.com"), password)); });
    ProjectConnectors connectors(Backend::db(), m_project);
    await(connectors.load());
    // Being allowed to see the team's connection doesn't include changing it; this copy is what
    // the refused calls are tried on.
    const Connector team = connectors.list()->first();
    QSignalSpy listChanges(&connectors, &ProjectConnectors::listChanged);
    QCOMPARE(failureOf([&]() -> QCoro::Task<> { co_await connectors.add(QStringLiteral("figma"), QStringLiteral("/p//shop"), {}); }()),
             "Project admins and the PM connect tools for the team.");
    // setSync() and remove() have no result, so their tasks can be passed directly. The switch's
    // message has more text before this sentence, hence endsWith().
    QVERIFY(failureOf(connectors.setSync(team, false)).endsWith("Only the project's admins and PM can switch syncing."));
    QCOMPARE(failureOf(connectors.remove(team)), "Only the project's admins and PM can change team connections.");
    // A refusal must not leave a change behind, not even a passing one: no signal was sent, and
    // syncing is still on.
    QCOMPARE(listChanges.size(), 0);
    QCOMPARE(connectors.list()->first().syncEnabled, true);
}

void TestProjectConnectors::othersOwnConnectionsStayHidden()
{
    ProjectConnectors connectors(Backend::db(), m_project);
    connectors.start();
    // An empty list already satisfies this, as only nullopt counts as false. Waiting for it makes
    // sure that the first load is over before the rows appear.
    QTRY_VERIFY(connectors.list());
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {connectorRow(m_project, "Dev's own", m_dev), connectorRow(m_project, "Owner's own", m_owner)});
    // The signed-in owner sees the own connection but not the developer's, although both rows
    // belong to this project. The explicit load below repeats the check without relying on the
    // channel.
    QTRY_COMPARE(names(connectors), QStringList{"Owner's own"});
    await(connectors.load());
    QCOMPARE(names(connectors), QStringList{"Owner's own"});
    connectors.stop();
}

void TestProjectConnectors::siteReplies_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure");
    // An empty failure means that the action must succeed. For add(), a reply without any known
    // key is still a success.
    QTest::addRow("add, empty object") << "add" << 201 << QByteArray("{}") << "";
    QTest::addRow("add, not an object") << "add" << 200 << QByteArray("[]") << "The site's reply is not a JSON object.";
    QTest::addRow("sign in, an address") << "reconnect" << 200 << QByteArray(R"({"authorizeUrl":"https://auth.test/x"})") << "";
    QTest::addRow("sign in, no address") << "reconnect" << 200 << QByteArray("{}") << "The site didn't say where to sign in.";
    // The text must also be usable as an address; otherwise it is treated like a missing one.
    QTest::addRow("sign in, not an address")
        << "reconnect" << 200 << QByteArray(R"({"authorizeUrl":"not an address"})") << "The site didn't say where to sign in.";
    // The reply lacks a required field, and the failure is recognised by that field's name in the
    // message.
    QTest::addRow("check without ok") << "check" << 200 << QByteArray(R"({"tools":3})") << "ok";
    QTest::addRow("remove, reason") << "remove" << 404 << QByteArray(R"({"error":"It's gone."})") << "It's gone.";
    QTest::addRow("remove, html") << "remove" << 500 << QByteArray("<html>oops</html>") << "The server said 500.";
    // As soon as one value isn't text, the server's sentence is given up for the plain status.
    QTest::addRow("remove, not all text")
        << "remove" << 404 << QByteArray(R"({"error":"It's gone.","code":4})") << "The server said 404.";
}

void TestProjectConnectors::siteReplies()
{
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    m_server->insertRows(QStringLiteral("project_connectors"), {connectorRow(m_project, "Row")});
    ProjectConnectors connectors(Backend::db(), m_project);
    await(connectors.load());
    const Connector c = connectors.list()->first();
    // Deleted after the load, so `c` is still at hand while the table is empty. A reload then
    // finds a different list and has to send listChanged, which makes reloads countable at the
    // end.
    m_server->exec(QStringLiteral("DELETE FROM project_connectors"));
    useSite(true);
    m_site.answer(status, body);
    QSignalSpy listChanges(&connectors, &ProjectConnectors::listChanged);
    // Stays empty if add() throws, so the check on it below runs for successful replies alone.
    std::optional<ProjectConnectors::Added> added;
    QUrl signIn;
    // The four actions return different types; one coroutine without a result lets failureOf()
    // treat them alike. It returns an empty text when nothing was thrown.
    const QString got = failureOf([&]() -> QCoro::Task<> {
        if (action == "add")
            added = co_await connectors.add(QStringLiteral("linear"), QStringLiteral("/p/"), {});
        else if (action == "reconnect")
            signIn = co_await connectors.reconnect(c, QStringLiteral("/p/"));
        else if (action == "check")
            co_await connectors.check(c);
        else
            co_await connectors.remove(c);
    }());
    // The reply was an empty object, so each part of the result must be absent rather than filled
    // with a default.
    if (added)
        QVERIFY(!added->id && !added->authorizeUrl && !added->tools);
    if (action == "reconnect" && failure.isEmpty())
        QCOMPARE(signIn, QUrl("https://auth.test/x"));
    // contains("") is true for any text, so the first half alone would accept an unexpected
    // failure in a row that should succeed. Comparing the two for emptiness closes that gap.
    QVERIFY2(got.contains(failure) && got.isEmpty() == failure.isEmpty(), qPrintable(got));
    // Only a successful add reloads; the others never do.
    QCOMPARE(listChanges.size(), action == "add" && failure.isEmpty() ? 1 : 0);
}

void TestProjectConnectors::addSendsExtraKeysOverTheBase()
{
    useSite(true);
    m_site.answer(201, "{}");
    ProjectConnectors connectors(Backend::db(), m_project);
    // `provider` is given twice, as the argument "figma" and as the extra key "custom". The extra
    // keys are laid over the base, so "custom" is sent.
    await(connectors.add(QStringLiteral("figma"), QStringLiteral("/p/w/s"),
                         {{"token", "t"}, {"email", "e@x.test"}, {"provider", "custom"}}));
    // Compares the whole body, so a key too many fails as well. The order of keys doesn't matter
    // to a QJsonObject.
    QCOMPARE(m_site.lastBody("/api/connectors"), (QJsonObject{{"projectId", m_project}, {"provider", "custom"},
                                                               {"returnTo", "/p/w/s"}, {"token", "t"}, {"email", "e@x.test"}}));
}

void TestProjectConnectors::modelOwnsAndStopsIt()
{
    Project project;
    project.id = m_project;
    auto model = std::make_unique<ProjectModel>(Backend::db(), project, m_owner, QString(), QString());
    // A QPointer turns null when its object is destroyed, which is how the end of this test sees
    // that the list went with its model.
    QPointer<ProjectConnectors> connectors = &model->connectors();
    QCOMPARE(connectors->parent(), model.get());
    QCOMPARE(connectors->projectId(), m_project);
    connectors->start();
    QVERIFY(connectors->isLive());
    // Stopping the model has to stop the list as well, as nothing else here calls its stop().
    model->stop();
    QVERIFY(!connectors->isLive());
    // The list is a child of the model, so deleting the model deletes it.
    model.reset();
    QVERIFY(!connectors);
    // The channel belongs to the realtime client and is removed through the event loop, so it can
    // outlast the list for a moment.
    QTRY_COMPARE(channelsNamed(QStringLiteral("ios:connectors:") + m_project), 0);
    // The removed channel ends the pending subscribe from the event loop.
    QTest::qWait(20);
}

void TestProjectConnectors::cleanupTestCase()
{
    // A stopped list's last load may still wait for its reply; the server answers from
    // this event loop, so give it time to end before the process does.
    QTest::qWait(500);
}

QTEST_GUILESS_MAIN(TestProjectConnectors)
#include "tst_project_connectors.moc"
