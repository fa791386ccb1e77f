// ProjectModel: the load in parallel pages.

#include "core/backend/error_text.h"
#include "core/rows/json_fields.h"
#include "core/project/pending_writes.h"
#include "core/project/project_model.h"
#include "core/rows/row_pages.h"
#include "platform/hosted/client.h"
#include "platform/memory/freed_memory.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

using Hosted::Query;

namespace {

//! The decoded result of one query of a load, or the sentence for its failure.
template<typename T>
struct Outcome
{
    QList<T> rows;
    std::optional<QString> failure;
};

//! Awaits \a request; never throws.
template<typename T>
QCoro::Task<Outcome<T>> decodedOutcome(QCoro::Task<QList<T>> request)
{
    // Built as a local: a braced temporary in co_return is destroyed twice by GCC 12.
    Outcome<T> outcome;
    try {
        outcome.rows = co_await std::move(request);
    } catch (const std::exception &error) {
        outcome.failure = errorMessage(error);
    }
    co_return outcome;
}

struct ActivityRow
{
    Activity data;

    static ActivityRow fromJson(const QJsonValue &value)
    {
        return {Activity::fromJson(Json::Fields(value, "activity row").raw("data"))};
    }
};

struct RecordRow
{
    QString collection;
    QString id;
    QJsonValue data;

    static RecordRow fromJson(const Json::Source &source)
    {
        const Json::Fields fields(source, "record row");
        const QJsonObject object = fields.object(); // data may be null, but not absent
        if (!object.contains(QLatin1String("data")))
            fields.fail("data", "is missing");
        return {fields.text("collection"), fields.text("id"), object.value(QLatin1String("data"))};
    }
};

struct ProjectRow
{
    std::optional<QJsonObject> facts;

    static ProjectRow fromJson(const QJsonValue &value)
    {
        const Json::Fields fields(value, "project row");
        if (fields.isMissing("facts"))
            return {};
        const QJsonValue facts = fields.raw("facts");
        if (!facts.isObject())
            fields.fail("facts", "is not an object");
        return {facts.toObject()};
    }
};

struct UnreadRow
{
    qint64 unread = 0;

    static UnreadRow fromJson(const QJsonValue &value)
    {
        return {Json::Fields(value, "unread row").integer("unread")};
    }
};

//! The first failure of \a outcomes, in the order given.
template<typename... Outcomes>
std::optional<QString> firstFailure(const Outcomes &...outcomes)
{
    std::optional<QString> failure;
    ((failure = failure ? failure : outcomes.failure), ...);
    return failure;
}

} // namespace

