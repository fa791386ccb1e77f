/*
 * Turns a request's query string and Range header into the pieces of an SQL read: a tree of
 * selected items, AND conditions with their binds, an ORDER BY clause and a page. Each piece is
 * built on its own, and bad input is refused by throwing restError. Column names in filters and
 * orders are looked up in the table first, and filter values travel as binds. parseSelect sees no
 * table and leaves its names unchecked.
 */
#include "rest_query.h"

#include "query_grammar.h"
#include "values.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace Server::RestQuery {

namespace {

[[noreturn]] void badQuery(const QString &message, const QString &details = {})
{
    throw restError(400, QStringLiteral("PGRST100"), message, details.isEmpty() ? QJsonValue() : QJsonValue(details));
}

[[noreturn]] void badSelect(const QString &select, const QString &details = {})
{
    badQuery(QStringLiteral("failed to parse select parameter (%1)").arg(select.left(200)), details);
}

[[noreturn]] void tooManyItems(const QString &what)
{
    badQuery(QStringLiteral("failed to parse %1").arg(what), QStringLiteral("at most %1 items").arg(maxListItems));
}

// jsonPathSql pastes the key unescaped into a quoted SQL path, so a quote or a dot must not pass
// here.
bool isJsonKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+$"));
    return pattern.match(key).hasMatch();
}

// Takes `alias:` off the front of an item's text.
QString takeAlias(QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        return {};
    const QString alias = QueryGrammar::unquote(text.left(colon));
    text = text.mid(colon + 1);
    return alias;
}

void refuseSpreadsAndCasts(const QString &select, const QString &text)
{
    if (text.startsWith(QLatin1String("...")) || text.contains(QLatin1String("::")))
        badSelect(select, QStringLiteral("spreads and casts are not supported"));
}

// An item without an embedded list: `*`, a column or a JSON path, maybe under an alias.
SelectItem plainItem(const QString &select, QString text)
{
    // Must come before takeAlias, which would split `a::text` at its first colon into the alias
    // `a` and the text `:text`.
    refuseSpreadsAndCasts(select, text);
    SelectItem item;
    item.alias = takeAlias(text);
    if (text == QLatin1String("*")) {
        item.kind = SelectItem::Star;
    } else if (text.contains(QLatin1String("->"))) {
        // Looked for first because `->>` also contains `->`. `data->>name` gives the pieces `data`
        // and `name`; `a->b->c` gives three and is refused.
        const bool asText = text.contains(QLatin1String("->>"));
        const QStringList pieces = text.split(asText ? QStringLiteral("->>") : QStringLiteral("->"));
        if (pieces.size() != 2 || !isJsonKey(pieces[1]))
            badSelect(select, QStringLiteral("one JSON member per path is supported"));
        item.kind = SelectItem::JsonPath;
        item.column = pieces[0];
        item.jsonKey = pieces[1];
        item.jsonText = asText;
        if (item.alias.isEmpty())
            item.alias = item.jsonKey;
    } else {
        item.kind = SelectItem::Plain;
        item.column = QueryGrammar::unquote(text);
        if (item.alias.isEmpty())
            item.alias = item.column;
    }
    return item;
}

// The text before an embed's `(`: `[alias:]relation[!hint…]`.
SelectItem embedHead(const QString &select, QString text)
{
    refuseSpreadsAndCasts(select, text);
    SelectItem item;
    item.kind = SelectItem::Embed;
    item.alias = takeAlias(text);
    // `author:users!fk!inner` ends up with alias author, relation users, hint fk and inner set.
    // `left` is accepted without effect, and of several hints the last one stays.
    QStringList nameParts = text.split(u'!');
    item.relation = nameParts.takeFirst();
    if (item.relation.isEmpty())
        badSelect(select, QStringLiteral("an embed needs a name"));
    for (const QString &hint : std::as_const(nameParts)) {
        if (hint == QLatin1String("inner"))
            item.inner = true;
        else if (hint != QLatin1String("left"))
            item.hint = hint;
    }
    if (item.alias.isEmpty())
        item.alias = item.relation;
    return item;
}

