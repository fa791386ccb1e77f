/*
 * Leads from a finished creation to the open project: the account's list is loaded anew, the row
 * looked up by id, and the router changed last.
 */
#include "core/account/project_opening.h"

#include "core/account/account.h"
#include "core/backend/writes.h"

QCoro::Task<> openCreatedProject(Account &account, Router &router, QString id, std::optional<QString> fileId, bool chat,
                                 std::optional<Router::Target::Ask> ask)
{
    co_await account.load();
    const QList<Project> projects = account.projects();
    const auto found = std::find_if(projects.cbegin(), projects.cend(), [&id](const Project &project) { return project.id == id; });
    if (found == projects.cend())
        throw Writes::Failure(QObject::tr("The project was made but hasn't loaded. Pull to refresh."));
    Router::Target target;
    target.fileId = std::move(fileId);
    target.chat = chat;
    target.ask = std::move(ask);
    // Comes first so that target() already holds the landing place when projectChanged is emitted.
    router.setTarget(target);
    router.setProject(*found);
}
