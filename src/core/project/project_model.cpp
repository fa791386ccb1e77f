#include "core/project/project_model.h"

#include "core/account/roles.h"

#include <algorithm>

namespace {

//! Stores \a value and emits \a signal with it, only when it differs from \a field.
template<typename T, typename Signal>
void assign(ProjectModel *model, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT (model->*signal)(field);
}

//! Lets \a change edit \a field, then emits \a signal: an edit in place always notifies.
template<typename T, typename Signal>
void edit(ProjectModel *model, T &field, const std::function<void(T &)> &change, Signal signal)
{
    change(field);
    Q_EMIT (model->*signal)(field);
}

} // namespace

ProjectModel::ProjectModel(Project project, QString meId, QString meShort, QString meName, QObject *parent)
    : QObject(parent)
    , m_project(std::move(project))
    , m_meId(std::move(meId))
    , m_meShort(std::move(meShort))
    , m_meName(std::move(meName))
    , m_connectors(m_project.id)
    , m_coding(m_project.id)
{
    if (ProjectCache::owner() != m_meId)
        return;
    const auto found = ProjectCache::snapshots().constFind(m_project.id);
    if (found == ProjectCache::snapshots().cend())
        return;
    m_files = found->files;
    m_versions = found->versions;
    m_chat = found->chat;
    m_activity = found->activity;
    m_facts = found->facts;
    m_records = found->records;
    m_unread = found->unread;
    m_loaded = true;
}

ProjectModel::~ProjectModel() = default;

void ProjectModel::setFiles(const Files &files)
{
    assign(this, m_files, files, &ProjectModel::filesChanged);
}

void ProjectModel::changeFiles(const std::function<void(Files &)> &change)
{
    edit(this, m_files, change, &ProjectModel::filesChanged);
}

void ProjectModel::setVersions(const Versions &versions)
{
    assign(this, m_versions, versions, &ProjectModel::versionsChanged);
}

void ProjectModel::changeVersions(const std::function<void(Versions &)> &change)
{
    edit(this, m_versions, change, &ProjectModel::versionsChanged);
}

void ProjectModel::setChat(const QList<ChatMessage> &chat)
{
    assign(this, m_chat, chat, &ProjectModel::chatChanged);
}

void ProjectModel::changeChat(const std::function<void(QList<ChatMessage> &)> &change)
{
    edit(this, m_chat, change, &ProjectModel::chatChanged);
}

void ProjectModel::setLive(const QHash<QString, LiveFrame> &live)
{
    assign(this, m_live, live, &ProjectModel::liveChanged);
}

void ProjectModel::changeLive(const std::function<void(QHash<QString, LiveFrame> &)> &change)
{
    edit(this, m_live, change, &ProjectModel::liveChanged);
}

void ProjectModel::setActivity(const QList<Activity> &activity)
{
    assign(this, m_activity, activity, &ProjectModel::activityChanged);
}

void ProjectModel::changeActivity(const std::function<void(QList<Activity> &)> &change)
{
    edit(this, m_activity, change, &ProjectModel::activityChanged);
}

void ProjectModel::setFacts(const QJsonObject &facts)
{
    assign(this, m_facts, facts, &ProjectModel::factsChanged);
}

void ProjectModel::changeFacts(const std::function<void(QJsonObject &)> &change)
{
    edit(this, m_facts, change, &ProjectModel::factsChanged);
}

void ProjectModel::setRecords(const Records &records)
{
    assign(this, m_records, records, &ProjectModel::recordsChanged);
}

void ProjectModel::changeRecords(const std::function<void(Records &)> &change)
{
    edit(this, m_records, change, &ProjectModel::recordsChanged);
}

void ProjectModel::setUnread(int unread)
{
    assign(this, m_unread, unread, &ProjectModel::unreadChanged);
}

void ProjectModel::setCompose(const std::optional<QString> &compose)
{
    assign(this, m_compose, compose, &ProjectModel::composeChanged);
}

void ProjectModel::setLoaded(bool loaded)
{
    assign(this, m_loaded, loaded, &ProjectModel::loadedChanged);
}

void ProjectModel::setError(const std::optional<QString> &error)
{
    assign(this, m_error, error, &ProjectModel::errorChanged);
}

std::optional<Version> ProjectModel::latest(const QString &fileId) const
{
    const auto found = m_versions.constFind(fileId);
    if (found == m_versions.cend() || found->isEmpty())
        return std::nullopt;
    return found->last();
}

QList<std::pair<const FileRow *, const Version *>> ProjectModel::draftRefs(bool forMe) const
{
    QList<Role> roles;
    if (forMe) {
        if (const std::optional<Member> member = m_project.member(m_meId))
            roles = member->roles;
    }
    QList<std::pair<const FileRow *, const Version *>> found;
    for (const FileRow &file : m_files) {
        const auto versions = m_versions.constFind(file.id);
        if (versions == m_versions.cend() || versions->isEmpty())
            continue;
        const Version &version = versions->last();
        if (version.status != QLatin1String("draft"))
            continue;
        if (file.kind != QLatin1String("markdown") || QStringView(version.content).trimmed().isEmpty())
            continue;
        if (forMe && !canApprove(roles, file.docRole))
            continue;
        found.append({&file, &version});
    }
    return found;
}

QList<std::pair<FileRow, Version>> ProjectModel::drafts(bool forMe) const
{
    // Sorted by reference, then copied once: a project may hold thousands of drafts, and
    // sorting the rows themselves moved each many times through a buffer as large again.
    QList<std::pair<const FileRow *, const Version *>> found = draftRefs(forMe);
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return std::tie(a.second->date, a.first->name) > std::tie(b.second->date, b.first->name);
    });
    QList<std::pair<FileRow, Version>> result;
    result.reserve(found.size());
    for (const auto &[file, version] : found)
        result.append({*file, *version});
    return result;
}

qsizetype ProjectModel::draftCount(bool forMe) const
{
    return draftRefs(forMe).size();
}

void ProjectModel::stop()
{
    if (m_loaded)
        ProjectCache::keep(*this);
    m_connectors.stop();
    m_coding.stop();
    stopListening();
}
