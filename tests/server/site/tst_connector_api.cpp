/*
 * Runs a LocalServer inside the test process and exercises its connector endpoints over HTTP: who
 * may add, check, delete and switch a project's connections, and how a token is kept. initTestCase
 * must come first, since it creates the accounts, the project and the sign-in tokens the tests
 * share. Requests go through the add() helper or a client made for one account, and results are
 * then read from the database, so a reply is compared with what was really stored. Rows pile up
 * from test to test, so checks work with ids they have just created or with counts taken
 * beforehand.
 */
#include "database/database.h"
#include "http_client.h"
#include "local_server.h"
#include "realtime_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace Server;

namespace {

const QString password = QStringLiteral("correct horse 42");
// Expected in two places: the error column of a newly added row and the answer to a "check"
// action. Both have to change together if the server's wording does.
const QString unreachable = QStringLiteral("Outside services can't be reached from the local server.");
// Distinctive enough that finding it in a log line, a reply or a stored row can only mean the
// token leaked there.
const QString token = QStringLiteral("figd_s3cret-token-value");

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

//! Every message logged while it lives.
class LogCapture
{
public:
    // Installing a handler returns the one it replaces, which the destructor puts back, so
    // captures must end in the reverse order of their creation.
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Static because Qt takes a plain function as handler, with no object to store into. The list
    // therefore outlives the capture, and a test has to clear it before starting a new one.
    static inline QStringList lines;

private:
    // Messages are only collected, not passed on to the previous handler, so they don't show up in
    // the test output while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines.append(message); }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Qt Test calls the private slots in declaration order, and runs a slot once for each row that its
// _data partner adds. The object lives for the whole run, so the server and the project are shared
// by all the tests.
class TestConnectorApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void add_data();
    void add();
    void tokenIsSealed();
    void actions_data();
    void actions();
    void remove_data();
    void remove();
    void removeClearsTheCodingLink();
    void personalRowsReachOnlyTheirOwner();
    void syncSwitchRights_data();
    void syncSwitchRights();

private:
    HttpClient clientFor(const QString &who);
    HttpClient::Reply add(const QString &who, const QJsonObject &extra);
    QJsonObject row(const QString &id);
    std::unique_ptr<RawClient> listen(const QString &who);

    // Declared before m_server because members are destroyed in reverse order: the directory must
    // still exist while the server is being torn down.
    QTemporaryDir m_dir;
    LocalServer m_server;
    // Keyed by the short account name, such as "pm" or "dev", which the data tables use as well.
    // m_tokens has the same keys.
    QHash<QString, QString> m_ids;
    QHash<QString, QByteArray> m_tokens;
    QString m_project;
};

// Builds the shared accounts and project. If a check fails here, Qt Test runs none of the tests,
// so they can rely on the ids and tokens being present.
void TestConnectorApi::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    for (const QString who : {"pm", "admin", "dev", "designer", "stakeholder", "outsider"})
        m_ids[who] = m_server.createUser(who + "@acme.test", password, {who, {}, {}, {}, "Title"});
    // Every account joins the workspace, "outsider" included. That account is left out of the
    // project below, so its 404 answers come from lacking project membership, not from being a
    // stranger to the workspace.
    QList<std::pair<QString, QString>> members;
    for (const QString &id : std::as_const(m_ids))
        members.append({id, "member"});
    const QString workspace = m_server.createWorkspace("Acme", members);
    m_project = m_server.createProject(workspace, "Shop", "SH");
    m_server.addProjectMember(m_project, m_ids["pm"], {"pm"});
    // This account has the same role as "stakeholder" and differs in the last argument. Since
    // add_data expects it to connect team tools, that flag and not the role must give the right.
    m_server.addProjectMember(m_project, m_ids["admin"], {"stakeholder"}, true);
    m_server.addProjectMember(m_project, m_ids["dev"], {"developer"});
    m_server.addProjectMember(m_project, m_ids["designer"], {"designer"});
    m_server.addProjectMember(m_project, m_ids["stakeholder"], {"stakeholder"});
    // Signs each account in once and keeps the token, so later clients can act for anyone without
    // signing in again.
    for (const QString &who : m_ids.keys()) {
        HttpClient client(m_server.url(), m_server.anonKey());
        QCOMPARE(client.signIn(who + "@acme.test", password).status, 200);
        m_tokens[who] = client.token();
    }
}

