/*
 * Broadcasts the unread-style count for the launcher entry as a one-way D-Bus signal, so nothing
 * reports whether a dock took it up.
 */
#include "platform/desktop/launcher_badge.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace Desktop {

LauncherBadge::LauncherBadge(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

void LauncherBadge::setCount(int count)
{
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/vantoly"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    update << QStringLiteral("application://vantoly.desktop")
           << QVariantMap{{QStringLiteral("count"), qint64(count)}, {QStringLiteral("count-visible"), count > 0}};
    m_bus.send(update);
}

} // namespace Desktop
