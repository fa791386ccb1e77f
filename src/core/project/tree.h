#pragma once

#include "core/rows/file_rows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

//! Walks over a project's files, given as a map from file id to row.
namespace Tree {

//! The rows whose parent is \a parent (no value: the top level), folders first, then
//! by name as localizedStandardCompare() orders them.
QList<FileRow> children(const QHash<QString, FileRow> &files, const std::optional<QString> &parent);

//! The levels of a tree for walking it: one pass over the files groups the rows by parent,
//! and each level is sorted as children() sorts it when it is first asked for, so a walk
//! that opens few folders sorts only those. It keeps its own (shared) copy of the files.
class Levels
{
public:
    explicit Levels(const QHash<QString, FileRow> &files);

    //! The rows whose parent is \a parent ("" for the top level), in the order of children().
    const QList<const FileRow *> &level(const QString &parent) const;

private:
    QHash<QString, FileRow> m_files;
    mutable QHash<QString, QList<const FileRow *>> m_levels;
    mutable QSet<QString> m_sorted;
};

//! The names from the top level down to the row \a id, its own name last; empty when
//! \a id is not in \a files. The walk stops at a parent that is missing or already seen.
QStringList path(const QHash<QString, FileRow> &files, const QString &id);

//! True when the row \a id lies anywhere below \a folder; false on a cycle of parents.
bool isInside(const QHash<QString, FileRow> &files, const QString &id, const QString &folder);

//! The file (never a folder) reached from the top level by the exact names of \a path.
std::optional<FileRow> file(const QHash<QString, FileRow> &files, const QStringList &path);

} // namespace Tree
