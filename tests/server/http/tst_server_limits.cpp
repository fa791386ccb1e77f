/*
 * Runs a server inside the test process and checks how it behaves at its limits: oversized bodies
 * and heads, malformed or pipelined requests, stalled or surplus connections, repeated sign-ins
 * and sign-ups, and a lack of descriptors. Requests that must be broken, split or left unfinished
 * go out as raw bytes over a socket, ordinary ones through the HTTP client. All tests share one
 * server, one member with a token and one project made at the start, so accounts and rows left by
 * one test are there for the next. Limits are lowered inside a test and put back after it. Most
 * tests end with an ordinary read to show that the server still works, and many compare row counts
 * to show that a refused request stored nothing.
 */
#include "auth/auth_service.h"
#include "auth/sign_in_throttle.h"
#include "database/database.h"
#include "http_client.h"
#include "local_server.h"
#include "storage/storage_service.h"

#include <QDir>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QUuid>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

using namespace Server;

namespace {

//! A risk's data as the app writes it, with a text the tests follow.
QJsonObject riskData(const QString &id, const QString &text)
{
    // Only the text field varies between the versions of a record, so a word such as "changed" in
    // an answer or in the table shows which version is there.
    return {{"id", id}, {"title", "Risk " + id}, {"severity", "high"}, {"source", "team"}, {"text", text}};
}

const QString password = QStringLiteral("correct horse 42");

//! One connection to the server spoken to in raw bytes.
class RawConnection
{
public:
    // Returns once connected or after five seconds. A failure to connect is not reported here; it
    // shows in open() or in a later wait.
    explicit RawConnection(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        (void)QTest::qWaitFor([&] { return open(); }, 5000);
    }

    // Also returns when the connection drops, because the server may refuse a request and close
    // while the rest of it is still being sent.
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        (void)QTest::qWaitFor([&] { return m_socket.bytesToWrite() == 0 || !open(); }, 5000);
    }
    //! Reads what has arrived; true once a whole response (head and announced body) is here.
    bool answered()
    {
        // Moves the received bytes into the buffer and looks at the first response only. With a
        // head of 100 bytes and a Content-Length of 20, it needs 124 bytes: head, four bytes of
        // blank line, body. Without a Content-Length the length is 0 and the head is enough.
        m_in += m_socket.readAll();
        const qsizetype end = m_in.indexOf("\r\n\r\n");
        return end > 0 && m_in.size() - end - 4 >= header("content-length").toLongLong();
    }
    bool waitForAnswer() { return QTest::qWaitFor([&] { return answered(); }, 20000); }
    //! Waits for \a count whole responses; each one's status line, headers and body, in order.
    QList<QByteArray> waitForAnswers(qsizetype count)
    {
        // The buffer is split anew on each pass. If the connection closes or time runs out, the
        // list is shorter than asked for, so callers must check its size.
        QList<QByteArray> out;
        (void)QTest::qWaitFor([&] {
            m_in += m_socket.readAll();
            out = splitResponses(m_in);
            return out.size() >= count || !open();
        }, 20000);
        return out;
    }
    //! The whole responses at the start of \a bytes.
    static QList<QByteArray> splitResponses(QByteArrayView bytes)
    {
        // Cuts responses off the front, one by one, by their Content-Length. A response without
        // that header, such as a 204, counts as having no body, and an incomplete one at the end
        // is left out.
        QList<QByteArray> out;
        for (;;) {
            const qsizetype end = bytes.indexOf("\r\n\r\n");
            if (end < 0)
                return out;
            qint64 length = 0;
            // Splitting at the newline leaves a carriage return on each line, which trimmed()
            // removes from the value. The prefix with its colon is 15 characters long.
            for (const QByteArray &line : bytes.first(end).toByteArray().split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (bytes.size() < end + 4 + length)
                return out;
            out.append(bytes.first(end + 4 + length).toByteArray());
            bytes = bytes.sliced(end + 4 + length);
        }
    }
    bool open() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    //! Waits until the server closes the connection; what it sent before is kept.
    bool waitForClose()
    {
        // Reads before it looks at the state, so bytes that arrived together with the close still
        // reach the buffer.
        return QTest::qWaitFor([&] {
            m_in += m_socket.readAll();
            return !open();
        }, 20000);
    }
    QByteArray received() const { return m_in; }
    // Drops the connection at once without waiting for unsent bytes, as a client that vanishes
    // would.
    void close() { m_socket.abort(); }

    // In "HTTP/1.1 413 ..." the code starts after nine characters. An empty buffer gives 0, so a
    // missing answer does not pass for a status.
    int status() const { return m_in.mid(9, 3).toInt(); }
    // Takes everything after the first blank line as one document, so it suits a connection with a
    // single answer. A body that is not a JSON object gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(m_in.mid(m_in.indexOf("\r\n\r\n") + 4)).object(); }
    // The name must be given in lower case, as only the received line is lowered before the
    // comparison. The first match wins, and a missing header gives an empty value.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : m_in.left(m_in.indexOf("\r\n\r\n")).split('\n')) {
            if (line.toLower().startsWith(name + ':'))
                return line.mid(name.size() + 1).trimmed();
        }
        return {};
    }

private:
    QTcpSocket m_socket;
    QByteArray m_in;
};

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

//! One request of a pipeline, and what its answer must say.
struct Piped {
    // The test tables fill this struct by position, so a field added or moved in the middle would
    // shift the values of their rows.
    QByteArray method, target;
    bool member = false; //!< with the member's token, else the project key alone
    QByteArray body;
    // Sends the body in two chunks, the last one of five bytes, so such a body has to be longer
    // than that.
    bool chunked = false;
    int status = 200;
    QByteArray says, neverSays; //!< in the answer's body, when given
};

} // namespace

// Lets the list be a column of test data. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(QList<Piped>)

class TestServerLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void announcedBodyTooLarge_data();
    void announcedBodyTooLarge();
    void streamedBodyTooLarge_data();
    void streamedBodyTooLarge();
    void headTooLarge_data();
    void headTooLarge();
    void signInsHashOffTheEventLoop();
    void signUpsAreLimitedPerAddress_data();
    void signUpsAreLimitedPerAddress();
    void signInsAreSlowedNotRefused_data();
    void signInsAreSlowedNotRefused();
    void signInDelaysGrow_data();
    void signInDelaysGrow();
    void signUpRefusesInvisibleCharacters_data();
    void signUpRefusesInvisibleCharacters();
    void tokenWithoutExpiryIsRefused_data();
    void tokenWithoutExpiryIsRefused();
    void doubledLeadingSlashReachesStorage();
    void pipelinedRequestsKeepTheirTargets_data();
    void pipelinedRequestsKeepTheirTargets();
    void malformedHeadsAreRefused_data();
    void malformedHeadsAreRefused();
    void stalledAndIdleConnectionsClose_data();
    void stalledAndIdleConnectionsClose();
    void connectionsAreCapped();
    void bufferedBodiesAreBounded_data();
    void bufferedBodiesAreBounded();
    void acceptingResumesOnceDescriptorsAreFree();

