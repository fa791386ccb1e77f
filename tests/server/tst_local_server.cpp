/*
 * Runs a LocalServer on a temporary directory and drives it over HTTP, comparing status codes,
 * error codes, headers and, in many cases, the exact bytes of the body. initTestCase() creates the
 * people, two workspaces with a project each, and the rows that later slots read; clientFor() then
 * hands a slot a client carrying one person's token. Qt Test calls the slots in declared order
 * against that one server, so what a slot writes is still there for the next. Some slots also use
 * the database directly, to read what they don't ask for over HTTP or to plant rows. demoSeed()
 * alone starts a server of its own.
 */
#include "http_client.h"
#include "database/database.h"
#include "database/demo_seed.h"
#include "local_server.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>

using namespace Server;

namespace {

// Shared by the accounts that initTestCase() and later slots create, so a test can sign in as one
// of them without keeping a password per person.
const QString password = QStringLiteral("correct horse 42");

// Turns a request body into compact text. Whatever isn't an object goes through toArray(), so a
// bare number, string or null would become "[]"; bodies of that kind are written as raw text in
// the tests instead.
QByteArray json(const QJsonValue &value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

// "a,a,…" with \a count items.
QString repeated(const QString &item, int count)
{
    // The list constructor makes count copies and join() puts commas between them only, so
    // repeated("id", 3) gives "id,id,id" with no trailing comma.
    return QStringList(count, item).join(u',');
}

// An in-list of \a count distinct values starting at \a first.
QString inList(int count, int first = 0)
{
    QStringList values;
    for (int i = first; i < first + count; ++i)
        values.append(QString::number(i));
    // For example, inList(3, 5) gives "in.(5,6,7)". The first argument is a count and not an end,
    // so inList(501, 500) runs from 500 to 1000.
    return "in.(" + values.join(u',') + ')';
}
// How a test reads a result in pages: by `offset`, by a Range header, or after the last id read.
enum class Paging { Offset, Range, AfterLastId };

} // namespace

// Lets a QTest data column hold a Paging value and QFETCH read it back. The macro specializes a Qt
// template, so it has to stand in the global namespace, after the unnamed one is closed.
Q_DECLARE_METATYPE(Paging)

class TestLocalServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots; if it fails, Qt Test runs none of them. The rest follow in
    // the order declared here, and that order matters: refusedWrites() expects the project's facts
    // to be {}, and serverWrittenIds() fills them later.
    void initTestCase();
    void listensOnLoopbackOnly();
    void passwordsAreStoredAsArgon2id();
    // A slot whose name ends in _data isn't a test itself. Qt Test calls it first to fill a table,
    // then runs the slot of the same name once for each row.
    void signIn_data();
    void signIn();
    void refreshRotates();
    void badTokens_data();
    void badTokens();
    void queries_data();
    void queries();
    void singleObject();
    void pagesOf2500Rows();
    void pagesMatchOneRead_data();
    void pagesMatchOneRead();
    void pageAfterAWriteMatchesOneRead();
    void upserts();
    void updateAndDelete();
    void badInput_data();
    void badInput();
    void hostileRequests_data();
    void hostileRequests();
    void upsertsHideUnreadableRows_data();
    void upsertsHideUnreadableRows();
    void rpc();
    void reads_data();
    void reads();
    void refusedWrites_data();
    void refusedWrites();
    void serverWrittenIds();
    void leavingWorkspaceLeavesItsProjects_data();
    void leavingWorkspaceLeavesItsProjects();
    void demoSeed();

private:
    // Declared outside the slots section, so that Qt Test doesn't take it for a test.
    HttpClient clientFor(const QString &who);

    // Declared before m_server, so it is destroyed after it: the directory is removed only once
    // the server that works in it is gone.
    QTemporaryDir m_dir;
    LocalServer m_server;
    QHash<QString, QString> m_ids;    // person → user id
    QHash<QString, QByteArray> m_tokens; // person → access token
    // m_project belongs to m_workspace. m_otherProject sits in a second workspace whose sole
    // member is the outsider, and tests use it as the project that the others can't see.
    QString m_workspace, m_project, m_otherProject;
};

// Builds the data that the other slots share. People, workspaces and projects come from calls on
// the server object; files, versions, messages and records are then sent over HTTP, so the setup
// already passes through the access rules.
void TestLocalServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A requested port of 0 has to come back as a real one, which the next check proves. Clients
    // take the address from m_server.url(), so several runs can go on side by side.
    m_server.start(m_dir.path(), 0);
    QVERIFY(m_server.port() > 0);
    // Only the group and other bits are compared, since QFile also reports bits for the owner and
    // the current user, and those are expected to be set.
    for (const char *secret : {"jwt-secret", "anon-key"}) {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFile::permissions(m_dir.filePath(secret)) & others, QFileDevice::Permissions());
    }

    // Each short name serves both as the key in m_ids and as the first part of the sign-in
    // address. The display name "Pat Owner" matters too: the versions below give it as author, and
    // a row in refusedWrites_data() tries to write activity under it.
    for (const QString who : {"po", "dev", "stakeholder", "outsider"})
        m_ids[who] = m_server.createUser(who + "@acme.test", password, {who == "po" ? "Pat Owner" : who, {}, {}, {}, "Title"});
    // The outsider is left out although their address has the same domain as the others. rpc()
    // relies on that when it lets them join a new workspace through the domain.
    m_workspace = m_server.createWorkspace("Acme", {{m_ids["po"], "admin"}, {m_ids["dev"], "member"}, {m_ids["stakeholder"], "member"}});
    m_project = m_server.createProject(m_workspace, "Shop", "SH");
    m_server.addProjectMember(m_project, m_ids["po"], {"po"}, true);
    m_server.addProjectMember(m_project, m_ids["dev"], {"developer"});
    m_server.addProjectMember(m_project, m_ids["stakeholder"], {"stakeholder"});
    const QString other = m_server.createWorkspace("Other", {{m_ids["outsider"], "admin"}});
    m_otherProject = m_server.createProject(other, "Secret", "SE");
    m_server.addProjectMember(m_otherProject, m_ids["outsider"], {"po"}, true);

    // Signs in once per person and keeps the access token for the whole run. These sessions stay
    // open, and refreshRotates() checks that signing out another session of the developer leaves
    // this one working.
    for (const QString &who : m_ids.keys()) {
        HttpClient client(m_server.url(), m_server.anonKey());
        QCOMPARE(client.signIn(who + "@acme.test", password).status, 200);
        m_tokens[who] = client.token();
    }

    // A small tree: folder docs, the brief with an approved v1 and a v2 draft, a story owned by the stakeholder.
    HttpClient po = clientFor("po");
    // The folder comes ahead of the two files that name it as parent_id, and one request carries
    // the three rows.
    const QJsonArray files{
        QJsonObject{{"project_id", m_project}, {"id", "docs"}, {"name", "docs"}, {"type", "folder"}},
        QJsonObject{{"project_id", m_project}, {"id", "brief"}, {"parent_id", "docs"}, {"name", "brief.md"},
                    {"type", "file"}, {"kind", "markdown"}, {"doc_role", "brief"}},
        QJsonObject{{"project_id", m_project}, {"id", "s1"}, {"parent_id", "docs"}, {"name", "SH-1.story"}, {"type", "file"},
                    {"kind", "markdown"}, {"doc_role", "story"}}};
    QCOMPARE(po.send("POST", "/rest/v1/files", json(files)).status, 201);
    // Written as text so the story's sprint keeps its "4.0".
    const QByteArray story = R"({"story":{"key":"SH-1","status":"ready","owner":"$S","points":3,"sprint":4.0}})";
    // The story text is const, so the owner's id is filled in on a copy. This PATCH doesn't ask
    // for the changed rows back and so answers 204; updateAndDelete() shows the 200 given when it
    // does.
    QCOMPARE(po.send("PATCH", "/rest/v1/files?id=eq.s1&project_id=eq." + m_project, QByteArray(story).replace("$S", m_ids["stakeholder"].toUtf8())).status, 204);
    // Both states are needed later: refusedWrites() tries to change the text of the approved
    // version and to approve the draft without the right role.
    const QJsonArray versions{
        QJsonObject{{"project_id", m_project}, {"file_id", "brief"}, {"v", 1}, {"status", "approved"}, {"content", "# Brief"}, {"author", "Pat Owner"}},
        QJsonObject{{"project_id", m_project}, {"file_id", "brief"}, {"v", 2}, {"status", "draft"}, {"content", "# Brief 2"}, {"author", "Pat Owner"}}};
    QCOMPARE(po.send("POST", "/rest/v1/file_versions", json(versions)).status, 201);
    for (const QString who : {"po", "dev"}) {
        HttpClient client = clientFor(who);
        // Each person writes their own message, because a message with someone else's owner_id is
        // refused with 403. The ids become "m-po" and "m-dev". The time ends in Z here and is read
        // back as +00:00.
        const QJsonObject message{{"project_id", m_project}, {"id", "m-" + who}, {"owner_id", m_ids[who]}, {"role", "user"}, {"text", "hi from " + who}, {"at", "2026-03-05T09:32:55.123Z"}};
        QCOMPARE(client.send("POST", "/rest/v1/chat_messages", json(message)).status, 201);
        // One counter per person, both at 0. The reads tests need two of them to show that the
        // developer gets just their own.
        const QJsonObject read{{"project_id", m_project}, {"user_id", m_ids[who]}, {"unread", 0}};
        QCOMPARE(client.send("POST", "/rest/v1/chat_reads", json(read)).status, 201);
    }

    // 2,500 checklist records to read in pages, written 1,000 a request at most.
    for (int from = 0; from < 2500; from += 1000) {
        // The batches start at 0, 1000 and 2000, and qMin() ends the last one at 2500, so the
        // requests carry 1,000, 1,000 and 500 rows. One row more in a request would be refused, as
        // badInput() checks.
        QJsonArray records;
        // The record id is padded to four digits, so 7 becomes "c0007" and text order equals
        // number order. Paging by id and the checks on the first and last id depend on it.
        for (int i = from; i < qMin(from + 1000, 2500); ++i)
            records.append(QJsonObject{{"project_id", m_project}, {"collection", "checklist"}, {"id", QString("c%1").arg(i, 4, 10, QChar('0'))},
                                       {"data", QJsonObject{{"id", QString::number(i)}, {"text", "item"}, {"done", false}, {"owner", ""}}}});
        QCOMPARE(po.send("POST", "/rest/v1/project_records", json(records)).status, 201);
    }
}

