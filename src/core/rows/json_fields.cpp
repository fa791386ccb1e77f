/*
 * Gives typed access to one JSON record, either a parsed object or a row of a Page still lying in
 * the reply's bytes. Readers get their value through raw() or, for texts of a page, pageText();
 * both turn absent and null into one empty result, which required readers report with fail() and
 * optional ones return as no value. Look-ups in a page row move m_next although the methods are
 * const, so one Fields must not be read from two threads at once.
 */
#include "core/rows/json_fields.h"

#include <cmath>

namespace Json {

bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // 2^63 itself is out of range; every double below it converts exactly.
    return std::isfinite(number) && std::trunc(number) == number
        && number >= -9223372036854775808.0 && number < 9223372036854775808.0;
}

// Keeps the page pointer, the row span and the \a what pointer, but not the source, so the page
// and that text must outlive this object.
Fields::Fields(const Source &source, const char *what)
    : m_row(source.row())
    , m_page(source.page())
    , m_what(what)
{
    // A page source carries no parsed value, so the object check below would reject it.
    if (m_page)
        return;
    if (!source.value().isObject())
        throw DecodeError(std::string(what) + " is not a JSON object");
    m_object = source.value().toObject();
}

// For a page row this decodes every field anew on each call; null fields are kept as JSON null,
// unlike in raw().
QJsonObject Fields::object() const
{
    if (!m_page)
        return m_object;
    QJsonObject object;
    for (const RawField &field : m_row)
        object.insert(QLatin1StringView(field.key), valueOf(field.value));
    return object;
}

// Searches in a circle from m_next. With keys id, name, type, reading id sets m_next to 1 and name
// then matches at once; asking for id again tries type first and wraps round. An empty row never
// enters the loop, so the modulo by its size is not reached.
QByteArrayView Fields::pageText(const char *key) const
{
    const QByteArrayView wanted(key);
    for (size_t step = 0; step < m_row.size(); ++step) {
        const size_t index = (m_next + step) % m_row.size();
        if (m_row[index].key == wanted) {
            m_next = index + 1;
            // The bare word null is meant: the JSON text "null" still has its quotes here, and an
            // empty JSON text is two quotes, so neither is taken for missing.
            return m_row[index].value == "null" ? QByteArrayView() : m_row[index].value;
        }
    }
    return {};
}

bool Fields::isMissing(const char *key) const
{
    if (m_page)
        return pageText(key).isEmpty();
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    return value.isUndefined() || value.isNull();
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue nullWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue Fields::raw(const char *key) const
{
    if (m_page) {
        const QByteArrayView text = pageText(key);
        return text.isEmpty() ? QJsonValue(QJsonValue::Undefined) : valueOf(text);
    }
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    // Folding null into undefined lets the callers test isUndefined() alone.
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

void Fields::fail(const char *key, const char *problem) const
{
    throw DecodeError(std::string(m_what) + "." + std::string(key) + " " + problem);
}

QString Fields::text(const char *key) const
{
    std::optional<QString> value = optionalText(key);
    if (!value)
        fail(key, "is missing");
    return *std::move(value);
}

QString Fields::text(const char *key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

std::optional<QString> Fields::optionalText(const char *key) const
{
    if (m_page) {
        const QByteArrayView text = pageText(key);
        if (text.isEmpty())
            return std::nullopt;
        // The scanner has already validated the value, so its first byte is enough to tell a text
        // from other types.
        if (text.front() != '"')
            fail(key, "is not text");
        return textOf(text);
    }
    // One look-up per field: rows are read by the thousand.
    const QJsonValue value = raw(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        fail(key, "is not text");
    return value.toString();
}

QString Fields::sharedText(const char *key) const
{
    std::optional<QString> value = optionalSharedText(key);
    if (!value)
        fail(key, "is missing");
    return *std::move(value);
}

std::optional<QString> Fields::optionalSharedText(const char *key) const
{
    // The cache of shared strings belongs to the page; a parsed object has none to use.
    if (!m_page)
        return optionalText(key);
    const QByteArrayView text = pageText(key);
    if (text.isEmpty())
        return std::nullopt;
    if (text.front() != '"')
        fail(key, "is not text");
    return m_page->sharedText(text);
}

qint64 Fields::integer(const char *key) const
{
    const QJsonValue value = raw(key);
    if (value.isUndefined())
        fail(key, "is missing");
    // 3.0 passes and reads as 3, while 3.5 and 2^63 fail.
    if (!isWholeNumber(value))
        fail(key, "is not a whole number");
    return value.toInteger();
}

std::optional<qint64> Fields::optionalInteger(const char *key) const
{
    // Only a missing value gives no result; a present one of the wrong type throws from integer().
    if (isMissing(key))
        return std::nullopt;
    return integer(key);
}

double Fields::number(const char *key) const
{
    const QJsonValue value = raw(key);
    if (value.isUndefined())
        fail(key, "is missing");
    if (!value.isDouble())
        fail(key, "is not a number");
    return value.toDouble();
}

bool Fields::boolean(const char *key, bool fallback) const
{
    return optionalBoolean(key).value_or(fallback);
}

std::optional<bool> Fields::optionalBoolean(const char *key) const
{
    const QJsonValue value = raw(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        fail(key, "is not true or false");
    return value.toBool();
}

namespace {

//! The texts of a JSON list; no value when it is not a list of texts.
std::optional<QStringList> textList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList result;
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One foreign element rejects the list: ["a", 1] gives no value rather than ["a"].
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

} // namespace

QStringList Fields::texts(const char *key) const
{
    const QJsonValue value = raw(key);
    if (value.isUndefined())
        fail(key, "is missing");
    if (!value.isArray())
        fail(key, "is not a list");
    // The list check above leaves a non-text element as the one way textList() can fail, which is
    // what the message says.
    std::optional<QStringList> result = textList(value);
    if (!result)
        fail(key, "holds something other than text");
    return *std::move(result);
}

std::optional<QStringList> Fields::optionalTexts(const char *key) const
{
    if (isMissing(key))
        return std::nullopt;
    return texts(key);
}

std::optional<QStringList> Fields::lenientTexts(const char *key) const
{
    // An absent or null key arrives as undefined, which textList() rejects like any other
    // non-list.
    return textList(raw(key));
}

std::optional<QJsonValue> Fields::optionalValue(const char *key) const
{
    const QJsonValue value = raw(key);
    if (value.isUndefined())
        return std::nullopt;
    return value;
}

} // namespace Json
