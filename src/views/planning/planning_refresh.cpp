/*
 * Gathers a project model's change signals and answers a burst of them with one callback, through
 * a single-shot timer of zero length. note() collects the ids, later() starts the timer, and now()
 * hands the collection over.
 */
#include "views/planning/planning_refresh_p.h"

#include "core/project/project_model.h"

PlanningRefresh::PlanningRefresh(ProjectModel &model, Refresh refresh, QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &PlanningRefresh::now);
    connect(&model, &ProjectModel::filesChanged, this, &PlanningRefresh::note);
    connect(&model, &ProjectModel::versionsChanged, this, &PlanningRefresh::note);
    // This signal adds no ids; the page just refreshes.
    connect(&model, &ProjectModel::factsChanged, this, [this] { later(); });
}

void PlanningRefresh::later(bool all)
{
    m_changes.all = m_changes.all || all;
    m_timer.start();
}

void PlanningRefresh::note(const RowChanges &changes)
{
    for (const QStringList *ids : {&changes.inserted, &changes.updated, &changes.removed}) {
        for (const QString &id : *ids)
            m_changes.ids.insert(id);
    }
    later(changes.reset);
}

void PlanningRefresh::now()
{
    // A direct call also drops the pending turn, which would otherwise refresh again.
    m_timer.stop();
    // The collection is emptied before the callback runs, so changes noted during it are kept for
    // the next refresh.
    m_refresh(std::exchange(m_changes, {}));
}