void TestLocalServer::listensOnLoopbackOnly()
{
    // The good connection comes first, so that a later failure means the server doesn't listen on
    // that address and not that it isn't running.
    QTcpSocket loopback;
    loopback.connectToHost(QHostAddress::LocalHost, m_server.port());
    QVERIFY(loopback.waitForConnected(5000));

    // Bound to every address, the port would answer on 127.0.0.2, on ::1 and on the
    // machine's own addresses too.
    QList<QHostAddress> others{QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress::LocalHostIPv6};
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback())
            others.append(address);
    }
    for (const QHostAddress &address : std::as_const(others)) {
        QTcpSocket socket;
        socket.connectToHost(address, m_server.port());
        // A refused connection comes back quickly, while an address that gives no answer takes the
        // full five seconds. The address is part of the message, so a failure names the one that
        // answered.
        QVERIFY2(!socket.waitForConnected(5000), qPrintable(address.toString()));
    }
}

// Reads the stored text of two accounts that share a password. It must be in Argon2id form, verify
// against the password, not contain it, and differ between the two.
void TestLocalServer::passwordsAreStoredAsArgon2id()
{
    // This account stays in the database afterwards. It belongs to no workspace, so the lists that
    // later slots read don't change.
    const QString other = m_server.createUser("same-password@acme.test", password, {"Same", {}, {}, {}, "Title"});
    QStringList hashes;
    for (const QString &id : {m_ids["po"], other}) {
        // Read straight from the table, so the check covers what is stored and not what a request
        // returns.
        const QByteArray hash =
            m_server.database().scalar("SELECT encrypted_password FROM auth_users WHERE id = ?", {id}).toString().toLatin1();
        QVERIFY2(hash.startsWith("$argon2id$v=19$"), hash.constData());
        QVERIFY(!hash.contains(password.toUtf8()));
        const QByteArray utf8 = password.toUtf8();
        // Returns 0 when the password matches. It reads the stored text up to a terminating zero
        // byte, which constData() of a QByteArray provides, while the password is passed with its
        // length in UTF-8 bytes.
        QCOMPARE(crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())), 0);
        hashes.append(QString::fromLatin1(hash));
    }
    // Salted: the same password never gives the same stored text.
    QVERIFY(hashes[0] != hashes[1]);
}

// Uses value() and not operator[], so a name without a token gives an empty one and adds nothing
// to m_tokens. Rows with an empty name rely on this to send requests with the anon key and nobody
// signed in.
HttpClient TestLocalServer::clientFor(const QString &who)
{
    HttpClient client(m_server.url(), m_server.anonKey());
    client.setToken(m_tokens.value(who));
    return client;
}

// A wrong password and an unknown person must give the same status, code and message, so that the
// answer doesn't tell which addresses have an account.
void TestLocalServer::signIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("right password") << "po@acme.test" << password << 200 << "" << "";
    // The address matches in any mix of capitals, and signIn() then expects the same user id as in
    // the row above.
    QTest::newRow("address in capitals") << "PO@Acme.test" << password << 200 << "" << "";
    QTest::newRow("wrong password") << "po@acme.test" << "nope" << 400 << "invalid_credentials" << "Invalid login credentials";
    QTest::newRow("unknown person") << "who@acme.test" << password << 400 << "invalid_credentials" << "Invalid login credentials";
    // A missing address has its own code, validation_failed, and isn't reported as wrong
    // credentials even though the password is a good one.
    QTest::newRow("no address") << "" << password << 400 << "validation_failed" << "missing email or phone";
}

void TestLocalServer::signIn()
{
    QFETCH(QString, email);
    // Hides the constant of the same name at the top, so the call below sends the value from the
    // row, which is wrong in one of them.
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    HttpClient client(m_server.url(), m_server.anonKey());
    const HttpClient::Reply reply = client.signIn(email, password);
    QCOMPARE(reply.status, status);
    if (status == 200) {
        const QJsonObject session = reply.json().object();
        QVERIFY(!session.value("refresh_token").toString().isEmpty());
        QCOMPARE(session.value("expires_in").toInt(), 3600);
        // Compares with one fixed person, so a new row with status 200 has to sign in as that same
        // person.
        QCOMPARE(session.value("user").toObject().value("id").toString(), m_ids["po"]);
        // Works without setting a token, because signIn() leaves the new one in the client. It
        // shows that the access token is accepted and not merely returned.
        QCOMPARE(client.get("/auth/v1/user").json().object().value("email").toString(), "po@acme.test");
    } else {
        QCOMPARE(reply.code(), code);
        QCOMPARE(reply.message(), message);
        // The code is sent twice, in the body and in this header, and both must agree.
        QCOMPARE(reply.header("x-sb-error-code"), code.toUtf8());
    }
}

// Follows refresh tokens through two sessions: the first is ended by using a spent token again,
// the second by signing out.
void TestLocalServer::refreshRotates()
{
    HttpClient client(m_server.url(), m_server.anonKey());
    const QString first = client.signIn("dev@acme.test", password).json().object().value("refresh_token").toString();
    // Takes the token as an argument instead of the client's current one, so the test can send a
    // token that has already been replaced.
    const auto refresh = [&](const QString &token) {
        return client.send("POST", "/auth/v1/token?grant_type=refresh_token", json(QJsonObject{{"refresh_token", token}}),
                           {{"X-Supabase-Api-Version", "2024-01-01"}});
    };
    const HttpClient::Reply rotated = refresh(first);
    QCOMPARE(rotated.status, 200);
    // Each refresh hands out a new refresh token and spends the one that was sent. A client that
    // doesn't store the new one can't refresh again.
    const QString second = rotated.json().object().value("refresh_token").toString();
    QVERIFY(second != first);

    // Sending the spent token again is answered with its own code, which differs from the one for
    // a token whose session is gone.
    const HttpClient::Reply reused = refresh(first);
    QCOMPARE(reused.status, 400);
    QCOMPARE(reused.code(), "refresh_token_already_used");
    QCOMPARE(reused.message(), "Invalid Refresh Token: Already Used");
    // Reuse ends the session, so the token it rotated to is gone too.
    QCOMPARE(refresh(second).code(), "refresh_token_not_found");

    // Sign-out ends only that session.
    const QString third = client.signIn("dev@acme.test", password).json().object().value("refresh_token").toString();
    // The client still holds the access token from the sign-in just above, so this is the session
    // that ends.
    QCOMPARE(client.send("POST", "/auth/v1/logout?scope=local").status, 204);
    QCOMPARE(refresh(third).code(), "refresh_token_not_found");
    // The access token was issued for an hour and hasn't run out. It is refused because its
    // session has ended, so the server must look at more than signature and expiry.
    QCOMPARE(client.get("/auth/v1/user").status, 403);
    // This client uses the token from initTestCase(), a separate session of the same person.
    QCOMPARE(clientFor("dev").get("/auth/v1/user").status, 200);
}

// An expired token has a code of its own, PGRST303, so a client can tell that refreshing will
// help. A token that was altered or can't be read gives PGRST301.
void TestLocalServer::badTokens_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("expired") << "expired" << 401 << "PGRST303";
    QTest::newRow("tampered payload") << "tampered" << 401 << "PGRST301";
    QTest::newRow("garbage") << "garbage" << 401 << "PGRST301";
    QTest::newRow("no api key") << "nokey" << 401 << "";
}

// Prepares one bad token per row and sends it to the data and sign-in endpoints, which answer the
// same token with different statuses: 401 and 403.
void TestLocalServer::badTokens()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, code);
    HttpClient client = clientFor("po");
    QByteArray token = m_tokens["po"];
    if (kind == "expired") {
        // A lifetime of -10 seconds makes the sign-in below return a token that ran out ten
        // seconds before it was issued, so the test needn't wait.
        m_server.auth().setAccessTokenLifetime(-10);
        HttpClient fresh(m_server.url(), m_server.anonKey());
        QCOMPARE(fresh.signIn("po@acme.test", password).status, 200);
        // Put back at once, because other slots sign in on the same server and would get expired
        // tokens too.
        m_server.auth().setAccessTokenLifetime(3600);
        token = fresh.token();
    } else if (kind == "tampered") {
        QList<QByteArray> parts = token.split('.');
        // A JWT has three parts joined by dots: header, claims and signature. Only the claims are
        // rewritten to name another user; the old signature stays and no longer fits them.
        QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
        claims["sub"] = m_ids["outsider"];
        // JWT parts use the URL form of Base64 without "=" at the end. Encoded any other way, the
        // token could be refused for its form and not for its signature.
        parts[1] = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        token = parts.join('.');
    } else if (kind == "garbage") {
        token = "not-a-token";
    }
    client.setToken(token);
    // This row needs a new client with an empty key and no token, because the one prepared above
    // carries the anon key.
    const HttpClient::Reply reply = kind == "nokey" ? HttpClient(m_server.url(), "").get("/rest/v1/projects")
                                                    : client.get("/rest/v1/projects");
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.code(), code);
    if (kind == "expired")
        QVERIFY(reply.header("www-authenticate").contains("JWT expired"));
    // The row without a key is left out here, since client still holds a good token and would get
    // 200.
    if (kind != "nokey")
        QCOMPARE(client.get("/auth/v1/user").status, 403);
}

