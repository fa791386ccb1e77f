// Writes kept on disk until the server has them, sent again in order.
#include "core/edits/outbox.h"

#include "core/edits/document_edits.h"
#include "core/edits/project_edits.h"
#include "core/rows/json_fields.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

using Hosted::BackendError;
using Hosted::Query;

namespace {

// One named connection for the process, so every outbox works on the same open file.
const QString connectionName = QStringLiteral("outbox");

// These names are stored in the table's kind column. With one of them changed, kindOf() no longer
// knows the rows already on disk, and reload() passes them over.
QString kindName(Outbox::Kind kind)
{
    switch (kind) {
    case Outbox::Kind::file:
        return QStringLiteral("file");
    case Outbox::Kind::version:
        return QStringLiteral("version");
    case Outbox::Kind::record:
        return QStringLiteral("record");
    case Outbox::Kind::chat:
        return QStringLiteral("chat");
    }
    return {};
}

std::optional<Outbox::Kind> kindOf(const QString &name)
{
    // Goes through kindName(), so the two directions can't drift apart. A new kind has to be added
    // to this list as well, or its rows are not read back.
    for (const Outbox::Kind kind : {Outbox::Kind::file, Outbox::Kind::version, Outbox::Kind::record, Outbox::Kind::chat}) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

//! The outbox file in the app's data folder, opened (and made) on first use; closed
//! and opened again when the data folder changed.
QSqlDatabase database()
{
    // Tests keep theirs apart from the user's, for the run of the process.
    static QTemporaryDir underTest;
    const QString folder = qEnvironmentVariableIsSet("VANTOLY_UNDER_TEST")
        ? underTest.path()
        : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("outbox.sqlite"));
    // The false keeps Qt from opening the connection by itself, so that the path can be compared
    // first.
    QSqlDatabase db = QSqlDatabase::contains(connectionName) ? QSqlDatabase::database(connectionName, false)
                                                             : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (db.isOpen() && db.databaseName() == path)
        return db;
    db.close();
    db.setDatabaseName(path);
    // A database that can't be opened is returned closed; the queries on it fail, and the callers
    // look at what exec() returns where it matters to them.
    if (!db.open())
        return db;
    // AUTOINCREMENT keeps SQLite from giving a deleted row's number out again. The numbers are
    // both the sending order and the identity by which entries are marked and dropped, so a reused
    // one could hit the wrong entry.
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "project_id TEXT NOT NULL, user_id TEXT NOT NULL, kind TEXT NOT NULL, "
                                      "data TEXT NOT NULL)"));
    return db;
}

//! The entries being sent by any store of this process, so two never send the same.
QSet<qint64> &sending()
{
    // Shared by all outboxes of the process, while m_sending holds just one outbox's own; two
    // stores of the same project read the same rows from disk.
    static QSet<qint64> seqs;
    return seqs;
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key)).toString();
}

//! What a refused write was, for its sentence.
QString what(const Outbox::Entry &entry)
{
    const QJsonObject row = entry.data.value(QLatin1String("row")).toObject();
    switch (entry.kind) {
    case Outbox::Kind::file: {
        const QJsonValue story = row.value(QLatin1String("story"));
        // Asked before the folder type, so a row that carries a story is named by its story's
        // type.
        if (story.isObject())
            return text(story.toObject(), "type") == QLatin1String("epic") ? QStringLiteral("The new epic")
                                                                            : QStringLiteral("The new story");
        if (text(row, "type") == QLatin1String("folder"))
            return QStringLiteral("The new folder");
        return QStringLiteral("The new file");
    }
    case Outbox::Kind::version:
        return QStringLiteral("Your edit");
    case Outbox::Kind::record:
        if (text(row, "collection") == QLatin1String("comment"))
            return QStringLiteral("Your comment");
        return QStringLiteral("Your change");
    case Outbox::Kind::chat:
        // Nothing to name: deliver() throws a chat's refusal as it came, without this text.
        break;
    }
    return {};
}

Query versionsOf(const QString &projectId, const QString &fileId)
{
    return Query(QStringLiteral("file_versions"))
        .eq(QStringLiteral("project_id"), projectId)
        .eq(QStringLiteral("file_id"), fileId);
}