// Returns a new client on each call, so no session state carries over between requests. A name
// missing from m_tokens yields an empty token.
HttpClient TestConnectorApi::clientFor(const QString &who)
{
    HttpClient client(m_server.url(), m_server.anonKey());
    client.setToken(m_tokens.value(who));
    return client;
}

// Starts from a valid project and return address, then lays the caller's fields over them. Because
// insert() replaces an existing key, a row can spoil a default: extra with returnTo
// "//evil.test/p/x" sends that in place of "/p/acme/shop".
HttpClient::Reply TestConnectorApi::add(const QString &who, const QJsonObject &extra)
{
    QJsonObject body{{"projectId", m_project}, {"returnTo", "/p/acme/shop"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return clientFor(who).send("POST", "/api/connectors", compact(body));
}

// Reads the database directly, past the access rules of the HTTP interface, so a test sees the row
// whoever owns it. The result is empty once the row is gone, which remove() depends on.
QJsonObject TestConnectorApi::row(const QString &id)
{
    return m_server.database().rowJson(*Schema::instance().table("project_connectors"), {{"id", id}});
}

void TestConnectorApi::add_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("personal");

    const QJsonObject figma{{"provider", "figma"}};
    const QJsonObject own{{"provider", "figma-edit"}};
    // The blanks around the name are deliberate: add() expects them to be stored as sent.
    const QJsonObject custom{{"provider", "custom"}, {"name", " Billing API "}, {"serverUrl", "https://mcp.acme.test/mcp"}, {"auth", "none"}};
    // Takes the object by value, so each row alters its own copy and the base objects stay valid
    // for the others.
    const auto with = [](QJsonObject object, const char *key, const QJsonValue &value) {
        object.insert(QLatin1String(key), value);
        return object;
    };
    QTest::addRow("pm, team provider") << "pm" << figma << 201 << "" << false;
    QTest::addRow("admin, team provider") << "admin" << QJsonObject{{"provider", "linear"}} << 201 << "" << false;
    QTest::addRow("pm, custom server") << "pm" << custom << 201 << "" << false;
    QTest::addRow("developer, own connection") << "dev" << own << 201 << "" << true;
    QTest::addRow("developer, team provider") << "dev" << figma << 403
                                              << "Project admins and the PM connect tools for the team." << false;
    QTest::addRow("developer, custom server") << "dev" << custom << 403
                                              << "Project admins and the PM connect tools for the team." << false;
    QTest::addRow("stakeholder, own connection")
        << "stakeholder" << own << 403 << "Only people who can edit this project connect tools for themselves." << false;
    // Answered with 404 instead of 403, so someone outside the project isn't told that it exists.
    QTest::addRow("outsider") << "outsider" << own << 404 << "That project doesn't exist." << false;
    // Differs from the accepted "figma" only in its capital letter, which pins provider names as
    // case-sensitive.
    QTest::addRow("unknown provider") << "pm" << QJsonObject{{"provider", "Figma"}} << 400
                                      << "There's no connector of that kind." << false;
    QTest::addRow("return to another site") << "pm" << with(figma, "returnTo", "https://evil.test/p/x") << 400
                                            << "The return address must be a project page." << false;
    // Starts with a slash like a local path, but browsers read "//evil.test/p/x" as another host.
    // Checking for a leading slash alone would let it through.
    QTest::addRow("return to another host") << "pm" << with(figma, "returnTo", "//evil.test/p/x") << 400
                                            << "The return address must be a project page." << false;
    QTest::addRow("custom server, not a web address")
        << "pm" << with(custom, "serverUrl", "ftp://mcp.acme.test") << 400
        << "The server's address must be an http or https address." << false;
    // The scheme is right but no host follows it, so a test of the prefix alone would not be
    // enough.
    QTest::addRow("custom server, no host") << "pm" << with(custom, "serverUrl", "https://") << 400
                                            << "The server's address must be an http or https address." << false;
    // A space and a tab count as no name, even though blanks around a real name are kept.
    QTest::addRow("custom server, blank name") << "pm" << with(custom, "name", " \t") << 400 << "Give the server a name." << false;
    QTest::addRow("custom server, unknown sign-in") << "pm" << with(custom, "auth", "basic") << 400
                                                    << "A server signs in with OAuth, a token or not at all." << false;
    // A number must be refused, not turned into the text "42".
    QTest::addRow("token not text") << "pm" << with(figma, "token", 42) << 400 << "\"token\" must be text." << false;
}

void TestConnectorApi::add()
{
    QFETCH(QString, who);
    QFETCH(QJsonObject, extra);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, personal);
    // Earlier rows have already left connections behind, so a refusal is checked against this
    // count and not against zero.
    const int before = m_server.database().scalar("SELECT count(*) FROM project_connectors").toInt();
    const HttpClient::Reply reply = add(who, extra);
    QCOMPARE(reply.status, status);
    if (status != 201) {
        // Comparing the whole object also fails if the server adds any field beside "error".
        QCOMPARE(reply.json().object(), (QJsonObject{{"error", error}}));
        QCOMPARE(m_server.database().scalar("SELECT count(*) FROM project_connectors").toInt(), before);
        return;
    }
    const QJsonObject answer = reply.json().object();
    QCOMPARE(answer.keys(), QStringList{"id"});
    const QJsonObject stored = row(answer.value("id").toString());
    // Adding succeeds with 201 even though the outside service can't be reached: the failure is
    // recorded in the row, not returned as an error.
    QCOMPARE(stored.value("status").toString(), "unreachable");
    QCOMPARE(stored.value("error").toString(), unreachable);
    QCOMPARE(stored.value("tools").toArray(), QJsonArray());
    QCOMPARE(stored.value("created_by").toString(), m_ids[who]);
    // A team row has no owner, and its null reads as an empty string here. A personal row belongs
    // to the account that created it, so created_by and owner_id agree.
    QCOMPARE(stored.value("owner_id").toString(), personal ? m_ids[who] : QString());
    if (extra.value("provider") == "custom") {
        QCOMPARE(stored.value("name").toString(), " Billing API ");
        QCOMPARE(stored.value("server_url").toString(), "https://mcp.acme.test/mcp");
        QCOMPARE(stored.value("auth").toString(), "none");
    } else if (extra.value("provider") == "figma") {
        // The request named only the provider, so the name and the kind of sign-in have to come
        // from the server.
        QCOMPARE(stored.value("name").toString(), "Figma");
        QCOMPARE(stored.value("auth").toString(), "token");
    }
}

