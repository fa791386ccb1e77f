// Drafts, restores and plain texts of a project's documents.
#include "core/edits/document_edits.h"

#include "core/edits/edit_rows.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/project/project_model.h"
#include "core/text/when.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include <QPointer>

using Hosted::Query;

namespace {

// Both queries on this table below start here, then add their own filters; the table name stands
// in one place.
Query versionsTable()
{
    return Query(QStringLiteral("file_versions"));
}

//! The update of the draft \a v of a file, answering with the rows it changed.
Query draftValuesUpdate(const QString &projectId, const QString &fileId, qint64 v, const QJsonObject &values)
{
    // The status filter is what guards an approved text: the update matches the row only while it
    // is still a draft. Approved meanwhile, no row changes and the select answers with an empty
    // array, which doRestore() takes as a failure.
    return versionsTable()
        .update(values)
        .eq(QStringLiteral("project_id"), projectId)
        .eq(QStringLiteral("file_id"), fileId)
        .eq(QStringLiteral("v"), QString::number(v))
        .eq(QStringLiteral("status"), QStringLiteral("draft"))
        .select(QStringLiteral("v"));
}

Writes::Failure draftChanged()
{
    return Writes::Failure(QStringLiteral("The draft changed on the server meanwhile, so this change wasn't saved."));
}

} // namespace

DocumentEdits::DocumentEdits(ProjectModel &store) : QObject(&store), m_store(store) {}

QCoro::Task<std::shared_ptr<QPromise<void>>> DocumentEdits::documentTurn(QString fileId)
{
    // The caller keeps the returned pointer in a local variable, so the turn lasts until its
    // coroutine ends, by return or by exception, and the next write of the same file can go.
    return m_turns.turn(fileId);
}

QCoro::Task<> DocumentEdits::saveDraft(QString fileId, QString content)
{
    // With a version there, a save equal to its content is skipped, so no empty edit is sent or
    // logged. Without one, an empty text or a file unknown to the store is skipped.
    const std::optional<Version> last = m_store.latest(fileId);
    // A document without versions gets its first one as a draft.
    if (last ? last->content == content : content.isEmpty() || !m_store.files().contains(fileId))
        co_return;
    // The store owns this object and may go during a wait, so self is checked after the waits
    // before a member is used.
    QPointer self(this);
    // The values for a new draft: after an approved v3 this is v4, built from the same sources as
    // v3, and for a document without versions it is v1.
    Version draft{fileId,
                  last ? last->v + 1 : 1,
                  QStringLiteral("draft"),
                  content,
                  QStringLiteral("Edited by %1.").arg(m_store.meShort()),
                  m_store.meName(),
                  When::today(),
                  last ? last->builtFrom : std::nullopt};
    // An open draft keeps its number, note, author and date; the save changes just its content.
    if (last && last->isDraft()) {
        draft = *last;
        draft.content = content;
        m_store.changeVersions({fileId}, [&](ProjectModel::Versions &versions) { versions[fileId].last().content = content; });
    } else {
        m_store.changeVersions({fileId}, [&](ProjectModel::Versions &versions) { versions[fileId].append(draft); });
    }
    // Taken after the local change, so the text shows at once while the sending waits for the
    // document's earlier writes.
    const auto turn = co_await documentTurn(fileId);
    if (!self)
        co_return;
    // The outbox tells the two kinds of save apart by these values. A draft v4 is sent with base 4
    // and row v4, an update; a new draft after approved v3 has base 3 and row v4, an insert. The
    // earlier content is what a refused update goes back to.
    qint64 base = 0;
    QString before;
    if (last) {
        base = last->v;
        before = last->content;
    }
    // Kept on disk first: a save that can't reach the server stays shown and is sent later.
    co_await ProjectEdits::of(m_store).outbox().saveVersion(EditRows::versionWrite(m_store.project().id, draft), base, before);
    // Not reached when the save was kept or refused, since saveVersion() throws then.
    if (self)
        logEdit(fileId, draft.v);
}

void DocumentEdits::logEdit(const QString &fileId, qint64 v)
{
    // Saving the same draft again and again gives one feed line: a line with the same person and
    // text at the head of the activity is not repeated. Another entry in between, or a new version
    // number, brings a new line.
    const QString text = QStringLiteral("edited %1 (v%2 draft)").arg(m_store.files().value(fileId).name, QString::number(v));
    const QList<Activity> &activity = m_store.activity();
    if (!activity.isEmpty() && activity.first().who == m_store.meShort() && activity.first().text == text)
        return;
    ProjectEdits::of(m_store).records().log(text, fileId);
}

QCoro::Task<> DocumentEdits::reloadVersions(QString fileId)
{
    Hosted::Client &client = m_store.client();
    QPointer self(this);
    QList<Version> list;
    try {
        // A store that goes ends the read with it.
        const Query query = versionsTable()
                                .cancelWith(this)
                                .select(QStringLiteral("*"))
                                .eq(QStringLiteral("project_id"), m_store.project().id)
                                .eq(QStringLiteral("file_id"), fileId)
                                .order(QStringLiteral("v"));
        // Ordered by version number, since the code here takes the last element for the latest
        // version.
        list = Json::decodeList<Version>(co_await client.execute(query));
    } catch (const std::exception &) {
        // A failed read leaves the local versions as they are.
        co_return;
    }
    if (!self)
        co_return;
    // A file without versions loses its key, so no empty list stays in the map.
    m_store.changeVersions({fileId}, [&](ProjectModel::Versions &versions) {
        if (list.isEmpty())
            versions.remove(fileId);
        else
            versions.insert(fileId, list);
    });
}

