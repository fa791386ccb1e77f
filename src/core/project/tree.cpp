#include "core/project/tree.h"

#include "core/text/localized_compare.h"

#include <QSet>

#include <algorithm>

namespace Tree {

namespace {

template<typename Compare>
void sortLevel(QList<FileRow> &rows, Compare compare)
{
    std::sort(rows.begin(), rows.end(), [&compare](const FileRow &left, const FileRow &right) {
        if (left.isFolder() != right.isFolder())
            return left.isFolder();
        const int order = compare(left.name, right.name);
        // Equal names fall back to the id, so the order does not depend on the hash.
        return order != 0 ? order < 0 : left.id < right.id;
    });
}

} // namespace

QList<FileRow> children(const QHash<QString, FileRow> &files, const std::optional<QString> &parent)
{
    QList<FileRow> result;
    for (const FileRow &row : files) {
        if (row.parentId == parent)
            result.append(row);
    }
    sortLevel(result, localizedStandardCompare);
    return result;
}

QHash<QString, QList<FileRow>> levels(const QHash<QString, FileRow> &files)
{
    QHash<QString, QList<FileRow>> result;
    for (const FileRow &row : files)
        result[row.parentId.value_or(QString())].append(row);
    const QCollator collator = localizedStandardCollator();
    for (QList<FileRow> &level : result)
        sortLevel(level, [&collator](const QString &left, const QString &right) { return collator.compare(left, right); });
    return result;
}

QStringList path(const QHash<QString, FileRow> &files, const QString &id)
{
    QStringList names;
    QSet<QString> visited;
    auto row = files.constFind(id);
    while (row != files.cend() && !visited.contains(row.key())) {
        visited.insert(row.key());
        names.prepend(row->name);
        if (!row->parentId)
            break;
        row = files.constFind(*row->parentId);
    }
    return names;
}

std::optional<FileRow> file(const QHash<QString, FileRow> &files, const QStringList &path)
{
    if (path.isEmpty())
        return std::nullopt;
    std::optional<QString> parent;
    const FileRow *found = nullptr;
    for (const QString &name : path) {
        const auto match = std::find_if(files.cbegin(), files.cend(), [&](const FileRow &row) {
            return row.parentId == parent && row.name == name;
        });
        if (match == files.cend())
            return std::nullopt;
        found = &*match;
        parent = found->id;
    }
    if (found->isFolder())
        return std::nullopt;
    return *found;
}

} // namespace Tree