// Follows one token through each place it could surface: logs, replies, the connector row and the
// data service. It then opens the stored secret with the key file to show that it is really
// encrypted and still recoverable.
void TestConnectorApi::tokenIsSealed()
{
    LogCapture::lines.clear();
    HttpClient::Reply reply;
    {
        // The inner scope ends the capture before the checks, so Qt's usual handler is back by the
        // time they run.
        LogCapture capture;
        reply = add("pm", {{"provider", "atlassian"}, {"token", token}, {"email", "pm@acme.test"}});
        // A failing request with a token logs nothing of it either.
        add("dev", {{"provider", "atlassian"}, {"token", token}});
    }
    QCOMPARE(reply.status, 201);
    QVERIFY(!reply.body.contains(token.toUtf8()));
    for (const QString &line : std::as_const(LogCapture::lines))
        QVERIFY2(!line.contains(token), qPrintable(line));
    const QString id = reply.json().object().value("id").toString();

    // Not in the row, not readable through the data service.
    QVERIFY(!QJsonDocument(row(id)).toJson().contains(token.toUtf8()));
    HttpClient pm = clientFor("pm");
    const HttpClient::Reply rows = pm.get("/rest/v1/project_connectors?select=*&project_id=eq." + m_project);
    QCOMPARE(rows.status, 200);
    QVERIFY(!rows.body.contains(token.toUtf8()));
    // The table of secrets must be refused outright, even to the PM who added the token.
    QVERIFY(pm.get("/rest/v1/connector_secrets?select=*").status >= 400);

    // Sealed under the key file, which only the server's user may read.
    QFile keyFile(QDir(m_dir.path()).filePath("connector-key"));
    // Masks out all but the group and other read and write bits and expects none of them set. The
    // owner's own bits are not looked at.
    QCOMPARE(keyFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                      | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = QByteArray::fromBase64(keyFile.readAll().trimmed());
    // libsodium gets only a pointer and reads this many bytes from it, so the length has to be
    // right before the key is used.
    QCOMPARE(key.size(), int(crypto_secretbox_KEYBYTES));
    const QByteArray sealed = QByteArray::fromBase64(
        m_server.database().scalar("SELECT secret FROM connector_secrets WHERE connector_id = ?", {id}).toString().toLatin1());
    QVERIFY(!sealed.contains(token.toUtf8()));
    // The stored bytes are the nonce, then the authentication tag and the encrypted text. With a
    // 24-byte nonce and a 16-byte tag, 100 sealed bytes hold 60 of text; anything of 40 or fewer
    // would leave nothing to decrypt.
    QVERIFY(sealed.size() > int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES));
    QByteArray plain(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.constData());
    // Returns 0 only if the tag matches, so success also proves that the secret was sealed with
    // the key from this file and not altered since.
    QCOMPARE(crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), bytes + crypto_secretbox_NONCEBYTES,
                                        quint64(sealed.size()) - crypto_secretbox_NONCEBYTES, bytes,
                                        reinterpret_cast<const unsigned char *>(key.constData())),
             0);
    // The email travels inside the sealed object together with the token.
    QCOMPARE(QJsonDocument::fromJson(plain).object(), (QJsonObject{{"token", token}, {"email", "pm@acme.test"}}));
}

