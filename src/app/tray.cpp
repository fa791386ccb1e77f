#include "app/tray.h"

#include "app/placeholder.h"
#include "views/theme/styles.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

Tray::Tray(const Styles &styles, const QList<QAction *> &commands, QObject *parent)
    : QObject(parent)
    , m_styles(styles)
{
    if (!isAvailable())
        return;
    m_menu = new QMenu;
    m_menu->addActions(commands);
    m_icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/app/vantoly.svg")), this);
    m_icon->setToolTip(QStringLiteral("Vantoly"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePanel();
    });
}

Tray::~Tray()
{
    delete m_panel;
    delete m_menu;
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

QPoint Tray::panelPosition(const QRect &icon, const QSize &size, const QRect &available, int gap)
{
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
        layout->addWidget(new Placeholder(m_styles.state, tr("Inbox"),
                                          tr("Drafts waiting for your approval stand here, with a quick ask "
                                             "and a way into each project.")));
        m_panel->resize(m_styles.window.panelSize);
    }
    // Some trays do not say where the icon is: then the pointer, which just clicked it, does.
    QRect icon = m_icon->geometry();
    if (!icon.isValid())
        icon = QRect(QCursor::pos(), QSize(1, 1));
    QScreen *screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_panel->move(panelPosition(icon, m_panel->size(), screen->availableGeometry(), m_styles.window.panelGap));
    m_panel->show();
    m_panel->activateWindow();
}
