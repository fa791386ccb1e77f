#pragma once

#include "core/project/pending_writes.h"

#include <QObject>

class ChangeAcknowledgements;
class ChatEdits;
class CriteriaDrafts;
class DocumentEdits;
class FactsWrites;
class FileEdits;
class Outbox;
class PlanningEdits;
struct Project;
class ProjectModel;
class RecordEdits;
class StoryEdits;
class TreeEdits;

namespace Hosted {
class Client;
}

//! The edits of one project's store, one object per feature, each made on first use and
//! owned by the store, so an edit still running when its caller has gone ends with the
//! store. Main thread.
//!
//! Each edit changes the store first, then writes the backend, then logs one activity
//! line; a failed write is thrown and nothing logged. New files, document saves, comments
//! and chat turns go through the Outbox, which keeps them until the server has them; the
//! other edits that roll back say so. An edit with nothing to do returns and writes
//! nothing.
class ProjectEdits : public QObject, public PendingWrites
{
    Q_OBJECT

public:
    //! The edits of \a store, made by the first call and owned by the store. From then on
    //! the store's loads show and send again the writes its Outbox keeps.
    static ProjectEdits &of(ProjectModel &store);

    //! Loads \a project for \a meId, with its edits, into the snapshot cache in the
    //! background, unless it has a snapshot or is being fetched already. Returns at once.
    static void prefetch(Hosted::Client &client, const Project &project, const QString &meId);

    Outbox &outbox();
    TreeEdits &tree();
    FileEdits &files();
    DocumentEdits &documents();
    StoryEdits &stories();
    PlanningEdits &planning();
    FactsWrites &facts();
    RecordEdits &records();
    ChatEdits &chat();
    CriteriaDrafts &criteria();
    ChangeAcknowledgements &acknowledgements();

    void overlay(QHash<QString, FileRow> &files, QHash<QString, QList<Version>> &versions, QList<ChatMessage> &chat,
                 ProjectCache::Records &records) override;
    QHash<QString, qint64> storedTops() const override;
    //! Settles the chat uploads a quit interrupted, then flushes the Outbox.
    void resume() override;

private:
    explicit ProjectEdits(ProjectModel &store);

    ProjectModel &m_store;
    Outbox *m_outbox = nullptr;
    TreeEdits *m_tree = nullptr;
    FileEdits *m_files = nullptr;
    DocumentEdits *m_documents = nullptr;
    StoryEdits *m_stories = nullptr;
    PlanningEdits *m_planning = nullptr;
    FactsWrites *m_facts = nullptr;
    RecordEdits *m_records = nullptr;
    ChatEdits *m_chat = nullptr;
    CriteriaDrafts *m_criteria = nullptr;
    ChangeAcknowledgements *m_acknowledgements = nullptr;
};
