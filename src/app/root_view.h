#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

class Account;
class ImageCache;
class Theme;

class QStackedLayout;
class Router;
class Session;
struct Styles;

//! The main window's content: one screen chosen from the account's phase and the
//! router. While starting, the brand mark; signed out, the sign-in screen; signed in,
//! the welcome flow (no workspace membership once loaded, or while the router holds
//! it), else the projects home, else the desk of the router's project. It resolves
//! waiting project links, closes the project and ends the welcome flow's hold on
//! sign-out, and presents the join invitation while signed in.
class RootView : public QWidget
{
    Q_OBJECT
public:
    enum class Screen { mark, signIn, welcome, projectsHome, projectDesk };
    Q_ENUM(Screen)

    //! \a session, \a router, \a theme and \a images must outlive the view; \a images
    //! may be null (pictures then show their initials).
    RootView(Session &session, Router &router, Theme &theme, ImageCache *images, QWidget *parent = nullptr);

    Screen screen() const { return m_screen; }
    QWidget *current() const { return m_current; }
    //! The join-invitation sheet while it is presented.
    QDialog *joinSheet() const { return m_sheet; }

private:
    Screen chooseScreen() const;
    void refresh();
    void refreshSheet();
    //! Once per signed-in user, when nothing else asks for a place: opens the project
    //! they had open when they last left.
    void returnToLastProject();
    void rememberProject();
    QWidget *build(Screen screen);

    Session &m_session;
    Account &m_account;
    Router &m_router;
    Theme &m_theme;
    ImageCache *m_images;
    const Styles &m_styles;
    QStackedLayout *m_stack;
    Screen m_screen = Screen::mark;
    QWidget *m_current = nullptr;
    QString m_deskProjectId;
    QString m_returnedFor; // the user whose last project was looked for
    QPointer<QDialog> m_sheet;
    QString m_sheetToken;
};
