/*
 * Holds what one open project's desk remembers (tabs, expanded folders, pane widths, flags, a
 * queue of alerts) and runs the writes started from it. Most setters compare first and signal only
 * a real change; the tab signals also save the tabs for the next start. start() connects the
 * router and the model to land(), which fills the tabs and then acts on the router's target. The
 * writes run as coroutines on the model's ProjectEdits, and those that use the desk after an await
 * check a QPointer to it first, because it may have been destroyed meanwhile. Failed uploads,
 * approvals and restores end up in the alert queue.
 */
#include "desktop/desk_state.h"

#include "core/account/account.h"
#include "core/account/last_place.h"
#include "core/account/roles.h"
#include "core/edits/chat_edits.h"
#include "core/edits/document_edits.h"
#include "core/edits/file_edits.h"
#include "core/edits/project_edits.h"
#include "core/edits/tree_edits.h"
#include "core/backend/error_text.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "desktop/palette_command.h"
#include "views/theme/theme.h"

#include <QPointer>

#include <algorithm>
#include <exception>

DeskState::DeskState(ProjectModel &model, Router &router, Account *account, Theme *theme, QObject *parent)
    : QObject(parent), m_model(model), m_router(router), m_account(account), m_theme(theme)
{
    // Made before the first load, so that it shows and sends again the writes kept for it.
    ProjectEdits::of(m_model);
    // The next start opens the same tabs.
    connect(this, &DeskState::tabsChanged, this, &DeskState::rememberTabs);
    connect(this, &DeskState::activeChanged, this, &DeskState::rememberTabs);
}

DeskState::~DeskState() = default;

// Doesn't check that the pick is an open tab: open() and show() append it to m_tabs before they
// call this.
void DeskState::setActive(const ProjectPick &active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged(m_active);
}

void DeskState::rememberTabs()
{
    // Home is saved as the active key too, although it is never an entry of m_tabs.
    LastPlace::Tabs kept{{}, m_active.key()};
    for (const ProjectPick &pick : m_tabs)
        kept.tabs.append(pick.key());
    LastPlace::setTabs(m_model.meId(), m_model.project().id, kept);
}

bool DeskState::restoreTabs()
{
    // A copy, taken before anything is signalled: tabsChanged below runs rememberTabs(), which
    // overwrites the stored active key with the current one.
    const LastPlace::Tabs kept = LastPlace::tabs(m_model.meId(), m_model.project().id);
    for (const QString &key : kept.tabs) {
        // Besides files gone from the tree, this drops keys that can't be read back, home, and
        // repeats. View tabs need no file behind them.
        const std::optional<ProjectPick> pick = ProjectPick::fromKey(key);
        if (pick && pick->kind() != ProjectPick::Kind::home && !m_tabs.contains(*pick)
            && (pick->kind() == ProjectPick::Kind::view || m_model.files().contains(pick->text())))
            m_tabs.append(*pick);
    }
    // Leaves without a signal, so the stored tabs aren't overwritten here, and land() goes on to
    // the tabs for the user's roles.
    if (m_tabs.isEmpty())
        return false;
    Q_EMIT tabsChanged();
    // A kept key for home, or for a tab dropped above, isn't in m_tabs, so the active pick then
    // stays as it is.
    if (const std::optional<ProjectPick> active = ProjectPick::fromKey(kept.active); active && m_tabs.contains(*active))
        setActive(*active);
    return true;
}

void DeskState::setShown(const QString &fileId, std::optional<qint64> v)
{
    // With a value, nothing changes if the same number is stored; without one, if there is no
    // entry. The contains() test tells a missing entry from a stored -1, which value() alone would
    // confuse.
    if (v ? m_shown.value(fileId, -1) == *v && m_shown.contains(fileId) : !m_shown.contains(fileId))
        return;
    if (v)
        m_shown.insert(fileId, *v);
    else
        m_shown.remove(fileId);
    Q_EMIT shownChanged();
}