// filterConditions passes over these names, so a column called `order` or `limit`, say, can't be
// filtered on.
const QSet<QString> &reservedParams()
{
    static const QSet<QString> names{"select", "order", "limit", "offset", "on_conflict", "columns", "apikey"};
    return names;
}

qint64 nonNegative(const QString &text, const char *what)
{
    bool ok = false;
    // Empty text, stray letters and numbers too large for qint64 all clear ok, so they are refused
    // just like negative ones.
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        badQuery(QStringLiteral("failed to parse %1 (%2)").arg(QLatin1String(what), text.left(40)));
    return value;
}

} // namespace

const Column &columnOf(const Table &table, const QString &name)
{
    // filterConditions and orderOf put the found column's own name into their SQL, not the name as
    // requested, so an unknown one has to stop here.
    const Column *column = table.column(name);
    if (!column)
        throw restError(400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table.name, name.left(100)));
    return *column;
}

QString jsonPathSql(const Column &column, const QString &alias, const QString &key, bool asText)
{
    if (column.type != ColumnType::Json)
        throw restError(400, QStringLiteral("42883"),
                        QStringLiteral("operator %1 needs a JSON column, and %2 is none").arg(asText ? "->>" : "->", column.name));
    const QString qualified = alias + QStringLiteral(".\"") + column.name + u'"';
    const QString path = QStringLiteral("'$.") + key + u'\'';
    if (!asText)
        return QStringLiteral("json(%1 -> %2)").arg(qualified, path);
    // The text form gives a string without its JSON quotes and a JSON null as SQL NULL. Numbers,
    // booleans and containers keep their JSON spelling, so true reads `true` and not 1; appending
    // '' makes that plain text. A missing member has no type, falls to ELSE and comes out NULL.
    return QStringLiteral("CASE json_type(%1, %2) WHEN 'text' THEN json_extract(%1, %2) WHEN 'null' THEN NULL "
                          "ELSE (%1 -> %2) || '' END")
        .arg(qualified, path);
}

// One pass over the text, the lists still open on a stack: nesting costs no recursion,
// and an embed too deep is refused at its `(`.
QList<SelectItem> parseSelect(const QString &text)
{
    // `id,author(name)` runs like this: the comma finishes `id`, `(` turns `author` into an open
    // embed with a fresh list, and `)` finishes `name`, takes that list as the embed's children
    // and adds the embed to the outer list. Between characters, lists is always one longer than
    // embeds.
    const QString select = QueryGrammar::stripSpaces(text.isEmpty() ? QStringLiteral("*") : text);
    QList<QList<SelectItem>> lists(1); // the open lists, innermost last
    QList<SelectItem> embeds;          // the embed owning each open list but the outermost
    QString token;
    int items = 0;
    bool quoted = false;
    bool closed = false;     // the last item ended with its list's `)`
    bool afterComma = false; // an item must follow
    // Closes a plain item. A second `*` is refused only within the same list, so `*,author(*)` is
    // accepted, while the item count runs across all levels.
    const auto finishToken = [&] {
        const SelectItem item = plainItem(select, token);
        if (item.kind == SelectItem::Star
            && std::any_of(lists.last().cbegin(), lists.last().cend(), [](const SelectItem &i) { return i.kind == SelectItem::Star; }))
            badSelect(select, QStringLiteral("* appears twice in one list"));
        if (++items > maxListItems)
            tooManyItems(QStringLiteral("select parameter"));
        lists.last().append(item);
        token.clear();
    };
    for (qsizetype i = 0; i < select.size(); ++i) {
        const QChar c = select.at(i);
        if (quoted) {
            // The backslash is dropped and the escaped character kept, so an escaped quote doesn't
            // end the quoting. The surrounding quotes stay in the token.
            if (c == u'\\' && i + 1 < select.size()) {
                token += select.at(++i);
                continue;
            }
            if (c == u'"')
                quoted = false;
            token += c;
            continue;
        }
        if (closed && c != u',' && c != u')')
            badSelect(select, QStringLiteral("text after an embedded list"));
        if (c == u'(') {
            if (embeds.size() == maxEmbedDepth)
                badSelect(select, QStringLiteral("embeds nest at most %1 deep").arg(maxEmbedDepth));
            if (++items > maxListItems)
                tooManyItems(QStringLiteral("select parameter"));
            embeds.append(embedHead(select, token));
            lists.append(QList<SelectItem>());
            token.clear();
            afterComma = false;
        } else if (c == u',' || c == u')') {
            // An empty token is accepted right after an embed's `)`, or when `)` directly follows
            // `(`, as in `author()`. `a,,b` and `author(name,)` are refused.
            if (!token.isEmpty())
                finishToken();
            else if (!closed && (c == u',' || afterComma))
                badSelect(select, QStringLiteral("empty item"));
            closed = false;
            afterComma = c == u',';
            if (c == u')') {
                if (embeds.isEmpty())
                    badSelect(select, QStringLiteral("unbalanced parentheses"));
                SelectItem embed = embeds.takeLast();
                embed.children = lists.takeLast();
                lists.last().append(embed);
                closed = true;
            }
        } else {
            if (c == u'"')
                quoted = true;
            token += c;
            afterComma = false;
        }
    }
    if (!embeds.isEmpty())
        badSelect(select, QStringLiteral("unbalanced parentheses"));
    if (!token.isEmpty())
        finishToken();
    else if (afterComma)
        badSelect(select, QStringLiteral("empty item"));
    return lists.first();
}