Query draftContentUpdate(const QString &projectId, const QString &fileId, qint64 v, const QString &content)
{
    // Like a restore, this matches the row only while it is a draft; an empty answer tells the
    // caller that it was approved or is gone.
    return versionsOf(projectId, fileId)
        .update({{QStringLiteral("content"), content}})
        .eq(QStringLiteral("v"), QString::number(v))
        .eq(QStringLiteral("status"), QStringLiteral("draft"))
        .select(QStringLiteral("v"));
}

//! Inserts \a row; false when a row with its key is there already.
QCoro::Task<bool> inserted(Hosted::Client &client, Query query)
{
    try {
        co_await client.execute(query);
    } catch (const BackendError &error) {
        // Just the conflict becomes an answer, since the caller can go on with another number.
        // Other errors pass through to deliver(), which decides between keeping and refusing.
        if (error.kind() != BackendError::Conflict)
            throw;
        co_return false;
    }
    co_return true;
}

//! The agent's start of the job \a jobId; a reply that never came throws a network error,
//! any other failure the site's sentence.
QCoro::Task<> startJob(QString jobId)
{
    const QJsonObject body{{QStringLiteral("jobId"), jobId}};
    const Writes::SiteReply reply = co_await Writes::exchange(QByteArrayLiteral("POST"), QStringLiteral("api/agent"),
                                                             QByteArrayLiteral("application/json"),
                                                             QJsonDocument(body).toJson(QJsonDocument::Compact), {});
    // Thrown as a BackendError so that deliver() can ask isRefusal() whether the entry has to
    // wait; another type of exception would count as a refusal and drop the entry.
    if (reply.status == 0)
        throw BackendError(BackendError::Network, 0, QString(), reply.transportError);
    Writes::successBody(reply);
}

//! Puts the saved version \a row, made on version \a base, into \a versions just read:
//! into the draft it updated while that is still the latest, else as a new draft after it.
void overlayVersion(ProjectModel::Versions &versions, const QJsonObject &row, qint64 base)
{
    // A row that can't be decoded is left out of the view and stays in the outbox.
    std::optional<Version> version = Json::tryDecode<Version>(row);
    if (!version)
        return;
    QList<Version> &list = versions[version->fileId];
    const qint64 top = list.isEmpty() ? 0 : list.last().v;
    // The server's latest text is the same already, for example because the save arrived but its
    // answer was lost; a second version would show the text twice.
    if (!list.isEmpty() && list.last().content == version->content)
        return;
    // A row number equal to base marks an update of a draft. With row v4 and base 4, a loaded
    // draft v4 takes the text; if the server has reached v5, the save shows as a new draft v6.
    if (version->v == base && top == base && !list.isEmpty() && list.last().isDraft()) {
        list.last().content = version->content;
        return;
    }
    // The number follows what was loaded, and not what the row says, because the row's own number
    // may be taken by now.
    version->v = top + 1;
    version->status = QStringLiteral("draft");
    list.append(*version);
}

} // namespace

Outbox::Kept::Kept()
    : Writes::Failure(QStringLiteral("Vantoly can't reach the server. Your change is kept and will be sent when it's back."))
{
}

Outbox::Outbox(ProjectModel &store) : QObject(&store), m_store(store)
{
    // Entries left by an earlier run are listed again here, but go out only with the next flush()
    // or submitted write.
    reload();
}

void Outbox::reload()
{
    m_pending.clear();
    QSqlQuery query(database());
    // Filtered by user too, so a write kept under one account is not sent while another is signed
    // in. Ordered by seq, since later entries may build on earlier ones.
    query.prepare(QStringLiteral("SELECT seq, kind, data FROM outbox WHERE project_id = ? AND user_id = ? ORDER BY seq"));
    query.addBindValue(m_store.project().id);
    query.addBindValue(m_store.meId());
    if (!query.exec())
        return;
    while (query.next()) {
        const std::optional<Kind> kind = kindOf(query.value(1).toString());
        const QJsonObject data = QJsonDocument::fromJson(query.value(2).toByteArray()).object();
        // A row of a kind this program doesn't know stays in the table but is not listed, so it
        // isn't sent.
        if (kind)
            m_pending.append(Entry{query.value(0).toLongLong(), *kind, data});
    }
}

