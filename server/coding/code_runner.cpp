/*
 * Keeps coding sessions as rows of `code_sessions` and moves them from status to status; the only
 * thing held in memory for a session is its ticket number. A new or continued session is queued,
 * admit() gives it a slot, and single-shot timers then carry it on in advance(). After the insert,
 * each status change goes through move(), which raises the ticket, adds a step, writes the row and
 * emits the signal. admit(), advance() and answer() schedule the next step only after that move,
 * since the timer has to carry the new ticket.
 */
#include "code_runner.h"

#include "database/database.h"
#include "rest/json_text.h"
#include "site/web_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTimer>

namespace Server {

namespace {

const Table &sessions()
{
    return *Schema::instance().table(QStringLiteral("code_sessions"));
}

// The time is UTC already and the pattern writes no offset, so `+00:00` is added by hand; the
// timestamps the database puts in its JSON end the same way.
QString stepTime()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("+00:00");
}

//! The stored values of \a values: JSON texts for JSON columns, whole numbers, NULL for null.
SqlRow sqlValues(const QJsonObject &values)
{
    SqlRow row;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Lists and objects are tested first because their columns hold JSON text. Further down,
        // toInteger() gives 0 for a number with a fraction, so only whole numbers may come in.
        if (it.value().isArray() || it.value().isObject())
            row.insert(it.key(), JsonText::compact(it.value()));
        else if (it.value().isNull())
            row.insert(it.key(), QVariant());
        else if (it.value().isDouble())
            row.insert(it.key(), it.value().toInteger());
        else
            row.insert(it.key(), it.value().toVariant());
    }
    return row;
}

} // namespace

const QString CodeRunner::noDevBox = QStringLiteral("No dev box or repository access on the local server.");
const QString CodeRunner::restarted = QStringLiteral("The local server restarted.");

