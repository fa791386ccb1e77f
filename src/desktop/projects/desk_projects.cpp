/*
 * Shows the desk's home: a top bar with the selected workspace and a search field, a sidebar of
 * workspaces, and a main area with either the loading state or the projects page. Filter, query,
 * page width and sheet live in DeskProjects and the chosen workspace in QSettings, so build() can
 * discard the widgets and make them anew when the theme changes. Account signals lead to the
 * refresh functions, which fill the parts build() has set up. A DeskProjects made from a session
 * also loads the overview when shown and cancels it when hidden.
 */
#include "desktop/projects/desk_projects.h"

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/storage_addresses.h"
#include "core/overview/overview.h"
#include "core/session/session.h"
#include "desktop/account_menu.h"
#include "desktop/desk_styles.h"
#include "desktop/projects/projects_blocks.h"
#include "desktop/projects/projects_page.h"
#include "desktop/projects/workspace_row.h"
#include "desktop/tab_order.h"
#include "desktop/top_bar.h"
#include "views/controls/account_loading.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/workspace_tile.h"
#include "views/new_project/new_project_form.h"
#include "views/new_project/new_workspace_form.h"
#include "views/people/invite_form.h"
#include "views/people/workspace_settings_sheet.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using Color::Token;

namespace {

// Shared by storedWorkspace(), which reads it, and chooseWorkspace(), which writes it. Under
// another key the user's earlier choice would no longer be found.
const QString workspaceKey = QStringLiteral("workspace");

//! The stored workspace id; empty by default.
QString storedWorkspace()
{
    return QSettings().value(workspaceKey).toString();
}

// Picks out the characters that QChar::isSpace() also accepts but trimmedQuery() has to leave in
// place.
bool lineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
           || c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C);
}

//! A surface filled with one colour token.
class FilledPanel : public QWidget
{
public:
    FilledPanel(const Tokens &colors, Token fill, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_colors(colors)
        , m_fill(fill)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colors[m_fill]); }

private:
    // Held by reference, so the tokens must outlive the panel. DeskProjects passes its own
    // m_styles.colors, which a theme change overwrites in place before build() replaces the
    // panels.
    const Tokens &m_colors;
    Token m_fill;
};

//! The search field's frame, as the top bar draws it.
class SearchFrame : public QWidget
{
public:
    SearchFrame(const DeskStyles &styles, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TopBar::paintSearchFrame(painter, rect(), m_styles.top, m_styles.colors);
    }

private:
    // Refers to the object behind m_deskStyles. A theme change assigns to that object instead of
    // replacing it, so the reference stays valid until build() deletes the frame.
    const DeskStyles &m_styles;
};

