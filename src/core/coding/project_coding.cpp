/*
 * Keeps a project's coding sessions, settings and plan in memory and feeds them from three
 * sources: queries, row changes pushed over a realtime channel, and the replies of the web-API
 * calls. Session rows from all three meet in merge(), which updates the raw row and its decoded
 * form; rebuild() or the short path in patch() then carries the result into the sorted list and
 * signals. start() opens the channel and begins the first load, and stop() raises a generation
 * counter that running loads compare after their waits. Because work resumes after the store may
 * be gone, the coroutines hold a QPointer to it and test that before touching a member.
 */
#include "core/coding/project_coding.h"

#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "core/rows/json_fields.h"
#include "core/text/when.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/realtime_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

using Hosted::PostgresChange;
using Hosted::Query;

ProjectCoding::ProjectCoding(Hosted::Client &client, QString projectId, QObject *parent, bool offline)
    : QObject(parent)
    , m_client(client)
    , m_projectId(std::move(projectId))
    , m_offline(offline)
{
}

ProjectCoding::~ProjectCoding()
{
    // The client outlives the store, so a channel left open here would stay registered with it.
    // The delayed removal has the realtime client as its context, not this object, so it still
    // runs after the destructor.
    stop();
}

std::optional<CodeSession> ProjectCoding::session(const QString &fileId) const
{
    // The list is sorted newest first, so the first match is the story's newest session.
    for (const CodeSession &session : m_sessions) {
        if (session.fileId == fileId)
            return session;
    }
    return std::nullopt;
}

void ProjectCoding::setSettings(std::optional<CodeSettings> settings)
{
    if (m_settings == settings)
        return;
    m_settings = std::move(settings);
    Q_EMIT settingsChanged();
}

void ProjectCoding::setPlan(std::optional<QString> plan)
{
    if (m_plan == plan)
        return;
    m_plan = std::move(plan);
    Q_EMIT planChanged();
}

void ProjectCoding::start(std::optional<QString> workspaceId)
{
    // The channel pointer doubles as the "live" flag. An offline store returns before the load
    // below as well; calling load() directly still queries.
    if (m_channel || m_offline)
        return;
    Hosted::RealtimeClient &realtime = m_client.realtime();
    const QString name = QStringLiteral("ios:coding:") + m_projectId;
    // A channel of the same name left by an earlier start may still wait for its removal.
    for (Hosted::RealtimeChannel *old : realtime.channels()) {
        if (old->name() == name)
            realtime.removeChannel(old);
    }
    m_channel = realtime.channel(name);
    const QString byProject = QStringLiteral("project_id=eq.") + m_projectId;
    // The number returned here tells the two listeners apart in the shared postgresChanged signal.
    // The second number is not kept, because whatever is not a session change is treated as a
    // settings change and answered with a full load.
    const int sessions = m_channel->onPostgresChange({QStringLiteral("code_sessions"), QStringLiteral("*"), byProject});
    m_channel->onPostgresChange({QStringLiteral("project_code"), QStringLiteral("*"), byProject});
    connect(m_channel, &Hosted::RealtimeChannel::postgresChanged, this, [this, sessions](int listener, const PostgresChange &change) {
        if (listener == sessions)
            onSessionChange(change);
        else
            load();
    });
    // The first join follows the first load; every later one may have missed changes.
    connect(m_channel, &Hosted::RealtimeChannel::statusChanged, this,
            [this, joinedBefore = false](Hosted::RealtimeChannel::Status status) mutable {
                // The flag lives inside this lambda, so a new start() begins again with false.
                // Joined, dropped, joined again: the first join loads nothing, the second loads.
                if (status != Hosted::RealtimeChannel::Status::Subscribed)
                    return;
                if (joinedBefore)
                    load();
                joinedBefore = true;
            });
    load(std::move(workspaceId));
    // The channel is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the end of the
    // statement, before the wait is over.
    [](QPointer<Hosted::RealtimeChannel> channel) -> QCoro::Task<> {
        try {
            co_await channel->subscribe();
        } catch (const std::exception &) {
            // Not retried: the data loaded once, and every action merges its reply.
        }
    }(m_channel);
}

