/*
 * Decodes rows of the file tree and of document versions, and reads and writes the story record
 * that a file row may carry. FileRow::fromJson and Version::fromJson take their keys through
 * Json::Fields, so a bad required field throws. StoryMeta::fromJson works on a plain QJsonObject
 * instead: lenientText() and storyNumber() turn unusable values into defaults, and unknown keys
 * travel through extra to toJson().
 */
#include "core/rows/file_rows.h"

#include "core/rows/json_fields.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// A double holds 2^63 exactly but not the largest qint64, 2^63 - 1, so the upper check compares
// against this bound with >=.
constexpr double kInt64Bound = 9223372036854775808.0; // 2^63

qint64 saturate(double value)
{
    // NaN compares false with both bounds and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= kInt64Bound)
        return std::numeric_limits<qint64>::max();
    // -2^63 itself is a valid qint64, so only values below it are clamped.
    if (value < -kInt64Bound)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

std::optional<QString> lenientText(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

qint64 storyNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers bypass the double, which is exact only up to 2^53: 9007199254740993 would
        // come back as 9007199254740992.
        if (Json::isWholeNumber(value))
            return value.toInteger();
        return saturate(std::round(number)); // std::round takes halves away from zero
    }
    if (value.isString()) {
        // The anchors demand that the whole text is a number: "5.", ".5" and "1e3" pass, while "5
        // pts", " 5" and "inf" give 0.
        static const QRegularExpression decimal(
            QStringLiteral("\\A[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\z"));
        const QString text = value.toString();
        if (!decimal.match(text).hasMatch())
            return 0;
        // "-2.9" becomes -2, and "1e400" overflows to infinity, which saturates to the largest
        // qint64.
        return saturate(std::trunc(text.toDouble()));
    }
    return 0;
}

StoryMeta StoryMeta::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw Json::DecodeError("story is not a JSON object");
    const QJsonObject object = value.toObject();
    StoryMeta meta;
    meta.key = lenientText(object, QLatin1StringView("key")).value_or(QString());
    meta.status = lenientText(object, QLatin1StringView("status")).value_or(QStringLiteral("ready"));
    meta.owner = lenientText(object, QLatin1StringView("owner")).value_or(QString());
    meta.points = storyNumber(object.value(QLatin1StringView("points")));
    meta.sprint = storyNumber(object.value(QLatin1StringView("sprint")));
    meta.note = lenientText(object, QLatin1StringView("note"));
    meta.type = lenientText(object, QLatin1StringView("type"));
    meta.epic = lenientText(object, QLatin1StringView("epic"));
    meta.release = lenientText(object, QLatin1StringView("release"));
    // Known keys are taken out even when their value was unusable, so a "note" of 5 is gone after
    // a round trip and points stored as "3" return as the number 3.
    meta.extra = object;
    for (const char *known : {"key", "status", "owner", "points", "sprint", "note", "type", "epic", "release"})
        meta.extra.remove(QLatin1StringView(known));
    return meta;
}

QJsonObject StoryMeta::toJson() const
{
    // The fields go in after extra, so they win should extra hold a key of the same name.
    QJsonObject object = extra;
    object.insert(QStringLiteral("key"), key);
    object.insert(QStringLiteral("status"), status);
    object.insert(QStringLiteral("owner"), owner);
    object.insert(QStringLiteral("points"), points);
    object.insert(QStringLiteral("sprint"), sprint);
    const auto put = [&object](const char *name, const std::optional<QString> &field) {
        if (field)
            object.insert(QLatin1StringView(name), *field);
    };
    put("note", note);
    put("type", type);
    put("epic", epic);
    put("release", release);
    return object;
}

FileRow FileRow::fromJson(const Json::Source &source)
{
    const Json::Fields f(source, "files");
    FileRow row;
    row.id = f.text("id");
    row.parentId = f.optionalText("parent_id");
    row.name = f.text("name");
    row.type = f.sharedText("type");
    row.kind = f.optionalSharedText("kind");
    row.docRole = f.optionalSharedText("doc_role");
    // Story and feeds read leniently, without an exception for the rows that lack them.
    if (const QJsonValue story = f.raw("story"); story.isObject())
        row.story = StoryMeta::fromJson(story);
    row.body = f.optionalValue("body");
    row.source = f.optionalValue("source");
    row.feeds = f.lenientTexts("feeds").value_or(QStringList()); // anything but a list of texts reads as no feeds
    return row;
}

std::optional<QString> FileRow::bodyString(const QString &key) const
{
    // The body may be any JSON type, hence the check; a key the object lacks gives an undefined
    // value, which the text check below turns away.
    if (!body || !body->isObject())
        return std::nullopt;
    const QJsonValue value = body->toObject().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

Version Version::fromJson(const Json::Source &source)
{
    const Json::Fields f(source, "file_versions");
    Version version;
    version.fileId = f.text("file_id");
    version.v = f.integer("v");
    version.status = f.sharedText("status");
    version.content = f.text("content", QString());
    // Null and absent become empty text here, but a value of another type still fails the row.
    version.note = f.optionalSharedText("note").value_or(QString());
    version.author = f.optionalSharedText("author").value_or(QString());
    version.date = f.optionalSharedText("date").value_or(QString());
    version.builtFrom = f.optionalValue("built_from");
    return version;
}
