#pragma once

#include "core/overview/inbox.h"
#include "desktop/quick_ask.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class Account;
class Router;
class Session;

//! The desktop shell object shared by the tray panel and the Ask window: the one
//! Session and Router, the inbox, the quick ask, and the action that opens the application's windows
//! by id ("main", "ask"). Created once by the application; main thread.
class MacApp : public QObject
{
    Q_OBJECT
public:
    using OpenWindow = std::function<void(const QString &id)>;

    //! A place inside a project, as a notification names it.
    struct Place
    {
        QString projectId;
        std::optional<QString> fileId;
        bool chat = false;

        friend bool operator==(const Place &, const Place &) = default;
    };

    //! \a session and \a router must outlive this object.
    MacApp(Session &session, Router &router, QObject *parent = nullptr);

    Session &session() const { return m_session; }
    Account &account() const;
    Router &router() const { return m_router; }
    //! The drafts waiting for the user; the main window starts and stops it.
    Inbox &inbox() { return m_inbox; }
    //! The Ask window's state, which outlives the window.
    QuickAsk &quickAsk() { return m_quickAsk; }

    //! Empty until the tray icon is in place; every window opening goes through it.
    void setOpenWindow(OpenWindow openWindow);
    bool canOpenWindows() const { return bool(m_openWindow); }
    //! Opens the window with \a id through the open-window action; nothing while it is empty.
    void openWindow(const QString &id) const;

    //! Lands the main window in the project \a projectId: the router's target first (on
    //! \a fileId, asking for the chat when \a chat), then its project; then opens "main".
    //! Nothing at all for a project not among the account's projects.
    void open(const QString &projectId, const std::optional<QString> &fileId, bool chat);
    void open(const Place &place) { open(place.projectId, place.fileId, place.chat); }

    //! The place a notification's \a info names, read leniently: a value of another type
    //! counts as missing, and an empty file id as none.
    static Place placeFrom(const QVariantMap &info);

private:
    Session &m_session;
    Router &m_router;
    OpenWindow m_openWindow;
    Inbox m_inbox;
    QuickAsk m_quickAsk;
};
