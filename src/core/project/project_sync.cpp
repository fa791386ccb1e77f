// ProjectModel: the realtime merge of the project's changes and of the reply frames.

#include "core/rows/json_fields.h"
#include "core/project/project_model.h"
#include "core/text/when.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_client.h"

#include <QTimer>

#include <algorithm>
#include <utility>

using Hosted::PostgresChange;

namespace {

bool isDelete(const PostgresChange &change)
{
    return change.type == PostgresChange::Type::Delete;
}

// No value means the member is absent or not a string, which keeps it apart from an empty text.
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

void ProjectModel::onFile(const PostgresChange &change)
{
    // Held until the handler returns, so it spans both the file change and the version change of a
    // delete.
    const Merge merge(*this);
    if (isDelete(change)) {
        // A delete is read from the old record and needs just the id from it.
        const std::optional<QString> id = textMember(change.oldRecord, "id");
        if (!id)
            return;
        changeFiles({*id}, [&](Files &files) { files.remove(*id); });
        // The version lists are keyed by file id, so the list goes out together with its file.
        changeVersions({*id}, [&](Versions &versions) { versions.remove(*id); });
        return;
    }
    // A row that does not decode is ignored, and the row stored before, if there is one, stays.
    const std::optional<FileRow> row = Json::tryDecode<FileRow>(change.record);
    if (row)
        changeFiles({row->id}, [&](Files &files) { files.insert(row->id, *row); });
}

// Keeps each list it touches ascending by v, with one entry for the v that arrived.
void ProjectModel::onVersion(const PostgresChange &change)
{
    const Merge merge(*this);
    if (isDelete(change)) {
        const std::optional<QString> fileId = textMember(change.oldRecord, "file_id");
        const std::optional<qint64> v = integerMember(change.oldRecord, "v");
        // The contains() check matters because operator[] below would otherwise create an empty
        // list for a file that has none.
        if (!fileId || !v || !m_versions.contains(*fileId))
            return;
        changeVersions({*fileId}, [&](Versions &versions) {
            versions[*fileId].removeIf([&](const Version &version) { return version.v == *v; });
        });
        return;
    }
    const std::optional<Version> version = Json::tryDecode<Version>(change.record);
    if (!version)
        return;
    changeVersions({version->fileId}, [&](Versions &versions) {
        QList<Version> &list = versions[version->fileId];
        // Removing the same v first makes an update, or an insert delivered twice, replace the
        // entry instead of doubling it. With versions 1, 2, 3 and a changed 2, the list becomes 1,
        // 3, then 1, 3, 2, and the sort restores 1, 2, 3.
        list.removeIf([&](const Version &old) { return old.v == version->v; });
        list.append(*version);
        std::stable_sort(list.begin(), list.end(), [](const Version &a, const Version &b) { return a.v < b.v; });
    });
}

void ProjectModel::onChat(const PostgresChange &change)
{
    const Merge merge(*this);
    if (isDelete(change)) {
        // The owner is not checked for a delete: an id that is not in the user's own chat matches
        // no message, so nothing is removed.
        const std::optional<QString> id = textMember(change.oldRecord, "id");
        if (id)
            changeChat({*id}, [&](QList<ChatMessage> &chat) { chat.removeIf([&](const ChatMessage &m) { return m.id == *id; }); });
        return;
    }
    // The project channel carries every member's chat; only the user's own is kept.
    if (textMember(change.record, "owner_id") != m_meId)
        return;
    const std::optional<ChatMessage> message = Json::tryDecode<ChatMessage>(change.record);
    if (!message)
        return;
    changeChat({message->id}, [&](QList<ChatMessage> &chat) {
        const auto found = std::find_if(chat.begin(), chat.end(), [&](const ChatMessage &m) { return m.id == message->id; });
        // A known message is replaced where it stands, so a reply that is updated repeatedly does
        // not move in the list.
        if (found != chat.end()) {
            *found = *message;
            return;
        }
        chat.append(*message);
        // The new message was appended last and the sort is stable, so among equal times it
        // follows those already there.
        std::stable_sort(chat.begin(), chat.end(), [](const ChatMessage &a, const ChatMessage &b) {
            return When::parse(a.at) < When::parse(b.at);
        });
    });
    // Once the stored message is no longer streaming, it supersedes the live frame with the same
    // id. While it still streams, the frame stays.
    if (!message->streaming && m_live.contains(message->id))
        changeLive([&](QHash<QString, LiveFrame> &live) { live.remove(message->id); });
}

// One table carries many collections. Lines of "activity" go to the list m_activity; rows of the
// others go to m_records, by collection and then by id.
void ProjectModel::onRecord(const PostgresChange &change)
{
    const Merge merge(*this);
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
            changeRecords(*collection, {*id}, [&](QHash<QString, QJsonValue> &rows) { rows.remove(*id); });
        return;
    }
    // Only a missing key is skipped. A "data" that is present but null passes, and in a keyed
    // collection it is stored as null.
    if (!row.contains(QLatin1String("data")))
        return;
    const QJsonValue data = row.value(QLatin1String("data"));
    if (!activityLine) {
        changeRecords(*collection, {*id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(*id, data); });
        return;
    }
    // An echo of a line this client already shows is left where it is.
    const std::optional<Activity> line = Json::tryDecode<Activity>(data);
    if (!line || std::any_of(m_activity.cbegin(), m_activity.cend(), [&](const Activity &a) { return a.id == line->id; }))
        return;
    // New lines go to the front, so the list runs from the latest arrival backwards.
    changeActivity([&](QList<Activity> &lines) { lines.prepend(*line); });
}

