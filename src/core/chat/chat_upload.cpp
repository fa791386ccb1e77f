/*
 * Converts chat uploads and their target folders to and from JSON, and collects the stored ones
 * from a project's records. An upload decodes its suggestion, options and picked target through
 * UploadTarget::fromJson, so one malformed target makes the whole upload fail; stored() leaves
 * such a record out and goes on with the rest.
 */
#include "core/chat/chat_upload.h"

#include "core/project/project_model.h"
#include "core/rows/json_fields.h"

#include <QJsonArray>

#include <cmath>

namespace {

//! Text, or none for absent and null; throws for any other value.
std::optional<QString> textOrNull(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw Json::DecodeError(std::string("An upload target's \"") + key + "\" is not text.");
    return value.toString();
}

std::optional<UploadTarget> optionalTarget(const Json::Fields &fields, const char *key)
{
    // A missing key means no target, while a key that is there must hold a readable one, since
    // fromJson throws otherwise.
    if (fields.isMissing(key))
        return std::nullopt;
    return UploadTarget::fromJson(fields.raw(key));
}

} // namespace

std::optional<QString> UploadTarget::folderId() const
{
    // Empty stands for the top level in m_value, so it must not leave here as an id.
    if (m_isNew || m_value.isEmpty())
        return std::nullopt;
    return m_value;
}

UploadTarget UploadTarget::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw Json::DecodeError("An upload target is not an object.");
    const QJsonObject object = value.toObject();
    // Read before "newFolder" is looked at, so a "folderId" of the wrong type fails even where the
    // new folder wins.
    const std::optional<QString> folderId = textOrNull(object, "folderId");
    // An empty name is still a name here and gives a new folder, not the top level.
    if (std::optional<QString> name = textOrNull(object, "newFolder"))
        return newFolder(*name);
    return folder(folderId);
}

QJsonObject UploadTarget::toJson() const
{
    if (m_isNew)
        return {{QStringLiteral("newFolder"), m_value}};
    return {{QStringLiteral("folderId"), Json::nullWhenEmpty(m_value)}};
}

QString ChatUpload::collection()
{
    return QStringLiteral("upload");
}

QHash<QString, ChatUpload> ChatUpload::stored(const ProjectModel &model)
{
    QHash<QString, ChatUpload> result;
    for (const QJsonValue &value : model.records().value(collection())) {
        // With two records of the same id, the later one replaces the earlier.
        if (std::optional<ChatUpload> upload = Json::tryDecode<ChatUpload>(value))
            result.insert(upload->id, *upload);
    }
    return result;
}

ChatUpload ChatUpload::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "upload");
    ChatUpload upload;
    upload.id = fields.text("id");
    upload.name = fields.text("name");
    upload.size = fields.integer("size");
    upload.mime = fields.text("mime");
    upload.status = fields.text("status");
    upload.summary = fields.optionalText("summary");
    upload.suggestion = optionalTarget(fields, "suggestion");
    upload.options = fields.list<UploadTarget>("options");
    upload.picked = optionalTarget(fields, "picked");
    upload.automatic = fields.optionalBoolean("auto");
    upload.nodeId = fields.optionalText("nodeId");
    upload.blobKey = fields.optionalText("blobKey");
    upload.text = fields.optionalText("text");
    upload.direct = fields.optionalBoolean("direct");
    return upload;
}

QJsonObject ChatUpload::toJson() const
{
    QJsonArray optionList;
    for (const UploadTarget &option : options)
        optionList.append(option.toJson());
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("mime"), mime},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("options"), optionList}};
    // Serves the optionals whose value goes into JSON as it is; the two targets need their own
    // toJson() and are written apart. An optional holding false is still written, because the test
    // is for presence.
    const auto put = [&](const char *key, const auto &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("summary", summary);
    if (suggestion)
        object.insert(QStringLiteral("suggestion"), suggestion->toJson());
    if (picked)
        object.insert(QStringLiteral("picked"), picked->toJson());
    put("auto", automatic);
    put("nodeId", nodeId);
    put("blobKey", blobKey);
    put("text", text);
    put("direct", direct);
    return object;
}

QString ChatUpload::sizeLabel() const
{
    constexpr qint64 megabyte = 1024 * 1024;
    // Below a megabyte the count is rounded: 0 bytes give "1 KB", 1536 give "2 KB", and 1048575
    // give "1024 KB", as the choice of unit is made before rounding.
    if (size < megabyte)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, std::llround(double(size) / 1024)));
    // The division is done in double to keep the decimal: 1572864 bytes give "1.5 MB".
    return QString::asprintf("%.1f MB", double(size) / megabyte);
}