void DeskState::setChanges(const QString &fileId, std::optional<bool> on)
{
    // A stored false differs from no entry, which means the default rule. value() gives false for
    // both, so without contains() the first setChanges(id, false) would be taken for no change and
    // lost.
    if (on ? m_changes.contains(fileId) && m_changes.value(fileId) == *on : !m_changes.contains(fileId))
        return;
    if (on)
        m_changes.insert(fileId, *on);
    else
        m_changes.remove(fileId);
    Q_EMIT changesChanged();
}

void DeskState::setExpanded(const QSet<QString> &expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged(m_expanded);
}

void DeskState::setChatOpen(bool open)
{
    if (m_chatOpen == open)
        return;
    m_chatOpen = open;
    Q_EMIT chatOpenChanged(m_chatOpen);
}

void DeskState::setConnectorsOpen(bool open)
{
    if (m_connectorsOpen == open)
        return;
    m_connectorsOpen = open;
    Q_EMIT connectorsOpenChanged(m_connectorsOpen);
}

void DeskState::setPalette(bool open)
{
    if (m_palette == open)
        return;
    m_palette = open;
    Q_EMIT paletteChanged(m_palette);
}

void DeskState::setApproving(bool approving)
{
    if (m_approving == approving)
        return;
    m_approving = approving;
    Q_EMIT approvingChanged(m_approving);
}

void DeskState::setExplorerWidth(qreal width)
{
    // The comparison is relative to the size of the widths, so a difference of mere rounding emits
    // nothing. The width is stored as given; keeping it in range is the work of dragged().
    if (qFuzzyCompare(m_explorerWidth, width))
        return;
    m_explorerWidth = width;
    Q_EMIT widthsChanged();
}

void DeskState::setChatWidth(qreal width)
{
    if (qFuzzyCompare(m_chatWidth, width))
        return;
    m_chatWidth = width;
    Q_EMIT widthsChanged();
}

void DeskState::setEditorWidth(qreal width)
{
    if (qFuzzyCompare(m_editorWidth, width))
        return;
    m_editorWidth = width;
    Q_EMIT editorWidthChanged(m_editorWidth);
}

std::optional<DeskAlert> DeskState::alert() const
{
    if (m_alerts.isEmpty())
        return std::nullopt;
    return m_alerts.first();
}

void DeskState::dismissAlert()
{
    if (m_alerts.isEmpty())
        return;
    // The signal makes the view ask alert() again, which now gives the next in the queue, or
    // nothing.
    m_alerts.removeFirst();
    Q_EMIT alertChanged();
}

void DeskState::pushAlert(DeskAlert alert)
{
    // The signal comes even when the new alert waits behind another, and alert() then still
    // returns the same one as before.
    m_alerts.append(std::move(alert));
    Q_EMIT alertChanged();
}

QList<Role> DeskState::myRoles() const
{
    // A user without a membership gets an empty list, so land() finds no role to open tabs for.
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    return member ? member->roles : QList<Role>();
}

PaneWidths DeskState::fitted(qreal windowWidth) const
{
    return fitted(windowWidth, m_explorerWidth, m_chatWidth, m_chatOpen);
}

PaneWidths DeskState::fitted(qreal windowWidth, qreal explorer, qreal chat, bool chatOpen)
{
    if (!chatOpen)
        chat = 0;
    // What the panes and the editor's minimum need beyond the window. For a 1000 wide window with
    // panes of 270 and 420, it is 270 + 420 + 360 - 1000 = 50, so the chat shrinks to 370 and the
    // explorer keeps its 270.
    qreal over = explorer + chat + editorRoom - windowWidth;
    // The chatOpen test matters: a closed chat is 0 here, and the cut would be 0 - 320 = -320,
    // which would widen it to 320.
    if (over > 0 && chatOpen) {
        const qreal cut = std::min(chat - chatMin, over);
        chat -= cut;
        over -= cut;
    }
    if (over > 0) {
        const qreal cut = std::min(explorer - explorerMin, over);
        explorer -= cut;
        over -= cut;
    }
    // Reached when both panes are at their minimum and it still isn't enough. At a width of 850,
    // 200 is missing: the chat gives 100, the explorer 70, and the 30 left over hide the explorer.
    // The chat stays at 320 and doesn't grow back into the freed room.
    if (over > 0)
        explorer = 0;
    return {explorer, chat};
}