CodeRunner::CodeRunner(Database &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
{
}

CodeRunner::~CodeRunner() = default;

// An unknown or empty plan gets one slot. That covers a project whose workspace has no billing
// row, for which admit() reads an empty plan.
int CodeRunner::slotsOf(const QString &plan)
{
    if (plan == QLatin1String("team"))
        return 2;
    if (plan == QLatin1String("pro") || plan == QLatin1String("internal"))
        return 5;
    return 1;
}

namespace {

// isLive() and liveSqlList() both draw on this list. The count in admit() spells out the same
// words without `queued`, so a new running status has to be added there as well.
const QStringList &liveStatuses()
{
    static const QStringList live{QStringLiteral("queued"),  QStringLiteral("starting"), QStringLiteral("preparing"),
                                  QStringLiteral("working"), QStringLiteral("asking"),   QStringLiteral("pushing")};
    return live;
}

} // namespace

bool CodeRunner::isLive(const QString &status)
{
    return liveStatuses().contains(status);
}

const QString &CodeRunner::liveSqlList()
{
    // Joining `queued` and `starting` this way would give `('queued','starting')`. The words go
    // into the SQL unescaped, so none may contain a quote.
    static const QString list = QStringLiteral("('") + liveStatuses().join(QStringLiteral("','")) + QStringLiteral("')");
    return list;
}

// The status, steps and spent credits set here replace any the caller passed. The row is inserted
// before admit() runs, because admit() finds its candidates in the table.
QJsonObject CodeRunner::create(const QJsonObject &values)
{
    QJsonObject row = values;
    row.insert("status", "queued");
    row.insert("steps", QJsonArray{QJsonObject{{"t", "Queued"}, {"at", stepTime()}}});
    row.insert("spent_credits", 0);
    const QString id = m_db.insertRow(sessions(), sqlValues(row)).value("id").toString();
    admit(values.value("project_id").toString());
    // Read again, since admit() may already have moved the new session to `starting`.
    return m_db.rowJson(sessions(), {{"id", id}});
}

void CodeRunner::admit(const QString &projectId)
{
    const QString plan = m_db.scalar(QStringLiteral("SELECT b.plan FROM projects p JOIN workspace_billing b "
                                                    "ON b.workspace_id = p.workspace_id WHERE p.id = ?"),
                                     {projectId})
                             .toString();
    // A session that is asking still holds its slot, so an unanswered question can keep others
    // waiting.
    const int running = m_db.scalar(QStringLiteral("SELECT count(*) FROM code_sessions WHERE project_id = ? AND status IN "
                                                   "('starting','preparing','working','asking','pushing')"),
                                    {projectId})
                            .toInt();
    // On the team plan with one session running, 2 - 1 leaves one pass. If more run than the plan
    // allows, the number is negative and nothing starts, but nothing is stopped either.
    for (int free = slotsOf(plan) - running; free > 0; --free) {
        const QString next = m_db.scalar(QStringLiteral("SELECT id FROM code_sessions WHERE project_id = ? AND status = "
                                                        "'queued' ORDER BY created_at, id LIMIT 1"),
                                         {projectId})
                                 .toString();
        if (next.isEmpty())
            return;
        // The write to `starting` takes the session out of the queue, so the query in the next
        // pass finds the one after it.
        move(next, QStringLiteral("Starting the dev box"), {{"status", "starting"}});
        schedule(next);
    }
}

void CodeRunner::endInterrupted()
{
    // Reads the whole column into a list first, because the loops below write to the same table
    // the query reads from.
    const auto column = [this](const QString &sql) {
        QSqlQuery query = m_db.exec(sql);
        QStringList values;
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    };
    // The shared list includes `queued`, which is left out here: a queued session lost no work and
    // can still start. Failing the others first frees their slots before admit() counts them
    // below.
    const QStringList running = column(QStringLiteral("SELECT id FROM code_sessions WHERE status <> 'queued' AND status IN ")
                                       + liveSqlList());
    for (const QString &id : running) {
        move(id, restarted, {{"status", "failed"}, {"error", restarted}, {"finished_at", Database::nowMicros()}});
        m_tickets.remove(id);
    }
    for (const QString &projectId : column(QStringLiteral("SELECT DISTINCT project_id FROM code_sessions WHERE status = 'queued'")))
        admit(projectId);
}

// Works with empty \a values too: then only the step is added and the status stays. A `steps`
// value from the caller is overwritten by the stored list plus the new step.
QJsonObject CodeRunner::move(const QString &id, const QString &step, QJsonObject values)
{
    ++m_tickets[id];
    const QJsonObject current = m_db.rowJson(sessions(), {{"id", id}});
    QJsonArray steps = current.value("steps").toArray();
    steps.append(QJsonObject{{"t", step}, {"at", stepTime()}});
    // With 200 steps stored, the append makes 201 and one pass drops the oldest.
    while (steps.size() > maxSteps)
        steps.removeFirst();
    values.insert("steps", steps);
    const QJsonObject row = m_db.updateRow(sessions(), {{"id", id}}, sqlValues(values));
    Q_EMIT moved(id, row.value("status").toString());
    return row;
}

// The ticket is copied now and compared when the timer fires. Even with a delay of 0 the step
// waits for the event loop, so the caller finishes first; the timer is tied to this object and
// doesn't fire once it is gone.
void CodeRunner::schedule(const QString &id)
{
    const quint64 ticket = m_tickets.value(id);
    QTimer::singleShot(m_delay, this, [this, id, ticket] { advance(id, ticket); });
}

void CodeRunner::advance(const QString &id, quint64 ticket)
{
    // The session has moved since this timer was set, so the step no longer fits its state.
    if (m_tickets.value(id) != ticket)
        return;
    const QJsonObject session = m_db.rowJson(sessions(), {{"id", id}});
    const QString status = session.value("status").toString();
    if (status == QLatin1String("starting")) {
        move(id, QStringLiteral("Getting the repository ready"), {{"status", "preparing"}});
        schedule(id);
    } else if (status == QLatin1String("preparing") || status == QLatin1String("working")) {
        // A session that was just answered comes here as `working` and ends the same way as one
        // that was preparing. Its slot is free once the row says `failed`, which is why admit()
        // comes last.
        move(id, noDevBox, {{"status", "failed"}, {"error", noDevBox}, {"finished_at", Database::nowMicros()}});
        m_tickets.remove(id);
        admit(session.value("project_id").toString());
    }
}

// A queued session can be stopped as well; it held no slot, so admit() then finds no more room
// than before. The status tested is the one in the row the caller passes, so that row has to be
// fresh.
QJsonObject CodeRunner::stop(const QJsonObject &session, const QString &step)
{
    if (!isLive(session.value("status").toString()))
        throw siteError(409, QStringLiteral("This session isn't running."));
    const QString id = session.value("id").toString();
    const QJsonObject row = move(id, step, {{"status", "stopped"}, {"finished_at", Database::nowMicros()}});
    m_tickets.remove(id);
    admit(session.value("project_id").toString());
    return row;
}

// The session keeps the slot it held while asking, so it goes on without admit(). The question is
// cleared in the same write that sets `working`.
QJsonObject CodeRunner::answer(const QJsonObject &session, const QString &text)
{
    if (session.value("status").toString() != QLatin1String("asking"))
        throw siteError(409, QStringLiteral("This session isn't waiting for an answer."));
    const QString id = session.value("id").toString();
    const QJsonObject row = move(id, QStringLiteral("Answer: ") + text, {{"status", "working"}, {"question", QJsonValue::Null}});
    schedule(id);
    return row;
}

QJsonObject CodeRunner::instruct(const QJsonObject &session, const QString &text)
{
    const QString status = session.value("status").toString();
    const QString id = session.value("id").toString();
    if (isLive(status))
        return move(id, QStringLiteral("Instruction: ") + text, {});
    if (status == QLatin1String("pr_open"))
        return move(id, QStringLiteral("Nothing can be changed on the draft from the local server: it has no code host."), {});
    if (status != QLatin1String("failed") && status != QLatin1String("stopped"))
        throw siteError(409, QStringLiteral("This session has ended."));
    // Continue: the session queues again and runs on from where it stopped.
    move(id, QStringLiteral("Instruction: ") + text,
         {{"status", "queued"}, {"error", QJsonValue::Null}, {"finished_at", QJsonValue::Null}});
    // The session keeps its `created_at`, so it goes ahead of queued sessions created after it.
    // Without a free slot it stays queued, and the row read next shows which of the two happened.
    admit(session.value("project_id").toString());
    return m_db.rowJson(sessions(), {{"id", id}});
}

} // namespace Server
