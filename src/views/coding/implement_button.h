#pragma once

#include "core/rows/file_rows.h"
#include "views/coding/coding_links.h"
#include "views/project/home_nav.h"
#include "views/theme/control_styles.h"

#include <QPointer>
#include <QWidget>

class Account;
class ProjectModel;
class PushButton;
class QMenu;
class QToolButton;
class StartSessionSheet;
struct Styles;

//! The story card's control for getting a story built: "Vantoly builds it" opens the
//! start sheet for developers and the tech lead once coding is on; everyone may hand the
//! story to the outside coding tool, on its web page or in the terminal, with a complete
//! prompt. Remembers the last hand-off mode (`devTool`) and the repository per project
//! (`devRepos`) in the settings. Starts the coding and connectors stores when shown.
class ImplementButton : public QWidget
{
    Q_OBJECT
public:
    ImplementButton(const Styles &styles, ProjectModel &model, const QString &id, const StoryMeta &meta,
                    QWidget *parent = nullptr);

    void setStory(const QString &id, const StoryMeta &meta);
    void setAccount(const Account *account) { m_account = account; }
    void setNav(HomeNav nav) { m_nav = std::move(nav); }
    void setLinks(CodingLinks links);

    QToolButton *mainButton() const { return m_main; }
    //! The menu's face: its chevron alone, or with the code icon and "Implement" when
    //! the menu is the whole control.
    PushButton *menuButton() const { return m_more; }
    QMenu *menu() const { return m_menu; }
    //! The open start sheet, or null.
    StartSessionSheet *sheet() const;

    //! Hands the story to the outside tool in \a mode ("web" or "terminal").
    void handoff(const QString &mode);
    //! Opens the start sheet; nothing while the story has a session of its own.
    void startSession();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void refreshLater();
    void fillMenu(bool vantoly, bool hasCurrent, int footer);
    //! The story's current text: of its current version, else of its latest.
    QString storyText() const;

    const Styles &m_styles;
    ProjectModel &m_model;
    QString m_id;
    StoryMeta m_meta;
    const Account *m_account = nullptr;
    HomeNav m_nav;
    CodingLinks m_links;
    bool m_build = false;
    bool m_opensSheet = false;
    QToolButton *m_main;
    QWidget *m_separator;
    PushButtonStyle m_moreStyle;
    PushButton *m_more;
    QMenu *m_menu;
    QPointer<StartSessionSheet> m_sheet;
};
