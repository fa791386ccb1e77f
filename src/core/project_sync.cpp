// ProjectModel: the realtime merge of the project's changes and of the reply frames.

#include "core/json_fields.h"
#include "core/project_model.h"
#include "core/when.h"

#include <algorithm>

using Hosted::PostgresChange;

namespace {

bool isDelete(const PostgresChange &change)
{
    return change.type == PostgresChange::Type::Delete;
}

// A missing member reads as undefined, which isn't a string, so it gives no value just like a
// member of the wrong type.
std::optional<QString> textMember(const QJsonObject &row, const char *key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> integerMember(const QJsonObject &row, const char *key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    return Json::isWholeNumber(value) ? std::optional(value.toInteger()) : std::nullopt;
}

} // namespace

// Deletions are read from oldRecord, other changes from record. A deleted file takes its versions
// with it, so none stay behind under an id that no longer exists. A row that doesn't decode leaves
// the known file unchanged.
void ProjectModel::onFile(const PostgresChange &change)
{
    if (isDelete(change)) {
        const std::optional<QString> id = textMember(change.oldRecord, "id");
        if (!id)
            return;
        changeFiles([&](Files &files) { files.remove(*id); });
        changeVersions([&](Versions &versions) { versions.remove(*id); });
        return;
    }
    const std::optional<FileRow> row = Json::tryDecode<FileRow>(change.record);
    if (row)
        changeFiles([&](Files &files) { files.insert(row->id, *row); });
}

void ProjectModel::onVersion(const PostgresChange &change)
{
    if (isDelete(change)) {
        const std::optional<QString> fileId = textMember(change.oldRecord, "file_id");
        const std::optional<qint64> v = integerMember(change.oldRecord, "v");
        // The contains() check matters because operator[] below would otherwise create an empty
        // list for an unknown file.
        if (!fileId || !v || !m_versions.contains(*fileId))
            return;
        changeVersions([&](Versions &versions) {
            versions[*fileId].removeIf([&](const Version &version) { return version.v == *v; });
        });
        return;
    }
    const std::optional<Version> version = Json::tryDecode<Version>(change.record);
    if (!version)
        return;
    changeVersions([&](Versions &versions) {
        QList<Version> &list = versions[version->fileId];
        // Removing the same number first makes an update replace its version and a repeated event
        // harmless. Sorting then restores ascending order: with 1, 2 and 4 stored, a late 3 gives
        // 1, 2, 3, 4. TreeMark::of() takes the last entry as the newest and depends on this.
        list.removeIf([&](const Version &old) { return old.v == version->v; });
        list.append(*version);
        std::stable_sort(list.begin(), list.end(), [](const Version &a, const Version &b) { return a.v < b.v; });
    });
}

void ProjectModel::onChat(const PostgresChange &change)
{
    if (isDelete(change)) {
        const std::optional<QString> id = textMember(change.oldRecord, "id");
        if (id)
            changeChat([&](QList<ChatMessage> &chat) { chat.removeIf([&](const ChatMessage &m) { return m.id == *id; }); });
        return;
    }
    // The project channel carries every member's chat; only the user's own is kept.
    if (textMember(change.record, "owner_id") != m_meId)
        return;
    const std::optional<ChatMessage> message = Json::tryDecode<ChatMessage>(change.record);
    if (!message)
        return;
    changeChat([&](QList<ChatMessage> &chat) {
        const auto found = std::find_if(chat.begin(), chat.end(), [&](const ChatMessage &m) { return m.id == message->id; });
        // A known message is replaced in place and keeps its position. This also covers the echo
        // of the rows that ask() has already put in the chat, since they carry the same ids.
        if (found != chat.end()) {
            *found = *message;
            return;
        }
        chat.append(*message);
        // The stable sort keeps messages with equal times in the order in which they arrived.
        std::stable_sort(chat.begin(), chat.end(), [](const ChatMessage &a, const ChatMessage &b) {
            return When::parse(a.at) < When::parse(b.at);
        });
    });
    // Once the stored message is complete, its own text counts, and the live frame for the same id
    // is dropped.
    if (!message->streaming && m_live.contains(message->id))
        changeLive([&](QHash<QString, LiveFrame> &live) { live.remove(message->id); });
}

void ProjectModel::onRecord(const PostgresChange &change)
{
    const QJsonObject &row = isDelete(change) ? change.oldRecord : change.record;
    const std::optional<QString> collection = textMember(row, "collection");
    const std::optional<QString> id = textMember(row, "id");
    if (!collection || !id)
        return;
    const bool activityLine = *collection == QLatin1String("activity");

    if (isDelete(change)) {
        if (activityLine)
            changeActivity([&](QList<Activity> &lines) { lines.removeIf([&](const Activity &a) { return a.id == *id; }); });
        else if (m_records.contains(*collection))
            changeRecords([&](Records &records) { records[*collection].remove(*id); });
        return;
    }
    // Without this check, a row that lacks the column would replace a known record with an
    // undefined value.
    if (!row.contains(QLatin1String("data")))
        return;
    const QJsonValue data = row.value(QLatin1String("data"));
    if (!activityLine) {
        // Here operator[] is meant to create the collection when its first record arrives.
        changeRecords([&](Records &records) { records[*collection].insert(*id, data); });
        return;
    }
    // An echo of a line this client already shows is left where it is.
    const std::optional<Activity> line = Json::tryDecode<Activity>(data);
    if (!line || std::any_of(m_activity.cbegin(), m_activity.cend(), [&](const Activity &a) { return a.id == line->id; }))
        return;
    changeActivity([&](QList<Activity> &lines) { lines.prepend(*line); });
}

void ProjectModel::onFacts(const PostgresChange &change)
{
    const QJsonValue facts = change.record.value(QLatin1String("facts"));
    // Facts that are missing or not an object leave the last known ones in place, as does a
    // deletion.
    if (!isDelete(change) && facts.isObject())
        setFacts(facts.toObject());
}

void ProjectModel::onUnread(const PostgresChange &change)
{
    // Counters of other members are ignored, and a deleted row leaves the current count as it is.
    if (isDelete(change) || textMember(change.record, "user_id") != m_meId)
        return;
    if (const std::optional<qint64> unread = integerMember(change.record, "unread"))
        setUnread(int(*unread));
}

void ProjectModel::onFrame(const QJsonObject &message)
{
    const QJsonValue payload = message.value(QLatin1String("payload"));
    // The frame may be wrapped in a payload object or be the message itself; both forms are
    // accepted.
    const std::optional<LiveFrame> frame = Json::tryDecode<LiveFrame>(payload.isObject() ? payload : QJsonValue(message));
    if (!frame)
        return;
    const auto stored = m_live.constFind(frame->id);
    // Frames can arrive late or twice. With sequence number 5 stored, 4 and 5 are dropped and 6
    // replaces the whole frame. The first frame for an id is taken whatever its number.
    if (stored != m_live.cend() && stored->seq >= frame->seq)
        return;
    changeLive([&](QHash<QString, LiveFrame> &live) { live.insert(frame->id, *frame); });
}
