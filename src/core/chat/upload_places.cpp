/*
 * Converts between folder ids of a project's tree and slash-separated paths, and builds the upload
 * targets, labels and hints on top of that. folderPath() ends a path with a slash and folderId()
 * drops outer slashes before it compares, so the output of the one can be fed to the other.
 * Nothing is cached or changed: each result is worked out from the files passed in, whose hash
 * order is arbitrary.
 */
#include "core/chat/upload_places.h"

#include "core/project/tree.h"

#include <algorithm>

namespace {

QString withoutOuterSlashes(const QString &path)
{
    // The range from..to shrinks at both ends: "/docs/api/" gives "docs/api", and "//" gives an
    // empty text. Slashes inside the path stay.
    qsizetype from = 0, to = path.size();
    while (from < to && path.at(from) == u'/')
        ++from;
    while (to > from && path.at(to - 1) == u'/')
        --to;
    return path.mid(from, to - from);
}

} // namespace

namespace UploadPlaces {

QString folderPath(const Files &files, const std::optional<QString> &id)
{
    if (!id)
        return QStringLiteral("/");
    const QStringList names = Tree::path(files, *id);
    if (names.isEmpty())
        return QStringLiteral("/");
    return names.join(u'/') + u'/';
}

std::optional<std::optional<QString>> folderId(const Files &files, const QString &path)
{
    const QString wanted = withoutOuterSlashes(path);
    // "" and "/" mean the top level: a filled outer optional around an empty inner one. Returning
    // std::nullopt here would say that no such folder exists.
    if (wanted.isEmpty())
        return std::optional<QString>();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The folder test comes first, so paths are built for folders only and a file of the same
        // path cannot match.
        if (it->isFolder() && Tree::path(files, it.key()).join(u'/') == wanted)
            return std::optional<QString>(it.key());
    }
    return std::nullopt;
}

UploadTarget target(const Files &files, const QString &path, std::optional<bool> isNew)
{
    // An absent flag counts as false, so an existing folder is preferred unless the caller
    // explicitly asks for a new one.
    if (!isNew.value_or(false)) {
        if (const auto found = folderId(files, path))
            return UploadTarget::folder(*found);
    }
    const QStringList parts = withoutOuterSlashes(path).split(u'/', Qt::SkipEmptyParts);
    // Parents in the path are dropped: "research/notes" without a match becomes a new folder
    // "notes".
    return UploadTarget::newFolder(parts.isEmpty() ? QStringLiteral("uploads") : parts.constLast());
}

std::optional<QString> topFolderNamed(const Files &files, const QString &name)
{
    const QString wanted = name.trimmed();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it->isFolder() && !it->parentId && it->name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return std::nullopt;
}

QList<UploadTarget> cardOptions(const ChatUpload &upload)
{
    QList<UploadTarget> options = upload.options;
    if (upload.picked && !options.contains(*upload.picked))
        options.append(*upload.picked);
    return options;
}

QString label(const Files &files, const UploadTarget &target)
{
    if (target.isNewFolder())
        return target.newFolderName() + u'/';
    return folderPath(files, target.folderId());
}

QString hint(const Files &files, const UploadTarget &target)
{
    if (target.isNewFolder())
        return topFolderNamed(files, target.newFolderName()) ? QStringLiteral("existing folder") : QStringLiteral("new folder");
    const QString path = label(files, target);
    // The first match wins and letter case counts: "research/design/" gets the research hint.
    if (path.contains(QLatin1String("research")))
        return QStringLiteral("with the other research");
    if (path.contains(QLatin1String("changes")))
        return QStringLiteral("attach to a change request");
    if (path.contains(QLatin1String("design")))
        return QStringLiteral("design files");
    if (path != QLatin1String("/"))
        return QStringLiteral("existing folder");
    return QStringLiteral("the project's top level");
}

QList<std::pair<QString, QString>> folders(const Files &files)
{
    QList<std::pair<QString, QString>> result;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it->isFolder())
            result.append({it.key(), folderPath(files, it.key())});
    }
    // Sorting removes the hash's arbitrary order; "docs/" comes before "docs/api/", and "Zoo/"
    // before "api/".
    std::stable_sort(result.begin(), result.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return result;
}

std::optional<QString> filedLocation(const Files &files, const ChatUpload &upload)
{
    // An upload without a node id and one whose node is gone both end at cend(), so one test
    // covers them.
    const auto node = upload.nodeId ? files.constFind(*upload.nodeId) : files.cend();
    if (node == files.cend())
        return std::nullopt;
    if (!node->parentId)
        return QStringLiteral("/");
    return folderPath(files, node->parentId);
}

} // namespace UploadPlaces