private:
    // Asks the database directly and not over HTTP, so the count does not depend on what a key or
    // token may see. The table name goes into the SQL as it is; callers pass fixed names.
    int count(const QString &table) { return m_server.database().scalar("SELECT count(*) FROM " + table, {}).toInt(); }
    //! The server still answers an ordinary read.
    void verifyStillAnswers();
    // Each extra header must bring its own line end, since this adds only the blank line that
    // closes the head. It sets no body length; callers with a body add that themselves.
    QByteArray head(const QByteArray &requestLine, const QByteArray &headers = {}) const;

    // Declared before the server, so the server is destroyed first and the folder it works in is
    // removed last.
    QTemporaryDir m_dir;
    LocalServer m_server;
    QString m_userId;
    QByteArray m_token;
    QString m_projectId;
};

// The token fetched here serves the whole run, which spares the other tests a sign-in of their
// own. The project gives the pipelining tests rows that the member can read and change.
void TestServerLimits::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.start(m_dir.path(), 0);
    m_userId = m_server.createUser("member@acme.test", password);
    HttpClient client(m_server.url(), m_server.anonKey());
    QCOMPARE(client.signIn("member@acme.test", password).status, 200);
    m_token = client.token();
    m_projectId = m_server.createProject(QString(), "Piped", "PI");
    m_server.addProjectMember(m_projectId, m_userId, {"po"}, true);
}

// Qt Test calls this after every data row, also after a failed one, so a lowered limit cannot
// reach the next row or test.
void TestServerLimits::cleanup()
{
    m_server.setConnectionLimits({});
    m_server.auth().setSignInLimits({});
    m_server.auth().setSignUpLimit(AuthService::defaultSignUps);
}

void TestServerLimits::verifyStillAnswers()
{
    // A check that fails in here returns only from this helper. The test is marked as failed, but
    // its remaining lines still run, which is why this call mostly stands last.
    HttpClient client(m_server.url(), m_server.anonKey());
    client.setToken(m_token);
    QCOMPARE(client.get("/rest/v1/projects?select=id").status, 200);
}

QByteArray TestServerLimits::head(const QByteArray &requestLine, const QByteArray &headers) const
{
    return requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + headers + "\r\n";
}

void TestServerLimits::announcedBodyTooLarge_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("member"); // of the error body, which names the service
    QTest::addColumn<QString>("value");  // empty: any text

    // The data functions run after initTestCase(), so the key of the started server can be built
    // into the rows.
    const QByteArray key = "apikey: " + m_server.anonKey() + "\r\n";
    const qint64 huge = 1536LL * 1024 * 1024;
    // No key is sent, yet the row expects the size error and not one about the key: the size has
    // to be judged first.
    QTest::newRow("data service, no key") << QByteArray("/rest/v1/files") << QByteArray() << huge << "code" << "54000";
    // The smallest length that must be refused, one byte past the limit; the other rows lie far
    // beyond it.
    QTest::newRow("data service, a byte over 10 MiB") << QByteArray("/rest/v1/files") << key << LocalServer::maxBodySize + 1 << "code" << "54000";
    QTest::newRow("doubled slash") << QByteArray("//rest/v1/files") << key << huge << "code" << "54000";
    QTest::newRow("sign-up") << QByteArray("/auth/v1/signup") << key << huge << "code" << "54000";
    QTest::newRow("web API") << QByteArray("/api/projects") << QByteArray() << huge << "error" << "";
    QTest::newRow("storage") << QByteArray("/storage/v1/object/project-files/p/a.txt") << QByteArray() << huge << "message" << "";
    QTest::newRow("nowhere") << QByteArray("/nowhere") << QByteArray() << huge << "message" << "";
}

void TestServerLimits::announcedBodyTooLarge()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, headers);
    QFETCH(qint64, length);
    QFETCH(QString, member);
    QFETCH(QString, value);
    // Taken before the request, so the comparison at the end holds whatever rows earlier tests
    // left behind.
    const int files = count("files"), users = count("auth_users");

    // Only the head and a few bytes go out: the refusal must not wait for the rest.
    RawConnection connection(m_server.port());
    connection.send(head("POST " + path, headers + "Content-Length: " + QByteArray::number(length) + "\r\n") + R"({"a")");
    QVERIFY(connection.waitForAnswer());
    QCOMPARE(connection.status(), 413);
    // Each service words its errors in its own shape, so the member to look for comes from the
    // row. If it is missing, the failure message lists the members that did arrive.
    const QJsonValue answer = connection.json().value(member);
    QVERIFY2(answer.isString() && !answer.toString().isEmpty(), connection.json().keys().join(',').toUtf8());
    if (!value.isEmpty())
        QCOMPARE(answer.toString(), value);
    // The announced body was never read. On a connection kept open, its bytes would be taken for
    // the next request.
    QCOMPARE(connection.header("connection"), "close");
    QCOMPARE(count("files"), files);
    QCOMPARE(count("auth_users"), users);
    verifyStillAnswers();
}

void TestServerLimits::streamedBodyTooLarge_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("data service") << QByteArray("/rest/v1/project_records");
    QTest::newRow("sign-up") << QByteArray("/auth/v1/signup");
}

void TestServerLimits::streamedBodyTooLarge()
{
    QFETCH(QByteArray, path);
    const int records = count("project_records"), users = count("auth_users");
    RawConnection connection(m_server.port());
    connection.send(head("POST " + path, "apikey: " + m_server.anonKey() + "\r\nTransfer-Encoding: chunked\r\n"));
    // One whole chunk: the size in hexadecimal, here 100000 for 1 MiB, a line end, the data and
    // another line end.
    const QByteArray chunk = QByteArray::number(1024 * 1024, 16) + "\r\n" + QByteArray(1024 * 1024, ' ') + "\r\n";
    qint64 sent = 0;
    // No last chunk ever comes: only the bytes received so far can refuse it.
    while (connection.open() && !connection.answered() && sent < LocalServer::maxBodySize + 4 * chunk.size()) {
        // Sending stops at the first answer or close, and at the latest about four chunks past the
        // limit, so a server that never refuses fails the test instead of feeding it forever.
        connection.send(chunk);
        sent += chunk.size();
    }
    QVERIFY(connection.waitForAnswer());
    QCOMPARE(connection.status(), 413);
    QCOMPARE(connection.json().value("code").toString(), "54000");
    // Guards the other side of the limit: the refusal must not come before more than the allowed
    // size has gone out. The count includes a few framing bytes per chunk.
    QVERIFY(sent > LocalServer::maxBodySize);
    QCOMPARE(connection.header("connection"), "close");
    QCOMPARE(count("project_records"), records);
    QCOMPARE(count("auth_users"), users);
    verifyStillAnswers();
}

