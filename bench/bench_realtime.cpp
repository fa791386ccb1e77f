// Subscribed clients receiving row changes, at two scales (20 clients and 5,000 changes, a team
// of 100 and 10,000): latency from the change to each listener (median, p99), events per
// second, and a check that no event is lost or reordered.
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"
#include "realtime/realtime_hub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QCoro::Task<> subscribe(Hosted::RealtimeChannel *channel, int *joined)
{
    co_await channel->subscribe();
    ++*joined;
}

//! One run on a hub of its own; true when every listener got every change in order.
bool run(int clientCount, int changeCount)
{
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost))
        return false;
    Server::RealtimeRules rules;
    // The public key is nobody; each client's access token is its own user.
    rules.verifyToken = [](const QString &token) {
        return token == QLatin1String("key") ? Server::RealtimeAuth{{}, QStringLiteral("anon"), {}, {}}
                                             : Server::RealtimeAuth{token, QStringLiteral("authenticated"), {}, {}};
    };
    rules.isProjectMember = [](const QString &, const QString &) { return true; };
    rules.mayRead = [](const QString &, const QString &, const QJsonObject &) { return true; };
    Server::RealtimeHub hub(rules);
    QObject::connect(&server, &QWebSocketServer::newConnection, &hub, [&] {
        while (QWebSocket *socket = server.nextPendingConnection())
            hub.addConnection(std::unique_ptr<QWebSocket>(socket));
    });

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> latencies;
    latencies.reserve(size_t(clientCount) * changeCount);
    std::vector<std::unique_ptr<Hosted::RealtimeClient>> clients;
    std::vector<int> lastSeen(clientCount, -1);
    int faults = 0;
    int joined = 0;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    for (int i = 0; i < clientCount; ++i) {
        auto client = std::make_unique<Hosted::RealtimeClient>(url, QStringLiteral("key"));
        client->setAccessToken(QStringLiteral("user%1").arg(i));
        Hosted::RealtimeChannel *channel = client->channel(QStringLiteral("ios:project:p1"));
        channel->onPostgresChange({QStringLiteral("files"), QStringLiteral("*"), QStringLiteral("project_id=eq.p1")});
        QObject::connect(channel, &Hosted::RealtimeChannel::postgresChanged, qApp,
                         [&, i](int, const Hosted::PostgresChange &change) {
                             latencies.push_back(clock.nsecsElapsed() - change.record.value("sent").toInteger());
                             const int seq = int(change.record.value("seq").toInteger());
                             if (seq != lastSeen[size_t(i)] + 1)
                                 ++faults;
                             lastSeen[size_t(i)] = seq;
                         });
        subscribe(channel, &joined);
        clients.push_back(std::move(client));
    }
    while (joined < clientCount)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    int sent = 0;
    QTimer writer;
    writer.setInterval(0);
    QObject::connect(&writer, &QTimer::timeout, qApp, [&] {
        hub.deliverChange({QStringLiteral("files"), Server::RowChange::Type::Insert,
                           QJsonObject{{"id", QString::number(sent)}, {"project_id", "p1"}, {"seq", sent},
                                       {"sent", clock.nsecsElapsed()}},
                           {}, {}});
        if (++sent == changeCount)
            writer.stop();
    });
    const qint64 start = clock.nsecsElapsed();
    writer.start();
    const qint64 expected = qint64(clientCount) * changeCount;
    QElapsedTimer deadline;
    deadline.start();
    // A minute, or longer for a larger run: at least 5,000 events a second before any counts as lost.
    const qint64 limitMs = std::max<qint64>(60000, expected / 5);
    while (qint64(latencies.size()) < expected && deadline.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const double seconds = double(clock.nsecsElapsed() - start) / 1e9;

    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : double(latencies[size_t(p * double(latencies.size() - 1))]) / 1e6;
    };
    const qint64 lost = expected - qint64(latencies.size());
    std::printf("realtime: %d clients, %d changes\n", clientCount, changeCount);
    std::printf("  latency median %.2f ms, p99 %.2f ms\n", percentile(0.5), percentile(0.99));
    std::printf("  %.0f events/s delivered\n", double(latencies.size()) / seconds);
    std::printf("  lost %lld, out of order %d\n", static_cast<long long>(lost), faults);
    return lost == 0 && faults == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool whole = true;
    for (const auto &[clients, changes] : {std::pair{20, 5000}, std::pair{100, 10000}})
        whole = run(clients, changes) && whole;
    return whole ? 0 : 1;
}
