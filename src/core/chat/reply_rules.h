#pragma once

#include "core/rows/chat_rows.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

//! How the chat reads its messages: the groups a reply is drawn in and whether the
//! agent is still writing.
namespace ReplyRules {

//! A reply stops counting as written after this many seconds, streaming or not.
constexpr qint64 runningLimitSeconds = 900;

//! A run of step lines, or one trimmed text block (never empty).
struct Group
{
    enum class Kind { steps, text };
    Kind kind = Kind::text;
    QStringList steps;
    QString text;

    friend bool operator==(const Group &, const Group &) = default;
};

//! True while \a message streams, its time is less than the limit before \a now (a
//! future time counts, an unreadable one does not) and \a live has not said done.
bool working(const ChatMessage &message, const std::optional<LiveFrame> &live, const QDateTime &now);

//! The reply's groups: from the live frame while the message streams and one is there,
//! else from the stored blocks, else from the stored steps and text. Consecutive steps
//! share a group; blank text blocks are dropped without ending a run of steps.
QList<Group> groups(const ChatMessage &message, const std::optional<LiveFrame> &live);

//! True when some message of \a chat streams and is younger than the limit at \a now.
bool busy(const QList<ChatMessage> &chat, const QDateTime &now);

//! The first moment after \a now at which a message of \a chat that streams stops
//! counting as written for its age; none while no message would.
std::optional<QDateTime> nextDeadline(const QList<ChatMessage> &chat, const QDateTime &now);

} // namespace ReplyRules