// Called once the server has taken or refused the entry. It goes from disk and from the list
// together, so that the next reload() doesn't bring it back.
void Outbox::drop(qint64 seq)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE seq = ?"));
    query.addBindValue(seq);
    query.exec();
    m_pending.removeIf([seq](const Entry &entry) { return entry.seq == seq; });
    Q_EMIT pendingChanged();
}

QString Outbox::fileOf(const Entry &entry)
{
    const QJsonObject row = entry.data.value(QLatin1String("row")).toObject();
    switch (entry.kind) {
    case Kind::file:
        return text(row, "id");
    case Kind::version:
        return text(row, "file_id");
    case Kind::record:
    case Kind::chat:
        // Records and chats belong to no document; overlay() goes by the empty result to pass them
        // over.
        break;
    }
    return {};
}

QList<Outbox::Entry> Outbox::pending() const
{
    return m_pending;
}

bool Outbox::pendingFile(const QString &fileId) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Entry &entry) {
        return entry.kind == Kind::file && text(entry.data.value(QLatin1String("row")).toObject(), "id") == fileId;
    });
}

bool Outbox::pendingDocument(const QString &fileId) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Entry &entry) {
        // A waiting new file counts as a waiting document just when it brings a first version
        // along; pendingFile() asks about the file row itself.
        if (entry.kind == Kind::file)
            return text(entry.data.value(QLatin1String("first")).toObject(), "file_id") == fileId;
        return entry.kind == Kind::version && text(entry.data.value(QLatin1String("row")).toObject(), "file_id") == fileId;
    });
}

bool Outbox::sendingDocument(const QString &fileId) const
{
    // Looks at m_sending, this outbox's own marks, so a save being sent by another store doesn't
    // count here.
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Entry &entry) {
        return m_sending.contains(entry.seq) && entry.kind == Kind::version
            && text(entry.data.value(QLatin1String("row")).toObject(), "file_id") == fileId;
    });
}

QHash<QString, qint64> Outbox::storedTops() const
{
    QHash<QString, qint64> tops;
    for (const Entry &entry : m_pending) {
        // The oldest waiting save of a document was made on the server's latest version then.
        QString fileId;
        // Stays 0 for a new file, which had no version on the server when it was made.
        qint64 base = 0;
        if (entry.kind == Kind::file) {
            fileId = text(entry.data.value(QLatin1String("first")).toObject(), "file_id");
        } else if (entry.kind == Kind::version) {
            fileId = text(entry.data.value(QLatin1String("row")).toObject(), "file_id");
            base = entry.data.value(QLatin1String("base")).toInteger();
        }
        // The first entry of a document decides and later ones are passed over, as they were made
        // on versions still waiting here. With saves on base 3 and then 4 waiting, the result is
        // 3, or 5 if the last load already found v5.
        if (!fileId.isEmpty() && !tops.contains(fileId))
            tops.insert(fileId, std::max(base, m_loadedTops.value(fileId)));
    }
    return tops;
}

bool Outbox::pendingRecord(const QString &collection, const QString &id) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Entry &entry) {
        const QJsonObject row = entry.data.value(QLatin1String("row")).toObject();
        return entry.kind == Kind::record && text(row, "collection") == collection && text(row, "id") == id;
    });
}

bool Outbox::sendingRecord(const QString &collection, const QString &id) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Entry &entry) {
        const QJsonObject row = entry.data.value(QLatin1String("row")).toObject();
        return m_sending.contains(entry.seq) && entry.kind == Kind::record && text(row, "collection") == collection
            && text(row, "id") == id;
    });
}

bool Outbox::pendingChat(const QString &messageId) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Entry &entry) {
        if (entry.kind != Kind::chat)
            return false;
        // One entry holds several messages, so all of its rows are searched for the id.
        const QJsonArray rows = entry.data.value(QLatin1String("rows")).toArray();
        return std::any_of(rows.cbegin(), rows.cend(),
                           [&](const QJsonValue &row) { return text(row.toObject(), "id") == messageId; });
    });
}