// Each row is a query and the exact body it must return, so key order and spacing count as well.
// $P stands for the project id, and characters such as > and quotes are percent-encoded because
// the text goes into a URL: -%3E%3E is the operator ->>.
void TestLocalServer::queries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected"); // the compact JSON body

    QTest::newRow("columns with spaces, eq, order")
        << "files?select=id,%20name&project_id=eq.$P&order=id.asc" << R"([{"id":"brief","name":"brief.md"},{"id":"docs","name":"docs"},{"id":"s1","name":"SH-1.story"}])";
    QTest::newRow("neq and is.null")
        << "files?select=id&project_id=eq.$P&parent_id=is.null" << R"([{"id":"docs"}])";
    // The folder and the brief were created without a story, so that column is null for them and
    // one row is left.
    QTest::newRow("not.is.null on JSON")
        << "files?select=id&project_id=eq.$P&story=not.is.null" << R"([{"id":"s1"}])";
    // The quotes around a value belong to the list syntax and not to the value: %22brief%22
    // matches the id brief.
    QTest::newRow("in with quoted value")
        << "files?select=id&project_id=in.($P)&id=in.(s1,%22brief%22)&order=id.desc" << R"([{"id":"s1"},{"id":"brief"}])";
    // The ->> operator gives text, so the points come back as "3" in quotes, and the sprint must
    // still read "4.0" as it was written. The names before the colons become the keys of the
    // result.
    QTest::newRow("->> keeps the written number")
        << "files?select=status:story-%3E%3Estatus,sprint:story-%3E%3Esprint,points:story-%3E%3Epoints&story=not.is.null"
        << R"([{"status":"ready","sprint":"4.0","points":"3"}])";
    // An empty expected body tells queries() to look for a refusal. The cause is
    // project_members.limit, a parameter aimed at the embedded table; singleObject() embeds that
    // table without it and succeeds.
    QTest::newRow("to-many embed")
        << "projects?select=key,project_members(roles,is_admin)&id=eq.$P&project_members.limit=9"
        << "";
    // A version belongs to one file, so the embed is an object. Where a row has several, as a
    // project has members, the embed is an array.
    QTest::newRow("embed, order desc nullslast")
        << "file_versions?select=v,status,files(name)&project_id=eq.$P&order=v.desc.nullslast"
        << R"([{"v":2,"status":"draft","files":{"name":"brief.md"}},{"v":1,"status":"approved","files":{"name":"brief.md"}}])";
    // %5C%22 is a backslash and a quote, which puts a quote inside the value. The first item is
    // therefore a name ending in a quote, matching nothing, and the second is the real file name.
    QTest::newRow("in with an escaped quote")
        << "files?select=id&project_id=eq.$P&name=in.(%22brief.md%5C%22%22,%22brief.md%22)" << R"([{"id":"brief"}])";
    // Covers a comma inside a quoted value and a quote or apostrophe in the middle of an unquoted
    // one. None of these may end an item early or upset the query; just the last value names a
    // file.
    QTest::newRow("in as the hosted client writes it")
        << "files?select=id&project_id=eq.$P&id=in.(%22no,such%22,x%22y,o'k,brief)" << R"([{"id":"brief"}])";
    QTest::newRow("gte on integers")
        << "file_versions?select=v&project_id=eq.$P&v=gte.2" << R"([{"v":2}])";
    // The message was sent with a time ending in Z and without the streaming column, so this row
    // also shows that the column starts as false.
    QTest::newRow("timestamps in the hosted format")
        << "chat_messages?select=at,streaming&id=eq.m-po" << R"([{"at":"2026-03-05T09:32:55.123+00:00","streaming":false}])";
    // Quotes around a column name aren't repeated in the result, while p and k replace the table
    // and column names in it.
    QTest::newRow("quoted column, aliased embed")
        << "files?select=%22name%22,p:projects(k:key)&id=eq.docs" << R"([{"name":"docs","p":{"k":"SH"}}])";
    QTest::newRow("not.eq")
        << "file_versions?select=v&project_id=eq.$P&status=not.eq.draft" << R"([{"v":1}])";
}

void TestLocalServer::queries()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    HttpClient client = clientFor("po");
    // The placeholder is replaced in a copy of the query, because the project id is known only
    // once the server runs.
    const HttpClient::Reply reply = client.get("/rest/v1/" + QString(query).replace("$P", m_project));
    if (expected.isEmpty()) { // embeds in a parameter are refused, not ignored
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), "PGRST100");
        return;
    }
    QCOMPARE(reply.status, 200);
    QCOMPARE(QString::fromUtf8(reply.body), expected);
}

void TestLocalServer::singleObject()
{
    HttpClient client = clientFor("po");
    // This Accept value asks for one object instead of an array. The answer then has to hold
    // exactly one row; any other number is an error.
    const QList<std::pair<QByteArray, QByteArray>> single{{"Accept", "application/vnd.pgrst.object+json"}};
    const HttpClient::Reply one = client.get("/rest/v1/projects?select=key,project_members(user_id)&id=eq." + m_project, single);
    QCOMPARE(one.status, 200);
    QCOMPARE(one.json().object().value("key").toString(), "SH");
    // The members are embedded rows and don't count as results, so three of them are fine in a
    // single-object answer.
    QCOMPARE(one.json().object().value("project_members").toArray().size(), 3);
    // The project exists, but this person can't read it. The answer is the one for no match, 0
    // rows, and doesn't say that there is something to find.
    const HttpClient::Reply none = client.get("/rest/v1/projects?id=eq." + m_otherProject, single);
    QCOMPARE(none.status, 406);
    QCOMPARE(none.code(), "PGRST116");
    QCOMPARE(none.json().object().value("details").toString(), "The result contains 0 rows");
}

// Reads the checklist in pages of 1,000 by offset, as a client without a total would, and checks
// the Content-Range header on each page.
void TestLocalServer::pagesOf2500Rows()
{
    HttpClient client = clientFor("po");
    QStringList ids;
    // Has no end condition of its own: it stops at the first page with fewer than 1,000 rows. With
    // 2,500 rows the offsets are 0, 1000 and 2000, and the third page holds 500.
    for (int offset = 0;; offset += 1000) {
        const HttpClient::Reply page = client.get(QString("/rest/v1/project_records?select=id&project_id=eq.%1&collection=eq.checklist&order=id.asc&offset=%2&limit=1000").arg(m_project).arg(offset));
        QCOMPARE(page.status, 200);
        const QJsonArray items = page.json().array();
        QCOMPARE(page.header("content-range"), items.isEmpty() ? QByteArray("*/*") : QString("%1-%2/*").arg(offset).arg(offset + items.size() - 1).toUtf8());
        for (const QJsonValue &item : items)
            ids.append(item.toObject().value("id").toString());
        if (items.size() < 1000)
            break;
    }
    QCOMPARE(ids.size(), 2500);
    QCOMPARE(ids.first(), "c0000");
    QCOMPARE(ids.last(), "c2499");
    // The length alone could be right with one row read twice and another missed; 2,500 distinct
    // ids rule that out.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 2500);

    // Asking for an exact count puts the total after the slash. Five rows from offset 10 are 10 to
    // 14, and since that is part of 2,500 the status is 206.
    const HttpClient::Reply counted = client.get(QString("/rest/v1/project_records?select=id&project_id=eq.%1&collection=eq.checklist&offset=10&limit=5").arg(m_project), {{"Prefer", "count=exact"}});
    QCOMPARE(counted.status, 206);
    QCOMPARE(counted.header("content-range"), "10-14/2500");
    // An offset past the last row is an error and not an empty page.
    const HttpClient::Reply beyond = client.get(QString("/rest/v1/project_records?project_id=eq.%1&collection=eq.checklist&offset=3000").arg(m_project));
    QCOMPARE(beyond.status, 416);
    QCOMPARE(beyond.code(), "PGRST103");
}

namespace {

// Every page of \a read (a query string without paging) as one JSON array text.
QByteArray readInPages(HttpClient &client, const QString &read, Paging paging, int pageSize)
{
    // Collects the text of each page without its brackets, so that the joined result can be
    // compared byte for byte with a single read.
    QByteArrayList items;
    QString lastId;
    // With 2,500 rows and a page size of 400, this asks for offsets 0 to 2400 and stops after the
    // last page, which has 100 rows.
    for (int offset = 0;; offset += pageSize) {
        HttpClient::Reply page;
        // The three ways ask for the same rows. For the second page of 400 they send
        // offset=400&limit=400, a Range header of 400-799, or id=gt.c0399 with a limit; that last
        // way works only when the order is by ascending id.
        if (paging == Paging::Offset)
            page = client.get(read + QString("&offset=%1&limit=%2").arg(offset).arg(pageSize));
        else if (paging == Paging::Range)
            page = client.get(read, {{"Range", QString("%1-%2").arg(offset).arg(offset + pageSize - 1).toUtf8()}});
        else
            page = client.get(read + (lastId.isEmpty() ? QString() : "&id=gt." + lastId) + QString("&limit=%1").arg(pageSize));
        // A failed request is returned as text, so the comparison in the calling test fails and
        // shows the status and body.
        if (page.status != 200)
            return "HTTP " + QByteArray::number(page.status) + ": " + page.body;
        const QJsonArray rows = page.json().array();
        // Reached when the rows divide evenly into pages: the request after the last full page
        // returns nothing.
        if (rows.isEmpty())
            break;
        // Cuts off the first and last byte, the brackets of the array, and leaves the rows as the
        // server wrote them. Parsing and writing them again could change key order or numbers and
        // hide a difference.
        items.append(page.body.mid(1, page.body.size() - 2));
        lastId = rows.last().toObject().value("id").toString();
        if (rows.size() < pageSize)
            break;
    }
    return '[' + items.join(',') + ']';
}

} // namespace

// The rows vary the order, the way of paging and the page size. Where the order leaves ties or is
// missing altogether, pages can match the full read only if the server settles ties the same way
// in each request.
void TestLocalServer::pagesMatchOneRead_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<Paging>("paging");
    QTest::addColumn<int>("pageSize");
    QTest::newRow("offset, by id") << "id.asc" << Paging::Offset << 400;
    // 2,500 rows make five full pages of 500, so a sixth request asks for offset 2500. That offset
    // equals the number of rows and must give an empty page with status 200, while 2501 is
    // refused.
    QTest::newRow("offset, by id, the last page full") << "id.asc" << Paging::Offset << 500;
    QTest::newRow("offset, no order") << "" << Paging::Offset << 400;
    QTest::newRow("range, by id") << "id" << Paging::Range << 400;
    QTest::newRow("after the last id, no offset") << "id" << Paging::AfterLastId << 400;
    QTest::newRow("offset, whole key descending") << "project_id.desc,collection.desc,id.desc" << Paging::Offset << 400;
    QTest::newRow("offset, id descending") << "id.desc" << Paging::Offset << 400;
    // Records written in one request may share a time, so this order needs a further rule to keep
    // rows from repeating or going missing between pages.
    QTest::newRow("range, newest first") << "at.desc" << Paging::Range << 400;
    // The position of nulls is given explicitly, and id settles the rest, because many rows have
    // the same writer.
    QTest::newRow("offset, by a column that may be null") << "written_by.nullsfirst,id" << Paging::Offset << 400;
}

