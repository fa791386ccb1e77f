/*
 * Keeps the map and the owner id as function-local statics, created on first use.
 */
#include "core/project_cache.h"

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

void clear()
{
    snapshots().clear();
    owner().clear();
}

} // namespace ProjectCache
