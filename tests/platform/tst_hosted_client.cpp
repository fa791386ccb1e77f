/*
 * Runs the hosted client against a real local server and checks its sessions, queries, function
 * calls and realtime socket from the outside. One server, two users and one project are made at
 * the start and shared by all the tests, while a fresh client signs in as the first user before
 * each test run. Calls are coroutines: await() drives one to its result, and
 * failure<BackendError>() drives one that is expected to throw and hands back the error. Answers
 * the local server does not give come from a site with a fixed reply, and silence comes from a
 * proxy placed in front of the server. Rows stay in the database from test to test, so the tests
 * keep to their own tables, collections or ids, and several row counts rely on that.
 */
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/transport.h"

#include "../support/coro_wait.h"
#include "../support/fixed_site.h"
#include "../support/server_fixture.h"
#include "../support/silent_proxy.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Hosted::AuthEvent;
using Hosted::BackendError;
using Hosted::Query;
using TestSupport::await;
using TestSupport::failure;

// Test data columns keep their values in a QVariant, so Query has to be a known metatype before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Hosted::Query)

namespace {

// Both users are created with this one password, so a test can sign in as either of them.
const QString password = QStringLiteral("correct horse battery staple");

// The body of a session as stored, for a client that starts with it.
std::unique_ptr<Hosted::MemoryStorage> storageHolding(const QString &key, const Hosted::Session &session)
{
    auto storage = std::make_unique<Hosted::MemoryStorage>();
    // The key has to be the one the client looks up, which is what storageKey() returns; under
    // another key the client would find no session and start signed out.
    storage->store(key, QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
    return storage;
}

// Takes one field from each row, keeping the row order. A field that is absent or not a string
// gives an empty string rather than being skipped, so the result is as long as the input.
QStringList texts(const QJsonArray &rows, const char *key)
{
    QStringList result;
    for (const QJsonValue &row : rows)
        result.append(row[QLatin1String(key)].toString());
    return result;
}

} // namespace

// Qt Test calls the test slots in the order they are declared, with init() and cleanup() around
// each data row and not just around each function. The _data slots run outside that pair, when
// m_client is null, so they may use the ids below but not the client.
class TestHostedClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void signIn_data();
    void signIn();
    void refreshRotatesAndRefusesReuse();
    void refusedRefreshSignsOut();
    void refreshWithoutAnswerKeepsSession_data();
    void refreshWithoutAnswerKeepsSession();
    void storedSessionIsReportedFirst();
    void expiredAccessToken();
    void automaticRefreshBeforeExpiry();
    void signOutForgetsSession();
    void everyCallCarriesKeyAndBearer();

    void reads_data();
    void reads();
    void single();
    void writes();
    void upsertMergeAndIgnore();
    void pagingOverManyRows();
    void refusals_data();
    void refusals();
    void rpc();
    void silentRequestReplacesTheSocket();
    void cancelledRequestEndsAtOnce_data();
    void cancelledRequestEndsAtOnce();
    void refreshWaitsEndWithTheClient();
    void tokenRunOutDuringAnOutageIsRefreshed();

private:
    // A null storage means an empty one in memory, so the client starts signed out.
    std::unique_ptr<Hosted::Client> newClient(std::unique_ptr<Hosted::SessionStorage> storage = nullptr);
    QString storageKey() const;

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the client talks to this server.
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Hosted::Client> m_client;
    // The three ids are set once in initTestCase() and stay the same for the whole run.
    QString m_userId;
    QString m_otherId;
    QString m_projectId;
};

std::unique_ptr<Hosted::Client> TestHostedClient::newClient(std::unique_ptr<Hosted::SessionStorage> storage)
{
    if (!storage)
        storage = std::make_unique<Hosted::MemoryStorage>();
    // The client takes over the storage. A test that wants to look into it later must keep a raw
    // pointer from before the move.
    return std::make_unique<Hosted::Client>(m_server->url(), m_server->key(), std::move(storage));
}

QString TestHostedClient::storageKey() const
{
    return QStringLiteral("sb-%1-auth-token").arg(m_server->url().host().section(QLatin1Char('.'), 0, 0));
}

void TestHostedClient::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    // When this fails, Qt Test skips the test functions, so none of them has to check that the
    // server is up.
    QVERIFY(m_server->isRunning());
    m_userId = m_server->createUser(QStringLiteral("ada@example.com"), password);
    m_otherId = m_server->createUser(QStringLiteral("bob@example.com"), password);
    // The project belongs to the first user. single() relies on her being its one member and an
    // admin.
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Atlas"));
}

void TestHostedClient::init()
{
    // Several tests shorten the lifetime and the server is shared, so it is put back here. This
    // comes before the sign-in because the lifetime applies to tokens as they are issued.
    m_server->setAccessTokenLifetime(3600);
    m_client = newClient();
    await(m_client->auth().signIn(QStringLiteral("ada@example.com"), password));
}

void TestHostedClient::cleanup()
{
    // Ends the client along with its refresh timer and connections, so nothing from one test goes
    // on into the next.
    m_client.reset();
}

void TestHostedClient::signIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    // An empty error marks the row that should succeed; a filled one is the exact text the user is
    // to see.
    QTest::addColumn<QString>("error");

    QTest::newRow("right pair") << QStringLiteral("bob@example.com") << password << QString();
    QTest::newRow("wrong password") << QStringLiteral("bob@example.com") << QStringLiteral("nope") << QStringLiteral("Invalid login credentials");
    // An unknown address gets the same text as a wrong password, so the reply does not tell which
    // addresses have an account.
    QTest::newRow("unknown user") << QStringLiteral("carol@example.com") << password << QStringLiteral("Invalid login credentials");
}