void ProjectCoding::stop()
{
    // Loads still waiting see a different number and drop their results. Lowering m_loading as
    // well lets a start() right after this run its own load at once instead of queueing behind an
    // abandoned one.
    ++m_generation;
    m_loading = false;
    m_again = false;
    m_replay.clear();
    // Emptied first, so isLive() is false from here on and a second stop() returns at the check
    // below.
    const QPointer<Hosted::RealtimeChannel> channel = std::exchange(m_channel, {});
    if (!channel)
        return;
    // The channel lives on until the timer fires; without this its signals could still reach a
    // stopped store.
    disconnect(channel, nullptr, this, nullptr);
    // Later, so that a stop() from inside the channel's own signal never deletes it there.
    Hosted::RealtimeClient *realtime = &m_client.realtime();
    QTimer::singleShot(0, realtime, [realtime, channel] {
        // The channel may be gone by now, for instance when a start() in between removed the old
        // one of the same name.
        if (channel)
            realtime->removeChannel(channel);
    });
}

void ProjectCoding::onSessionChange(const PostgresChange &change)
{
    // merge() can add rows and overwrite keys but never drops a row, so a deletion is answered by
    // reading the whole window again.
    if (change.type == PostgresChange::Type::Delete)
        load();
    else
        patch(change.record);
}

QCoro::Task<> ProjectCoding::load(std::optional<QString> workspaceId)
{
    // Requests made during a pass collapse into one: three calls while a pass runs cause a single
    // further pass, with the workspace named last. Their tasks finish at once, without waiting for
    // that pass.
    if (m_loading) {
        m_again = true;
        if (workspaceId)
            m_againWorkspace = workspaceId;
        co_return;
    }
    QPointer<ProjectCoding> self(this);
    const quint64 generation = m_generation;
    m_loading = true;
    co_await loadOnce(std::move(workspaceId));
    // The order of the tests matters: once the store is destroyed, m_generation and m_again must
    // not be read.
    while (self && m_generation == generation && m_again) {
        m_again = false;
        co_await loadOnce(std::exchange(m_againWorkspace, std::nullopt));
    }
    // After a stop() the flag may already belong to a newer load, so an outdated one leaves it
    // alone.
    if (self && m_generation == generation)
        m_loading = false;
}

