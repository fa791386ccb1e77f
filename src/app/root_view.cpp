/*
 * Shows one screen at a time and swaps it when the account or the router changes. Most signals
 * lead to refresh(), which asks chooseScreen() what should stand there and builds a new widget
 * only if the screen or the desk's project id differs. The join sheet lies over the screens and
 * follows its own path through refreshSheet(). The last project is saved whenever the router's
 * project changes and is put back into the router once the account has loaded.
 */
#include "app/root_view.h"

#include "core/project/project_model.h"
#include "desktop/desk_project.h"
#include "desktop/projects/desk_projects.h"
#include "views/theme/theme.h"
#include "core/account/account.h"
#include "core/account/last_place.h"
#include "core/account/router.h"
#include "core/session/session.h"
#include "views/signin/sign_in_styles.h"
#include "views/signin/sign_in_view.h"
#include "views/theme/styles.h"
#include "views/controls/vantoly_mark.h"
#include "views/people/join_invite_sheet.h"
#include "views/welcome/welcome_view.h"

#include <QDialog>
#include <QGridLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

//! The brand mark alone, centred on the page background.
class MarkScreen : public QWidget
{
public:
    explicit MarkScreen(const Styles &styles)
        : m_styles(styles)
    {
        auto *layout = new QGridLayout(this);
        layout->addWidget(new VantolyMark(styles.mark, styles.window.startingMark), 0, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_styles.state.background); }

private:
    const Styles &m_styles;
};

} // namespace