void TestHostedClient::signIn()
{
    QFETCH(QString, email);
    // This local hides the file-wide password, so the calls below use the one from the data row.
    QFETCH(QString, password);
    QFETCH(QString, error);

    const auto client = newClient();
    // Attached before the sign-in, so that the counts below cover each event the attempt causes.
    QSignalSpy events(&client->auth(), &Hosted::Auth::authStateChanged);
    if (!error.isEmpty()) {
        const auto refused = failure<BackendError>(client->auth().signIn(email, password));
        QVERIFY(refused);
        QCOMPARE(refused->httpStatus(), 400);
        QCOMPARE(refused->code(), QStringLiteral("invalid_credentials"));
        QCOMPARE(refused->userMessage(), error);
        // A refused sign-in leaves no session behind and tells listeners nothing.
        QVERIFY(!client->auth().session());
        QCOMPARE(events.count(), 0);
        return;
    }

    const Hosted::Session session = await(client->auth().signIn(email, password));
    QCOMPARE(session.user.id, m_otherId);
    QCOMPARE(session.user.email, email);
    // init() set a lifetime of 3600 s; asking for more than 3000 leaves 600 s of slack for a slow
    // run.
    QVERIFY(session.expiresAt > QDateTime::currentSecsSinceEpoch() + 3000);
    QCOMPARE(client->auth().session(), session);
    QCOMPARE(events.count(), 1);
    // The event carries the same session the call returned, so a listener need not ask the client
    // for it.
    QCOMPARE(events.first().first().value<AuthEvent>(), (AuthEvent{AuthEvent::SignedIn, session}));
    QCOMPARE(await(client->auth().user()).id, m_otherId);
}

void TestHostedClient::refreshRotatesAndRefusesReuse()
{
    // A copy, because the refresh replaces the session held by the client and the old refresh
    // token is needed further down.
    const Hosted::Session first = *m_client->auth().session();
    QSignalSpy events(&m_client->auth(), &Hosted::Auth::authStateChanged);

    const Hosted::Session second = await(m_client->auth().refreshSession());
    QVERIFY(second.refreshToken != first.refreshToken);
    QCOMPARE(second.user.id, m_userId);
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>().kind, AuthEvent::TokenRefreshed);

    // The rotated token is spent.
    Hosted::Transport transport(m_server->url(), m_server->key());
    // Built by hand and sent through a bare transport: the client now holds only the newer token
    // and could not send the old one.
    Hosted::Request reuse;
    reuse.verb = "POST";
    reuse.path = {QStringLiteral("auth"), QStringLiteral("v1"), QStringLiteral("token")};
    reuse.addQuery(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    reuse.setHeader("X-Supabase-Api-Version", "2024-01-01");
    reuse.body = QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), first.refreshToken}}).toJson();
    // The bearer is the project key, not an access token; the refresh token in the body is what
    // names the session.
    reuse.bearer = m_server->key();
    const auto refused = failure<BackendError>(transport.send(reuse));
    QVERIFY(refused);
    QCOMPARE(refused->httpStatus(), 400);
    QCOMPARE(refused->code(), QStringLiteral("refresh_token_already_used"));
    QCOMPARE(refused->userMessage(), QStringLiteral("Invalid Refresh Token: Already Used"));

    // A reused token may be stolen: the server ends the whole session, rotated token included.
    const auto ended = failure<BackendError>(m_client->auth().refreshSession());
    QVERIFY(ended);
    QCOMPARE(ended->code(), QStringLiteral("refresh_token_not_found"));
    // The server has ended the session, so a new one is needed before refreshing can be tried
    // again.
    await(m_client->auth().signIn(QStringLiteral("ada@example.com"), password));

    // Two refreshes at once share one request, so neither spends the other's token.
    auto a = m_client->auth().refreshSession();
    // Called before the first is awaited. The tasks start as soon as they are made, so the first
    // refresh is already under way and this one joins it.
    auto b = m_client->auth().refreshSession();
    const Hosted::Session third = await(std::move(a));
    // Both callers get an equal session, tokens included, and it is also the one the client keeps.
    QCOMPARE(await(std::move(b)), third);
    QCOMPARE(m_client->auth().session(), third);
}

void TestHostedClient::refusedRefreshSignsOut()
{
    // A second device holding a copy of the session whose token this one spends.
    const auto copy = newClient(storageHolding(storageKey(), *m_client->auth().session()));
    // The copy has to be made before this refresh. Made after it, the copy would hold the new
    // token and its own refresh would succeed.
    await(m_client->auth().refreshSession());

    QSignalSpy events(&copy->auth(), &Hosted::Auth::authStateChanged);
    const auto refused = failure<BackendError>(copy->auth().refreshSession());
    QVERIFY(refused);
    QCOMPARE(refused->httpStatus(), 400);
    // A refused refresh drops the session locally too and reports it once, as a SignedOut event
    // without a session.
    QVERIFY(!copy->auth().session());
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), (AuthEvent{AuthEvent::SignedOut, std::nullopt}));
}