QCoro::Task<> ProjectCoding::loadOnce(std::optional<QString> workspaceId)
{
    QPointer<ProjectCoding> self(this);
    const quint64 generation = m_generation;
    // Rows noted before this point are already in m_raw; what needs replaying is what arrives once
    // the queries below are under way.
    m_replay.clear();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Query settingsQuery(QStringLiteral("project_code"));
    settingsQuery
        .select(QStringLiteral("project_id, enabled, connector_id, repo, base_branch, box_size, box_state, box_seen_at, "
                               "updated_by, updated_at"))
        .eq(QStringLiteral("project_id"), m_projectId);
    Query sessionsQuery(QStringLiteral("code_sessions"));
    // The window reaches back 30 * 24 * 3600 = 2,592,000 seconds. With the descending order, the
    // limit cuts off the oldest sessions when there are more than 200.
    sessionsQuery.select()
        .eq(QStringLiteral("project_id"), m_projectId)
        .gte(QStringLiteral("created_at"), When::fractional(now.addSecs(-qint64(windowDays) * 24 * 3600)))
        .order(QStringLiteral("created_at"), Query::Direction::Descending)
        .limit(windowSize);
    // Both queries run at once; their results apply in order.
    QCoro::Task<QJsonArray> settingsRows = m_client.execute(settingsQuery);
    QCoro::Task<QJsonArray> sessionRows = m_client.execute(sessionsQuery);

    // Two levels of absence: the outer one is empty when the read failed, the inner one when the
    // read succeeded but the project has no row. Merging them would let a failed read erase the
    // settings held.
    std::optional<std::optional<CodeSettings>> settings;
    try {
        const QList<CodeSettings> rows = Json::decodeList<CodeSettings>(co_await std::move(settingsRows));
        settings = rows.isEmpty() ? std::nullopt : std::optional(rows.first());
    } catch (const std::exception &) {
        // The settings held stay.
    }
    std::optional<QJsonArray> rows;
    // Awaited in a try block of its own, so a failure of one query does not discard the other's
    // result.
    try {
        rows = co_await std::move(sessionRows);
    } catch (const std::exception &) {
        // The sessions held stay.
    }
    if (!self || m_generation != generation)
        co_return;
    if (settings) {
        m_settingsRead = true;
        setSettings(*settings);
    }
    if (rows) {
        QHash<QString, QJsonObject> raw;
        for (const QJsonValue &value : std::as_const(*rows)) {
            const QJsonObject row = value.toObject();
            const QJsonValue id = row.value(QLatin1String("id"));
            // A row without a text id has no key to be held under and is skipped; of two rows with
            // the same id the first is kept.
            if (id.isString() && !raw.contains(id.toString()))
                raw.insert(id.toString(), row);
        }
        // Replaced as a whole, not merged, so sessions that were deleted or have left the window
        // disappear here.
        m_raw = std::move(raw);
        m_decoded.clear();
        for (auto it = m_raw.cbegin(); it != m_raw.cend(); ++it) {
            if (std::optional<CodeSession> session = Json::tryDecode<CodeSession>(it.value()))
                m_decoded.insert(it.key(), *std::move(session));
        }
        // What merged while the query ran may be newer than its result.
        for (const QJsonObject &row : std::exchange(m_replay, {}))
            merge(row);
        // Runs once after all merges, so a load signals a session change at most once.
        rebuild();
    }

    // The plan is asked for only until it is known. A workspace without a billing row leaves it
    // unknown, so the next load that names a workspace asks again.
    if (workspaceId && !m_plan) {
        std::optional<QString> plan;
        try {
            Query billing(QStringLiteral("workspace_billing"));
            billing.select(QStringLiteral("plan")).eq(QStringLiteral("workspace_id"), *workspaceId);
            const QJsonArray found = co_await m_client.execute(billing);
            if (!found.isEmpty())
                plan = Json::Fields(found.first(), "billing").text("plan");
        } catch (const std::exception &) {
            // Read again by the next load that names the workspace.
        }
        if (!self || m_generation != generation)
            co_return;
        setPlan(plan);
    }
    // Comes after the plan's wait, so a receiver of loadedChanged() finds the plan too if it could
    // be read. A pass overtaken by stop() does not get here.
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

void ProjectCoding::patch(const QJsonObject &row)
{
    // merge() relies on this check: a row without an id would be filed under the empty string.
    if (!row.value(QLatin1String("id")).isString())
        return;
    // Noted and also merged right away: the list shows the change now, and the load's result,
    // which replaces m_raw, gets it again.
    if (m_loading)
        m_replay.append(row);
    merge(row);
    // A held session whose creation time stays keeps its place: only it is compared.
    const QString id = row.value(QLatin1String("id")).toString();
    const auto decoded = m_decoded.constFind(id);
    const auto held = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const CodeSession &s) { return s.id == id; });
    // Anything else goes to rebuild(): a session not yet in the list, a changed creation time, or
    // a row that no longer decodes and has to leave the list.
    if (decoded != m_decoded.cend() && held != m_sessions.end() && held->createdAt == decoded->createdAt) {
        if (*held == *decoded)
            return;
        *held = *decoded;
        Q_EMIT sessionsChanged();
        return;
    }
    rebuild();
}

void ProjectCoding::merge(const QJsonObject &row)
{
    const QString id = row.value(QLatin1String("id")).toString();
    // An unknown id starts as an empty object. Copying key by key lets a partial row keep what it
    // does not mention: {id, a: 1, b: 2} merged with {id, b: 3} gives {id, a: 1, b: 3}. A key sent
    // as null does overwrite.
    QJsonObject &held = m_raw[id];
    for (auto it = row.begin(); it != row.end(); ++it)
        held.insert(it.key(), it.value());
    // The whole merged row is decoded, not just the incoming part, so a row that failed before can
    // enter the list once a later merge completes it.
    if (std::optional<CodeSession> session = Json::tryDecode<CodeSession>(held))
        m_decoded.insert(id, *std::move(session));
    else
        m_decoded.remove(id);
}

void ProjectCoding::rebuild()
{
    QList<CodeSession> sessions = m_decoded.values();
    // The hash yields its values in no fixed order. The id settles equal creation times, so the
    // comparison below does not take a mere reshuffle for a change.
    std::sort(sessions.begin(), sessions.end(), [](const CodeSession &a, const CodeSession &b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id < b.id;
    });
    if (sessions == m_sessions)
        return;
    m_sessions = std::move(sessions);
    Q_EMIT sessionsChanged();
}

