// The activity log and the project's records.
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"

#include "core/text/days.h"
#include "core/edits/edit_rows.h"
#include "core/account/initials.h"
#include "core/edits/outbox.h"
#include "core/homes/qa_rules.h"
#include "core/project/project_model.h"
#include "core/account/roles.h"
#include "core/planning/stories.h"
#include "core/project/tree.h"
#include "core/rows/uid.h"
#include "platform/hosted/client.h"

#include <QPointer>

#include <algorithm>

using Hosted::Query;

namespace {

// The columns that identify a record row. Every upsert below names them, so writing a record again
// meets its stored row instead of adding a second one.
const QString onRecordConflict = QStringLiteral("project_id,collection,id");

//! Upserts an activity row, dropping every error; holds nothing but the row.
QCoro::Task<> saveActivity(Hosted::Client &client, QJsonObject row)
{
    // log() does not await this task, so an exception would reach no caller. The row is taken by
    // value because log() has usually returned before the request ends.
    try {
        co_await client.execute(Query(QStringLiteral("project_records")).upsert(row, onRecordConflict));
    } catch (...) {
    }
}

} // namespace

RecordEdits::RecordEdits(ProjectModel &store) : QObject(&store), m_store(store) {}

void RecordEdits::log(const QString &text, const std::optional<QString> &fileId)
{
    // Lines logged one after the other keep their order in the feed, even within one
    // millisecond: each gets a later time than the one before.
    static qint64 lastLogged = 0;
    // With the clock standing at 1000, three calls in a row get 1000, 1001 and 1002; if the clock
    // then steps back to 900, the next gets 1003. The static is shared by the stores of all
    // projects in the process.
    const qint64 at = std::max(QDateTime::currentMSecsSinceEpoch(), lastLogged + 1);
    lastLogged = at;
    const QString id = uid(QStringLiteral("a"));
    const QJsonObject data = EditRows::activityWrite(id, m_store.meShort(), text, double(at), fileId);
    // The feed line is decoded from the same JSON that is sent, so both carry one id and one time.
    // Data that does not decode is left out of the feed but still written. Prepending keeps the
    // newest line first.
    if (const std::optional<Activity> line = Json::tryDecode<Activity>(data))
        m_store.changeActivity([&](QList<Activity> &activity) { activity.prepend(*line); });
    saveActivity(m_store.client(), EditRows::recordWrite(m_store.project().id, QStringLiteral("activity"), id, data,
                                       QDateTime::fromMSecsSinceEpoch(at, Qt::UTC)));
}

QCoro::Task<> RecordEdits::putRecord(QString collection, QString id, QJsonValue value, std::optional<QDateTime> at)
{
    // Not a coroutine itself: it hands on the task of writeRecord(), whose frame takes over the
    // moved arguments.
    return writeRecord(std::move(collection), std::move(id), std::move(value), at, Existing::Merge);
}

QCoro::Task<> RecordEdits::writeRecord(QString collection, QString id, QJsonValue value, std::optional<QDateTime> at,
                                       Existing existing)
{
    Hosted::Client &client = m_store.client();
    // The store changes before the first suspension, so the new value shows as soon as the method
    // is called. Nothing is rolled back here: a caller that must undo a refused write, as
    // assignRisk() does, has to keep the old value itself. After the await nothing touches this
    // object, so no QPointer is needed.
    m_store.changeRecords(collection, {id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(id, value); });
    QDateTime time = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    if (at)
        time = *at;
    else if (collection == QLatin1String("comment"))
        time = QDateTime::currentDateTimeUtc();
    const Query::Duplicates duplicates = existing == Existing::Keep ? Query::Duplicates::Ignore : Query::Duplicates::Merge;
    co_await client.execute(Query(QStringLiteral("project_records"))
                                       .upsert(EditRows::recordWrite(m_store.project().id, collection, id, value, time),
                                               onRecordConflict, duplicates));
}

QCoro::Task<> RecordEdits::addComment(QString text, std::optional<QString> fileId)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    QStringList roles;
    // Someone who is not a member of the project gets an empty role text; several roles are joined
    // with a middle dot.
    if (const std::optional<Member> member = m_store.project().member(m_store.meId())) {
        for (const Role role : member->roles)
            roles.append(label(role));
    }
    const NoteComment comment{uid(QStringLiteral("c")), fileId,       m_store.meName(), roles.join(QStringLiteral(" \u00b7 ")),
                              trimmed,                  EditRows::nowMilliseconds()};
    const QString collection = QStringLiteral("comment");
    const QJsonValue value = comment.toJson();
    m_store.changeRecords(collection, {comment.id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(comment.id, value); });
    QPointer self(this);
    // Kept on disk until the server has it; a refused comment leaves the list before the caller hears of it.
    co_await ProjectEdits::of(m_store).outbox().putRecord(EditRows::recordWrite(m_store.project().id, collection, comment.id, value,
                                                                     QDateTime::currentDateTimeUtc()));
    // The edits are owned by the store and may have gone with it during the await; m_store would
    // then dangle, so nothing below may run.
    if (!self)
        co_return;
    QString place;
    // Looked up after the await, since the file may have left the store meanwhile. The line then
    // names no place, just as for a comment without a file, but still carries the file id.
    if (fileId && m_store.files().contains(*fileId))
        place = QStringLiteral(" on ") + m_store.files().value(*fileId).name;
    log(QStringLiteral("commented%1: \u201c%2\u201d").arg(place, People::leading(trimmed, 60)), fileId);
}

