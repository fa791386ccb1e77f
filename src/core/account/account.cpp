/*
 * Keeps who is signed in and the people, workspaces and projects loaded for them, driven by the
 * auth client's event stream. An event with a session leads to enter, which drops an earlier
 * user's data and loads afresh where needed; a signed-out event empties the account. Two counters
 * guard the coroutines: m_watchGeneration ends an outdated watch, and m_userGeneration marks
 * results that belong to an earlier user. The object can go while a coroutine is suspended, so a
 * QPointer is checked before members are used again.
 */
#include "core/account/account.h"

#include "core/backend/error_text.h"
#include "core/rows/json_fields.h"
#include "core/account/project_cache.h"
#include "core/text/texts_p.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcAccount, "app.vantoly.account")

using Hosted::AuthEvent;
using Hosted::BackendError;
using Hosted::Query;
using Hosted::Session;

namespace {

//! A stored session closer than this to its expiry is refreshed before it is adopted.
constexpr double initialRefreshMarginSeconds = 30;
// The pause before load makes its second and last attempt.
constexpr auto retryDelay = std::chrono::milliseconds(1500);

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}


} // namespace

Account::Account(Hosted::Client &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
}

Account::~Account() = default;

// Each call takes a new generation, so a loop started earlier stops at its next event and doesn't
// handle it beside the new one.
void Account::watch()
{
    doWatch(++m_watchGeneration);
}

// This doesn't wake a waiting loop: it stays suspended until its stream delivers again, then
// returns without handling that event.
void Account::cancelWatch()
{
    ++m_watchGeneration;
}

QCoro::Task<> Account::doWatch(quint64 watchGeneration)
{
    QPointer self(this);
    // The coroutine owns the stream, so the stream goes when the loop returns.
    const std::unique_ptr<Hosted::AuthEventStream> stream = m_client.auth().events();
    while (true) {
        const std::optional<AuthEvent> event = co_await stream->next();
        // The order matters: self is tested before m_watchGeneration, which is a member. An empty
        // event ends the watch as well.
        if (!self || !event || watchGeneration != m_watchGeneration)
            co_return;
        // The next event is read only once this one's handler has finished, including any load it
        // started.
        switch (event->kind) {
        case AuthEvent::InitialSession:
            if (event->session)
                co_await handleInitialSession(*event->session);
            else
                setPhase(Phase::signedOut);
            break;
        case AuthEvent::SignedIn:
        case AuthEvent::TokenRefreshed:
            if (event->session)
                co_await enter(*event->session);
            break;
        case AuthEvent::SignedOut:
            // The data goes before the phase changes, so a slot on phaseChanged already finds an
            // empty account.
            signOutClearing();
            setPhase(Phase::signedOut);
            break;
        }
        if (!self)
            co_return;
    }
}

QCoro::Task<> Account::handleInitialSession(Session session)
{
    QPointer self(this);
    // With the margin of 30, a session with 20 seconds left is refreshed first, while one with ten
    // minutes left is entered as it is.
    if (!session.expiresWithin(initialRefreshMarginSeconds, nowSeconds())) {
        co_await enter(std::move(session));
        co_return;
    }
    std::optional<Session> fresh;
    bool refused = false;
    try {
        fresh = co_await m_client.auth().refreshSession();
    } catch (const BackendError &error) {
        refused = sessionRefused(error);
        if (!refused)
            qCWarning(lcAccount, "couldn't check the stored session, keeping it: %s", error.what());
    }
    if (!self)
        co_return;
    if (refused) {
        setPhase(Phase::signedOut);
        co_return;
    }
    // Without an answer from the service the stored session stands: the user stays
    // signed in, the load reports the failure, and the client refreshes once it can.
    co_await enter(fresh.value_or(std::move(session)));
}

QCoro::Task<> Account::enter(Session session)
{
    // m_meId is later compared as it stands with the ids in the loaded rows, so this lower-casing
    // decides whether the user's own rows are found.
    const QString id = session.user.id.toLower();
    const bool same = id == m_meId;
    if (!same) {
        // The counter moves before anything is cleared, so a load still suspended for the earlier
        // user finds itself outdated when it resumes.
        ++m_userGeneration;
        clearUserData();
    }
    setMeId(id);
    setEmail(session.user.email.value_or(QString()));
    if (!same)
        setLoaded(false);
    // Set after the id, the email and the loaded flag, so slots on phaseChanged read the new
    // user's values.
    setPhase(Phase::signedIn);
    // A refreshed token for the same user normally ends here. If the earlier load failed, m_loaded
    // is still false and the refresh tries the load again.
    if (same && m_loaded)
        co_return;
    co_await load();
}

// Changes no state itself: success arrives as an event in doWatch, and a failure is left to the
// caller. The password is passed on untrimmed.
QCoro::Task<> Account::signIn(QString email, QString password)
{
    co_await m_client.auth().signIn(Texts::trimmedHorizontally(email), std::move(password));
}

