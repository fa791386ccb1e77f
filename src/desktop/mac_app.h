#pragma once

#include "core/overview/inbox.h"

#include <QObject>
#include <QString>

#include <functional>

class Account;
class Router;

//! The desktop shell object shared by the tray panel and the Ask window: the one
//! Account and Router, the inbox, and the action that opens the application's windows
//! by id ("main", "ask"). Created once by the application; main thread.
class MacApp : public QObject
{
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString &id)>;

    //! \a account and \a router must outlive this object.
    MacApp(Account &account, Router &router, QObject *parent = nullptr);

    Account &account() const { return m_account; }
    Router &router() const { return m_router; }
    //! The drafts waiting for the user; the main window starts and stops it.
    Inbox &inbox() { return m_inbox; }

    //! Empty until the tray icon is in place; every window opening goes through it.
    void setOpenWindow(OpenWindow openWindow);
    bool canOpenWindows() const { return bool(m_openWindow); }
    //! Opens the window with \a id through the open-window action; nothing while it is empty.
    void openWindow(const QString &id) const;

private:
    Account &m_account;
    Router &m_router;
    OpenWindow m_openWindow;
    Inbox m_inbox;
};
