/*
 * Answers questions about a file tree that is stored flat, as rows that name their parent by id.
 * Siblings are ordered by one rule, before(), which both children() and Levels use, so the two
 * agree. path() and isInside() climb from a row through its parents and remember the ids they met,
 * so that a cycle cannot trap them. file() goes the other way, matching one name per level from
 * the top.
 */
#include "core/project/tree.h"

#include "core/text/localized_compare.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace Tree {

namespace {

//! Whether \a left comes before \a right in a level, given how their names compare:
//! folders first, then by name; equal names fall back to the id, so the order does not
//! depend on the hash.
bool before(const FileRow &left, const FileRow &right, int names)
{
    // Two folders, or two files, fall through to the comparison of names.
    if (left.isFolder() != right.isFolder())
        return left.isFolder();
    return names != 0 ? names < 0 : left.id < right.id;
}

template<typename Compare>
void sortLevel(QList<FileRow> &rows, Compare compare)
{
    std::sort(rows.begin(), rows.end(), [&compare](const FileRow &left, const FileRow &right) {
        return before(left, right, compare(left.name, right.name));
    });
}

} // namespace

// Each call scans all the files, so Levels suits a walk over many folders better.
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

Levels::Levels(const QHash<QString, FileRow> &files)
    : m_files(files)
{
    // The pointers lead into m_files, which is not modified afterwards, so they stay valid even
    // when the caller changes its own map. Top-level rows are grouped under the empty string.
    for (const FileRow &row : std::as_const(m_files))
        m_levels[row.parentId.value_or(QString())].append(&row);
}

// Sorts on first request and writes to mutable members although it is const, so threads that share
// one object need a lock around it.
const QList<const FileRow *> &Levels::level(const QString &parent) const
{
    // A reference is returned, so a parent without rows needs a list that outlives the call.
    static const QList<const FileRow *> none;
    const auto found = m_levels.find(parent);
    if (found == m_levels.end())
        return none;
    QList<const FileRow *> &level = *found;
    if (m_sorted.contains(parent))
        return level;
    // Each name's sort key is made once, not once per comparison.
    const QCollator collator = localizedStandardCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(level.size());
    for (const FileRow *row : std::as_const(level))
        keys.push_back(collator.sortKey(row->name));
    // Indexes are sorted instead of rows, so that each row keeps its place beside its key. For the
    // names b, a, c the order becomes 1, 0, 2, which gives a, b, c.
    std::vector<qsizetype> order(level.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&level, &keys](qsizetype left, qsizetype right) {
        return before(*level.at(left), *level.at(right), keys[left].compare(keys[right]));
    });
    QList<const FileRow *> sorted;
    sorted.reserve(level.size());
    for (const qsizetype index : order)
        sorted.append(level.at(index));
    level = std::move(sorted);
    m_sorted.insert(parent);
    return level;
}

QStringList path(const QHash<QString, FileRow> &files, const QString &id)
{
    QStringList names;
    QSet<QString> visited;
    auto row = files.constFind(id);
    // If a and b are each other's parent, the path of a is b, a: the walk ends when it meets a
    // again.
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
    // No value stands for the top level, where the first name is looked up.
    std::optional<QString> parent;
    const FileRow *found = nullptr;
    for (const QString &name : path) {
        // Each name costs a scan of all the files. If siblings share a name, the one the hash
        // yields first is taken.
        const auto match = std::find_if(files.cbegin(), files.cend(), [&](const FileRow &row) {
            return row.parentId == parent && row.name == name;
        });
        if (match == files.cend())
            return std::nullopt;
        found = &*match;
        parent = found->id;
    }
    // The path is not empty, so found is set here.
    if (found->isFolder())
        return std::nullopt;
    return *found;
}

bool isInside(const QHash<QString, FileRow> &files, const QString &id, const QString &folder)
{
    const auto found = files.constFind(id);
    if (found == files.cend())
        return false;
    QSet<QString> seen;
    std::optional<QString> parent = found->parentId;
    while (parent) {
        if (seen.contains(*parent))
            return false;
        seen.insert(*parent);
        // Compared before the lookup, so the folder itself need not be in the map. The walk starts
        // at the parent, so without a cycle a row is not inside itself.
        if (*parent == folder)
            return true;
        const auto row = files.constFind(*parent);
        if (row == files.cend())
            return false;
        parent = row->parentId;
    }
    return false;
}

} // namespace Tree
