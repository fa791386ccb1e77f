/*
 * Turns files, versions, activity lines and records into the JSON objects the edits send to the
 * backend. The functions keep no state and send nothing; the callers put the results into their
 * own queries or into the outbox.
 */
#include "core/edits/edit_rows.h"

#include "core/rows/json_fields.h"
#include "core/text/when.h"

#include <QJsonArray>

#include <chrono>

namespace EditRows {

QJsonObject fileWrite(const QString &projectId, const FileRow &row)
{
    // The columns are written out even when empty, as JSON null, and a body that is not an object
    // also becomes null instead of being stored as it is.
    return {
        {"project_id", projectId},
        {"id", row.id},
        {"parent_id", Json::orNull(row.parentId)},
        {"name", row.name},
        {"type", row.type},
        {"kind", Json::orNull(row.kind)},
        {"doc_role", Json::orNull(row.docRole)},
        {"feeds", QJsonArray::fromStringList(row.feeds)},
        {"story", row.story ? QJsonValue(row.story->toJson()) : QJsonValue(QJsonValue::Null)},
        {"body", row.body && row.body->isObject() ? *row.body : QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject versionWrite(const QString &projectId, const Version &version)
{
    return {
        {"project_id", projectId},
        {"file_id", version.fileId},
        {"v", version.v},
        {"status", version.status},
        {"content", version.content},
        {"note", version.note},
        {"author", version.author},
        {"date", version.date},
        {"built_from", version.builtFrom.value_or(QJsonArray())},
    };
}

QJsonObject activityWrite(const QString &id, const QString &who, const QString &text, double at,
                          const std::optional<QString> &fileId)
{
    QJsonObject data{{"id", id}, {"who", who}, {"text", text}, {"at", at}};
    if (fileId)
        data.insert(QStringLiteral("fileId"), *fileId);
    // The key is left out and not set to null, so a reader can test for its presence.
    return data;
}

QJsonObject recordWrite(const QString &projectId, const QString &collection, const QString &id,
                        const QJsonValue &data, const QDateTime &at)
{
    return {{"project_id", projectId}, {"collection", collection}, {"id", id}, {"data", data}, {"at", When::fractional(at)}};
}

double nowMilliseconds()
{
    using namespace std::chrono;
    // Counting in double keeps the part below a millisecond: 1500 microseconds give 1.5, where
    // whole milliseconds would give 1.
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

} // namespace EditRows
