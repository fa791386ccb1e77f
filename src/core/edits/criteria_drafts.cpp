// Acceptance criteria drafted into a story's draft version.
#include "core/edits/criteria_drafts.h"

#include "core/backend/writes.h"
#include "core/edits/document_edits.h"
#include "core/edits/project_edits.h"
#include "core/homes/ba_rules.h"
#include "core/project/project_model.h"
#include "core/edits/edit_rows.h"
#include "core/text/when.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"

#include <QPointer>

#include <algorithm>

using Hosted::Query;

namespace {

const QString drafter = QStringLiteral("Vantoly");

// Shared by both ways of losing to another change: an update that matches no draft, and an insert
// whose version number is taken.
Writes::Failure changedMeanwhile()
{
    return Writes::Failure(QStringLiteral("The draft changed meanwhile; try again."));
}

//! Inserts \a version, or replaces the one of its number, keeping the list ascending.
void place(QList<Version> &versions, const Version &version)
{
    // The binary search needs the list ascending by number. Placing 4 into 1, 2, 3 appends it;
    // placing 3 replaces the last entry.
    const auto at = std::lower_bound(versions.begin(), versions.end(), version.v,
                                     [](const Version &a, qint64 v) { return a.v < v; });
    if (at != versions.end() && at->v == version.v)
        *at = version;
    else
        versions.insert(at, version);
}

} // namespace

// Being a child of the store, this object is destroyed along with it, so the QPointer test in
// draft() guards m_store as well.
CriteriaDrafts::CriteriaDrafts(ProjectModel &store) : QObject(&store), m_store(store) {}

QCoro::Task<> CriteriaDrafts::draft(QString storyId, QStringList criteria)
{
    Hosted::Client &client = m_store.client();
    QPointer self(this);
    // Held until the coroutine ends. The versions are read after it is obtained, since the
    // document may have changed during the wait.
    const auto turn = co_await ProjectEdits::of(m_store).documents().documentTurn(storyId);
    if (!self)
        co_return;
    const QList<Version> versions = m_store.versions().value(storyId);
    const auto file = m_store.files().constFind(storyId);
    if (versions.isEmpty() || file == m_store.files().cend() || !file->story)
        co_return;
    const QString key = file->story->key;
    const QString projectId = m_store.project().id;
    Version written = versions.last();
    written.content = Homes::baAddingCriteria(written.content, criteria);

    if (written.isDraft()) {
        // The status filter makes the update miss if the version has stopped being a draft.
        // Selecting "v" returns the rows that were changed, so an empty result means none matched.
        const Query update = Query(QStringLiteral("file_versions"))
                                 .update({{"content", written.content}})
                                 .eq(QStringLiteral("project_id"), projectId)
                                 .eq(QStringLiteral("file_id"), storyId)
                                 .eq(QStringLiteral("v"), QString::number(written.v))
                                 .eq(QStringLiteral("status"), QStringLiteral("draft"))
                                 .select(QStringLiteral("v"));
        const QJsonArray changed = co_await client.execute(update);
        if (changed.isEmpty())
            throw changedMeanwhile();
    } else {
        // A version that is not a draft stays as it is: with v3 the latest, the criteria go into a
        // copy of its content saved as draft v4.
        written.v += 1;
        written.status = QStringLiteral("draft");
        written.note = QStringLiteral("Acceptance criteria drafted for %1.").arg(m_store.meShort());
        written.author = drafter;
        written.date = When::today();
        try {
            co_await client.execute(
                Query(QStringLiteral("file_versions")).insert(EditRows::versionWrite(projectId, written)));
        } catch (const Hosted::BackendError &error) {
            // A conflict means the number was taken in the meantime; other errors go on to the
            // caller unchanged.
            if (error.kind() == Hosted::BackendError::Conflict)
                throw changedMeanwhile();
            throw;
        }
    }
    if (!self)
        co_return;
    // Reached after the server has accepted the write, so a failed draft leaves the model's
    // versions as they were.
    m_store.changeVersions({storyId}, [&](ProjectModel::Versions &all) { place(all[storyId], written); });

    const QString text = QStringLiteral("drafted acceptance criteria for %1 (v%2 draft)").arg(key).arg(written.v);
    try {
        co_await client.execute(
            Query(QStringLiteral("project_records")).insert(Writes::activityRecord(projectId, text, drafter, storyId)));
    } catch (const std::exception &) {
        // The criteria are saved; the feed line is only a record of them.
    }
}