QCoro::Task<> DocumentEdits::reloadingVersionsOnFailure(QString fileId, QCoro::Task<> write)
{
    QPointer self(this);
    // The exception is carried out of the handler because C++ forbids co_await inside a catch
    // block, and the reload has to be awaited.
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (self)
        co_await reloadVersions(fileId);
    // reloadVersions() swallows its own read errors, so the caller gets the write's failure and
    // not a later one.
    std::rethrow_exception(failure);
}

QCoro::Task<> DocumentEdits::approve(QString fileId, qint64 v)
{
    const auto found = m_store.files().constFind(fileId);
    if (found == m_store.files().cend())
        throw Writes::Failure(QStringLiteral("This file isn't in the project any more."));
    const std::optional<Version> latest = m_store.latest(fileId);
    // Checked before any request: if the user saw draft v4 and v5 was added since, approving v4
    // throws here instead of approving a text that is no longer the latest.
    if (!latest || latest->v != v || !latest->isDraft())
        throw Writes::Failure(QStringLiteral("%1 v%2 isn't the draft waiting for approval any more.").arg(found->name).arg(v));
    co_await reloadingVersionsOnFailure(fileId,
                                        Writes::approve(m_store.project().id, fileId, found->name, v, m_store.meShort()));
}

QCoro::Task<> DocumentEdits::restore(QString fileId, qint64 v)
{
    // The local copy is changed first: on a failure the server's versions replace it.
    co_await reloadingVersionsOnFailure(fileId, doRestore(fileId, v));
}

QCoro::Task<> DocumentEdits::doRestore(QString fileId, qint64 v)
{
    Hosted::Client &client = m_store.client();
    const QList<Version> list = m_store.versions().value(fileId);
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const Version &version) { return version.v == v; });
    if (found == list.cend())
        co_return;
    const Version last = list.last();
    // With draft v5 on top, restoring v2 puts v2's text into v5; with v5 approved, it makes a new
    // draft v6.
    const Version restored{fileId,   last.isDraft() ? last.v : last.v + 1, QStringLiteral("draft"), found->content,
                           QStringLiteral("Restored from v%1.").arg(v), m_store.meName(), When::today(), found->builtFrom};
    QPointer self(this);
    if (last.isDraft()) {
        m_store.changeVersions({fileId}, [&](ProjectModel::Versions &versions) { versions[fileId].last() = restored; });
        const auto turn = co_await documentTurn(fileId);
        if (!self)
            co_return;
        const Query update = draftValuesUpdate(
            m_store.project().id, fileId, last.v,
            {{"content", restored.content}, {"note", restored.note}, {"author", restored.author}, {"date", restored.date}});
        const QJsonArray changed = co_await client.execute(update);
        if (!self)
            co_return;
        // No row matched, so v was approved or removed on the server; throwing makes restore()
        // replace the local change with the server's versions.
        if (changed.isEmpty())
            throw draftChanged();
    } else {
        m_store.changeVersions({fileId}, [&](ProjectModel::Versions &versions) { versions[fileId].append(restored); });
        const auto turn = co_await documentTurn(fileId);
        if (!self)
            co_return;
        // If the number was taken on the server meanwhile, the insert fails, and restore() then
        // reads the versions again.
        co_await client.execute(versionsTable().insert(EditRows::versionWrite(m_store.project().id, restored)));
        if (!self)
            co_return;
    }
    const QString name = m_store.files().value(fileId).name;
    ProjectEdits::of(m_store).records().log(QStringLiteral("restored %1 from v%2").arg(name, QString::number(v)), fileId);
}

QCoro::Task<> DocumentEdits::saveText(QString fileId, QString text)
{
    Hosted::Client &client = m_store.client();
    const auto found = m_store.files().constFind(fileId);
    if (found == m_store.files().cend() || !found->body || !found->body->isObject())
        co_return;
    // A copy of the whole body, so its other keys go back to the server unchanged along with the
    // new text.
    QJsonObject body = found->body->toObject();
    const QJsonValue stored = body.value(QLatin1StringView("text"));
    // The type is checked too: a body without a "text" string differs even from an empty text,
    // which is then stored.
    if (stored.isString() && stored.toString() == text)
        co_return;
    body.insert(QStringLiteral("text"), text);
    m_store.changeFiles({fileId}, [&](ProjectModel::Files &files) { files[fileId].body = body; });
    QPointer self(this);
    const auto turn = co_await documentTurn(fileId);
    if (!self)
        co_return;
    const Query update = Query(QStringLiteral("files"))
                             .update({{"body", body}})
                             .eq(QStringLiteral("project_id"), m_store.project().id)
                             .eq(QStringLiteral("id"), fileId)
                             .select(QStringLiteral("id"));
    const QJsonArray changed = co_await client.execute(update);
    // An update that matches no row is no error to the backend; the empty answer is the one sign
    // that the file is gone.
    if (self && changed.isEmpty())
        throw Writes::Failure(QStringLiteral("The file is gone from the server, so this text wasn't saved."));
}
