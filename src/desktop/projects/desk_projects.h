#pragma once

#include "core/account/roles.h"
#include "core/rows/account_rows.h"
#include "desktop/projects/projects_styles.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Account;
class AccountLoading;
class ImageCache;
class Overview;
class Session;
class ProjectsPage;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QVBoxLayout;
class Router;
class Theme;
class TopBar;
class WorkspaceRow;
struct DeskStyles;

namespace ProjectsBlocks {
class SideLink;
}

//! The projects home, the main window's content while no project is open: a top bar
//! with the search field and the account menu, the sidebar of workspaces, and the page
//! of the selected workspace. It keeps the overview loaded once the account has loaded:
//! at every showing, when the account has loaded and at every change of its projects.
class DeskProjects : public QWidget
{
    Q_OBJECT
public:
    //! The role filter of the project grid.
    enum class Filter { all, leading, building, following };
    static QList<Filter> filters();
    //! "All", "Leading", "Building", "Following".
    static QString title(Filter filter);
    //! Whether a project where the user holds \a roles passes.
    static bool test(Filter filter, const QList<Role> &roles);

    //! The sheet on screen; sheets of another id replace it.
    struct Sheet
    {
        enum class Kind { invite, settings, project, workspace };
        Kind kind = Kind::project;
        std::optional<Workspace> workspace; //!< for invite and settings
        //! "invite-<workspace id>", "settings-<workspace id>", "project" or "workspace".
        QString id() const;
    };

    //! \a query trimmed at both ends of white space other than line breaks.
    static QString trimmedQuery(const QString &query);
    //! Whether \a name passes the search text \a query.
    static bool matches(const QString &name, const QString &query);

    //! The home of \a session: shows the session's overview and loads it while shown.
    //! Everything given must outlive the home.
    DeskProjects(Session &session, Router &router, Theme &theme, ImageCache *cache, QWidget *parent = nullptr);
    //! A home showing \a overview as it is, never loading it.
    DeskProjects(Account &account, Router &router, Theme &theme, ImageCache *cache, Overview &overview,
                 QWidget *parent = nullptr);
    ~DeskProjects() override;

    Account &account() const { return m_account; }
    Router &router() const { return m_router; }
    Overview &overview() const { return *m_overview; }
    const ProjectsStyles &styles() const { return m_styles; }
    Theme &theme() const { return m_theme; }
    ImageCache *cache() const { return m_cache; }

    //! The stored workspace when the account has it, else the account's first one.
    std::optional<Workspace> workspace() const;
    //! The user's projects in the selected workspace, newest first; with no workspace
    //! selected, those without one.
    QList<Project> projects() const;
    //! The user's roles in \a project; empty when not a member.
    QList<Role> roles(const Project &project) const;
    bool isAdmin(const Workspace &workspace) const;

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    std::optional<Sheet> sheet() const { return m_sheet; }
    void setSheet(const std::optional<Sheet> &sheet);
    int pageWidth() const { return m_pageWidth; }
    void setPageWidth(int width);
    //! Stores \a workspaceId as the chosen workspace (a created one too).
    void chooseWorkspace(const QString &workspaceId);

    //! The context menu of \a workspace's row; the caller owns it.
    QMenu *workspaceMenu(const Workspace &workspace, QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QList<WorkspaceRow *> workspaceRows() const { return m_rows; }
    ProjectsBlocks::SideLink *createLink() const { return m_createLink; }
    //! Null while the account has not loaded.
    ProjectsPage *page() const { return m_page; }
    AccountLoading *accountLoading() const { return m_loading; }
    QDialog *sheetDialog() const;
    //! The crumb's workspace name; empty without a crumb.
    QString crumb() const;

Q_SIGNALS:
    void filterChanged();
    void queryChanged();
    void sheetChanged();
    void pageWidthChanged();
    void workspaceChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    DeskProjects(Account &account, Router &router, Theme &theme, ImageCache *cache, Overview &overview, bool live,
                 QWidget *parent);

    void build();
    TopBar *buildTopBar();
    QWidget *buildSidebar();
    void refreshCrumb();
    void refreshRows();
    void refreshMain();
    void showSheet();
    void load();

    Account &m_account;
    Router &m_router;
    Theme &m_theme;
    ImageCache *m_cache;
    Overview *m_overview;
    const bool m_live;
    ProjectsStyles m_styles;
    std::unique_ptr<DeskStyles> m_deskStyles;

    Filter m_filter = Filter::all;
    QString m_query;
    std::optional<Sheet> m_sheet;
    int m_pageWidth = 1000;

    QWidget *m_body = nullptr;
    TopBar *m_topBar = nullptr;
    QHBoxLayout *m_crumbRow = nullptr;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QList<WorkspaceRow *> m_rows;
    ProjectsBlocks::SideLink *m_createLink = nullptr;
    QStackedWidget *m_main = nullptr;
    AccountLoading *m_loading = nullptr;
    ProjectsPage *m_page = nullptr;
    QPointer<QDialog> m_dialog;
};
