// Subscribed clients receiving row changes, at two scales (20 clients and 5,000 changes, a team
// of 100 and 10,000): latency from the change to each listener (median, p99), events per
// second, and a check that no event is lost or reordered.
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"
#include "realtime/realtime_hub.h"
#include "thread_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

//! Clients on a thread of their own, as other machines would be: each gets its own user,
//! subscribes to the project's file changes and checks they arrive whole and in order.
class ClientGroup
{
public:
    ClientGroup(const QElapsedTimer &clock, QThread *thread)
        : m_clock(clock)
    {
        m_context.moveToThread(thread);
    }

    //! Connects `count` clients from the group's thread; first of them is user `first`.
    void connectClients(const QUrl &url, int first, int count)
    {
        QMetaObject::invokeMethod(&m_context, [this, url, first, count] {
            m_lastSeen.assign(size_t(count), -1);
            for (int i = 0; i < count; ++i) {
                auto client = std::make_unique<Hosted::RealtimeClient>(url, QStringLiteral("key"));
                client->setAccessToken(QStringLiteral("user%1").arg(first + i));
                Hosted::RealtimeChannel *channel = client->channel(QStringLiteral("ios:project:p1"));
                channel->onPostgresChange(
                    {QStringLiteral("files"), QStringLiteral("*"), QStringLiteral("project_id=eq.p1")});
                QObject::connect(channel, &Hosted::RealtimeChannel::postgresChanged, &m_context,
                                 [this, i](int, const Hosted::PostgresChange &change) { heard(i, change); });
                subscribe(channel);
                m_clients.push_back(std::move(client));
            }
        });
    }

    //! Marks the start of the changes: the group's thread time counts from here.
    void startClock()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_cpuStart = threadMilliseconds(); },
                                  Qt::BlockingQueuedConnection);
    }

    //! Closes the clients on their thread; the figures stay.
    void disconnect()
    {
        QMetaObject::invokeMethod(&m_context, [this] {
            m_cpuMs = threadMilliseconds() - m_cpuStart;
            m_clients.clear();
        }, Qt::BlockingQueuedConnection);
    }

    int joined() const { return m_joined.load(); }
    qint64 received() const { return m_received.load(); }
    //! Read once disconnected.
    const std::vector<qint64> &latencies() const { return m_latencies; }
    int faults() const { return m_faults; }
    //! The group's thread time from startClock() to disconnect().
    double cpuMilliseconds() const { return m_cpuMs; }

private:
    QCoro::Task<> subscribe(Hosted::RealtimeChannel *channel)
    {
        co_await channel->subscribe();
        ++m_joined;
    }

    void heard(int client, const Hosted::PostgresChange &change)
    {
        m_latencies.push_back(m_clock.nsecsElapsed() - change.record.value("sent").toInteger());
        const int seq = int(change.record.value("seq").toInteger());
        if (seq != m_lastSeen[size_t(client)] + 1)
            ++m_faults;
        m_lastSeen[size_t(client)] = seq;
        ++m_received;
    }

    const QElapsedTimer &m_clock;
    QObject m_context;
    std::vector<std::unique_ptr<Hosted::RealtimeClient>> m_clients;
    std::vector<int> m_lastSeen;
    std::vector<qint64> m_latencies;
    int m_faults = 0;
    double m_cpuStart = 0;
    double m_cpuMs = 0;
    std::atomic<int> m_joined = 0;
    std::atomic<qint64> m_received = 0;
};

//! Runs the event loop until \a done holds, asking after each event and at least every 10 ms.
//! The thread sleeps between events, as a server's does, rather than taking a core from the
//! clients (processEvents() with a time limit never waits for events).
void waitUntil(const std::function<bool()> &done)
{
    QTimer tick;
    tick.start(10);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

//! One run on a hub of its own; true when every listener got every change in order.
bool run(int clientCount, int changeCount)
{
    // Connections come as the local server takes them: each socket sends its frames at once
    // rather than holding one back until the client acknowledges the last.
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost))
        return false;
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    QObject::connect(&listener, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            server.handleConnection(socket);
        }
    });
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
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort()));
    constexpr int threadCount = 4;
    std::vector<std::unique_ptr<QThread>> threads;
    std::vector<std::unique_ptr<ClientGroup>> groups;
    for (int t = 0; t < threadCount; ++t) {
        threads.push_back(std::make_unique<QThread>());
        threads.back()->start();
        groups.push_back(std::make_unique<ClientGroup>(clock, threads.back().get()));
        const int first = clientCount * t / threadCount;
        groups.back()->connectClients(url, first, clientCount * (t + 1) / threadCount - first);
    }
    const auto total = [&](auto figure) {
        qint64 sum = 0;
        for (const auto &group : groups)
            sum += ((*group).*figure)();
        return sum;
    };
    waitUntil([&] { return total(&ClientGroup::joined) >= clientCount; });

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
    for (const auto &group : groups)
        group->startClock();
    const double hubCpuStart = threadMilliseconds();
    const qint64 start = clock.nsecsElapsed();
    writer.start();
    const qint64 expected = qint64(clientCount) * changeCount;
    QElapsedTimer deadline;
    deadline.start();
    // A minute, or longer for a larger run: at least 5,000 events a second before any counts as lost.
    const qint64 limitMs = std::max<qint64>(60000, expected / 5);
    waitUntil([&] { return total(&ClientGroup::received) >= expected || deadline.elapsed() >= limitMs; });
    const double seconds = double(clock.nsecsElapsed() - start) / 1e9;
    const double hubCpuMs = threadMilliseconds() - hubCpuStart;

    std::vector<qint64> latencies;
    int faults = 0;
    double busiestClientMs = 0;
    for (size_t t = 0; t < groups.size(); ++t) {
        groups[t]->disconnect();
        threads[t]->quit();
        threads[t]->wait();
        latencies.insert(latencies.end(), groups[t]->latencies().begin(), groups[t]->latencies().end());
        faults += groups[t]->faults();
        busiestClientMs = std::max(busiestClientMs, groups[t]->cpuMilliseconds());
    }
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : double(latencies[size_t(p * double(latencies.size() - 1))]) / 1e6;
    };
    const qint64 lost = expected - qint64(latencies.size());
    std::printf("realtime: %d clients on %d threads, %d changes\n", clientCount, threadCount, changeCount);
    std::printf("  latency median %.2f ms, p99 %.2f ms\n", percentile(0.5), percentile(0.99));
    std::printf("  %.0f events/s delivered\n", double(latencies.size()) / seconds);
    // A thread near 100 % is where events queue: the hub's, or the clients' reading.
    std::printf("  busy: hub thread %.0f %%, busiest client thread %.0f %%\n", hubCpuMs / seconds / 10,
                busiestClientMs / seconds / 10);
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
