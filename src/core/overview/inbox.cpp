/*
 * Collects the draft versions of markdown files that the signed-in user may approve, and keeps
 * that list, the badge and the desktop notices up to date. start() ties it to an account and a
 * realtime channel; their signals go through refresh(), whose timer runs load(). That queries
 * versions and files, filters them with waitingDrafts(), posts notices and publishes the result.
 * approve() writes one approval and then asks for another load. Since load() and approve() are
 * coroutines, m_session and m_loads tell them after a wait whether their result still counts.
 */
#include "core/overview/inbox.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/rows/json_fields.h"
#include "core/account/roles.h"
#include "core/backend/writes.h"
#include "core/overview/inbox_notices.h"
#include "platform/desktop/launcher_badge.h"
#include "platform/desktop/notifier.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"

#include <QGuiApplication>

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <tuple>
#include <utility>

using Hosted::Query;

namespace {

//! A `file_versions` row as the inbox selects it.
struct DraftRow
{
    QString project_id;
    QString file_id;
    qint64 v = 0;
    QString note;
    QString author;
    QString content;

    static DraftRow fromJson(const QJsonValue &value)
    {
        const Json::Fields fields(value, "draft version");
        // Filled by position, so the order here must follow the order in which the fields are
        // declared.
        return {fields.text("project_id"), fields.text("file_id"), fields.integer("v"),
                fields.text("note"),       fields.text("author"),  fields.text("content")};
    }
};

//! A `files` row as the inbox selects it.
struct FileBits
{
    QString project_id;
    QString id;
    QString name;
    std::optional<QString> doc_role;

    static FileBits fromJson(const QJsonValue &value)
    {
        const Json::Fields fields(value, "file");
        return {fields.text("project_id"), fields.text("id"), fields.text("name"), fields.optionalText("doc_role")};
    }
};

QString fileKey(const QString &projectId, const QString &fileId)
{
    return projectId + QLatin1Char('/') + fileId;
}

//! Canonically composed and compared by code point, so letter case counts and no
//! locale takes part.
QList<uint> scalarKey(const QString &text)
{
    // QString itself compares UTF-16 units, hence the code points. "Zebra" sorts before "apple",
    // as Z is 90 and a is 97, and an accented letter matches its decomposed spelling.
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

//! The newest draft of every markdown file that \a meId may approve, by project name
//! and file name; \a versions come highest version first.
QList<Inbox::Draft> waitingDrafts(const QList<DraftRow> &versions, const QList<FileBits> &files,
                                  const QList<Project> &projects, const QString &meId)
{
    QHash<QString, FileBits> fileByKey;
    for (const FileBits &file : files) {
        const QString key = fileKey(file.project_id, file.id);
        if (!fileByKey.contains(key))
            fileByKey.insert(key, file);
    }

    QSet<QString> taken;
    QList<Inbox::Draft> drafts;
    for (const DraftRow &version : versions) {
        const QString key = fileKey(version.project_id, version.file_id);
        // Only the newest draft of a file counts, even when it is left out below.
        if (taken.contains(key))
            continue;
        // Marked before the checks below: if version 5 is blank, version 4 of the same file is
        // skipped above and the file is not listed at all.
        taken.insert(key);
        if (version.content.trimmed().isEmpty())
            continue;
        const auto file = fileByKey.constFind(key);
        // The files query asks for markdown only, so drafts of other kinds find no entry and drop
        // out here.
        if (file == fileByKey.cend())
            continue;
        const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                          [&](const Project &candidate) { return candidate.id == version.project_id; });
        if (project == projects.cend())
            continue;
        const std::optional<Member> me = project->member(meId);
        // Someone who is not a member of the project, or whose roles do not allow approving this
        // file's role, does not see the draft.
        if (!me || !canApprove(me->roles, file->doc_role))
            continue;
        drafts.append({*project, version.file_id, file->name, version.v, version.author, version.note});
    }

    struct Keyed
    {
        QList<uint> project;
        QList<uint> name;
        Inbox::Draft draft;
    };
    QList<Keyed> keyed;
    keyed.reserve(drafts.size());
    // The sort keys are worked out once per draft. A braced list is evaluated from left to right,
    // so both names are read before the draft is moved away.
    for (Inbox::Draft &draft : drafts)
        keyed.append({scalarKey(draft.project.name), scalarKey(draft.name), std::move(draft)});
    // Stable, so files with equal project and file names keep the order in which their versions
    // came.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return std::tie(a.project, a.name) < std::tie(b.project, b.name);
    });
    QList<Inbox::Draft> sorted;
    sorted.reserve(keyed.size());
    for (Keyed &entry : keyed)
        sorted.append(std::move(entry.draft));
    return sorted;
}

} // namespace