// The status decides what happens to the session. A 408, 429 or 503 says nothing about the token,
// so the session is kept for another try; a 400 is a verdict on the token itself and ends it.
void TestHostedClient::refreshWithoutAnswerKeepsSession_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signsOut");

    QTest::newRow("408 time-out: kept") << 408 << QByteArray(R"({"message":"Request Timeout"})") << false;
    QTest::newRow("429 rate limit: kept")
        << 429 << QByteArray(R"({"code":429,"error_code":"over_request_rate_limit","msg":"Request rate limit reached"})") << false;
    QTest::newRow("503 server: kept") << 503 << QByteArray(R"({"message":"Service Unavailable"})") << false;
    QTest::newRow("400 refusal: signed out")
        << 400 << QByteArray(R"({"code":400,"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token"})") << true;
}

void TestHostedClient::refreshWithoutAnswerKeepsSession()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, signsOut);

    // The local server never sends these; a gateway or the auth service's rate limit does.
    TestSupport::FixedSite gateway;
    gateway.answer(status, body);
    const Hosted::Session session = *m_client->auth().session();
    // The client talks to the gateway but looks for a session under the key made from the real
    // server's host. That works because the key leaves out the port; the two addresses must share
    // the first part of their host.
    Hosted::Client holder(gateway.url(), m_server->key(), storageHolding(storageKey(), session));
    // Checks that the stored session was found; without it, the refresh below would fail for want
    // of a session and not because of the gateway's answer.
    QCOMPARE(holder.auth().session(), session);

    QSignalSpy events(&holder.auth(), &Hosted::Auth::authStateChanged);
    const auto failed = failure<BackendError>(holder.auth().refreshSession());
    QVERIFY(failed);
    // The caller gets the error in both cases. Only the session and the events differ.
    QCOMPARE(failed->httpStatus(), status);
    if (signsOut) {
        QVERIFY(!holder.auth().session());
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.first().first().value<AuthEvent>().kind, AuthEvent::SignedOut);
        return;
    }
    // The very same session remains and no event is sent, so listeners do not notice a passing
    // failure.
    QCOMPARE(holder.auth().session(), session);
    QCOMPARE(events.count(), 0);
}

void TestHostedClient::storedSessionIsReportedFirst()
{
    Hosted::Session stored = *m_client->auth().session();
    // Only the expiry is moved, to ten minutes ago. The refresh token is still good, which is what
    // lets the client recover.
    stored.expiresAt = QDateTime::currentSecsSinceEpoch() - 600;

    const auto client = newClient(storageHolding(storageKey(), stored));
    // An expired session is still handed out at the start; expiry alone does not count as signed
    // out.
    QCOMPARE(client->auth().session(), stored);
    const auto events = client->auth().events();
    // The stored session comes first although the client existed before its events were asked for,
    // and although a refresh is already due.
    QCOMPARE(await(events->next()), (AuthEvent{AuthEvent::InitialSession, stored}));

    // An expired session is refreshed by the timer, with no call from outside.
    const std::optional<AuthEvent> refreshed = await(events->next());
    // The stream gives an optional, so it is checked before its fields are read.
    QVERIFY(refreshed);
    QCOMPARE(refreshed->kind, AuthEvent::TokenRefreshed);
    QVERIFY(refreshed->session->expiresAt > QDateTime::currentSecsSinceEpoch() + 3000);

    const auto signedOut = newClient();
    // With nothing stored the first event still comes, without a session, so a listener can tell
    // "signed out" from "not known yet".
    QCOMPARE(await(signedOut->auth().events()->next()), (AuthEvent{AuthEvent::InitialSession, std::nullopt}));
}

void TestHostedClient::expiredAccessToken()
{
    m_server->setAccessTokenLifetime(1);
    const Hosted::Session shortLived = await(m_client->auth().refreshSession());
    // Longer than the one-second lifetime, so the token has surely run out. The client has just
    // refreshed, so its timer waits a full tick and does not replace the token meanwhile.
    QTest::qWait(2100);

    // The service refuses the expired token itself...
    Hosted::Transport transport(m_server->url(), m_server->key());
    Hosted::Request request = Query(QStringLiteral("projects")).select(QStringLiteral("id")).request();
    // A bare transport sends the bearer it is given and does not refresh, so the expired token
    // really reaches the service.
    request.bearer = shortLived.accessToken;
    const auto refused = failure<BackendError>(transport.send(request));
    QVERIFY(refused);
    QCOMPARE(refused->httpStatus(), 401);
    QCOMPARE(refused->code(), QStringLiteral("PGRST303"));
    QCOMPARE(refused->userMessage(), QStringLiteral("JWT expired"));

    // ...while the client refreshes before it asks.
    m_server->setAccessTokenLifetime(3600);
    // The lifetime is raised before this call, since the refresh it sets off would otherwise bring
    // another token of one second.
    const QJsonArray projects = await(m_client->execute(Query(QStringLiteral("projects")).select(QStringLiteral("id"))));
    QCOMPARE(texts(projects, "id"), QStringList{m_projectId});
    // A changed access token shows that the read succeeded through a refresh and not because the
    // old token was accepted.
    QVERIFY(m_client->auth().session()->accessToken != shortLived.accessToken);
}