qreal DeskState::dragged(qreal start, qreal translation, qreal sign, qreal min, qreal max)
{
    // The translation is counted from the start of the drag, not from the last move. A sign of -1
    // suits a pane that grows leftwards: 420 moved by -50 gives 470, and by -400 gives 820, held
    // at 720 with chatMax as the limit.
    return std::min(std::max(start + translation * sign, min), max);
}

void DeskState::start(bool live)
{
    // Both connections are made before the load begins, so that its loaded change is heard. Each
    // call would add them again, so start() is meant to run once per desk.
    connect(&m_router, &Router::targetChanged, this, [this] { land(); });
    // A retry that succeeds lands too, so a target left while the load failed is taken.
    connect(&m_model, &ProjectModel::loadedChanged, this, [this](bool loaded) {
        if (loaded)
            land();
    });
    doStart(live);
}

QCoro::Task<> DeskState::doStart(bool live)
{
    QPointer self(this);
    // A model that is already loaded lands at once, without waiting for the load below.
    if (m_model.loaded())
        land();
    if (live) {
        m_model.listen();
        co_await m_model.load();
        if (!self)
            co_return;
    }
    // After a failed load this returns at once and leaves the target in the router. After a
    // landing that has already happened, the tabs are usually there and the target is gone, so
    // little is left to do.
    land();
}

void DeskState::retry()
{
    doRetry();
}

QCoro::Task<> DeskState::doRetry()
{
    QPointer self(this);
    // Nothing lands from here: that hangs on the loadedChanged connection made in start().
    co_await m_model.load();
    if (self)
        Q_EMIT retryEnded();
}

void DeskState::stop()
{
    m_model.stop();
}

void DeskState::land()
{
    // Leaves the router's target in place, so that a later landing can still take it.
    if (!m_model.loaded())
        return;
    const ProjectModel::Files &files = m_model.files();

    // Only a folder at the top level counts, and only while nothing is expanded, so folders the
    // user has open aren't replaced.
    if (m_expanded.isEmpty()) {
        for (const FileRow &row : files) {
            if (row.isFolder() && row.name == QLatin1String("docs") && !row.parentId) {
                setExpanded({row.id});
                break;
            }
        }
    }

    // The kept tabs are tried only when none is open, and the role tabs only when no kept one is
    // left. A pm gets all three views, a techLead backlog and sprints, a po backlog and roadmap, a
    // ba just backlog. The active pick stays home.
    if (m_tabs.isEmpty() && !restoreTabs()) {
        const QList<Role> roles = myRoles();
        const auto any = [&roles](std::initializer_list<Role> wanted) {
            return std::any_of(wanted.begin(), wanted.end(), [&roles](Role role) { return roles.contains(role); });
        };
        if (any({Role::po, Role::pm, Role::ba, Role::techLead}))
            m_tabs.append(ProjectPick::view(QStringLiteral("backlog")));
        if (any({Role::pm, Role::techLead}))
            m_tabs.append(ProjectPick::view(QStringLiteral("sprints")));
        if (any({Role::pm, Role::po}))
            m_tabs.append(ProjectPick::view(QStringLiteral("roadmap")));
        if (!m_tabs.isEmpty())
            Q_EMIT tabsChanged();
    }

    // Copied and cleared before it is acted on: if the clearing reports a target change, land() is
    // entered again from inside this call, finds no target and returns.
    const std::optional<Router::Target> target = m_router.target();
    m_router.setTarget(std::nullopt);
    if (!target)
        return;
    // The id goes before the path. An id that isn't in the tree opens nothing, and the path isn't
    // tried then.
    if (target->fileId) {
        open(*target->fileId);
    } else if (const std::optional<FileRow> file = Tree::file(files, target->path)) {
        open(file->id);
    }
    if (target->chat)
        setChatOpen(true);
    if (target->ask) {
        setChatOpen(true);
        doAsk(*target->ask, target->fileId);
    }
}