void TestLocalServer::pagesMatchOneRead()
{
    QFETCH(QString, order);
    QFETCH(Paging, paging);
    QFETCH(int, pageSize);
    HttpClient client = clientFor("po");
    const QString read = QString("/rest/v1/project_records?project_id=eq.%1&collection=eq.checklist").arg(m_project)
        + (order.isEmpty() ? QString() : "&order=" + order);
    // The reference result: the query without offset, range or limit, which returns the 2,500 rows
    // in one body.
    const HttpClient::Reply whole = client.get(read);
    QCOMPARE(whole.status, 200);
    QCOMPARE(whole.json().array().size(), 2500);
    QCOMPARE(readInPages(client, read, paging, pageSize), whole.body);
    // Read again, as a client that reloads does.
    QCOMPARE(readInPages(client, read, paging, pageSize), whole.body);

    // One past the highest offset that is accepted. The error still gives the total, with a star
    // in place of the range, so a client can see where the data ends.
    const HttpClient::Reply beyond = client.get(read + QString("&offset=2501&limit=%1").arg(pageSize));
    QCOMPARE(beyond.status, 416);
    QCOMPARE(beyond.header("content-range"), "*/2500");
}

// A write between two pages moves the rows after it: the next page answers the offset as the
// data stands now.
void TestLocalServer::pageAfterAWriteMatchesOneRead()
{
    HttpClient client = clientFor("po");
    const QString read = QString("/rest/v1/project_records?project_id=eq.%1&collection=eq.checklist&order=id").arg(m_project);
    // Asks for one page of 400 at the given offset. Each call is a new request, so it answers with
    // the rows as they are then.
    const auto page = [&](int offset) { return client.get(read + QString("&offset=%1&limit=400").arg(offset)); };
    // Cuts the same 400 rows out of a full read. qMin() keeps the end inside the array when fewer
    // than 400 rows remain.
    const auto rowsOf = [](const QByteArray &body, int from) {
        const QJsonArray rows = QJsonDocument::fromJson(body).array();
        QJsonArray out;
        for (int i = from; i < qMin(from + 400, int(rows.size())); ++i)
            out.append(rows.at(i));
        return out;
    };
    // Read before any write, so that the server has served this query once by the time the data
    // changes.
    QCOMPARE(page(0).status, 200);
    // A page further on skips the rows between.
    QCOMPARE(page(800).json().array(), rowsOf(client.get(read).body, 800));

    // "c0100a" sorts after "c0100" and before "c0101", so it takes place 101 and moves each later
    // row on by one. Offset 1200 then starts at c1199, where it started at c1200 before.
    const QJsonObject early{{"project_id", m_project}, {"collection", "checklist"}, {"id", "c0100a"}, {"data", QJsonObject{{"id", "early"}, {"text", "item"}, {"done", false}, {"owner", ""}}}};
    QCOMPARE(client.send("POST", "/rest/v1/project_records", json(early)).status, 201);
    QCOMPARE(page(1200).json().array(), rowsOf(client.get(read).body, 1200));

    // Takes the extra record out again. That moves the rows back, so offset 1600 starts at c1600,
    // and it leaves later slots with the 2,500 records they count on.
    QCOMPARE(client.send("DELETE", QString("/rest/v1/project_records?project_id=eq.%1&collection=eq.checklist&id=eq.c0100a").arg(m_project)).status, 204);
    QCOMPARE(page(1600).json().array(), rowsOf(client.get(read).body, 1600));
}

// Covers the ways an insert can meet an existing key: skip it, merge into it, or fail, depending
// on the Prefer header.
void TestLocalServer::upserts()
{
    HttpClient client = clientFor("po");
    const QJsonObject placeholder{{"project_id", m_project}, {"id", "m-up"}, {"owner_id", m_ids["po"]}, {"role", "user"}, {"text", "first"}};
    // The second part asks for the written rows back, which lets the test tell a new row from a
    // skipped one by the body.
    const QList<std::pair<QByteArray, QByteArray>> ignore{{"Prefer", "resolution=ignore-duplicates, return=representation"}};
    HttpClient::Reply first = client.send("POST", "/rest/v1/chat_messages?on_conflict=project_id,id", json(placeholder), ignore);
    QCOMPARE(first.status, 201);
    QCOMPARE(first.json().array().size(), 1);
    QJsonObject again = placeholder;
    again["text"] = "second";
    // Same key, other text: nothing is inserted, so the status is 200 instead of 201 and the list
    // of written rows is empty. The next read shows that the first text was kept.
    const HttpClient::Reply ignored = client.send("POST", "/rest/v1/chat_messages?on_conflict=project_id,id", json(again), ignore);
    QCOMPARE(ignored.status, 200);
    QCOMPARE(ignored.body, "[]");
    QCOMPARE(client.get("/rest/v1/chat_messages?select=text&id=eq.m-up").body, R"([{"text":"first"}])");

    // Merge: the dev's roles change in place; the 200 says nothing was inserted.
    const QJsonObject member{{"project_id", m_project}, {"user_id", m_ids["dev"]}, {"roles", QJsonArray{"developer", "qa"}}, {"is_admin", false}};
    const HttpClient::Reply merged = client.send("POST", "/rest/v1/project_members?on_conflict=project_id,user_id", json(member),
                                                 {{"Prefer", "resolution=merge-duplicates"}});
    // The developer keeps both roles for the rest of the run, so later slots act as a person who
    // is developer and qa.
    QCOMPARE(merged.status, 200);
    QCOMPARE(client.get(QString("/rest/v1/project_members?select=roles&user_id=eq.%1&project_id=eq.%2").arg(m_ids["dev"], m_project)).body,
             R"([{"roles":["developer","qa"]}])");
    // A plain insert of the same key is a conflict.
    const HttpClient::Reply duplicate = client.send("POST", "/rest/v1/project_members", json(member));
    // Without a Prefer header an existing key isn't skipped or merged. 23505 is PostgreSQL's code
    // for a unique violation.
    QCOMPARE(duplicate.status, 409);
    QCOMPARE(duplicate.code(), "23505");
    // on_conflict has to name columns that form a unique key. The text column doesn't, so the
    // request is refused with 42P10 even though duplicates were to be ignored.
    QCOMPARE(client.send("POST", "/rest/v1/chat_messages?on_conflict=text", json(again), ignore).code(), "42P10");
}

// Works on a folder and a file of its own, which it deletes at the end, so the shared tree stays
// as initTestCase() left it.
void TestLocalServer::updateAndDelete()
{
    HttpClient client = clientFor("po");
    const QJsonArray tree{QJsonObject{{"project_id", m_project}, {"id", "tmp"}, {"name", "tmp"}, {"type", "folder"}},
                          QJsonObject{{"project_id", m_project}, {"id", "tmp-a"}, {"parent_id", "tmp"}, {"name", "a.md"}, {"type", "file"}, {"kind", "markdown"}}};
    QCOMPARE(client.send("POST", "/rest/v1/files", json(tree)).status, 201);
    QCOMPARE(client.send("POST", "/rest/v1/file_versions", json(QJsonObject{{"project_id", m_project}, {"file_id", "tmp-a"}, {"v", 1}, {"status", "draft"}, {"author", "Pat Owner"}})).status, 201);

    // Asking for the changed rows turns the answer from 204 without a body into 200 with an array,
    // even for one row.
    const HttpClient::Reply renamed = client.send("PATCH", QString("/rest/v1/files?project_id=eq.%1&id=eq.tmp-a").arg(m_project),
                                                  json(QJsonObject{{"name", "b.md"}}), {{"Prefer", "return=representation"}});
    QCOMPARE(renamed.status, 200);
    QCOMPARE(renamed.json().array().at(0).toObject().value("name").toString(), "b.md");
    // An update that matches no row isn't an error. A client that needs to know whether a row was
    // found has to ask for the rows back.
    QCOMPARE(client.send("PATCH", QString("/rest/v1/files?project_id=eq.%1&id=eq.none").arg(m_project), json(QJsonObject{{"name", "x"}})).status, 204);
    // A folder can't move into its own subtree.
    QCOMPARE(client.send("PATCH", QString("/rest/v1/files?project_id=eq.%1&id=eq.tmp").arg(m_project), json(QJsonObject{{"parent_id", "tmp"}})).status, 403);

    // Names just the folder. The file inside it and that file's version have to go with it, as the
    // two reads below check.
    QCOMPARE(client.send("DELETE", QString("/rest/v1/files?project_id=eq.%1&id=in.(tmp)").arg(m_project)).status, 204);
    // The star is the wildcard of like in a URL, so this finds the folder as well as the file.
    QCOMPARE(client.get(QString("/rest/v1/files?select=id&project_id=eq.%1&id=like.tmp*").arg(m_project)).body, "[]");
    QCOMPARE(client.get(QString("/rest/v1/file_versions?select=v&project_id=eq.%1&file_id=eq.tmp-a").arg(m_project)).body, "[]");
}

