/*
 * Drives an Account, a Router and the ProjectCache against a local server, following a user from
 * signed out through sign-in, loading, failure and sign-out. initTestCase fills one server that
 * most cases share; a case then builds a Client over in-memory session storage, puts an Account on
 * it and calls watch() before it expects a phase. Account state changes through the event loop, so
 * it is polled with the QTRY macros, while outcome() runs a single task to its end and hands back
 * its exception. The retry case starts a second server because it has to stop it halfway.
 */
#include "core/account/account.h"
#include "core/account/project_cache.h"
#include "core/account/router.h"
#include "../../support/closed_port.h"
#include "local_server.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Hosted::Client;
using Hosted::Session;

namespace {

// Shared by all accounts created here; the failing sign-ins send a different text.
const QString password = QStringLiteral("lime and ink 7");

//! A session store whose contents the test can read and seed, shared between clients.
class SharedStorage : public Hosted::SessionStorage
{
public:
    // The client owns its storage through a unique_ptr, so the hash itself is held by a
    // shared_ptr: the test keeps its own handle to it and can read or seed it at any time.
    explicit SharedStorage(std::shared_ptr<QHash<QString, QByteArray>> items)
        : m_items(std::move(items))
    {
    }
    void store(const QString &key, const QByteArray &value) override { m_items->insert(key, value); }
    // Looks the key up without inserting it. A missing key gives nullopt, while a stored but empty
    // value gives an optional that holds an empty array.
    std::optional<QByteArray> retrieve(const QString &key) override
    {
        const auto found = m_items->constFind(key);
        return found == m_items->cend() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    void remove(const QString &key) override { m_items->remove(key); }

private:
    std::shared_ptr<QHash<QString, QByteArray>> m_items;
};

//! How a task ended: the exception it threw, or none.
struct Settled
{
    // Null when the task finished normally.
    std::exception_ptr error;
};

//! QCoro 0.8's waitFor never returns when the task throws.
template<typename T>
QCoro::Task<Settled> settle(QCoro::Task<T> task)
{
    // Catching inside the coroutine turns a throw into an ordinary result, so the task that
    // waitFor sees always completes. The value of the inner task is dropped.
    try {
        co_await std::move(task);
        co_return Settled{};
    } catch (...) {
        co_return Settled{std::current_exception()};
    }
}

// Runs the event loop until the task ends and returns its exception, null on success.
// QVERIFY(!outcome(...)) therefore reads as "it succeeded".
template<typename T>
std::exception_ptr outcome(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task))).error;
}

//! A free loopback port, for a server of the test's own.
quint16 freePort()
{
    // Port 0 lets the system choose an unused port. The probe closes when it goes out of scope,
    // which frees that port for the server started next.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QUrl local(quint16 port)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

// Keeps the order of the list, so comparing slugs also checks how the projects are sorted.
QStringList slugs(const QList<Project> &projects)
{
    QStringList result;
    for (const Project &project : projects)
        result.append(project.slug);
    return result;
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase first and then the other slots in the order declared here. A slot
    // ending in _data isn't a test: it supplies the rows for the slot of the same name.
    void initTestCase();
    void signInLoadsAndSignOutClears();
    void signInFailure_data();
    void signInFailure();
    void initialSession_data();
    void initialSession();
    void loadRetriesOnceAfterAPause();
    void changeOfUserNeverShowsThePreviousUsersData();

private:
    //! A client of the test server whose session lives in \a items.
    std::unique_ptr<Client> client(std::shared_ptr<QHash<QString, QByteArray>> items = {}, QUrl address = {});
    //! Ann's session, signed in on a client of its own and stored with \a change applied.
    std::shared_ptr<QHash<QString, QByteArray>> storedSession(const std::function<void(Session &)> &change);

    // Declared before the server so that it is destroyed after it: the directory must outlive the
    // server that works in it.
    QTemporaryDir m_dir;
    Server::LocalServer m_server;
    // User ids, as returned by createUser.
    QString m_ann, m_bob;
};

// Builds two worlds that don't overlap. Ann has Shop and Blog in Acme plus a project outside any
// workspace; Bob has only Engine in Garage. Anything of one user that turns up for the other is
// thus a leak.
void TestAccount::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    m_ann = m_server.createUser("ann@acme.test", password, {"Ann Archer", "Ann", "AA", "lime", "Product owner"});
    m_bob = m_server.createUser("bob@garage.test", password, {"Bob Berg", {}, "BB", "sky", "Developer"});
    const QString acme = m_server.createWorkspace("Acme", {{m_ann, "admin"}});
    m_server.addProjectMember(m_server.createProject(acme, "Shop", "SH"), m_ann, {"po"}, true);
    m_server.addProjectMember(m_server.createProject(acme, "Blog", "BL"), m_ann, {"po"}, true);
    // The empty first argument leaves the project without a workspace; mine() has to list it in a
    // group of its own.
    m_server.addProjectMember(m_server.createProject({}, "Loose", "LO"), m_ann, {"po"}, true);
    const QString garage = m_server.createWorkspace("Garage", {{m_bob, "admin"}});
    m_server.addProjectMember(m_server.createProject(garage, "Engine", "EN"), m_bob, {"developer"});
}

