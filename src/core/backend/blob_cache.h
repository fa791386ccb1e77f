#pragma once

#include <QString>

#include <optional>

//! Where downloaded blob files are kept: <cache root>/blobs/<project id>/<file id>/<name>.
namespace BlobCache {

//! The application's cache folder (the platform's cache location).
QString root();

//! The cached file of a node, always inside \a root: no value when the project or file
//! id is not one plain folder name, or the name is empty, "." or "..". Slashes,
//! backslashes and NUL in the name become "_".
std::optional<QString> path(const QString &root, const QString &projectId, const QString &fileId, const QString &name);

} // namespace BlobCache
