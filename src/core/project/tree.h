#pragma once

#include "core/rows/file_rows.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

//! Walks over a project's files, given as a map from file id to row.
namespace Tree {

//! The rows whose parent is \a parent (no value: the top level), folders first, then
//! by name as localizedStandardCompare() orders them.
QList<FileRow> children(const QHash<QString, FileRow> &files, const std::optional<QString> &parent);

//! Every level of the tree at once: the rows of each parent id ("" for the top level),
//! each list in the order of children(). One pass over \a files, for walking a whole tree.
QHash<QString, QList<FileRow>> levels(const QHash<QString, FileRow> &files);

//! The names from the top level down to the row \a id, its own name last; empty when
//! \a id is not in \a files. The walk stops at a parent that is missing or already seen.
QStringList path(const QHash<QString, FileRow> &files, const QString &id);

//! The file (never a folder) reached from the top level by the exact names of \a path.
std::optional<FileRow> file(const QHash<QString, FileRow> &files, const QStringList &path);

} // namespace Tree
