// The server binary killed outright in the middle of writes from several clients, then
// started again on the same data folder and port.

#include "local_server.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/session_storage.h"

#include "../support/coro_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Hosted::PostgresChange;
using Hosted::Query;
using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");
constexpr int writers = 3;
// An insert carries this many rows at once, so a write that was stored only in part would show up
// as one or two rows.
constexpr int rowsPerWrite = 3;
//! Writes acknowledged, across the writers, before the kill.
constexpr int writesBeforeKill = 40;

// The id alone tells writer, write and row apart, so the checks after the restart can work out
// each id again: writer 0, write 12, row 1 gives w0-12-1.
QString rowId(int writer, int write, int row)
{
    return QStringLiteral("w%1-%2-%3").arg(writer).arg(write).arg(row);
}

//! The text a row carries: long enough to span pages of the database, and checkable.
QString rowText(const QString &id)
{
    // For w0-12-1 this is eight characters taken 400 times, 3200 in all. Since the text follows
    // from the id, a stored row can be checked without keeping what was sent.
    return QStringLiteral("%1:").arg(id).repeated(400);
}

//! A risk record whose title is the row's text.
QJsonObject riskData(const QString &id)
{
    return {{"id", id}, {"title", rowText(id)}, {"severity", "low"}, {"source", "team"}};
}

//! One writer's acknowledged writes; done once a write failed.
struct Writes
{
    // Holds the write numbers in order from 0 without gaps, as a writer stops at its first
    // failure. Its size is therefore also the number of the first write that was not acknowledged.
    QList<int> acknowledged;
    bool done = false;
};

//! Inserts rows in writes of rowsPerWrite until one fails, noting each acknowledged write.
QCoro::Task<> writeUntilRefused(Hosted::Client &client, QString projectId, int writer, std::shared_ptr<Writes> writes)
{
    // The client is held by reference and must outlive the coroutine; the other arguments are
    // copies in its frame. The loop has no end of its own and relies on the kill to make an insert
    // throw.
    for (int write = 0;; ++write) {
        QJsonArray rows;
        for (int row = 0; row < rowsPerWrite; ++row) {
            const QString id = rowId(writer, write, row);
            rows.append(QJsonObject{{"project_id", projectId}, {"collection", "risk"}, {"id", id},
                                    {"data", riskData(id)}});
        }
        try {
            co_await client.execute(Query(QStringLiteral("project_records")).insert(rows));
        } catch (const std::exception &) {
            break;
        }
        // Reached only when the insert came back without an exception, so a write that was in
        // flight at the kill is not counted.
        writes->acknowledged.append(write);
    }
    writes->done = true;
}

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void killedMidWriteKeepsEveryAcknowledgedWrite();

private:
    //! Starts the binary on the data folder; the port it listens on, or 0.
    quint16 startServer(quint16 port);

    // Declared before the process, so it is destroyed after it and the folder is not removed under
    // a running server.
    QTemporaryDir m_data;
    QProcess m_process;
    // Taken from the in-process server and later given to clients of the binary, which has to
    // accept it on the strength of the shared data folder.
    QString m_key;
    QString m_projectId;
    QStringList m_emails;
};

void TestDurability::initTestCase()
{
    QVERIFY(m_data.isValid());
    // The accounts and the project, written by the server code in-process, then closed.
    Server::LocalServer setup;
    setup.start(m_data.path());
    m_key = QString::fromUtf8(setup.anonKey());
    m_projectId = setup.createProject(QString(), QStringLiteral("Durable"), QStringLiteral("DU"));
    for (int writer = 0; writer < writers; ++writer) {
        const QString email = QStringLiteral("writer%1@example.com").arg(writer);
        setup.addProjectMember(m_projectId, setup.createUser(email, password), {QStringLiteral("po")}, true);
        m_emails.append(email);
    }
}

// The test leaves its second server running, and a failed check may leave the first, so the
// process is ended here in either case.
void TestDurability::cleanupTestCase()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

