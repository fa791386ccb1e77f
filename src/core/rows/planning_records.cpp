/*
 * Converts sprint, running sprint and release records between JSON and their structs. Each
 * fromJson reads through a Json::Fields, which throws on a bad field, so no half-read record comes
 * back. Each toJson builds the required keys first and then passes the optional ones to
 * putOptional. The two methods of a record must use the same key names, or a written record could
 * not be read back.
 */
#include "core/rows/planning_records.h"

#include "core/rows/json_fields.h"

#include <QJsonArray>

namespace {

// An empty string is still a value, so it is written as "" and stays distinct from a field that
// has none. The key is taken as Latin-1.
void putOptional(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1StringView(key), *value);
}

// A count of 0 is written, which keeps it apart from a count that was never recorded.
void putOptional(QJsonObject &object, const char *key, const std::optional<qint64> &value)
{
    if (value)
        object.insert(QLatin1StringView(key), *value);
}

} // namespace

SprintRecord SprintRecord::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "SprintRecord");
    return {
        .number = fields.integer("number"),
        .name = fields.text("name"),
        .goal = fields.optionalText("goal"),
        .start = fields.text("start"),
        .end = fields.text("end"),
        .state = fields.text("state"),
        .committed = fields.optionalInteger("committed"),
        .completed = fields.optionalInteger("completed"),
        .carried = fields.optionalInteger("carried"),
    };
}

QJsonObject SprintRecord::toJson() const
{
    QJsonObject object{
        {QStringLiteral("number"), number},
        {QStringLiteral("name"), name},
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("state"), state},
    };
    putOptional(object, "goal", goal);
    putOptional(object, "committed", committed);
    putOptional(object, "completed", completed);
    putOptional(object, "carried", carried);
    return object;
}

ActiveSprint ActiveSprint::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "ActiveSprint");
    // Read raw because the elements need their own check. An undefined value means the key is
    // missing, while a null is present and fails as not a list.
    const QJsonValue doneBefore = fields.raw("doneBefore");
    if (!doneBefore.isArray())
        fields.fail("doneBefore", doneBefore.isUndefined() ? "is missing" : "is not a list");
    QList<double> shares;
    for (const QJsonValue &share : doneBefore.toArray()) {
        if (!share.isDouble())
            fields.fail("doneBefore", "holds something other than numbers");
        shares.append(share.toDouble());
    }
    return {
        .number = fields.integer("number"),
        .name = fields.text("name"),
        .days = fields.texts("days"),
        .today = fields.integer("today"),
        .doneBefore = shares,
        .start = fields.optionalText("start"),
        .end = fields.optionalText("end"),
    };
}

QJsonObject ActiveSprint::toJson() const
{
    QJsonArray shares;
    for (const double share : doneBefore)
        shares.append(share);
    QJsonObject object{
        {QStringLiteral("number"), number},
        {QStringLiteral("name"), name},
        {QStringLiteral("days"), QJsonArray::fromStringList(days)},
        {QStringLiteral("today"), today},
        {QStringLiteral("doneBefore"), shares},
    };
    putOptional(object, "start", start);
    putOptional(object, "end", end);
    return object;
}

// The state is read as plain text, so an unknown word does not fail the record.
ReleaseRecord ReleaseRecord::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "ReleaseRecord");
    return {
        .name = fields.text("name"),
        .date = fields.optionalText("date"),
        .state = fields.text("state"),
        .note = fields.optionalText("note"),
    };
}

QJsonObject ReleaseRecord::toJson() const
{
    QJsonObject object{
        {QStringLiteral("name"), name},
        {QStringLiteral("state"), state},
    };
    putOptional(object, "date", date);
    putOptional(object, "note", note);
    return object;
}
