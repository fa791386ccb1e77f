#pragma once

#include "core/overview/inbox.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Hosted {
struct PostgresChange;
}

//! What the inbox tells a user who is not looking: new drafts and finished agent replies.
namespace InboxNotices {

//! One notification; its info holds "projectId" and "fileId" (strings) and "chat" (bool).
struct Notice
{
    QString title;
    QString body;
    QVariantMap info;

    friend bool operator==(const Notice &, const Notice &) = default;
};

//! "<project id>/<file id>@<v>": a new version of a listed draft has a new key.
QString key(const Inbox::Draft &draft);
Notice draftNotice(const Inbox::Draft &draft);

//! The outcome of one successful load for the announcement.
struct Announcement
{
    QList<Notice> notices;
    std::optional<QSet<QString>> seen;
};

//! The drafts of \a drafts whose keys are not in \a seen, and the keys of \a drafts as the
//! new seen set. Nothing is announced while \a seen is none (the first load after a start)
//! and, until \a projectsLoaded, seen stays as it is: a load that ran before the account's
//! projects arrived listed nothing and says nothing about what the user has seen.
Announcement announce(const std::optional<QSet<QString>> &seen, const QList<Inbox::Draft> &drafts, bool projectsLoaded);

//! Follows one change of the user's chat messages: an assistant message seen streaming
//! joins \a writing, and its first update without streaming leaves it and gives the
//! "replied" notice. A reply never seen streaming is not announced. Columns of another
//! JSON type count as absent.
std::optional<Notice> watchReply(QSet<QString> &writing, const Hosted::PostgresChange &change,
                                 const QList<Project> &projects);

} // namespace InboxNotices
