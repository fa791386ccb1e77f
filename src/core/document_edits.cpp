// Drafts, restores and plain texts of a project's documents.
#include "core/backend/backend.h"
#include "core/rows/edit_rows.h"
#include "core/project/project_model.h"
#include "core/text/when.h"
#include "core/backend/writes.h"
#include "platform/hosted/client.h"

#include <QPointer>

#include <QCoro/QCoroFuture>

using Hosted::Query;

namespace {

Query versionsTable()
{
    return Query(QStringLiteral("file_versions"));
}

//! The update of the draft \a v of a file, answering with the rows it changed.
Query draftUpdate(const QString &projectId, const QString &fileId, qint64 v, const QJsonObject &values)
{
    // The status filter is the guard: once version v is deleted or no longer a draft, nothing
    // matches and the answer is an empty array, which callers turn into draftChanged().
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

// Queues the writes of one file. Each caller leaves its own future as the file's newest and waits
// for the one it replaced: with writes A, B and C, B waits for A and C for B. The caller must hold
// the returned promise until its request is answered. Nothing finishes it explicitly; destroying
// the last pointer ends the future and lets the next write go, also when an exception unwinds the
// caller.
QCoro::Task<std::shared_ptr<QPromise<void>>> ProjectModel::documentTurn(QString fileId)
{
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    // Both are read before the insert below; afterwards the entry is this caller's own future and
    // the wait would never end. Finished futures stay in the map, hence the isFinished() test.
    const bool waits = m_documentWrites.contains(fileId) && !m_documentWrites.value(fileId).isFinished();
    const QFuture<void> before = m_documentWrites.value(fileId);
    m_documentWrites.insert(fileId, turn->future());
    if (waits)
        co_await before;
    co_return turn;
}

// Writes into the newest version if it is a draft, else starts a new one: when v3 is no draft, the
// first save makes draft v4 and later saves change v4 in place. A file without versions, or
// unchanged content, is left alone. On a failure the local text stays and the error goes to the
// caller.
QCoro::Task<> ProjectModel::saveDraft(QString fileId, QString content)
{
    const std::optional<Version> last = latest(fileId);
    if (!last || last->content == content)
        co_return;
    QPointer self(this);
    if (last->isDraft()) {
        changeVersions({fileId}, [&](Versions &versions) { versions[fileId].last().content = content; });
        const auto turn = co_await documentTurn(fileId);
        if (!self)
            co_return;
        const Query update = draftUpdate(m_project.id, fileId, last->v, {{"content", content}});
        const QJsonArray changed = co_await Backend::db().execute(update);
        if (!self)
            co_return;
        if (changed.isEmpty())
            throw draftChanged();
        logEdit(fileId, last->v);
        co_return;
    }
    const Version draft{fileId,   last->v + 1,    QStringLiteral("draft"), content, QStringLiteral("Edited by %1.").arg(m_meShort),
                        m_meName, When::today(), last->builtFrom};
    // Done before waiting for the turn, so a second save made meanwhile already finds this draft
    // and takes the update branch. The queue then makes its update follow this insert.
    changeVersions({fileId}, [&](Versions &versions) { versions[fileId].append(draft); });
    const auto turn = co_await documentTurn(fileId);
    if (!self)
        co_return;
    co_await Backend::db().execute(versionsTable().insert(EditRows::versionWrite(m_project.id, draft)));
    if (self)
        logEdit(fileId, draft.v);
}

void ProjectModel::logEdit(const QString &fileId, qint64 v)
{
    // The same draft saved again and again gives one entry, as long as that entry stays first in
    // the activity list.
    const QString text = QStringLiteral("edited %1 (v%2 draft)").arg(m_files.value(fileId).name, QString::number(v));
    if (!m_activity.isEmpty() && m_activity.first().who == m_meShort && m_activity.first().text == text)
        return;
    log(text, fileId);
}

// Replaces the file's local versions with the server's. If the read fails, the local ones stay and
// the caller isn't told.
QCoro::Task<> ProjectModel::reloadVersions(QString fileId)
{
    QPointer self(this);
    QList<Version> list;
    try {
        const Query query = versionsTable()
                                .select(QStringLiteral("*"))
                                .eq(QStringLiteral("project_id"), m_project.id)
                                .eq(QStringLiteral("file_id"), fileId)
                                .order(QStringLiteral("v"));
        list = Json::decodeList<Version>(co_await Backend::db().execute(query));
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;
    changeVersions({fileId}, [&](Versions &versions) {
        if (list.isEmpty())
            versions.remove(fileId);
        else
            versions.insert(fileId, list);
    });
}

// Waits for a write and, if it failed, reloads the file's versions before passing the error on.
// The reload stands outside the handler because C++ allows no co_await inside a catch block.
// reloadVersions() swallows read errors, so the caller still gets the write's own.
QCoro::Task<> ProjectModel::reloadingVersionsOnFailure(QString fileId, QCoro::Task<> write)
{
    QPointer self(this);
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
    std::rethrow_exception(failure);
}

QCoro::Task<> ProjectModel::restore(QString fileId, qint64 v)
{
    // The local copy is changed first: on a failure the server's versions replace it.
    co_await reloadingVersionsOnFailure(fileId, doRestore(fileId, v));
}

// Copies the content of version v into the current draft, replacing what was there, or into a new
// draft. With v1 to v3 and v1 restored, a draft v3 is overwritten, while a v3 that is no draft
// gets a v4 after it. An unknown v does nothing.
QCoro::Task<> ProjectModel::doRestore(QString fileId, qint64 v)
{
    const QList<Version> list = m_versions.value(fileId);
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const Version &version) { return version.v == v; });
    if (found == list.cend())
        co_return;
    const Version last = list.last();
    const Version restored{fileId,   last.isDraft() ? last.v : last.v + 1, QStringLiteral("draft"), found->content,
                           QStringLiteral("Restored from v%1.").arg(v), m_meName, When::today(), found->builtFrom};
    QPointer self(this);
    if (last.isDraft()) {
        changeVersions({fileId}, [&](Versions &versions) { versions[fileId].last() = restored; });
        const auto turn = co_await documentTurn(fileId);
        if (!self)
            co_return;
        const Query update = draftUpdate(
            m_project.id, fileId, last.v,
            {{"content", restored.content}, {"note", restored.note}, {"author", restored.author}, {"date", restored.date}});
        const QJsonArray changed = co_await Backend::db().execute(update);
        if (!self)
            co_return;
        if (changed.isEmpty())
            throw draftChanged();
    } else {
        changeVersions({fileId}, [&](Versions &versions) { versions[fileId].append(restored); });
        const auto turn = co_await documentTurn(fileId);
        if (!self)
            co_return;
        co_await Backend::db().execute(versionsTable().insert(EditRows::versionWrite(m_project.id, restored)));
        if (!self)
            co_return;
    }
    log(QStringLiteral("restored %1 from v%2").arg(m_files.value(fileId).name, QString::number(v)), fileId);
}

QCoro::Task<> ProjectModel::saveText(QString fileId, QString text)
{
    const auto found = m_files.constFind(fileId);
    if (found == m_files.cend() || !found->body || !found->body->isObject())
        co_return;
    QJsonObject body = found->body->toObject();
    const QJsonValue stored = body.value(QLatin1StringView("text"));
    // The type test matters for an empty text: a missing `text` also reads as an empty string, and
    // without the test that save would be skipped.
    if (stored.isString() && stored.toString() == text)
        co_return;
    body.insert(QStringLiteral("text"), text);
    changeFiles({fileId}, [&](Files &files) { files[fileId].body = body; });
    QPointer self(this);
    // The same queue as for drafts, keyed by file, so text and draft writes of one file go out one
    // after another.
    const auto turn = co_await documentTurn(fileId);
    if (!self)
        co_return;
    const Query update = Query(QStringLiteral("files"))
                             .update({{"body", body}})
                             .eq(QStringLiteral("project_id"), m_project.id)
                             .eq(QStringLiteral("id"), fileId)
                             .select(QStringLiteral("id"));
    const QJsonArray changed = co_await Backend::db().execute(update);
    if (self && changed.isEmpty())
        throw Writes::Failure(QStringLiteral("The file is gone from the server, so this text wasn't saved."));
}
