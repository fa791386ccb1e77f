#pragma once

#include "core/rows/account_rows.h"

#include <QString>
#include <QUrl>

#include <optional>

//! The public addresses of pictures kept in the configured backend's storage; none for
//! a row without a picture.
namespace Backend {

//! The logo in the bucket "project-logos".
std::optional<QUrl> logo(const Project &project);
//! The logo in the bucket "workspace-logos".
std::optional<QUrl> logo(const Workspace &workspace);
//! The workspace logo at \a logoPath in the bucket "workspace-logos".
std::optional<QUrl> workspaceLogo(const std::optional<QString> &logoPath);
//! The avatar in the bucket "avatars".
std::optional<QUrl> photo(const Person &person);

} // namespace Backend
