// Opens a generated project of 10,000 files, 50,000 versions and 5,000 chat messages
// from the local server started in-process: time to loaded cold (seven parallel paged
// queries) and warm (a model started from the snapshot cache), and the growth of the
// process's peak memory during the cold load against the JSON it received.

#include "core/backend/backend.h"
#include "core/account/project_cache.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"

#include "../tests/support/coro_wait.h"
#include "../tests/support/server_fixture.h"
#include "bench_start.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

using Hosted::Query;

namespace {

constexpr int fileCount = 10'000;
// Multiplied by fileCount, this gives 50,000 version rows, which receivedBytes reads back as 50
// full pages.
constexpr int versionsPerFile = 5;
constexpr int chatCount = 5'000;

// Builds each table's rows in memory and hands them over in one insert per table. Every row
// carries projectId, the column by which receivedBytes later finds them again.
void seed(TestSupport::ServerFixture &server, const QString &projectId, const QString &userId)
{
    QJsonArray files, versions, chat;
    for (int f = 0; f < fileCount; ++f) {
        // The number is padded to five digits, so f = 42 gives "f-00042" and the ids sort as text
        // in the same order as by number.
        const QString id = QStringLiteral("f-%1").arg(f, 5, 10, QLatin1Char('0'));
        files.append(QJsonObject{{"project_id", projectId}, {"id", id}, {"name", QStringLiteral("Document %1.md").arg(f)},
                                 {"type", "file"}, {"kind", "markdown"}, {"doc_role", "doc"}});
        for (int v = 1; v <= versionsPerFile; ++v)
            versions.append(QJsonObject{{"project_id", projectId}, {"file_id", id}, {"v", v}, {"status", "approved"},
                                        {"content", QStringLiteral("# Document %1\n\nVersion %2 of a short page.\n").arg(f).arg(v).repeated(4)},
                                        {"note", "Edited"}, {"author", "Ada"}, {"date", "2026-03-05"}});
    }
    // Even messages come from the user and odd ones from the assistant, one second apart, so
    // sorting by time gives the same order as sorting by m.
    for (int m = 0; m < chatCount; ++m)
        chat.append(QJsonObject{{"project_id", projectId}, {"id", QStringLiteral("m-%1").arg(m)}, {"owner_id", userId},
                                {"role", m % 2 ? "assistant" : "user"}, {"text", QStringLiteral("Message %1 of the chat.").arg(m)},
                                {"at", QDateTime::fromSecsSinceEpoch(1'770'000'000 + m).toUTC().toString(Qt::ISODate)}});
    server.insertRows(QStringLiteral("files"), files);
    server.insertRows(QStringLiteral("file_versions"), versions);
    server.insertRows(QStringLiteral("chat_messages"), chat);
}

//! The size of the JSON that the load's paged tables send, read again page by page.
qint64 receivedBytes(const QString &projectId)
{
    qint64 bytes = 0;
    for (const QString &table : {QStringLiteral("files"), QStringLiteral("file_versions"), QStringLiteral("chat_messages")}) {
        // Both ends of the range are included, so a page holds up to 1000 rows, and the first
        // shorter page ends the table. The row counts here are multiples of 1000: the 10,000 files
        // take ten full pages and an eleventh empty one, which adds just the two bytes of "[]".
        for (qint64 from = 0;; from += 1000) {
            const QJsonArray page = TestSupport::await(Backend::db().execute(
                Query(table).select().eq(QStringLiteral("project_id"), projectId).range(from, from + 999)));
            // The page is written out again as compact JSON, so the figure leaves out HTTP headers
            // and any spacing the server sent.
            bytes += QJsonDocument(page).toJson(QJsonDocument::Compact).size();
            if (page.size() < 1000)
                break;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application, the fixture and the backend exist, so that whatever reads it
    // while starting finds it.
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
    seed(server, projectId, userId);
    // The address and key are known only once the fixture runs, and the sign-in on the next line
    // already goes through this backend.
    Backend::configureForTesting(server.url(), server.key(), server.url());
    TestSupport::await(Backend::db().auth().signIn(QStringLiteral("bench@example.com"), password));

    Project project;
    project.id = projectId;
    // Seeding holds all the rows in memory at once. The peak is reset after it, or that earlier
    // high mark could hide the growth of the load.
    BenchStart::resetPeak();
    const qint64 peakBefore = BenchStart::peakKiB();
    QElapsedTimer timer;
    timer.start();
    // Kept outside the block because the cold model lives only inside it. That model is gone
    // before the warm one is built, so the two never share memory or hold the data at the same
    // time.
    qint64 coldNs = 0;
    {
        ProjectModel model(Backend::db(), project, userId, QString(), QString());
        TestSupport::await(model.load());
        coldNs = timer.nsecsElapsed();
        // The await also returns when the load fails, so this check keeps the time of a failure
        // from being printed as a load time.
        if (!model.loaded()) {
            out << "the load failed: " << model.error().value_or(QString()) << "\n";
            return 1;
        }
        out << "loaded " << model.files().size() << " files, " << model.chat().size() << " messages\n";
    }
    // A peak does not fall when the model is destroyed, so it can be read after the block. It must
    // be read before the warm model and receivedBytes, whose memory would otherwise count too.
    const qint64 peakGrowth = BenchStart::peakKiB() - peakBefore;

    timer.restart();
    ProjectModel warm(Backend::db(), project, userId, QString(), QString());
    // Covers the constructor alone: neither load() nor the event loop runs in between, so loaded()
    // has to be true as soon as the constructor returns.
    const qint64 warmNs = timer.nsecsElapsed();
    if (!warm.loaded()) {
        out << "no snapshot was kept\n";
        return 1;
    }
    const qint64 json = receivedBytes(projectId);
    // Growth is in KiB and json in bytes: a growth of 30,720 KiB for 15,728,640 bytes prints 30
    // MiB, 15 MiB and 2.00x. The MiB figures drop their fraction, the ratio does not. The goals
    // are only printed; missing one does not change the exit code.
    out << "cold " << QString::number(coldNs / 1e6, 'f', 1) << " ms (goal < 2000), warm "
        << QString::number(warmNs / 1e6, 'f', 3) << " ms (goal < 50); peak memory grew "
        << peakGrowth / 1024 << " MiB for " << json / (1024 * 1024) << " MiB of JSON, "
        << QString::number(double(peakGrowth * 1024) / double(json), 'f', 2)
        << "x (goal < 3x; the in-process server's own memory included)\n";
    return 0;
}