QString Inbox::Draft::id() const
{
    return fileKey(project.id, fileId);
}

Inbox::Inbox(QObject *parent)
    : QObject(parent)
{
    // refresh() restarts this single shot: calls that come before it fires merge into one load,
    // and the delay of the last call counts.
    m_refreshing.setSingleShot(true);
    connect(&m_refreshing, &QTimer::timeout, this, [this] { load(); });
}

Inbox::~Inbox()
{
    leaveChannel();
}

void Inbox::setOutlets(Outlets outlets)
{
    // Filled in here so that post() can call inFront without testing it.
    if (!outlets.inFront)
        outlets.inFront = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    m_outlets = std::move(outlets);
}

Hosted::RealtimeChannel *Inbox::channel() const
{
    return m_channel;
}

void Inbox::start(Account &account)
{
    // Ends an earlier session first, so its connections, channel and running loads cannot mix with
    // the new one.
    stop();
    m_account = &account;
    m_started = true;
    m_seen.reset();
    if (m_outlets.notifier)
        m_outlets.notifier->askCapabilities();
    // At sign-in the projects come a moment later: one load then serves both.
    if (account.loaded())
        refresh(std::chrono::milliseconds::zero());
    m_accountLoaded = connect(&account, &Account::loadedChanged, this, [this](bool loaded) {
        if (loaded)
            refresh(std::chrono::milliseconds::zero());
    });

    Hosted::RealtimeClient &realtime = account.client().realtime();
    m_realtime = &realtime;
    const QString meId = account.meId();
    const QString name = QStringLiteral("mac:inbox:") + meId;
    // A channel of this name that an earlier stop() left may still wait for its removal.
    for (Hosted::RealtimeChannel *old : realtime.channels()) {
        if (old->name() == name)
            realtime.removeChannel(old);
    }
    Hosted::RealtimeChannel *channel = realtime.channel(name);
    const QString all = QStringLiteral("*");
    // Both listeners share one signal, and the numbers returned here tell their changes apart. The
    // chat listener is narrowed to the user's own messages; the versions listener has no filter,
    // as load() decides what matters.
    const int versions = channel->onPostgresChange({QStringLiteral("file_versions"), all, QString()});
    const int chat = channel->onPostgresChange({QStringLiteral("chat_messages"), all, QStringLiteral("owner_id=eq.") + meId});
    m_channel = channel;
    m_listening = connect(channel, &Hosted::RealtimeChannel::postgresChanged, this,
                          [this, versions, chat](int listener, const Hosted::PostgresChange &change) {
                              if (listener == versions) {
                                  refresh(reloadAfterChange);
                              } else if (listener == chat) {
                                  const QList<Project> projects = m_account ? m_account->projects() : QList<Project>();
                                  if (const auto notice = InboxNotices::watchReply(m_writing, change, projects))
                                      post(notice->title, notice->body, notice->info);
                              }
                          });
    // The channel is a parameter and not a capture: parameters are copied into the coroutine,
    // while captures would die with this temporary lambda at the first suspension.
    [](QPointer<Hosted::RealtimeChannel> joining) -> QCoro::Task<> {
        try {
            co_await joining->subscribe();
        } catch (const std::exception &) {
            // Nothing retries: the changes simply stay away until the next start.
        }
    }(channel);
}

void Inbox::stop()
{
    // Makes loads and approvals still under way out of date. A timer that is already running may
    // fire, but load() returns at once because m_started is false.
    ++m_session;
    m_started = false;
    disconnect(m_accountLoaded);
    leaveChannel();
    setDrafts({});
}

void Inbox::leaveChannel()
{
    disconnect(m_listening);
    Hosted::RealtimeChannel *channel = std::exchange(m_channel, nullptr);
    if (channel && m_realtime) {
        // Later, and not awaited: a stop() may come from inside the channel's own signal.
        Hosted::RealtimeClient *realtime = m_realtime;
        // The client is the context object, not this, so the removal also happens after the
        // destructor has called here, and is dropped if the client goes first. The QPointer covers
        // a channel destroyed in the meantime.
        QTimer::singleShot(0, realtime, [realtime, leaving = QPointer(channel)] {
            if (leaving)
                realtime->removeChannel(leaving);
        });
    }
}

void Inbox::refresh(std::chrono::milliseconds after)
{
    m_refreshing.start(after);
}