void TestServerLimits::headTooLarge_data()
{
    QTest::addColumn<int>("targetLength");
    QTest::addColumn<int>("headerLength"); // of one more header's value
    QTest::addColumn<bool>("headEnds"); // else the request stops after the longer of the two
    QTest::addColumn<int>("status");    // 0: read as usual

    // The rows set the length of the target, and the request line adds 13 characters for the
    // method, the spaces and the version. A target as long as the limit is therefore 13 over it,
    // and one 100 shorter stays 87 below.
    const int line = int(HttpServer::maxRequestLineSize);
    QTest::newRow("request line over the limit") << line << 0 << true << 414;
    QTest::newRow("request line over the limit, no line end yet") << line + 1 << 0 << false << 414;
    QTest::newRow("long request line within the limit") << line - 100 << 0 << true << 0;
    // The request line is short and the header value four times the limit, so the refusal must
    // name the headers, 431, and not the request line, 414.
    QTest::newRow("headers without end") << 100 << 4 * line << false << 431;
    QTest::newRow("long header within the limit") << 100 << line / 2 << true << 0;
}

void TestServerLimits::headTooLarge()
{
    QFETCH(int, targetLength);
    QFETCH(int, headerLength);
    QFETCH(bool, headEnds);
    QFETCH(int, status);
    // Grows a list of numbers, cuts it one short of the wanted length and closes the bracket,
    // which gives exactly the asked length. The cut may fall inside a number or after a comma.
    QByteArray target = "/rest/v1/files?select=id&id=in.(";
    for (int i = 0; target.size() < targetLength - 1; ++i)
        target += QByteArray::number(i) + ',';
    target.truncate(targetLength - 1);
    target += ')';
    QByteArray request = head("GET " + target, "apikey: " + m_server.anonKey() + "\r\nX-Note: " + QByteArray(headerLength, 'n') + "\r\n");
    // With the longer target, the request ends right behind it: four characters for "GET " plus
    // the target, with no line end. Otherwise the last four bytes go, so the header line and the
    // head both stay unfinished.
    if (!headEnds)
        request.truncate(targetLength > headerLength ? 4 + target.size() : request.size() - 4);

    RawConnection connection(m_server.port());
    connection.send(request);
    QVERIFY(connection.waitForAnswer());
    if (status != 0) {
        QCOMPARE(connection.status(), status);
        QVERIFY(!connection.json().value("message").toString().isEmpty());
        QCOMPARE(connection.header("connection"), "close");
    } else {
        // Only the two size errors are ruled out. What the service makes of the generated list is
        // not the matter here.
        QVERIFY(connection.status() != 414 && connection.status() != 431);
    }
    verifyStillAnswers();
}

void TestServerLimits::signInsHashOffTheEventLoop()
{
    // The head ends in "Content-Length: " and a line end, with the number still missing.
    const QByteArray signIn = head("POST /auth/v1/token?grant_type=password",
                                   "apikey: " + m_server.anonKey() + "\r\nX-Supabase-Api-Version: 2024-01-01\r\nContent-Length: ");
    const QByteArray wrong = compact({{"email", "member@acme.test"}, {"password", "not the password"}});
    QList<std::shared_ptr<RawConnection>> signIns;
    for (int i = 0; i < 10; ++i) {
        signIns.append(std::make_shared<RawConnection>(m_server.port()));
        // The number and a line end go in before the last two bytes. These then become the blank
        // line that closes the head.
        signIns.last()->send(QByteArray(signIn).insert(signIn.size() - 2, QByteArray::number(wrong.size()) + "\r\n") + wrong);
    }
    RawConnection read(m_server.port());
    read.send(head("GET /rest/v1/projects?select=id", "apikey: " + m_server.anonKey() + "\r\n"));
    QVERIFY(read.waitForAnswer());
    QCOMPARE(read.status(), 200);
    // Answers written before the read's would have arrived with it.
    QCoreApplication::processEvents();
    // If passwords were hashed on the event loop, all ten sign-ins would be answered before the
    // read sent after them. At least one still open shows that the read overtook it.
    const auto answered = std::count_if(signIns.begin(), signIns.end(), [](const auto &c) { return c->answered(); });
    QVERIFY2(answered < signIns.size(), "every sign-in was answered before a read that came after them");
    // Overtaken sign-ins must still get their ordinary answer: a wrong password gives 400, not an
    // error caused by the load.
    for (const auto &connection : std::as_const(signIns)) {
        QVERIFY(connection->waitForAnswer());
        QCOMPARE(connection->status(), 400);
        QCOMPARE(connection->json().value("code").toString(), "invalid_credentials");
    }
}

void TestServerLimits::signUpsAreLimitedPerAddress_data()
{
    QTest::addColumn<bool>("form"); // the site's sign-up form, else the authentication service
    QTest::addColumn<QStringList>("emails"); // one attempt each, in order, with at most two per address
    QTest::addColumn<QList<int>>("statuses");

    // The limit is two attempts per address. The first creates the account, the second finds it
    // taken and gives 422, the third is over the limit and gives 429. Another address then still
    // gets through.
    QTest::newRow("sign-ups of one address") << false << QStringList{"new1", "new1", "new1", "new2"} << QList<int>{200, 422, 429, 200};
    QTest::newRow("sign-ups of many addresses") << false << QStringList{"new3", "new4", "new5", "new6", "new7"}
                                                << QList<int>{200, 200, 200, 200, 200};
    // The form answers a new account with 201 where the service gives 200. The addresses differ
    // from those of the other rows, because the accounts made there still exist in the shared
    // server.
    QTest::newRow("the site's sign-up form") << true << QStringList{"new8", "new8", "new8", "new9", "new10"}
                                             << QList<int>{201, 422, 429, 201, 201};
}

