/*
 * Gathers the model's change signals into one refresh per turn of the event loop. note() drops
 * what follows() rejects, adds the file ids to m_changes and starts the zero timer through
 * later(); when it fires, now() hands the gathered changes to the callback and leaves the set
 * empty.
 */
#include "views/project/project_refresh.h"

#include "core/project/project_model.h"

#include <algorithm>

ProjectRefresh::ProjectRefresh(ProjectModel &model, Followed followed, Refresh refresh, QObject *parent)
    : QObject(parent), m_followed(std::move(followed)), m_refresh(std::move(refresh))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ProjectRefresh::now);
    connect(&model, &ProjectModel::changed, this, &ProjectRefresh::note);
}

void ProjectRefresh::later(bool all)
{
    m_changes.all = m_changes.all || all;
    m_timer.start();
}

void ProjectRefresh::now()
{
    m_timer.stop();
    // The set is emptied before the callback runs, so a change noted during the refresh waits for
    // the next one.
    m_refresh(std::exchange(m_changes, {}));
}

void ProjectRefresh::drop()
{
    m_timer.stop();
    m_changes = {};
}

bool ProjectRefresh::follows(const ProjectChanges &changes) const
{
    using Kind = ProjectChanges::Kind;
    const ProjectChanges::Kinds kinds = m_followed.kinds;
    // Records is masked out because a bare match of the kind is not enough for it: the collections
    // decide below.
    if (changes.kinds & kinds & ~ProjectChanges::Kinds(Kind::Records))
        return true;
    if (!kinds.testFlag(Kind::Records) || !changes.has(Kind::Records))
        return false;
    const QStringList &collections = m_followed.collections;
    return collections.isEmpty() || std::any_of(collections.cbegin(), collections.cend(), [&](const QString &collection) {
               return changes.records.contains(collection);
           });
}

void ProjectRefresh::note(const ProjectChanges &changes)
{
    if (!follows(changes))
        return;
    if (m_followed.kinds.testFlag(ProjectChanges::Kind::Files))
        m_changes.ids += changes.files;
    if (m_followed.kinds.testFlag(ProjectChanges::Kind::Versions))
        m_changes.ids += changes.versions;
    later();
}