QCoro::Task<> Inbox::load()
{
    QPointer self(this);
    const QPointer<Account> account = m_account;
    if (!m_started || !account || account->phase() != Account::Phase::signedIn)
        co_return;
    const quint64 session = m_session;
    const quint64 number = ++m_loads;
    const QString meId = account->meId();
    // Asked after each wait: false once the Inbox is gone, the session has changed, a later load
    // has begun or the account is gone or has another user. self is tested first because the
    // members behind it need a living object.
    const auto current = [&] {
        return self && session == m_session && number == m_loads && account && account->meId() == meId;
    };

    QList<Draft> drafts;
    bool projectsLoaded = false;
    try {
        const QJsonArray versionRows = co_await account->client().execute(
            Query(QStringLiteral("file_versions"))
                .select(QStringLiteral("project_id, file_id, v, note, author, content"))
                .eq(QStringLiteral("status"), QStringLiteral("draft"))
                .order(QStringLiteral("v"), Query::Direction::Descending));
        if (!current())
            co_return;
        const QList<DraftRow> versions = Json::decodeList<DraftRow>(versionRows);
        QStringList projectIds;
        for (const DraftRow &version : versions) {
            if (!projectIds.contains(version.project_id))
                projectIds.append(version.project_id);
        }
        QList<FileBits> files;
        // Without drafts there is nothing to look up; the empty list still goes through the steps
        // below, so old entries and the badge count are cleared.
        if (!projectIds.isEmpty()) {
            const QJsonArray fileRows = co_await account->client().execute(
                Query(QStringLiteral("files"))
                    .select(QStringLiteral("project_id, id, name, doc_role"))
                    .in(QStringLiteral("project_id"), projectIds)
                    .eq(QStringLiteral("kind"), QStringLiteral("markdown")));
            if (!current())
                co_return;
            files = Json::decodeList<FileBits>(fileRows);
        }
        drafts = waitingDrafts(versions, files, account->projects(), meId);
        projectsLoaded = account->loaded();
    } catch (const std::exception &error) {
        // A failure of an outdated load stays silent, and the drafts already listed are left as
        // they are.
        if (current())
            setError(errorMessage(error));
        co_return;
    }
    // Compares with what earlier loads left in m_seen, which is replaced just below; start()
    // clears it, so each session begins afresh.
    const InboxNotices::Announcement announcement = InboxNotices::announce(m_seen, drafts, projectsLoaded);
    for (const InboxNotices::Notice &notice : announcement.notices)
        post(notice.title, notice.body, notice.info);
    m_seen = announcement.seen;
    setDrafts(drafts);
    setError(std::nullopt);
    if (m_outlets.badge)
        m_outlets.badge->setCount(int(drafts.size()));
}

void Inbox::post(const QString &title, const QString &body, const QVariantMap &info) const
{
    // Nothing is posted while the application is in front.
    if (m_outlets.notifier && !m_outlets.inFront())
        m_outlets.notifier->post(title, body, info);
}

// The draft comes by value, as it is still needed after the wait, when the list it was taken from
// may have changed.
QCoro::Task<> Inbox::approve(Draft draft)
{
    QPointer self(this);
    const QPointer<Account> account = m_account;
    const QString id = draft.id();
    // The id names the file and not the version, so a second approval of the same file is turned
    // away while one is running.
    if (!account || m_approving.contains(id))
        co_return;
    const quint64 session = m_session;
    setApproving(m_approving + QSet<QString>{id});
    const std::optional<Person> me = account->me();
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    const QString who = me ? me->first() : QString();

    std::optional<QString> failure;
    try {
        co_await Writes::approve(draft.project.id, draft.fileId, draft.name, draft.v, who);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self)
        co_return;
    // After a stop() or restart the outcome no longer touches the list or the error, but the id is
    // still released below.
    if (session == m_session) {
        if (failure) {
            setError(failure);
        } else {
            // A newer version of the same file listed meanwhile still waits.
            QList<Draft> left = m_drafts;
            left.removeIf([&](const Draft &listed) { return listed.id() == id && listed.v == draft.v; });
            setDrafts(left);
            refresh(reloadAfterApproval);
        }
    }
    // Starts from the current set, not the one from before the wait, since other approvals may
    // have begun or ended in between.
    QSet<QString> approving = m_approving;
    approving.remove(id);
    setApproving(approving);
}

void Inbox::setDrafts(const QList<Draft> &drafts)
{
    // The signal is sent only for a real difference, so a reload that finds the same drafts does
    // not disturb listeners.
    if (m_drafts == drafts)
        return;
    m_drafts = drafts;
    Q_EMIT draftsChanged(m_drafts);
}

void Inbox::setApproving(const QSet<QString> &approving)
{
    if (m_approving == approving)
        return;
    m_approving = approving;
    Q_EMIT approvingChanged(m_approving);
}

void Inbox::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged(m_error);
}