void TestHostedClient::automaticRefreshBeforeExpiry()
{
    // 60 s is below the 90 s margin, so the token is due for a refresh the moment it is issued.
    m_server->setAccessTokenLifetime(60);
    const Hosted::Session shortLived = await(m_client->auth().signIn(QStringLiteral("ada@example.com"), password));
    // Attached after the sign-in, so the first event it records is the refresh and not SignedIn.
    QSignalSpy events(&m_client->auth(), &Hosted::Auth::authStateChanged);
    // Within 90 s of expiry from the start: the timer refreshes at once (and, after a
    // refresh, waits a full tick, so short tokens are not refreshed in a tight loop).
    QVERIFY(events.wait(5000));
    QCOMPARE(events.first().first().value<AuthEvent>().kind, AuthEvent::TokenRefreshed);
    QVERIFY(m_client->auth().session()->refreshToken != shortLived.refreshToken);
}

void TestHostedClient::signOutForgetsSession()
{
    auto storage = std::make_unique<Hosted::MemoryStorage>();
    // Moving the unique_ptr does not move the storage itself, so this pointer stays good for as
    // long as the client that takes it over lives.
    Hosted::MemoryStorage *const stored = storage.get();
    const auto client = newClient(std::move(storage));
    await(client->auth().signIn(QStringLiteral("ada@example.com"), password));
    QVERIFY(stored->retrieve(storageKey()));
    // Copied before signing out, so that a second client can try the same refresh token
    // afterwards.
    const Hosted::Session session = *client->auth().session();

    QSignalSpy events(&client->auth(), &Hosted::Auth::authStateChanged);
    await(client->auth().signOut());
    QVERIFY(!client->auth().session());
    // The entry is removed and not merely blanked, so a later start finds nothing stored.
    QCOMPARE(stored->retrieve(storageKey()), std::nullopt);
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>().kind, AuthEvent::SignedOut);

    // Local scope ends this session on the service too: its refresh token is dead.
    const auto copy = newClient(storageHolding(storageKey(), session));
    QVERIFY(failure<BackendError>(copy->auth().refreshSession()));
    // Signed out, a call needing the session fails before any request.
    const auto missing = failure<BackendError>(client->auth().user());
    QVERIFY(missing);
    QCOMPARE(missing->userMessage(), QStringLiteral("Auth session missing!"));
}

void TestHostedClient::everyCallCarriesKeyAndBearer()
{
    // The key alone reads nothing a member reads: the bearer is what identifies the user.
    const auto anonymous = newClient();
    // Rows the caller may not see are left out without an error, so an empty result does not prove
    // that the table is empty.
    QCOMPARE(await(anonymous->execute(Query(QStringLiteral("projects")))).size(), 0);
    QCOMPARE(await(m_client->execute(Query(QStringLiteral("projects")))).size(), 1);

    // Without the key the gateway refuses even a signed-in call.
    Hosted::Transport keyless(m_server->url(), QString());
    Hosted::Request request = Query(QStringLiteral("projects")).request();
    // This token is good, so the 401 can only come from the key.
    request.bearer = m_client->auth().session()->accessToken;
    const auto refused = failure<BackendError>(keyless.send(request));
    QVERIFY(refused);
    QCOMPARE(refused->httpStatus(), 401);
}

void TestHostedClient::reads_data()
{
    QTest::addColumn<Hosted::Query>("query");
    QTest::addColumn<QStringList>("ids");

    // The common start of the queries below; each row adds its own filter and order. The queries
    // are only built here and run in reads(), after the files have been inserted.
    const auto files = [this] { return Query(QStringLiteral("files")).select(QStringLiteral("id, parent_id, name")).eq(QStringLiteral("project_id"), m_projectId); };
    QTest::newRow("eq, ordered by id") << Query(files()).order(QStringLiteral("id")) << QStringList{QStringLiteral("docs"), QStringLiteral("f,1"), QStringLiteral("f.2"), QStringLiteral("f3")};
    QTest::newRow("neq") << Query(files()).neq(QStringLiteral("id"), QStringLiteral("docs")).order(QStringLiteral("id")) << QStringList{QStringLiteral("f,1"), QStringLiteral("f.2"), QStringLiteral("f3")};
    // A comma separates the values of an "in" list, so an unquoted "f,1" would be read as the two
    // values f and 1. The id "none" matches no row and simply adds nothing.
    QTest::newRow("in with reserved characters") << Query(files()).in(QStringLiteral("id"), {QStringLiteral("f,1"), QStringLiteral("f.2"), QStringLiteral("none")}).order(QStringLiteral("id"))
                                                 << QStringList{QStringLiteral("f,1"), QStringLiteral("f.2")};
    QTest::newRow("is null") << Query(files()).is(QStringLiteral("parent_id"), Query::Is::Null).order(QStringLiteral("id")) << QStringList{QStringLiteral("docs"), QStringLiteral("f3")};
    QTest::newRow("not is null") << Query(files()).isNot(QStringLiteral("parent_id"), Query::Is::Null).order(QStringLiteral("id")) << QStringList{QStringLiteral("f,1"), QStringLiteral("f.2")};
    // "docs" and "f3" have no parent, so they lead, and descending ids put f3 before docs. Then
    // come the two files in docs, f.2 before f,1, as a dot sorts after a comma.
    QTest::newRow("order nulls first") << Query(files()).order(QStringLiteral("parent_id"), Query::Direction::Ascending, Query::Nulls::First).order(QStringLiteral("id"), Query::Direction::Descending)
                                       << QStringList{QStringLiteral("f3"), QStringLiteral("docs"), QStringLiteral("f.2"), QStringLiteral("f,1")};
    // The same grouping turned round: the files in docs come first, and the two rows without a
    // parent follow, each group by ascending id.
    QTest::newRow("order nulls last") << Query(files()).order(QStringLiteral("parent_id"), Query::Direction::Ascending, Query::Nulls::Last).order(QStringLiteral("id"))
                                      << QStringList{QStringLiteral("f,1"), QStringLiteral("f.2"), QStringLiteral("docs"), QStringLiteral("f3")};
    // The range counts from zero and includes both ends. Of docs, f,1, f.2 and f3, positions 1 and
    // 2 are f,1 and f.2.
    QTest::newRow("range") << Query(files()).order(QStringLiteral("id")).range(1, 2) << QStringList{QStringLiteral("f,1"), QStringLiteral("f.2")};
}

