#pragma once

#include "core/account/project_cache.h"
#include "core/rows/account_rows.h"
#include "core/rows/chat_rows.h"
#include "core/rows/file_rows.h"
#include "core/rows/json_fields.h"
#include "core/rows/planning_rows.h"
#include "core/rows/project_records.h"
#include "core/project/project_changes.h"
#include "core/project/row_changes.h"
#include "platform/hosted/realtime_channel.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class PendingWrites;
class ProjectCoding;
class ProjectConnectors;

namespace Hosted {
class Client;
}

//! The in-memory store of one open project: its tree, versions, the user's chat with the
//! agent and the replies streaming in, the activity feed, the facts, the other record
//! collections and the unread counter. Main thread only.
//!
//! Every observable field has a change signal. A setter emits only when the value differs.
//! The keyed collections (files, versions, chat, records) announce which rows changed, and
//! their change*() calls name the rows they edit: a change that leaves those rows as they
//! were announces nothing. The other fields' change*() calls edit them in place and always
//! emit once, with the new value.
//! Besides, changed() tells once per merge (a load, a realtime event, an edit outside
//! them) all that it changed, after the signals of each kind.
//! A model built for a user who owns the snapshot cache starts from the project's
//! snapshot, already loaded.
class ProjectModel : public QObject
{
    Q_OBJECT

public:
    using Files = QHash<QString, FileRow>;
    using Versions = QHash<QString, QList<Version>>;
    using Records = ProjectCache::Records;

    //! \a meShort and \a meName may be empty (a profile not loaded yet, a prefetch).
    //! \a client is the session's, the one every read, write and subscription of the
    //! project goes through; it must outlive the model.
    ProjectModel(Hosted::Client &client, Project project, QString meId, QString meShort, QString meName,
                 QObject *parent = nullptr);
    ~ProjectModel() override;

    Hosted::Client &client() const { return m_client; }

    const Project &project() const { return m_project; }
    QString meId() const { return m_meId; }
    //! The user's short name: the author of activity lines.
    QString meShort() const { return m_meShort; }
    //! The user's full name: the author of versions and comments.
    QString meName() const { return m_meName; }

    //! The whole tree by file id.
    const Files &files() const { return m_files; }
    //! Replaces the tree; announces the files added, changed and gone.
    void setFiles(const Files &files);
    //! Lets \a change edit the files of \a ids (add, change or remove them, and no other).
    void changeFiles(const QStringList &ids, const std::function<void(Files &)> &change);

    //! Each file's versions, ascending by number.
    const Versions &versions() const { return m_versions; }
    //! Replaces every file's versions; announces the files whose lists came, changed or went.
    void setVersions(const Versions &versions);
    //! Lets \a change edit the version lists of the files \a fileIds, and no other.
    void changeVersions(const QStringList &fileIds, const std::function<void(Versions &)> &change);

    //! The story rows of files() and versions(), as Planning::stories() orders them. Kept
    //! between calls and brought up to date by the files and versions changed since.
    const QList<StoryRow> &stories() const;
    //! Planning::releases() of the project on \a today, kept until the files, versions or
    //! facts change.
    const ReleaseRoadmap &roadmap(const QString &today) const;

    //! The user's own chat messages, oldest first.
    const QList<ChatMessage> &chat() const { return m_chat; }
    //! Replaces the chat; a different chat is announced as a reset.
    void setChat(const QList<ChatMessage> &chat);
    //! Lets \a change edit the messages \a ids (and no other), and place them in the list.
    void changeChat(const QStringList &ids, const std::function<void(QList<ChatMessage> &)> &change);

    //! The latest streamed frame of each reply still being written, by message id.
    const QHash<QString, LiveFrame> &live() const { return m_live; }
    void setLive(const QHash<QString, LiveFrame> &live);
    void changeLive(const std::function<void(QHash<QString, LiveFrame> &)> &change);

    //! The activity feed, newest first.
    const QList<Activity> &activity() const { return m_activity; }
    void setActivity(const QList<Activity> &activity);
    void changeActivity(const std::function<void(QList<Activity> &)> &change);

    //! The project's facts object.
    const QJsonObject &facts() const { return m_facts; }
    void setFacts(const QJsonObject &facts);
    void changeFacts(const std::function<void(QJsonObject &)> &change);

    //! Every record collection but "activity".
    const Records &records() const { return m_records; }
    //! Replaces every collection; announces, per collection, the records added, changed and gone.
    void setRecords(const Records &records);
    //! Lets \a change edit the records \a ids of \a collection, and no other. A collection
    //! not held yet is added, empty, first.
    void changeRecords(const QString &collection, const QStringList &ids,
                       const std::function<void(QHash<QString, QJsonValue> &)> &change);