// Fixes the thickness at one pixel and leaves the length to the layout.
QWidget *rule(const Tokens &colors, Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new FilledPanel(colors, Token::line, parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace

QList<DeskProjects::Filter> DeskProjects::filters()
{
    return {Filter::all, Filter::leading, Filter::building, Filter::following};
}

QString DeskProjects::title(Filter filter)
{
    switch (filter) {
    case Filter::all:
        return tr("All");
    case Filter::leading:
        return tr("Leading");
    case Filter::building:
        return tr("Building");
    case Filter::following:
        return tr("Following");
    }
    return {};
}

// Leading and building can both hold for one project, but following excludes the two: {pm,
// stakeholder} is leading only, because one role other than stakeholder is enough to fail
// following.
bool DeskProjects::test(Filter filter, const QList<Role> &roles)
{
    switch (filter) {
    case Filter::all:
        return true;
    case Filter::leading:
        return roles.contains(Role::pm) || roles.contains(Role::po);
    case Filter::building:
        return std::any_of(roles.cbegin(), roles.cend(), [](Role role) {
            return role != Role::po && role != Role::pm && role != Role::stakeholder;
        });
    case Filter::following:
        // all_of is true for an empty list, so a project in which the user has no role counts as
        // following.
        return std::all_of(roles.cbegin(), roles.cend(), [](Role role) { return role == Role::stakeholder; });
    }
    return false;
}

// Tells one sheet from another in setSheet(). Invite and settings carry the workspace's id, so the
// settings of "w1" ("settings-w1") and of "w2" are different sheets, while the other two kinds
// exist once each.
QString DeskProjects::Sheet::id() const
{
    switch (kind) {
    case Kind::invite:
        return QStringLiteral("invite-") + (workspace ? workspace->id : QString());
    case Kind::settings:
        return QStringLiteral("settings-") + (workspace ? workspace->id : QString());
    case Kind::project:
        return QStringLiteral("project");
    case Kind::workspace:
        return QStringLiteral("workspace");
    }
    return {};
}

// Stops at a line break even at the ends: " a\n" becomes "a\n", since the last character is not
// trimmable and the loop ends there.
QString DeskProjects::trimmedQuery(const QString &query)
{
    const auto trimmable = [](QChar c) { return c.isSpace() && !lineBreak(c); };
    qsizetype from = 0;
    qsizetype to = query.size();
    while (from < to && trimmable(query.at(from)))
        ++from;
    while (to > from && trimmable(query.at(to - 1)))
        --to;
    return query.mid(from, to - from);
}

bool DeskProjects::matches(const QString &name, const QString &query)
{
    const QString wanted = trimmedQuery(query);
    // Case as the user's language has it: in Turkish "IRMAK" holds "ırmak".
    const QLocale locale;
    // A query of spaces alone trims to empty and so matches every name, as an empty one does.
    return wanted.isEmpty() || locale.toLower(name).contains(locale.toLower(wanted));
}

// The session's own overview is live: this object loads and cancels it.
DeskProjects::DeskProjects(Session &session, Router &router, Theme &theme, ImageCache *cache, QWidget *parent)
    : DeskProjects(session.account(), router, theme, cache, session.overview(), true, parent)
{
}

// An overview handed in directly is only referred to. load(), hideEvent() and the destructor leave
// it alone, so its owner decides when it loads.
DeskProjects::DeskProjects(Account &account, Router &router, Theme &theme, ImageCache *cache, Overview &overview,
                           QWidget *parent)
    : DeskProjects(account, router, theme, cache, overview, false, parent)
{
}

DeskProjects::DeskProjects(Account &account, Router &router, Theme &theme, ImageCache *cache, Overview &overview,
                           bool live, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_router(router)
    , m_theme(theme)
    , m_cache(cache)
    , m_overview(&overview)
    , m_live(live)
    , m_styles(ProjectsStyles::build(theme.appearance()))
    , m_deskStyles(std::make_unique<DeskStyles>(DeskStyles::build(theme.appearance())))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();

    // The selection may change along with the list, as workspace() falls back to the first entry
    // when the stored one is missing. Crumb and rows are therefore redone before workspaceChanged
    // goes out.
    connect(&account, &Account::workspacesChanged, this, [this] {
        refreshCrumb();
        refreshRows();
        Q_EMIT workspaceChanged();
    });
    connect(&account, &Account::workspaceMembersChanged, this, &DeskProjects::refreshRows);
    // The sidebar's counts come from the projects, so the rows are redone even while hidden. The
    // overview waits for showEvent() in that case.
    connect(&account, &Account::projectsChanged, this, [this] {
        refreshRows();
        if (isVisible())
            load();
    });
    connect(&account, &Account::loadedChanged, this, [this](bool loaded) {
        refreshMain();
        if (loaded && isVisible())
            load();
    });
    connect(&account, &Account::loadingChanged, this, &DeskProjects::refreshMain);
    connect(&account, &Account::errorChanged, this, &DeskProjects::refreshMain);
    // Rebuilt from the event loop: the theme may change from the account menu's own click.
    connect(
        &theme, &Theme::appearanceChanged, this,
        [this](Appearance appearance) {
            // Both style objects are overwritten in place, since widgets made by the last build()
            // hold references into them until the next line but one deletes those widgets.
            m_styles = ProjectsStyles::build(appearance);
            *m_deskStyles = DeskStyles::build(appearance);
            build();
        },
        Qt::QueuedConnection);
}

DeskProjects::~DeskProjects()
{
    if (m_live)
        m_overview->cancel();
    // Deletes an open sheet while this object's members still exist. Left to the QWidget
    // destructor, child widgets go after the members.
    delete m_dialog;
}

void DeskProjects::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Those do not load the overview again, just as hideEvent() does not cancel on them.
    if (!event->spontaneous())
        load();
}

void DeskProjects::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_live && !event->spontaneous())
        m_overview->cancel();
}