QCoro::Task<> Outbox::createFile(QJsonObject row, std::optional<QJsonObject> first)
{
    QJsonObject data{{QStringLiteral("row"), row}};
    // The first version travels inside the file's entry, so it can't be sent before the file
    // exists and both are kept or dropped together.
    if (first)
        data.insert(QStringLiteral("first"), *first);
    return submit(Kind::file, data);
}

QCoro::Task<> Outbox::saveVersion(QJsonObject row, qint64 base, QString before)
{
    // A base equal to the row's v means an update of that draft, a different one a new version.
    // sendVersion(), undo() and overlayVersion() all tell the two apart this way, so callers have
    // to pass the number of the version they edited.
    return submit(Kind::version, {{QStringLiteral("row"), row}, {QStringLiteral("base"), base}, {QStringLiteral("before"), before}});
}

QCoro::Task<> Outbox::putRecord(QJsonObject row)
{
    return submit(Kind::record, {{QStringLiteral("row"), row}});
}

QCoro::Task<> Outbox::startChat(QJsonArray rows, QJsonObject job)
{
    return submit(Kind::chat, {{QStringLiteral("rows"), rows}, {QStringLiteral("job"), job}});
}

QCoro::Task<> Outbox::submit(Kind kind, QJsonObject data)
{
    // On disk before the first request, so that a crash mid-write loses nothing.
    Entry entry{0, kind, data};
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO outbox (project_id, user_id, kind, data) VALUES (?, ?, ?, ?)"));
    query.addBindValue(m_store.project().id);
    query.addBindValue(m_store.meId());
    query.addBindValue(kindName(kind));
    query.addBindValue(QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    if (query.exec())
        entry.seq = query.lastInsertId().toLongLong();
    m_pending.append(entry);
    // Announced before the sending begins, so the entry can be shown as waiting during the
    // request.
    Q_EMIT pendingChanged();

    // Kept and a refusal of this very entry pass on to the caller from here.
    co_await sendUpTo(entry.seq);
}

QCoro::Task<> Outbox::flush()
{
    try {
        // Without an asked entry, refusals are reported by the refused signal and don't throw.
        // Kept just means that the rest waits for the next attempt.
        co_await sendUpTo(std::nullopt);
    } catch (const Kept &) {
    }
}

QCoro::Task<> Outbox::sendUpTo(std::optional<qint64> last)
{
    QPointer self(this);
    // One key for everything, so an outbox sends a single entry at a time across all its
    // documents, records and chats.
    const auto turn = co_await m_turns.turn(QString());
    if (!self)
        co_return;
    // Read after the wait for the turn, so entries that were sent meanwhile are gone and those
    // written by another store are found.
    if (!last)
        reload();
    // Earlier writes still waiting go first, in order; the write \a last is the one asked for.
    const QList<Entry> entries = m_pending;
    // Goes over a copy, because deliver() drops entries from m_pending while the loop runs.
    for (const Entry &entry : entries) {
        // With 3, 4 and 5 waiting and 4 asked for, this sends 3 and 4; 5 goes with its own call.
        if (last && entry.seq > *last)
            break;
        const bool asked = last && entry.seq == *last;
        // Another store is sending this entry and its outcome isn't known here. Going on to the
        // next would break the order, so the whole run stops.
        if (sending().contains(entry.seq))
            throw Kept();
        try {
            // An entry that isn't the one asked for may have reached the server in an earlier
            // attempt whose answer was lost, so it is sent with the checks for that.
            co_await deliver(entry, !asked);
        } catch (const Kept &) {
            // Kept is itself a Writes::Failure, so this handler has to stand before the next one,
            // or an unreachable server would be reported as a refusal. Throwing on ends the loop
            // and keeps the later entries behind this one.
            throw;
        } catch (const Writes::Failure &failure) {
            // The caller hears about its own write. For an older one nobody waits any more, so the
            // signal reports it and the loop goes on.
            if (asked)
                throw;
            if (self)
                Q_EMIT refused(fileOf(entry), failure.message());
        }
        if (!self)
            co_return;
    }
}

QCoro::Task<> Outbox::deliver(Entry entry, bool again)
{
    Hosted::Client &client = m_store.client();
    QPointer self(this);
    // Marked in both sets before the first wait, so that no other outbox can take the entry while
    // the request runs.
    sending().insert(entry.seq);
    m_sending.insert(entry.seq);
    Q_EMIT pendingChanged();
    // Clears the marks on every way out. The process-wide one has to go even when the store is
    // gone, or the entry would count as being sent until the process ends and every later attempt
    // would end in Kept.
    const auto sent = qScopeGuard([self, seq = entry.seq] {
        sending().remove(seq);
        if (self && self->m_sending.remove(seq))
            Q_EMIT self->pendingChanged();
    });
    std::optional<QString> refusal;
    try {
        switch (entry.kind) {
        case Kind::file: {
            // A file row already on the server is left as it is, so sending the entry again can't
            // undo a rename made there since.
            const Query upsert = Query(QStringLiteral("files"))
                                     .upsert(entry.data.value(QLatin1String("row")), QStringLiteral("project_id,id"),
                                             Query::Duplicates::Ignore);
            co_await client.execute(upsert);
            const QJsonValue first = entry.data.value(QLatin1String("first"));
            if (first.isObject()) {
                // A first version was made on no other, hence base 0: a row with v1 differs from
                // it and goes the way of an insert.
                const QJsonObject save{{QStringLiteral("row"), first}, {QStringLiteral("base"), 0}};
                co_await sendVersion(save, again);
            }
            break;
        }
        case Kind::version:
            co_await sendVersion(entry.data, again);
            break;
        case Kind::record: {
            const Query upsert = Query(QStringLiteral("project_records"))
                                     .upsert(entry.data.value(QLatin1String("row")),
                                             QStringLiteral("project_id,collection,id"));
            co_await client.execute(upsert);
            break;
        }
        case Kind::chat: {
            const QJsonObject job = entry.data.value(QLatin1String("job")).toObject();
            const QString jobId = text(job, "id");
            const Query messages = Query(QStringLiteral("chat_messages"))
                                       .upsert(entry.data.value(QLatin1String("rows")), QStringLiteral("project_id,id"),
                                               Query::Duplicates::Ignore);
            // The messages are stored before the job is started, and rows already there are
            // ignored, so an attempt that broke off halfway can be repeated from the top.
            co_await client.execute(messages);
            const Query stored = Query(QStringLiteral("agent_jobs")).select(QStringLiteral("status")).eq(QStringLiteral("id"), jobId);
            const QJsonArray jobs = co_await client.execute(stored);
            // A job the agent took already was started by an earlier attempt.
            if (!jobs.isEmpty() && text(jobs.first().toObject(), "status") != QLatin1String("queued"))
                break;
            // An attempt may have broken off at any step. Without a job, it is inserted and
            // started; with one still queued, just the start is repeated.
            if (jobs.isEmpty()) {
                const Query insert = Query(QStringLiteral("agent_jobs")).insert(job);
                co_await client.execute(insert);
            }
            co_await startJob(jobId);
            break;
        }
        }
    } catch (const BackendError &error) {
        // Without a clear no from the server the entry stays on disk for the next attempt, as
        // drop() below is not reached.
        if (!error.isRefusal())
            throw Kept();
        refusal = error.userMessage();
    } catch (const std::exception &error) {
        // Covers sendVersion() giving up as well, which therefore counts as a refusal and is
        // undone.
        refusal = QString::fromUtf8(error.what());
    }
    // With the store gone the entry stays on disk although the server may have it. The next outbox
    // sends it with again set, which finds a version that arrived already.
    if (!self)
        co_return;
    // Refused entries are dropped too, as the server would turn them down again and they would
    // come up at each flush.
    drop(entry.seq);
    if (refusal) {
        // Takes the change out of the store before the failure is thrown, so a caller that catches
        // it already sees the state without it.
        undo(entry);
        // A chat turn's reply says itself that it never started.
        if (entry.kind == Kind::chat)
            throw Writes::Failure(*refusal);
        // The sentence brings its own full stop, so those at the end of the reason are cut: "Too
        // long." gives "Your edit wasn't saved: Too long."
        QString reason = refusal->trimmed();
        while (reason.endsWith(u'.'))
            reason.chop(1);
        throw Writes::Failure(QStringLiteral("%1 wasn't saved: %2.").arg(what(entry), reason));
    }
    // A save sent again may have become a new draft: the store takes the server's numbers.
    const QString fileId = fileOf(entry);
    if (again && entry.kind == Kind::version)
        co_await ProjectEdits::of(m_store).documents().reloadVersions(fileId);
}

QCoro::Task<> Outbox::sendVersion(QJsonObject data, bool again)
{
    Hosted::Client &client = m_store.client();
    QJsonObject row = data.value(QLatin1String("row")).toObject();
    const QString projectId = text(row, "project_id");
    const QString fileId = text(row, "file_id");
    const QString content = text(row, "content");
    const qint64 base = data.value(QLatin1String("base")).toInteger();
    const QString before = text(data, "before");
    // Row v4 with base 4 updates draft v4; row v4 with base 3 is a new version after v3.
    const bool update = row.value(QLatin1String("v")).toInteger() == base;
    const Query insert = Query(QStringLiteral("file_versions")).insert(row);
    // A first sending saves the read and tries the write directly. It falls through to the loop
    // when the draft is no longer one or the new number is taken.
    if (!again) {
        if (update) {
            const QJsonArray changed = co_await client.execute(draftContentUpdate(projectId, fileId, base, content));
            if (!changed.isEmpty())
                co_return;
        } else if (co_await inserted(client, insert)) {
            co_return;
        }
    }
    // Checked against the server's latest version, so that it lands once and overwrites nothing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read anew on each round, since someone else may write between this read and the write
        // that follows.
        const QJsonArray found = co_await client.execute(versionsOf(projectId, fileId)
                                                                    .select(QStringLiteral("v, status, content"))
                                                                    .order(QStringLiteral("v"), Query::Direction::Descending)
                                                                    .limit(1));
        QJsonObject latest;
        if (!found.isEmpty())
            latest = found.first().toObject();
        // Without a version on the server this is 0, which equals the base of a first version.
        const qint64 top = latest.value(QLatin1String("v")).toInteger();
        // The text is on top already, most likely from an attempt whose answer was lost. Writing
        // it again would add a version with the same content.
        if (!found.isEmpty() && text(latest, "content") == content)
            co_return;
        // The draft must still hold the text the edit began with. If it held "A" and still does,
        // "B" replaces it; if it reads "C" by now, the save becomes the next draft and "C" stays.
        if (update && top == base && text(latest, "status") == QLatin1String("draft") && text(latest, "content") == before) {
            const QJsonArray changed = co_await client.execute(draftContentUpdate(projectId, fileId, base, content));
            if (!changed.isEmpty())
                co_return;
            // The draft was approved or removed right after the read; the next round sees the new
            // state.
            continue;
        }
        // Nothing was added since the edit, so the row still fits with the number it has.
        if (!update && top == base) {
            if (co_await inserted(client, insert))
                co_return;
            continue;
        }
        // The document moved on meanwhile: the save becomes a new draft after its latest version.
        row.insert(QStringLiteral("v"), top + 1);
        row.insert(QStringLiteral("status"), QStringLiteral("draft"));
        // A save made as v4 on base 3 while the server went on to v5 lands as draft v6. If that
        // number is taken too, the next round counts again from the new top.
        if (co_await inserted(client, Query(QStringLiteral("file_versions")).insert(row)))
            co_return;
    }
    // Ends without a full stop, as deliver() builds it into its own sentence.
    throw Writes::Failure(QStringLiteral("The document kept changing on the server"));
}

