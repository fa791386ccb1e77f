#pragma once

// A product owner (ada) and a developer (omar) signed in to the local server, with a
// theme, for the tests of the planning pages. Each project() is a fresh project with
// both as members, its story files and its facts; header-only, so only tests that
// link the views use it.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "coro_wait.h"
#include "server_fixture.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace TestSupport {

class PlanningProject
{
public:
    PlanningProject()
        : m_server(std::make_unique<ServerFixture>()), ada(m_server->createUser(QStringLiteral("ada@example.com"), password())),
          omar(m_server->createUser(QStringLiteral("omar@example.com"), password()))
    {
        Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
        await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password()));
        m_account = std::make_unique<Account>(Backend::db());
        await(m_account->load());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        m_theme = std::make_unique<Theme>(&m_desktop);
    }

    static QString password() { return QStringLiteral("a long enough password"); }

    ServerFixture &server() { return *m_server; }
    Account &account() { return *m_account; }
    Theme &theme() { return *m_theme; }

    //! A new project "AC" owned by ada, omar a developer in it, with story files
    //! (id → story metadata; each named after its key) and \a facts.
    void project(const QList<std::pair<QString, QJsonObject>> &stories, const QJsonObject &facts)
    {
        projectId = m_server->createProject(ada, QStringLiteral("Acme"));
        m_server->addProjectMember(projectId, omar, {QStringLiteral("developer")});
        QJsonArray files;
        for (const auto &[id, story] : stories)
            files.append(QJsonObject{{"project_id", projectId}, {"id", id}, {"name", story["key"].toString() + ".md"},
                                     {"parent_id", QJsonValue::Null}, {"type", "file"}, {"kind", "markdown"},
                                     {"doc_role", "story"}, {"story", story}, {"feeds", QJsonArray()}});
        m_server->insertRows(QStringLiteral("files"), files);
        await(Backend::db().execute(Hosted::Query(QStringLiteral("projects"))
                                        .update({{"facts", facts}})
                                        .eq(QStringLiteral("id"), projectId)));
    }

    //! The project's store, loaded, for the member \a meId.
    std::unique_ptr<ProjectModel> modelFor(const QString &meId, const QString &name) const
    {
        Project project;
        project.id = projectId;
        project.key = QStringLiteral("AC");
        project.members = {Member{ada, {Role::po}, true}, Member{omar, {Role::developer}}};
        auto model = std::make_unique<ProjectModel>(project, meId, name, name);
        await(model->load());
        return model;
    }

    QJsonObject serverFacts() const
    {
        const QJsonArray rows = await(Backend::db().execute(
            Hosted::Query(QStringLiteral("projects")).select(QStringLiteral("facts")).eq(QStringLiteral("id"), projectId)));
        return rows.first()[QLatin1String("facts")].toObject();
    }

    QJsonObject serverStory(const QString &id) const
    {
        const QJsonArray rows = await(Backend::db().execute(Hosted::Query(QStringLiteral("files"))
                                                                .select(QStringLiteral("story"))
                                                                .eq(QStringLiteral("project_id"), projectId)
                                                                .eq(QStringLiteral("id"), id)));
        return rows.isEmpty() ? QJsonObject() : rows.first()[QLatin1String("story")].toObject();
    }

private:
    QTemporaryDir m_folder;
    DesktopAppearance m_desktop;
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<Account> m_account;
    std::unique_ptr<Theme> m_theme;

public:
    const QString ada;
    const QString omar;
    QString projectId;
};

} // namespace TestSupport