QCoro::Task<> Account::signOut()
{
    try {
        co_await m_client.auth().signOut();
    } catch (const std::exception &) {
        // The signed-out event clears the account; a failure here changes nothing.
    }
}

QCoro::Task<> Account::load()
{
    QPointer self(this);
    const quint64 generation = m_userGeneration;
    setLoading(true);
    // False asks for another attempt. The generation is compared both before and after the pause,
    // since a change of user at either point makes the retry pointless.
    if (!co_await loadOnce()) {
        if (!self)
            co_return;
        if (generation == m_userGeneration) {
            co_await QCoro::sleepFor(retryDelay);
            if (!self)
                co_return;
            if (generation == m_userGeneration)
                co_await loadOnce();
        }
    }
    if (self)
        setLoading(false);
}

// Gives false only for a failure that still concerns the current user. A dropped result gives
// true, so load doesn't repeat it.
QCoro::Task<bool> Account::loadOnce()
{
    QPointer self(this);
    const quint64 generation = m_userGeneration;
    // Testing self first keeps the lambda from reading m_userGeneration of a deleted object.
    const auto current = [&] { return self && generation == m_userGeneration; };

    // All four start here and run in parallel; those still running after a failure
    // finish unobserved.
    QCoro::Task<QJsonArray> profilesQuery = m_client.execute(
        Query(QStringLiteral("profiles")).select(QStringLiteral("id, name, short, initials, tint, title, avatar_path")));
    QCoro::Task<QJsonArray> projectsQuery = m_client.execute(
        Query(QStringLiteral("projects"))
            .select(QStringLiteral("id, slug, name, description, key, color, logo_path, workspace_id, created_at, "
                                   "project_members(user_id, roles, is_admin)"))
            .order(QStringLiteral("created_at"), Query::Direction::Descending, Query::Nulls::Last));
    QCoro::Task<QJsonArray> workspacesQuery = m_client.execute(
        Query(QStringLiteral("workspaces"))
            .select(QStringLiteral("id, name, slug, color, logo_path, allowed_domain"))
            .order(QStringLiteral("created_at"), Query::Direction::Ascending, Query::Nulls::Last));
    QCoro::Task<QJsonArray> membersQuery = m_client.execute(
        Query(QStringLiteral("workspace_members")).select(QStringLiteral("workspace_id, user_id, role")));

    QList<Person> profiles;
    QList<Project> projects;
    QList<Workspace> workspaces;
    QList<WorkspaceMember> members;
    std::optional<QString> failure;
    QString description;
    try {
        // Everything is decoded into locals first, so if the third query fails, the first two
        // results are not stored either and the account keeps what it had.
        profiles = Json::decodeList<Person>(co_await std::move(profilesQuery));
        projects = Json::decodeList<Project>(co_await std::move(projectsQuery));
        workspaces = Json::decodeList<Workspace>(co_await std::move(workspacesQuery));
        members = Json::decodeList<WorkspaceMember>(co_await std::move(membersQuery));
    } catch (const std::exception &error) {
        failure = errorMessage(error);
        description = QString::fromUtf8(error.what());
    }
    // A result for an earlier user, or for a session since ended, is dropped.
    if (!current())
        co_return true;
    if (failure) {
        qCCritical(lcAccount, "couldn't load the account: %s", qUtf8Printable(description));
        setError(failure);
        co_return false;
    }

    QHash<QString, Person> people;
    for (const Person &person : std::as_const(profiles)) {
        // If an id occurs twice, the first row wins.
        if (!people.contains(person.id))
            people.insert(person.id, person);
    }
    // Each setter signals at once, so the order is visible outside: workspaces are in place before
    // projectsChanged, and all four lists before loadedChanged.
    setWorkspaceMembers(members);
    setPeople(people);
    setWorkspaces(workspaces);
    setProjects(projects);
    setLoaded(true);
    setError(std::nullopt);

    // A user without a profile row may have a session the service no longer accepts, so the
    // service is asked. Only a refusal signs out; a missing profile alone does not.
    if (!m_people.contains(m_meId)) {
        // The flag carries the outcome out of the handler, because C++ doesn't allow co_await
        // inside a catch block.
        bool refused = false;
        try {
            co_await m_client.auth().user();
        } catch (const BackendError &error) {
            refused = sessionRefused(error);
            if (!refused)
                qCWarning(lcAccount, "couldn't check the user without a profile: %s", error.what());
        }
        // The user may have changed during the request, and a refusal meant for the earlier one
        // must not sign out the next.
        if (refused && current())
            co_await signOut();
        if (!self)
            co_return true;
    }

    qCInfo(lcAccount, "loaded %lld workspaces, %lld projects, %lld people", qint64(workspaces.size()),
           qint64(projects.size()), qint64(profiles.size()));
    co_return true;
}

void Account::clearUserData()
{
    ProjectCache::clear();
    // Emitted while the lists and m_meId still hold the old user's values, so slots can read them
    // one last time.
    Q_EMIT userDataCleared();
    setPeople({});
    setWorkspaces({});
    setWorkspaceMembers({});
    setProjects({});
}

