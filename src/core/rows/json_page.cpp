/*
 * Checks a JSON list of objects in one forward pass and notes where each row's keys and values lie
 * in the bytes, leaving the decoding for when a value is asked for. Page::read drives a Scanner
 * and gives no value for broken text or for forms the scanner declines. row() then hands out a
 * row's fields, and textOf() and valueOf() turn one recorded span into a Qt value. These two do
 * not check their input, so they must get only text the Scanner has accepted.
 */
#include "core/rows/json_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace Json {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

//! A validating pass over JSON text; every step returns false at the first thing that is
//! not JSON or that the page reader leaves to QJsonDocument.
class Scanner
{
public:
    explicit Scanner(QByteArrayView json)
        : m_at(json.data())
        , m_end(json.data() + json.size())
    {
    }

    // Page::read takes this position before and after value() to cut out the value's span.
    const char *at() const { return m_at; }
    bool atEnd() const { return m_at == m_end; }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    //! Consumes \a c after any space.
    bool take(char c)
    {
        // The space stays consumed even when \a c does not follow, but no other byte does, so a
        // caller can go on to try something else.
        skipSpace();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool peek(char c)
    {
        skipSpace();
        return m_at != m_end && *m_at == c;
    }

    //! A plain key: printable ASCII without escapes. Leaves the span without quotes.
    bool key(QByteArrayView &span)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        while (m_at != m_end && *m_at != '"') {
            const auto c = static_cast<unsigned char>(*m_at);
            // Key spans are later compared byte by byte with plain names; an escaped spelling of
            // the same key would not match, so such pages are declined.
            if (c < 0x20 || c >= 0x80 || c == '\\')
                return false;
            ++m_at;
        }
        if (m_at == m_end)
            return false;
        span = QByteArrayView(start, m_at - start);
        ++m_at;
        return true;
    }

    // \a depth counts the containers around the value and limits the recursion. Page::read starts
    // at 1 for the row object, so a list directly under a field is checked as depth 2.
    bool value(int depth)
    {
        skipSpace();
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '"':
            return string();
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        // Any other byte goes to number(), which refuses it unless it is a minus or a digit.
        default:
            return number();
        }
    }

