/*
 * Turns what the inbox learns into notices for the user: one path compares a load's drafts with
 * the keys already seen, the other follows chat messages from streaming to finished. Nothing is
 * kept here between calls, so the caller has to hand back the seen set that announce returned and
 * pass the same writing set to each watchReply. Both paths end in a Notice whose info map tells a
 * draft from a chat reply.
 */
#include "core/overview/inbox_notices.h"

#include "core/account/initials.h"
#include "platform/hosted/realtime_channel.h"

#include <algorithm>

namespace InboxNotices {

namespace {

constexpr int replyLineLength = 180;

QVariantMap info(const QString &projectId, const QString &fileId, bool chat)
{
    return {{QStringLiteral("projectId"), projectId}, {QStringLiteral("fileId"), fileId}, {QStringLiteral("chat"), chat}};
}

std::optional<QString> text(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

bool streaming(const QJsonObject &row)
{
    // Only the JSON value true counts; an absent column or the string "true" reads as not
    // streaming.
    return row.value(QStringLiteral("streaming")) == QJsonValue(true);
}

Notice replyNotice(const QString &projectId, const QString &reply, const QList<Project> &projects)
{
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [&](const Project &candidate) { return candidate.id == projectId; });
    const QString name = project != projects.cend() ? project->name : Inbox::tr("your project");
    QString line;
    for (QStringView piece : QStringView(reply).split(QLatin1Char('\n'))) {
        // A CRLF line ending leaves its CR behind; it is no text of the line.
        if (piece.endsWith(QLatin1Char('\r')))
            piece.chop(1);
        // The first non-empty line stands for the whole reply: "\r\n\nDone.\nMore" gives "Done.".
        // A reply without such a line gets the fixed sentence below.
        if (!piece.isEmpty()) {
            line = piece.toString();
            break;
        }
    }
    const QString body = line.isEmpty() ? Inbox::tr("Your answer is ready.") : People::leading(line, replyLineLength);
    return {Inbox::tr("Vantoly replied in %1").arg(name), body, info(projectId, QString(), true)};
}

} // namespace

QString key(const Inbox::Draft &draft)
{
    return draft.id() + QLatin1Char('@') + QString::number(draft.v);
}

Notice draftNotice(const Inbox::Draft &draft)
{
    const QString body = draft.note.isEmpty()
                             ? Inbox::tr("%1 drafted it in %2.").arg(draft.author, draft.project.name)
                             : Inbox::tr("%1 drafted it in %2: %3").arg(draft.author, draft.project.name, draft.note);
    return {Inbox::tr("%1 v%2 needs you").arg(draft.name).arg(draft.v), body, info(draft.project.id, draft.fileId, false)};
}

Announcement announce(const std::optional<QSet<QString>> &seen, const QList<Inbox::Draft> &drafts, bool projectsLoaded)
{
    if (!projectsLoaded)
        return {{}, seen};
    Announcement result;
    QSet<QString> keys;
    for (const Inbox::Draft &draft : drafts) {
        const QString draftKey = key(draft);
        // With v2 seen, the same file's draft at v3 has a key outside the set and is announced.
        // Without a seen set the keys are still collected, so the next load has something to
        // compare with.
        if (seen && !seen->contains(draftKey))
            result.notices.append(draftNotice(draft));
        keys.insert(draftKey);
    }
    // Replaces the old set instead of adding to it: a draft that leaves the list and returns in a
    // later load is announced again.
    result.seen = keys;
    return result;
}

std::optional<Notice> watchReply(QSet<QString> &writing, const Hosted::PostgresChange &change,
                                 const QList<Project> &projects)
{
    const QJsonObject &row = change.record;
    const std::optional<QString> id = text(row, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    if (change.type == Hosted::PostgresChange::Type::Insert) {
        if (streaming(row))
            writing.insert(*id);
        return std::nullopt;
    }
    if (change.type != Hosted::PostgresChange::Type::Update || text(row, QStringLiteral("role")) != QLatin1String("assistant"))
        return std::nullopt;
    if (streaming(row)) {
        writing.insert(*id);
        return std::nullopt;
    }
    // Finding the id proves the reply was seen streaming, and removing it keeps a further finished
    // update from announcing it twice.
    if (!writing.remove(*id))
        return std::nullopt;
    const std::optional<QString> projectId = text(row, QStringLiteral("project_id"));
    if (!projectId)
        return std::nullopt;
    return replyNotice(*projectId, text(row, QStringLiteral("text")).value_or(QString()), projects);
}

} // namespace InboxNotices
