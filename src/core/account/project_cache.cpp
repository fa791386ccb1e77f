/*
 * Holds the cache's state in function-local statics, each created on first use and handed out by
 * reference, so callers change the shared state directly.
 */
#include "core/account/project_cache.h"

namespace ProjectCache {

QHash<QString, Snapshot> &snapshots()
{
    static QHash<QString, Snapshot> map;
    return map;
}

QString &owner()
{
    static QString id;
    return id;
}

QSet<QString> &fetching()
{
    static QSet<QString> ids;
    return ids;
}

void clear()
{
    snapshots().clear();
    owner().clear();
}

void keep(const QString &userId, const QString &projectId, Snapshot snapshot)
{
    // Snapshots of two users must not mix.
    if (owner() != userId) {
        snapshots().clear();
        owner() = userId;
    }
    snapshots().insert(projectId, std::move(snapshot));
}

} // namespace ProjectCache
