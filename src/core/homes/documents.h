#pragma once

#include "core/rows/file_rows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProjectModel;

//! What the homes read of a project's documents. Each is computed afresh from the
//! store's files and versions. Names order by code point after canonical composition;
//! files that tie order by id.
namespace Homes {

//! The label of a document role ("prd" → "Product requirements"); none for other roles.
std::optional<QString> docLabel(const QString &role);
//! The living-document roles in chain order; the position is the rank.
const QStringList &docOrder();

enum class DocState { empty, draft, approved, revising };

//! From the file's versions: none, or only drafts whose latest is blank → empty; only
//! drafts → draft; a non-draft version and a draft on top → revising; else approved.
DocState docState(const ProjectModel &model, const QString &fileId);
//! The newest version that is not a draft; the first when all are drafts; none without versions.
std::optional<Version> current(const ProjectModel &model, const QString &fileId);
//! The file that plays the document role: the file whose id is the role's fixed id
//! ("arch" for "architecture", else the role) when it is markdown or has that role,
//! else the first by name of the markdown non-story files with that role.
std::optional<FileRow> doc(const ProjectModel &model, const QString &role);
//! The markdown files with a living-document role, by rank, then name.
QList<FileRow> livingDocs(const ProjectModel &model);
//! The board file's id; of several, the smallest id.
std::optional<QString> boardFileId(const ProjectModel &model);

} // namespace Homes