void TestHostedClient::reads()
{
    QFETCH(Hosted::Query, query);
    QFETCH(QStringList, ids);

    // Seeded once: a folder "docs" holding two files whose ids need quoting, and one loose file.
    static bool seeded = false;
    // Done here and not in reads_data(), where there is no client yet. The flag is static because
    // this function runs once for each data row, and inserting the same ids again would be refused
    // as duplicates.
    if (!seeded) {
        const auto row = [this](const QString &id, const QJsonValue &parent, const QString &type) {
            return QJsonObject{{QStringLiteral("project_id"), m_projectId}, {QStringLiteral("id"), id},
                               {QStringLiteral("parent_id"), parent}, {QStringLiteral("name"), id}, {QStringLiteral("type"), type}};
        };
        await(m_client->execute(Query(QStringLiteral("files")).insert(QJsonArray{
            row(QStringLiteral("docs"), QJsonValue::Null, QStringLiteral("folder")),
            row(QStringLiteral("f,1"), QStringLiteral("docs"), QStringLiteral("file")),
            row(QStringLiteral("f.2"), QStringLiteral("docs"), QStringLiteral("file")),
            row(QStringLiteral("f3"), QJsonValue::Null, QStringLiteral("file")),
        })));
        seeded = true;
    }
    // Compares the order as well as the contents, which the ordering rows depend on.
    QCOMPARE(texts(await(m_client->execute(query)), "id"), ids);
}

void TestHostedClient::single()
{
    // The members come nested inside the project in one request, as an array under the name of
    // their table.
    const QJsonObject project = await(m_client->single(
        Query(QStringLiteral("projects")).select(QStringLiteral("id, name, project_members(user_id, roles, is_admin)")).eq(QStringLiteral("id"), m_projectId)));
    QCOMPARE(project[QLatin1String("name")].toString(), QStringLiteral("Atlas"));
    const QJsonArray members = project[QLatin1String("project_members")].toArray();
    QCOMPARE(members.size(), 1);
    QCOMPARE(members.first()[QLatin1String("user_id")].toString(), m_userId);
    QCOMPARE(members.first()[QLatin1String("is_admin")].toBool(), true);

    // No matching row is an error here, while execute() gives an empty array for the same case.
    // Callers of single() must be ready for it to throw.
    const auto none = failure<BackendError>(m_client->single(Query(QStringLiteral("projects")).eq(QStringLiteral("name"), QStringLiteral("Nothing"))));
    QVERIFY(none);
    QCOMPARE(none->httpStatus(), 406);
    QCOMPARE(none->code(), QStringLiteral("PGRST116"));
}

void TestHostedClient::writes()
{
    const QJsonObject record{{QStringLiteral("project_id"), m_projectId},
                             {QStringLiteral("collection"), QStringLiteral("risk")},
                             {QStringLiteral("id"), QStringLiteral("r1")},
                             {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")},
                                                                 {QStringLiteral("title"), QStringLiteral("Late + over budget")},
                                                                 {QStringLiteral("severity"), QStringLiteral("high")},
                                                                 {QStringLiteral("source"), QStringLiteral("team")}}}};
    // Makes a fresh query for the "risk" collection each time, so what one step adds does not
    // carry over to the next.
    const auto records = [this] {
        return Query(QStringLiteral("project_records")).eq(QStringLiteral("project_id"), m_projectId).eq(QStringLiteral("collection"), QStringLiteral("risk"));
    };

    // An insert gives back no rows unless select() asks for them, so the empty array here means
    // success.
    QCOMPARE(await(m_client->execute(Query(QStringLiteral("project_records")).insert(record))), QJsonArray());
    const QJsonArray read = await(m_client->execute(Query(records()).select(QStringLiteral("id, data"))));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first()[QLatin1String("data")], record[QLatin1String("data")]);

    // The update replaces the whole data column. It therefore starts from the full object and
    // changes the title, or the other fields would be lost.
    QJsonObject onTrack = record[QLatin1String("data")].toObject();
    onTrack.insert(QStringLiteral("title"), QStringLiteral("On track"));
    const QJsonObject changed{{QStringLiteral("data"), onTrack}};
    const QJsonArray updated = await(m_client->execute(Query(records()).update(changed).eq(QStringLiteral("id"), QStringLiteral("r1")).select(QStringLiteral("id, data"))));
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first()[QLatin1String("data")], changed[QLatin1String("data")]);
    // An update that matches nothing succeeds with an empty array. A caller that must know whether
    // a row changed has to ask for the rows back and look.
    QCOMPARE(await(m_client->execute(Query(records()).update(changed).eq(QStringLiteral("id"), QStringLiteral("none")).select())), QJsonArray());

    // The same project, collection and id again: the database's unique-key code comes through
    // unchanged, and kind() sorts it as a conflict.
    const auto duplicate = failure<BackendError>(m_client->execute(Query(QStringLiteral("project_records")).insert(record)));
    QVERIFY(duplicate);
    QCOMPARE(duplicate->kind(), BackendError::Conflict);
    QCOMPARE(duplicate->code(), QStringLiteral("23505"));

    // Records are never deleted: the delete matches no row it may remove, as the service's row rules do.
    QCOMPARE(await(m_client->execute(Query(records()).remove().eq(QStringLiteral("id"), QStringLiteral("r1")).select())), QJsonArray());
    // Deleting gave no error either, so only this second read shows that the row is still there.
    QCOMPARE(await(m_client->execute(records())).size(), 1);
}

