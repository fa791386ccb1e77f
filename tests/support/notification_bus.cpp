/*
 * Runs a D-Bus daemon for the tests and, on connections to it, a recording notification service
 * and a listener for launcher updates. PrivateBus starts the daemon and reads the address it
 * prints, and connect() opens named connections to that address. FakeNotifications exports its
 * slots and signals on one such connection, so a client's D-Bus calls land in its lists and the
 * signals it emits go back over the bus.
 */
#include "notification_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStandardPaths>

namespace TestSupport {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Waits for a whole line, since the address may arrive in pieces. A wait that fails or times
    // out ends the loop; with nothing printed the address stays empty and isRunning() is false.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // Qt keeps a named connection until it is disconnected by name, so they are closed here while
    // the daemon still runs.
    for (const QString &name : m_names)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

FakeNotifications::FakeNotifications(QDBusConnection bus, QStringList capabilities)
    : m_bus(std::move(bus))
    , m_capabilities(std::move(capabilities))
{
    // The object is exported before the name is taken, so a client that sees the name appear can
    // call it at once. If the export fails, the name isn't requested.
    m_registered = m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
                   && m_bus.registerService(service);
}

FakeNotifications::~FakeNotifications()
{
    m_bus.unregisterObject(path);
}

void FakeNotifications::release()
{
    m_bus.unregisterService(service);
}

void FakeNotifications::invoke(uint id, const QString &action)
{
    Q_EMIT ActionInvoked(id, action);
}

void FakeNotifications::close(uint id)
{
    Q_EMIT NotificationClosed(id, 2);
}

uint FakeNotifications::Notify(const QString &appName, uint, const QString &appIcon, const QString &summary,
                               const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    // Ids count from 1, so the third post gets 3. The id to replace is ignored: a replacing post
    // is recorded as a new one.
    const uint id = uint(m_posted.size()) + 1;
    m_posted.append({id, appName, appIcon, summary, body, actions, hints});
    return id;
}

QStringList FakeNotifications::GetCapabilities()
{
    ++m_capabilityQueries;
    return m_capabilities;
}

// Qt D-Bus sends the return value as the first output argument and the non-const references after
// it, in order.
QString FakeNotifications::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

void FakeNotifications::CloseNotification(uint id)
{
    close(id);
}

LauncherListener::LauncherListener(QDBusConnection bus)
{
    // The empty service and path match signals from any sender and object.
    bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), this,
                SLOT(onUpdate(QString, QVariantMap)));
}

void LauncherListener::onUpdate(const QString &app, const QVariantMap &properties)
{
    m_apps.append(app);
    m_updates.append(properties);
}

} // namespace TestSupport