// An empty owner stands for a team row added by the PM; otherwise the named account adds a
// personal one. "who" then performs the action on it.
void TestConnectorApi::actions_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("answer");
    // A check that finds the service unreachable still answers 200, and the failure is reported in
    // the body through "ok" and "error".
    const QJsonObject failedCheck{{"ok", false}, {"tools", 0}, {"error", unreachable}};
    QTest::addRow("check") << "pm" << "" << "check" << 200 << failedCheck;
    QTest::addRow("check own") << "dev" << "dev" << "check" << 200 << failedCheck;
    QTest::addRow("sign in again")
        << "pm" << "" << "reconnect" << 503
        << QJsonObject{{"error", "Signing in to outside tools isn't possible on the local server."}};
    QTest::addRow("unknown action") << "pm" << "" << "refresh" << 400
                                    << QJsonObject{{"error", "A connection can be signed in to again or checked."}};
    // A developer gets 403 here because team rows are visible to them. Rows the caller can't see,
    // as in the next two cases, answer 404 instead.
    QTest::addRow("developer, team row")
        << "dev" << "" << "check" << 403
        << QJsonObject{{"error", "Only the project's admins and PM can change team connections."}};
    QTest::addRow("another member's own row") << "pm" << "dev" << "check" << 404
                                              << QJsonObject{{"error", "That connection doesn't exist."}};
    QTest::addRow("outsider") << "outsider" << "" << "check" << 404
                              << QJsonObject{{"error", "That connection doesn't exist."}};
}