RootView::RootView(Session &session, Router &router, Theme &theme, ImageCache *images, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_account(session.account())
    , m_router(router)
    , m_theme(theme)
    , m_images(images)
    , m_styles(theme.styles())
    , m_stack(new QStackedLayout(this))
{
    connect(&m_account, &Account::phaseChanged, this, [this](Account::Phase phase) {
        // What one user had open or under way is not the next user's.
        if (phase == Account::Phase::signedOut) {
            // Cleared before refresh() below. The phase has already left signedIn, so
            // rememberProject() ignores this change and the stored place survives.
            m_router.setProject(std::nullopt);
            m_router.setWelcoming(false);
        }
        refresh();
        refreshSheet();
    });
    // Slots run in the order they were connected: the last project is put into the router before
    // refresh() chooses a screen for the loaded account.
    connect(&m_account, &Account::loadedChanged, this, &RootView::returnToLastProject);
    connect(&m_account, &Account::loadedChanged, this, &RootView::refresh);
    connect(&m_router, &Router::projectChanged, this, &RootView::rememberProject);
    connect(&m_account, &Account::meIdChanged, this, &RootView::refresh);
    connect(&m_account, &Account::workspaceMembersChanged, this, &RootView::refresh);
    connect(&m_router, &Router::welcomingChanged, this, &RootView::refresh);
    connect(&m_router, &Router::projectChanged, this, &RootView::refresh);
    // A link and the project list can arrive in either order, so a change in either one makes the
    // router try again.
    connect(&m_account, &Account::projectsChanged, this, [this] { m_router.take(m_account); });
    connect(&m_router, &Router::pendingChanged, this, [this] { m_router.take(m_account); });
    connect(&m_router, &Router::joinChanged, this, &RootView::refreshSheet);

    // Built for the initial value of m_screen, so that refresh() has a current widget to compare
    // with and replace. If the account is still starting, this one stays.
    m_current = build(m_screen);
    m_stack->addWidget(m_current);
    refresh();
    refreshSheet();
}

void RootView::returnToLastProject()
{
    const QString me = m_account.meId();
    if (m_account.phase() != Account::Phase::signedIn || !m_account.loaded() || me.isEmpty() || m_returnedFor == me)
        return;
    // Marked before the checks below: the single attempt is spent even when a link wins or nothing
    // is stored, so a later load can't pull this user away from where they are.
    m_returnedFor = me;
    // A link or a project chosen while the account loaded goes first.
    if (m_router.project() || m_router.pending() || m_router.welcoming())
        return;
    const std::optional<QString> last = LastPlace::project(me);
    if (!last)
        return;
    const QList<Project> projects = m_account.projects();
    // A remembered project that is no longer in the user's list is passed over, and the router is
    // left without one.
    const auto found = std::find_if(projects.cbegin(), projects.cend(), [&](const Project &p) { return p.id == *last; });
    if (found != projects.cend())
        m_router.setProject(*found);
}

void RootView::rememberProject()
{
    // Signing out closes the project too; the place kept is the one the user left.
    if (m_account.phase() != Account::Phase::signedIn || m_account.meId().isEmpty())
        return;
    const std::optional<Project> project = m_router.project();
    // Going back to the projects home stores "none", so the next start doesn't reopen a project
    // the user closed.
    LastPlace::setProject(m_account.meId(), project ? std::optional(project->id) : std::nullopt);
}

RootView::Screen RootView::chooseScreen() const
{
    switch (m_account.phase()) {
    case Account::Phase::starting:
        return Screen::mark;
    case Account::Phase::signedOut:
        return Screen::signIn;
    case Account::Phase::signedIn:
        break;
    }
    const QString me = m_account.meId();
    const QList<WorkspaceMember> members = m_account.workspaceMembers();
    const bool member = std::any_of(members.cbegin(), members.cend(),
                                    [&me](const WorkspaceMember &row) { return row.user_id == me; });
    // A missing membership counts only once the account has loaded; before that the list may just
    // not be there yet. Until then a signed-in user gets the home or the desk, unless the router
    // holds the welcome flow.
    if ((m_account.loaded() && !member) || m_router.welcoming())
        return Screen::welcome;
    return m_router.project() ? Screen::projectDesk : Screen::projectsHome;
}

void RootView::refresh()
{
    const Screen next = chooseScreen();
    // The router's project can be dereferenced here because chooseScreen() returns projectDesk
    // only when there is one. Going from project "a" to "b" keeps the screen but changes the id,
    // so the desk is rebuilt; new details under the same id leave it alone.
    const QString projectId = next == Screen::projectDesk ? m_router.project()->id : QString();
    // The same screen stays with its state; a desk stays while its project's id does.
    if (next == m_screen && projectId == m_deskProjectId)
        return;
    m_screen = next;
    m_deskProjectId = projectId;
    QWidget *old = m_current;
    m_current = build(next);
    // The new screen is in place and current before the old one leaves the stack. Removing a
    // widget from the layout doesn't delete it, hence the steps below.
    m_stack->addWidget(m_current);
    m_stack->setCurrentWidget(m_current);
    m_stack->removeWidget(old);
    // Later: the old screen may be the one whose button or palette led here.
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

QWidget *RootView::build(Screen screen)
{
    switch (screen) {
    case Screen::mark:
        return new MarkScreen(m_styles);
    case Screen::signIn:
        return new SignInView(m_account, m_styles, m_theme.area<SignInStyles>());
    case Screen::welcome:
        return new WelcomeView(m_account, m_router, m_styles, m_images);
    case Screen::projectsHome:
        return new DeskProjects(m_session, m_router, m_theme, m_images);
    case Screen::projectDesk: {
        // The user's own record may not be there yet; the model then gets empty names.
        const std::optional<Person> me = m_account.me();
        auto model = std::make_unique<ProjectModel>(m_account.client(), *m_router.project(), m_account.meId(),
                                                    me ? me->first() : QString(), me ? me->name : QString());
        return new DeskProject(std::move(model), true, m_router, m_account, m_theme, m_images);
    }
    }
    return nullptr;
}

void RootView::refreshSheet()
{
    const bool show = m_router.join() && m_account.phase() == Account::Phase::signedIn;
    const QString token = m_router.join().value_or(QString());
    // An open sheet goes when the user is no longer signed in, when the invitation is withdrawn or
    // when another token replaces it. In the last case a new sheet is made below; with the same
    // token the open one stays.
    if (m_sheet && (!show || token != m_sheetToken)) {
        // Not a dismissal: the token waits in the router for the next signed-in phase.
        m_sheet->disconnect(this);
        m_sheet->close();
        m_sheet->deleteLater();
        m_sheet = nullptr;
    }
    if (!show || m_sheet)
        return;

    m_sheetToken = token;
    m_sheet = new JoinInviteSheet(m_styles, m_account, token, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_sheet, &QDialog::finished, this, [this] {
        // Cleared before the router is told: setting the join leads back to refreshSheet(), which
        // must not find the finished sheet and close it again.
        m_sheet = nullptr;
        m_router.setJoin(std::nullopt);
    });
    m_sheet->open();
}
