#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TestSupport {

//! A D-Bus daemon of the test's own, so nothing reaches the developer's session bus.
//! Stopped with the object.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();

    //! False when no dbus-daemon is installed or it did not start.
    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    //! A new connection to the bus under \a name (names must differ per connection).
    QDBusConnection connect(const QString &name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

//! A notification service as a desktop would run it, on its own connection: records
//! every Notify, answers with increasing ids and can send the service's two signals.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted
    {
        uint id = 0;
        QString appName;
        QString icon;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    //! Takes the service's name on \a bus; \a capabilities are what it announces.
    FakeNotifications(QDBusConnection bus, QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")});
    ~FakeNotifications() override;

    bool isRegistered() const { return m_registered; }
    //! Gives the name up, as a service that quits does.
    void release();
    QList<Posted> posted() const { return m_posted; }
    int capabilityQueries() const { return m_capabilityQueries; }

    void invoke(uint id, const QString &action = QStringLiteral("default"));
    void close(uint id);

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    QList<Posted> m_posted;
    int m_capabilityQueries = 0;
    bool m_registered = false;
};

//! Hears the launcher entry's Update signals on a connection.
class LauncherListener : public QObject
{
    Q_OBJECT

public:
    explicit LauncherListener(QDBusConnection bus);

    //! The properties of every Update heard, in order.
    QList<QVariantMap> updates() const { return m_updates; }
    QList<QString> apps() const { return m_apps; }

private Q_SLOTS:
    void onUpdate(const QString &app, const QVariantMap &properties);

private:
    QList<QVariantMap> m_updates;
    QList<QString> m_apps;
};

} // namespace TestSupport