// Path and body are taken by value because the coroutine can outlive the caller's temporaries.
// Errors pass through to the caller, which therefore merges nothing after a failed request.
QCoro::Task<QJsonObject> ProjectCoding::call(QString path, QJsonObject body)
{
    co_return Writes::siteObject(co_await Writes::post(std::move(path), std::move(body)));
}

QCoro::Task<CodeSession> ProjectCoding::startSession(QString fileId, QString key, QString title, qint64 cap)
{
    QPointer<ProjectCoding> self(this);
    // Built before the wait: an initialiser list inside a co_await trips GCC.
    QJsonObject body;
    body.insert(QStringLiteral("projectId"), m_projectId);
    body.insert(QStringLiteral("fileId"), fileId);
    body.insert(QStringLiteral("key"), key);
    body.insert(QStringLiteral("title"), title);
    body.insert(QStringLiteral("cap"), cap);
    const QJsonObject reply = co_await call(QStringLiteral("api/code/sessions"), body);
    const CodeSession session = CodeSession::fromJson(reply.value(QLatin1String("session")));
    // Takes the same route as a pushed row, so if the channel later reports identical data no
    // second signal fires. The generation is not consulted: a reply arriving after stop() is still
    // merged.
    if (self)
        patch(session.toRow());
    co_return session;
}

QCoro::Task<CodeSession> ProjectCoding::say(QString sessionId, QString kind, QString text)
{
    QPointer<ProjectCoding> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("kind"), kind);
    body.insert(QStringLiteral("text"), text);
    const QJsonObject reply = co_await call(QStringLiteral("api/code/sessions/") + sessionId, body);
    const CodeSession session = CodeSession::fromJson(reply.value(QLatin1String("session")));
    // The caller gets the session even when the store was destroyed during the wait; only the
    // merge is skipped.
    if (self)
        patch(session.toRow());
    co_return session;
}

QCoro::Task<> ProjectCoding::saveSettings(bool enabled, QString connectorId, QString repo, QString baseBranch, QString size)
{
    QPointer<ProjectCoding> self(this);
    qsizetype start = 0;
    qsizetype end = baseBranch.size();
    // Strips spaces and tabs only, not line breaks as QString::trimmed() would. For " \tmain "
    // start ends at 2 and end at 6, so mid(2, 4) yields "main"; a branch of blanks leaves start
    // equal to end and goes out as null.
    while (start < end && (baseBranch.at(start) == u' ' || baseBranch.at(start) == u'\t'))
        ++start;
    while (end > start && (baseBranch.at(end - 1) == u' ' || baseBranch.at(end - 1) == u'\t'))
        --end;
    QJsonObject body;
    body.insert(QStringLiteral("projectId"), m_projectId);
    body.insert(QStringLiteral("enabled"), enabled);
    body.insert(QStringLiteral("connectorId"), Json::nullWhenEmpty(connectorId));
    body.insert(QStringLiteral("repo"), Json::nullWhenEmpty(repo));
    body.insert(QStringLiteral("baseBranch"), Json::nullWhenEmpty(baseBranch.mid(start, end - start)));
    body.insert(QStringLiteral("size"), size);
    const QJsonObject reply = co_await call(QStringLiteral("api/code/settings"), body);
    // The settings held afterwards are those the server returned, not the arguments sent.
    const CodeSettings settings = CodeSettings::fromJson(reply.value(QLatin1String("settings")));
    if (self)
        setSettings(settings);
}

QCoro::Task<QStringList> ProjectCoding::repos(QString connectorId)
{
    Backend::SiteRequest site = co_await Backend::siteRequest(QStringLiteral("api/code/repos"));
    QUrl address = site.request.url();
    // The id is percent-encoded first and StrictMode takes the text as already encoded, so "a&b"
    // travels as "a%26b" and cannot split into a second parameter.
    address.setQuery(QStringLiteral("connector=") + QString::fromLatin1(QUrl::toPercentEncoding(connectorId)), QUrl::StrictMode);
    site.request.setUrl(address);
    site.method = QByteArrayLiteral("GET");
    const QJsonObject reply = Writes::siteObject(Writes::successBody(co_await Writes::send(std::move(site), {})));
    co_return Json::Fields(reply, "repositories").texts("repos");
}