    int unread() const { return m_unread; }
    void setUnread(int unread);

    //! A prompt for the chat composer, taken and cleared by the chat panel.
    std::optional<QString> compose() const { return m_compose; }
    void setCompose(const std::optional<QString> &compose);

    //! True once a load succeeded or a snapshot was restored; never false again.
    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded);

    //! True while the project channel is joined (see listen()).
    bool joined() const { return m_joined; }

    //! The message of the last failed load; cleared by the next successful one.
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &error);

    //! The project's connections; made with the model and owned by it.
    ProjectConnectors &connectors() { return *m_connectors; }
    ProjectCoding &coding() { return *m_coding; }

    //! The file's version with the highest number, or none.
    std::optional<Version> latest(const QString &fileId) const;
    //! The markdown files whose latest version the server holds is a draft with content
    //! (a save still in the Outbox doesn't count), latest date first, then names in
    //! descending order; with \a forMe only those the user may approve.
    QList<std::pair<FileRow, Version>> drafts(bool forMe) const;
    //! The size of drafts(), without copying or sorting them.
    qsizetype draftCount(bool forMe) const;
    struct DraftCounts
    {
        qsizetype open = 0; //!< draftCount(false)
        qsizetype mine = 0; //!< draftCount(true)
    };
    //! Both draft counts in one pass over the files.
    DraftCounts draftCounts() const;

    //! Reads the whole project in seven parallel queries and replaces the collections with
    //! what they returned, sets loaded and keeps the snapshot. Never throws: a failure of
    //! any query but the unread counter's only sets error and changes nothing else.
    QCoro::Task<> load();
    //! The writes kept for this project that the server may not have yet: load() shows
    //! them and sends them again, drafts() counts without them. None until set; not owned:
    //! the project's edits set it, and end with the store.
    void setPendingWrites(PendingWrites *writes) { m_pending = writes; }

    //! Opens the project channel and the user's reply channel and merges their events
    //! until stop(). Returns at once; a failed subscribe is dropped (the socket joins again
    //! once it reconnects). Each rejoin of the project channel after the first join starts
    //! one load(), for the changes made while it was away, and so does the first join after
    //! a failed load. A second call while listening does nothing.
    void listen();

    //! Merges of the realtime events; listen() feeds them, each event on its own.
    //! A row that does not decode, or a delete without the members it needs, is dropped.
    //! Files, chat messages and records merge by id, versions by file and number.
    void onFile(const Hosted::PostgresChange &change);
    void onVersion(const Hosted::PostgresChange &change);
    //! Keeps only the user's own messages; a known id is replaced in place, a new one is
    //! appended in time order. A final (not streaming) message ends its live frames.
    void onChat(const Hosted::PostgresChange &change);
    //! Activity lines go on top unless already shown; other collections merge by id.
    void onRecord(const Hosted::PostgresChange &change);
    //! An update whose facts is an object replaces the facts whole.
    void onFacts(const Hosted::PostgresChange &change);
    void onUnread(const Hosted::PostgresChange &change);
    //! A reply frame (the broadcast message or its "payload"); an older or equal seq
    //! than the stored frame of the same message is dropped.
    void onFrame(const QJsonObject &message);

    //! The state the snapshot cache keeps of this store: all but the messages still streaming.
    ProjectCache::Snapshot snapshot() const;

    //! Keeps the snapshot when loaded, stops the owned models and ends listening; the
    //! channels are removed from the next event-loop turn on. Safe to call repeatedly.
    void stop();

    // Reads of the record collections and the facts.

    //! The display name of a story owner given as a user id or as a member's name or
    //! short name (any letter case); an unknown owner as it stands.
    QString ownerName(const QString &owner, const QHash<QString, Person> &people) const;
    //! Risks by severity (high, medium, the rest), then title; read once per change of them.
    QList<Risk> risks() const;
    //! Comments, newest first.
    QList<NoteComment> comments() const;
    //! Checklist items by id.
    QList<ChecklistItem> checklist() const;
    //! The test cases of the story \a storyId, by criterion, then id.
    QList<TestCase> testCases(const QString &storyId) const;
    //! Every story's test cases, as testCases() gives them, by story id.
    QHash<QString, QList<TestCase>> testCasesByStory() const;
    //! The test cases of the records \a recordIds, in the order testCases() gives them.
    QList<TestCase> testCasesOf(const QSet<QString> &recordIds) const;
    std::optional<NextMilestone> nextMilestone() const;
    //! The facts key \a key read with T::fromJson; none when missing or unreadable.
    template<typename T>
    std::optional<T> fact(const QString &key) const
    {
        return Json::tryDecode<T>(m_facts.value(key));
    }
    //! The facts key \a key as a list of T; none when missing or when one element is unreadable.
    template<typename T>
    std::optional<QList<T>> factList(const QString &key) const
    {
        const QJsonValue value = m_facts.value(key);
        if (!value.isArray())
            return std::nullopt;
        try {
            return Json::decodeList<T>(value.toArray());
        } catch (const Json::DecodeError &) {
            return std::nullopt;
        }
    }
    //! True when \a owner is \a me's id, name or short name (names in any letter case).
    static bool isMine(const QString &owner, const std::optional<Person> &me);