void TestServerLimits::signUpsAreLimitedPerAddress()
{
    QFETCH(bool, form);
    QFETCH(QStringList, emails);
    QFETCH(QList<int>, statuses);
    // Two attempts within an hour: no attempt can drop out of the window while the test runs,
    // however slow the machine is.
    m_server.auth().setSignUpLimit({2, std::chrono::hours(1)});
    HttpClient client(m_server.url(), m_server.anonKey());
    for (qsizetype i = 0; i < emails.size(); ++i) {
        const QString email = emails[i] + "@acme.test";
        const int users = count("auth_users");
        const HttpClient::Reply reply =
            form ? client.send("POST", "/login/signup", "email=" + email.toUtf8() + "&password=" + password.toUtf8(),
                               {{"Content-Type", "application/x-www-form-urlencoded"}})
                 : client.send("POST", "/auth/v1/signup", compact({{"email", email}, {"password", password}}),
                               {{"X-Supabase-Api-Version", "2024-01-01"}});
        QCOMPARE(reply.status, statuses[i]);
        // A sign-up over the limit must leave the number of accounts as it was. The service names
        // the reason in the body and in a header, the form in its page text.
        if (reply.status == 429) {
            if (form) {
                QVERIFY(reply.body.contains("Request rate limit reached"));
            } else {
                QCOMPARE(reply.code(), "over_request_rate_limit");
                QCOMPARE(reply.header("x-sb-error-code"), "over_request_rate_limit");
            }
            QCOMPARE(count("auth_users"), users);
        }
    }
    // Sign-ups count nothing against signing in.
    QCOMPARE(client.signIn(emails.first() + "@acme.test", password).status, 200);
    verifyStillAnswers();
}

void TestServerLimits::signInsAreSlowedNotRefused_data()
{
    QTest::addColumn<QStringList>("attempts"); // "address" with the right password, "address!" with a wrong one
    QTest::addColumn<QList<int>>("statuses");

    // Six failures are well past the two free ones, yet the right password still gets 200: being
    // over the limit costs time and never turns into a refusal.
    QTest::newRow("the right password after many wrong ones")
        << QStringList{"member!", "member!", "member!", "member!", "member!", "member!", "member"}
        << QList<int>{400, 400, 400, 400, 400, 400, 200};
    QTest::newRow("a wrong password stays wrong past the limit")
        << QStringList{"member!", "member!", "member!", "member!", "member!"} << QList<int>{400, 400, 400, 400, 400};
    // Seven addresses without an account fail first. The member then signs in at once, fails once
    // and signs in again, so failures belong to the address that made them.
    QTest::newRow("made-up addresses slow nobody else")
        << QStringList{"a!", "b!", "c!", "d!", "e!", "f!", "g!", "member", "member!", "member"}
        << QList<int>{400, 400, 400, 400, 400, 400, 400, 200, 400, 200};
    QTest::newRow("successes are not counted")
        << QStringList{"member", "member", "member", "member", "member", "member"} << QList<int>{200, 200, 200, 200, 200, 200};
}

void TestServerLimits::signInsAreSlowedNotRefused()
{
    QFETCH(QStringList, attempts);
    QFETCH(QList<int>, statuses);
    // Two free failures, an hour's window, then a delay from 1 ms up to 4 ms. Such short delays
    // keep the rows fast while the slowing code still runs.
    m_server.auth().setSignInLimits({2, std::chrono::hours(1), std::chrono::milliseconds(1), std::chrono::milliseconds(4)});
    m_server.auth().setSignUpLimit({2, std::chrono::hours(1)});
    HttpClient client(m_server.url(), m_server.anonKey());
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        // The mark chooses the wrong password and is cut off before the address is built, so
        // "member!" and "member" mean the same account.
        const bool wrong = attempts[i].endsWith('!');
        const QString email = attempts[i].chopped(wrong ? 1 : 0) + "@acme.test";
        const HttpClient::Reply reply = client.signIn(email, wrong ? "not the password" : password);
        QCOMPARE(reply.status, statuses[i]);
    }
    // Nor do they touch sign-ups.
    const HttpClient::Reply signUp = client.send(
        "POST", "/auth/v1/signup", compact({{"email", QUuid::createUuid().toString(QUuid::Id128) + "@acme.test"}, {"password", password}}));
    // The sign-up limit was set to two above, so sign-ins counted against it could show here as a
    // 429. The random address keeps the sign-up from meeting an account of an earlier row.
    QCOMPARE(signUp.status, 200);
    verifyStillAnswers();
}

void TestServerLimits::signInDelaysGrow_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("thenSuccess");
    QTest::addColumn<int>("windowSeconds");
    QTest::addColumn<int>("delay"); // milliseconds

    QTest::newRow("none") << 0 << false << 3600 << 0;
    QTest::newRow("free failures") << 2 << false << 3600 << 0;
    // The third failure is the first beyond the two free ones and costs the base delay of 100 ms.
    // Each further one doubles it: 200 for the fourth, 400 for the fifth, 800 for the sixth.
    QTest::newRow("first over") << 3 << false << 3600 << 100;
    QTest::newRow("doubles") << 4 << false << 3600 << 200;
    QTest::newRow("doubles again") << 6 << false << 3600 << 800;
    // Doubling would give 1600 ms at the seventh failure, so the longest delay of 1000 ms takes
    // over.
    QTest::newRow("at most the longest") << 7 << false << 3600 << 1000;
    // Doubling 197 times would go far beyond a 64-bit number, so this row also shows that the cap
    // holds for very long runs of failures.
    QTest::newRow("far past the limit") << 200 << false << 3600 << 1000;
    QTest::newRow("a success clears them") << 10 << true << 3600 << 0;
    // A window of zero seconds makes each failure old at once, which tests forgetting without any
    // waiting.
    QTest::newRow("forgotten after the window") << 10 << false << 0 << 0;
}

void TestServerLimits::signInDelaysGrow()
{
    QFETCH(int, failures);
    QFETCH(bool, thenSuccess);
    QFETCH(int, windowSeconds);
    QFETCH(int, delay);
    SignInThrottle throttle({2, std::chrono::seconds(windowSeconds), std::chrono::milliseconds(100), std::chrono::milliseconds(1000)});
    // A second address fails just as often. If the two shared a count, two failures each would
    // already make four and the free failures row would see a delay.
    for (int i = 0; i < failures; ++i) {
        throttle.failed("maya@acme.test");
        throttle.failed("other@acme.test");
    }
    if (thenSuccess)
        throttle.succeeded("maya@acme.test");
    QCOMPARE(throttle.delayFor("maya@acme.test").count(), delay);
    // An address that never failed has no delay, whatever the others have gathered.
    QCOMPARE(throttle.delayFor("nobody@acme.test").count(), 0);
}