void DeskProjects::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_styles.colors[Token::bg]);
}

bool DeskProjects::focusNextPrevChild(bool next)
{
    // Tab reads the home as laid out: the top bar, the workspaces and the link below
    // them, then the page from its header down; sheets keep their own order.
    QList<QWidget *> regions{m_topBar, m_rowsColumn ? m_rowsColumn->parentWidget() : nullptr, m_createLink};
    if (m_page)
        regions.append(m_page->tabRegions());
    regions.append(m_main);
    // focusByRegion() gets the first try; when it returns false, Qt's own order applies.
    return focusByRegion(regions, next) || QWidget::focusNextPrevChild(next);
}

// Runs on show and, while visible, after the account has loaded or its projects have changed.
void DeskProjects::load()
{
    // Before the account has loaded its projects the user seems a member of none, which
    // would pass for a loaded overview.
    if (m_live && m_account.loaded())
        m_overview->load(m_account);
}

// The stored id wins if the account still has that workspace, else the first one stands in. The
// fallback is not written back, so the stored choice takes effect again once its workspace returns
// to the list. Empty only when the account has no workspaces.
std::optional<Workspace> DeskProjects::workspace() const
{
    const QList<Workspace> workspaces = m_account.workspaces();
    const QString stored = storedWorkspace();
    for (const Workspace &workspace : workspaces) {
        if (workspace.id == stored)
            return workspace;
    }
    if (workspaces.isEmpty())
        return std::nullopt;
    return workspaces.first();
}

// The selected workspace's projects that the user is a member of, in the account's order. With no
// workspace selected the comparison is with an empty optional, so a project tied to some workspace
// does not get in.
QList<Project> DeskProjects::projects() const
{
    const std::optional<Workspace> selected = workspace();
    const std::optional<QString> workspaceId = selected ? std::optional<QString>(selected->id) : std::nullopt;
    const QString meId = m_account.meId();
    QList<Project> result;
    for (const Project &project : m_account.projects()) {
        if (project.workspaceId == workspaceId && project.member(meId))
            result.append(project);
    }
    return result;
}

// Empty when the user is not a member, which test() then counts as following.
QList<Role> DeskProjects::roles(const Project &project) const
{
    const std::optional<Member> me = project.member(m_account.meId());
    return me ? me->roles : QList<Role>();
}

// Needs all three to match in a single row: this workspace, this user and the role "admin". Being
// admin of another workspace does not count.
bool DeskProjects::isAdmin(const Workspace &workspace) const
{
    const QString meId = m_account.meId();
    const QList<WorkspaceMember> members = m_account.workspaceMembers();
    return std::any_of(members.cbegin(), members.cend(), [&](const WorkspaceMember &row) {
        return row.workspace_id == workspace.id && row.user_id == meId && row.role == QLatin1String("admin");
    });
}

void DeskProjects::setFilter(Filter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
}

void DeskProjects::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    // Stored before the field is touched: setText() emits textChanged, which calls back into this
    // function, and the equal query ends that second call at once. The comparison with the field's
    // text covers the other direction, where the change came from typing.
    m_query = query;
    if (m_search && m_search->text() != query)
        m_search->setText(query);
    Q_EMIT queryChanged();
}

void DeskProjects::setPageWidth(int width)
{
    // An unchanged width signals nothing, so a listener whose own layout work reports the same
    // width again does not start a loop.
    if (m_pageWidth == width)
        return;
    m_pageWidth = width;
    Q_EMIT pageWidthChanged();
}

void DeskProjects::chooseWorkspace(const QString &workspaceId)
{
    // Must come first, as refreshCrumb() and refreshRows() both find the selection through
    // workspace(), which reads this setting. The id is not checked here; an unknown one makes
    // workspace() fall back to the first.
    QSettings().setValue(workspaceKey, workspaceId);
    refreshCrumb();
    refreshRows();
    Q_EMIT workspaceChanged();
}