void TestHostedClient::upsertMergeAndIgnore()
{
    const auto row = [this](const QString &text) {
        return QJsonObject{{QStringLiteral("project_id"), m_projectId}, {QStringLiteral("id"), QStringLiteral("m1")},
                           {QStringLiteral("owner_id"), m_userId}, {QStringLiteral("role"), QStringLiteral("user")},
                           {QStringLiteral("text"), text}, {QStringLiteral("at"), QStringLiteral("2026-03-05T09:32:55.123Z")}};
    };
    // The columns in the second argument decide what counts as the same row; the last argument
    // decides whether such a row is left alone or overwritten.
    const auto upsert = [&](const QString &text, Query::Duplicates duplicates) {
        return await(m_client->execute(Query(QStringLiteral("chat_messages")).upsert(row(text), QStringLiteral("project_id,id"), duplicates).select(QStringLiteral("id, text"))));
    };
    const auto stored = [this] {
        return texts(await(m_client->execute(Query(QStringLiteral("chat_messages")).select(QStringLiteral("text")).eq(QStringLiteral("project_id"), m_projectId))), "text");
    };

    QCOMPARE(texts(upsert(QStringLiteral("first"), Query::Duplicates::Ignore), "text"), QStringList{QStringLiteral("first")});
    // The id exists already, so nothing is written and nothing comes back. An empty answer means
    // "was there before", not a failure.
    QCOMPARE(upsert(QStringLiteral("second"), Query::Duplicates::Ignore), QJsonArray());
    QCOMPARE(stored(), QStringList{QStringLiteral("first")});

    const auto reads = [this](int unread) {
        return QJsonObject{{QStringLiteral("project_id"), m_projectId}, {QStringLiteral("user_id"), m_userId}, {QStringLiteral("unread"), unread}};
    };
    const QString target = QStringLiteral("project_id,user_id");
    // Without the last argument a duplicate is merged into the row that exists.
    await(m_client->execute(Query(QStringLiteral("chat_reads")).upsert(reads(0), target)));
    // The same key a second time now returns its row, because a merge counts as a write. Under
    // Ignore the answer would have been empty.
    const QJsonArray merged = await(m_client->execute(Query(QStringLiteral("chat_reads")).upsert(reads(0), target).select(QStringLiteral("user_id, unread"))));
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged.first()[QLatin1String("user_id")].toString(), m_userId);
    QCOMPARE(await(m_client->execute(Query(QStringLiteral("chat_reads")).eq(QStringLiteral("project_id"), m_projectId))).size(), 1);
}

void TestHostedClient::pagingOverManyRows()
{
    // Two and a half pages, so the loops below meet two full pages and a short one: 1000, 1000 and
    // 500 rows.
    constexpr int total = 2500;
    constexpr int page = 1000;
    // Written as the app writes checklist items, at most 1,000 rows a request.
    for (int from = 0; from < total; from += page) {
        QJsonArray rows;
        for (int i = from; i < std::min(from + page, total); ++i) {
            // Padded to five digits so that text order matches number order. Unpadded, c1000 would
            // sort before c999.
            const QString id = QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0'));
            rows.append(QJsonObject{{QStringLiteral("project_id"), m_projectId},
                                    {QStringLiteral("collection"), QStringLiteral("checklist")},
                                    {QStringLiteral("id"), id},
                                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), id},
                                                                         {QStringLiteral("text"), QStringLiteral("item")},
                                                                         {QStringLiteral("done"), false},
                                                                         {QStringLiteral("owner"), QString()}}}});
        }
        await(m_client->execute(Query(QStringLiteral("project_records")).insert(rows)));
    }

    QStringList ids;
    for (int from = 0;; from += page) {
        // The fixed order is what makes paging sound: without one, the server may arrange the rows
        // differently for each request and pages could overlap or leave gaps. The range includes
        // its end, so the first page is 0 to 999.
        const QJsonArray chunk = await(m_client->execute(Query(QStringLiteral("project_records"))
                                                             .select(QStringLiteral("id"))
                                                             .eq(QStringLiteral("project_id"), m_projectId)
                                                             .eq(QStringLiteral("collection"), QStringLiteral("checklist"))
                                                             .order(QStringLiteral("id"))
                                                             .range(from, from + page - 1)));
        ids += texts(chunk, "id");
        // A page that is not full is the last. Had the total been an exact multiple of the page
        // size, one more request would return no rows and end the loop.
        if (chunk.size() < page)
            break;
    }
    QCOMPARE(ids.size(), total);
    QCOMPARE(ids.first(), QStringLiteral("c00000"));
    QCOMPARE(ids.last(), QStringLiteral("c02499"));
    // With the right total, no repeated id means that no row was missed either.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), total);
}

