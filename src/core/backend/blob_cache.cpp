/*
 * Builds the place on disk of a downloaded blob from a cache root, two ids and a file name,
 * without touching the disk.
 */
#include "core/backend/blob_cache.h"

#include <QDir>
#include <QStandardPaths>

namespace BlobCache {

namespace {

bool plainSegment(const QString &segment)
{
    return !segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String("..")
        && !segment.contains(QLatin1Char('/')) && !segment.contains(QLatin1Char('\\')) && !segment.contains(QChar(0));
}

} // namespace

QString root()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

std::optional<QString> path(const QString &root, const QString &projectId, const QString &fileId, const QString &name)
{
    QString fileName = name;
    for (const QChar separator : {QChar(u'/'), QChar(u'\\'), QChar(0)})
        fileName.replace(separator, QLatin1Char('_'));
    // Ids are refused, not rewritten, so two ids can't merge into one folder. The name is checked
    // after its replacements: "a/b" passes as "a_b", while ".." still fails.
    if (root.isEmpty() || !plainSegment(projectId) || !plainSegment(fileId) || !plainSegment(fileName))
        return std::nullopt;
    return QDir(root).filePath(QStringLiteral("blobs/%1/%2/%3").arg(projectId, fileId, fileName));
}

} // namespace BlobCache
