#pragma once

#include <QWidget>

class Account;
class ImageCache;
class Inbox;
class MacApp;
class RootView;
class Router;
class Theme;
class WindowControls;
struct Styles;

//! The main window: frameless, with its own close, minimise and zoom buttons at the top
//! left, moved by dragging its background and resized from its edges. Its content is
//! the root view. While it exists the account's watch runs: it starts one when it is
//! made and ends it when it goes; a request for the Ask window opens it while signed in.
//! From its first showing it runs the inbox while signed in, restarting it for another
//! user, and reloads it when the project list changes.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(MacApp &mac, Theme &theme, ImageCache *images, QWidget *parent = nullptr);
    ~MainWindow() override;

    RootView *rootView() const { return m_root; }
    WindowControls *controls() const { return m_controls; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followAccount();

    Account &m_account;
    Inbox &m_inbox;
    bool m_followed = false;
    RootView *m_root;
    WindowControls *m_controls;
};