void Outbox::undo(const Entry &entry)
{
    const QJsonObject row = entry.data.value(QLatin1String("row")).toObject();
    switch (entry.kind) {
    case Kind::file: {
        const QString id = text(row, "id");
        m_store.changeFiles({id}, [&](ProjectModel::Files &files) { files.remove(id); });
        // The versions go along with the file, or they would stay behind under an id that is no
        // longer in the tree.
        m_store.changeVersions({id}, [&](ProjectModel::Versions &versions) { versions.remove(id); });
        break;
    }
    case Kind::version: {
        const QString fileId = text(row, "file_id");
        const qint64 v = row.value(QLatin1String("v")).toInteger();
        const qint64 base = entry.data.value(QLatin1String("base")).toInteger();
        const QString before = text(entry.data, "before");
        m_store.changeVersions({fileId}, [&](ProjectModel::Versions &versions) {
            auto found = versions.find(fileId);
            // The store may have loaded other versions since the save, so a missing document or
            // version is no error and nothing is changed.
            if (found == versions.end())
                return;
            const auto at = std::find_if(found->begin(), found->end(), [v](const Version &version) { return version.v == v; });
            if (at == found->end())
                return;
            // An update changed the text of an existing draft, which gets its earlier content
            // back. Otherwise the save had added the version, and it is taken out whole.
            if (v == base)
                at->content = before;
            else
                found->erase(at);
            // If the erased version was the only one, the key goes as well, so the document counts
            // as one without versions.
            if (found->isEmpty())
                versions.erase(found);
        });
        break;
    }
    case Kind::record: {
        const QString collection = text(row, "collection");
        const QString id = text(row, "id");
        m_store.changeRecords(collection, {id}, [&](QHash<QString, QJsonValue> &rows) { rows.remove(id); });
        break;
    }
    case Kind::chat:
        // The message stays with the user; its reply says it never started.
        break;
    }
}

