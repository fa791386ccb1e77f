#pragma once

#include "core/rows/json_page.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

//! Reading backend rows and stored JSON records.
//!
//! The rules every row shares: an absent key and a JSON null are alike; a field
//! either has a default or is required; a missing required field or a value of the
//! wrong JSON type fails the whole row with DecodeError; unknown keys are ignored.
namespace Json {

class DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! What a record is read from: a parsed JSON value, or a row of a Page read straight
//! from a reply's bytes.
class Source
{
public:
    Source(const QJsonValue &value)
        : m_value(value)
    {
    }
    Source(const QJsonObject &object)
        : m_value(object)
    {
    }
    //! Row \a index of \a page, which must outlive the source.
    Source(const Page &page, qsizetype index)
        : m_row(page.row(index))
        , m_page(&page)
    {
    }

    const QJsonValue &value() const { return m_value; }
    std::span<const RawField> row() const { return m_row; }
    //! The page of the row; null for a parsed value.
    const Page *page() const { return m_page; }

private:
    QJsonValue m_value;
    std::span<const RawField> m_row;
    const Page *m_page = nullptr;
};

//! True when the value is a JSON number holding a whole number that fits in 64 bits.
bool isWholeNumber(const QJsonValue &value);

//! The text, or JSON null when there is none.
QJsonValue orNull(const std::optional<QString> &value);

//! The text, or JSON null when it is empty.
QJsonValue nullWhenEmpty(const QString &text);

//! The fields of one JSON object, read by the shared rules.
class Fields
{
public:
    //! Throws DecodeError when \a source is not an object; \a what names the record in errors.
    Fields(const Source &source, const char *what);

    QJsonObject object() const;

    //! Absent or null.
    bool isMissing(const char *key) const;
    //! The raw value; absent and null both give an undefined value.
    QJsonValue raw(const char *key) const;

    QString text(const char *key) const;
    QString text(const char *key, const QString &fallback) const;
    std::optional<QString> optionalText(const char *key) const;
    //! text() and optionalText() for values that many rows repeat (a status, a kind):
    //! read from a page, equal values share one string.
    QString sharedText(const char *key) const;
    std::optional<QString> optionalSharedText(const char *key) const;

    qint64 integer(const char *key) const;
    std::optional<qint64> optionalInteger(const char *key) const;

    double number(const char *key) const;

    bool boolean(const char *key, bool fallback) const;
    std::optional<bool> optionalBoolean(const char *key) const;

    QStringList texts(const char *key) const;
    std::optional<QStringList> optionalTexts(const char *key) const;
    //! A list of texts, or no value for anything else (absent, null, another type, a
    //! list holding something other than text); never throws.
    std::optional<QStringList> lenientTexts(const char *key) const;

    //! Free JSON: no value when absent or null, anything else as it came.
    std::optional<QJsonValue> optionalValue(const char *key) const;

    //! A required list of records, each read with T::fromJson.
    template<typename T>
    QList<T> list(const char *key) const
    {
        const QJsonValue value = raw(key);
        if (!value.isArray())
            fail(key, value.isUndefined() ? "is missing" : "is not a list");
        return decodeList<T>(value.toArray());
    }

    template<typename T>
    std::optional<QList<T>> optionalList(const char *key) const
    {
        if (isMissing(key))
            return std::nullopt;
        return list<T>(key);
    }

    //! A list of records, or no value when it is absent, null, not a list or one of its
    //! records fails. A list that is absent costs no exception: rows mostly lack them.
    template<typename T>
    std::optional<QList<T>> lenientList(const char *key) const
    {
        const QJsonValue value = raw(key);
        if (!value.isArray())
            return std::nullopt;
        try {
            return decodeList<T>(value.toArray());
        } catch (const DecodeError &) {
            return std::nullopt;
        }
    }

    [[noreturn]] void fail(const char *key, const char *problem) const;

    template<typename T>
    static QList<T> decodeList(const QJsonArray &array)
    {
        QList<T> result;
        result.reserve(array.size());
        for (const QJsonValue &element : array)
            result.append(T::fromJson(element));
        return result;
    }

private:
    //! The JSON text under \a key in a row of a page; empty when absent or null.
    QByteArrayView pageText(const char *key) const;

    QJsonObject m_object;
    std::span<const RawField> m_row;
    const Page *m_page = nullptr;
    //! Where the next look-up in a page's row starts: rows mostly read their keys in the
    //! order the server sends them, so most look-ups take one comparison.
    mutable size_t m_next = 0;
    const char *m_what;
};

//! Decodes a list of rows with T::fromJson; one bad row fails the whole list.
template<typename T>
QList<T> decodeList(const QJsonArray &array)
{
    return Fields::decodeList<T>(array);
}

//! T::fromJson that gives no value instead of throwing.
template<typename T>
std::optional<T> tryDecode(const QJsonValue &value)
{
    try {
        return T::fromJson(value);
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

} // namespace Json
