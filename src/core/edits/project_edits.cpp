/*
 * Hands out the edit objects of one store, building each on first request as a child of that
 * store. of() finds an existing set among the store's direct children, and the constructor
 * registers a new one as the store's pending writes. The store then reaches the Outbox through
 * overlay(), storedTops() and resume(). prefetch() runs the same setup on a temporary model that
 * lives as long as its load.
 */
#include "core/edits/project_edits.h"

#include "core/account/project_cache.h"
#include "core/edits/change_acknowledgements.h"
#include "core/edits/chat_edits.h"
#include "core/edits/chat_filing.h"
#include "core/edits/criteria_drafts.h"
#include "core/edits/document_edits.h"
#include "core/edits/facts_writes.h"
#include "core/edits/file_edits.h"
#include "core/edits/outbox.h"
#include "core/edits/planning_edits.h"
#include "core/edits/record_edits.h"
#include "core/edits/story_edits.h"
#include "core/edits/tree_edits.h"
#include "core/project/project_model.h"

#include <memory>

namespace {

//! The edit in \a slot, made for \a store (which owns it) when there is none yet.
template<typename Edits>
Edits &made(Edits *&slot, ProjectModel &store)
{
    if (!slot)
        slot = new Edits(store);
    return *slot;
}

} // namespace

ProjectEdits::ProjectEdits(ProjectModel &store)
    : QObject(&store)
    , m_store(store)
{
    store.setPendingWrites(this);
}

ProjectEdits &ProjectEdits::of(ProjectModel &store)
{
    // The store's child list is the only registry: the search goes by type, and the edits created
    // below are found by the next call.
    if (auto *found = store.findChild<ProjectEdits *>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new ProjectEdits(store);
}

void ProjectEdits::prefetch(Hosted::Client &client, const Project &project, const QString &meId)
{
    if (ProjectCache::snapshots().contains(project.id) || ProjectCache::fetching().contains(project.id))
        return;
    // Marked before the load starts, so a second call for the same project returns above while
    // this one runs.
    ProjectCache::fetching().insert(project.id);
    auto model = std::make_unique<ProjectModel>(client, project, meId, QString(), QString());
    // Called for its side effect: the edits must be registered before load() for the load to show
    // the writes kept in the Outbox.
    of(*model);
    // Nobody awaits it: the model lives in the frame until its load has ended.
    [](std::unique_ptr<ProjectModel> model) -> QCoro::Task<> {
        // The lambda captures nothing, because its closure is gone while the coroutine may still
        // be suspended; the model travels as a parameter, which the frame keeps.
        co_await model->load();
        ProjectCache::fetching().remove(model->project().id);
    }(std::move(model));
}

Outbox &ProjectEdits::outbox()
{
    return made(m_outbox, m_store);
}

TreeEdits &ProjectEdits::tree()
{
    return made(m_tree, m_store);
}

FileEdits &ProjectEdits::files()
{
    return made(m_files, m_store);
}

DocumentEdits &ProjectEdits::documents()
{
    return made(m_documents, m_store);
}

StoryEdits &ProjectEdits::stories()
{
    return made(m_stories, m_store);
}

PlanningEdits &ProjectEdits::planning()
{
    return made(m_planning, m_store);
}

FactsWrites &ProjectEdits::facts()
{
    return made(m_facts, m_store);
}

RecordEdits &ProjectEdits::records()
{
    return made(m_records, m_store);
}

ChatEdits &ProjectEdits::chat()
{
    return made(m_chat, m_store);
}

CriteriaDrafts &ProjectEdits::criteria()
{
    return made(m_criteria, m_store);
}

ChangeAcknowledgements &ProjectEdits::acknowledgements()
{
    return made(m_acknowledgements, m_store);
}

void ProjectEdits::overlay(QHash<QString, FileRow> &files, QHash<QString, QList<Version>> &versions,
                           QList<ChatMessage> &chat, ProjectCache::Records &records)
{
    outbox().overlay(files, versions, chat, records);
}

QHash<QString, qint64> ProjectEdits::storedTops() const
{
    // Being const, this makes no Outbox; until one exists the answer is an empty hash.
    return m_outbox ? m_outbox->storedTops() : QHash<QString, qint64>();
}

void ProjectEdits::resume()
{
    ChatFiling(m_store).settleInterrupted();
    outbox().flush();
}
