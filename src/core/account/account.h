#pragma once

#include "core/rows/account_rows.h"
#include "core/account/project_link.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace Hosted {
class Client;
struct Session;
class BackendError;
} // namespace Hosted

//! The signed-in session and the account-wide data: profiles, workspaces, workspace
//! memberships and projects. One per process, main thread only.
//!
//! Only watch() changes the phase. Every field announces a change only when it gets a
//! different value. Data of one user never survives into another user's session: a
//! change of user or a sign-out empties the lists, the project cache and the overview,
//! and results of loads started before it are dropped.
class Account : public QObject
{
    Q_OBJECT

public:
    enum class Phase { starting, signedOut, signedIn };
    Q_ENUM(Phase)

    //! Projects of the signed-in user grouped under their workspace (none for projects
    //! whose workspace is not visible).
    struct WorkspaceProjects
    {
        std::optional<Workspace> workspace;
        QList<Project> projects;

        friend bool operator==(const WorkspaceProjects &, const WorkspaceProjects &) = default;
    };

    //! \a client must outlive the account.
    explicit Account(Hosted::Client &client, QObject *parent = nullptr);
    ~Account() override;

    //! The backend client this account signs in with.
    Hosted::Client &client() const { return m_client; }
    Phase phase() const { return m_phase; }
    QString meId() const { return m_meId; }
    QString email() const { return m_email; }
    QHash<QString, Person> people() const { return m_people; }
    QList<Workspace> workspaces() const { return m_workspaces; }
    QList<WorkspaceMember> workspaceMembers() const { return m_workspaceMembers; }
    QList<Project> projects() const { return m_projects; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    std::optional<QString> error() const { return m_error; }

    //! Starts following the authentication events, beginning with the stored session.
    //! Runs until the client's event stream ends or cancelWatch() is called; one event
    //! is handled wholly, its load included, before the next is taken.
    void watch();
    //! Ends the running watch; events after this are left to the next watch().
    void cancelWatch();

    //! Signs in with \a email (spaces and tabs trimmed from both ends) and \a password.
    //! Throws the client's error unchanged. The signed-in event reaches watch().
    QCoro::Task<> signIn(QString email, QString password);
    //! Signs out. The signed-out event reaches watch(), which clears the account; a
    //! failed sign-out leaves the user signed in. Never throws.
    QCoro::Task<> signOut();

    //! Loads the account-wide data, retrying once after 1.5 s. Never throws.
    QCoro::Task<> load();

    //! The signed-in user's own profile.
    std::optional<Person> me() const;
    //! The projects the user is a member of, by workspace (oldest first), then those
    //! without a visible workspace.
    QList<WorkspaceProjects> mine() const;
    //! The newest project whose slug and whose workspace's slug match \a link.
    std::optional<Project> project(const ProjectLink &link) const;
    std::optional<Workspace> workspace(const Project &project) const;
    //! True when the signed-in user's row of \a workspace has the role "admin" exactly.
    bool isAdmin(const Workspace &workspace) const;
    //! Number of membership rows of \a workspace, any role.
    int memberCount(const Workspace &workspace) const;

    //! The sentence the sign-in screen shows for a failed sign-in.
    static QString signInFailure(const std::exception &error);
    //! True when the service answered that the session is no longer valid, as opposed
    //! to no answer or a failure of its own.
    static bool sessionRefused(const Hosted::BackendError &error);

Q_SIGNALS:
    void phaseChanged(Account::Phase phase);
    void meIdChanged(const QString &meId);
    void emailChanged(const QString &email);
    void peopleChanged(const QHash<QString, Person> &people);
    void workspacesChanged(const QList<Workspace> &workspaces);
    void workspaceMembersChanged(const QList<WorkspaceMember> &workspaceMembers);
    void projectsChanged(const QList<Project> &projects);
    void loadingChanged(bool loading);
    void loadedChanged(bool loaded);
    void errorChanged(const std::optional<QString> &error);
    //! The data of the user who was signed in is dropped (a change of user or a sign-out),
    //! before the lists empty: whatever holds data of that user drops it now.
    void userDataCleared();

private:
    QCoro::Task<> doWatch(quint64 watchGeneration);
    QCoro::Task<> handleInitialSession(Hosted::Session session);
    QCoro::Task<> enter(Hosted::Session session);
    QCoro::Task<bool> loadOnce();
    //! Forgets every user's data: the project cache, then what userDataCleared() reaches
    //! (the overview), then the lists.
    void clearUserData();
    void signOutClearing();

    void setPhase(Phase phase);
    void setMeId(const QString &meId);
    void setEmail(const QString &email);
    void setPeople(const QHash<QString, Person> &people);
    void setWorkspaces(const QList<Workspace> &workspaces);
    void setWorkspaceMembers(const QList<WorkspaceMember> &workspaceMembers);
    void setProjects(const QList<Project> &projects);
    void setLoading(bool loading);
    void setLoaded(bool loaded);
    void setError(const std::optional<QString> &error);

    Hosted::Client &m_client;
    Phase m_phase = Phase::starting;
    QString m_meId;
    QString m_email;
    QHash<QString, Person> m_people;
    QList<Workspace> m_workspaces;
    QList<WorkspaceMember> m_workspaceMembers;
    QList<Project> m_projects;
    bool m_loading = false;
    bool m_loaded = false;
    std::optional<QString> m_error;

    //! Raised on every change of user and on sign-out; a load applies its result only
    //! while it still matches.
    quint64 m_userGeneration = 0;
    quint64 m_watchGeneration = 0;
};
