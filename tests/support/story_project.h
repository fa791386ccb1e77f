#pragma once

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"

#include "coro_wait.h"
#include "server_fixture.h"
#include "test_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace TestSupport {

//! The project "Acme" (key AC) on the in-process server, with ada as its product owner
//! and omar as a developer; ada is signed in and her account loaded, so both are among
//! its people. Tests add the story files they need with storyFile() and firstVersion(),
//! or start over in a new "Acme" with renew().
class StoryProject
{
public:
    static inline const QString password = QStringLiteral("a long enough password");

    StoryProject()
        : m_server(std::make_unique<ServerFixture>())
    {
        if (!m_server->isRunning())
            return;
        m_ada = m_server->createUser(QStringLiteral("ada@example.com"), password);
        m_omar = m_server->createUser(QStringLiteral("omar@example.com"), password);
        renew();
        Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
        m_session = makeSession(QStringLiteral("ada@example.com"), password);
        await(m_session->account().load());
    }

    //! Moves on to a new, empty project "Acme" with the same two members.
    void renew()
    {
        m_projectId = m_server->createProject(m_ada, QStringLiteral("Acme"));
        m_server->addProjectMember(m_projectId, m_omar, {QStringLiteral("developer")});
    }

    //! The server runs and the account knows both members.
    bool isReady() const { return m_session && m_session->account().people().contains(m_omar); }

    ServerFixture &server() const { return *m_server; }
    Session &session() const { return *m_session; }
    Account &account() const { return m_session->account(); }
    const QString &ada() const { return m_ada; }
    const QString &omar() const { return m_omar; }
    const QString &projectId() const { return m_projectId; }

    //! The project with its two members, as the desk opens it.
    Project project() const
    {
        Project project;
        project.id = m_projectId;
        project.key = QStringLiteral("AC");
        project.members = {Member{m_ada, {Role::po}, true}, Member{m_omar, {Role::developer}}};
        return project;
    }

    //! A model of the project for the member \a meId called \a name, loaded.
    std::unique_ptr<ProjectModel> load(const QString &meId, const QString &name) const
    {
        auto model = std::make_unique<ProjectModel>(m_session->client(), project(), meId, name, name);
        await(model->load());
        return model;
    }

    //! A markdown story file at the top level, named after its key.
    QJsonObject storyFile(const QString &id, const QJsonObject &story) const
    {
        return {{"project_id", m_projectId}, {"id", id},          {"name", story["key"].toString() + ".md"},
                {"parent_id", QJsonValue::Null}, {"type", "file"}, {"kind", "markdown"},
                {"doc_role", "story"},          {"story", story}, {"feeds", QJsonArray()}};
    }

    //! Version 1 of a file.
    QJsonObject firstVersion(const QString &fileId, const QString &status, const QString &content) const
    {
        return {{"project_id", m_projectId}, {"file_id", fileId}, {"v", 1}, {"status", status}, {"content", content}};
    }

    //! The `story` of a file as the server holds it now; empty when the file is not there.
    QJsonObject serverStory(const QString &id) const
    {
        const QJsonArray rows = await(m_session->client().execute(Hosted::Query(QStringLiteral("files"))
                                                                .select(QStringLiteral("story"))
                                                                .eq(QStringLiteral("project_id"), m_projectId)
                                                                .eq(QStringLiteral("id"), id)));
        return rows.isEmpty() ? QJsonObject() : rows.first()[QLatin1String("story")].toObject();
    }

private:
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<Session> m_session;
    QString m_ada;
    QString m_omar;
    QString m_projectId;
};

} // namespace TestSupport
