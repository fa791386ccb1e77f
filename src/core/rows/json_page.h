#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace Json {

//! One key of a row read straight from a page, as spans of the page's bytes: the key
//! without its quotes, the value as its JSON text.
struct RawField
{
    QByteArrayView key;
    QByteArrayView value;
};

//! The rows of a reply read straight from its bytes, without building a JSON document:
//! each row's keys and the JSON text of their values, converted only when a row type
//! reads them. The spans point into the page's own copy of the bytes.
class Page
{
public:
    //! No value when \a json is not a list of objects, or when it holds what this reader
    //! leaves to QJsonDocument: an escaped or non-ASCII key, a key twice in one row, an
    //! integer of more than 18 digits, -0, a number out of range, nesting deeper than
    //! maxDepth, a byte order mark. Whatever it accepts, QJsonDocument reads alike.
    static std::optional<Page> read(const QByteArray &json);

    qsizetype size() const { return m_rowEnds.size(); }
    std::span<const RawField> row(qsizetype index) const;
    //! The text of a JSON string of this page, one QString for every equal string of the
    //! page: values that rows repeat (a status, a kind, an author) are decoded and
    //! allocated once per page. Not safe to call from two threads at once.
    QString sharedText(QByteArrayView jsonString) const;

    static constexpr int maxDepth = 64;

private:
    QByteArray m_json;
    QList<RawField> m_fields;
    QList<qsizetype> m_rowEnds; //!< per row, the end of its fields in m_fields
    mutable QHash<QByteArrayView, QString> m_shared; //!< by JSON text, viewing m_json
};

//! The text of a JSON string that Page accepted, quotes included.
QString textOf(QByteArrayView jsonString);
//! The value of JSON text that Page accepted; null as a null value.
QJsonValue valueOf(QByteArrayView json);

} // namespace Json
