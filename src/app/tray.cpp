/*
 * Keeps a tray icon with the number of inbox drafts and opens the inbox panel beside it. Without a
 * system tray the constructor stops early and m_icon stays null, which show() and showMessage()
 * check; the signals that lead to showCount() and togglePanel() are connected only once the icon
 * exists. The panel is built at the first click and then only hidden and shown.
 */
#include "app/tray.h"

#include "core/overview/inbox.h"
#include "desktop/inbox_menu.h"
#include "desktop/mac_app.h"
#include "desktop/menu_bar_label.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QAction>

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

Tray::Tray(MacApp &mac, Theme &theme, const DesktopAppearance &desktop, ImageCache *images,
           const QList<QAction *> &commands, QAction *quit, QObject *parent)
    : QObject(parent)
    , m_mac(mac)
    , m_theme(theme)
    , m_desktop(desktop)
    , m_images(images)
    , m_quit(quit)
{
    if (!isAvailable())
        return;
    m_menu = new QMenu;
    m_menu->addActions(commands);
    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(m_menu);
    showCount();
    connect(&mac.inbox(), &Inbox::draftsChanged, this, &Tray::showCount);
    connect(&desktop, &DesktopAppearance::appearanceChanged, this, &Tray::showCount);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click toggles the panel; the context menu is opened by the icon itself.
        if (reason == QSystemTrayIcon::Trigger)
            togglePanel();
    });
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, &Tray::messageClicked);
}

Tray::~Tray()
{
    // Neither the panel nor the menu has a parent, so they are deleted by hand; the icon goes as a
    // child of this object.
    delete m_panel;
    delete m_menu;
}

void Tray::showCount()
{
    const int count = int(m_mac.inbox().drafts().size());
    // The colours follow the desktop's appearance rather than the application's theme, because the
    // icon stands among the desktop's own.
    const Tokens colors(m_desktop.appearance());
    m_icon->setIcon(MenuBarLabel::icon(colors[Color::Token::ink], colors[Color::Token::stRed], count));
    m_icon->setToolTip(MenuBarLabel::toolTip(count));
}

bool Tray::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::show()
{
    if (!m_icon)
        return;
    m_icon->show();
    Q_EMIT shown();
}

bool Tray::showMessage(const QString &title, const QString &body)
{
    if (!m_icon || !QSystemTrayIcon::supportsMessages())
        return false;
    m_icon->showMessage(title, body, QIcon(QStringLiteral(":/app/vantoly.svg")));
    return true;
}

QPoint Tray::panelPosition(const QRect &icon, const QSize &size, const QRect &available, int gap)
{
    // The panel opens away from the nearer screen edge, then is pushed inside the free area. For
    // an icon at (1900, 1050) of 24 by 24, a panel of 320 by 400, a gap of 6 and a free area of
    // 1920 by 1040 from (0, 0), it goes above, at (1752, 644), and is moved to (1600, 640).
    const bool below = icon.center().y() < available.center().y();
    QPoint at(icon.x() + icon.width() / 2 - size.width() / 2, below ? icon.bottom() + 1 + gap : icon.top() - gap - size.height());
    at.setX(qBound(available.left(), at.x(), available.right() + 1 - size.width()));
    at.setY(qBound(available.top(), at.y(), available.bottom() + 1 - size.height()));
    return at;
}

void Tray::togglePanel()
{
    if (m_panel && m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    if (!m_panel) {
        m_panel = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_menuPanel = new InboxMenu(m_mac, m_theme, m_images, [this] { m_quit->trigger(); }, m_panel);
        layout->addWidget(m_menuPanel);
    }
    // The position depends on the panel's size, so the size is settled before the panel is placed
    // and shown.
    m_panel->adjustSize();
    // Some trays do not say where the icon is: then the pointer, which just clicked it, does.
    QRect icon = m_icon->geometry();
    if (!icon.isValid())
        icon = QRect(QCursor::pos(), QSize(1, 1));
    // No screen may contain that point; the primary one is used then.
    QScreen *screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_panel->move(panelPosition(icon, m_panel->size(), screen->availableGeometry(), m_theme.styles().window.panelGap));
    m_panel->show();
    m_panel->activateWindow();
}
