/*
 * Cuts JSON text into raw slices without converting the values, so numbers keep their spelling.
 * members and elements drive a Scanner along one container and copy out each value's text, nested
 * containers whole, decoding just the keys. Where a real parse or print is needed, Qt's JSON
 * classes do it on a value wrapped in a one-element array, because a document's root is an array
 * or object. hasDuplicateKeys makes its own pass with a stack of open containers.
 */
#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

namespace Server::JsonText {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Cursor over borrowed text, which must outlive it. Every step skips leading space first, and no
// step reports an error, as the input is taken to be valid JSON.
class Scanner
{
public:
    explicit Scanner(QByteArrayView text)
        : m_text(text)
    {
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }
    char peek()
    {
        skipSpace();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }
    void expect(char c)
    {
        // A missing character is no error: after the last member there is no comma, and the cursor
        // stays on the closing bracket.
        if (peek() == c)
            ++m_pos;
    }
    QByteArrayView stringToken()
    {
        skipSpace();
        const qsizetype start = m_pos++;
        // A backslash takes the next character with it, so an escaped quote doesn't end the token.
        // That double step may pass the end, hence the qMin below.
        while (m_pos < m_text.size() && m_text[m_pos] != '"')
            m_pos += m_text[m_pos] == '\\' ? 2 : 1;
        ++m_pos;
        return m_text.sliced(start, qMin(m_pos, m_text.size()) - start);
    }
    QByteArrayView value()
    {
        skipSpace();
        const qsizetype start = m_pos;
        int depth = 0;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                stringToken();
                if (depth == 0)
                    break;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // A closing bracket at depth 0 belongs to the container around the value: in
                // `[4.0]` the slice is `4.0` and `]` stays unread.
                if (depth == 0)
                    break;
                if (--depth == 0) {
                    ++m_pos;
                    break;
                }
            } else if (depth == 0 && (c == ',' || isSpace(c))) {
                break;
            }
            ++m_pos;
        }
        return m_text.sliced(start, m_pos - start);
    }
    bool atEnd() { return peek() == '\0'; }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

QString decodeString(QByteArrayView token)
{
    const QJsonDocument doc = QJsonDocument::fromJson('[' + token.toByteArray() + ']');
    return doc.array().at(0).toString();
}

} // namespace

QList<std::pair<QString, QByteArray>> members(QByteArrayView object)
{
    QList<std::pair<QString, QByteArray>> out;
    Scanner s(object);
    if (s.peek() != '{')
        return out;
    s.expect('{');
    while (s.peek() == '"') {
        const QString key = decodeString(s.stringToken());
        s.expect(':');
        out.append({key, s.value().toByteArray()});
        s.expect(',');
    }
    return out;
}

QList<QByteArray> elements(QByteArrayView array)
{
    QList<QByteArray> out;
    Scanner s(array);
    if (s.peek() != '[')
        return out;
    s.expect('[');
    while (s.peek() != ']' && !s.atEnd()) {
        out.append(s.value().toByteArray());
        s.expect(',');
    }
    return out;
}

QByteArray quote(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString compact(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

bool isValid(QByteArrayView text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson('[' + text.toByteArray() + ']', &error);
    // The size check refuses what the wrapping would let through: empty text parses as `[]`, and
    // `1,2` as two elements.
    return error.error == QJsonParseError::NoError && doc.array().size() == 1;
}

bool hasDuplicateKeys(QByteArrayView text)
{
    // The keys seen in each open object or array (an array's stay empty), innermost last.
    QList<QSet<QString>> open;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            open.append(QSet<QString>());
        } else if ((c == '}' || c == ']') && !open.isEmpty()) {
            open.removeLast();
        } else if (c == '"') {
            const qsizetype start = i++;
            while (i < text.size() && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            const QByteArrayView token = text.sliced(start, qMin(i + 1, text.size()) - start);
            qsizetype next = i + 1;
            while (next < text.size() && isSpace(text[next]))
                ++next;
            // Only a string followed by a colon is a key; any other is a value. The loop goes on
            // from the closing quote.
            if (next == text.size() || text[next] != ':' || open.isEmpty() || token.size() < 2)
                continue;
            const QString key = token.contains('\\') ? decodeString(token) : QString::fromUtf8(token.sliced(1, token.size() - 2));
            if (open.last().contains(key))
                return true;
            open.last().insert(key);
        }
    }
    return false;
}

char firstChar(QByteArrayView text)
{
    for (char c : text) {
        if (!isSpace(c))
            return c;
    }
    return '\0';
}

} // namespace Server::JsonText