// Each condition comes as ` AND (...)`, so the caller must have a condition in front of it;
// without filters the SQL stays empty. With alias t, `age=gte.18` on a number column becomes ` AND
// (t."age" >= ?)` and one bind.
SqlPart filterConditions(const HttpRequest &request, const Table &table, const QString &alias)
{
    static const QHash<QString, QString> comparisons{{"eq", "="}, {"neq", "<>"}, {"gt", ">"}, {"gte", ">="},
                                                     {"lt", "<"}, {"lte", "<="}};
    const auto tooManyValues = [] {
        badQuery(QStringLiteral("failed to parse filters"), QStringLiteral("at most %1 values").arg(maxFilterValues));
    };
    SqlPart out;
    int filters = 0;
    for (const auto &[name, raw] : request.query) {
        if (reservedParams().contains(name))
            continue;
        if (++filters > maxListItems)
            tooManyItems(QStringLiteral("filters"));
        if (name == QLatin1String("or") || name == QLatin1String("and") || name.contains(u'.'))
            badQuery(QStringLiteral("failed to parse filter (%1)").arg(name.left(100)),
                     QStringLiteral("logic trees and embedded filters are not supported"));
        QString columnName = name, jsonKey;
        bool jsonPath = false;
        if (name.contains(QLatin1String("->>"))) {
            columnName = name.section(QStringLiteral("->>"), 0, 0);
            jsonKey = name.section(QStringLiteral("->>"), 1);
            jsonPath = true;
            if (!isJsonKey(jsonKey))
                badQuery(QStringLiteral("failed to parse filter (%1)").arg(name.left(100)));
        }
        const Column &column = columnOf(table, columnName);
        const QString expr = jsonPath ? jsonPathSql(column, alias, jsonKey, true) : alias + QStringLiteral(".\"") + column.name + u'"';
        const std::optional<QueryGrammar::Term> term = QueryGrammar::readTerm(raw);
        if (!term)
            badQuery(QStringLiteral("failed to parse filter (%1)").arg(raw.left(200)), QStringLiteral("expected op.value"));
        const QString &op = term->op;
        const QString &operand = term->operand;
        // A value read by `->>` is text whatever the JSON held, so its operand is converted as for
        // a text column; the copy leaves the table's column alone.
        Column textColumn = column;
        if (jsonPath)
            textColumn.type = ColumnType::Text;
        const bool jsonColumn = !jsonPath && (column.type == ColumnType::Json || column.type == ColumnType::TextArray);
        QString condition;
        QVariantList binds;
        if (op == QLatin1String("is")) {
            const QString v = operand.toLower();
            if (v == QLatin1String("null") || v == QLatin1String("unknown"))
                condition = expr + QStringLiteral(" IS NULL");
            else if (v == QLatin1String("not_null"))
                condition = expr + QStringLiteral(" IS NOT NULL");
            else if ((v == QLatin1String("true") || v == QLatin1String("false")) && column.type == ColumnType::Boolean)
                condition = expr + (v == QLatin1String("true") ? QStringLiteral(" IS 1") : QStringLiteral(" IS 0"));
            else
                badQuery(QStringLiteral("failed to parse filter (%1)").arg(raw.left(200)),
                         QStringLiteral("is takes null, not_null, true, false or unknown"));
        } else if (jsonColumn) {
            badQuery(QStringLiteral("failed to parse filter (%1)").arg(raw.left(200)),
                     QStringLiteral("JSON columns take only is filters"));
        } else if (comparisons.contains(op)) {
            // The operator comes from the table above, not from the request. A null column makes
            // the comparison NULL, so `neq` and negated comparisons skip such rows.
            condition = expr + u' ' + comparisons.value(op) + QStringLiteral(" ?");
            binds.append(Values::fromText(textColumn, operand));
        } else if (op == QLatin1String("like") || op == QLatin1String("ilike")) {
            QString pattern = operand;
            // `An*` becomes `An%`. A `%` or `_` already in the operand also works as a wildcard.
            pattern.replace(u'*', u'%');
            condition = op == QLatin1String("like") ? expr + QStringLiteral(" LIKE ?")
                                                    : QStringLiteral("lower(%1) LIKE lower(?)").arg(expr);
            binds.append(pattern);
        } else if (op == QLatin1String("in")) {
            const std::optional<QStringList> list = QueryGrammar::readList(operand);
            if (!list)
                badQuery(QStringLiteral("failed to parse filter (%1)").arg(raw.left(200)), QStringLiteral("in needs a list: in.(a,b)"));
            const QStringList &items = *list;
            // Counted over all filters so far and before the items are converted, so an oversized
            // list costs no conversions.
            if (out.binds.size() + items.size() > maxFilterValues)
                tooManyValues();
            QStringList marks;
            for (const QString &item : items) {
                marks.append(QStringLiteral("?"));
                binds.append(Values::fromText(textColumn, item));
            }
            // An empty list matches nothing, so `in.()` becomes `0` and `not.in.()` lets every row
            // through.
            condition = marks.isEmpty() ? QStringLiteral("0") : expr + QStringLiteral(" IN (") + marks.join(u',') + u')';
        } else {
            badQuery(QStringLiteral("failed to parse filter (%1)").arg(raw.left(200)),
                     QStringLiteral("unknown operator %1").arg(op.left(40)));
        }
        // The parentheses make NOT cover the whole condition. Binds are added in the same order as
        // their marks, which the positional `?` depend on.
        out.sql += (term->negated ? QStringLiteral(" AND NOT (") : QStringLiteral(" AND (")) + condition + u')';
        out.binds += binds;
        if (out.binds.size() > maxFilterValues)
            tooManyValues();
    }
    return out;
}