void Outbox::overlay(ProjectModel::Files &files, ProjectModel::Versions &versions, QList<ChatMessage> &chat,
                     ProjectModel::Records &records)
{
    // The latest versions are noted in a loop of their own before anything is laid over, because
    // afterwards the map mixes the server's versions with waiting ones. storedTops() uses the
    // numbers.
    m_loadedTops.clear();
    for (const Entry &entry : m_pending) {
        const QString fileId = fileOf(entry);
        if (!fileId.isEmpty() && !m_loadedTops.contains(fileId)) {
            const QList<Version> held = versions.value(fileId);
            m_loadedTops.insert(fileId, held.isEmpty() ? 0 : held.last().v);
        }
    }
    for (const Entry &entry : m_pending) {
        const QJsonObject row = entry.data.value(QLatin1String("row")).toObject();
        switch (entry.kind) {
        case Kind::file:
            // A row the server already returned wins over the waiting one.
            if (const std::optional<FileRow> file = Json::tryDecode<FileRow>(row); file && !files.contains(file->id))
                files.insert(file->id, *file);
            if (entry.data.contains(QLatin1String("first")))
                overlayVersion(versions, entry.data.value(QLatin1String("first")).toObject(), 0);
            break;
        case Kind::version:
            overlayVersion(versions, row, entry.data.value(QLatin1String("base")).toInteger());
            break;
        case Kind::record: {
            const QString collection = text(row, "collection");
            const QString id = text(row, "id");
            if (!records[collection].contains(id))
                records[collection].insert(id, row.value(QLatin1String("data")));
            break;
        }
        case Kind::chat:
            for (const QJsonValue &value : entry.data.value(QLatin1String("rows")).toArray()) {
                std::optional<ChatMessage> message = Json::tryDecode<ChatMessage>(value);
                // Messages that were loaded are passed over, so a chat that had partly arrived
                // doesn't show a message twice.
                if (!message || std::any_of(chat.cbegin(), chat.cend(), [&](const ChatMessage &m) { return m.id == message->id; }))
                    continue;
                // A waiting reply has no agent writing it as far as this entry knows. It would
                // seem to be typing without end, so it is shown as finished, with the sentence
                // that the change is kept.
                if (message->streaming) {
                    message->streaming = false;
                    message->text = Kept().message();
                }
                chat.append(*message);
            }
            break;
        }
    }
}