void Account::signOutClearing()
{
    // Outdates running loads, as in enter. With m_meId emptied as well, even the same user signing
    // in again counts as new and gets a full load.
    ++m_userGeneration;
    clearUserData();
    setMeId(QString());
    setEmail(QString());
    setLoaded(false);
    setError(std::nullopt);
}

bool Account::sessionRefused(const BackendError &error)
{
    return error.code() == QLatin1String("session_missing") || error.isRefusal();
}

QString Account::signInFailure(const std::exception &error)
{
    const QString text = errorMessage(error);
    // This relies on the wording of the error text; other wording is shown to the user unchanged.
    if (text.contains(QLatin1String("Invalid login")))
        return QStringLiteral("That email and password don't match.");
    return text;
}

std::optional<Person> Account::me() const
{
    // Empty when signed out, but also for a signed-in user who has no profile row.
    const auto found = m_people.constFind(m_meId);
    if (found == m_people.cend())
        return std::nullopt;
    return *found;
}

std::optional<Workspace> Account::workspace(const Project &project) const
{
    if (!project.workspaceId)
        return std::nullopt;
    for (const Workspace &workspace : m_workspaces) {
        if (workspace.id == *project.workspaceId)
            return workspace;
    }
    // A project whose workspace isn't among the loaded ones ends here too, and mine counts on that
    // to find the homeless ones.
    return std::nullopt;
}

bool Account::isAdmin(const Workspace &workspace) const
{
    // Only the workspace role counts; the is_admin flag fetched with project_members plays no
    // part.
    return std::any_of(m_workspaceMembers.cbegin(), m_workspaceMembers.cend(), [&](const WorkspaceMember &row) {
        return row.workspace_id == workspace.id && row.user_id == m_meId && row.role == QLatin1String("admin");
    });
}

int Account::memberCount(const Workspace &workspace) const
{
    return int(std::count_if(m_workspaceMembers.cbegin(), m_workspaceMembers.cend(),
                             [&](const WorkspaceMember &row) { return row.workspace_id == workspace.id; }));
}

std::optional<Project> Account::project(const ProjectLink &link) const
{
    for (const Project &project : m_projects) {
        // A slug alone doesn't settle it: if two workspaces each have a project "site", the first
        // is passed over until the workspace slug matches too. A project without a loaded
        // workspace is never found.
        if (project.slug != link.project)
            continue;
        const std::optional<Workspace> home = workspace(project);
        if (home && home->slug == link.workspace)
            return project;
    }
    return std::nullopt;
}

// Groups follow the order of m_workspaces, and projects keep theirs within a group. If the user's
// projects are A in W1, B in an unloaded workspace and C in W1, the result is W1 with A and C,
// then a group without a workspace holding B.
QList<Account::WorkspaceProjects> Account::mine() const
{
    QList<Project> own;
    for (const Project &project : m_projects) {
        if (project.member(m_meId))
            own.append(project);
    }
    QList<WorkspaceProjects> groups;
    for (const Workspace &workspace : m_workspaces) {
        QList<Project> inWorkspace;
        for (const Project &project : std::as_const(own)) {
            if (project.workspaceId == workspace.id)
                inWorkspace.append(project);
        }
        if (!inWorkspace.isEmpty())
            groups.append({workspace, inWorkspace});
    }
    QList<Project> homeless;
    for (const Project &project : std::as_const(own)) {
        if (!workspace(project))
            homeless.append(project);
    }
    if (!homeless.isEmpty())
        groups.append({std::nullopt, homeless});
    return groups;
}

// Like the setters below, it stores the value before signalling, so a slot that reads the account
// sees the new state, and an unchanged value stays silent.
void Account::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(m_phase);
}

void Account::setMeId(const QString &meId)
{
    if (m_meId == meId)
        return;
    m_meId = meId;
    Q_EMIT meIdChanged(m_meId);
}

void Account::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged(m_email);
}

// The whole content is compared, so a reload that brings equal rows causes no signal.
void Account::setPeople(const QHash<QString, Person> &people)
{
    if (m_people == people)
        return;
    m_people = people;
    Q_EMIT peopleChanged(m_people);
}

void Account::setWorkspaces(const QList<Workspace> &workspaces)
{
    if (m_workspaces == workspaces)
        return;
    m_workspaces = workspaces;
    Q_EMIT workspacesChanged(m_workspaces);
}

void Account::setWorkspaceMembers(const QList<WorkspaceMember> &workspaceMembers)
{
    if (m_workspaceMembers == workspaceMembers)
        return;
    m_workspaceMembers = workspaceMembers;
    Q_EMIT workspaceMembersChanged(m_workspaceMembers);
}

void Account::setProjects(const QList<Project> &projects)
{
    if (m_projects == projects)
        return;
    m_projects = projects;
    Q_EMIT projectsChanged(m_projects);
}

void Account::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(m_loading);
}

void Account::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged(m_loaded);
}

// A repeated failure with the same text doesn't signal again unless the error was cleared in
// between.
void Account::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged(m_error);
}