void ProjectModel::onFacts(const PostgresChange &change)
{
    const Merge merge(*this);
    // Facts that are not an object are ignored, and the ones already held stay.
    const QJsonValue facts = change.record.value(QLatin1String("facts"));
    if (!isDelete(change) && facts.isObject())
        setFacts(facts.toObject());
}

void ProjectModel::onUnread(const PostgresChange &change)
{
    const Merge merge(*this);
    // The subscription filters by project alone, so rows of other members arrive here too. A
    // deleted row leaves the count as it is.
    if (isDelete(change) || textMember(change.record, "user_id") != m_meId)
        return;
    if (const std::optional<qint64> unread = integerMember(change.record, "unread"))
        setUnread(int(*unread));
}

void ProjectModel::onFrame(const QJsonObject &message)
{
    const Merge merge(*this);
    const QJsonValue payload = message.value(QLatin1String("payload"));
    // The frame may be wrapped in a "payload" object or be the message itself; both forms are
    // accepted.
    const std::optional<LiveFrame> frame = Json::tryDecode<LiveFrame>(payload.isObject() ? payload : QJsonValue(message));
    if (!frame)
        return;
    const auto stored = m_live.constFind(frame->id);
    // Only a higher seq replaces the stored frame. With 5 stored, a late 4 or a repeated 5 is
    // dropped, while 7 is taken even if 6 never came.
    if (stored != m_live.cend() && stored->seq >= frame->seq)
        return;
    changeLive([&](QHash<QString, LiveFrame> &live) { live.insert(frame->id, *frame); });
}

