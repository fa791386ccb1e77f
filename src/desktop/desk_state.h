#pragma once

#include "core/account/router.h"
#include "views/project/home_nav.h"
#include "views/project/project_pick.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class Account;
class ProjectModel;
class Theme;
struct PaletteCommand;

//! The pane widths for one window width.
struct PaneWidths
{
    qreal explorer = 0; //!< 0: the explorer pane and its handle are not shown
    qreal chat = 0;     //!< 0: the chat pane is closed

    friend bool operator==(const PaneWidths &, const PaneWidths &) = default;
};

//! A message the desk shows in an alert; alerts wait in turn, none replaces another.
struct DeskAlert
{
    QString title;
    QString message;

    friend bool operator==(const DeskAlert &, const DeskAlert &) = default;
};

//! The state of one open project's desk and the operations on it, without widgets:
//! the tabs, the per-file version and change choices, the expanded folders, the pane
//! widths and flags, the landing on router targets, uploads, approvals and restores,
//! and the queue of alerts. Main thread only. The model, router and account must
//! outlive it; the theme may be null (no theme commands then run anything).
class DeskState : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal editorRoom = 360;
    static constexpr qreal explorerMin = 200;
    static constexpr qreal explorerMax = 440;
    static constexpr qreal chatMin = 320;
    static constexpr qreal chatMax = 720;

    DeskState(ProjectModel &model, Router &router, Account *account, Theme *theme, QObject *parent = nullptr);
    ~DeskState() override;

    ProjectModel &model() const { return m_model; }
    Router &router() const { return m_router; }
    Account *account() const { return m_account; }
    Theme *theme() const { return m_theme; }

    const QList<ProjectPick> &tabs() const { return m_tabs; }
    //! The tabs the strip shows, in its order: home, then each open pick but files not
    //! in the tree (not loaded yet, or deleted).
    QList<ProjectPick> shownTabs() const;
    //! Makes the shown tab \a step places from the active one active, round the end.
    void stepTab(int step);
    const ProjectPick &active() const { return m_active; }
    void setActive(const ProjectPick &active);
    //! Per file, the version number chosen for display; no entry: the latest.
    const QHash<QString, qint64> &shown() const { return m_shown; }
    void setShown(const QString &fileId, std::optional<qint64> v);
    //! Per file, the explicit state of the what-changed toggle; no entry: the default rule.
    const QHash<QString, bool> &changes() const { return m_changes; }
    void setChanges(const QString &fileId, std::optional<bool> on);
    const QSet<QString> &expanded() const { return m_expanded; }
    void setExpanded(const QSet<QString> &expanded);

    bool chatOpen() const { return m_chatOpen; }
    void setChatOpen(bool open);
    bool connectorsOpen() const { return m_connectorsOpen; }
    void setConnectorsOpen(bool open);
    bool palette() const { return m_palette; }
    void setPalette(bool open);
    bool approving() const { return m_approving; }

    qreal explorerWidth() const { return m_explorerWidth; }
    void setExplorerWidth(qreal width);
    qreal chatWidth() const { return m_chatWidth; }
    void setChatWidth(qreal width);
    qreal editorWidth() const { return m_editorWidth; }
    void setEditorWidth(qreal width);

    //! The alert shown now; dismissAlert() brings the next one.
    std::optional<DeskAlert> alert() const;
    void dismissAlert();

    //! The signed-in user's roles in the project; none without a membership.
    QList<Role> myRoles() const;

    //! The pane widths for \a windowWidth: the chat gives way down to its minimum first,
    //! then the explorer, which disappears when even its minimum leaves the editor less
    //! than editorRoom. The chosen widths are never rewritten.
    PaneWidths fitted(qreal windowWidth) const;
    static PaneWidths fitted(qreal windowWidth, qreal explorer, qreal chat, bool chatOpen);
    //! A drag handle's width: \a start moved by \a translation × \a sign, kept in range.
    static qreal dragged(qreal start, qreal translation, qreal sign, qreal min, qreal max);

    //! Listens to the project (when \a live), loads it and lands. Also lands whenever
    //! the router's target changes and whenever the model becomes loaded, so a target
    //! left while the first load failed is taken once a retry succeeds.
    void start(bool live);
    //! Reloads after a failed first load; the landing follows the model's loaded change.
    void retry();
    //! Stops the model (it keeps its snapshot).
    void stop();

    //! Once the model is loaded: the first "docs" folder, the first view tabs for the
    //! user's roles, then the router's target, which is cleared.
    void land();
    //! Opens a file of the tree in a tab (its folders expanded) and makes it active.
    void open(const QString &fileId);
    //! Opens a view tab by name and makes it active.
    void show(const QString &name);
    //! Closes a tab; when it was active, the tab to its left, else the first, else home.
    void closeTab(const ProjectPick &pick);
    //! Uploads local files into a folder (none: the top level) for a user who may edit.
    //! Returns whether an upload was started.
    bool drop(const QStringList &paths, const std::optional<QString> &folderId);
    //! Opens the sprint board file, or the backlog when there is none to be had. A
    //! second call while the first still runs does nothing.
    void openBoard();
    //! Approves version \a v of a file: the version the bar showed, not a newer one.
    void approve(const QString &fileId, qint64 v);
    //! Makes version \a v the file's draft again; on success the file shows its latest.
    void restore(const QString &fileId, qint64 v);

    //! The navigation handed to the views of the editor column.
    HomeNav nav();
    //! The palette's commands, in their fixed order, then the user's other projects.
    QList<PaletteCommand> commands();

Q_SIGNALS:
    void tabsChanged();
    void activeChanged(const ProjectPick &active);
    void shownChanged();
    void changesChanged();
    void expandedChanged(const QSet<QString> &expanded);
    void chatOpenChanged(bool open);
    void connectorsOpenChanged(bool open);
    void paletteChanged(bool open);
    void approvingChanged(bool approving);
    void widthsChanged();
    void editorWidthChanged(qreal width);
    void alertChanged();
    //! A retry's load ended, whether or not it succeeded.
    void retryEnded();

private:
    void rememberTabs();
    //! Opens the tabs kept from the last time, but files no longer in the tree; false
    //! when none is left.
    bool restoreTabs();
    void pushAlert(DeskAlert alert);
    void setApproving(bool approving);
    QCoro::Task<> doStart(bool live);
    QCoro::Task<> doRetry();
    QCoro::Task<> doAsk(Router::Target::Ask ask, std::optional<QString> focus);
    QCoro::Task<> doUpload(QStringList paths, std::optional<QString> folderId);
    QCoro::Task<> doOpenBoard();
    QCoro::Task<> doApprove(QString fileId, qint64 v);
    QCoro::Task<> doRestore(QString fileId, qint64 v);

    ProjectModel &m_model;
    Router &m_router;
    Account *m_account;
    Theme *m_theme;

    QList<ProjectPick> m_tabs;
    ProjectPick m_active = ProjectPick::home();
    QHash<QString, qint64> m_shown;
    QHash<QString, bool> m_changes;
    QSet<QString> m_expanded;
    bool m_chatOpen = true;
    bool m_connectorsOpen = false;
    bool m_palette = false;
    bool m_approving = false;
    bool m_boarding = false;
    qreal m_explorerWidth = 270;
    qreal m_chatWidth = 420;
    qreal m_editorWidth = 800;
    QList<DeskAlert> m_alerts;
};