void TestLocalServer::badInput_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // A complete row that the server would accept. The cases below change one thing in it, so the
    // refusal has one cause, and its id is the one badInput() looks for afterwards.
    const QByteArray good = R"({"project_id":"$P","id":"bad","name":"bad","type":"file"})";
    QTest::newRow("malformed JSON") << QByteArray("POST") << "files" << QByteArray(R"({"project_id":)") << 400 << "PGRST102";
    QTest::newRow("scalar body") << QByteArray("POST") << "files" << QByteArray("42") << 400 << "PGRST102";
    // Misspells the name of a column, which must be refused and not quietly dropped.
    QTest::newRow("unknown column") << QByteArray("POST") << "files" << QByteArray(good).replace("\"type\"", "\"tpye\"") << 400 << "PGRST204";
    QTest::newRow("wrong type") << QByteArray("POST") << "files" << QByteArray(good).replace("\"name\":\"bad\"", "\"name\":[1]") << 400 << "22P02";
    QTest::newRow("null in a required column") << QByteArray("POST") << "files" << QByteArray(good).replace("\"name\":\"bad\"", "\"name\":null") << 400 << "23502";
    // The first row is good and the second has a number as its id. The request stands or falls as
    // a whole, so the good row must not be stored either.
    QTest::newRow("second row bad, first not kept") << QByteArray("POST") << "files"
        << ("[" + good + "," + QByteArray(good).replace("\"id\":\"bad\"", "\"id\":7") + "]") << 400 << "22P02";
    QTest::newRow("unknown table") << QByteArray("GET") << "nope" << QByteArray() << 404 << "PGRST205";
    QTest::newRow("unknown operator") << QByteArray("GET") << "files?id=regex.x" << QByteArray() << 400 << "PGRST100";
    // No request holds the server for long: at most 1,000 rows written or deleted at once.
    QByteArray rows = "[";
    // Makes 1,001 rows with distinct ids, bad0 to bad1000, so that the number of rows is the
    // reason for the refusal and not a repeated key.
    for (int i = 0; i < 1001; ++i)
        rows += (i ? "," : "") + QByteArray(good).replace("\"id\":\"bad\"", "\"id\":\"bad" + QByteArray::number(i) + "\"");
    rows += "]";
    // Renames the first row from bad0 to bad, the id that badInput() looks for. The closing quote
    // in the search text keeps the replacement away from the other ids, such as bad10.
    QTest::newRow("1,001 rows in one write") << QByteArray("POST") << "files" << rows.replace("bad0\"", "bad\"") << 400 << "PGRST124";
    // The body is one small object; the limit counts the rows that the filter matches.
    QTest::newRow("an update of 2,500 rows") << QByteArray("PATCH") << "project_records?collection=eq.checklist"
        << QByteArray(R"({"data":{}})") << 400 << "PGRST124";
    QTest::newRow("a delete of 2,500 rows") << QByteArray("DELETE") << "project_records?collection=eq.checklist" << QByteArray() << 400 << "PGRST124";
    QTest::newRow("in-list not closed") << QByteArray("GET") << "files?id=in.(a,b" << QByteArray() << 400 << "PGRST100";
    QTest::newRow("bad integer") << QByteArray("GET") << "file_versions?v=eq.two" << QByteArray() << 400 << "22P02";
    // %3B is a semicolon and %20 a space. The text after the comma is taken as one column name,
    // which no table has, and so gives 42703 for an unknown column.
    QTest::newRow("SQL in a column name") << QByteArray("GET") << "files?select=id,name%3Bdrop%20table%20files" << QByteArray() << 400 << "42703";
    // The syntax is right but no such table can be embedded, which has its own code. The broken
    // forms of select below give PGRST100.
    QTest::newRow("unknown embed") << QByteArray("GET") << "files?select=id,nope(id)" << QByteArray() << 400 << "PGRST200";
    QTest::newRow("select with an empty item") << QByteArray("GET") << "files?select=id,,name" << QByteArray() << 400 << "PGRST100";
    QTest::newRow("select ending in a comma") << QByteArray("GET") << "files?select=id,projects(id,)" << QByteArray() << 400 << "PGRST100";
    QTest::newRow("select with an unclosed embed") << QByteArray("GET") << "files?select=id,projects(id" << QByteArray() << 400 << "PGRST100";
    QTest::newRow("select with a stray parenthesis") << QByteArray("GET") << "files?select=id)" << QByteArray() << 400 << "PGRST100";
    QTest::newRow("select with text after an embed") << QByteArray("GET") << "files?select=projects(id)name" << QByteArray() << 400 << "PGRST100";
    QTest::newRow("select with a nameless embed") << QByteArray("GET") << "files?select=(id)" << QByteArray() << 400 << "PGRST100";
    QTest::newRow("select with * twice") << QByteArray("GET") << "files?select=*,*" << QByteArray() << 400 << "PGRST100";
    // 11 MiB of spaces. They aren't valid JSON either, so a 413 instead of a 400 shows that the
    // size is judged before the content.
    QTest::newRow("oversized body") << QByteArray("POST") << "files" << QByteArray(11 * 1024 * 1024, ' ') << 413 << "54000";
    QTest::newRow("unknown function") << QByteArray("POST") << "rpc/drop_all" << QByteArray("{}") << 404 << "PGRST202";
}

// Sends one bad request per row and then checks that nothing was stored and that the server still
// answers.
void TestLocalServer::badInput()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    HttpClient client = clientFor("po");
    const HttpClient::Reply reply = client.send(method, "/rest/v1/" + path, QByteArray(body).replace("$P", m_project.toUtf8()));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.code(), code);
    QVERIFY(!reply.message().isEmpty());
    // Any row that got through would have the id "bad", so an empty list shows that the refused
    // write left nothing behind.
    QCOMPARE(client.get(QString("/rest/v1/files?select=id&id=eq.bad")).body, "[]");
    QCOMPARE(client.get(QString("/rest/v1/projects?select=key&id=eq.%1").arg(m_project)).status, 200);
}

// Each row brings a second query and the body it must still give after the request. In path and
// body, $P is the project and $po a user id; the second query gets no replacement, so it must not
// contain either.
void TestLocalServer::hostileRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code"); // empty for a success
    QTest::addColumn<QString>("check"); // a query that must answer as before
    QTest::addColumn<QString>("unchanged");
    // Headers are written as one text each, "Name: value", and hostileRequests() splits them at
    // the first colon and space.
    const QStringList single{"Accept: application/vnd.pgrst.object+json", "Prefer: return=representation"};
    const QStringList singleMinimal{"Accept: application/vnd.pgrst.object+json"};
    // The check for rows that have nothing more specific to look at: the folder must still be
    // there under its name.
    const QString docs = "files?select=name&id=eq.docs", docsName = R"([{"name":"docs"}])";
    // Finds files that took the new name from the updates below. None may be left once the write
    // is rolled back.
    const QString renamed = "files?select=id&name=eq.x";

    // One object asked for, zero or several rows written: 406, and the write rolled back.
    QTest::newRow("single update of no row") << QByteArray("PATCH") << "files?project_id=eq.$P&id=eq.nothing" << single
        << QByteArray(R"({"name":"x"})") << 406 << "PGRST116" << renamed << "[]";
    QTest::newRow("single update of two rows") << QByteArray("PATCH") << "files?project_id=eq.$P&id=in.(docs,brief)" << single
        << QByteArray(R"({"name":"x"})") << 406 << "PGRST116" << renamed << "[]";
    // The rows aren't asked for here, yet the limit to one object still holds. The server has to
    // count written rows even when it won't send them.
    QTest::newRow("single minimal update of two rows") << QByteArray("PATCH") << "files?project_id=eq.$P&id=in.(docs,brief)"
        << singleMinimal << QByteArray(R"({"name":"x"})") << 406 << "PGRST116" << renamed << "[]";
    QTest::newRow("single delete of no row") << QByteArray("DELETE") << "files?project_id=eq.$P&id=eq.nothing" << single
        << QByteArray() << 406 << "PGRST116" << docs << docsName;
    QTest::newRow("single delete of two rows") << QByteArray("DELETE") << "files?project_id=eq.$P&id=in.(brief,s1)" << singleMinimal
        << QByteArray() << 406 << "PGRST116" << "files?select=id&id=in.(brief,s1)&order=id" << R"([{"id":"brief"},{"id":"s1"}])";
    QTest::newRow("single insert of no row") << QByteArray("POST") << "files" << single << QByteArray("[]") << 406 << "PGRST116"
        << docs << docsName;
    // The message exists, so ignoring duplicates writes no row. Zero rows is not one object, and
    // the request fails with the old text in place.
    QTest::newRow("single upsert keeping an existing row") << QByteArray("POST") << "chat_messages?on_conflict=project_id,id"
        << QStringList{"Accept: application/vnd.pgrst.object+json", "Prefer: resolution=ignore-duplicates,return=representation"}
        << QByteArray(R"({"project_id":"$P","id":"m-po","owner_id":"$po","role":"user","text":"again"})") << 406 << "PGRST116"
        << "chat_messages?select=text&id=eq.m-po" << R"([{"text":"hi from po"}])";
    // The counterpart that succeeds. It writes the name the folder already has, so the check below
    // is the same as for the refused rows.
    QTest::newRow("single update of one row") << QByteArray("PATCH") << "files?project_id=eq.$P&id=eq.docs" << single
        << QByteArray(R"({"name":"docs"})") << 200 << "" << docs << docsName;

    // Nested selects: deep enough for any real query, refused beyond.
    QTest::newRow("select 3 embeds deep") << QByteArray("GET") << "workspaces?select=id,projects(id,files(id,file_versions(v)))"
        << QStringList() << QByteArray() << 200 << "" << docs << docsName;
    // Counts the embeds inside one another: projects, files, projects, files. Three are accepted
    // above and the fourth is one too many, although each step is a valid relation.
    QTest::newRow("select 4 embeds deep") << QByteArray("GET") << "files?select=id,projects(id,files(id,projects(id,files(id))))"
        << QStringList() << QByteArray() << 400 << "PGRST100" << docs << docsName;
    // The parentheses balance, so the text is well formed apart from its depth. The expected
    // PGRST100 differs from the PGRST200 that an unknown embed gets at a shallow level.
    QTest::newRow("select 2500 embeds deep") << QByteArray("GET") << "files?select=" + QString("a(").repeated(2500) + "id" + QString(")").repeated(2500)
        << QStringList() << QByteArray() << 400 << "PGRST100" << docs << docsName;

    // Lists and bound values are capped.
    QTest::newRow("in-list of 1000 values") << QByteArray("GET") << "files?select=id&id=" + inList(1000) << QStringList()
        << QByteArray() << 200 << "" << docs << docsName;
    QTest::newRow("in-list of 1001 values") << QByteArray("GET") << "files?select=id&id=" + inList(1001) << QStringList()
        << QByteArray() << 400 << "PGRST100" << docs << docsName;
    // Neither list reaches the limit: 500 and 501 values. Together they make 1,001, so the cap
    // applies to the request and not to a single list.
    QTest::newRow("1001 values over two filters") << QByteArray("GET") << "files?select=id&id=" + inList(500) + "&name=" + inList(501, 500)
        << QStringList() << QByteArray() << 400 << "PGRST100" << docs << docsName;
    QTest::newRow("select of 64 items") << QByteArray("GET") << "files?select=" + repeated("id", 64) << QStringList()
        << QByteArray() << 400 << "PGRST100" << docs << docsName;
    // These filters carry no values to bind, so the number of filters has to have a limit of its
    // own.
    QTest::newRow("41 filters") << QByteArray("GET") << "files?select=id&" + QStringList(41, "id=not.is.null").join(u'&')
        << QStringList() << QByteArray() << 400 << "PGRST100" << docs << docsName;
    QTest::newRow("order of 2001 terms") << QByteArray("GET") << "files?select=id&order=" + repeated("id", 2001) << QStringList()
        << QByteArray() << 400 << "PGRST100" << docs << docsName;

    // JSON paths on a column that holds no JSON; ranges backwards or to the end of the numbers.
    QTest::newRow("->> on a text column in the select") << QByteArray("GET") << "files?select=x:name-%3E%3Ea" << QStringList()
        << QByteArray() << 400 << "42883" << docs << docsName;
    QTest::newRow("-> on a text column in the select") << QByteArray("GET") << "files?select=name-%3Ea" << QStringList()
        << QByteArray() << 400 << "42883" << docs << docsName;
    QTest::newRow("->> on a text column in a filter") << QByteArray("GET") << "files?select=id&name-%3E%3Ea=eq.x" << QStringList()
        << QByteArray() << 400 << "42883" << docs << docsName;
    QTest::newRow("range ending before it starts") << QByteArray("GET") << "files?select=id" << QStringList{"Range: 2-1"}
        << QByteArray() << 416 << "PGRST103" << docs << docsName;
    // The end is the largest signed 64-bit integer. The number of rows asked for, last minus first
    // plus one, doesn't fit in that type, so the server has to limit it without overflowing and
    // return the rows there are.
    QTest::newRow("range to the largest number") << QByteArray("GET") << "files?select=id" << QStringList{"Range: 0-9223372036854775807"}
        << QByteArray() << 200 << "" << docs << docsName;

    // A key written twice would be read one way by the rules and another by the database.
    QTest::newRow("duplicate key in a row") << QByteArray("POST") << "files" << QStringList()
        << QByteArray(R"({"project_id":"$P","id":"dup","name":"a","type":"file","name":"b"})") << 400 << "PGRST102"
        << "files?select=id&id=eq.dup" << "[]";
    QTest::newRow("duplicate key written with an escape") << QByteArray("POST") << "files" << QStringList()
        << QByteArray(R"([{"project_id":"$P","id":"dup","name":"a","type":"file","\u0069d":"dup2"}])") << 400 << "PGRST102"
        << "files?select=id&id=in.(dup,dup2)" << "[]";
    // The repeated key is inside the value of a column, so the search has to go into nested
    // objects too.
    QTest::newRow("duplicate key inside a JSON column") << QByteArray("POST") << "project_records" << QStringList()
        << QByteArray(R"({"project_id":"$P","collection":"risk","id":"dup","data":{"id":"dup","title":"a","title":"b"}})") << 400
        << "PGRST102" << "project_records?select=id&id=eq.dup" << "[]";
    QTest::newRow("duplicate key in an update") << QByteArray("PATCH") << "files?project_id=eq.$P&id=eq.docs" << QStringList()
        << QByteArray(R"({"name":"x","name":"docs"})") << 400 << "PGRST102" << docs << docsName;
    QTest::newRow("duplicate key in a function's arguments") << QByteArray("POST") << "rpc/create_workspace" << QStringList()
        << QByteArray(R"({"ws_name":"Dup","join_by_domain":false,"ws_name":"Dup 2"})") << 400 << "PGRST102"
        << "workspaces?select=id&name=like.Dup*" << "[]";
}

