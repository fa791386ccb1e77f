// Sign-ins and sign-ups, whose passwords are hashed on other threads, mixed with writes from
// several clients on the in-process server; then the database file is checked whole.

#include "database/database.h"
#include "local_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtConcurrentRun>

#include <memory>

using namespace Server;

namespace {

// Shared by the created writers, their sign-ins and every sign-up, so a refused sign-in can't come
// from mismatched test data.
const QString password = QStringLiteral("a long enough password");
constexpr int writers = 3;
//! How long the sign-ins and sign-ups go on beside the writes.
constexpr std::chrono::seconds soakTime{6};
// Each tick may send one sign-in and one sign-up. Six seconds at 100 ms allow about 60 ticks,
// fewer when answers are slow.
constexpr std::chrono::milliseconds authEvery{100};
//! Sign-ins and sign-ups waiting for their answer at most: each hashes a password for a while.
constexpr int authAtOnce = 4;

// QJsonDocument takes an object or an array, not a bare QJsonValue, hence the two branches. A
// value that is neither becomes an empty array.
QByteArray compact(const QJsonValue &value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

//! Requests sent without waiting; each reply's status is noted.
class Client
{
public:
    Client(const LocalServer &server)
        : m_base(server.url().toString())
        , m_key(server.anonKey())
    {
    }

    void setToken(const QByteArray &token) { m_token = token; }

    void post(const QString &path, const QByteArray &body, std::function<void(int status, const QByteArray &)> done)
    {
        QNetworkRequest request(QUrl(m_base + path));
        request.setRawHeader("apikey", m_key);
        // Until setToken() is called, the project key doubles as the bearer token.
        request.setRawHeader("Authorization", "Bearer " + (m_token.isEmpty() ? m_key : m_token));
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Prefer", "return=minimal");
        QNetworkReply *reply = m_network.post(request, body);
        // The status is 0 when no HTTP response arrived, so a broken connection reaches the
        // callback as an unexpected status too. The body is read before the reply is released, and
        // deleteLater() is used because the reply is still emitting its signal.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
            reply->deleteLater();
        });
    }

private:
    QNetworkAccessManager m_network;
    QString m_base;
    QByteArray m_key, m_token;
};

} // namespace

class TestDatabaseSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statementsOffTheDatabaseThreadAreRefused();
    void signInsAndSignUpsBesideWritesKeepTheFileWhole();
};

void TestDatabaseSoak::statementsOffTheDatabaseThreadAreRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Database db;
    db.open(dir.filePath("db.sqlite"));
    const int users = db.scalar("SELECT count(*) FROM auth_users").toInt();
    QFuture<void> elsewhere = QtConcurrent::run([&db] {
        db.exec("INSERT INTO auth_users (id, email, encrypted_password, created_at, updated_at) "
                "VALUES ('u', 'a@b.test', 'x', 1, 1)");
    });
    // Exceptions cross threads as QUnhandledException.
    QVERIFY_THROWS_EXCEPTION(std::exception, elsewhere.waitForFinished());
    // An exception alone would not show that nothing was written, so the row count must also equal
    // the one taken before the attempt.
    QCOMPARE(db.scalar("SELECT count(*) FROM auth_users").toInt(), users);
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), "ok");
}

