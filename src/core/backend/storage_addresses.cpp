/*
 * Makes public picture addresses from the backend address, a fixed bucket and the path stored in a
 * row. The address comes from supabaseURLString(), which never stops the process, so an absent
 * setting can't end it here.
 */
#include "core/backend/storage_addresses.h"

#include "core/backend/backend.h"
#include "platform/hosted/storage.h"

namespace Backend {

std::optional<QUrl> logo(const Project &project)
{
    return Hosted::Storage::publicUrl(supabaseURLString(), QStringLiteral("project-logos"), project.logoPath);
}

std::optional<QUrl> logo(const Workspace &workspace)
{
    return workspaceLogo(workspace.logo_path);
}

std::optional<QUrl> workspaceLogo(const std::optional<QString> &logoPath)
{
    return Hosted::Storage::publicUrl(supabaseURLString(), QStringLiteral("workspace-logos"), logoPath);
}

std::optional<QUrl> photo(const Person &person)
{
    return Hosted::Storage::publicUrl(supabaseURLString(), QStringLiteral("avatars"), person.avatar_path);
}

} // namespace Backend