void TestConnectorApi::actions()
{
    QFETCH(QString, who);
    QFETCH(QString, owner);
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(QJsonObject, answer);
    // Adds a fresh connection for every data row, so no case depends on what an earlier one did to
    // its row.
    const HttpClient::Reply added = owner.isEmpty() ? add("pm", {{"provider", "notion"}}) : add(owner, {{"provider", "figma-edit"}});
    QCOMPARE(added.status, 201);
    const QString id = added.json().object().value("id").toString();
    const HttpClient::Reply reply = clientFor(who).send("POST", "/api/connectors/" + id,
                                                        compact({{"action", action}, {"returnTo", "/p/acme/shop"}}));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().object(), answer);
}

void TestConnectorApi::remove_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("status");
    QTest::addRow("pm, team row") << "pm" << "" << 204;
    QTest::addRow("owner, own row") << "designer" << "designer" << 204;
    QTest::addRow("developer, team row") << "dev" << "" << 403;
    QTest::addRow("pm, another member's own row") << "pm" << "designer" << 404;
    QTest::addRow("outsider") << "outsider" << "" << 404;
    // The "?" owner tells remove() to skip creating a connection and to send an id that isn't one.
    QTest::addRow("not an id") << "pm" << "?" << 404;
}

void TestConnectorApi::remove()
{
    QFETCH(QString, who);
    QFETCH(QString, owner);
    QFETCH(int, status);
    QString id = QStringLiteral("not-an-id");
    if (owner != "?") {
        // Both kinds are added with a token, so there is a stored secret whose fate can be checked
        // after the request.
        const HttpClient::Reply added = owner.isEmpty() ? add("pm", {{"provider", "figma"}, {"token", token}})
                                                        : add(owner, {{"provider", "figma-edit"}, {"token", token}});
        QCOMPARE(added.status, 201);
        id = added.json().object().value("id").toString();
    }
    const HttpClient::Reply reply = clientFor(who).send("DELETE", "/api/connectors/" + id);
    QCOMPARE(reply.status, status);
    if (owner == "?")
        return;
    // The row and its secret must go together or stay together: after 204 both are gone, while
    // after 403 or 404 the row is still there with exactly one secret.
    QCOMPARE(row(id).isEmpty(), status == 204);
    QCOMPARE(m_server.database().scalar("SELECT count(*) FROM connector_secrets WHERE connector_id = ?", {id}).toInt(),
             status == 204 ? 0 : 1);
}

// Deleting a connection that the project's code settings point to must empty that reference and
// announce both changes.
void TestConnectorApi::removeClearsTheCodingLink()
{
    const QString id = add("pm", {{"provider", "github"}}).json().object().value("id").toString();
    m_server.database().insertRow(*Schema::instance().table("project_code"),
                                  {{"project_id", m_project}, {"enabled", 1}, {"connector_id", id}});
    // Created after the insert above, so it records only what the deletion causes.
    QSignalSpy changes(&m_server.database(), &Database::changed);
    QCOMPARE(clientFor("pm").send("DELETE", "/api/connectors/" + id).status, 204);
    QVERIFY(m_server.database().scalar("SELECT connector_id FROM project_code WHERE project_id = ?", {m_project}).isNull());
    QStringList tables;
    // Joins the first two signal arguments, the table and the operation, into entries such as
    // "project_code UPDATE". An UPDATE shows that the settings row was kept and only changed.
    for (const QList<QVariant> &change : std::as_const(changes))
        tables.append(change.at(0).toString() + u' ' + change.at(1).toString());
    QVERIFY2(tables.contains("project_code UPDATE"), qPrintable(tables.join(", ")));
    QVERIFY2(tables.contains("project_connectors DELETE"), qPrintable(tables.join(", ")));
}