// Sends the request with its headers, then runs the row's second query to show that refused writes
// changed nothing.
void TestLocalServer::hostileRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QStringList, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, check);
    QFETCH(QString, unchanged);
    QList<std::pair<QByteArray, QByteArray>> extra;
    for (const QString &header : std::as_const(headers))
        extra.append({header.section(": ", 0, 0).toUtf8(), header.section(": ", 1).toUtf8()});
    HttpClient client = clientFor("po");
    // The two placeholders differ in case and replace() respects case, so filling in $P leaves $po
    // alone.
    const HttpClient::Reply reply = client.send(method, "/rest/v1/" + QString(path).replace("$P", m_project),
                                                QByteArray(body).replace("$P", m_project.toUtf8()).replace("$po", m_ids["po"].toUtf8()), extra);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.code(), code);
    if (status >= 400)
        QVERIFY(!reply.message().isEmpty());
    // Runs after successful rows too, which is why those are chosen so that they leave the checked
    // data as it was.
    QCOMPARE(QString::fromUtf8(client.get("/rest/v1/" + check).body), unchanged);
    QCOMPARE(client.get("/rest/v1/projects?select=key&id=eq." + m_project).body, R"([{"key":"SH"}])");
}

void TestLocalServer::upsertsHideUnreadableRows_data()
{
    QTest::addColumn<QByteArray>("resolution");
    QTest::newRow("ignore duplicates") << QByteArray("resolution=ignore-duplicates");
    QTest::newRow("merge duplicates") << QByteArray("resolution=merge-duplicates");
}

void TestLocalServer::upsertsHideUnreadableRows()
{
    // An upsert into a project the caller can't read answers the same whether the row exists or not.
    QFETCH(QByteArray, resolution);
    // insertRow() and rowJson() take a table description. It is looked up by name and
    // dereferenced, so the name has to be one the schema knows.
    const Table &files = *Schema::instance().table("files");
    // Planted in the database directly, because this person can't write to that project. The test
    // runs once per row of its table, so the file is added just the first time.
    if (m_server.database().rowJson(files, {{"project_id", m_otherProject}, {"id", "secret"}}).isEmpty())
        m_server.database().insertRow(files, {{"project_id", m_otherProject}, {"id", "secret"}, {"name", "secret"}, {"type", "file"}});
    HttpClient po = clientFor("po");
    const auto upsert = [&](const QString &id) {
        const QJsonObject row{{"project_id", m_otherProject}, {"id", id}, {"name", "mine"}, {"type", "file"}};
        return po.send("POST", "/rest/v1/files?on_conflict=project_id,id", json(row), {{"Prefer", resolution}});
    };
    // The two requests differ only in the id, one that exists and one that doesn't.
    const HttpClient::Reply existing = upsert("secret"), absent = upsert("absent");
    QCOMPARE(existing.status, 403);
    QCOMPARE(existing.status, absent.status);
    // Compares the whole body, since a different message or detail would give the existing row
    // away even with the same status.
    QCOMPARE(existing.body, absent.body);
    // Confirms that the merge variant didn't write its own name, "mine", into the hidden row
    // before being refused.
    QCOMPARE(m_server.database().scalar("SELECT name FROM files WHERE id = 'secret'").toString(), "secret");
}

// Walks through one workspace from creation to invitation, joining by domain and accepting the
// invite. Each step uses the workspace id or the token from an earlier one.
void TestLocalServer::rpc()
{
    HttpClient po = clientFor("po");
    // The name has spaces on both sides and is stored as "Labs". The domain isn't sent; it is
    // taken from the caller's own address.
    const HttpClient::Reply created = po.send("POST", "/rest/v1/rpc/create_workspace", R"({"ws_name":"  Labs ","join_by_domain":true})");
    QCOMPARE(created.status, 200);
    // The function returns a bare JSON string, while QJsonDocument reads an object or array at the
    // top level. The brackets make an array of one out of it.
    const QString workspace = QJsonDocument::fromJson("[" + created.body + "]").array().at(0).toString();
    QVERIFY(!workspace.isEmpty());
    QCOMPARE(po.get("/rest/v1/workspaces?select=name,allowed_domain&id=eq." + workspace).body, R"([{"name":"Labs","allowed_domain":"acme.test"}])");
    // A name of spaces is empty once trimmed, so it is refused like a missing one.
    const HttpClient::Reply unnamed = po.send("POST", "/rest/v1/rpc/create_workspace", R"({"ws_name":"  ","join_by_domain":false})");
    QCOMPARE(unnamed.status, 400);
    QCOMPARE(unnamed.code(), "P0001");
    QCOMPARE(unnamed.message(), "Give the workspace a name.");

    // Sends three addresses and gets two rows: the malformed one is left out, and the caller's own
    // address is reported as "member" because they already belong to the workspace. The rest of
    // the call isn't affected.
    const HttpClient::Reply invited = po.send("POST", "/rest/v1/rpc/invite_people",
                                              json(QJsonObject{{"w", workspace}, {"emails", QJsonArray{"new@else.test", "bad address", "po@acme.test"}}, {"member_role", "member"}}));
    QCOMPARE(invited.status, 200);
    const QJsonArray rows = invited.json().array();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].toObject().value("status").toString(), "invited");
    QCOMPARE(rows[1].toObject().value("status").toString(), "member");
    const QString token = rows[0].toObject().value("token").toString();
    QVERIFY(token.size() >= 32);

    // The outsider isn't in this workspace yet, so they can't invite people to it, but with the
    // token they can see its name.
    HttpClient outsider = clientFor("outsider");
    QCOMPARE(outsider.send("POST", "/rest/v1/rpc/invite_people", json(QJsonObject{{"w", workspace}, {"emails", QJsonArray{"x@y.test"}}})).code(), "P0001");
    QCOMPARE(outsider.send("POST", "/rest/v1/rpc/invite_preview", json(QJsonObject{{"invite_token", token}})).json().array().at(0).toObject().value("workspace_name").toString(), "Labs");
    // The domain admits the outsider (same address domain); joining twice is a no-op.
    QCOMPARE(outsider.send("POST", "/rest/v1/rpc/joinable_workspaces", "{}").json().array().at(0).toObject().value("via").toString(), "domain");
    QCOMPARE(outsider.send("POST", "/rest/v1/rpc/join_workspace", json(QJsonObject{{"w", workspace}})).status, 204);
    QCOMPARE(outsider.send("POST", "/rest/v1/rpc/join_workspace", json(QJsonObject{{"w", workspace}})).status, 204);
    // The invite was made for another address. Whoever holds the token can accept it, even someone
    // who has already joined through the domain.
    const HttpClient::Reply accepted = outsider.send("POST", "/rest/v1/rpc/accept_invite", json(QJsonObject{{"invite_token", token}}));
    QCOMPARE(accepted.status, 200);
    QCOMPARE(accepted.body, "\"" + workspace.toUtf8() + "\"");
    // The outsider's acceptance used the invite up, so the same token fails for the next person.
    // That message differs from the one for a token that was never issued.
    QCOMPARE(clientFor("dev").send("POST", "/rest/v1/rpc/accept_invite", json(QJsonObject{{"invite_token", token}})).message(), "This invite has been used already.");
    QCOMPARE(po.send("POST", "/rest/v1/rpc/accept_invite", json(QJsonObject{{"invite_token", "nope"}})).message(), "This invite link doesn't work any more.");
}