// Opens, replaces or, with nullopt, closes the sheet. Sheets are compared by id, so asking for the
// one already open leaves its dialog and whatever was typed in it alone. No sheet counts as the
// empty id.
void DeskProjects::setSheet(const std::optional<Sheet> &sheet)
{
    const QString id = sheet ? sheet->id() : QString();
    if ((m_sheet ? m_sheet->id() : QString()) == id)
        return;
    m_sheet = sheet;
    showSheet();
    Q_EMIT sheetChanged();
}

// Brings the dialog in line with m_sheet, which the caller has set already: the old dialog goes
// first, and a new one opens if there is a sheet. Invite and settings dereference the sheet's
// workspace, so a Sheet of those kinds must carry one.
void DeskProjects::showSheet()
{
    if (QDialog *old = m_dialog) {
        // Replaced, not dismissed: its closing must not clear the new sheet.
        old->disconnect(this);
        old->close();
        old->deleteLater();
        m_dialog = nullptr;
    }
    if (!m_sheet)
        return;

    const Styles &styles = m_theme.styles();
    QDialog *dialog = nullptr;
    switch (m_sheet->kind) {
    case Sheet::Kind::invite:
        dialog = new InviteForm(styles, m_account, *m_sheet->workspace, this);
        break;
    case Sheet::Kind::settings:
        dialog = new WorkspaceSettingsSheet(styles, m_account, m_cache, *m_sheet->workspace, this);
        break;
    case Sheet::Kind::workspace: {
        auto *form = new NewWorkspaceForm(styles, m_account, this);
        // A workspace just created becomes the selected one, by the same path as a click in the
        // sidebar.
        connect(form, &NewWorkspaceForm::created, this, &DeskProjects::chooseWorkspace);
        dialog = form;
        break;
    }
    case Sheet::Kind::project: {
        const std::optional<Workspace> selected = workspace();
        dialog = new NewProjectForm(styles, m_account, m_router, m_cache,
                                    selected ? std::optional(selected->id) : std::nullopt, this);
        break;
    }
    }
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Reached when the user accepts or dismisses the dialog. Both members are cleared before the
    // signal, so a listener sees no sheet and may set a new one. The dialog deletes itself on
    // closing, hence the pointer is dropped here and not deleted.
    connect(dialog, &QDialog::finished, this, [this] {
        m_dialog = nullptr;
        m_sheet.reset();
        Q_EMIT sheetChanged();
    });
    m_dialog = dialog;
    dialog->open();
}

// The caller owns the menu through parent or by deleting it on close. The actions hold their own
// copy of the workspace, so they stay valid if the account's list changes while the menu is open.
// Inviting is offered to admins only.
QMenu *DeskProjects::workspaceMenu(const Workspace &workspace, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(tr("Workspace settings…"), this,
                    [this, workspace] { setSheet(Sheet{Sheet::Kind::settings, workspace}); });
    if (isAdmin(workspace)) {
        menu->addAction(tr("Invite people…"), this,
                        [this, workspace] { setSheet(Sheet{Sheet::Kind::invite, workspace}); });
    }
    return menu;
}

QDialog *DeskProjects::sheetDialog() const
{
    return m_dialog;
}

QString DeskProjects::crumb() const
{
    const std::optional<Workspace> selected = workspace();
    return selected ? selected->name : QString();
}

// Makes every widget afresh from the current styles and members. The order matters: the three
// refresh calls at the end fill the crumb row, the row column and the stack, so all of these must
// exist by then.
void DeskProjects::build()
{
    // The state lives in this object; the widgets are built afresh for a new look.
    delete m_body;
    // The rows and the page were children of the body and went with it. Dropping the pointers
    // keeps refreshRows() from deleting the rows a second time and makes refreshMain() create a
    // new page.
    m_rows.clear();
    m_page = nullptr;
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = buildTopBar();
    column->addWidget(m_topBar);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(buildSidebar());
    row->addWidget(rule(m_styles.colors, Qt::Vertical, m_body));
    m_main = new QStackedWidget(m_body);
    m_loading = new AccountLoading(m_theme.styles().state, m_main);
    // A retry loads the account; the result comes back through its signals, which call
    // refreshMain().
    connect(m_loading, &AccountLoading::retryRequested, this, [this] { m_account.load(); });
    m_main->addWidget(m_loading);
    row->addWidget(m_main, 1);
    column->addLayout(row, 1);
    refreshCrumb();
    refreshRows();
    refreshMain();
}