void TestServerLimits::signUpRefusesInvisibleCharacters_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("status");
    // Built with arg() because a NUL written into the literal would end the C string there and cut
    // the address short.
    QTest::newRow("NUL") << QString("ab%1@acme.test").arg(QChar(0)) << 400;
    QTest::newRow("bell") << "a\u0007b@acme.test" << 400;
    QTest::newRow("C1 control") << "a\u0085b@acme.test" << 400;
    QTest::newRow("zero-width space") << "ab\u200B@acme.test" << 400;
    QTest::newRow("zero-width joiner") << "a\u200Db@acme.test" << 400;
    QTest::newRow("soft hyphen") << "a\u00ADb@acme.test" << 400;
    QTest::newRow("byte order mark") << "a\uFEFFb@acme.test" << 400;
    QTest::newRow("right-to-left override") << "ab@acme\u202E.test" << 400;
    QTest::newRow("no-break space") << "a\u00A0b@acme.test" << 400;
    QTest::newRow("Hangul filler") << "a\u3164b@acme.test" << 400;
    QTest::newRow("variation selector") << "a\uFE0Fb@acme.test" << 400;
    // This character lies above U+FFFF and takes two units in a QString, so a check that looks at
    // single units would not recognise it.
    QTest::newRow("tag character") << "ab@acme.test\U000E0041" << 400;
    // The counterpart to the refusals: letters outside ASCII are fine before and after the at
    // sign, so the rule cannot simply be ASCII only.
    QTest::newRow("letters with accents") << "zo\u00EB@ex\u00E4mple.test" << 200;
}

void TestServerLimits::signUpRefusesInvisibleCharacters()
{
    QFETCH(QString, email);
    QFETCH(int, status);
    const int users = count("auth_users");
    HttpClient client(m_server.url(), m_server.anonKey());
    const HttpClient::Reply reply = client.send("POST", "/auth/v1/signup", compact({{"email", email}, {"password", password}}),
                                                {{"X-Supabase-Api-Version", "2024-01-01"}});
    QCOMPARE(reply.status, status);
    if (status == 400) {
        QCOMPARE(reply.code(), "validation_failed");
        // A refused address must leave no account behind, while an accepted one adds exactly one.
        QCOMPARE(count("auth_users"), users);
    } else {
        QCOMPARE(count("auth_users"), users + 1);
    }
    verifyStillAnswers();
}

void TestServerLimits::tokenWithoutExpiryIsRefused_data()
{
    QTest::addColumn<QJsonValue>("exp");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code"); // empty: a web-API error

    // Undefined stands for a token with no exp claim at all. The other value is a string, where a
    // JWT needs a number.
    const QJsonValue none = QJsonValue::Undefined;
    const QJsonValue text = QStringLiteral("4102444800");
    QTest::newRow("data service, no exp") << none << QByteArray("GET") << "/rest/v1/projects?select=id" << 401 << "PGRST301";
    QTest::newRow("data service, exp as text") << text << QByteArray("GET") << "/rest/v1/projects?select=id" << 401 << "PGRST301";
    QTest::newRow("auth, no exp") << none << QByteArray("GET") << "/auth/v1/user" << 403 << "bad_jwt";
    // A global sign-out would end the member's sessions if the token were accepted, which the
    // session count in the test would show.
    QTest::newRow("auth sign-out, exp as text") << text << QByteArray("POST") << "/auth/v1/logout?scope=global" << 403 << "bad_jwt";
    QTest::newRow("web API, no exp") << none << QByteArray("POST") << "/api/projects" << 401 << "";
    QTest::newRow("web API, exp as text") << text << QByteArray("POST") << "/api/projects" << 401 << "";
}

void TestServerLimits::tokenWithoutExpiryIsRefused()
{
    QFETCH(QJsonValue, exp);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, code);
    const int projects = count("projects"), sessions = count("auth_sessions");
    // The payload is the second of the three dot-separated parts, in the URL form of base64.
    // Starting from the member's real claims leaves the expiry as the only thing that differs.
    QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(m_token.split('.')[1], QByteArray::Base64UrlEncoding)).object();
    claims.remove("exp");
    if (!exp.isUndefined())
        claims.insert("exp", exp);
    HttpClient client(m_server.url(), m_server.anonKey());
    // Signed by the server's own signer, so the signature is right and cannot be the reason for
    // the refusal.
    client.setToken(m_server.auth().jwt().sign(claims));
    const HttpClient::Reply reply = client.send(method, path, compact({{"name", "Forever"}}),
                                                {{"X-Supabase-Api-Version", "2024-01-01"}});
    QCOMPARE(reply.status, status);
    // An empty code marks the web API, which gives its error as text and without a code.
    if (code.isEmpty())
        QVERIFY(!reply.json().object().value("error").toString().isEmpty());
    else
        QCOMPARE(reply.code(), code);
    // The web API rows would have created a project named in the request, had the token been
    // taken.
    QCOMPARE(count("projects"), projects);
    QCOMPARE(count("auth_sessions"), sessions);
    verifyStillAnswers();
}

void TestServerLimits::doubledLeadingSlashReachesStorage()
{
    // The PNG signature and some filler: enough to store and serve, though no real picture. The
    // explicit length fixes the eight signature bytes.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 'p');
    const QString key = m_userId + "/photo.png";
    m_server.storage().store("avatars", key, "image/png", png, "3600", m_userId);
    // Public image addresses are built from a base address that may end in a slash.
    RawConnection connection(m_server.port());
    // By the rules for URLs, a reference that begins with two slashes starts with a host name.
    // Read that way, "storage" would be taken as the host and the path would lose its first part.
    // No key is sent, as the path is public.
    connection.send(head("GET //storage/v1/object/public/avatars/" + key.toUtf8()));
    QVERIFY(connection.waitForAnswer());
    QCOMPARE(connection.status(), 200);
    QCOMPARE(connection.header("content-type"), "image/png");
}

