#include "app/vantoly_app.h"

#include "app/tray.h"
#include "core/backend/backend.h"
#include "desktop/account_menu.h"
#include "platform/hosted/client.h"
#include "views/controls/return_presses.h"
#include "views/theme/fonts.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QNetworkInformation>
#include <QScreen>
#include <QTimer>

#include <functional>

// The resources live in a static library: make sure the linker keeps them.
static bool registerFonts()
{
    Q_INIT_RESOURCE(app);
    Fonts::registerBundled();
    return true;
}

namespace {

//! Runs a task from the event loop once its window has painted for the first time.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> task)
        : QObject(window)
        , m_task(std::move(task))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(m_task));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_task;
};

} // namespace

VantolyApp::VantolyApp(QObject *parent)
    : QObject(parent)
    , m_fontsRegistered(registerFonts())
    , m_desktop(QApplication::palette())
    , m_theme(&m_desktop)
    , m_mac(m_session, m_router)
{
    qApp->installEventFilter(new ReturnPresses(this));
    buildCommands();
    connect(&m_session.account(), &Account::phaseChanged, this, &VantolyApp::refreshCommands);
    refreshCommands();

    watchForReturns();

    m_tray = new Tray(m_mac, m_theme, m_desktop, &m_images, {m_openAction, m_askAction, m_webAction, m_quitAction},
                      m_quitAction, this);
    // Without a tray, closing the main window would leave nothing to come back through.
    QApplication::setQuitOnLastWindowClosed(!Tray::isAvailable());
    connectNotifications();
}

void VantolyApp::connectNotifications()
{
    m_mac.inbox().setOutlets({&m_notifier, &m_badge, {}});
    connect(&m_notifier, &Desktop::Notifier::undelivered, this,
            [this](const QString &title, const QString &body, const QVariantMap &info) {
                // With neither the service nor a tray that shows messages, it is dropped.
                if (m_tray->showMessage(title, body))
                    m_balloon = info;
            });
    connect(m_tray, &Tray::messageClicked, this, [this] {
        if (m_followsClicks)
            m_mac.open(MacApp::placeFrom(m_balloon));
    });
    connect(&m_notifier, &Desktop::Notifier::clicked, this, [this](const QVariantMap &info) {
        if (m_followsClicks)
            m_mac.open(MacApp::placeFrom(info));
    });
}

VantolyApp::~VantolyApp()
{
    delete m_main;
    delete m_ask;
    // What the windows still read or write ends now, while the network can let it go;
    // cut off later, as the application object goes, Qt never frees those replies. Writes
    // kept in the outbox are sent again at the next start.
    m_session.client().cancelAll();
}

void VantolyApp::watchForReturns()
{
    // A realtime socket waiting for its next attempt tries at once when the user or the
    // network comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_session.client().realtime().reconnect();
    });
}

void VantolyApp::watchTheNetwork()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Online)
                    m_session.client().realtime().reconnect();
            });
}

void VantolyApp::buildCommands()
{
    m_askAction = new QAction(tr("Ask Vantoly…"), this);
    m_askAction->setShortcut(AccountMenu::askShortcut());
    connect(m_askAction, &QAction::triggered, this, [this] { m_mac.openWindow(QStringLiteral("ask")); });

    m_webAction = new QAction(tr("Vantoly on the Web"), this);
    connect(m_webAction, &QAction::triggered, this, [] {
        QDesktopServices::openUrl(Backend::withPath(Backend::site(), QStringLiteral("app")));
    });

    m_openAction = new QAction(tr("Open Vantoly"), this);
    connect(m_openAction, &QAction::triggered, this, [this] { openWindow(QStringLiteral("main")); });

    m_closeAction = new QAction(tr("Close Window"), this);
    // Ctrl+W belongs to the desk's tabs; a window closes on Ctrl+Shift+W.
    m_closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    connect(m_closeAction, &QAction::triggered, this, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });

    m_quitAction = new QAction(tr("Quit Vantoly"), this);
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
}

QMenuBar *VantolyApp::buildMenuBar(QWidget *window)
{
    auto *bar = new QMenuBar(window);
    QMenu *file = bar->addMenu(tr("&File"));
    file->addAction(m_askAction);
    file->addSeparator();
    file->addAction(m_closeAction);
    file->addAction(m_quitAction);
    QMenu *help = bar->addMenu(tr("&Help"));
    help->addAction(m_webAction);
    // Where the desktop has no global menu bar, the window keeps its own look: the
    // commands stay on their shortcuts and in the tray icon's menu.
    if (!bar->isNativeMenuBar())
        bar->hide();
    return bar;
}

void VantolyApp::refreshCommands()
{
    m_askAction->setEnabled(m_session.account().phase() == Account::Phase::signedIn);
}

void VantolyApp::start(const QList<QUrl> &links)
{
    connect(m_tray, &Tray::shown, this, [this] {
        m_mac.setOpenWindow([this](const QString &id) { openWindow(id); });
    });
    m_tray->show();
    // Where there is no tray to put the open-window action in place, the start does.
    if (!m_mac.canOpenWindows())
        m_mac.setOpenWindow([this](const QString &id) { openWindow(id); });
    open(links);
}

void VantolyApp::open(const QList<QUrl> &links)
{
    openWindow(QStringLiteral("main"));
    for (const QUrl &link : links)
        m_router.open(link);
}

void VantolyApp::openWindow(const QString &id)
{
    QWidget *window = nullptr;
    if (id == QLatin1String("main")) {
        if (!m_main) {
            m_main = new MainWindow(m_mac, m_theme, &m_images);
            m_main->setAttribute(Qt::WA_DeleteOnClose);
            m_main->addActions({m_askAction, m_closeAction, m_quitAction, m_webAction});
            QWidget *main = m_main;
            new AfterFirstPaint(main, [this, main] { buildMenuBar(main); });
            m_followsClicks = true;
        }
        window = m_main;
    } else if (id == QLatin1String("ask")) {
        if (!m_ask) {
            m_ask = new AskWindow(m_mac, m_theme);
            m_ask->addActions({m_closeAction, m_quitAction});
            m_ask->adjustSize();
            const QScreen *screen = QGuiApplication::primaryScreen();
            const QPointF at = AskWindow::defaultPosition(screen->availableGeometry(), m_ask->width(),
                                                          m_theme.styles().window.askTop);
            m_ask->move(at.toPoint());
        }
        window = m_ask;
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    // Off the path of the first project open, and after the first window is on screen:
    // the fonts' glyphs, the network's state (a plugin and a bus call away) and the
    // windows' icon (an SVG drawn at four sizes for the window manager).
    if (!m_fontsPrepared) {
        m_fontsPrepared = true;
        new AfterFirstPaint(window, [this] {
            QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/vantoly.svg")));
            Fonts::prepare();
            watchTheNetwork();
        });
    }
}

QList<QUrl> VantolyApp::linksFrom(const QStringList &arguments)
{
    QList<QUrl> links;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().size() > 1)
            links.append(url);
    }
    return links;
}
