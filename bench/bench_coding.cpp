// Holds 200 coding sessions, each with a dozen steps, in a project's coding store (loaded
// from the local server started in-process), then merges 2,000 step updates as the
// coding channel delivers them, one session at a time, and times each merge. Prints the
// median, p99 and worst merge over the rounds' medians.

#include "core/backend/backend.h"
#include "core/coding/project_coding.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"

#include "../tests/support/coro_wait.h"
#include "../tests/support/server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int sessionCount = 200;
constexpr int stepsEach = 12;
// Ten updates for each session in a round.
constexpr int updates = 2'000;
constexpr int rounds = 5;

// Has the shape of a UUID with n as twelve decimal digits, so 7 ends in 000000000007. The same n
// gives the same id each time, which lets a later update match the session loaded at the start.
QString sessionId(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Builds both the rows stored on the server and the records sent as changes, so the two agree in
// their fields. A higher n means an older session, one minute per step. The minute of a step wraps
// at 60, which the bench does not reach: its longest list has 26 steps.
QJsonObject row(const QString &projectId, int n, int steps)
{
    QJsonArray list;
    for (int s = 0; s < steps; ++s)
        list.append(QJsonObject{{QStringLiteral("t"), QStringLiteral("Step %1 of the work on this story").arg(s)},
                                {QStringLiteral("at"), QStringLiteral("2026-03-05T09:%1:00+00:00").arg(s % 60, 2, 10, QLatin1Char('0'))}});
    return {{QStringLiteral("id"), sessionId(n)},
            {QStringLiteral("project_id"), projectId},
            {QStringLiteral("file_id"), QStringLiteral("s%1").arg(n)},
            {QStringLiteral("story_key"), QStringLiteral("SH-%1").arg(n)},
            {QStringLiteral("title"), QStringLiteral("Story number %1").arg(n)},
            {QStringLiteral("branch"), QStringLiteral("vantoly/SH-%1-story").arg(n)},
            {QStringLiteral("repo"), QStringLiteral("acme/shop")},
            {QStringLiteral("status"), QStringLiteral("working")},
            {QStringLiteral("steps"), list},
            {QStringLiteral("cap_credits"), 1500},
            {QStringLiteral("spent_credits"), n},
            {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().addSecs(-n * 60).toString(Qt::ISODateWithMs)}};
}

// Sorts its own copy. For 2,000 times, 0.99 picks index 1,980, and 1.0 is held at the last index.
// For the five per-round figures, 0.5 picks index 2, the middle one. The list must not be empty.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size()))));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("VANTOLY_UNDER_TEST", "1");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TestSupport::ServerFixture server;
    const QString owner = server.createUser(QStringLiteral("owner@example.com"), QStringLiteral("a long enough password"));
    const QString projectId = server.createProject(owner, QStringLiteral("Shop"));
    QJsonArray rows;
    for (int n = 0; n < sessionCount; ++n) {
        QJsonObject stored = row(projectId, n, stepsEach);
        // The server keeps timestamps in microseconds.
        stored.insert(QStringLiteral("created_at"), QDateTime::currentMSecsSinceEpoch() * 1000 - qint64(n) * 60'000'000);
        rows.append(stored);
    }
    server.insertRows(QStringLiteral("code_sessions"), rows);
    // The backend must point at the in-process server before the sign-in, and the sign-in must
    // finish before the store starts, so that it loads as the owner of the project.
    Backend::configureForTesting(server.url(), server.key(), server.url());
    TestSupport::await(Backend::db().auth().signIn(QStringLiteral("owner@example.com"), QStringLiteral("a long enough password")));

    ProjectCoding coding(Backend::db(), projectId);
    coding.start(std::nullopt);
    // The sessions arrive through the event loop, so it has to keep turning here until the store
    // reports them loaded.
    while (!coding.loaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // A store that holds fewer sessions would make the merges look cheaper, so the bench stops
    // instead of printing such figures.
    if (coding.sessions().size() != sessionCount) {
        out << "expected " << sessionCount << " sessions, got " << coding.sessions().size() << "\n";
        return 1;
    }
    Hosted::RealtimeChannel *channel = nullptr;
    for (Hosted::RealtimeChannel *each : Backend::db().realtime().channels()) {
        // The name must match in full, prefix and project id. The pointer is borrowed from the
        // client.
        if (each->name() == QStringLiteral("ios:coding:") + projectId)
            channel = each;
    }

    QList<double> medians, p99s, worst;
    for (int round = 0; round < rounds; ++round) {
        QList<double> times;
        times.reserve(updates);
        for (int u = 0; u < updates; ++u) {
            // 7 and 200 share no factor, so each stretch of 200 updates reaches every session
            // once, in jumps of seven: 0, 7, 14 and so on. The round shifts the starting session.
            const int n = (u * 7 + round) % sessionCount;
            Hosted::PostgresChange change;
            change.type = Hosted::PostgresChange::Type::Update;
            change.table = QStringLiteral("code_sessions");
            // Always longer than the 12 steps loaded. In round 0 the first 200 updates carry 13
            // steps and the last 200 carry 22, and round 1 starts again at 14. The record is built
            // before the timer starts, so making the JSON is not counted.
            change.record = row(projectId, n, stepsEach + 1 + u / sessionCount + round);
            QElapsedTimer timer;
            timer.start();
            // Directly connected slots run inside the emit, so the time covers their work. The
            // event loop does not turn between updates, so anything they queue for later is left
            // out.
            Q_EMIT channel->postgresChanged(0, change);
            times.append(double(timer.nsecsElapsed()) / 1e6);
        }
        medians.append(percentile(times, 0.5));
        p99s.append(percentile(times, 0.99));
        worst.append(percentile(times, 1.0));
    }
    out << "merges of one session's update with " << sessionCount << " held, " << updates << " per round, " << rounds
        << " rounds (medians over the rounds)\n";
    // Takes the middle round for each figure, the worst included, so a single disturbed round does
    // not decide the result.
    out << "  median " << percentile(medians, 0.5) << " ms, p99 " << percentile(p99s, 0.5) << " ms, worst "
        << percentile(worst, 0.5) << " ms\n";
    coding.stop();
    return 0;
}
