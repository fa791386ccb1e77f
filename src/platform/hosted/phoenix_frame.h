#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

//! The frames of the realtime socket (Phoenix serializer version 2.0.0).
namespace Hosted::Phoenix {

//! One text frame: [join_ref, ref, topic, event, payload].
struct Message {
    std::optional<QString> joinRef;
    std::optional<QString> ref;
    QString topic;
    QString event;
    QJsonObject payload;

    friend bool operator==(const Message &, const Message &) = default;
};

//! A user broadcast in binary form: kind 3 (client push) or kind 4 (server delivery).
struct BinaryBroadcast {
    std::optional<QString> joinRef; //!< kind 3 only
    std::optional<QString> ref;     //!< kind 3 only
    QString topic;
    QString event;
    QByteArray meta;                //!< JSON text or empty
    bool json = true;               //!< payload is JSON text; otherwise raw bytes
    QByteArray payload;

    friend bool operator==(const BinaryBroadcast &, const BinaryBroadcast &) = default;
};

constexpr char KindBroadcastPush = 3;
constexpr char KindBroadcast = 4;

QByteArray encodeText(const Message &message);
//! No value when the frame is not a JSON array of at least five elements of the right types
//! (refs string or null, topic and event strings, payload an object).
std::optional<Message> decodeText(QByteArrayView frame);

//! An empty array when a field is longer than 255 bytes, which the binary form cannot carry.
QByteArray encodeBinary(char kind, const BinaryBroadcast &broadcast);
//! No value when the frame is not a well-formed kind 3 or kind 4 frame.
std::optional<BinaryBroadcast> decodeBinary(QByteArrayView frame, char *kind = nullptr);

} // namespace Hosted::Phoenix
