/*
 * Turns socket messages into bytes and back, as JSON text or as a compact binary layout. A binary
 * frame is a kind byte, one length byte per field, an encoding byte, the fields back to back, then
 * a payload that runs to the end of the frame. Both decoders check the whole frame before they
 * return, so a caller gets a complete value or none. No state is kept between calls.
 */
#include "platform/hosted/phoenix_frame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace Hosted::Phoenix {

namespace {

QJsonValue refValue(const std::optional<QString> &ref)
{
    return ref ? QJsonValue(*ref) : QJsonValue(QJsonValue::Null);
}

// Null clears the reference and a string sets it. Any other JSON type returns false and leaves it
// as it was.
bool readRef(const QJsonValue &value, std::optional<QString> &ref)
{
    if (value.isNull()) {
        ref.reset();
        return true;
    }
    if (!value.isString())
        return false;
    ref = value.toString();
    return true;
}

// Binary fields: each length is one byte, so every field holds at most 255 bytes.
class Reader
{
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    bool byte(quint8 &out)
    {
        if (m_pos >= m_data.size())
            return false;
        out = quint8(m_data[m_pos++]);
        return true;
    }
    bool bytes(qsizetype length, QByteArray &out)
    {
        // Comparing with what is left, rather than adding to m_pos first, keeps sliced() within
        // the view. A length of 0 succeeds even at the end of the data.
        if (length > m_data.size() - m_pos)
            return false;
        out = m_data.sliced(m_pos, length).toByteArray();
        m_pos += length;
        return true;
    }
    QByteArray rest() const { return m_data.sliced(m_pos).toByteArray(); }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

bool validUtf8(const QByteArray &bytes)
{
    // fromUtf8() puts a replacement character in place of malformed bytes, so these no longer
    // match after the way back.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

QByteArray encodeText(const Message &message)
{
    const QJsonArray array{refValue(message.joinRef), refValue(message.ref), message.topic,
                           message.event, message.payload};
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<Message> decodeText(QByteArrayView frame)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(frame.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // Elements after the fifth are ignored.
    if (array.size() < 5)
        return std::nullopt;
    Message message;
    if (!readRef(array[0], message.joinRef) || !readRef(array[1], message.ref)
        || !array[2].isString() || !array[3].isString() || !array[4].isObject())
        return std::nullopt;
    message.topic = array[2].toString();
    message.event = array[3].toString();
    message.payload = array[4].toObject();
    return message;
}

QByteArray encodeBinary(char kind, const BinaryBroadcast &broadcast)
{
    const bool push = kind == KindBroadcastPush;
    const QByteArray joinRef = broadcast.joinRef.value_or(QString()).toUtf8();
    const QByteArray ref = broadcast.ref.value_or(QString()).toUtf8();
    const QByteArray topic = broadcast.topic.toUtf8();
    const QByteArray event = broadcast.event.toUtf8();
    QList<QByteArray> fields;
    if (push)
        fields << joinRef << ref;
    fields << topic << event << broadcast.meta;
    QByteArray frame;
    frame.append(kind);
    for (const QByteArray &field : fields) {
        // The limit counts UTF-8 bytes, not characters: 128 times "é" is 256 bytes and gives an
        // empty frame.
        if (field.size() > 255)
            return {};
        frame.append(char(quint8(field.size())));
    }
    // With kind 4, topic "a", event "bc", no meta and JSON payload {}, the frame is 4, 1, 2, 0, 1,
    // then "abc{}".
    frame.append(char(broadcast.json ? 1 : 0));
    for (const QByteArray &field : fields)
        frame.append(field);
    frame.append(broadcast.payload);
    return frame;
}

std::optional<BinaryBroadcast> decodeBinary(QByteArrayView frame, char *kindOut)
{
    Reader reader(frame);
    quint8 kind = 0;
    if (!reader.byte(kind) || (kind != KindBroadcastPush && kind != KindBroadcast))
        return std::nullopt;
    const bool push = kind == KindBroadcastPush;
    quint8 lengths[5] = {};
    const int count = push ? 5 : 3;
    for (int i = 0; i < count; ++i) {
        if (!reader.byte(lengths[i]))
            return std::nullopt;
    }
    quint8 encoding = 0;
    if (!reader.byte(encoding) || encoding > 1)
        return std::nullopt;
    QByteArray fields[5];
    for (int i = 0; i < count; ++i) {
        if (!reader.bytes(lengths[i], fields[i]) || !validUtf8(fields[i]))
            return std::nullopt;
    }
    BinaryBroadcast broadcast;
    int next = 0;
    if (push) {
        for (std::optional<QString> *ref : {&broadcast.joinRef, &broadcast.ref}) {
            // A zero length reads as no reference, the reverse of value_or() in encodeBinary(). A
            // reference set to an empty string therefore comes back without a value.
            if (!fields[next].isEmpty())
                *ref = QString::fromUtf8(fields[next]);
            ++next;
        }
    }
    broadcast.topic = QString::fromUtf8(fields[next++]);
    broadcast.event = QString::fromUtf8(fields[next++]);
    broadcast.meta = fields[next];
    broadcast.json = encoding == 1;
    broadcast.payload = reader.rest();
    // The parse is a check; the payload stays as the bytes received. An empty payload passes even
    // when marked as JSON.
    if (broadcast.json && !broadcast.payload.isEmpty()) {
        QJsonParseError error;
        QJsonDocument::fromJson(broadcast.payload, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
    }
    // Written on success alone, so a rejected frame leaves the caller's variable unchanged.
    if (kindOut)
        *kindOut = char(kind);
    return broadcast;
}

} // namespace Hosted::Phoenix
