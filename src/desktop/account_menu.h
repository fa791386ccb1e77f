#pragma once

#include <QToolButton>

class Account;
class Avatar;
class ImageCache;
class Router;
class Theme;
struct Styles;

//! The signed-in user's menu, labelled with the user's avatar: all projects, the theme,
//! the web app and signing out.
class AccountMenu : public QToolButton
{
    Q_OBJECT
public:
    //! Everything given must outlive the menu.
    AccountMenu(Account &account, Router &router, Theme &theme, ImageCache *cache, int size, QWidget *parent = nullptr);

private:
    void refresh();
    void rebuildMenu();

    Account &m_account;
    Router &m_router;
    Theme &m_theme;
    Avatar *m_avatar;
};
