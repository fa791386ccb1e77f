#pragma once

// The demo seed on an in-process server and one signed-in demo person at a time, for
// tests that drive the views as that person. Header-only.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"

#include "coro_wait.h"
#include "server_fixture.h"
#include "test_session.h"

#include <QTest>

#include <memory>

namespace TestSupport {

class DemoSession
{
public:
    //! Starts the server with the demo seed. The agent answers at `site`; without one, at
    //! the local server itself.
    explicit DemoSession(const QUrl &site = {})
    {
        m_people = m_server.seedDemo();
        Backend::configureForTesting(m_server.url(), m_server.key(), site.isEmpty() ? m_server.url() : site);
    }
    ~DemoSession()
    {
        if (m_session)
            m_session->account().cancelWatch();
    }

    bool isRunning() const { return m_server.isRunning() && !m_people.isEmpty(); }
    ServerFixture &server() { return m_server; }
    Session &session() const { return *m_session; }
    Account &account() const { return m_session->account(); }

    //! Signs in as the demo person whose address starts with `first` and loads the account;
    //! false when there is no such person or the account doesn't load.
    bool signInAs(const QString &first)
    {
        for (const auto &[email, password] : std::as_const(m_people)) {
            if (!email.startsWith(first + u'@'))
                continue;
            if (m_session && m_session->account().email() == email)
                return true;
            if (m_session)
                m_session->account().cancelWatch();
            m_session = makeSession(email, password);
            Account &account = m_session->account();
            account.watch();
            return QTest::qWaitFor([&account] { return account.loaded() && account.me(); });
        }
        return false;
    }

    //! The loaded store of the demo project `name` for the signed-in person, named `meName`
    //! when given; null when the person is no member.
    std::unique_ptr<ProjectModel> open(const QString &name, const QString &meName = {}) const
    {
        for (const Project &project : account().projects()) {
            if (project.name != name)
                continue;
            const Person me = *account().me();
            auto model = std::make_unique<ProjectModel>(m_session->client(),
                                                        project, me.id, me.shortName, meName.isEmpty() ? me.name : meName);
            await(model->load());
            return model;
        }
        return nullptr;
    }

private:
    ServerFixture m_server;
    QList<std::pair<QString, QString>> m_people;
    std::unique_ptr<Session> m_session;
};

} // namespace TestSupport
