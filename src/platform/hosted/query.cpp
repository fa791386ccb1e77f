/*
 * Collects the parts of a table query and turns them into one HTTP request. The builder methods
 * just store values and return the same object, so they can be chained in any order; request()
 * puts the parts together at the end and leaves the query unchanged, so it can be called again.
 * The operation decides the verb, the body and the preferences, while filters, order and paging
 * become query parameters for each operation. A later write call replaces the operation and rows
 * of an earlier one but keeps its columns and filters.
 */
#include "platform/hosted/query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace Hosted {

namespace {

// Whitespace outside double quotes carries no meaning in a column list.
QString compactColumns(const QString &columns)
{
    QString result;
    bool quoted = false;
    for (const QChar c : columns) {
        // The columns `id, "full name"` become `id,"full name"`: the space inside the quotes is
        // part of the name and has to stay.
        if (c.isSpace() && !quoted)
            continue;
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        result += c;
    }
    return result;
}

QString isValue(Query::Is value)
{
    switch (value) {
    case Query::Is::Null: return QStringLiteral("null");
    case Query::Is::True: return QStringLiteral("true");
    case Query::Is::False: return QStringLiteral("false");
    case Query::Is::Unknown: return QStringLiteral("unknown");
    }
    Q_UNREACHABLE();
}

} // namespace

Query::Query(QString table)
    : m_table(std::move(table))
{
}

Query &Query::select(const QString &columns)
{
    m_columns = compactColumns(columns);
    return *this;
}

void Query::setRows(Operation operation, const QJsonValue &rows)
{
    m_operation = operation;
    m_body = rows;
}

Query &Query::insert(const QJsonValue &rows)
{
    setRows(Operation::Insert, rows);
    return *this;
}

Query &Query::upsert(const QJsonValue &rows, const QString &onConflict, Duplicates duplicates)
{
    setRows(Operation::Upsert, rows);
    m_onConflict = onConflict;
    m_duplicates = duplicates;
    return *this;
}

Query &Query::update(const QJsonObject &values)
{
    setRows(Operation::Update, values);
    return *this;
}

Query &Query::remove()
{
    // The null value drops rows left by an earlier write call.
    setRows(Operation::Delete, QJsonValue());
    return *this;
}

Query &Query::filter(const QString &column, const QString &condition)
{
    m_filters.append({column, condition});
    return *this;
}

Query &Query::eq(const QString &column, const QString &value)
{
    // The value goes in as it is, without the quoting that in() applies, because no list syntax
    // surrounds it here.
    return filter(column, QStringLiteral("eq.") + value);
}

Query &Query::neq(const QString &column, const QString &value)
{
    return filter(column, QStringLiteral("neq.") + value);
}

Query &Query::gte(const QString &column, const QString &value)
{
    return filter(column, QStringLiteral("gte.") + value);
}

Query &Query::in(const QString &column, const QStringList &values)
{
    QStringList listed;
    listed.reserve(values.size());
    for (const QString &value : values)
        listed.append(listValue(value));
    // The values a and b,c give in.(a,"b,c"). Without the quotes the second would read as two
    // values. An empty list gives in.().
    return filter(column, QStringLiteral("in.(") + listed.join(QLatin1Char(',')) + QLatin1Char(')'));
}

Query &Query::is(const QString &column, Is value)
{
    return filter(column, QStringLiteral("is.") + isValue(value));
}

Query &Query::isNot(const QString &column, Is value)
{
    return filter(column, QStringLiteral("not.is.") + isValue(value));
}

Query &Query::order(const QString &column, Direction direction, Nulls nulls)
{
    QString term = column + (direction == Direction::Ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nulls == Nulls::First)
        term += QStringLiteral(".nullsfirst");
    else if (nulls == Nulls::Last)
        term += QStringLiteral(".nullslast");
    // A complete term looks like name.desc.nullslast. With Nulls::Default the suffix is left out
    // and the server's own placement of nulls applies.
    m_order.append(term);
    return *this;
}

Query &Query::range(qint64 from, qint64 to)
{
    m_offset = from;
    // Both ends count, hence the + 1: range(10, 19) gives offset 10 and limit 10. A later limit()
    // changes the count and keeps the offset.
    m_limit = to - from + 1;
    return *this;
}