void TestServerLimits::pipelinedRequestsKeepTheirTargets_data()
{
    QTest::addColumn<QList<Piped>>("requests");
    QTest::addColumn<QStringList>("recordsAfter"); // of the project, in id order: "id:text"

    // Reads every record of the project, while the next address narrows to r1. Mixing up the two
    // is what the rows below are made to reveal.
    const QByteArray records = "/rest/v1/project_records?select=id,data&order=id&project_id=eq." + m_projectId.toUtf8();
    const QByteArray one = "/rest/v1/project_records?project_id=eq." + m_projectId.toUtf8() + "&id=eq.r1";
    const QByteArray change = compact({{"data", riskData("r1", "changed")}});
    const QByteArray newRecord = compact({{"project_id", m_projectId}, {"collection", "risk"}, {"id", "r3"},
                                          {"data", riskData("r3", "piped")}});
    // If the update ran with the target of the read behind it, it would lose its filter on r1 and
    // change r2 as well. The kept r2 shows that it did not.
    QTest::newRow("update of one row, then a read of all")
        << QList<Piped>{{"PATCH", one, true, change, false, 204, {}, {}},
                        {"GET", records, true, {}, false, 200, "changed", {}}}
        << QStringList{"r1:changed", "r2:kept"};
    // The first read must not show the change that follows it in the same bytes, and the last
    // read, without a token, must not inherit the member's.
    QTest::newRow("read of all, then an update of one row")
        << QList<Piped>{{"GET", records, true, {}, false, 200, R"("r1")", "changed"},
                        {"PATCH", one, true, change, false, 204, {}, {}},
                        {"GET", records, false, {}, false, 200, "[]", {}}}
        << QStringList{"r1:changed", "r2:kept"};
    QTest::newRow("the member's account, then profiles without a token")
        << QList<Piped>{{"GET", "/auth/v1/user", true, {}, false, 200, "member@acme.test", {}},
                        {"GET", "/rest/v1/profiles?select=name", false, {}, false, 200, "[]", {}}}
        << QStringList{"r1:kept", "r2:kept"};
    // Here the requests without a token come first, so the member's token further back must not
    // reach forward to them, and the last read must still get it.
    QTest::newRow("profiles without a token, then the account without one")
        << QList<Piped>{{"GET", "/rest/v1/profiles?select=name", false, {}, false, 200, "[]", {}},
                        {"GET", "/auth/v1/user", false, {}, false, 401, {}, "member@acme.test"},
                        {"GET", records, true, {}, false, 200, R"("r2")", {}}}
        << QStringList{"r1:kept", "r2:kept"};
    // After a chunked body the next request starts right behind the final chunk, so a wrong end of
    // body would spoil the read that follows.
    QTest::newRow("chunked insert, then a read, then an update")
        << QList<Piped>{{"POST", "/rest/v1/project_records", true, newRecord, true, 201, {}, {}},
                        {"GET", records, true, {}, false, 200, R"("r3")", {}},
                        {"PATCH", one, true, change, true, 204, {}, {}}}
        << QStringList{"r1:changed", "r2:kept", "r3:piped"};
    QTest::newRow("insert with a length, then a read without a token")
        << QList<Piped>{{"POST", "/rest/v1/project_records", true, newRecord, false, 201, {}, {}},
                        {"GET", records, false, {}, false, 200, "[]", {}},
                        {"GET", "/nowhere", false, {}, false, 404, {}, {}}}
        << QStringList{"r1:kept", "r2:kept", "r3:piped"};
}

void TestServerLimits::pipelinedRequestsKeepTheirTargets()
{
    QFETCH(QList<Piped>, requests);
    QFETCH(QStringList, recordsAfter);
    Database &db = m_server.database();
    // The rows share one project, so each starts by clearing its records and putting r1 and r2
    // back with the text "kept".
    db.exec("DELETE FROM project_records WHERE project_id = ?", {m_projectId});
    for (const QString id : {"r1", "r2"})
        db.insertRow(*Schema::instance().table("project_records"), {{"project_id", m_projectId},
                                                                    {"collection", "risk"},
                                                                    {"id", id},
                                                                    {"data", QString::fromUtf8(compact(riskData(id, "kept")))},
                                                                    {"written_by", m_userId}});

    // Every request goes out in one write, before any answer.
    QByteArray out;
    for (const Piped &request : requests) {
        QByteArray headers = "apikey: " + m_server.anonKey() + "\r\n";
        if (request.member)
            headers += "Authorization: Bearer " + m_token + "\r\n";
        // A request without a body sends neither header, so the next request line follows directly
        // on its blank line.
        if (request.chunked)
            headers += "Transfer-Encoding: chunked\r\n";
        else if (!request.body.isEmpty())
            headers += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
        out += head(request.method + ' ' + request.target, headers);
        // All but the last five bytes form the first chunk: a body of 100 bytes starts with size
        // 5f, which is 95. The second chunk carries an extension after its size, which the server
        // has to skip, and the empty chunk ends the body.
        if (request.chunked)
            out += QByteArray::number(request.body.size() - 5, 16) + "\r\n" + request.body.first(request.body.size() - 5)
                + "\r\n5;note=end\r\n" + request.body.last(5) + "\r\n0\r\n\r\n";
        else
            out += request.body;
    }
    RawConnection connection(m_server.port());
    connection.send(out);
    const QList<QByteArray> answers = connection.waitForAnswers(requests.size());
    // Checked before the loop, which takes the answers by index and would run past the end if one
    // were missing.
    QCOMPARE(answers.size(), requests.size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const QByteArray &answer = answers[i];
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        // HTTP/1.1 answers pipelined requests in the order they were sent, so answer i belongs to
        // request i. On failure the message shows the request and the start of its answer.
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(requests[i].status) + ' '),
                 QByteArray(requests[i].method + ' ' + requests[i].target + ": " + answer.left(300)));
        QVERIFY2(requests[i].says.isEmpty() || body.contains(requests[i].says), body.left(300));
        QVERIFY2(requests[i].neverSays.isEmpty() || !body.contains(requests[i].neverSays), body.left(300));
    }
    QStringList stored;
    // Joins id and text the way the table writes them, such as r1:changed. The order by id makes
    // the comparison independent of the order of insertion.
    QSqlQuery query = db.exec("SELECT id || ':' || json_extract(data, '$.text') FROM project_records WHERE project_id = ? "
                              "ORDER BY id", {m_projectId});
    while (query.next())
        stored.append(query.value(0).toString());
    QCOMPARE(stored, recordsAfter);
}