namespace {

// Adds \a column to the key of \a order, or leaves the order without one.
void addKeyColumn(Order &order, bool &keyed, const Column &column, const QString &qualified, bool descending)
{
    // A column already sorted on adds nothing: with `order=id.desc` the primary key's later
    // ascending `id` would otherwise spoil the key.
    if (order.keyColumns.contains(qualified))
        return;
    if (order.keyColumns.isEmpty())
        order.descending = descending;
    // Once false, it stays false. Comparing rows as one tuple, (a, b) > (x, y), fits the sort only
    // if all columns run the same way and none is null.
    keyed = keyed && column.notNull && descending == order.descending;
    order.keyColumns.append(qualified);
}

} // namespace

Order orderOf(const HttpRequest &request, const Table &table, const QString &alias)
{
    const QString order = QueryGrammar::stripSpaces(request.queryValue(QStringLiteral("order")));
    Order out;
    bool keyed = true;
    QStringList terms;
    if (!order.isEmpty()) {
        const QStringList orderTerms = order.split(u',');
        if (orderTerms.size() > maxListItems)
            tooManyItems(QStringLiteral("order"));
        for (const QString &term : orderTerms) {
            QStringList parts = term.split(u'.');
            const Column &column = columnOf(table, parts.takeFirst());
            QString direction = QStringLiteral("ASC"), nulls;
            for (const QString &modifier : parts) {
                if (modifier == QLatin1String("asc"))
                    direction = QStringLiteral("ASC");
                else if (modifier == QLatin1String("desc"))
                    direction = QStringLiteral("DESC");
                else if (modifier == QLatin1String("nullsfirst"))
                    nulls = QStringLiteral("NULLS FIRST");
                else if (modifier == QLatin1String("nullslast"))
                    nulls = QStringLiteral("NULLS LAST");
                else
                    badQuery(QStringLiteral("failed to parse order (%1)").arg(order.left(200)));
            }
            // Postgres puts nulls last ascending and first descending. A column that is never
            // null takes no NULLS term, so an index in that order serves the sort.
            if (column.notNull)
                nulls.clear();
            else if (nulls.isEmpty())
                nulls = direction == QLatin1String("ASC") ? QStringLiteral("NULLS LAST") : QStringLiteral("NULLS FIRST");
            terms.append(QStringLiteral("%1.\"%2\" %3 %4").arg(alias, column.name, direction, nulls));
            addKeyColumn(out, keyed, column, alias + QStringLiteral(".\"") + column.name + u'"', direction == QLatin1String("DESC"));
        }
    }
    // The primary key breaks ties, so rows equal in the requested columns keep one fixed order
    // from page to page.
    for (const QString &key : table.primaryKey) {
        terms.append(QStringLiteral("%1.\"%2\"").arg(alias, key));
        // terms.last() has the same form as the names added above, which is how a repeated column
        // is recognised. The lookup relies on primaryKey naming the table's own columns.
        addKeyColumn(out, keyed, *table.column(key), terms.last(), false);
    }
    out.clause = QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    // With never-null `name` and primary key `id`, `order=name` keeps both columns;
    // `order=name.desc` loses them, because `id` runs ascending.
    if (!keyed)
        out.keyColumns.clear();
    return out;
}