// Without items the client starts on an empty store, so with no session; without an address it
// talks to the shared server. The key is the shared server's even when another address is given.
std::unique_ptr<Client> TestAccount::client(std::shared_ptr<QHash<QString, QByteArray>> items, QUrl address)
{
    if (!items)
        items = std::make_shared<QHash<QString, QByteArray>>();
    return std::make_unique<Client>(address.isEmpty() ? m_server.url() : address, QString::fromLatin1(m_server.anonKey()),
                                    std::make_unique<SharedStorage>(items));
}

std::shared_ptr<QHash<QString, QByteArray>> TestAccount::storedSession(const std::function<void(Session &)> &change)
{
    auto items = std::make_shared<QHash<QString, QByteArray>>();
    {
        // The signing client lives only in this block, so once the items are returned just the
        // client under test works with them.
        const std::unique_ptr<Client> signer = client(items);
        Session session = QCoro::waitFor(signer->auth().signIn("ann@acme.test", password));
        change(session);
        // Overwrites whatever the client stored with the changed session, which avoids having to
        // know the key it uses. This relies on the store holding nothing but the session.
        for (auto it = items->begin(); it != items->end(); ++it)
            *it = QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact);
    }
    return items;
}

void TestAccount::signInLoadsAndSignOutClears()
{
    const std::unique_ptr<Client> db = client();
    Account account(*db);
    Router router;
    // Attached before watch() so that it sees both changes counted below: first to signedOut, then
    // to signedIn.
    QSignalSpy phases(&account, &Account::phaseChanged);
    account.watch();
    QTRY_COMPARE(account.phase(), Account::Phase::signedOut);

    // A link that arrives while signed out waits for the projects.
    router.open(QUrl("vantoly://p/acme/shop/Docs/PRD.md"));
    router.take(account);
    QVERIFY(router.pending());

    // The space and the tab around the address must be trimmed, as the comparison with email()
    // shows.
    QVERIFY(!outcome(account.signIn(" ann@acme.test\t", password)));
    QTRY_VERIFY(account.loaded());
    QCOMPARE(phases.count(), 2);
    QCOMPARE(account.phase(), Account::Phase::signedIn);
    QCOMPARE(account.meId(), m_ann);
    QCOMPARE(account.email(), "ann@acme.test");
    QCOMPARE(account.error(), std::nullopt);
    // The reverse of the order in which initTestCase created them. mine() groups them differently:
    // the workspace comes first and the project without one last.
    QCOMPARE(slugs(account.projects()), QStringList({"loose", "blog", "shop"}));
    QCOMPARE(account.workspaces().size(), 1);
    QCOMPARE(account.me()->name, "Ann Archer");

    const Workspace acme = account.workspaces().first();
    QCOMPARE(acme.slug, "acme");
    QCOMPARE(account.memberCount(acme), 1);
    const QList<Account::WorkspaceProjects> mine = account.mine();
    QCOMPARE(mine.size(), 2);
    QCOMPARE(mine.at(0).workspace, acme);
    QCOMPARE(slugs(mine.at(0).projects), QStringList({"blog", "shop"}));
    QCOMPARE(mine.at(1).workspace, std::nullopt);
    QCOMPARE(slugs(mine.at(1).projects), QStringList({"loose"}));
    // Slugs are matched by case: the workspace is "acme", so "Acme" finds nothing.
    QCOMPARE(account.project({"Acme", "shop", {}}), std::nullopt);

    // The same call that left the link waiting now resolves it. What follows the workspace and
    // project slugs in the link becomes the target path.
    router.take(account);
    QVERIFY(!router.pending());
    QCOMPARE(router.project()->slug, "shop");
    QCOMPARE(router.target()->path, QStringList({"Docs", "PRD.md"}));

    // A link to a project this user can't see is dropped silently.
    router.open(QUrl("https://vantoly.test/p/garage/engine"));
    router.take(account);
    QVERIFY(!router.pending());
    QCOMPARE(router.project()->slug, "shop");

    // Filled by hand so that the sign-out has something to clear.
    ProjectCache::owner() = m_ann;
    ProjectCache::snapshots().insert(router.project()->id, ProjectCache::Snapshot{});
    // Created once loading is over, so its count of 0 shows that signing out clears the data
    // without starting another load.
    QSignalSpy loading(&account, &Account::loadingChanged);
    // Goes through the client's auth rather than through Account, so all the clearing checked
    // below is Account's reaction to the session going away.
    QVERIFY(!outcome(db->auth().signOut()));
    QTRY_COMPARE(account.phase(), Account::Phase::signedOut);
    QCOMPARE(account.meId(), QString());
    QCOMPARE(account.email(), QString());
    QVERIFY(account.people().isEmpty());
    QVERIFY(account.projects().isEmpty());
    QVERIFY(account.workspaces().isEmpty());
    QVERIFY(account.workspaceMembers().isEmpty());
    QVERIFY(!account.loaded());
    QVERIFY(ProjectCache::snapshots().isEmpty());
    QCOMPARE(ProjectCache::owner(), QString());
    QCOMPARE(loading.count(), 0);
    QCOMPARE(account.me(), std::nullopt);
    QVERIFY(account.mine().isEmpty());
    // acme is a copy taken while signed in; with the members gone, its count must fall to 0.
    QCOMPARE(account.memberCount(acme), 0);
}