QCoro::Task<> RecordEdits::toggleChecklist(ChecklistItem item)
{
    Hosted::Client &client = m_store.client();
    const QString collection = QStringLiteral("checklist");
    // The value before the toggle is kept so that a refusal can be undone; no value means the item
    // was not in the store, and undoing then removes it.
    const auto rows = m_store.records().constFind(collection);
    std::optional<QJsonValue> stored;
    if (rows != m_store.records().cend() && rows->contains(item.id))
        stored = rows->value(item.id);
    ChecklistItem toggled = item;
    // The flip starts from the item passed in, not from the stored one, so callers must pass the
    // item as it now shows: passing the same open item twice checks it off both times.
    toggled.done = !item.done;
    const QJsonValue value = toggled.toJson();
    m_store.changeRecords(collection, {item.id}, [&](QHash<QString, QJsonValue> &records) { records.insert(item.id, value); });
    QPointer self(this);
    // One item's writes go one after the other, so the server keeps the last click.
    const auto turn = co_await m_turns.turn(item.id);
    // Waiting for the turn is a suspension too, and m_store is read again below. The turn is a
    // local held to the end of the coroutine, so it also covers the rollback.
    if (!self)
        co_return;
    try {
        co_await client.execute(Query(QStringLiteral("project_records"))
                                           .upsert(EditRows::recordWrite(m_store.project().id, collection, item.id, value,
                                                                         QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)),
                                                   onRecordConflict));
    } catch (...) {
        // The toggle was never saved: the item comes back, unless a later change replaced it meanwhile.
        if (self && m_store.records().value(collection).value(item.id) == value)
            m_store.changeRecords(collection, {item.id}, [&](QHash<QString, QJsonValue> &records) {
                // Suppose an open item was checked off and the write refused: while the store
                // still shows it checked off, it becomes open again. Had another click reopened it
                // meanwhile, the comparison above fails and the store is left alone.
                if (stored)
                    records.insert(item.id, *stored);
                else
                    records.remove(item.id);
            });
        throw;
    }
    if (!self)
        co_return;
    // The parameter still holds the state before the flip, so done here means the item has just
    // been reopened.
    if (item.done)
        log(QStringLiteral("reopened \u201c%1\u201d").arg(item.text));
    else
        log(QStringLiteral("checked off \u201c%1\u201d").arg(item.text));
}

QCoro::Task<> RecordEdits::assignRisk(Risk risk, QString owner)
{
    Risk assigned = risk;
    assigned.owner = owner;
    if (!assigned.review)
        assigned.review = Days::shortLabel(Days::add(Days::today(), 7));
    const QString collection = QStringLiteral("risk");
    // Must be read before putRecord() is called, because that replaces the stored value at once.
    const std::optional<QJsonValue> stored = m_store.records().value(collection).contains(risk.id)
                                                 ? std::optional(m_store.records().value(collection).value(risk.id))
                                                 : std::nullopt;
    QPointer self(this);
    try {
        co_await putRecord(collection, risk.id, assigned.toJson());
    } catch (...) {
        // The owner was never saved: the stored risk comes back before the caller hears of it.
        if (self)
            m_store.changeRecords(collection, {risk.id}, [&](QHash<QString, QJsonValue> &rows) {
                if (stored)
                    rows.insert(risk.id, *stored);
                else
                    rows.remove(risk.id);
            });
        throw;
    }
    if (!self)
        co_return;
    // The log names only the first word of the owner: "First Last" gives "First". An owner that is
    // empty or all spaces has no words and is used as it stands.
    const QStringList words = owner.split(u' ', Qt::SkipEmptyParts);
    log(QStringLiteral("assigned the risk \u201c%1\u201d to %2").arg(risk.title, words.value(0, owner)));
}

QCoro::Task<> RecordEdits::ensureTestCases(QString storyId)
{
    if (!m_store.testCases(storyId).isEmpty())
        co_return;
    const QList<Version> versions = m_store.versions().value(storyId);
    // A story without a base version gets no cases. The list stays a named local so that the
    // pointer into it remains valid until the criteria are read; the loop then works on its own
    // copy across the awaits.
    const Version *base = Homes::baseVersion(versions);
    if (!base)
        co_return;
    const QStringList criteria = Stories::criteria(base->content);
    QPointer self(this);
    for (qsizetype i = 0; i < criteria.size(); ++i) {
        QString criterion = criteria[i];
        // Lowers the first letter after the "Check: " prefix: "Given a user" becomes "Check: given
        // a user". Only this exact six-character opening is changed.
        if (criterion.startsWith(QLatin1String("Given ")))
            criterion.replace(0, 6, QStringLiteral("given "));
        // Numbers start at 0, so three criteria give tc-0, tc-1 and tc-2. The id depends only on
        // the position, which is what lets two clients arrive at the same rows.
        const TestCase testCase{QStringLiteral("tc-%1").arg(i), i, QStringLiteral("Check: ") + criterion,
                                QStringLiteral("untested"), storyId};
        co_await writeRecord(QStringLiteral("test_case"), testCase.recordId(), testCase.toJson(), std::nullopt,
                             Existing::Keep);
        if (!self)
            co_return;
    }
}

QCoro::Task<> RecordEdits::setTestCase(TestCase testCase, QString status)
{
    // Only the status changes, but the whole record is written, so the other fields come from the
    // caller's copy and must be current.
    testCase.status = status;
    co_await putRecord(QStringLiteral("test_case"), testCase.recordId(), testCase.toJson());
}