private:
    bool word(const char *text)
    {
        const auto length = static_cast<qsizetype>(std::strlen(text));
        // Comparing the length first keeps memcmp inside the buffer. What follows the word is not
        // looked at: "nullx" passes here and fails at the caller's next take().
        if (m_end - m_at < length || std::memcmp(m_at, text, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    bool object(int depth)
    {
        if (depth > Page::maxDepth)
            return false;
        ++m_at;
        if (take('}'))
            return true;
        do {
            skipSpace();
            // Keys of nested objects go through string(), so unlike row keys they may hold escapes
            // and non-ASCII text. After a comma another key is required, which rules out {"a":1,}.
            if (m_at == m_end || *m_at != '"' || !string() || !take(':') || !value(depth))
                return false;
        } while (take(','));
        return take('}');
    }

    bool array(int depth)
    {
        if (depth > Page::maxDepth)
            return false;
        ++m_at;
        if (take(']'))
            return true;
        do {
            if (!value(depth))
                return false;
        } while (take(','));
        return take(']');
    }

    bool number()
    {
        const char *start = m_at;
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        const char *digits = m_at;
        if (m_at == m_end || !isDigit(*m_at))
            return false;
        // A leading zero stands alone: for "01" the scan stops after the 0, and the 1 left over
        // fails the caller's next take().
        if (*m_at == '0')
            ++m_at;
        else {
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        const qsizetype integerDigits = m_at - digits;
        bool whole = true;
        if (m_at != m_end && *m_at == '.') {
            whole = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                return false;
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            whole = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                return false;
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        // Eighteen digits always fit in a qint64, whose largest value has nineteen, so valueOf()
        // cannot overflow. "-0" is declined because an integer would lose its sign.
        if (whole)
            return integerDigits <= 18 && !(start != digits && *digits == '0');
        double parsed = 0;
        // A trial parse catches numbers outside the range of a double, such as 1e400, so valueOf()
        // need not look at the error.
        const auto [end, error] = std::from_chars(start, m_at, parsed);
        return error == std::errc() && end == m_at;
    }

    bool string()
    {
        ++m_at;
        while (m_at != m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            // JSON allows control characters in a text only as escapes.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c >= 0x80) {
                if (!utf8())
                    return false;
            } else {
                ++m_at;
            }
        }
        return false;
    }

    //! \uXXXX as a code unit, or -1.
    int unit()
    {
        // Six bytes are needed: the backslash, the u and four hex digits. m_at moves only when all
        // of them are good.
        if (m_end - m_at < 6 || m_at[0] != '\\' || m_at[1] != 'u')
            return -1;
        int result = 0;
        for (int i = 2; i < 6; ++i) {
            const int digit = hexDigit(m_at[i]);
            if (digit < 0)
                return -1;
            result = result * 16 + digit;
        }
        m_at += 6;
        return result;
    }

    bool escape()
    {
        if (m_end - m_at < 2)
            return false;
        if (m_at[1] != 'u') {
            if (!QByteArrayView("\"\\/bfnrt").contains(m_at[1]))
                return false;
            m_at += 2;
            return true;
        }
        const int first = unit();
        // A low surrogate may come only as the second half of a pair, never first.
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF))
            return false;
        if (first >= 0xD800 && first <= 0xDBFF) {
            const int second = unit();
            return second >= 0xDC00 && second <= 0xDFFF;
        }
        return true;
    }

    //! One well-formed UTF-8 sequence of two bytes or more.
    bool utf8()
    {
        const auto lead = static_cast<unsigned char>(*m_at);
        int length = 0;
        char32_t point = 0;
        // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass 0x10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (m_end - m_at < length)
            return false;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_at[i]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each further byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            point = (point << 6) | (next & 0x3F);
        }
        // The smallest code point that needs this length; E0 80 80 decodes to 0, below 0x800, and
        // is refused as overlong.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        m_at += length;
        return true;
    }

    const char *m_at;
    const char *m_end;
};

//! Appends the UTF-16 of one well-formed UTF-8 sequence at \a at; returns its length.
int appendUtf8(const char *at, QChar *&out)
{
    const auto lead = static_cast<unsigned char>(at[0]);
    // The lead byte alone gives the length, which holds only for sequences that utf8() has
    // accepted.
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (int i = 1; i < length; ++i)
        point = (point << 6) | (static_cast<unsigned char>(at[i]) & 0x3F);
    // Code points from 0x10000 take two units: 0x1F600 is written as D83D DE00, and \a out moves
    // on by two.
    if (point >= 0x10000) {
        *out++ = QChar(QChar::highSurrogate(point));
        *out++ = QChar(QChar::lowSurrogate(point));
    } else {
        *out++ = QChar(char16_t(point));
    }
    return length;
}

char16_t escaped(char c)
{
    switch (c) {
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    default:
        return char16_t(c); // " \ /
    }
}

} // namespace