void TestAccount::signInFailure_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("shown"); // empty: the error's own text

    // A wrong password and an unknown address give the same text.
    QTest::newRow("wrong password") << "ann@acme.test" << false << "That email and password don't match.";
    QTest::newRow("unknown address") << "nobody@acme.test" << false << "That email and password don't match.";
    QTest::newRow("no server: its own text") << "ann@acme.test" << true << QString();
}

void TestAccount::signInFailure()
{
    QFETCH(QString, email);
    QFETCH(bool, serverDown);
    QFETCH(QString, shown);

    const TestSupport::ClosedPort closed;
    const std::unique_ptr<Client> db = client({}, serverDown ? closed.url() : QUrl());
    Account account(*db);
    account.watch();
    QTRY_COMPARE(account.phase(), Account::Phase::signedOut);

    const std::exception_ptr failure = outcome(account.signIn(email, "not the password"));
    QVERIFY(failure);
    // Rethrowing is the way to get at the typed error behind an exception_ptr. An exception of
    // another type would leave the test function uncaught instead of passing.
    try {
        std::rethrow_exception(failure);
    } catch (const Hosted::BackendError &error) {
        QCOMPARE(Account::signInFailure(error), shown.isEmpty() ? error.userMessage() : shown);
        QVERIFY(!error.userMessage().isEmpty());
    }
    QCOMPARE(account.phase(), Account::Phase::signedOut);
    QCOMPARE(account.meId(), QString());
}

void TestAccount::initialSession_data()
{
    // Seconds from now until the stored session expires; a negative value means that it already
    // has.
    QTest::addColumn<double>("expiresIn");
    QTest::addColumn<bool>("refusedToken");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<Account::Phase>("phase");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("fresh") << 3000.0 << false << false << Account::Phase::signedIn << true;
    QTest::newRow("29 s ahead: refreshed, then adopted") << 29.0 << false << false << Account::Phase::signedIn << true;
    QTest::newRow("expired: refreshed, then adopted") << -100.0 << false << false << Account::Phase::signedIn << true;
    QTest::newRow("refresh refused: signed out") << -100.0 << true << false << Account::Phase::signedOut << false;
    // The service never answered, so nothing says the session is invalid.
    QTest::newRow("no answer: stays signed in") << -100.0 << false << true << Account::Phase::signedIn << false;
}

void TestAccount::initialSession()
{
    QFETCH(double, expiresIn);
    QFETCH(bool, refusedToken);
    QFETCH(bool, serverDown);
    QFETCH(Account::Phase, phase);
    QFETCH(bool, loaded);

    const auto items = storedSession([&](Session &session) {
        // expiresAt counts seconds since the epoch, hence the division of the milliseconds. With
        // expiresIn at -100 the session ended 100 seconds ago.
        session.expiresAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + expiresIn;
        if (refusedToken)
            session.refreshToken = "no-such-token";
    });
    const TestSupport::ClosedPort closed;
    const std::unique_ptr<Client> db = client(items, serverDown ? closed.url() : QUrl());
    Account account(*db);
    account.watch();
    QTRY_COMPARE(account.phase(), phase);
    // loaded() is compared only once loading is over, since it could still change before that.
    QTRY_VERIFY(!account.loading());
    QCOMPARE(account.loaded(), loaded);
    QCOMPARE(account.meId(), phase == Account::Phase::signedIn ? m_ann : QString());
    // An unanswered refresh must be reported but must not cost the user the session: it stays in
    // the store for a later attempt.
    if (serverDown) {
        QTRY_VERIFY(account.error());
        QVERIFY(!items->isEmpty());
    }
    // Ann's Shop, Blog and Loose.
    if (loaded)
        QCOMPARE(account.projects().size(), 3);
}