// Opens a realtime connection and subscribes to the project's connector rows as the given account.
// Returns null if connecting or joining fails, so callers must test the result before using it.
std::unique_ptr<RawClient> TestConnectorApi::listen(const QString &who)
{
    auto client = std::make_unique<RawClient>(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=2.0.0")
                                                       .arg(m_server.port())
                                                       .arg(QString::fromLatin1(m_server.anonKey()))));
    if (!client->waitConnected())
        return {};
    // The filter names only the project, not an owner. Any personal row withheld from a listener
    // is therefore held back by the server, not by the subscription.
    const QJsonArray changes{QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "project_connectors"},
                                         {"filter", "project_id=eq." + m_project}}};
    // The address carries just the anonymous key, so it is the token given on joining that tells
    // the server whose rights apply.
    const auto joined = client->join("realtime:ios:connectors:" + m_project, QString::fromLatin1(m_tokens.value(who)),
                                     {{"broadcast", QJsonObject()}, {"postgres_changes", changes}, {"private", false}});
    if (!joined || joined->payload.value("status") != "ok")
        return {};
    return client;
}

void TestConnectorApi::personalRowsReachOnlyTheirOwner()
{
    const std::unique_ptr<RawClient> designer = listen("designer");
    const std::unique_ptr<RawClient> pm = listen("pm");
    QVERIFY(designer && pm);
    const QString topic = "realtime:ios:connectors:" + m_project;

    const QString own = add("designer", {{"provider", "figma-edit"}}).json().object().value("id").toString();
    // Waiting for the owner's event first makes sure the change has gone out before the PM's
    // silence is tested.
    QVERIFY(designer->next(topic, "postgres_changes"));
    QVERIFY(!pm->next(topic, "postgres_changes", std::nullopt, 300));
    // The same rule has to hold for plain reads: the PM's list lacks the row and the designer's
    // contains it.
    const QByteArray rows = clientFor("pm").get("/rest/v1/project_connectors?select=id&project_id=eq." + m_project).body;
    QVERIFY(!rows.contains(own.toUtf8()));
    QVERIFY(clientFor("designer").get("/rest/v1/project_connectors?select=id&project_id=eq." + m_project).body.contains(own.toUtf8()));

    // A team row reaches both.
    QCOMPARE(add("pm", {{"provider", "sentry"}}).status, 201);
    QVERIFY(designer->next(topic, "postgres_changes"));
    // Also shows that the PM's subscription works, so the silence above wasn't due to a dead
    // listener.
    QVERIFY(pm->next(topic, "postgres_changes"));
}

// "switched" says whether the change should take effect, not which value is sent; each case tries
// to turn syncing off.
void TestConnectorApi::syncSwitchRights_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("switched");
    QTest::addRow("pm, team row") << "pm" << "" << true;
    QTest::addRow("developer, team row") << "dev" << "" << false;
    QTest::addRow("owner, own row") << "dev" << "dev" << true;
    QTest::addRow("pm, another member's own row") << "pm" << "dev" << false;
}

void TestConnectorApi::syncSwitchRights()
{
    QFETCH(QString, who);
    QFETCH(QString, owner);
    QFETCH(bool, switched);
    const HttpClient::Reply added = owner.isEmpty() ? add("pm", {{"provider", "linear"}}) : add(owner, {{"provider", "figma-edit"}});
    const QString id = added.json().object().value("id").toString();
    // The reply's status isn't compared, because the stored value is what decides whether the
    // change was allowed.
    clientFor(who).send("PATCH", "/rest/v1/project_connectors?id=eq." + id, compact({{"sync_enabled", false}}));
    // Relies on new rows starting with syncing on: a permitted change leaves false, a refused one
    // leaves true.
    QCOMPARE(row(id).value("sync_enabled").toBool(), !switched);
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestConnectorApi)
#include "tst_connector_api.moc"