std::optional<Page> Page::read(const QByteArray &json)
{
    Page page;
    // Set before the scanner is made, so that the recorded spans point into the bytes the page
    // itself holds.
    page.m_json = json;
    Scanner scanner(page.m_json);
    if (!scanner.take('['))
        return std::nullopt;
    if (!scanner.take(']')) {
        do {
            if (!scanner.take('{'))
                return std::nullopt;
            // Fields of all rows share one list; this is where the current row begins in it.
            const qsizetype rowStart = page.m_fields.size();
            if (!scanner.take('}')) {
                do {
                    RawField field;
                    if (!scanner.key(field.key) || !scanner.take(':'))
                        return std::nullopt;
                    // A repeated key declines the page, since which of the two a look-up found
                    // would depend on where its search began.
                    for (qsizetype i = rowStart; i < page.m_fields.size(); ++i) {
                        if (page.m_fields[i].key == field.key)
                            return std::nullopt;
                    }
                    // The span must begin at the value's first byte, because its readers tell the
                    // type from that byte.
                    scanner.skipSpace();
                    const char *start = scanner.at();
                    if (!scanner.value(1))
                        return std::nullopt;
                    field.value = QByteArrayView(start, scanner.at() - start);
                    page.m_fields.append(field);
                } while (scanner.take(','));
                if (!scanner.take('}'))
                    return std::nullopt;
            }
            // Ends are running totals: rows of 3, 0 and 2 fields give 3, 3, 5, so the second row
            // is empty and the third starts at 3.
            page.m_rowEnds.append(page.m_fields.size());
            // In 10000 bytes with a first row ending at byte 100, room is made for 101 rows. It is
            // an estimate only; the lists still grow if later rows are shorter.
            if (page.m_rowEnds.size() == 1) {
                // Rows of a page look alike: room for as many as the first one's size says.
                const qsizetype rows = json.size() / std::max<qsizetype>(1, scanner.at() - page.m_json.constData());
                page.m_rowEnds.reserve(rows + 1);
                page.m_fields.reserve((rows + 1) * page.m_fields.size());
            }
        } while (scanner.take(','));
        if (!scanner.take(']'))
            return std::nullopt;
    }
    scanner.skipSpace();
    // Anything but space after the closing bracket declines the page.
    if (!scanner.atEnd())
        return std::nullopt;
    return page;
}

// \a index must name an existing row; it is not checked. The span points into m_fields and so
// lasts no longer than the page.
std::span<const RawField> Page::row(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : m_rowEnds[index - 1];
    return std::span<const RawField>(m_fields.constData() + begin, m_rowEnds[index] - begin);
}

QString Page::sharedText(QByteArrayView jsonString) const
{
    // The key is the raw JSON text with its quotes, so two spellings of one text, one plain and
    // one escaped, get separate entries.
    const auto found = m_shared.constFind(jsonString);
    if (found != m_shared.cend())
        return *found;
    const QString text = textOf(jsonString);
    m_shared.insert(jsonString, text);
    return text;
}

QString textOf(QByteArrayView jsonString)
{
    // Cuts off the quotes, so the span must include both of them.
    const QByteArrayView inner = jsonString.sliced(1, jsonString.size() - 2);
    if (!inner.contains('\\'))
        return QString::fromUtf8(inner);
    // UTF-16 never takes more units than the UTF-8 or escaped text takes bytes.
    QString text(inner.size(), Qt::Uninitialized);
    QChar *out = text.data();
    const char *at = inner.data();
    const char *end = at + inner.size();
    while (at != end) {
        const auto c = static_cast<unsigned char>(*at);
        if (c >= 0x80) {
            at += appendUtf8(at, out);
        } else if (c != '\\') {
            *out++ = QLatin1Char(char(c));
            ++at;
        } else if (at[1] != 'u') {
            *out++ = QChar(escaped(at[1]));
            at += 2;
        } else {
            *out++ = QChar(char16_t(QByteArrayView(at + 2, 4).toUInt(nullptr, 16)));
            // Surrogate escapes need no pairing here: each half is written as its own unit, and
            // the two stand side by side as UTF-16 wants.
            at += 6;
        }
    }
    text.truncate(out - text.constData());
    return text;
}

// The first byte selects the type, so \a json must be non-empty and free of leading space.
QJsonValue valueOf(QByteArrayView json)
{
    switch (json.front()) {
    case '"':
        return textOf(json);
    case 't':
        return true;
    case 'f':
        return false;
    case 'n':
        return QJsonValue(QJsonValue::Null);
    case '{':
        return QJsonDocument::fromJson(json.toByteArray()).object();
    case '[':
        // "[]" skips the parser; an empty list with space inside goes through it and gives the
        // same result.
        return json.size() == 2 ? QJsonArray() : QJsonDocument::fromJson(json.toByteArray()).array();
    default:
        break;
    }
    // A point or an exponent means a double; plain digits stay a qint64, which keeps values beyond
    // 2^53 exact.
    if (json.contains('.') || json.contains('e') || json.contains('E')) {
        double number = 0;
        std::from_chars(json.data(), json.data() + json.size(), number);
        return number;
    }
    qint64 integer = 0;
    std::from_chars(json.data(), json.data() + json.size(), integer);
    return integer;
}

} // namespace Json