// Takes its arguments by value, because land()'s local target is gone while the ask may still be
// running.
QCoro::Task<> DeskState::doAsk(Router::Target::Ask ask, std::optional<QString> focus)
{
    co_await ProjectEdits::of(m_model).chat().ask(ask.message, focus, ask.show, QStringLiteral("chat"), std::nullopt);
}

void DeskState::open(const QString &fileId)
{
    const ProjectModel::Files &files = m_model.files();
    const auto found = files.constFind(fileId);
    if (found == files.cend())
        return;

    // The walk stops at a folder already seen, so a tree whose parents form a cycle ends.
    QSet<QString> expanded = m_expanded;
    // Starting with the file itself also ends a walk that leads back to it.
    QSet<QString> seen{fileId};
    std::optional<QString> parent = found->parentId;
    while (parent && !seen.contains(*parent)) {
        const auto folder = files.constFind(*parent);
        // A parent missing from the tree ends the walk; the folders found so far are still
        // expanded.
        if (folder == files.cend())
            break;
        seen.insert(*parent);
        expanded.insert(*parent);
        parent = folder->parentId;
    }
    // The set is built aside and set once, so listeners get at most one expandedChanged however
    // deep the file lies.
    setExpanded(expanded);

    const ProjectPick pick = ProjectPick::file(fileId);
    // The tab is added and signalled before it becomes active, so that whoever hears activeChanged
    // finds it in tabs().
    if (!m_tabs.contains(pick)) {
        m_tabs.append(pick);
        Q_EMIT tabsChanged();
    }
    setActive(pick);
}

void DeskState::show(const QString &name)
{
    const ProjectPick pick = ProjectPick::view(name);
    if (!m_tabs.contains(pick)) {
        m_tabs.append(pick);
        Q_EMIT tabsChanged();
    }
    setActive(pick);
}

QList<ProjectPick> DeskState::shownTabs() const
{
    QList<ProjectPick> shown{ProjectPick::home()};
    for (const ProjectPick &pick : m_tabs) {
        // Files not in the tree are only skipped, not removed from m_tabs, so their tabs show
        // again if the files come back.
        if (pick.kind() == ProjectPick::Kind::view
            || (pick.kind() == ProjectPick::Kind::file && m_model.files().contains(pick.text())))
            shown.append(pick);
    }
    return shown;
}

void DeskState::stepTab(int step)
{
    const QList<ProjectPick> shown = shownTabs();
    const qsizetype count = shown.size();
    // An active pick that isn't shown counts as home, at 0. Home is in the list even with no tab
    // open, so count is at least 1 and the modulo below is defined.
    const qsizetype at = std::max<qsizetype>(shown.indexOf(m_active), 0);
    // C++ keeps the sign in a remainder, hence the second modulo: with 3 tabs, a step of -1 from 0
    // gives (-1 + 3) % 3 = 2, the last one.
    setActive(shown.at(((at + step) % count + count) % count));
}

void DeskState::closeTab(const ProjectPick &pick)
{
    // Home is never in m_tabs, so it can't be closed.
    const qsizetype index = m_tabs.indexOf(pick);
    if (index < 0)
        return;
    m_tabs.removeAt(index);
    // While this is handled, active() still names the closed tab; the new choice follows below.
    Q_EMIT tabsChanged();
    if (m_active != pick)
        return;
    // The tab is already removed, but those to its left keep their places. Closing b in a, b, c
    // leaves a at index 0, which becomes active; closing a leaves no left neighbour, so b, now
    // first, does.
    if (index - 1 >= 0 && index - 1 < m_tabs.size())
        setActive(m_tabs.at(index - 1));
    else if (!m_tabs.isEmpty())
        setActive(m_tabs.first());
    else
        setActive(ProjectPick::home());
}

