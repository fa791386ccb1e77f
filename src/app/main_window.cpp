#include "app/main_window.h"

#include "app/frameless_frame.h"
#include "app/root_view.h"
#include "app/window_controls.h"
#include "core/account/account.h"
#include "core/account/router.h"
#include "desktop/mac_app.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

const QString placeKey = QStringLiteral("window/place");
const QString maximizedKey = QStringLiteral("window/maximized");
// Where earlier versions kept the place, as QWidget::saveGeometry() writes it.
const QString geometryKey = QStringLiteral("window/main");

//! Puts \a window where it was when the application last closed. Qt's restoreGeometry()
//! leaves room above for a title bar, which a frameless window doesn't have: a window at
//! the top of the screen came back lower each start, its foot past the screen's edge.
void restorePlace(QWidget &window)
{
    QSettings settings;
    const QRect place = settings.value(placeKey).toRect();
    if (!place.isValid()) {
        window.restoreGeometry(settings.value(geometryKey).toByteArray());
        return;
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    const bool onAScreen = std::any_of(screens.cbegin(), screens.cend(), [&place](const QScreen *screen) {
        return screen->availableGeometry().intersects(place);
    });
    if (!onAScreen)
        return;
    window.setGeometry(place);
    if (settings.value(maximizedKey).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void savePlace(const QWidget &window)
{
    QSettings settings;
    settings.setValue(placeKey, window.isMaximized() ? window.normalGeometry() : window.geometry());
    settings.setValue(maximizedKey, window.isMaximized());
    settings.remove(geometryKey);
}

} // namespace

MainWindow::MainWindow(MacApp &mac, Theme &theme, ImageCache *images, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_account(mac.account())
    , m_inbox(mac.inbox())
    , m_root(new RootView(mac.session(), mac.router(), theme, images))
    , m_controls(new WindowControls(theme.styles().window, this))
{
    const Styles &styles = theme.styles();
    setWindowTitle(QStringLiteral("Vantoly"));
    setObjectName(QStringLiteral("main"));
    resize(styles.window.mainSize);
    setMinimumSize(styles.window.mainMinimum);
    // Where the window was when the application last closed; the default size otherwise.
    restorePlace(*this);
    new FramelessFrame(this, true, styles.window.resizeMargin);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    // The buttons stand over the content's top-left corner, left of the sign-in logo.
    m_controls->move(0, 0);
    m_controls->raise();

    connect(&mac.router(), &Router::asksChanged, this, [&mac] {
        if (mac.account().phase() == Account::Phase::signedIn)
            mac.openWindow(QStringLiteral("ask"));
    });
    // A change of user keeps the phase but needs the new user's channel.
    connect(&m_account, &Account::phaseChanged, this, &MainWindow::followAccount);
    connect(&m_account, &Account::meIdChanged, this, &MainWindow::followAccount);
    connect(&m_account, &Account::projectsChanged, this, [this] { m_inbox.refresh(std::chrono::milliseconds::zero()); });
    m_account.watch();
}

MainWindow::~MainWindow()
{
    savePlace(*this);
    m_account.cancelWatch();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_followed, true))
        followAccount();
}

void MainWindow::followAccount()
{
    if (m_account.phase() == Account::Phase::signedIn)
        m_inbox.start(m_account);
    else
        m_inbox.stop();
}