void TestHostedClient::refusals_data()
{
    QTest::addColumn<Hosted::Query>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // Codes that begin with PGRST come from the REST layer, and the five-character ones below come
    // from the database. Both reach code() as they are.
    QTest::newRow("unknown table") << Query(QStringLiteral("nonesuch")) << 404 << QStringLiteral("PGRST205");
    QTest::newRow("unknown column") << Query(QStringLiteral("projects")).select(QStringLiteral("id, nonesuch")) << 400 << QStringLiteral("42703");
    // Signed in as the first user, the client tries to write a row in the second user's name; the
    // server's row rules refuse it.
    QTest::newRow("forged writer id")
        << Query(QStringLiteral("chat_reads")).upsert(QJsonObject{{QStringLiteral("project_id"), m_projectId},
                                                                 {QStringLiteral("user_id"), m_otherId},
                                                                 {QStringLiteral("unread"), 0}},
                                                     QStringLiteral("project_id,user_id"))
        << 403 << QStringLiteral("42501");
}

void TestHostedClient::refusals()
{
    QFETCH(Hosted::Query, query);
    QFETCH(int, status);
    QFETCH(QString, code);

    const auto refused = failure<BackendError>(m_client->execute(query));
    QVERIFY(refused);
    QCOMPARE(refused->httpStatus(), status);
    QCOMPARE(refused->code(), code);
    // Only asks that there is some text to show, as the wording differs from case to case.
    QVERIFY(!refused->userMessage().isEmpty());
}

void TestHostedClient::rpc()
{
    // The function returns a single value, so the result is a bare string and not an object or a
    // row. The spaces around the name are there to show, further down, that the function trims it.
    const QJsonValue workspace = await(m_client->rpc(QStringLiteral("create_workspace"),
                                                     {{QStringLiteral("ws_name"), QStringLiteral("  Acme  ")}, {QStringLiteral("join_by_domain"), false}}));
    QVERIFY(workspace.isString());
    const QJsonObject row = await(m_client->single(Query(QStringLiteral("workspaces")).select(QStringLiteral("id, name")).eq(QStringLiteral("id"), workspace.toString())));
    QCOMPARE(row[QLatin1String("name")].toString(), QStringLiteral("Acme"));

    const QJsonValue invited = await(m_client->rpc(QStringLiteral("invite_people"),
                                                   {{QStringLiteral("w"), workspace}, {QStringLiteral("emails"), QJsonArray{QStringLiteral("bob@example.com")}},
                                                    {QStringLiteral("member_role"), QStringLiteral("member")}}));
    QCOMPARE(invited.toArray().size(), 1);
    QCOMPARE(invited.toArray().first()[QLatin1String("status")].toString(), QStringLiteral("invited"));

    // A function without a result.
    QCOMPARE(await(m_client->rpc(QStringLiteral("join_workspace"), {{QStringLiteral("w"), workspace}})), QJsonValue(QJsonValue::Undefined));

    // A name of one space is empty once trimmed. The function raises its own error, and its text
    // reaches the user unchanged.
    const auto refused = failure<BackendError>(m_client->rpc(QStringLiteral("create_workspace"),
                                                             {{QStringLiteral("ws_name"), QStringLiteral(" ")}, {QStringLiteral("join_by_domain"), false}}));
    QVERIFY(refused);
    QCOMPARE(refused->httpStatus(), 400);
    QCOMPARE(refused->code(), QStringLiteral("P0001"));
    QCOMPARE(refused->userMessage(), QStringLiteral("Give the workspace a name."));
}

void TestHostedClient::silentRequestReplacesTheSocket()
{
    using namespace std::chrono_literals;
    SilentProxy proxy(quint16(m_server->url().port()));
    // A client of its own, since m_client talks to the server directly and would not notice the
    // proxy falling silent.
    Hosted::Client client(proxy.url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(client.auth().signIn(QStringLiteral("ada@example.com"), password));
    Hosted::RealtimeChannel *channel = client.realtime().channel(QStringLiteral("room"));
    await(channel->subscribe());
    // Attached once the channel has joined, so the first state it records is the drop and not the
    // first connection.
    QSignalSpy states(&client.realtime(), &Hosted::RealtimeClient::stateChanged);

    // The server freezes: the request fails as timed out, and the socket, as silent, is dropped
    // for a new one.
    proxy.setSilent(true);
    // Shortened only now, so that the sign-in and the join above are not held to 300 ms.
    client.setTransferTimeout(300ms);
    const auto silent = failure<BackendError>(client.execute(Query(QStringLiteral("projects")).select(QStringLiteral("id"))));
    QVERIFY(silent);
    QCOMPARE(silent->kind(), BackendError::Timeout);
    // Checked without waiting: the socket has already been dropped by the time the failed request
    // reports its time-out.
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.first().first().value<Hosted::RealtimeClient::State>(), Hosted::RealtimeClient::State::Disconnected);

    // It thaws: the channel joins again on its own.
    proxy.setSilent(false);
    // Keeps the event loop running while it checks, which gives the socket time to reconnect. The
    // test itself does not subscribe again.
    QTRY_COMPARE(channel->status(), Hosted::RealtimeChannel::Status::Subscribed);
    QCOMPARE(await(client.execute(Query(QStringLiteral("projects")).select(QStringLiteral("id")))).size(), 1);
}