TopBar *DeskProjects::buildTopBar()
{
    const TopBarStyle &s = m_deskStyles->top;
    const Tokens &c = m_deskStyles->colors;
    auto *bar = new TopBar(c, s, Token::side, m_body);
    auto *brand = new QHBoxLayout;
    bar->fillBrand(brand, m_theme.styles().mark, bar);
    bar->row()->addLayout(brand);
    m_crumbRow = new QHBoxLayout;
    m_crumbRow->setSpacing(s.spacing);
    bar->row()->addLayout(m_crumbRow);

    auto *search = new SearchFrame(*m_deskStyles, bar);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(s.searchPaddingX, 0, s.searchPaddingX, 0);
    searchRow->setSpacing(s.searchGap);
    searchRow->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), c[Token::muted], s.searchIcon, search, s.searchIcon));
    // Starts with the kept query, so a search survives a theme change. The signal is connected
    // further down, after the text is in place.
    m_search = new QLineEdit(m_query, search);
    m_search->setFrame(false);
    m_search->setFont(s.search);
    m_search->setPlaceholderText(tr("Find a project"));
    m_search->setAccessibleName(tr("Find a project"));
    QPalette palette = m_search->palette();
    // A transparent base lets the frame painted by SearchFrame show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, c[Token::ink]);
    palette.setColor(QPalette::PlaceholderText, c[Token::muted]);
    m_search->setPalette(palette);
    connect(m_search, &QLineEdit::textChanged, this, &DeskProjects::setQuery);
    searchRow->addWidget(m_search, 1);
    bar->addSearch(search);
    bar->row()->addWidget(new AccountMenu(m_account, m_router, m_theme, m_cache, *m_deskStyles, bar));
    return bar;
}

QWidget *DeskProjects::buildSidebar()
{
    const ProjectsFrameStyle &s = m_styles.frame;
    const Tokens &c = m_styles.colors;
    auto *sidebar = new FilledPanel(m_styles.colors, Token::side, m_body);
    sidebar->setFixedWidth(s.sidebarWidth);
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *heading = styledLabel(tr("WORKSPACES"), s.heading, c[Token::muted], sidebar);
    heading->setContentsMargins(s.headingPaddingX, 0, s.headingPaddingX, 0);
    heading->setFixedHeight(s.headingHeight);
    column->addWidget(heading);

    auto *scroll = new QScrollArea(sidebar);
    scroll->setAccessibleName(tr("Workspaces"));
    // Its rows take the keyboard and scroll into view; the list is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below gives it to the scroll area.
    auto *list = new FilledPanel(m_styles.colors, Token::side);
    m_rowsColumn = new QVBoxLayout(list);
    m_rowsColumn->setContentsMargins(s.listPaddingX, 0, s.listPaddingX, 0);
    m_rowsColumn->setSpacing(s.rowSpacing);
    // Takes up the spare height so that the rows stay together at the top. refreshRows() inserts
    // its rows in front of it.
    m_rowsColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    column->addWidget(rule(c, Qt::Horizontal, sidebar));
    m_createLink = new ProjectsBlocks::SideLink(m_styles, tr("Create a workspace"), QStringLiteral("plus"), sidebar);
    // This kind of sheet needs no workspace, as the form is there to create one.
    connect(m_createLink, &QAbstractButton::clicked, this, [this] { setSheet(Sheet{Sheet::Kind::workspace, {}}); });
    auto *foot = new QVBoxLayout;
    foot->setContentsMargins(s.linkPadding, s.linkPadding, s.linkPadding, s.linkPadding);
    foot->addWidget(m_createLink);
    column->addLayout(foot);
    return sidebar;
}