// Rows that a person may not read are left out of the result; they don't cause an error. That is
// why reads() expects 200 throughout, with an empty list where nothing is visible.
void TestLocalServer::reads_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("another workspace's project") << "po" << "projects?select=key&order=key" << R"([{"key":"SH"}])";
    QTest::newRow("outsider sees only theirs") << "outsider" << "projects?select=key" << R"([{"key":"SE"}])";
    QTest::newRow("outsider reads no files") << "outsider" << "files?select=id&project_id=eq.$P" << "[]";
    QTest::newRow("own chat only") << "dev" << "chat_messages?select=id&project_id=eq.$P" << R"([{"id":"m-dev"}])";
    // There are two counters in this project, so one row in the answer shows that the other was
    // filtered out without being asked to.
    QTest::newRow("own counters only") << "dev" << "chat_reads?select=unread&project_id=eq.$P" << R"([{"unread":0}])";
    QTest::newRow("someone else's counter by id") << "dev" << "chat_reads?select=unread&user_id=eq.$po" << "[]";
    // An empty name gives a client with the anon key and no token.
    QTest::newRow("no token reads nothing") << "" << "projects?select=key" << "[]";
    // The project has messages from two people. The rule for reading messages applies inside an
    // embed as well, so the developer sees one.
    QTest::newRow("embed follows the rules") << "dev" << "projects?select=key,chat_messages(id)&id=eq.$P" << R"([{"key":"SH","chat_messages":[{"id":"m-dev"}]}])";
}

void TestLocalServer::reads()
{
    QFETCH(QString, who);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    HttpClient client = clientFor(who);
    const HttpClient::Reply reply = client.get("/rest/v1/" + QString(query).replace("$P", m_project).replace("$po", m_ids["po"]));
    QCOMPARE(reply.status, 200);
    QCOMPARE(QString::fromUtf8(reply.body), expected);
}

// Each row is a write by one person and a query run afterwards by another, the checker, who has to
// be someone allowed to see the row in question.
void TestLocalServer::refusedWrites_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("checker");
    QTest::addColumn<QString>("check"); // a query that must still answer as before
    QTest::addColumn<QString>("unchanged");

    QTest::newRow("stakeholder approves a draft") << "stakeholder" << QByteArray("PATCH")
        << "file_versions?project_id=eq.$P&file_id=eq.brief&v=eq.2&status=eq.draft" << R"({"status":"approved","date":"2026-03-05"})" << 403 << QString("po")
        << "file_versions?select=status&file_id=eq.brief&v=eq.2" << R"([{"status":"draft"}])";
    QTest::newRow("developer approves a brief") << "dev" << QByteArray("PATCH")
        << "file_versions?project_id=eq.$P&file_id=eq.brief&v=eq.2" << R"({"status":"approved"})" << 403 << QString("po")
        << "file_versions?select=status&file_id=eq.brief&v=eq.2" << R"([{"status":"draft"}])";
    QTest::newRow("approved text rewritten") << "po" << QByteArray("PATCH")
        << "file_versions?project_id=eq.$P&file_id=eq.brief&v=eq.1" << R"({"content":"# Changed"})" << 403 << QString("po")
        << "file_versions?select=content&file_id=eq.brief&v=eq.1" << R"([{"content":"# Brief"}])";
    QTest::newRow("stakeholder adds a file") << "stakeholder" << QByteArray("POST") << "files"
        << R"({"project_id":"$P","id":"x","name":"x","type":"file"})" << 403 << QString("po") << "files?select=id&id=eq.x" << "[]";
    // The stakeholder owns this story and may move it to another status, as serverWrittenIds()
    // does. Owning it doesn't extend to its name.
    QTest::newRow("stakeholder renames their story") << "stakeholder" << QByteArray("PATCH") << "files?project_id=eq.$P&id=eq.s1"
        << R"({"name":"mine"})" << 403 << QString("po") << "files?select=name&id=eq.s1" << R"([{"name":"SH-1.story"}])";
    QTest::newRow("forged chat owner") << "dev" << QByteArray("POST") << "chat_messages"
        << R"({"project_id":"$P","id":"forged","owner_id":"$po","role":"user","text":"as po"})" << 403 << QString("po") << "chat_messages?select=id&id=eq.forged" << "[]";
    // The owner is right this time, $dev being the caller; the role is what gets refused. Clients
    // may write messages as "user" only for themselves.
    QTest::newRow("assistant text from a client") << "dev" << QByteArray("POST") << "chat_messages"
        << R"({"project_id":"$P","id":"fake","owner_id":"$dev","role":"assistant","text":"I am the agent"})" << 403 << QString("po") << "chat_messages?select=id&id=eq.fake" << "[]";
    QTest::newRow("forged counter") << "dev" << QByteArray("POST") << "chat_reads?on_conflict=project_id,user_id"
        << R"({"project_id":"$P","user_id":"$po","unread":0})" << 403 << QString("po") << "chat_reads?select=unread&user_id=eq.$po" << R"([{"unread":0}])";
    QTest::newRow("activity under another name") << "dev" << QByteArray("POST") << "project_records"
        << R"({"project_id":"$P","collection":"activity","id":"a1","data":{"id":"a1","who":"Pat Owner","text":"x","at":1}})" << 403 << QString("po")
        << "project_records?select=id&id=eq.a1" << "[]";
    QTest::newRow("write into another workspace's project") << "po" << QByteArray("POST") << "files"
        << R"({"project_id":"$Q","id":"x","name":"x","type":"file"})" << 403 << QString("po") << "files?select=id&id=eq.x" << "[]";
    // The filter matches nothing that this person can see, so the answer is 204, as for an update
    // without a match, and not a refusal.
    QTest::newRow("update another workspace's project is skipped") << "po" << QByteArray("PATCH") << "projects?id=eq.$Q"
        << R"({"name":"Mine"})" << 204 << QString("po") << "projects?select=name&id=eq.$P" << R"([{"name":"Shop"}])";
    QTest::newRow("facts from a non-planner") << "dev" << QByteArray("PATCH") << "projects?id=eq.$P"
        << R"({"facts":{"sprints":[]}})" << 403 << QString("po") << "projects?select=facts&id=eq.$P" << R"([{"facts":{}}])";
    // The developer can read this message but not change it. The update passes over the row and
    // answers 204, so just the check shows that nothing happened.
    QTest::newRow("a chat message edited") << "dev" << QByteArray("PATCH") << "chat_messages?id=eq.m-dev"
        << R"({"text":"rewritten"})" << 204 << QString("dev") << "chat_messages?select=text&id=eq.m-dev" << R"([{"text":"hi from dev"}])";
    // Checked by the developer, because nobody else can read this counter.
    QTest::newRow("unread raised") << "dev" << QByteArray("PATCH") << "chat_reads?user_id=eq.$dev"
        << R"({"unread":5})" << 403 << QString("dev") << "chat_reads?select=unread&user_id=eq.$dev" << R"([{"unread":0}])";
    // Nobody is signed in, so the status is 401 instead of 403, though the error code is the same
    // as for the other refusals.
    QTest::newRow("anonymous insert") << "" << QByteArray("POST") << "files"
        << R"({"project_id":"$P","id":"x","name":"x","type":"file"})" << 401 << QString("po") << "files?select=id&id=eq.x" << "[]";
}

void TestLocalServer::refusedWrites()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, checker);
    QFETCH(QString, check);
    QFETCH(QString, unchanged);
    // Takes the text by value because replace() changes the string it is called on. Case counts in
    // the search, so $P and $po don't get mixed up.
    const auto fill = [&](QString text) {
        return text.replace("$P", m_project).replace("$Q", m_otherProject).replace("$po", m_ids["po"]).replace("$dev", m_ids["dev"]);
    };
    HttpClient client = clientFor(who);
    const HttpClient::Reply reply = client.send(method, "/rest/v1/" + fill(path), fill(body).toUtf8());
    QCOMPARE(reply.status, status);
    // Rows expecting 204 were skipped and not refused, so they have no error code. For them the
    // comparison at the end is the real test.
    if (status >= 400) {
        QCOMPARE(reply.code(), "42501");
        QVERIFY(!reply.message().isEmpty());
    }
    // Reads as the checker and not as the writer, who in some rows may not see the data at all.
    QCOMPARE(QString::fromUtf8(clientFor(checker).get("/rest/v1/" + fill(check)).body), unchanged);
}

void TestLocalServer::serverWrittenIds()
{
    // written_by comes from the caller, not the body; the owner may move their story.
    HttpClient dev = clientFor("dev");
    // Claims that someone else wrote the record. The insert is accepted, but the stored writer
    // must be the developer who sent it.
    const QJsonObject record{{"project_id", m_project}, {"collection", "risk"}, {"id", "r1"}, {"written_by", m_ids["po"]},
                             {"data", QJsonObject{{"id", "r1"}, {"title", "Late"}, {"severity", "high"}, {"source", "team"}}}};
    QCOMPARE(dev.send("POST", "/rest/v1/project_records", json(record)).status, 201);
    QCOMPARE(dev.get("/rest/v1/project_records?select=written_by&id=eq.r1").json().array().at(0).toObject().value("written_by").toString(), m_ids["dev"]);

    HttpClient stakeholder = clientFor("stakeholder");
    // Repeats the story as it was and changes the status alone, because the PATCH replaces the
    // whole column.
    const QJsonObject moved{{"story", QJsonObject{{"key", "SH-1"}, {"status", "in_progress"}, {"owner", m_ids["stakeholder"]}, {"points", 3}, {"sprint", 4.0}}}};
    QCOMPARE(stakeholder.send("PATCH", QString("/rest/v1/files?project_id=eq.%1&id=eq.s1").arg(m_project), json(moved)).status, 204);
    QCOMPARE(dev.get("/rest/v1/files?select=status:story-%3E%3Estatus&id=eq.s1").body, R"([{"status":"in_progress"}])");

    // The planner's facts write keeps keys planners don't own.
    m_server.database().exec("UPDATE projects SET facts = ? WHERE id = ?", {R"({"questions":[{"id":"q1"}],"sprints":[]})", m_project});
    HttpClient po = clientFor("po");
    // Sends both keys: the sprints are taken over, while the empty list of questions is ignored
    // and the stored question stays. The database update just before put that question there, so
    // that there is something to lose.
    QCOMPARE(po.send("PATCH", "/rest/v1/projects?id=eq." + m_project, R"({"facts":{"sprints":[{"number":1}],"questions":[]}})").status, 204);
    QCOMPARE(po.get("/rest/v1/projects?select=facts&id=eq." + m_project).json().array().at(0).toObject().value("facts").toObject(),
             QJsonObject({{"questions", QJsonArray{QJsonObject{{"id", "q1"}}}}, {"sprints", QJsonArray{QJsonObject{{"number", 1}}}}}));
}

// The same outcome is expected whether the person deletes their own membership or an admin does
// it.
void TestLocalServer::leavingWorkspaceLeavesItsProjects_data()
{
    QTest::addColumn<bool>("byAdmin");
    QTest::addRow("leaves") << false;
    QTest::addRow("removed by an admin") << true;
}

