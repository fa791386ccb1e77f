/*
 * Turns chat records from JSON into value types, and reply blocks back into JSON. A fromJson here
 * wraps its input in Json::Fields and pulls the keys by name; nested records are reached through
 * the list readers of Fields, which call the element type's own fromJson. A stored message
 * forgives broken lists, whereas a live frame or an activity throws DecodeError at the first bad
 * field.
 */
#include "core/rows/chat_rows.h"

#include "core/rows/json_fields.h"

namespace {

//! What \a read returns, or no value when it throws DecodeError.
template<typename Read>
auto lenient(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

ReplyBlock ReplyBlock::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "block");
    return ReplyBlock{f.text("k"), f.text("t")};
}

QJsonObject ReplyBlock::toJson() const
{
    return QJsonObject{{QStringLiteral("k"), k}, {QStringLiteral("t"), t}};
}

ChatCard::DraftRef ChatCard::DraftRef::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "draft");
    DraftRef draft;
    draft.fileId = f.text("fileId");
    draft.path = f.text("path");
    draft.v = f.optionalInteger("v");
    draft.kind = f.text("kind");
    return draft;
}

ChatCard ChatCard::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "card");
    const std::optional<QString> type = f.optionalText("type");
    // An optional without a value equals no text, so a card whose "type" is absent or null fails
    // these comparisons and ends as Other.
    if (type == QLatin1String("drafts"))
        return {Drafts{f.lenientList<DraftRef>("files").value_or(QList<DraftRef>())}};
    if (type == QLatin1String("choices"))
        return {Choices{f.lenientTexts("options").value_or(QStringList())}};
    if (type == QLatin1String("upload")) {
        // The missing id is caught here because an exception leaving this function would make
        // lenientList() give up the message's whole card list, not just this card.
        if (const auto uploadId = lenient([&f] { return f.text("uploadId"); }))
            return {Upload{*uploadId}};
    }
    return {Other{}};
}

ChatMessage::Attachment ChatMessage::Attachment::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "attachment");
    return Attachment{f.text("uploadId")};
}

ChatMessage ChatMessage::fromJson(const Json::Source &source)
{
    const Json::Fields f(source, "chat_messages");
    ChatMessage message;
    message.id = f.text("id");
    message.ownerId = f.text("owner_id");
    message.role = f.text("role");
    // The fallback covers an absent or null text only; a number here still fails the message.
    message.text = f.text("text", QString());
    message.steps = f.lenientTexts("steps");
    message.blocks = f.lenientList<ReplyBlock>("blocks");
    message.cards = f.lenientList<ChatCard>("cards");
    // One unreadable attachment leaves the list without a value, so the message then keeps no
    // upload ids, not even the good ones.
    const auto attachments = f.lenientList<Attachment>("attachments");
    for (const Attachment &attachment : attachments.value_or(QList<Attachment>()))
        message.attachments.append(attachment.uploadId);
    message.streaming = f.boolean("streaming", false);
    message.at = f.text("at");
    return message;
}

LiveFrame LiveFrame::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "reply frame");
    LiveFrame frame;
    frame.id = f.text("id");
    frame.seq = f.integer("seq");
    frame.text = f.text("text");
    // An absent list stays without a value, which differs from an empty list; a mistyped one
    // throws.
    frame.steps = f.optionalTexts("steps");
    frame.blocks = f.optionalList<ReplyBlock>("blocks");
    frame.done = f.optionalBoolean("done");
    return frame;
}

Activity Activity::fromJson(const QJsonValue &value)
{
    const Json::Fields f(value, "activity");
    Activity activity;
    activity.id = f.text("id");
    activity.who = f.text("who");
    activity.text = f.text("text");
    activity.at = f.number("at");
    activity.fileId = f.optionalText("fileId");
    return activity;
}
