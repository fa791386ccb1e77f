/*
 * Converts the project's small records from JSON, and some of them back to it. Each fromJson reads
 * through a Json::Fields made with a label for the kind of record, and a bad field ends the whole
 * call with an exception. NextMilestone::read does without Json::Fields and answers an unusable
 * value with no value instead. Records that can be written set their required keys in the
 * initializer and hand the optional ones to put.
 */
#include "core/rows/project_records.h"

#include "core/rows/json_fields.h"

namespace {

void put(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1StringView(key), *value);
}

// Builds a required read out of the optional one by turning no value into a failure. It relies on
// fail throwing, because the dereference after it needs a value.
bool requiredBoolean(const Json::Fields &f, const char *key)
{
    const std::optional<bool> value = f.optionalBoolean(key);
    if (!value)
        f.fail(key, "is missing");
    return *value;
}

} // namespace

NoteComment NoteComment::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "comment");
    // Values reach the members by position, here and in the other fromJson methods below, so their
    // order must follow the declaration in the header. Two swapped texts would still compile.
    return {f.text("id"), f.optionalText("fileId"), f.text("author"), f.text("role"), f.text("text"), f.number("at")};
}

QJsonObject NoteComment::toJson() const
{
    QJsonObject object{{"id", id}, {"author", author}, {"role", role}, {"text", text}, {"at", at}};
    put(object, "fileId", fileId);
    return object;
}

ChecklistItem ChecklistItem::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "checklist");
    return {f.text("id"), f.text("text"), requiredBoolean(f, "done"), f.text("owner")};
}

QJsonObject ChecklistItem::toJson() const
{
    return {{"id", id}, {"text", text}, {"done", done}, {"owner", owner}};
}

Risk Risk::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "risk");
    return {f.text("id"),          f.text("title"),
            f.text("severity"),    f.text("source"),
            f.optionalText("owner"), f.optionalText("mitigation"),
            f.optionalText("review"), f.optionalText("storyId")};
}

QJsonObject Risk::toJson() const
{
    QJsonObject object{{"id", id}, {"title", title}, {"severity", severity}, {"source", source}};
    put(object, "owner", owner);
    put(object, "mitigation", mitigation);
    put(object, "review", review);
    put(object, "storyId", storyId);
    return object;
}

TestCase TestCase::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "test case");
    return {f.text("id"), f.integer("ac"), f.text("text"), f.text("status"), f.optionalText("storyId")};
}

QJsonObject TestCase::toJson() const
{
    QJsonObject object{{"id", id}, {"ac", ac}, {"text", text}, {"status", status}};
    put(object, "storyId", storyId);
    return object;
}

// Case "tc-1" of story "s-4" gives "s-4:tc-1", and without a story ":tc-1". A changed storyId
// therefore changes the row id too.
QString TestCase::recordId() const
{
    return storyId.value_or(QString()) + u':' + id;
}

Question Question::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "question");
    return {f.text("id"),
            f.text("text"),
            f.text("from"),
            f.text("ask"),
            f.text("status"),
            f.optionalText("answer"),
            f.optionalText("fileId"),
            f.optionalText("blocks")};
}

Milestone Milestone::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "milestone");
    return {f.text("date"), f.text("title"), f.text("state")};
}

DesignNeed DesignNeed::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "design need");
    return {f.text("storyId"), f.optionalText("key"), f.text("need"), f.text("state"), f.optionalText("frame")};
}

DeployEnvironment DeployEnvironment::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "environment");
    return {f.text("name"), f.text("detail"), f.text("when"), f.text("state")};
}

std::optional<NextMilestone> NextMilestone::read(const QJsonValue &value)
{
    // toObject gives an empty object for a value of another type, so the conversion can come
    // before the isObject check.
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !object.value(QLatin1StringView("title")).isString())
        return std::nullopt;
    // toString gives an empty string for a missing or non-text value, so a bad date or label does
    // not reject the milestone.
    return NextMilestone{object.value(QLatin1StringView("title")).toString(),
                         object.value(QLatin1StringView("date")).toString(),
                         object.value(QLatin1StringView("label")).toString()};
}