// Deleting a workspace membership must also end the memberships in that workspace's projects,
// announce each removal, and leave projects of other workspaces alone.
void TestLocalServer::leavingWorkspaceLeavesItsProjects()
{
    QFETCH(bool, byAdmin);
    // The flag becomes 0 or 1 in the text, which gives each run its own address and, further down,
    // its own project. Both runs share one server, so equal names could clash.
    const QString email = QStringLiteral("leaver-%1@acme.test").arg(byAdmin);
    const QString leaver = m_server.createUser(email, password);
    m_server.database().insertRow(*Schema::instance().table("workspace_members"),
                                  {{"workspace_id", m_workspace}, {"user_id", leaver}, {"role", "member"}});
    const QString second = m_server.createProject(m_workspace, QStringLiteral("Second %1").arg(byAdmin), QStringLiteral("S%1").arg(byAdmin));
    // Two projects of the workspace to be left, and one of the other workspace as the control that
    // must survive.
    for (const QString &project : {m_project, second, m_otherProject})
        m_server.addProjectMember(project, leaver, {"developer"});

    HttpClient client(m_server.url(), m_server.anonKey());
    if (byAdmin)
        client = clientFor("po");
    else
        QCOMPARE(client.signIn(email, password).status, 200);
    // Created after the setup, so it records the changes caused by the DELETE and not the inserts
    // before it.
    QSignalSpy changes(&m_server.database(), &Database::changed);
    const QString path = QStringLiteral("/rest/v1/workspace_members?workspace_id=eq.%1&user_id=eq.%2").arg(m_workspace, leaver);
    QCOMPARE(client.send("DELETE", path).status, 204);

    QStringList announced;
    // Of the signal's arguments, the first is the table, the second the operation and the fourth
    // the old row. A workspace membership has no project_id, so its text ends in a space, as in
    // the expected list.
    for (const QList<QVariant> &change : std::as_const(changes)) {
        const QJsonObject old = change.at(3).toJsonObject();
        announced.append(change.at(0).toString() + u' ' + change.at(1).toString() + u' ' + old.value("project_id").toString());
    }
    // Both lists are sorted because the order in which the removals are announced isn't part of
    // what is tested.
    announced.sort();
    QStringList expected{"project_members DELETE " + m_project, "project_members DELETE " + second, "workspace_members DELETE "};
    expected.sort();
    QCOMPARE(announced, expected);
    // A project of another workspace is kept.
    QCOMPARE(m_server.database().scalar("SELECT group_concat(project_id) FROM project_members WHERE user_id = ?", {leaver}).toString(),
             m_otherProject);
}

// Fills an empty server with the demo data and reads it back as several of its people. It has its
// own directory and server, so the rows from the other slots don't affect the counts.
void TestLocalServer::demoSeed()
{
    QTemporaryDir dir;
    LocalServer server;
    server.start(dir.path(), 0);
    // Returns pairs of sign-in address and password. The test picks people by position, the first,
    // the third and the last, so the order of this list matters.
    const auto accounts = DemoSeed::run(server);
    QCOMPARE(accounts.size(), 10);
    QVERIFY(DemoSeed::run(server).isEmpty()); // never twice
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QCOMPARE(QFile::permissions(dir.filePath("demo-passwords")) & others, QFileDevice::Permissions());

    HttpClient po(server.url(), server.anonKey());
    QCOMPARE(po.signIn(accounts.first().first, accounts.first().second).status, 200);
    QCOMPARE(po.get("/rest/v1/projects?select=key&order=key").body, R"([{"key":"FN"},{"key":"SS"},{"key":"VD"}])");
    const QJsonObject profile = po.get("/rest/v1/profiles?select=title&limit=1").json().array().at(0).toObject();
    QVERIFY(!profile.value("title").toString().isEmpty());
    QCOMPARE(po.get("/rest/v1/files?select=id&story=not.is.null").json().array().size(), 16); // 13 stories, 3 epics
    // Comments name their author's role as the app writes it: a label, not a role's wire value.
    QStringList commentRoles;
    // Newest first, so the list of roles below also fixes the order in which the comments were
    // made.
    for (const QJsonValue &row : po.get("/rest/v1/project_records?select=data&collection=eq.comment&order=at.desc").json().array())
        commentRoles.append(row.toObject().value("data").toObject().value("role").toString());
    QCOMPARE(commentRoles, (QStringList{"Designer", "Product owner", "Developer", "Client stakeholder"}));
    const QJsonObject facts = po.get("/rest/v1/projects?select=facts&key=eq.VD").json().array().at(0).toObject().value("facts").toObject();
    QCOMPARE(facts.value("sprint").toObject().value("number").toInt(), 4);
    QVERIFY(facts.value("nextMilestone").toObject().contains("label"));

    // Stored images decode as PNGs: the public avatars and the design image behind its blob key.
    const QJsonArray avatars = po.get("/rest/v1/profiles?select=avatar_path&avatar_path=not.is.null").json().array();
    QCOMPARE(avatars.size(), 3);
    for (const QJsonValue &avatar : avatars) {
        // The stored path is relative to the public avatars folder. The image files themselves
        // have to be there, not just the rows that point to them.
        const auto image = po.get("/storage/v1/object/public/avatars/" + avatar.toObject().value("avatar_path").toString());
        QCOMPARE(image.header("Content-Type"), "image/png");
        QCOMPARE(QImage::fromData(image.body, "PNG").size(), QSize(64, 64));
    }
    // The team's connections, oldest first; the designer's own one is theirs alone.
    const QByteArray teamConnections = R"json([{"name":"GitHub (demo seed)","status":"connected"},)json"
                                       R"json({"name":"Jira & Confluence (demo seed)","status":"unreachable"}])json";
    // The expected text above uses a raw string with the delimiter json, because it contains a
    // closing parenthesis followed by a quote, which would end a plain raw string early.
    QCOMPARE(po.get("/rest/v1/project_connectors?select=name,status&order=created_at.asc").body, teamConnections);
    // Coding is on over the GitHub connection, with a session in each state a member meets;
    // the open draft's address is a page of this server that says it is seed data.
    const QJsonObject coding = po.get("/rest/v1/project_code?select=enabled,repo,box_state").json().array().at(0).toObject();
    QCOMPARE(coding, (QJsonObject{{"enabled", true}, {"repo", "vantoly-demo/shop"}, {"box_state", "off"}}));
    // Ordered by status, which puts the sessions in alphabetical order and makes the positions
    // used below predictable.
    const QJsonArray sessions = po.get("/rest/v1/code_sessions?select=status,pr_url&order=status").json().array();
    QStringList statuses;
    for (const QJsonValue &session : sessions)
        statuses.append(session.toObject().value("status").toString());
    QCOMPARE(statuses, (QStringList{"asking", "failed", "merged", "pr_open", "working"}));
    // Position 3 is the session with status pr_open, after asking, failed and merged.
    const QUrl draft(sessions.at(3).toObject().value("pr_url").toString());
    QCOMPARE(draft.host(), server.url().host());
    // The client has no token, so the page must open for someone who isn't signed in. Only the
    // path is used, since the client already has the server's address.
    const auto draftPage = HttpClient(server.url(), server.anonKey()).get(draft.path());
    QCOMPARE(draftPage.status, 200);
    QVERIFY(draftPage.body.contains("seed data"));
    const QJsonArray blobs = po.get("/rest/v1/files?select=name,body&kind=eq.blob").json().array();
    QCOMPARE(blobs.size(), 1);
    const QJsonObject sketch = blobs.at(0).toObject().value("body").toObject();
    const auto design = po.get("/storage/v1/object/project-files/" + sketch.value("blobKey").toString());
    QCOMPARE(design.status, 200);
    // The size recorded in the file's row has to equal the number of bytes served. toInteger()
    // reads it as a 64-bit number, the type that size() returns.
    QCOMPARE(design.body.size(), sketch.value("size").toInteger());
    QVERIFY(!QImage::fromData(design.body, "PNG").isNull());
    // These kinds keep their content in the row itself: csv and text under "text", pdf under
    // "pages". The kind is passed along so that a failure names it.
    for (const QString kind : {"csv", "text", "pdf"}) {
        const QJsonObject body = po.get("/rest/v1/files?select=body&kind=eq." + kind).json().array().at(0).toObject().value("body").toObject();
        QVERIFY2(body.contains(kind == "pdf" ? "pages" : "text"), qPrintable(kind));
    }
    const QJsonObject landing = po.get("/rest/v1/files?select=body&name=eq.landing.html").json().array().at(0).toObject();
    QVERIFY(landing.value("body").toObject().value("text").toString().contains("<h1>"));
    const QString guide = po.get("/rest/v1/file_versions?select=content&file_id=eq.style").json().array().at(0).toObject().value("content").toString();
    // One sample per kind of block: heading, quote, code fence, indented code, rule, table, ticked
    // task, third item of a numbered list and raw HTML. The leading line break makes sure that
    // each stands at the start of a line.
    for (const char *block : {"\n## ", "\n> ", "\n```", "\n    ", "\n---\n", "\n| ", "\n- [x] ", "\n3. ", "\n<div"})
        QVERIFY2(guide.contains(QLatin1String(block)), block);
    // Switches to the third account, whose upload is still at "ask". Its stored file must be
    // readable and have the recorded size.
    HttpClient ba(server.url(), server.anonKey());
    QCOMPARE(ba.signIn(accounts.at(2).first, accounts.at(2).second).status, 200);
    const QJsonObject upload = ba.get("/rest/v1/project_records?select=data&collection=eq.upload").json().array().at(0).toObject().value("data").toObject();
    QCOMPARE(upload.value("status").toString(), "ask");
    QCOMPARE(ba.get("/storage/v1/object/project-files/" + upload.value("blobKey").toString()).body.size(), upload.value("size").toInteger());

    // The last account is the one with workspaces still to join, which makes it fit to test the
    // list of joinable ones.
    HttpClient guest(server.url(), server.anonKey());
    QCOMPARE(guest.signIn(accounts.last().first, accounts.last().second).status, 200);
    const QJsonArray joinable = guest.send("POST", "/rest/v1/rpc/joinable_workspaces", "{}").json().array();
    QCOMPARE(joinable.size(), 2); // an invitation to one, the domain of the other
}

// Runs the tests with a QCoreApplication, so no display is needed; QImage can decode the PNGs
// without a GUI application. The moc file has to be included at the end because the class with
// Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLocalServer)
#include "tst_local_server.moc"
