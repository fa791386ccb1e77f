#pragma once

#include "access/access_rules.h"
#include "http/http_server.h"
#include "database/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Server {

//! The data service's query grammar (select lists, filters, order, paging), read into
//! SQL parts over the schema. Every refusal throws the 400 error the hosted service
//! gives (PGRST100 for text that isn't the grammar, 42703 for an unknown column).
namespace RestQuery {

//! Embeds nest at most this deep: SQLite's parser runs out of stack two levels further.
constexpr int maxEmbedDepth = 3;
//! Items in one select (embedded ones included), terms of an order, filters of a request.
//! A select list is one json_object() of at most 127 arguments: this many items and one
//! `*` of the widest table fit.
constexpr int maxListItems = 40;
//! Values the filters of one request bind, each item of an in-list counted.
constexpr int maxFilterValues = 1000;

struct SelectItem {
    enum Kind { Star, Plain, JsonPath, Embed } kind = Plain;
    QString alias, column, jsonKey;
    bool jsonText = true;
    // Embeds
    QString relation, hint;
    bool inner = false;
    QList<SelectItem> children;
};

//! The items of a select list (`*` when \a text is empty).
QList<SelectItem> parseSelect(const QString &text);

//! The WHERE conditions (each after ` AND `) of the request's filters on \a table under \a alias.
SqlPart filterConditions(const HttpRequest &request, const Table &table, const QString &alias);

//! The ORDER BY of a read (the request's order, then the primary key). When every column in
//! it is never null and all run one way, their row value is a key a page can continue after.
struct Order {
    QString clause; //!< ` ORDER BY …`
    QStringList keyColumns; //!< qualified, each once; empty when the order gives no such key
    bool descending = false;
};
Order orderOf(const HttpRequest &request, const Table &table, const QString &alias);

//! The rows a read asks for, from `Range: [items=]first-[last]`, `offset` and `limit`.
//! A range that ends before it starts answers 416 PGRST103.
struct Page {
    qint64 offset = 0;
    qint64 limit = -1; //!< -1: no limit
};
Page page(const HttpRequest &request);

//! \a table's column \a name; 400 42703 when there is none.
const Column &columnOf(const Table &table, const QString &name);
//! `column->>key` as text (numbers keep their written text), `column->key` as JSON;
//! 400 42883 unless \a column holds JSON.
QString jsonPathSql(const Column &column, const QString &alias, const QString &key, bool asText);

} // namespace RestQuery
} // namespace Server
