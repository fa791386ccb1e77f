// Reads a generated project of 10,000 files and 50,000 versions in pages of 1,000,
// through the client's paged read (parsed and decoded, as the project load reads) and
// as raw HTTP bytes, against the local server started in-process. Each round times both
// ways back to back; prints the medians and the decoding overhead's median and spread.

#include "core/rows/file_rows.h"
#include "core/rows/row_pages.h"
#include "platform/hosted/client.h"
#include "platform/hosted/session_storage.h"

#include "../tests/support/coro_wait.h"
#include "../tests/support/server_fixture.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextStream>

#include <algorithm>

using Hosted::Query;

namespace {

constexpr int fileCount = 10'000;
constexpr int versionsPerFile = 5;
constexpr int pageSize = 1'000;
// Odd, so the median is one measured round, the eleventh of the sorted 21.
constexpr int rounds = 21;

// Pages are cut by row position, so the order must be the same for every request. The id differs
// for each seeded file and settles it; without an order, rows could repeat or go missing between
// pages.
Query filesQuery(const QString &projectId)
{
    return Query(QStringLiteral("files"))
        .select(QStringLiteral("id, parent_id, name, type, kind, doc_role, feeds, story, body, source"))
        .eq(QStringLiteral("project_id"), projectId)
        .order(QStringLiteral("id"));
}

// A file id occurs once per version here, five times, so v is needed as the second key to make the
// order complete.
Query versionsQuery(const QString &projectId)
{
    return Query(QStringLiteral("file_versions"))
        .select(QStringLiteral("file_id, v, status, content, note, author, date, built_from"))
        .eq(QStringLiteral("project_id"), projectId)
        .order(QStringLiteral("file_id"))
        .order(QStringLiteral("v"));
}

void seed(TestSupport::ServerFixture &server, const QString &projectId)
{
    QJsonArray files;
    QJsonArray versions;
    for (int f = 0; f < fileCount; ++f) {
        // Padded with zeros to five digits, so that ordering the ids as text also orders them by
        // number: 42 becomes f-00042, which sorts before f-00100.
        const QString id = QStringLiteral("f-%1").arg(f, 5, 10, QLatin1Char('0'));
        files.append(QJsonObject{{QStringLiteral("project_id"), projectId}, {QStringLiteral("id"), id},
                                 {QStringLiteral("name"), QStringLiteral("Document %1.md").arg(f)},
                                 {QStringLiteral("type"), QStringLiteral("file")}, {QStringLiteral("kind"), QStringLiteral("markdown")},
                                 {QStringLiteral("doc_role"), QStringLiteral("doc")}});
        for (int v = 1; v <= versionsPerFile; ++v) {
            versions.append(QJsonObject{{QStringLiteral("project_id"), projectId}, {QStringLiteral("file_id"), id},
                                        {QStringLiteral("v"), v}, {QStringLiteral("status"), QStringLiteral("approved")},
                                        {QStringLiteral("content"), QStringLiteral("# Document %1\n\nVersion %2 of a short page of text.\n").arg(f).arg(v).repeated(4)},
                                        {QStringLiteral("note"), QStringLiteral("Edited")}, {QStringLiteral("author"), QStringLiteral("Ada")},
                                        {QStringLiteral("date"), QStringLiteral("2026-03-05")}});
        }
    }
    // The files go in first, so the versions never name a file that is not there yet.
    server.insertRows(QStringLiteral("files"), files);
    server.insertRows(QStringLiteral("file_versions"), versions);
}

using Through = qint64 (*)(Hosted::Client &, const Query &, qint64 &);

// Every page of a query through the client's paged read, decoded into the row type.
template<typename Row>
qint64 throughClient(Hosted::Client &client, const Query &query, qint64 &rows)
{
    // Covers both the waiting for the server and the turning of rows into objects. The number of
    // rows is added to the caller's counter, which has to start at 0.
    QElapsedTimer timer;
    timer.start();
    rows += TestSupport::await(RowPages::all<Row>(client, query, pageSize)).size();
    return timer.nsecsElapsed();
}

// The request is taken by value because the coroutine is suspended while the reply is under way,
// and a reference to a caller's temporary could be gone by then. The network manager is only
// referred to and must outlive the task. The unique_ptr deletes the reply once its bytes are read.
QCoro::Task<QByteArray> fetchRaw(QNetworkAccessManager &network, QNetworkRequest request)
{
    std::unique_ptr<QNetworkReply> reply(co_await network.get(request));
    co_return reply->readAll();
}

// The same pages as bytes, with the same headers and no parsing, on a network manager
// kept across rounds as the client keeps its own, so both reuse their connection.
qint64 raw(QNetworkAccessManager &network, Hosted::Client &client, const Hosted::Transport &transport, const Query &query,
           qint64 &bytes)
{
    // Needs a signed-in client, as the session is read without a check. The header is put together
    // before the timer starts.
    const QByteArray bearer = "Bearer " + client.auth().session()->accessToken.toUtf8();
    QElapsedTimer timer;
    timer.start();
    for (int from = 0;; from += pageSize) {
        // The range is set on a copy, so the shared query stays without one. Both ends are
        // included: the first page asks for rows 0 to 999, the second for 1,000 to 1,999.
        const Hosted::Request request = Query(query).range(from, from + pageSize - 1).request();
        QNetworkRequest networkRequest(transport.urlFor(request));
        networkRequest.setRawHeader("apikey", transport.key().toUtf8());
        networkRequest.setRawHeader("Authorization", bearer);
        for (const auto &[name, value] : request.headers)
            networkRequest.setRawHeader(name, value);
        const QByteArray body = QCoro::waitFor(fetchRaw(network, networkRequest));
        bytes += body.size();
        // An empty JSON array is the two characters [], so a body this short means that no rows
        // are left. The end is noticed only by asking once more: 10,000 files take ten full pages
        // and an eleventh, empty request, which is part of the measured time.
        if (body.size() <= 2)
            break;
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("VANTOLY_UNDER_TEST", "1");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    TestSupport::ServerFixture server;
    if (!server.isRunning()) {
        out << "the local server did not start\n";
        return 1;
    }
    const QString password = QStringLiteral("a long enough password");
    const QString userId = server.createUser(QStringLiteral("bench@example.com"), password);
    const QString projectId = server.createProject(userId, QStringLiteral("Bench"));
    QElapsedTimer seeding;
    seeding.start();
    seed(server, projectId);
    out << "seeded " << fileCount << " files and " << fileCount * versionsPerFile << " versions in "
        << seeding.elapsed() << " ms\n";

    Hosted::Client client(server.url(), server.key(), std::make_unique<Hosted::MemoryStorage>());
    // Has to come before the rounds, since the raw read takes its access token from this session.
    TestSupport::await(client.auth().signIn(QStringLiteral("bench@example.com"), password));
    // Gives the raw read the address and key that the client uses, so both ways ask the same
    // server for the same thing.
    const Hosted::Transport transport(server.url(), server.key());

    // Pairs each query with the row type it is decoded into. The template instances share one
    // signature, so a plain function pointer can stand for either.
    const struct {
        const char *name;
        Query query;
        Through through;
    } tables[] = {{"files", filesQuery(projectId), &throughClient<FileRow>},
                  {"file_versions", versionsQuery(projectId), &throughClient<Version>}};
    QNetworkAccessManager network;
    // Works on a copy, so the lists stay in round order for the caller.
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    for (const auto &[name, query, through] : tables) {
        QList<double> clientMs, rawMs, overheads;
        qint64 rows = 0;
        qint64 bytes = 0;
        for (int round = 0; round < rounds; ++round) {
            // Cleared every round, so the totals printed below are those of the last round and not
            // the sum of all: 10,000 files and not 210,000.
            rows = 0;
            bytes = 0;
            qint64 clientNs = 0;
            qint64 rawNs = 0;
            // Alternate the order, so neither side always runs on a warmer server.
            if (round % 2) {
                clientNs = through(client, query, rows);
                rawNs = raw(network, client, transport, query, bytes);
            } else {
                rawNs = raw(network, client, transport, query, bytes);
                clientNs = through(client, query, rows);
            }
            clientMs.append(clientNs / 1e6);
            rawMs.append(rawNs / 1e6);
            // The extra time as a percentage of the raw time: 150 ms through the client against
            // 100 ms raw gives 50. It is taken per round, where both ways ran back to back, so a
            // slow spell of the machine tends to hit both. The median of these values need not
            // equal the ratio of the two median times printed beside it.
            overheads.append((double(clientNs) - double(rawNs)) / double(rawNs) * 100.0);
        }
        // The lowest and highest overhead are printed along with the median, to show how far
        // single rounds stray from it. The overhead is negative in a round where the client was
        // the faster way.
        out << name << ": " << rows << " rows, " << bytes / 1024 << " KiB in pages of " << pageSize
            << "; raw " << QString::number(median(rawMs), 'f', 1) << " ms, through the client "
            << QString::number(median(clientMs), 'f', 1) << " ms, decoding overhead "
            << QString::number(median(overheads), 'f', 1) << " % (goal < 50 %; spread "
            << QString::number(*std::min_element(overheads.begin(), overheads.end()), 'f', 1) << " to "
            << QString::number(*std::max_element(overheads.begin(), overheads.end()), 'f', 1) << " %; medians of "
            << rounds << " rounds)\n";
    }
    return 0;
}