void TestServerLimits::malformedHeadsAreRefused_data()
{
    QTest::addColumn<QByteArray>("before"); // the request line
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status"); // 0: read as usual

    // A folded header goes on in the next line after a space or tab. Two readers that treat this
    // differently would see different body lengths, here none or 1000000000, so the head is
    // refused whatever header is folded.
    QTest::newRow("folded Content-Length") << QByteArray() << QByteArray("Content-Length:\r\n 1000000000\r\n") << 400;
    QTest::newRow("folded with a tab") << QByteArray() << QByteArray("Content-Length: 1\r\n\t000000000\r\n") << 400;
    QTest::newRow("folded Transfer-Encoding") << QByteArray() << QByteArray("Transfer-Encoding:\r\n chunked\r\n") << 400;
    QTest::newRow("folded other header") << QByteArray() << QByteArray("X-Note: a\r\n b\r\n") << 400;
    // Number parsers often accept a plus sign, but a length may hold digits only. The rows below
    // try other forms that are not a plain run of digits.
    QTest::newRow("Content-Length with a plus") << QByteArray() << QByteArray("Content-Length: +5\r\n") << 400;
    QTest::newRow("negative Content-Length") << QByteArray() << QByteArray("Content-Length: -1\r\n") << 400;
    QTest::newRow("Content-Length list") << QByteArray() << QByteArray("Content-Length: 5, 5\r\n") << 400;
    QTest::newRow("hexadecimal Content-Length") << QByteArray() << QByteArray("Content-Length: 0x10\r\n") << 400;
    QTest::newRow("empty Content-Length") << QByteArray() << QByteArray("Content-Length:\r\n") << 400;
    // Twenty nines do not fit into 64 bits, so the length must be refused rather than wrapped
    // round or cut to something smaller.
    QTest::newRow("huge Content-Length") << QByteArray() << QByteArray("Content-Length: 99999999999999999999\r\n") << 400;
    QTest::newRow("two Content-Lengths that differ") << QByteArray() << QByteArray("Content-Length: 0\r\nContent-Length: 6\r\n") << 400;
    // Two equal lengths leave no doubt about where the body ends, so these are read as usual; the
    // row above, with 0 and 6, is not.
    QTest::newRow("two Content-Lengths that agree") << QByteArray() << QByteArray("Content-Length: 0\r\nContent-Length: 0\r\n") << 0;
    QTest::newRow("gzip Transfer-Encoding") << QByteArray() << QByteArray("Transfer-Encoding: gzip\r\n") << 400;
    QTest::newRow("chunked twice in one") << QByteArray() << QByteArray("Transfer-Encoding: chunked, chunked\r\n") << 400;
    QTest::newRow("Transfer-Encoding twice") << QByteArray() << QByteArray("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n") << 400;
    // Two ways of saying where the body ends could disagree, so the server must not pick one of
    // them.
    QTest::newRow("Content-Length and Transfer-Encoding")
        << QByteArray() << QByteArray("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") << 400;
    QTest::newRow("space before the colon") << QByteArray() << QByteArray("Content-Length : 1000000000\r\n") << 400;
    QTest::newRow("line without a colon") << QByteArray() << QByteArray("Content-Length 1000000000\r\n") << 400;
    // Three empty lines, the last a bare newline, may come before a request. The next row sends
    // forty and must be refused.
    QTest::newRow("a few empty lines first") << QByteArray("\r\n\r\n\n") << QByteArray() << 0;
    QTest::newRow("many empty lines first") << QByteArray("\r\n").repeated(40) << QByteArray() << 400;
}

void TestServerLimits::malformedHeadsAreRefused()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    RawConnection connection(m_server.port());
    // A folded header the request parser reads would leave it waiting for a body that never comes.
    connection.send(before + head("GET /rest/v1/projects?select=id", "apikey: " + m_server.anonKey() + "\r\n" + headers));
    QVERIFY(connection.waitForAnswer());
    if (status == 0) {
        QCOMPARE(connection.status(), 200);
    } else {
        // After a head that cannot be read with certainty, the start of the next request is
        // unknown too, so the answer has to close the connection.
        QCOMPARE(connection.status(), status);
        QVERIFY(!connection.json().value("message").toString().isEmpty());
        QCOMPARE(connection.header("connection"), "close");
    }
    verifyStillAnswers();
}

void TestServerLimits::stalledAndIdleConnectionsClose_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("status"); // of the answer before the close, 0 for none

    // Ends after a complete header line but without the blank line, so the head stays open. The
    // row that idles after an answer adds the missing line end.
    const QByteArray get = "GET /rest/v1/projects?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + m_server.anonKey() + "\r\n";
    const QByteArray post = "POST /rest/v1/project_records HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    QTest::newRow("head stalls") << get << 408;
    QTest::newRow("request line stalls") << QByteArray("GET /rest/v1/pro") << 408;
    QTest::newRow("body stalls") << post + "Content-Length: 100\r\n\r\n{\"id\":" << 408;
    // The chunk announces hexadecimal 10, which is 16 bytes, but only six follow. The next row
    // stops between chunks instead: its chunk is whole, but the final empty one never comes.
    QTest::newRow("chunked body stalls") << post + "Transfer-Encoding: chunked\r\n\r\n10\r\n{\"id\":" << 408;
    QTest::newRow("chunked body stalls between chunks") << post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n" << 408;
    QTest::newRow("idle after an answer") << get + "\r\n" << 200;
    QTest::newRow("idle from the start") << QByteArray() << 0;
}

void TestServerLimits::stalledAndIdleConnectionsClose()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, status);
    HttpServer::ConnectionLimits limits;
    // Set before connecting, so the new connection starts under these limits. The short times keep
    // each row to a fraction of a second.
    limits.stalled = std::chrono::milliseconds(200);
    limits.idle = std::chrono::milliseconds(400);
    m_server.setConnectionLimits(limits);
    RawConnection connection(m_server.port());
    if (!sent.isEmpty())
        connection.send(sent);
    QVERIFY(connection.waitForClose());
    if (status == 0) {
        // A client that has sent nothing has no request to answer, so the connection closes
        // without a 408.
        QVERIFY(connection.received().isEmpty());
    } else {
        QVERIFY2(connection.received().startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), connection.received().left(200));
        // Exactly one answer: a connection that idles after its 200 must not get a 408 added
        // behind it on closing.
        QCOMPARE(RawConnection::splitResponses(connection.received()).size(), 1);
    }
    verifyStillAnswers();
}

