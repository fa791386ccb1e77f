/*
 * Decides from a message, its live frame and the current time whether a reply is still being
 * written and how it is split into groups. The age limit is applied in one helper that working(),
 * busy() and nextDeadline() share, so they agree on when a message runs out. Nothing is stored;
 * callers pass in the time.
 */
#include "core/chat/reply_rules.h"

#include "core/text/when.h"

namespace {

bool running(const ChatMessage &message, const QDateTime &now)
{
    // With the limit at 900, an age of 899 seconds still counts and 900 does not; a time ahead of
    // now gives a negative age and counts.
    return message.streaming && When::parse(message.at).secsTo(now) < ReplyRules::runningLimitSeconds;
}

QDateTime deadline(const ChatMessage &message)
{
    return When::parse(message.at).addSecs(ReplyRules::runningLimitSeconds);
}

QList<ReplyBlock> fromStepsAndText(const std::optional<QStringList> &steps, const QString &text)
{
    QList<ReplyBlock> blocks;
    for (const QString &step : steps.value_or(QStringList()))
        blocks.append({QStringLiteral("step"), step});
    // Added even when empty, since groups() drops blank text.
    blocks.append({QStringLiteral("text"), text});
    return blocks;
}

} // namespace

namespace ReplyRules {

bool working(const ChatMessage &message, const std::optional<LiveFrame> &live, const QDateTime &now)
{
    // Only here does the live frame's done end a reply early; busy() goes by the stored message
    // alone.
    return running(message, now) && !(live && live->done.value_or(false));
}

QList<Group> groups(const ChatMessage &message, const std::optional<LiveFrame> &live)
{
    QList<ReplyBlock> blocks;
    // Once streaming ends, the live frame is ignored even if it is still passed in.
    if (message.streaming && live)
        blocks = live->blocks ? *live->blocks : fromStepsAndText(live->steps, live->text);
    else if (message.blocks && !message.blocks->isEmpty())
        blocks = *message.blocks;
    else
        blocks = fromStepsAndText(message.steps, message.text);

    QList<Group> result;
    for (const ReplyBlock &block : std::as_const(blocks)) {
        if (block.k == QLatin1String("step")) {
            // Looks at the last group made, not the last block: step, blank text, step gives one
            // group of two steps.
            if (result.isEmpty() || result.constLast().kind != Group::Kind::steps)
                result.append({Group::Kind::steps, {}, {}});
            result.last().steps.append(block.t);
            continue;
        }
        const QString text = block.t.trimmed();
        if (!text.isEmpty())
            result.append({Group::Kind::text, {}, text});
    }
    return result;
}

bool busy(const QList<ChatMessage> &chat, const QDateTime &now)
{
    return std::any_of(chat.cbegin(), chat.cend(), [&](const ChatMessage &message) { return running(message, now); });
}

std::optional<QDateTime> nextDeadline(const QList<ChatMessage> &chat, const QDateTime &now)
{
    std::optional<QDateTime> first;
    for (const ChatMessage &message : chat) {
        // Keeps the earliest: messages of 12:00 and 12:05, both running, give 12:15.
        if (running(message, now) && (!first || deadline(message) < *first))
            first = deadline(message);
    }
    return first;
}

} // namespace ReplyRules