void ProjectModel::listen()
{
    // A second call while listening does nothing. stopListening() empties m_channels, after which
    // this can run again.
    if (!m_channels.isEmpty())
        return;
    Hosted::RealtimeClient &realtime = m_client.realtime();
    const QString projectName = QStringLiteral("ios:project:") + m_project.id;
    const QString replyName = QStringLiteral("reply:") + m_meId;
    // A channel of the same name left by a stopped model may still wait for its removal.
    for (Hosted::RealtimeChannel *old : realtime.channels()) {
        if (old->name() == projectName || old->name() == replyName)
            realtime.removeChannel(old);
    }

    Hosted::RealtimeChannel *project = realtime.channel(projectName);
    const QString byProject = QStringLiteral("project_id=eq.") + m_project.id;
    const QString all = QStringLiteral("*");
    // The numbers returned here come back as the listener argument of postgresChanged, and the
    // handler below uses them to tell the tables apart.
    const int files = project->onPostgresChange({QStringLiteral("files"), all, byProject});
    const int versions = project->onPostgresChange({QStringLiteral("file_versions"), all, byProject});
    const int chat = project->onPostgresChange({QStringLiteral("chat_messages"), all, byProject});
    const int records = project->onPostgresChange({QStringLiteral("project_records"), all, byProject});
    // In this table the project is the row itself, so the filter is on id instead of project_id,
    // and only updates are asked for.
    const int facts = project->onPostgresChange({QStringLiteral("projects"), QStringLiteral("UPDATE"), QStringLiteral("id=eq.") + m_project.id});
    const int reads = project->onPostgresChange({QStringLiteral("chat_reads"), all, byProject});

    Hosted::RealtimeChannelOptions privateChannel;
    privateChannel.isPrivate = true;
    Hosted::RealtimeChannel *reply = realtime.channel(replyName, privateChannel);
    reply->onBroadcast(QStringLiteral("reply"));
    m_channels = {project, reply};

    // The connections are kept so that stopListening() can cut them while the channels still
    // exist. The listener numbers are locals of this function, hence the capture by value.
    m_connections.append(connect(project, &Hosted::RealtimeChannel::postgresChanged, this,
                                 [=, this](int listener, const PostgresChange &change) {
                                     if (listener == files)
                                         onFile(change);
                                     else if (listener == versions)
                                         onVersion(change);
                                     else if (listener == chat)
                                         onChat(change);
                                     else if (listener == records)
                                         onRecord(change);
                                     else if (listener == facts)
                                         onFacts(change);
                                     else if (listener == reads)
                                         onUnread(change);
                                 }));
    // The first join follows the load the caller starts, unless that one failed; every
    // later one missed events.
    m_connections.append(connect(project, &Hosted::RealtimeChannel::statusChanged, this,
                                 [this, joinedBefore = false](Hosted::RealtimeChannel::Status status) mutable {
                                     // joinedBefore belongs to this connection and starts as false
                                     // with each listen(). A first join without m_error loads
                                     // nothing; after a drop, the next join calls load() to fetch
                                     // what changed in between.
                                     const bool joined = status == Hosted::RealtimeChannel::Status::Subscribed;
                                     setJoined(joined);
                                     if (!joined)
                                         return;
                                     if (joinedBefore || m_error)
                                         load();
                                     joinedBefore = true;
                                 }));
    m_connections.append(connect(reply, &Hosted::RealtimeChannel::broadcastReceived, this,
                                 [this](const QString &event, const QJsonObject &message) {
                                     if (event == QLatin1String("reply"))
                                         onFrame(message);
                                 }));
    // Subscribing comes last, when the handlers are connected, so the signals of the first join
    // are not missed.
    for (Hosted::RealtimeChannel *channel : {project, reply}) {
        // The channel is passed as a parameter, not captured: a coroutine copies its parameters
        // into its frame, while captures would die with this temporary lambda at the first
        // suspension. The task is not awaited, so both joins run side by side.
        [](Hosted::RealtimeChannel *joining) -> QCoro::Task<> {
            try {
                co_await joining->subscribe();
            } catch (const std::exception &) {
                // The channel joins again when the socket reconnects, if it may.
            }
        }(channel);
    }
}

void ProjectModel::setJoined(bool joined)
{
    // Repeated reports of the same state end here, so joinedChanged is emitted only on a real
    // change, with m_joined already set.
    if (m_joined == joined)
        return;
    const Merge merge(*this);
    m_joined = joined;
    note(ProjectChanges::Kind::Joined);
    Q_EMIT joinedChanged(m_joined);
}

void ProjectModel::stopListening()
{
    // The handlers are cut first, so a status change caused by leaving the channels can no longer
    // reach this model and start a load().
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    setJoined(false);
    // m_channels is emptied at once, although the removal comes later, so listen() may be called
    // before the timer fires. It then removes the old channels of the same names itself.
    const QList<QPointer<Hosted::RealtimeChannel>> channels = std::exchange(m_channels, {});
    if (channels.isEmpty())
        return;
    // Later, so that a stop() from inside a channel's own signal never deletes it there.
    Hosted::RealtimeClient *realtime = &m_client.realtime();
    // The callback captures the realtime client and not this model, so the model may be gone by
    // then. With the client as context, the callback is dropped if the client is destroyed first.
    QTimer::singleShot(0, realtime, [realtime, channels] {
        for (const QPointer<Hosted::RealtimeChannel> &channel : channels) {
            // The pointer is null if the channel was deleted in the meantime.
            if (channel)
                realtime->removeChannel(channel);
        }
    });
}
