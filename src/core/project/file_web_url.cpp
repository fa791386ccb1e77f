/*
 * Joins the workspace slug known to the account, the project's slug and the file's path in the
 * tree into a link, then resolves it against the backend's site.
 */
#include "core/project/file_web_url.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/account/project_link.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"

std::optional<QUrl> fileWebUrl(const Account &account, const ProjectModel &model, const QString &fileId)
{
    const std::optional<Workspace> workspace = account.workspace(model.project());
    if (!workspace)
        return std::nullopt;
    const ProjectLink link{workspace->slug, model.project().slug, Tree::path(model.files(), fileId)};
    return link.web(Backend::site());
}
