#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
struct Styles;

//! The tray icon: a click opens its panel beside it (a frameless popup); its context
//! menu holds the application's commands. Does nothing where the desktop has no tray.
class Tray : public QObject
{
    Q_OBJECT
public:
    //! \a styles must outlive the tray; \a commands go into the context menu as given.
    Tray(const Styles &styles, const QList<QAction *> &commands, QObject *parent = nullptr);
    ~Tray() override;

    static bool isAvailable();
    //! Shows the icon; emits shown() once it stands in the tray.
    void show();
    QWidget *panel() const { return m_panel; }

    //! Where a panel of \a size stands beside an icon at \a icon: under it, or over it
    //! when the icon sits in the lower half of \a available; centred on the icon and
    //! kept inside \a available.
    static QPoint panelPosition(const QRect &icon, const QSize &size, const QRect &available, int gap);

Q_SIGNALS:
    void shown();

private:
    void togglePanel();

    const Styles &m_styles;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<QWidget> m_panel;
};
