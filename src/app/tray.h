#pragma once

#include "desktop/inbox_menu.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class DesktopAppearance;
class ImageCache;
class MacApp;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class Theme;

//! The tray icon: the product's glyph in the desktop's text colour with the number of
//! waiting drafts; a click opens the inbox panel beside it (a frameless popup); its
//! context menu holds the application's commands. Does nothing where the desktop has no
//! tray.
class Tray : public QObject
{
    Q_OBJECT
public:
    //! Everything given must outlive the tray; \a commands go into the context menu as
    //! given, and the panel's "Quit Vantoly" triggers \a quit.
    Tray(MacApp &mac, Theme &theme, const DesktopAppearance &desktop, ImageCache *images,
         const QList<QAction *> &commands, QAction *quit, QObject *parent = nullptr);
    ~Tray() override;

    static bool isAvailable();
    //! Shows the icon; emits shown() once it stands in the tray.
    void show();
    QWidget *panel() const { return m_panel; }
    InboxMenu *inboxMenu() const { return m_menuPanel; }
    //! Shows a message balloon by the icon; false where the tray can't.
    bool showMessage(const QString &title, const QString &body);

    //! Where a panel of \a size stands beside an icon at \a icon: under it, or over it
    //! when the icon sits in the lower half of \a available; centred on the icon and
    //! kept inside \a available.
    static QPoint panelPosition(const QRect &icon, const QSize &size, const QRect &available, int gap);

Q_SIGNALS:
    void shown();
    void messageClicked();

private:
    void togglePanel();
    void showCount();

    MacApp &m_mac;
    Theme &m_theme;
    const DesktopAppearance &m_desktop;
    ImageCache *m_images;
    QAction *m_quit;
    QPointer<InboxMenu> m_menuPanel;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<QWidget> m_panel;
};