bool DeskState::drop(const QStringList &paths, const std::optional<QString> &folderId)
{
    if (!canEdit(myRoles()) || paths.isEmpty())
        return false;
    // Opens the receiving folder, so that what arrives in it can be seen.
    if (folderId && !m_expanded.contains(*folderId)) {
        QSet<QString> expanded = m_expanded;
        expanded.insert(*folderId);
        setExpanded(expanded);
    }
    // Not awaited: the true returned means only that the upload began, and a failure comes later
    // as an alert.
    doUpload(paths, folderId);
    return true;
}

QCoro::Task<> DeskState::doUpload(QStringList paths, std::optional<QString> folderId)
{
    QPointer self(this);
    const std::optional<QString> failed = co_await ProjectEdits::of(m_model).files().upload(paths, folderId);
    // A success says nothing: an earlier failure still waiting to be seen stays.
    if (self && failed)
        pushAlert({tr("Couldn't add everything"), *failed});
}

void DeskState::openBoard()
{
    if (m_boarding)
        return;
    doOpenBoard();
}

QCoro::Task<> DeskState::doOpenBoard()
{
    QPointer self(this);
    // Set before the first await. A QCoro task runs at once up to there, so the guard in
    // openBoard() holds as soon as the first call returns.
    m_boarding = true;
    std::optional<QString> board;
    try {
        board = co_await ProjectEdits::of(m_model).tree().boardId();
    } catch (const std::exception &) {
        // A failed lookup is treated like a project without a board: both end in the backlog, with
        // no alert.
        board.reset();
    }
    if (!self)
        co_return;
    m_boarding = false;
    if (board)
        open(*board);
    else
        show(QStringLiteral("backlog"));
}

void DeskState::approve(const QString &fileId, qint64 v)
{
    if (m_approving)
        return;
    doApprove(fileId, v);
}

QCoro::Task<> DeskState::doApprove(QString fileId, qint64 v)
{
    QPointer self(this);
    // Raised before the await, so approve() turns away a second call until this one has ended,
    // whichever file it is for.
    setApproving(true);
    std::optional<QString> failure;
    try {
        co_await ProjectEdits::of(m_model).documents().approve(fileId, v);
    } catch (const std::exception &error) {
        // Only the text is made here. The desk may already be gone, and tr() is static, so nothing
        // of it is touched before the check below.
        failure = writeFailure(tr("v%1 wasn't approved").arg(v), error);
    }
    if (!self)
        co_return;
    // Queued before the flag falls, so a listener to approvingChanged(false) already finds the
    // alert in the queue.
    if (failure)
        pushAlert({tr("Couldn't approve v%1").arg(v), *failure});
    setApproving(false);
}

void DeskState::restore(const QString &fileId, qint64 v)
{
    doRestore(fileId, v);
}

QCoro::Task<> DeskState::doRestore(QString fileId, qint64 v)
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await ProjectEdits::of(m_model).documents().restore(fileId, v);
    } catch (const std::exception &error) {
        failure = writeFailure(tr("v%1 wasn't restored").arg(v), error);
    }
    if (!self)
        co_return;
    // After a failure the version chosen for display stays as it was.
    if (failure)
        pushAlert({tr("Couldn't restore v%1").arg(v), *failure});
    else
        setShown(fileId, std::nullopt);
}

HomeNav DeskState::nav()
{
    // The callbacks are handed out and may be called after the desk is gone; they then do nothing.
    QPointer self(this);
    return HomeNav(
        [self](const QString &fileId) {
            if (self)
                self->open(fileId);
        },
        [self](const QString &name) {
            if (!self)
                return;
            // The board is a file whose id has to be looked up first, not a view tab, so it takes
            // its own way.
            if (name == QLatin1String("board"))
                self->openBoard();
            else
                self->show(name);
        },
        [self](const std::optional<QString> &prompt) {
            if (!self)
                return;
            // Without a prompt, the model's compose text is left alone and only the chat opens.
            if (prompt)
                self->m_model.setCompose(prompt);
            self->setChatOpen(true);
        });
}

