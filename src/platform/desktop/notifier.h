#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Desktop {

//! Posts desktop notifications through the freedesktop notification service on a D-Bus
//! connection. Each posted notification keeps its caller's info under the id the service
//! returned until the service closes it; a click on it (any action) gives that info back.
//! Signals of the service are taken only from the owner of its name and only for ids
//! returned to this notifier. Main thread.
class Notifier : public QObject
{
    Q_OBJECT

public:
    static constexpr int callTimeoutMs = 3000;

    //! Talks to the service on \a bus, the session bus when not given.
    explicit Notifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    //! Asks the service what it supports; the answer decides whether bodies are escaped.
    //! Stands in for a permission request: nothing waits for it.
    void askCapabilities();
    //! Posts at once and returns without waiting; a failure (no bus, no service, an error
    //! or no answer in time) is reported by undelivered().
    void post(const QString &title, const QString &body, const QVariantMap &info);

    //! Whether the service announced that it reads markup in bodies.
    bool bodyMarkup() const { return m_bodyMarkup; }
Q_SIGNALS:
    void clicked(const QVariantMap &info);
    void undelivered(const QString &title, const QString &body, const QVariantMap &info);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QHash<uint, QVariantMap> m_infos;
    bool m_bodyMarkup = false;
};

} // namespace Desktop
