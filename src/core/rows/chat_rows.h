#pragma once

#include "core/rows/json_fields.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

//! One block of an agent reply.
struct ReplyBlock
{
    QString k; //!< "step" or "text"
    QString t;

    static ReplyBlock fromJson(const QJsonValue &value);
    //! {"k": …, "t": …}
    QJsonObject toJson() const;

    friend bool operator==(const ReplyBlock &, const ReplyBlock &) = default;
};

//! An interactive card of an agent reply, chosen by its "type" text.
struct ChatCard
{
    //! One drafted document named by a drafts card.
    struct DraftRef
    {
        QString fileId;
        QString path;
        std::optional<qint64> v;
        QString kind;

        static DraftRef fromJson(const QJsonValue &value);

        friend bool operator==(const DraftRef &, const DraftRef &) = default;
    };

    struct Drafts
    {
        QList<DraftRef> files;
        friend bool operator==(const Drafts &, const Drafts &) = default;
    };
    struct Choices
    {
        QStringList options;
        friend bool operator==(const Choices &, const Choices &) = default;
    };
    struct Upload
    {
        QString uploadId;
        friend bool operator==(const Upload &, const Upload &) = default;
    };
    //! A card of any other kind.
    struct Other
    {
        friend bool operator==(const Other &, const Other &) = default;
    };

    std::variant<Drafts, Choices, Upload, Other> value = Other{};

    //! Fails only for a value that is not an object or a "type" that is not text; an
    //! unreadable list inside gives an empty one, an unreadable upload id an Other card.
    static ChatCard fromJson(const QJsonValue &value);

    friend bool operator==(const ChatCard &, const ChatCard &) = default;
};

//! One row of `chat_messages`.
//!
//! Its optional lists read leniently: one that cannot be read as a whole has no value
//! (attachments: is empty) and the message still decodes.
struct ChatMessage
{
    //! One attached file as stored in the row; the message keeps only its id.
    struct Attachment
    {
        QString uploadId;
        static Attachment fromJson(const QJsonValue &value);
    };

    QString id;
    QString ownerId;
    QString role; //!< "user" or "assistant"
    QString text;
    std::optional<QStringList> steps;
    std::optional<QList<ReplyBlock>> blocks;
    std::optional<QList<ChatCard>> cards;
    QStringList attachments; //!< upload ids, in order
    bool streaming = false;
    QString at;

    static ChatMessage fromJson(const Json::Source &source);

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;
};

//! One frame of an agent reply while it streams; reads strictly.
struct LiveFrame
{
    QString id; //!< the assistant message's id
    qint64 seq = 0;
    QString text;
    std::optional<QStringList> steps;
    std::optional<QList<ReplyBlock>> blocks;
    std::optional<bool> done;

    static LiveFrame fromJson(const QJsonValue &value);

    friend bool operator==(const LiveFrame &, const LiveFrame &) = default;
};

//! One line of a project's activity feed; reads strictly.
struct Activity
{
    QString id;
    QString who;
    QString text;
    double at = 0; //!< milliseconds since 1970
    std::optional<QString> fileId;

    static Activity fromJson(const QJsonValue &value);

    friend bool operator==(const Activity &, const Activity &) = default;
};