QCoro::Task<> ProjectModel::load()
{
    QPointer self(this);
    const QString projectId = m_project.id;
    const QString projectColumn = QStringLiteral("project_id");
    const auto last = Query::Nulls::Last;
    const auto ascending = Query::Direction::Ascending;

    // The seven queries start here and run side by side; a model that goes ends them.
    auto files = decodedOutcome<FileRow>(RowPages::all<FileRow>(m_client,
        Query(QStringLiteral("files")).cancelWith(this)
            .select(QStringLiteral("id, parent_id, name, type, kind, doc_role, feeds, story, body, source"))
            .eq(projectColumn, projectId)
            .order(QStringLiteral("id"), ascending, last)));
    auto versions = decodedOutcome<Version>(RowPages::all<Version>(m_client,
        Query(QStringLiteral("file_versions")).cancelWith(this)
            .select(QStringLiteral("file_id, v, status, content, note, author, date, built_from"))
            .eq(projectColumn, projectId)
            .order(QStringLiteral("file_id"), ascending, last)
            .order(QStringLiteral("v"), ascending, last)));
    auto chat = decodedOutcome<ChatMessage>(RowPages::all<ChatMessage>(m_client,
        Query(QStringLiteral("chat_messages")).cancelWith(this)
            .select(QStringLiteral("id, owner_id, role, text, steps, blocks, cards, attachments, streaming, at"))
            .eq(projectColumn, projectId)
            .eq(QStringLiteral("owner_id"), m_meId)
            .order(QStringLiteral("at"), ascending, last)));
    auto activity = decodedOutcome<ActivityRow>(RowPages::read<ActivityRow>(m_client,
        Query(QStringLiteral("project_records")).cancelWith(this)
            .select(QStringLiteral("data"))
            .eq(projectColumn, projectId)
            .eq(QStringLiteral("collection"), QStringLiteral("activity"))
            .order(QStringLiteral("at"), Query::Direction::Descending, last)
            .limit(60)));
    auto records = decodedOutcome<RecordRow>(RowPages::all<RecordRow>(m_client,
        Query(QStringLiteral("project_records")).cancelWith(this)
            .select(QStringLiteral("collection, id, data"))
            .eq(projectColumn, projectId)
            .neq(QStringLiteral("collection"), QStringLiteral("activity"))
            .order(QStringLiteral("id"), ascending, last)));
    auto projects = decodedOutcome<ProjectRow>(RowPages::read<ProjectRow>(m_client,
        Query(QStringLiteral("projects")).cancelWith(this).select(QStringLiteral("facts")).eq(QStringLiteral("id"), projectId)));
    auto unread = decodedOutcome<UnreadRow>(RowPages::read<UnreadRow>(m_client,
        Query(QStringLiteral("chat_reads")).cancelWith(this)
            .select(QStringLiteral("unread"))
            .eq(projectColumn, projectId)
            .eq(QStringLiteral("user_id"), m_meId)));

    // None of them throws, so every one has ended once all are awaited.
    Outcome<FileRow> fileRows = co_await std::move(files);
    Outcome<Version> versionRows = co_await std::move(versions);
    const Outcome<ChatMessage> chatRows = co_await std::move(chat);
    const Outcome<ActivityRow> activityRows = co_await std::move(activity);
    const Outcome<RecordRow> recordRows = co_await std::move(records);
    const Outcome<ProjectRow> projectRows = co_await std::move(projects);
    const Outcome<UnreadRow> unreadRows = co_await std::move(unread);
    if (!self)
        co_return;

    if (const auto failure = firstFailure(fileRows, versionRows, chatRows, activityRows, recordRows, projectRows)) {
        setError(failure);
        co_return;
    }

    Files fileMap;
    fileMap.reserve(fileRows.rows.size());
    // The decoded rows move into the store: nothing reads them after this.
    for (FileRow &row : fileRows.rows)
        fileMap.emplace(row.id, std::move(row));
    Versions versionMap;
    for (Version &row : versionRows.rows)
        versionMap[row.fileId].append(std::move(row));
    for (QList<Version> &list : versionMap) {
        std::stable_sort(list.begin(), list.end(), [](const Version &a, const Version &b) { return a.v < b.v; });
        // Appending grows a list well past its few versions; a store keeps them all.
        list.squeeze();
    }
    QList<Activity> lines;
    lines.reserve(activityRows.rows.size());
    for (const ActivityRow &row : activityRows.rows)
        lines.append(row.data);
    Records recordMap;
    for (const RecordRow &row : recordRows.rows)
        recordMap[row.collection].insert(row.id, row.data);
    // Not a conditional expression: GCC 12 destroys its temporaries twice in a coroutine.
    QJsonObject facts;
    if (!projectRows.rows.isEmpty() && projectRows.rows.first().facts)
        facts = *projectRows.rows.first().facts;

    // Writes the server doesn't have yet stay shown, as they are sent again below.
    QList<ChatMessage> chatList = chatRows.rows;
    if (m_pending)
        m_pending->overlay(fileMap, versionMap, chatList, recordMap);

    {
        const Merge merge(*this);
        setFiles(fileMap);
        setVersions(versionMap);
        setChat(chatList);
        setActivity(lines);
        setFacts(facts);
        setRecords(recordMap);
        if (!unreadRows.failure)
            setUnread(unreadRows.rows.isEmpty() ? 0 : int(unreadRows.rows.first().unread));
        setLoaded(true);
        setError(std::nullopt);
    }
    if (!self)
        co_return;
    ProjectCache::keep(m_meId, m_project.id, snapshot());
    if (m_pending)
        m_pending->resume();
    // The pages and rows decoded above go with this frame; then their memory goes back.
    QTimer::singleShot(0, &FreedMemory::release);
}
