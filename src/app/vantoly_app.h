#pragma once

#include "app/ask_window.h"
#include "app/main_window.h"
#include "core/account/router.h"
#include "core/session/session.h"
#include "desktop/mac_app.h"
#include "platform/desktop/launcher_badge.h"
#include "platform/desktop/notifier.h"
#include "views/theme/desktop_appearance.h"
#include "core/backend/image_cache.h"
#include "views/theme/theme.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QAction;
class QMenuBar;
class Tray;

//! The application object: registers the fonts (and prepares them once the first window
//! has painted), applies the theme, and owns for the whole process the one Session,
//! Router and MacApp, the commands, the tray icon, the main window and the Ask window.
//! Create it once, after the QApplication.
class VantolyApp : public QObject
{
    Q_OBJECT
public:
    explicit VantolyApp(QObject *parent = nullptr);
    ~VantolyApp() override;

    Session &session() { return m_session; }
    Account &account() { return m_session.account(); }
    Router &router() { return m_router; }
    MacApp &mac() { return m_mac; }
    Theme &theme() { return m_theme; }

    //! Shows the tray icon and the main window, then hands \a links to the router.
    void start(const QList<QUrl> &links);
    //! Incoming links: the main window opens (or comes forward) and each goes to Router::open.
    void open(const QList<QUrl> &links);
    //! Opens or brings forward the window with \a id: "main" or "ask".
    void openWindow(const QString &id);

    MainWindow *mainWindow() const { return m_main; }
    AskWindow *askWindow() const { return m_ask; }
    //! File: "Ask Vantoly…", enabled only while signed in.
    QAction *askAction() const { return m_askAction; }
    //! Help: "Vantoly on the Web", the site's /app page in the browser.
    QAction *webAction() const { return m_webAction; }

    //! The arguments that read as addresses (they have a scheme), in order.
    static QList<QUrl> linksFrom(const QStringList &arguments);

private:
    void buildCommands();
    //! Starts the realtime socket's next round when the app is activated…
    void watchForReturns();
    //! … or when the network is back; after the first paint, as the network's state
    //! comes from a plugin and a bus call.
    void watchTheNetwork();
    //! After the first paint: a menu bar loads the style's icons, and with them every image format.
    QMenuBar *buildMenuBar(QWidget *window);
    void refreshCommands();
    //! Notifications reach the user through the desktop's service, or else the tray's balloon.
    void connectNotifications();

    bool m_fontsRegistered;
    bool m_fontsPrepared = false;
    PortalAppearance m_desktop;
    Theme m_theme;
    QNetworkAccessManager m_network;
    ImageCache m_images{&m_network};
    Session m_session;
    Router m_router;
    MacApp m_mac;
    Desktop::Notifier m_notifier;
    Desktop::LauncherBadge m_badge;
    //! The info of the last notification shown as the tray's balloon.
    QVariantMap m_balloon;
    //! Clicks on notifications open places once the main window has been shown.
    bool m_followsClicks = false;
    QAction *m_askAction = nullptr;
    QAction *m_webAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_closeAction = nullptr;
    QAction *m_quitAction = nullptr;
    Tray *m_tray = nullptr;
    QPointer<MainWindow> m_main;
    QPointer<AskWindow> m_ask;
};