Page page(const HttpRequest &request)
{
    Page page;
    const QByteArray range = request.header("range");
    if (!range.isEmpty()) {
        const QString text = QString::fromLatin1(range).section(u'=', -1);
        page.offset = nonNegative(text.section(u'-', 0, 0), "range");
        if (!text.section(u'-', 1).isEmpty()) {
            const qint64 last = nonNegative(text.section(u'-', 1), "range");
            if (last < page.offset)
                throw restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                QStringLiteral("The lower boundary must be lower than or equal to the upper boundary in the Range header."));
            // Both ends are inclusive, so `10-19` gives a limit of 10. Lowering the largest
            // possible last by one keeps the + 1 from overflowing when the offset is 0.
            page.limit = qMin(last, std::numeric_limits<qint64>::max() - 1) - page.offset + 1;
        }
    }
    // Replaces the start taken from the header but not the limit: `10-19` with `offset=5` reads 10
    // rows from 5.
    if (const QString v = request.queryValue(QStringLiteral("offset")); !v.isNull())
        page.offset = nonNegative(v, "offset");
    // A negative limit means none is set yet. With a range the smaller one counts: `0-9` with
    // `limit=50` stays at 10, with `limit=5` it becomes 5.
    if (const QString v = request.queryValue(QStringLiteral("limit")); !v.isNull())
        page.limit = page.limit < 0 ? nonNegative(v, "limit") : qMin(page.limit, nonNegative(v, "limit"));
    return page;
}

} // namespace Server::RestQuery
