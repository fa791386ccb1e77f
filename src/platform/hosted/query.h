#pragma once

#include "platform/hosted/transport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace Hosted {

//! A table query of the data service: what to read or write and which rows, built as
//! a value (`Query(u"files"_s).select(u"id, name"_s).eq(u"project_id"_s, id)`) and run
//! by Client::execute() or Client::single().
//!
//! Filters, order and paging apply to reads, updates and deletes alike.
class Query
{
public:
    enum class Direction { Ascending, Descending };
    enum class Nulls { Default, First, Last };
    enum class Is { Null, True, False, Unknown };
    enum class Duplicates { Merge, Ignore };

    explicit Query(QString table);

    //! The columns to return, embedded relations included ("id, rel(col)"); on a write
    //! this asks for the written rows back.
    Query &select(const QString &columns = QStringLiteral("*"));
    //! Inserts one row (an object) or several (an array).
    Query &insert(const QJsonValue &rows);
    //! Inserts, or on a clash of the \a onConflict columns ("a,b") merges into or keeps
    //! the existing row.
    Query &upsert(const QJsonValue &rows, const QString &onConflict, Duplicates duplicates = Duplicates::Merge);
    Query &update(const QJsonObject &values);
    Query &remove();

    Query &eq(const QString &column, const QString &value);
    Query &neq(const QString &column, const QString &value);
    Query &gte(const QString &column, const QString &value);
    Query &in(const QString &column, const QStringList &values);
    Query &is(const QString &column, Is value);
    Query &isNot(const QString &column, Is value);

    //! Adds an ordering column; repeated calls order by each in turn.
    Query &order(const QString &column, Direction direction = Direction::Ascending, Nulls nulls = Nulls::Default);
    //! Rows \a from to \a to, both included, counted from 0.
    Query &range(qint64 from, qint64 to);
    Query &limit(qint64 count);
    //! Cancels the query's requests as \a owner goes (Request::owner).
    Query &cancelWith(const QObject *owner);

    //! The request for this query; \a singleObject asks for one row as an object.
    Request request(bool singleObject = false) const;
    //! True when the reply is a list of rows (a read, or a write with select()).
    bool returnsRows() const;

    //! A value as it may stand inside an in.(…) list: wrapped in double quotes, with '"'
    //! and '\' escaped, when it holds a character the grammar reserves.
    static QString listValue(const QString &value);

private:
    enum class Operation { Read, Insert, Upsert, Update, Delete };

    Query &filter(const QString &column, const QString &condition);
    void setRows(Operation operation, const QJsonValue &rows);

    QString m_table;
    Operation m_operation = Operation::Read;
    std::optional<QString> m_columns;
    QJsonValue m_body;
    QString m_onConflict;
    Duplicates m_duplicates = Duplicates::Merge;
    QList<std::pair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<qint64> m_offset;
    std::optional<qint64> m_limit;
    QPointer<const QObject> m_owner;
};

} // namespace Hosted