void TestHostedClient::cancelledRequestEndsAtOnce_data()
{
    QTest::addColumn<bool>("byOwner");
    QTest::newRow("its owner goes") << true;
    QTest::newRow("every call cancelled") << false;
}

void TestHostedClient::cancelledRequestEndsAtOnce()
{
    using namespace std::chrono_literals;
    QFETCH(bool, byOwner);
    SilentProxy proxy(quint16(m_server->url().port()));
    Hosted::Client client(proxy.url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(client.auth().signIn(QStringLiteral("ada@example.com"), password));
    // Far longer than the one second before the cut, so the request cannot have ended by timing
    // out.
    client.setTransferTimeout(20s);

    // A read waits on a silent server when its reader goes, or when the app ends every
    // call: it ends at once as cancelled, not timed out.
    proxy.setSilent(true);
    auto owner = std::make_unique<QObject>();
    // Set before the request because failure() does not return until the call ends; the timer
    // fires from the event loop running meanwhile. Capturing by reference is fine for the same
    // reason: the locals outlive the wait.
    QTimer::singleShot(1s, &client, [&] {
        if (byOwner)
            owner.reset();
        else
            client.cancelAll();
    });
    // Ties the request to the owner's life. In the second row the owner stays alive, so only
    // cancelAll() can end the call.
    const auto cut = failure<BackendError>(
        client.execute(Query(QStringLiteral("projects")).select(QStringLiteral("id")).cancelWith(owner.get())));
    QVERIFY(cut);
    QCOMPARE(cut->kind(), BackendError::Cancelled);

    // Calls made afterwards go through.
    proxy.setSilent(false);
    // Cancelling ends the calls under way and does not shut the client: this read uses the same
    // one.
    QCOMPARE(await(client.execute(Query(QStringLiteral("projects")).select(QStringLiteral("id")))).size(), 1);
}

void TestHostedClient::refreshWaitsEndWithTheClient()
{
    using namespace std::chrono_literals;
    SilentProxy proxy(quint16(m_server->url().port()));
    // Held by pointer so that the client can be destroyed in the middle of the test.
    auto client = std::make_unique<Hosted::Client>(proxy.url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    await(client->auth().signIn(QStringLiteral("ada@example.com"), password));
    client->setTransferTimeout(20s);

    // One refresh waits on a silent server and two callers wait on it when the client
    // goes: all three end at once, cancelled, and none is left suspended.
    proxy.setSilent(true);
    // settle() turns each outcome into a value, either the exception or the session, so that a
    // failure is kept until it is looked at below.
    std::vector<QCoro::Task<std::variant<std::exception_ptr, Hosted::Session>>> refreshes;
    for (int i = 0; i < 3; ++i)
        refreshes.push_back(TestSupport::settle(client->auth().refreshSession()));
    // Runs the event loop for a moment, so the client goes while the request is really under way.
    QTest::qWait(200);
    client.reset();
    for (auto &refresh : refreshes) {
        // Checked straight after the reset, with no event loop in between: the waiting callers
        // must be resumed while the client is being destroyed, not some time later.
        QVERIFY(refresh.isReady());
        const auto ended = await(std::move(refresh));
        QVERIFY(std::holds_alternative<std::exception_ptr>(ended));
        try {
            // An exception_ptr does not show its type, so it is thrown again to read the kind.
            std::rethrow_exception(std::get<std::exception_ptr>(ended));
        } catch (const BackendError &error) {
            QCOMPARE(error.kind(), BackendError::Cancelled);
        }
    }
}

void TestHostedClient::tokenRunOutDuringAnOutageIsRefreshed()
{
    // A token of 2 s, refreshed at once as it is within the margin, then left for a full tick.
    m_server->setAccessTokenLifetime(2);
    const std::unique_ptr<Hosted::Client> client = newClient();
    // Attached before the sign-in, so the two events awaited below are SignedIn and then the
    // immediate refresh.
    QSignalSpy events(&client->auth(), &Hosted::Auth::authStateChanged);
    await(client->auth().signIn(QStringLiteral("ada@example.com"), password));
    QTRY_COMPARE(events.count(), 2);
    QCOMPARE(events.last().first().value<AuthEvent>().kind, AuthEvent::TokenRefreshed);
    Hosted::RealtimeChannel *channel = client->realtime().channel(QStringLiteral("room"));
    // Joins while the token is still valid, so that the later rejoin is the first to meet an
    // expired one.
    await(channel->subscribe());
    const QString before = client->auth().session()->accessToken;

    // The server is away while the token runs out; back, it refuses the old token at the
    // join, and the client refreshes it and joins again by itself.
    m_server->stop();
    // Outlasts the two-second lifetime, so the token runs out while the server is away and no
    // refresh can succeed.
    QTest::qWait(3500);
    m_server->restart();
    m_server->setAccessTokenLifetime(3600);
    // Allows 20 s because several steps have to follow one another here: reconnecting, the refused
    // join, the refresh and the second join.
    QTRY_COMPARE_WITH_TIMEOUT(channel->status(), Hosted::RealtimeChannel::Status::Subscribed, 20000);
    QVERIFY(client->auth().session()->accessToken != before);
    // The socket must end up with the token of the new session; with the old one its next join
    // would be refused again.
    QCOMPARE(client->realtime().accessToken(), client->auth().session()->accessToken);
}

// Sets up an event loop, which the timers and sockets need, without asking for a display.
QTEST_GUILESS_MAIN(TestHostedClient)
#include "tst_hosted_client.moc"