// Each writer runs a chain of inserts while a timer adds sign-ins and sign-ups. The callbacks all
// run from this thread's event loop, so the counters and sets they share need no locks.
void TestDatabaseSoak::signInsAndSignUpsBesideWritesKeepTheFileWhole()
{
    // Declared before the server, so it is destroyed after it and the directory outlives the open
    // database.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalServer server;
    server.start(dir.path());
    const QString projectId = server.createProject(QString(), "Soaked", "SO");
    QStringList emails;
    for (int writer = 0; writer < writers; ++writer) {
        emails.append(QStringLiteral("writer%1@example.com").arg(writer));
        server.addProjectMember(projectId, server.createUser(emails.last(), password), {"po"}, true);
    }

    // Client holds a QNetworkAccessManager and can't be copied, so the list keeps shared pointers.
    QList<std::shared_ptr<Client>> clients;
    for (int writer = 0; writer < writers; ++writer) {
        auto client = std::make_shared<Client>(server);
        bool signedIn = false;
        client->post("/auth/v1/token?grant_type=password", compact(QJsonObject{{"email", emails[writer]}, {"password", password}}),
                     [&](int status, const QByteArray &body) {
                         QCOMPARE(status, 200);
                         client->setToken(QJsonDocument::fromJson(body).object().value("access_token").toString().toUtf8());
                         signedIn = true;
                     });
        // The callback refers to this iteration's locals, so the loop waits for it here. A failed
        // status check returns only from the callback and leaves signedIn false.
        QTRY_VERIFY_WITH_TIMEOUT(signedIn, 10'000);
        clients.append(client);
    }

    QStringList failures; // every request is expected to succeed
    const auto note = [&failures](const QString &what, int status, const QByteArray &body) {
        failures.append(QStringLiteral("%1: %2 %3").arg(what).arg(status).arg(QString::fromUtf8(body.left(200))));
    };
    bool soaking = true;
    // Counts the write chains still running; each takes itself off once, when it first sees
    // soaking cleared.
    int writing = writers;
    QSet<QString> acknowledged;
    // The next insert is sent from the previous one's callback, so each writer has one request in
    // flight. The function captures itself by reference and must outlive every reply.
    std::function<void(int, int)> write = [&](int writer, int n) {
        if (!soaking) {
            --writing;
            return;
        }
        const QString id = QStringLiteral("w%1-%2").arg(writer).arg(n);
        // The title is derived from the id, so the final check can recompute it from the stored
        // row: "w0-0" gives 800 characters.
        const QJsonObject row{{"project_id", projectId}, {"collection", "risk"}, {"id", id},
                              {"data", QJsonObject{{"id", id}, {"title", id.repeated(200)}, {"severity", "high"},
                                                   {"source", "team"}}}};
        // The parameters and id are captured by value because write() returns before the answer
        // arrives.
        clients[writer]->post("/rest/v1/project_records", compact(row), [&, writer, n, id](int status, const QByteArray &body) {
            if (status == 201)
                acknowledged.insert(id);
            else
                note(id, status, body);
            // The chain goes on after a failure too, so one refused write doesn't end the load.
            write(writer, n + 1);
        });
    };
    for (int writer = 0; writer < writers; ++writer)
        write(writer, 0);

    Client auth(server);
    int authPending = 0, signUps = 0;
    QStringList signedUp;
    QTimer signIns;
    signIns.setInterval(authEvery);
    connect(&signIns, &QTimer::timeout, this, [&] {
        if (authPending >= authAtOnce)
            return;
        authPending += 2;
        // signUps is read here before it is incremented below: the first tick uses writer0 and
        // new1, the fourth writer0 again and new4. New addresses therefore never repeat.
        const QString email = emails[signUps % writers];
        auth.post("/auth/v1/token?grant_type=password", compact(QJsonObject{{"email", email}, {"password", password}}),
                  [&, email](int status, const QByteArray &body) {
                      --authPending;
                      if (status != 200)
                          note("sign-in " + email, status, body);
                  });
        const QString newEmail = QStringLiteral("new%1@example.com").arg(++signUps);
        auth.post("/auth/v1/signup", compact(QJsonObject{{"email", newEmail}, {"password", password}}),
                  [&, newEmail](int status, const QByteArray &body) {
                      --authPending;
                      if (status == 200)
                          signedUp.append(newEmail);
                      else
                          note("sign-up " + newEmail, status, body);
                  });
    });
    signIns.start();
    // qWait() keeps the event loop running; a plain sleep would stall the timer and the replies.
    QTest::qWait(int(std::chrono::milliseconds(soakTime).count()));
    signIns.stop();
    soaking = false;
    // New work is stopped first, then outstanding answers are awaited, so the sets are final
    // before they are compared with the database.
    QTRY_VERIFY_WITH_TIMEOUT(writing == 0 && authPending == 0, 20'000);

    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 5).join('\n')));
    // Without these two checks, a run in which nothing was written or signed up would pass.
    QVERIFY(!acknowledged.isEmpty());
    QVERIFY(!signedUp.isEmpty());
    Database &db = server.database();
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), "ok");
    QSet<QString> stored;
    QSqlQuery rows = db.exec("SELECT id, json_extract(data, '$.title') FROM project_records WHERE project_id = ?", {projectId});
    while (rows.next()) {
        const QString id = rows.value(0).toString();
        QCOMPARE(rows.value(1).toString(), id.repeated(200));
        stored.insert(id);
    }
    // This is a subset test: each acknowledged id must be stored, while extra stored rows are
    // allowed.
    QVERIFY2(stored.contains(acknowledged), "an acknowledged write is missing");
    // The join finds a row only if the account and its profile both exist, so a half-finished
    // sign-up fails here.
    for (const QString &email : std::as_const(signedUp))
        QVERIFY2(!db.scalar("SELECT p.id FROM auth_users u JOIN profiles p ON p.id = u.id WHERE u.email = ?", {email}).isNull(),
                 qPrintable(email));
}

// Network replies and timers need an event loop, which this main supplies through QCoreApplication
// without a display.
QTEST_GUILESS_MAIN(TestDatabaseSoak)
#include "tst_database_soak.moc"
