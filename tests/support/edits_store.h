#pragma once

// The local server with Ada signed in, and her store of a project loaded from it: the
// setup that the tests of the edits share. Header-only.

#include "core/backend/backend.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"

#include "coro_wait.h"
#include "server_fixture.h"

#include <memory>

namespace TestSupport::EditsStore {

inline const QString password = QStringLiteral("a long enough password");

//! Makes Ada on \a server, points the backend at it (its web API at \a site) and signs her
//! in; returns her id.
inline QString signInAda(ServerFixture &server, const QUrl &site)
{
    const QString ada = server.createUser(QStringLiteral("ada@example.com"), password);
    Backend::configureForTesting(server.url(), server.key(), site);
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
    return ada;
}

//! Ada's store of the project \a projectId (key "ACM", she its product owner), loaded.
inline std::unique_ptr<ProjectModel> load(const QString &projectId, const QString &ada)
{
    Project project;
    project.id = projectId;
    project.key = QStringLiteral("ACM");
    project.members = {Member{ada, {Role::po}, true}};
    auto model = std::make_unique<ProjectModel>(Backend::db(),
                                                project, ada, QStringLiteral("ada"), QStringLiteral("ada"));
    ProjectEdits::of(*model);
    await(model->load());
    return model;
}

} // namespace TestSupport::EditsStore