void DeskProjects::refreshCrumb()
{
    if (!m_crumbRow)
        return;
    // takeAt() hands the item over but not its widget, so both are deleted: first the widget, then
    // the item. Without the first, the old slash and crumb would stay on the bar beside the new
    // ones.
    while (QLayoutItem *item = m_crumbRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<Workspace> selected = workspace();
    if (!selected)
        return;
    const TopBarStyle &s = m_deskStyles->top;
    const Tokens &c = m_deskStyles->colors;
    m_crumbRow->addWidget(m_topBar->slash(m_topBar));
    auto *crumb = new QWidget(m_topBar);
    auto *row = new QHBoxLayout(crumb);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s.crumbGap);
    row->addWidget(new WorkspaceTile(m_theme.styles().tile, m_cache, selected->name, selected->color,
                                     Backend::logo(*selected).value_or(QUrl()), s.tileSize, crumb));
    row->addWidget(styledLabel(selected->name, s.crumb, c[Token::ink], crumb));
    m_crumbRow->addWidget(crumb);
}

// Replaces all rows instead of updating them, since name, selection, project count and member
// count may each have changed. Runs for changes to workspaces, members and projects and after a
// new choice.
void DeskProjects::refreshRows()
{
    if (!m_rowsColumn)
        return;
    qDeleteAll(m_rows);
    m_rows.clear();
    const std::optional<Workspace> selected = workspace();
    const QString meId = m_account.meId();
    const QList<Project> projects = m_account.projects();
    int index = 0;
    for (const Workspace &entry : m_account.workspaces()) {
        // The same test as in projects(), so the number on a row is the number of projects its
        // page has before filter and query. With five projects in a workspace and the user a
        // member of two, the row says 2.
        const int count = int(std::count_if(projects.cbegin(), projects.cend(), [&](const Project &project) {
            return project.workspaceId == entry.id && project.member(meId);
        }));
        auto *row = new WorkspaceRow(m_styles, m_theme.styles().tile, m_cache, entry, selected && selected->id == entry.id,
                                     count, m_account.memberCount(entry), m_rowsColumn->parentWidget());
        connect(row, &QAbstractButton::clicked, this, [this, id = entry.id] {
            chooseWorkspace(id);
            setFilter(Filter::all);
        });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint &at) {
            QMenu *menu = workspaceMenu(row->workspace(), row);
            // Each request makes a new menu, so it has to go when it closes; otherwise the menus
            // would pile up under the row until the next refresh.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        // Counting up from 0 keeps the account's order and leaves the stretch from buildSidebar()
        // last.
        m_rowsColumn->insertWidget(index++, row);
        m_rows.append(row);
    }
}

// Keeps the stack at one of two shapes: the loading view alone at index 0, or that plus the page's
// scroll area at index 1. The page exists exactly while the account is loaded, so m_page tells
// which shape it is.
void DeskProjects::refreshMain()
{
    if (!m_main)
        return;
    m_loading->setState(m_account.loading(), m_account.error().value_or(QString()));
    // An existing page is kept when the account signals again, so its scroll position is not lost
    // to a mere change of loading or error state.
    if (m_account.loaded() && !m_page) {
        auto *scroll = new QScrollArea(m_main);
        scroll->setAccessibleName(tr("Projects"));
        // Its controls take the keyboard and scroll into view; the page is no Tab stop.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Always there, so the page's measured width never flips with the bar.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_page = new ProjectsPage(*this);
        scroll->setWidget(m_page);
        m_main->addWidget(scroll);
    } else if (!m_account.loaded() && m_page) {
        // Index 1 is the scroll area around the page. It leaves the stack at once but is deleted
        // from the event loop, as a signal handler of one of its children may still be running;
        // m_page is cleared now so that nobody uses the page meanwhile.
        QWidget *scroll = m_main->widget(1);
        m_main->removeWidget(scroll);
        scroll->deleteLater();
        m_page = nullptr;
    }
    m_main->setCurrentIndex(m_page ? 1 : 0);
}