QList<PaletteCommand> DeskState::commands()
{
    QPointer self(this);
    // Wraps an action so that it runs on the desk only if that still exists when the command is
    // chosen.
    const auto act = [self](auto action) {
        return [self, action] {
            if (self)
                action(*self);
        };
    };
    // The list is a snapshot: the chat entry's label is fixed now, while its action reads
    // chatOpen() when it runs. Call again for fresh labels and projects.
    QList<PaletteCommand> list{
        {tr("Home"), QStringLiteral("house"), QStringLiteral("overview dashboard"),
         act([](DeskState &desk) { desk.setActive(ProjectPick::home()); })},
        {tr("Backlog"), QStringLiteral("list.bullet.indent"), QStringLiteral("stories epics"),
         act([](DeskState &desk) { desk.show(QStringLiteral("backlog")); })},
        {tr("Board"), QStringLiteral("rectangle.split.3x1"), QStringLiteral("sprint kanban"),
         act([](DeskState &desk) { desk.openBoard(); })},
        {tr("Sprints"), QStringLiteral("calendar"), QStringLiteral("velocity plan"),
         act([](DeskState &desk) { desk.show(QStringLiteral("sprints")); })},
        {tr("Roadmap"), QStringLiteral("flag.pattern.checkered"), QStringLiteral("releases forecast"),
         act([](DeskState &desk) { desk.show(QStringLiteral("roadmap")); })},
        {tr("Coding"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral("implement code pull request vantoly builds it dev box"),
         act([](DeskState &desk) { desk.show(QStringLiteral("coding")); })},
        {tr("Connectors"), QStringLiteral("powerplug"),
         QStringLiteral("jira confluence linear notion github gitlab figma integrations"),
         act([](DeskState &desk) { desk.setConnectorsOpen(true); })},
        {m_chatOpen ? tr("Hide the chat") : tr("Show the chat"), QStringLiteral("bubble.left"),
         QStringLiteral("vantoly ask"), act([](DeskState &desk) { desk.setChatOpen(!desk.chatOpen()); })},
    };

    struct ThemeChoice
    {
        QString label;
        QString value;
        QString symbol;
    };
    const QList<ThemeChoice> themes{
        {tr("Match system"), QStringLiteral("system"), QStringLiteral("desktopcomputer")},
        {tr("Light"), QStringLiteral("light"), QStringLiteral("sun.max")},
        {tr("Dark"), QStringLiteral("dark"), QStringLiteral("moon")},
    };
    for (const ThemeChoice &choice : themes) {
        // Copied for the lambda, since the list that choice refers to is gone by the time the
        // command runs.
        const QString value = choice.value;
        list.append({tr("Theme: %1").arg(choice.label), choice.symbol, QStringLiteral("appearance"),
                     act([value](DeskState &desk) {
                         if (desk.m_theme)
                             desk.m_theme->setSetting(value);
                     })});
    }

    list.append({tr("All projects"), QStringLiteral("square.grid.2x2"), QStringLiteral("dashboard"),
                 act([](DeskState &desk) { desk.m_router.setProject(std::nullopt); })});

    if (m_account) {
        for (const Account::WorkspaceProjects &group : m_account->mine()) {
            for (const Project &project : group.projects) {
                if (project.id == m_model.project().id)
                    continue;
                list.append({project.name, QStringLiteral("folder"), QStringLiteral("project"),
                             act([project](DeskState &desk) {
                                 // Cleared before the switch, so that a target still waiting in
                                 // the router isn't carried over to the other project.
                                 desk.m_router.setTarget(std::nullopt);
                                 desk.m_router.setProject(project);
                             })});
            }
        }
    }
    return list;
}
