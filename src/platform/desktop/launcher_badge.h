#pragma once

#include <QDBusConnection>
#include <QObject>

namespace Desktop {

//! The count on the application's launcher entry, announced on a D-Bus connection as
//! com.canonical.Unity.LauncherEntry.Update for "application://vantoly.desktop". Docks
//! that listen show it; elsewhere the signal goes unheard.
class LauncherBadge : public QObject
{
    Q_OBJECT

public:
    //! Announces on \a bus, the session bus when not given.
    explicit LauncherBadge(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    //! Shows \a count, or hides the badge when it is 0.
    void setCount(int count);

private:
    QDBusConnection m_bus;
};

} // namespace Desktop