// Port 0 lets the system choose a free port, and the real one is read from the server's own
// output. A given port is expected back unchanged.
quint16 TestDurability::startServer(quint16 port)
{
    m_process.setProgram(QStringLiteral(VANTOLY_SERVER_BINARY));
    m_process.setArguments({QStringLiteral("--data"), m_data.path(), QStringLiteral("--port"), QString::number(port)});
    // Errors go straight to the test's own output, which leaves only standard output to search for
    // the address.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    QByteArray out;
    const QRegularExpression listening(QStringLiteral("Listening on http://127\\.0\\.0\\.1:(\\d+)"));
    // The ten seconds apply to each wait for output, not to the whole start. The wait also ends
    // with false when the process exits, so a server that dies early does not hold up the test.
    while (m_process.waitForReadyRead(10'000)) {
        out += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    qWarning() << "the server did not start:" << out;
    return 0;
}

// Runs in four stages: clients write until the kill, the server comes back on the same port, the
// stored rows are compared with the acknowledged ones, and a last insert shows that the old
// subscriptions work again.
void TestDurability::killedMidWriteKeepsEveryAcknowledgedWrite()
{
    const quint16 port = startServer(0);
    QVERIFY(port);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port));

    // Each writer also listens on the project channel, with retries that outlast the restart.
    Hosted::RealtimeTimings timings;
    timings.retry = {{std::chrono::milliseconds(100)}, std::chrono::milliseconds(100)};
    // One set of heard ids per writer. The signal handlers hold it by reference, so it is declared
    // before the clients and outlives them.
    QList<QSet<QString>> heard(writers);
    std::vector<std::unique_ptr<Hosted::Client>> clients;
    QList<Hosted::RealtimeChannel *> channels;
    for (int writer = 0; writer < writers; ++writer) {
        auto client = std::make_unique<Hosted::Client>(url, m_key, std::make_unique<Hosted::MemoryStorage>());
        client->realtime().setTimings(timings);
        await(client->auth().signIn(m_emails[writer], password));
        Hosted::RealtimeChannel *channel = client->realtime().channel(QStringLiteral("ios:project:") + m_projectId);
        channel->onPostgresChange({QStringLiteral("project_records"), QStringLiteral("INSERT"),
                                   QStringLiteral("project_id=eq.") + m_projectId});
        connect(channel, &Hosted::RealtimeChannel::postgresChanged, this, [&heard, writer](int, const PostgresChange &change) {
            heard[writer].insert(change.record.value(QStringLiteral("id")).toString());
        });
        // The subscription is complete before any write starts, so the later wait for a lost
        // subscription begins from a real one.
        await(channel->subscribe());
        channels.append(channel);
        clients.push_back(std::move(client));
    }

    QList<std::shared_ptr<Writes>> writes;
    for (int writer = 0; writer < writers; ++writer) {
        writes.append(std::make_shared<Writes>());
        // The task is not awaited: it runs up to its first insert and hands control back, which
        // lets the three writers overlap. The event loop spun by the waits below carries them on.
        writeUntilRefused(*clients[writer], m_projectId, writer, writes.last());
    }
    const auto acknowledged = [&] {
        qsizetype count = 0;
        for (const auto &each : std::as_const(writes))
            count += each->acknowledged.size();
        return count;
    };
    const auto allDone = [&] {
        return std::all_of(writes.cbegin(), writes.cend(), [](const auto &each) { return each->done; });
    };
    // The second condition ends the wait early if every writer has failed, and the next line then
    // reports that instead of a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(acknowledged() >= writesBeforeKill || allDone(), 60'000);
    QVERIFY2(!allDone(), "the writes were refused before the kill");
    // On Unix this is SIGKILL, so the server gets no chance to flush or shut down in order.
    m_process.kill();
    QVERIFY(m_process.waitForFinished(10'000));
    QCOMPARE(m_process.exitStatus(), QProcess::CrashExit);
    // Every writer must have stopped before the restart, or a writer still looping could insert
    // into the new server and blur what was acknowledged before the kill.
    QTRY_VERIFY_WITH_TIMEOUT(allDone(), 30'000);
    // Waiting for the channels to notice the loss keeps the check after the restart from passing
    // on a status left over from the first server.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(channels.cbegin(), channels.cend(), [](const Hosted::RealtimeChannel *channel) {
                                 return channel->status() == Hosted::RealtimeChannel::Status::Subscribed;
                             }),
                             10'000);

    // The clients keep the address they were built with, so only the same port lets them find the
    // server again.
    QCOMPARE(startServer(port), port);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(channels.cbegin(), channels.cend(), [](const Hosted::RealtimeChannel *channel) {
                                 return channel->status() == Hosted::RealtimeChannel::Status::Subscribed;
                             }),
                             30'000);

    // Every acknowledged write is there; a write the kill cut off is there whole or not at all.
    QHash<QString, QString> stored;
    // Reads rows 0 to 999, then 1000 to 1999, until a page comes back short. With exactly 1000
    // rows the second page is empty and ends the loop. The order by id keeps the pages from
    // overlapping.
    for (qint64 from = 0;; from += 1000) {
        const QJsonArray page = await(clients[0]->execute(Query(QStringLiteral("project_records"))
                                                              .select(QStringLiteral("id, data"))
                                                              .eq(QStringLiteral("project_id"), m_projectId)
                                                              .eq(QStringLiteral("collection"), QStringLiteral("risk"))
                                                              .order(QStringLiteral("id"))
                                                              .range(from, from + 999)));
        for (const QJsonValue &row : page)
            stored.insert(row[QLatin1String("id")].toString(), row[QLatin1String("data")][QLatin1String("title")].toString());
        if (page.size() < 1000)
            break;
    }
    for (auto row = stored.cbegin(); row != stored.cend(); ++row)
        QVERIFY2(row.value() == rowText(row.key()), qPrintable(row.key()));
    for (int writer = 0; writer < writers; ++writer) {
        const QList<int> &done = writes[writer]->acknowledged;
        // The bound is inclusive on purpose. With 14 acknowledged writes, writes 0 to 13 must have
        // three rows each, while write 14 may have three or none; one or two fail for both kinds.
        for (int write = 0; write <= done.size(); ++write) {
            int present = 0;
            for (int row = 0; row < rowsPerWrite; ++row)
                present += stored.contains(rowId(writer, write, row));
            // The write after the last acknowledged one may have been cut off by the kill.
            const bool wasAcknowledged = write < done.size();
            QVERIFY2(present == rowsPerWrite || (!wasAcknowledged && present == 0),
                     qPrintable(QStringLiteral("writer %1, write %2: %3 rows").arg(writer).arg(write).arg(present)));
        }
    }
    // At least 40 acknowledged writes of three rows make 120, so the checks above cannot have
    // passed on an almost empty table.
    QVERIFY(stored.size() >= writesBeforeKill * rowsPerWrite);

    // The rejoined channels carry a write made after the restart to every writer.
    const QString after = QStringLiteral("after-restart");
    // No writer uses this id, so hearing it can only come from this insert and not from events
    // before the kill.
    await(clients[1]->execute(Query(QStringLiteral("project_records"))
                                  .insert(QJsonObject{{"project_id", m_projectId}, {"collection", "risk"}, {"id", after},
                                                      {"data", riskData(after)}})));
    for (int writer = 0; writer < writers; ++writer)
        QTRY_VERIFY_WITH_TIMEOUT(heard[writer].contains(after), 10'000);
}

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