void TestAccount::loadRetriesOnceAfterAPause()
{
    // A server of its own that can stop and come back on the same port.
    QTemporaryDir dir;
    const quint16 port = freePort();
    auto server = std::make_unique<Server::LocalServer>();
    server->start(dir.path(), port);
    server->createUser("cy@acme.test", password);

    const auto items = std::make_shared<QHash<QString, QByteArray>>();
    Client db(local(port), QString::fromLatin1(server->anonKey()), std::make_unique<SharedStorage>(items));
    Account account(db);
    account.watch();
    QVERIFY(!outcome(account.signIn("cy@acme.test", password)));
    QTRY_VERIFY(account.loaded());

    // From here on requests go unanswered, so the load started below fails at its first attempt.
    server.reset();
    QElapsedTimer sinceFailure;
    // The first reported error brings the server back, on the same port and directory, so that the
    // second attempt finds the same account. The running timer doubles as a flag: later errors,
    // and the change back to no error, start nothing.
    QObject::connect(&account, &Account::errorChanged, &account, [&](const std::optional<QString> &error) {
        if (!error || sinceFailure.isValid())
            return;
        sinceFailure.start();
        server = std::make_unique<Server::LocalServer>();
        server->start(dir.path(), port);
    });
    // Must come before the load. The message is expected, not just tolerated: Qt Test fails the
    // case if it never arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^couldn't load the account: "));
    QVERIFY(!outcome(account.load()));
    QVERIFY(sinceFailure.isValid());
    // Time from the first failure to the end of the load, which includes the pause. A retry made
    // at once would end far sooner.
    QVERIFY2(sinceFailure.elapsed() >= 1400, qPrintable(QString::number(sinceFailure.elapsed())));
    // The successful second attempt also has to take back the error of the first.
    QCOMPARE(account.error(), std::nullopt);
    QVERIFY(account.loaded());
    QVERIFY(!account.loading());
    QCOMPARE(account.me()->id, account.meId());
}

void TestAccount::changeOfUserNeverShowsThePreviousUsersData()
{
    const std::unique_ptr<Client> db = client();
    Account account(*db);
    account.watch();
    QVERIFY(!outcome(account.signIn("ann@acme.test", password)));
    QTRY_VERIFY(account.loaded());
    const QStringList annsProjects = slugs(account.projects());
    // Ann's cached snapshot must be gone once Bob is the user.
    ProjectCache::owner() = m_ann;
    ProjectCache::snapshots().insert(account.projects().first().id, ProjectCache::Snapshot{});

    // Whatever the account holds while Bob is its user must never be Ann's.
    QStringList seenByBob;
    // Takes a sample at each signal, but only while Bob is the user. Checking just the final state
    // would miss Ann's data showing for a moment.
    const auto record = [&] {
        if (account.meId() == m_bob)
            seenByBob += slugs(account.projects()) + QStringList(account.people().keys());
    };
    QObject::connect(&account, &Account::meIdChanged, &account, record);
    QObject::connect(&account, &Account::projectsChanged, &account, record);
    QObject::connect(&account, &Account::peopleChanged, &account, record);

    // Ann's reload is still on its way when Bob signs in on the same device.
    auto bobSignsIn = account.signIn("bob@garage.test", password);
    // QCoro tasks start when they are called, so both are already running before either is waited
    // for.
    auto annsReload = account.load();
    QVERIFY(!outcome(std::move(bobSignsIn)));
    // Waiting for the stale reload to end gives it every chance to deliver its result before the
    // checks below.
    QCoro::waitFor(std::move(annsReload));
    QTRY_COMPARE(account.meId(), m_bob);
    QTRY_VERIFY(account.loaded());
    QTRY_VERIFY(!account.loading());

    QCOMPARE(slugs(account.projects()), QStringList({"engine"}));
    QVERIFY(ProjectCache::snapshots().isEmpty());
    for (const QString &slug : annsProjects)
        QVERIFY2(!seenByBob.contains(slug), qPrintable(slug));
    // People are keyed by user id, so Ann's id in the list would mean that her people were still
    // there.
    QVERIFY(!seenByBob.contains(m_ann));
}

// Runs the tests under a QCoreApplication: the event loop that sockets and timers need, without a
// GUI. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