Query &Query::limit(qint64 count)
{
    m_limit = count;
    return *this;
}

Query &Query::cancelWith(const QObject *owner)
{
    m_owner = owner;
    return *this;
}

QString Query::listValue(const QString &value)
{
    static const QString reserved = QStringLiteral(",.:*()\"\\");
    // The empty test comes first because front() and back() need at least one character. Spaces at
    // either end also call for quotes, though spaces in the middle do not.
    const bool needsQuotes = value.isEmpty() || value.front().isSpace() || value.back().isSpace()
        || std::any_of(value.begin(), value.end(), [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool Query::returnsRows() const
{
    return m_operation == Operation::Read || m_columns.has_value();
}

Request Query::request(bool singleObject) const
{
    Request request;
    request.path = {QStringLiteral("rest"), QStringLiteral("v1"), m_table};
    request.owner = m_owner;
    QStringList prefer;

    switch (m_operation) {
    case Operation::Read:
        request.verb = "GET";
        break;
    case Operation::Insert:
    case Operation::Upsert:
        request.verb = "POST";
        break;
    case Operation::Update:
        request.verb = "PATCH";
        break;
    case Operation::Delete:
        request.verb = "DELETE";
        break;
    }

    // A read without select() asks for every column. A write without it sends no column list, and
    // returnsRows() is false for it.
    if (m_operation == Operation::Read || m_columns)
        request.addQuery(QStringLiteral("select"), m_columns.value_or(QStringLiteral("*")));
    if (m_operation == Operation::Upsert) {
        request.addQuery(QStringLiteral("on_conflict"), m_onConflict);
        prefer.append(m_duplicates == Duplicates::Merge ? QStringLiteral("resolution=merge-duplicates")
                                                        : QStringLiteral("resolution=ignore-duplicates"));
    }
    if ((m_operation == Operation::Insert || m_operation == Operation::Upsert) && m_body.isArray()) {
        // The union of the rows' keys, so that a key some rows leave out takes its default.
        QStringList columns;
        // The set finds repeats and the list keeps the order of first sight. Rows {a, b} and {b,
        // c} give "a","b","c". A single object skips this step, as no other row can differ from
        // it.
        QSet<QString> seen;
        for (const QJsonValue &row : m_body.toArray()) {
            for (const QString &key : row.toObject().keys()) {
                if (!seen.contains(key)) {
                    seen.insert(key);
                    columns.append(QLatin1Char('"') + key + QLatin1Char('"'));
                }
            }
        }
        request.addQuery(QStringLiteral("columns"), columns.join(QLatin1Char(',')));
    }
    for (const auto &[column, condition] : m_filters)
        request.addQuery(column, condition);
    if (!m_order.isEmpty())
        request.addQuery(QStringLiteral("order"), m_order.join(QLatin1Char(',')));
    // The test is whether a value was set, not whether it is nonzero, so limit(0) still sends
    // limit=0.
    if (m_offset)
        request.addQuery(QStringLiteral("offset"), QString::number(*m_offset));
    if (m_limit)
        request.addQuery(QStringLiteral("limit"), QString::number(*m_limit));

    if (m_operation != Operation::Read) {
        if (m_columns)
            prefer.append(QStringLiteral("return=representation"));
        request.setHeader("Content-Type", "application/json");
        // An array stays an array and a single row goes out as an object. A delete names its rows
        // through the filters and has no body.
        if (m_operation != Operation::Delete)
            request.body = (m_body.isArray() ? QJsonDocument(m_body.toArray()) : QJsonDocument(m_body.toObject()))
                               .toJson(QJsonDocument::Compact);
    }
    // The preferences share one header: an upsert with select() sends
    // resolution=merge-duplicates,return=representation.
    if (!prefer.isEmpty())
        request.setHeader("Prefer", prefer.join(QLatin1Char(',')).toUtf8());
    request.setHeader("Accept", singleObject ? "application/vnd.pgrst.object+json" : "application/json");
    return request;
}

} // namespace Hosted