Q_SIGNALS:
    // The keyed collections announce the ids of the rows that changed; the new state is
    // read from files(), versions(), chat() and records() at once. A list model turns
    // inserted into beginInsertRows, updated into dataChanged and removed into
    // beginRemoveRows (a reset into a model reset), so a change of one row repaints one row.
    // Nothing is emitted for a change that leaves every row as it was.

    //! By file id; never a reset.
    void filesChanged(const RowChanges &changes);
    //! By the id of the file whose list of versions came, changed or went; never a reset.
    void versionsChanged(const RowChanges &changes);
    //! By message id; an updated message may have moved to its place in time.
    void chatChanged(const RowChanges &changes);
    void liveChanged(const QHash<QString, LiveFrame> &live);
    void activityChanged(const QList<Activity> &activity);
    void factsChanged(const QJsonObject &facts);
    //! By record id within \a collection; one emission per collection changed; never a reset.
    void recordsChanged(const QString &collection, const RowChanges &changes);
    void unreadChanged(int unread);
    void composeChanged(const std::optional<QString> &compose);
    void loadedChanged(bool loaded);
    void errorChanged(const std::optional<QString> &error);
    void joinedChanged(bool joined);
    //! Once per merge, after the signals above: the kinds and rows it changed. A change
    //! made while this is announced is announced next, in an emission of its own.
    void changed(const ProjectChanges &changes);

private:
    //! Holds the changes made while it lives (and while any other Merge lives) for one
    //! changed() when the last of them ends.
    class Merge
    {
    public:
        explicit Merge(ProjectModel &model) : m_model(model) { ++model.m_merging; }
        ~Merge() { m_model.endMerge(); }
        Q_DISABLE_COPY_MOVE(Merge)

    private:
        ProjectModel &m_model;
    };
    //! Announces the changes held once no Merge is open, unless one is being announced.
    void endMerge();
    //! Holds \a kind as changed for the next changed().
    void note(ProjectChanges::Kind kind) { m_changes.kinds |= kind; }

    //! The drafts() as references into the collections, in no order.
    QList<std::pair<const FileRow *, const Version *>> draftRefs(bool forMe) const;
    //! The roles the signed-in member holds here.
    QList<Role> myRoles() const;
    void stopListening();
    void setJoined(bool joined);
    //! Notes the files whose story rows \a changes may have changed, and drops the roadmap.
    void staleStories(const RowChanges &changes);
    //! Notes and announces the changes of files, versions and a record collection.
    void filesNoted(const RowChanges &changes);
    void versionsNoted(const RowChanges &changes);
    void recordsNoted(const QString &collection, const RowChanges &changes);

    Hosted::Client &m_client;
    const Project m_project;
    const QString m_meId;
    const QString m_meShort;
    const QString m_meName;

    Files m_files;
    Versions m_versions;
    //! stories() as last made; none until asked for, or after a change of most files.
    mutable std::optional<QList<StoryRow>> m_stories;
    //! The files changed since m_stories was made.
    mutable QSet<QString> m_staleStories;
    //! risks() as last read; none after a change of the risk records.
    mutable std::optional<QList<Risk>> m_risks;
    //! roadmap() as last made, with the day it was made for.
    mutable std::optional<std::pair<QString, ReleaseRoadmap>> m_roadmap;
    QList<ChatMessage> m_chat;
    QHash<QString, LiveFrame> m_live;
    QList<Activity> m_activity;
    QJsonObject m_facts;
    Records m_records;
    int m_unread = 0;
    std::optional<QString> m_compose;
    bool m_loaded = false;
    std::optional<QString> m_error;
    bool m_joined = false;

    QList<QPointer<Hosted::RealtimeChannel>> m_channels;
    QList<QMetaObject::Connection> m_connections;

    ProjectConnectors *m_connectors;
    ProjectCoding *m_coding;
    PendingWrites *m_pending = nullptr;

    //! What the merges still open changed.
    ProjectChanges m_changes;
    int m_merging = 0;
    bool m_announcing = false;
};
