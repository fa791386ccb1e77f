#pragma once

#include "core/rows/account_rows.h"
#include "core/account/project_link.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

class Account;

//! The main window's navigation: the open project, where to land in it, a project link
//! waiting for the account's projects, a join token waiting for its sheet, the welcome
//! flow's hold, and the count of requests for the Ask window. One per process, main
//! thread. Every field announces a change only when it gets a different value.
class Router : public QObject
{
    Q_OBJECT

public:
    //! Where to land inside the open project. Every target made gets a new nonce, so two
    //! targets for the same place differ.
    struct Target
    {
        //! A prompt put to the agent on landing.
        struct Ask
        {
            QString message; //!< what is sent to the agent
            QString show;    //!< what the chat shows in its place

            friend bool operator==(const Ask &, const Ask &) = default;
        };

        QStringList path; //!< names from the project's top level down
        std::optional<QString> fileId;
        bool chat = false;
        std::optional<Ask> ask;
        QUuid nonce = QUuid::createUuid();

        friend bool operator==(const Target &, const Target &) = default;
    };

    explicit Router(QObject *parent = nullptr);

    std::optional<Project> project() const { return m_project; }
    std::optional<Target> target() const { return m_target; }
    std::optional<ProjectLink> pending() const { return m_pending; }
    std::optional<QString> join() const { return m_join; }
    bool welcoming() const { return m_welcoming; }
    int asks() const { return m_asks; }

    void setProject(const std::optional<Project> &project);
    void setTarget(const std::optional<Target> &target);
    void setPending(const std::optional<ProjectLink> &pending);
    void setJoin(const std::optional<QString> &join);
    void setWelcoming(bool welcoming);

    //! Takes an incoming address: vantoly://ask raises asks(); a join link (vantoly://join/…
    //! or any web address with the path /join/<token>) sets join(); a project link sets
    //! pending(). Anything else is ignored; the host of a web address is never compared.
    void open(const QUrl &url);

    //! Resolves pending() once \a account is signed in with projects: the matching project
    //! becomes project(), after target() is set to the link's path. A link naming no
    //! visible project is dropped.
    void take(const Account &account);

Q_SIGNALS:
    void projectChanged(const std::optional<Project> &project);
    void targetChanged(const std::optional<Router::Target> &target);
    void pendingChanged(const std::optional<ProjectLink> &pending);
    void joinChanged(const std::optional<QString> &join);
    void welcomingChanged(bool welcoming);
    void asksChanged(int asks);

private:
    std::optional<Project> m_project;
    std::optional<Target> m_target;
    std::optional<ProjectLink> m_pending;
    std::optional<QString> m_join;
    bool m_welcoming = false;
    int m_asks = 0;
};
