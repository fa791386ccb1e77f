/*
 * Keeps the latest snapshot of each project in memory, in function-local statics handed out by
 * reference. Snapshots belong to one user at a time: keep() empties the map before storing when
 * the model's user differs from the recorded owner.
 */
#include "core/project/project_cache.h"

#include "core/project/project_model.h"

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

void keep(const ProjectModel &model)
{
    if (owner() != model.meId()) {
        snapshots().clear();
        owner() = model.meId();
    }
    Snapshot snapshot;
    snapshot.files = model.files();
    snapshot.versions = model.versions();
    for (const ChatMessage &message : model.chat()) {
        // Messages still streaming are left out, so no partial one is kept.
        if (!message.streaming)
            snapshot.chat.append(message);
    }
    snapshot.activity = model.activity();
    snapshot.facts = model.facts();
    snapshot.records = model.records();
    snapshot.unread = model.unread();
    snapshots().insert(model.project().id, std::move(snapshot));
}

} // namespace ProjectCache