void TestServerLimits::connectionsAreCapped()
{
    HttpServer::ConnectionLimits limits;
    limits.maxConnections = 3;
    m_server.setConnectionLimits(limits);
    const QByteArray get = head("GET /rest/v1/projects?select=id", "apikey: " + m_server.anonKey() + "\r\n");
    // A full exchange, and not just a connect, shows that the server has accepted the connection
    // and serves it.
    const auto answers = [&](RawConnection &connection) {
        connection.send(get);
        return connection.waitForAnswer() && connection.status() == 200;
    };
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < limits.maxConnections; ++i) {
        held.push_back(std::make_unique<RawConnection>(m_server.port()));
        QVERIFY(answers(*held.back()));
    }
    // These send nothing, so the refusal must come on connecting. Three in a row show that a
    // refused connection does not take up a place for good.
    for (int i = 0; i < 3; ++i) {
        RawConnection over(m_server.port());
        QVERIFY(over.waitForClose());
        QCOMPARE(over.status(), 503);
        QCOMPARE(over.header("retry-after"), "5");
    }
    // A connection that closes frees its place, whoever closed it.
    held.front()->close();
    held.erase(held.begin());
    // The first place was freed by the client. The short idle time now makes the server close a
    // connection itself, which covers the other way of freeing one.
    limits.idle = std::chrono::milliseconds(100);
    m_server.setConnectionLimits(limits);
    held.push_back(std::make_unique<RawConnection>(m_server.port()));
    QVERIFY(held.back()->waitForClose()); // idle, closed by the server
    // Raised again so that the connections below are not closed as idle while they wait for their
    // answer.
    limits.idle = std::chrono::seconds(60);
    m_server.setConnectionLimits(limits);
    // Repeated with a fresh connection each time, because the server may notice the closed ones a
    // little later and refuse the first tries.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        RawConnection next(m_server.port());
        return answers(next);
    }(), 10000);
}

void TestServerLimits::bufferedBodiesAreBounded_data()
{
    QTest::addColumn<bool>("chunked"); // the second body, else of announced length
    QTest::newRow("announced length") << false;
    QTest::newRow("chunked") << true;
}

void TestServerLimits::bufferedBodiesAreBounded()
{
    QFETCH(bool, chunked);
    HttpServer::ConnectionLimits limits;
    // The bound covers the bodies of all connections together: 60000 and 50000 make 110000 and are
    // too many, 60000 and 30000 make 90000 and fit.
    limits.maxBufferedBodies = 100'000;
    m_server.setConnectionLimits(limits);
    const int records = count("project_records");
    const QByteArray key = "apikey: " + m_server.anonKey() + "\r\nAuthorization: Bearer " + m_token + "\r\n";
    // A whole body of \a length bytes: an empty list of rows.
    const auto post = [&](RawConnection &connection, qint64 length) {
        // Brackets around spaces are valid JSON of any length from two bytes up, and an empty list
        // inserts nothing, so the record count stays the same even when the body is accepted.
        const QByteArray body = '[' + QByteArray(length - 2, ' ') + ']';
        if (chunked)
            connection.send(head("POST /rest/v1/project_records", key + "Transfer-Encoding: chunked\r\n")
                            + QByteArray::number(length, 16) + "\r\n" + body + "\r\n0\r\n\r\n");
        else
            connection.send(head("POST /rest/v1/project_records", key + "Content-Length: " + QByteArray::number(length) + "\r\n") + body);
    };
    // A body that is still coming holds its place.
    RawConnection first(m_server.port());
    // Only one byte of the body is sent, yet the announced 60000 must count in full, or the next
    // body would fit.
    first.send(head("POST /rest/v1/project_records", key + "Content-Length: 60000\r\n") + "[");
    RawConnection over(m_server.port());
    post(over, 50'000);
    QVERIFY(over.waitForClose());
    QCOMPARE(over.status(), 503);
    QCOMPARE(over.header("retry-after"), "5");
    RawConnection within(m_server.port());
    post(within, 30'000);
    QVERIFY(within.waitForAnswer());
    // Which answer an empty list gets is left open; it only has to be no refusal for lack of room
    // and no server error.
    QVERIFY2(within.status() != 503 && within.status() < 500, QByteArray::number(within.status()));
    // Once the first has gone, the larger body is taken too.
    first.close();
    // The server learns of the dropped connection through its event loop, so the first tries may
    // still be refused. Each try uses a new connection, as a refused one is closed.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        RawConnection again(m_server.port());
        post(again, 50'000);
        return again.waitForAnswer() && again.status() != 503;
    }(), 10000);
    QCOMPARE(count("project_records"), records);
}

void TestServerLimits::acceptingResumesOnceDescriptorsAreFree()
{
    const QByteArray get = head("GET /rest/v1/projects?select=id", "apikey: " + m_server.anonKey() + "\r\n");
    rlimit files{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
    // Kept apart because the other copy is changed below, and the guard needs the old limit to put
    // it back.
    const rlimit before = files;
    QList<int> taken;
    // Runs on every way out, also when a failed check returns early. Otherwise the rest of the
    // process would be left without descriptors.
    const auto restore = qScopeGuard([&] {
        for (const int descriptor : std::as_const(taken))
            ::close(descriptor);
        taken.clear();
        setrlimit(RLIMIT_NOFILE, &before);
    });
    // Connections of the tests before may still be closing.
    QTest::qWait(100);
    // Lowers the soft limit to the number of open descriptors plus 64, so using them up takes few
    // calls. The count comes from /proc, which ties this test to Linux.
    files.rlim_cur = rlim_t(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() + 64);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &files), 0);
    const auto takeAll = [&] {
        // Copies standard input until the system refuses, so each copy uses up one descriptor
        // without opening anything new.
        for (int descriptor = ::dup(0); descriptor >= 0; descriptor = ::dup(0))
            taken.append(descriptor);
    };
    takeAll();
    // Read right after the failed dup(), before another call can change errno. It shows that the
    // process limit stopped the loop and not some other error.
    QCOMPARE(errno, EMFILE);
    // One descriptor left: the client's end of the next connection takes it, the server's accept finds none.
    ::close(taken.takeLast());
    // Client and server share one process and so one descriptor table. The connection still opens,
    // because the kernel completes it in the listening queue before the server accepts it.
    RawConnection waiting(m_server.port());
    QVERIFY(waiting.open());
    // Takes whatever has become free in the meantime, so the server's accept keeps failing. The
    // same is done again after the send.
    takeAll();
    waiting.send(get);
    takeAll();
    QCoreApplication::processEvents();
    for (const int descriptor : std::as_const(taken))
        ::close(descriptor);
    // Emptied so that the guard does not close these numbers a second time; by then they may
    // belong to new sockets.
    taken.clear();
    // No further connection arrives to wake the listener, so an answer shows that the server took
    // up accepting again by itself and did not lose the waiting client.
    QVERIFY(waiting.waitForAnswer());
    QCOMPARE(waiting.status(), 200);
    verifyStillAnswers();
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
