/*
 * Answers the data service's table and function requests over the database. A table request is
 * parsed into a select list, filters, an order and a page, turned into one SQL statement by the
 * query builder, and answered with JSON that SQLite itself puts together. The caller's read rule
 * goes into the statement for the table and for every embedded one, so rows outside it don't reach
 * the reply. Writes run in a transaction: they find their rows, ask the access rules about each,
 * store, render the result and build the reply, and commit last, so a refusal at any earlier step
 * leaves nothing committed.
 */
#include "rest_service.h"

#include "json_text.h"
#include "query_grammar.h"
#include "rest_query.h"
#include "rpc_functions.h"
#include "values.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Server {

using namespace RestQuery;

namespace {

// The media type a client names in Accept to get one bare object instead of an array; the reply
// carries it back as its content type.
const QByteArray singleObjectType = "application/vnd.pgrst.object+json";

// Being noreturn, it can close an if/else chain, as in parseBodyRows(), with no return after it.
[[noreturn]] void badBody(const QString &message = QStringLiteral("Empty or invalid json"))
{
    throw restError(400, QStringLiteral("PGRST102"), message);
}

// The most rows one request writes or deletes: a larger write would hold every other request.
constexpr qsizetype maxRowsPerWrite = 1000;

// Shared by both limits: the rows in a request's body and the rows its filters match.
[[noreturn]] void tooManyRows()
{
    throw restError(400, QStringLiteral("PGRST124"), QStringLiteral("Query result exceeds max-affected preference constraint"),
                    QStringLiteral("At most %1 rows are written or deleted in one request").arg(maxRowsPerWrite));
}

// A key named twice would be read one way by the rules and another by the stored JSON.
void requireUniqueKeys(const QByteArray &body)
{
    if (JsonText::hasDuplicateKeys(body))
        badBody(QStringLiteral("An object in the body names the same key twice"));
}

// What the Prefer headers asked for. An empty resolution means a plain insert, an empty count
// means no total is wanted, and applied holds the accepted items as they were sent, to be echoed
// in Preference-Applied.
struct Prefer {
    QString returns = QStringLiteral("minimal");
    QString resolution;
    QString count;
    bool missingDefault = false;
    QStringList applied;
};

// Whoever leaves a workspace also leaves its projects, one announced row each.
void leaveWorkspaceProjects(Database &db, const SqlRow &workspaceMember)
{
    // The row passed in must hold both workspace_id and user_id; remove() hands over the deleted
    // row's key.
    const QVariant userId = workspaceMember.value(QStringLiteral("user_id"));
    QSqlQuery query = db.exec(QStringLiteral("SELECT pm.project_id FROM project_members pm JOIN projects p ON p.id = pm.project_id "
                                             "WHERE p.workspace_id = ? AND pm.user_id = ?"),
                              {workspaceMember.value(QStringLiteral("workspace_id")), userId});
    // The ids are gathered before anything is deleted, so the query isn't still stepping through
    // project_members while its rows go.
    QStringList projects;
    while (query.next())
        projects.append(query.value(0).toString());
    const Table &members = *Schema::instance().table(QStringLiteral("project_members"));
    for (const QString &projectId : std::as_const(projects))
        db.deleteRow(members, {{QStringLiteral("project_id"), projectId}, {QStringLiteral("user_id"), userId}});
}

// Reads every Prefer header and each comma-separated item in it. Unknown items and values are
// passed over without an error and left out of applied; when an item is repeated, the later one
// wins. `return=representation, count=exact, foo=1` sets returns and count and applies two items.
Prefer parsePrefer(const HttpRequest &request)
{
    Prefer prefer;
    for (const auto &[name, value] : request.headers) {
        if (name != "prefer")
            continue;
        for (const QByteArray &part : value.split(',')) {
            const QString item = QString::fromLatin1(part.trimmed());
            const QString key = item.section(u'=', 0, 0), val = item.section(u'=', 1);
            // headers-only is accepted and echoed, but the write paths test for representation
            // alone, so it answers without a body just as minimal does.
            if (key == QLatin1String("return") && (val == QLatin1String("minimal") || val == QLatin1String("representation") || val == QLatin1String("headers-only"))) {
                prefer.returns = val;
                prefer.applied.append(item);
            } else if (key == QLatin1String("resolution") && (val == QLatin1String("merge-duplicates") || val == QLatin1String("ignore-duplicates"))) {
                prefer.resolution = val;
                prefer.applied.append(item);
            } else if (key == QLatin1String("count") && val == QLatin1String("exact")) {
                prefer.count = val;
                prefer.applied.append(item);
            } else if (key == QLatin1String("missing") && val == QLatin1String("default")) {
                prefer.missingDefault = true;
                prefer.applied.append(item);
            }
        }
    }
    return prefer;
}

// A substring test, so the type is also found among several accepted types or with parameters
// after it.
bool wantsSingle(const HttpRequest &request)
{
    return request.header("accept").contains(singleObjectType);
}

// How an embedded table hangs on its parent. The two column lists run in parallel and have one
// entry for each column of the foreign key; toOne chooses between a single object and an array in
// the output.
struct Relation {
    const Table *target = nullptr;
    QStringList targetColumns, parentColumns; // target.targetColumns[i] = parent.parentColumns[i]
    bool toOne = false;
};

// Finds the one foreign key that links the two tables, looked up in both directions. If `a_id` in
// table b references `id` in table a, embedding a under b gives one object, and embedding b under
// a gives an array unless `a_id` is unique in b. The hint narrows the choice to keys that contain
// the named column; none left answers 400 and several answer 300.
Relation resolveRelation(const Table &parent, const SelectItem &item)
{
    const Table *target = Schema::instance().exposedTable(item.relation);
    // Returns a Relation in name only, so that `return notFound()` fits the function; it throws
    // each time.
    const auto notFound = [&]() -> Relation {
        throw restError(400, QStringLiteral("PGRST200"),
                        QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                            .arg(parent.name, item.relation.left(100)));
    };
    // A table that isn't exposed gets the same error as one with no relationship, so the answer
    // doesn't tell the two apart.
    if (!target)
        return notFound();
    QList<Relation> candidates;
    // Here the parent holds the key, so each parent row points to at most one target row.
    for (const ForeignKey &fk : parent.foreignKeys) {
        if (fk.table == target->name && (item.hint.isEmpty() || fk.columns.contains(item.hint)))
            candidates.append({target, fk.references, fk.columns, true});
    }
    // Here the target holds the key. Many target rows may share one parent, unless the key's
    // columns are themselves unique in the target.
    for (const ForeignKey &fk : target->foreignKeys) {
        if (fk.table == parent.name && (item.hint.isEmpty() || fk.columns.contains(item.hint)))
            candidates.append({target, fk.columns, fk.references, target->isConflictTarget(fk.columns)});
    }
    if (candidates.isEmpty())
        return notFound();
    if (candidates.size() > 1)
        throw restError(300, QStringLiteral("PGRST201"),
                        QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                            .arg(parent.name, target->name),
                        {}, QStringLiteral("Try changing '%1' to one of the foreign key columns, e.g. '%1!%2'")
                                .arg(target->name, candidates.first().toOne ? candidates.first().parentColumns.first()
                                                                             : candidates.first().targetColumns.first()));
    return candidates.first();
}

// Collects one statement from left to right. Placeholders are positional, so text and binds must
// be added together and in the order they stand in the SQL. It keeps references to the rules and
// the caller, which have to outlive it.
class QueryBuilder
{
public:
    QueryBuilder(AccessRules &rules, const Caller &caller)
        : m_rules(rules)
        , m_caller(caller)
    {
    }

    // One counter serves the select list and the inner joins, so no two subqueries of a statement
    // share an alias, however deeply they nest.
    QString nextAlias() { return QStringLiteral("t%1").arg(m_aliases++); }

    void add(const QString &sql, const QVariantList &binds = {})
    {
        m_sql += sql;
        m_binds += binds;
    }
    // The brackets matter: conditions are appended after the rule with AND, and an OR at the
    // rule's top level would otherwise let rows past them.
    void addRule(const Table &table, const QString &alias)
    {
        const SqlPart rule = m_rules.readCondition(table, alias, m_caller);
        add(u'(' + rule.sql + u')', rule.binds);
    }
    // Ties a subquery to its parent row, as in `t1."id" = t0."a_id"`, with one such term for each
    // column of a composite key.
    void addJoin(const Relation &relation, const QString &alias, const QString &parentAlias)
    {
        QStringList parts;
        for (qsizetype i = 0; i < relation.targetColumns.size(); ++i)
            parts.append(QStringLiteral("%1.\"%2\" = %3.\"%4\"")
                             .arg(alias, relation.targetColumns[i], parentAlias, relation.parentColumns[i]));
        add(parts.join(QStringLiteral(" AND ")));
    }

    // json_object(…) of the items over `table` under `alias`; embeds' binds in order.
    void addObject(const Table &table, const QString &alias, const QList<SelectItem> &items)
    {
        add(QStringLiteral("json_object("));
        bool first = true;
        // Key names can be aliases taken from the request, so they are bound, not written into the
        // text. The first key goes without a leading comma, which gives `json_object(?, v1, ?,
        // v2)`.
        const auto key = [&](const QString &name) {
            add(first ? QStringLiteral("?, ") : QStringLiteral(", ?, "), {name});
            first = false;
        };
        for (const SelectItem &item : items) {
            switch (item.kind) {
            case SelectItem::Star:
                for (const Column &column : table.columns) {
                    key(column.name);
                    add(Database::columnJsonSql(column, alias + QStringLiteral(".\"") + column.name + u'"'));
                }
                break;
            case SelectItem::Plain: {
                // columnOf() throws for an unknown name, and the SQL gets the schema's own
                // spelling of the column, not the request's text.
                const Column &column = columnOf(table, item.column);
                key(item.alias);
                add(Database::columnJsonSql(column, alias + QStringLiteral(".\"") + column.name + u'"'));
                break;
            }
            case SelectItem::JsonPath: {
                const Column &column = columnOf(table, item.column);
                key(item.alias);
                add(jsonPathSql(column, alias, item.jsonKey, item.jsonText));
                break;
            }
            case SelectItem::Embed: {
                const Relation relation = resolveRelation(table, item);
                // The alias is taken before the recursion, so an embed inside this one gets a
                // later number: t1 for the child, t2 for the grandchild.
                const QString child = nextAlias();
                key(item.alias);
                // A to-one embed is a scalar subquery: no matching row, or one the caller may not
                // read, gives null. The json() around it makes the outer json_object() nest the
                // object; without it the text would come out as a quoted string.
                if (relation.toOne) {
                    add(QStringLiteral("json((SELECT "));
                    addObject(*relation.target, child, item.children);
                } else {
                    // A to-many embed builds one object per child row as `j` and gathers them in
                    // an array. The inner json(j) keeps each element an object, and coalesce falls
                    // back to `[]` so that the key never holds null.
                    add(QStringLiteral("coalesce(json((SELECT json_group_array(json(j)) FROM (SELECT "));
                    addObject(*relation.target, child, item.children);
                    add(QStringLiteral(" AS j"));
                }
                add(QStringLiteral(" FROM \"%1\" %2 WHERE ").arg(relation.target->name, child));
                addJoin(relation, child, alias);
                add(QStringLiteral(" AND "));
                // The child table's own read rule applies here, since being allowed to read the
                // parent says nothing about its children.
                addRule(*relation.target, child);
                // The closing brackets must match the opening text of the same kind of embed: two
                // for `json((`, or three for the row source, the subquery and json(), followed by
                // the fallback that ends coalesce.
                add(relation.toOne ? QStringLiteral("))") : QStringLiteral("))), json('[]'))"));
                break;
            }
            }
        }
        add(QStringLiteral(")"));
    }

    // EXISTS conditions for `!inner` embeds.
    void addInnerJoins(const Table &table, const QString &alias, const QList<SelectItem> &items)
    {
        // Each condition starts with AND, so this must follow a WHERE that already has a term. It
        // goes over the items it is given, not their children. The relation is resolved anew and
        // gets a fresh alias, because the subquery in the select list can't be referred to from
        // here.
        for (const SelectItem &item : items) {
            if (item.kind != SelectItem::Embed || !item.inner)
                continue;
            const Relation relation = resolveRelation(table, item);
            const QString child = nextAlias();
            add(QStringLiteral(" AND EXISTS (SELECT 1 FROM \"%1\" %2 WHERE ").arg(relation.target->name, child));
            addJoin(relation, child, alias);
            add(QStringLiteral(" AND "));
            addRule(*relation.target, child);
            add(QStringLiteral(")"));
        }
    }

    QString sql() const { return m_sql; }
    QVariantList binds() const { return m_binds; }

private:
    AccessRules &m_rules;
    const Caller &m_caller;
    QString m_sql;
    QVariantList m_binds;
    // Starts at 1 because the outer table is t0 in each statement built with this class.
    int m_aliases = 1;
};

// Joins rows that are already JSON text, without parsing them again; no rows give `[]`. The size
// is worked out first so the buffer is allocated once: rows of 3 and 4 bytes reserve 11, and 10
// are used.
QByteArray jsonArray(const QList<QByteArray> &rows)
{
    qsizetype size = rows.size() + 2;
    for (const QByteArray &row : rows)
        size += row.size();
    QByteArray out;
    out.reserve(size);
    out += '[';
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i)
            out += ',';
        out += rows[i];
    }
    return out + ']';
}

// A text that changes with every write to the database, through this connection or another.
QString dataStateOf(Database &db)
{
    // Both halves are needed: total_changes() counts what this connection wrote, while
    // data_version moves when another connection commits. The dot keeps 1 and 23 apart from 12 and
    // 3.
    QSqlQuery &state = db.execKept(QStringLiteral("SELECT total_changes() || '.' || data_version FROM pragma_data_version"));
    const QString text = state.next() ? state.value(0).toString() : QString();
    // The statement is kept for reuse, so it has to be finished here or it would stay open on the
    // database.
    state.finish();
    return text;
}

// The values of \a columns (qualified by \a alias) in the row \a rowid of \a table; empty when it is gone.
QVariantList rowValues(Database &db, const Table &table, const QString &alias, const QStringList &columns, qint64 rowid)
{
    // The columns arrive already qualified, so the table must carry the same alias they were built
    // with.
    QSqlQuery &row = db.execKept(QStringLiteral("SELECT %1 FROM \"%2\" %3 WHERE %3.rowid = ?")
                                     .arg(columns.join(QStringLiteral(", ")), table.name, alias),
                                 {rowid});
    QVariantList values;
    if (row.next()) {
        for (int i = 0; i < columns.size(); ++i)
            values.append(row.value(i));
    }
    row.finish();
    return values;
}

// Returns the error instead of throwing it, so the `throw` stands at the call and the reader sees
// where control ends.
HttpError notSingle(qsizetype rows)
{
    return restError(406, QStringLiteral("PGRST116"), QStringLiteral("Cannot coerce the result to a single JSON object"),
                     QStringLiteral("The result contains %1 rows").arg(rows));
}

// Turns constraint failures into the client's errors: duplicates and broken references answer 409,
// null and check violations 400. Anything else becomes a 500 with a fixed text, so the database's
// own message isn't sent along.
HttpError fromDbError(const DbError &error)
{
    const QString code = error.code();
    if (code == QLatin1String("23505"))
        return restError(409, code, QStringLiteral("duplicate key value violates unique constraint"), error.message());
    if (code == QLatin1String("23503"))
        return restError(409, code, QStringLiteral("insert or update violates foreign key constraint"), error.message());
    if (code == QLatin1String("23502") || code == QLatin1String("23514"))
        return restError(400, code, code == QLatin1String("23502") ? QStringLiteral("null value violates not-null constraint")
                                                                  : QStringLiteral("new row violates check constraint"),
                         error.message());
    return restError(500, code, QStringLiteral("The database failed."));
}

// One row of a body in two forms over the same keys: values is what gets stored, json is what the
// access rules look at. Whatever adds a key to one must add it to the other.
struct BodyRow {
    SqlRow values;
    QJsonObject json;
};

// Reads a body into rows for \a table. allowArray is false for updates, which take one object.
// With missingDefault, a column listed in `columns` but absent from an object stays absent,
// leaving it to its default or, in an update, unchanged; without it, the column is set to null.
QList<BodyRow> parseBodyRows(const HttpRequest &request, const Table &table, bool allowArray, bool missingDefault)
{
    const QByteArray &body = request.body;
    // Validity comes first, because the steps below pick the raw text apart.
    if (!JsonText::isValid(body))
        badBody();
    requireUniqueKeys(body);
    QList<QByteArray> objects;
    const char first = JsonText::firstChar(body);
    // A lone object becomes a list of one, which is why update() can take the first row without a
    // check. An empty array is accepted and gives no rows.
    if (first == '{')
        objects.append(body);
    else if (first == '[' && allowArray)
        objects = JsonText::elements(body);
    else
        badBody(QStringLiteral("The body must be a JSON object%1").arg(allowArray ? QStringLiteral(" or an array of objects") : QString()));
    // Checked before any row is converted, so an oversized body is refused early.
    if (objects.size() > maxRowsPerWrite)
        tooManyRows();

    QStringList columns;
    const QString columnsParam = request.queryValue(QStringLiteral("columns"));
    if (!columnsParam.isNull()) {
        // Unbalanced text is one name, which no column has.
        const QString names = QueryGrammar::stripSpaces(columnsParam);
        for (const QString &name : QueryGrammar::splitTopLevel(names).value_or(QStringList{names})) {
            const QString plain = QueryGrammar::unquote(name);
            if (!table.column(plain))
                throw restError(400, QStringLiteral("PGRST204"),
                                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(plain.left(100), table.name));
            columns.append(plain);
        }
    }
    QList<BodyRow> rows;
    for (const QByteArray &object : objects) {
        if (JsonText::firstChar(object) != '{')
            badBody(QStringLiteral("Every element must be a JSON object"));
        BodyRow row;
        // The object is read twice: Qt's parsed form feeds the json side, and the member's raw
        // text goes to Values::fromJson(), so the stored value doesn't pass through QJsonValue's
        // number type.
        const QJsonObject parsed = QJsonDocument::fromJson(object).object();
        // A key outside a given `columns` list is dropped before the schema is asked, so it raises
        // no error even if no such column exists. With `columns=name`, the body
        // `{"name":"a","x":1}` stores name and ignores x; without the list, an unknown x answers
        // PGRST204.
        for (const auto &[key, raw] : JsonText::members(object)) {
            if (!columns.isEmpty() && !columns.contains(key))
                continue;
            const Column *column = table.column(key);
            if (!column)
                throw restError(400, QStringLiteral("PGRST204"),
                                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(key.left(100), table.name));
            row.values.insert(key, Values::fromJson(table, *column, raw));
            row.json.insert(key, parsed.value(key));
        }
        // With `columns=a,b` and the body `{"a":1}`, b becomes null here. The null goes through
        // the same conversion as one written in the body, so a column's handling of null is the
        // same either way.
        if (!missingDefault) {
            for (const QString &name : columns) {
                if (!row.values.contains(name)) {
                    row.values.insert(name, Values::fromJson(table, columnOf(table, name), "null"));
                    row.json.insert(name, QJsonValue::Null);
                }
            }
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

// The three services are held by reference and must outlive this object.
RestService::RestService(Database &db, AccessRules &rules, RpcFunctions &rpc)
    : m_db(db)
    , m_rules(rules)
    , m_rpc(rpc)
{
}

// Entry point for a path below the service's root. It checks the schema header, sends `rpc/` paths
// to functions and the rest to a table by method, and turns a DbError from any of them into an
// HTTP error.
HttpReply RestService::handle(const HttpRequest &request, const QString &path, const Caller &caller)
{
    const bool reading = request.method == "GET" || request.method == "HEAD";
    // Reads name their schema in one header and writes in another; a request without the header is
    // taken to mean public.
    const QByteArray profile = request.header(reading ? "accept-profile" : "content-profile");
    if (!profile.isEmpty() && profile != "public")
        throw restError(406, QStringLiteral("PGRST106"), QStringLiteral("Invalid schema: %1").arg(QString::fromUtf8(profile.left(60))),
                        {}, QStringLiteral("Only the following schemas are exposed: public"));
    try {
        // Tested before the table lookup, so a path starting with `rpc/` is never looked up as a
        // table. The four characters of the prefix are cut off to leave the function's name.
        if (path.startsWith(QLatin1String("rpc/")))
            return callRpc(request, path.mid(4), caller);
        const Table *table = Schema::instance().exposedTable(path);
        if (!table)
            throw restError(404, QStringLiteral("PGRST205"),
                            QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(path.left(100)));
        // HEAD takes the same way as GET, so its headers match; select() drops the body at the
        // end.
        if (reading)
            return select(request, *table, caller);
        if (request.method == "POST")
            return insert(request, *table, caller);
        if (request.method == "PATCH")
            return update(request, *table, caller);
        if (request.method == "DELETE")
            return remove(request, *table, caller);
        throw restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(request.method)));
    } catch (const DbError &error) {
        throw fromDbError(error);
    }
}

// Answers a read. It builds the statement once, remembers where its parts begin, and reuses them:
// the WHERE part for the total count, and the whole text as the key under which page positions are
// remembered.
HttpReply RestService::select(const HttpRequest &request, const Table &table, const Caller &caller)
{
    const QList<SelectItem> items = parseSelect(request.queryValue(QStringLiteral("select")));
    const Prefer prefer = parsePrefer(request);
    const auto [offset, limit] = page(request);

    QueryBuilder builder(m_rules, caller);
    const QString alias = QStringLiteral("t0");
    // As a blob, the row's UTF-8 text comes through as it is, without a round trip through UTF-16.
    builder.add(QStringLiteral("SELECT CAST("));
    builder.addObject(table, alias, items);
    builder.add(QStringLiteral(" AS BLOB)"));
    // Marks the end of the select list, where a keyed read later inserts the rowid. That column
    // has no placeholder, so the binds keep their order.
    const qsizetype selectEnd = builder.sql().size();
    builder.add(QStringLiteral(" FROM \"%1\" %2 WHERE ").arg(table.name, alias));
    // The WHERE part and its binds are cut out from here on for the count. The select list binds
    // its key names first: `select=id` binds one, so the conditions' binds start at index 1.
    const qsizetype whereStart = builder.sql().size();
    const qsizetype whereBindStart = builder.binds().size();
    builder.addRule(table, alias);
    const SqlPart filters = filterConditions(request, table, alias);
    builder.add(filters.sql, filters.binds);
    builder.addInnerJoins(table, alias, items);
    const QString where = builder.sql().mid(whereStart);
    const QVariantList whereBinds = builder.binds().mid(whereBindStart);
    const Order order = orderOf(request, table, alias);

    // A page of a read in key order notes its last row; the next page then starts after that
    // row's key instead of stepping over every earlier row.
    const bool keyed = limit > 0 && !order.keyColumns.isEmpty();
    QString sql = builder.sql();
    QVariantList binds = builder.binds();
    QString dataState;
    std::optional<PageKeys::Resume> resume;
    // Applies to reads with a positive limit whose order gives a key. An unlimited read has no
    // next page, and an order without a key can't be continued.
    if (keyed) {
        sql.insert(selectEnd, QStringLiteral(", %1.rowid").arg(alias));
        // Taken before the rows are read. If another connection writes in between, the position is
        // stored under the older state and won't match the newer one; taken afterwards, it would
        // pass for current.
        dataState = dataStateOf(m_db);
        if (offset > 0)
            resume = m_pageKeys.resume(sql + order.clause, binds, offset, dataState);
    }
    // Set aside before the resume condition, LIMIT and OFFSET are added, so every page of the same
    // read shares one text and one list of binds. resume() and remember() must both be given this
    // form.
    const QString readSql = sql + order.clause;
    const QVariantList readBinds = binds;
    if (resume) {
        // A row value comparison such as `(t0."a", t0."id") > (?, ?)` continues after the
        // remembered row. It depends on orderOf() giving key columns just for orders that run one
        // way over columns that are never null. The text still ends in the WHERE part, so the
        // condition and its binds can go at the end.
        const QStringList marks(order.keyColumns.size(), QStringLiteral("?"));
        sql += QStringLiteral(" AND (%1) %2 (%3)")
                   .arg(order.keyColumns.join(QStringLiteral(", ")), order.descending ? QStringLiteral("<") : QStringLiteral(">"),
                        marks.join(QStringLiteral(", ")));
        binds += resume->key;
    }
    // A limit of -1 means no limit to SQLite as well, so it is bound as it is. After a resume,
    // just the rows between the remembered key and the requested offset are left to step over.
    sql += order.clause + QStringLiteral(" LIMIT ? OFFSET ?");
    binds += QVariantList{limit, resume ? resume->skip : offset};

    QList<QByteArray> rows;
    qint64 lastRow = 0;
    QSqlQuery &query = m_db.execKept(sql, binds);
    while (query.next()) {
        rows.append(query.value(0).toByteArray());
        // Overwritten by each row, so it ends up as the rowid of the page's last one.
        if (keyed)
            lastRow = query.value(1).toLongLong();
    }
    // Only a full page is remembered, since a short one is the last. A page of 50 from offset 100
    // is noted under 150, which is where the next page starts.
    if (keyed && rows.size() == limit) {
        const QVariantList lastKey = rowValues(m_db, table, alias, order.keyColumns, lastRow);
        if (!lastKey.isEmpty())
            m_pageKeys.remember(readSql, readBinds, offset + rows.size(), lastKey, dataState);
    }

    // An empty page right after a remembered one has its offset at the end: nothing to count.
    const bool atEnd = rows.isEmpty() && offset > 0 && resume && resume->skip == 0;
    // -1 stands for not counted.
    qint64 total = -1;
    // Counts when the client asked for a total, or when an empty page must be told apart from an
    // offset past the end. The count uses the same conditions but leaves out the order, the page
    // and the resume key.
    if (!prefer.count.isEmpty() || (rows.isEmpty() && offset > 0 && !atEnd))
        total = m_db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" %2 WHERE ").arg(table.name, alias) + where, whereBinds)
                    .toLongLong();
    // An offset equal to the total is an empty page, not an error: with 10 rows, offset 10 answers
    // an empty array and offset 11 answers 416.
    if (rows.isEmpty() && offset > 0 && !atEnd && offset > total) {
        HttpError error = restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                    QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(offset).arg(total));
        HttpReply reply = error.reply();
        reply.setHeader("Content-Range", "*/" + QByteArray::number(total));
        throw HttpError(reply);
    }

    HttpReply reply;
    const QByteArray totalText = prefer.count.isEmpty() ? QByteArray("*") : QByteArray::number(total);
    reply.setHeader("Content-Range", (rows.isEmpty() ? QByteArray("*")
                                                     : QByteArray::number(offset) + '-' + QByteArray::number(offset + rows.size() - 1))
                                         + '/' + totalText);
    // 206 says that the page holds fewer rows than the total; that is known only when a count was
    // asked for, so other reads keep the default status.
    if (!prefer.count.isEmpty() && total > rows.size())
        reply.status = 206;
    if (!prefer.applied.isEmpty())
        reply.setHeader("Preference-Applied", prefer.applied.join(QStringLiteral(", ")).toLatin1());
    if (wantsSingle(request)) {
        // None and several are refused alike; the rows counted are those on the page, after limit
        // and offset.
        if (rows.size() != 1)
            throw notSingle(rows.size());
        reply.body = rows.first();
        reply.contentType = singleObjectType + "; charset=utf-8";
    } else {
        reply.body = jsonArray(rows);
    }
    // Cleared last, so that the status, range and type are those a GET would have had.
    if (request.method == "HEAD")
        reply.body.clear();
    return reply;
}

namespace {

// Renders the rows with the given keys through the request's select list, as the caller may read
// them; nothing unless the request asked for a representation.
QList<QByteArray> representation(Database &db, AccessRules &rules, const HttpRequest &request, const Prefer &prefer,
                                 const Table &table, const Caller &caller, const QList<SqlRow> &keys)
{
    if (prefer.returns != QLatin1String("representation"))
        return {};
    const QList<SelectItem> items = parseSelect(request.queryValue(QStringLiteral("select")));
    QList<QByteArray> rows;
    // One statement per key keeps the reply in the order of the writes. A row that was written but
    // that the caller may not read is left out, so there can be fewer rendered rows than keys.
    for (const SqlRow &key : keys) {
        QueryBuilder builder(rules, caller);
        builder.add(QStringLiteral("SELECT "));
        builder.addObject(table, QStringLiteral("t0"), items);
        builder.add(QStringLiteral(" FROM \"%1\" t0 WHERE ").arg(table.name));
        builder.addRule(table, QStringLiteral("t0"));
        // The binds follow the order of the primary key's columns, the same list keyCondition() is
        // given.
        QVariantList binds;
        for (const QString &name : table.primaryKey)
            binds.append(key.value(name));
        builder.add(QStringLiteral(" AND ") + Database::keyCondition(table.primaryKey, QStringLiteral("t0")), binds);
        const QVariant row = db.scalar(builder.sql(), builder.binds());
        if (!row.isNull())
            rows.append(row.toString().toUtf8());
    }
    return rows;
}

// \a status answers a representation; \a minimalStatus a write that returns no rows.
// The rows the request's filters select among those the caller may read.
// More than maxRowsPerWrite refuse the request.
QList<QJsonObject> matchingRows(Database &db, AccessRules &rules, const HttpRequest &request, const Table &table,
                                const Caller &caller)
{
    // Reads each row whole, not just its key, because the rules for changing and deleting judge
    // the stored row. The read rule comes first, so a write can't reach rows the caller doesn't
    // see.
    QueryBuilder builder(rules, caller);
    builder.add(QStringLiteral("SELECT %1 FROM \"%2\" t0 WHERE ").arg(Database::rowJsonSql(table, QStringLiteral("t0")), table.name));
    builder.addRule(table, QStringLiteral("t0"));
    const SqlPart filters = filterConditions(request, table, QStringLiteral("t0"));
    builder.add(filters.sql, filters.binds);
    builder.add(orderOf(request, table, QStringLiteral("t0")).clause);
    // One row more than allowed is enough to notice an excess: 1001 rows read means refusal,
    // without going through the rest.
    builder.add(QStringLiteral(" LIMIT %1").arg(maxRowsPerWrite + 1));
    QList<QJsonObject> rows;
    QSqlQuery query = db.exec(builder.sql(), builder.binds());
    while (query.next())
        rows.append(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object());
    if (rows.size() > maxRowsPerWrite)
        tooManyRows();
    return rows;
}

// A request for one object must write exactly one row (and see it, with a representation):
// otherwise it answers 406, before the caller's transaction commits.
HttpReply writeReply(const HttpRequest &request, const Prefer &prefer, int status, int minimalStatus, qsizetype written,
                     const QList<QByteArray> &rows)
{
    // Counts the rows written, so it holds for replies without a body too. The next check covers a
    // single row that was written but that the caller can't read back.
    if (wantsSingle(request) && written != 1)
        throw notSingle(written);
    if (wantsSingle(request) && prefer.returns == QLatin1String("representation") && rows.size() != 1)
        throw notSingle(rows.size());
    HttpReply reply;
    reply.status = status;
    if (!prefer.applied.isEmpty())
        reply.setHeader("Preference-Applied", prefer.applied.join(QStringLiteral(", ")).toLatin1());
    // Without a representation there is no body, so the content type goes as well and the status
    // is minimalStatus.
    if (prefer.returns != QLatin1String("representation")) {
        reply.body.clear();
        reply.contentType.clear();
        reply.status = minimalStatus;
        reply.setHeader("Content-Range", rows.isEmpty() ? "*/*" : "0-" + QByteArray::number(rows.size() - 1) + "/*");
        return reply;
    }
    reply.setHeader("Content-Range", rows.isEmpty() ? "*/*" : "0-" + QByteArray::number(rows.size() - 1) + "/*");
    if (wantsSingle(request)) {
        reply.body = rows.first();
        reply.contentType = singleObjectType + "; charset=utf-8";
    } else {
        reply.body = jsonArray(rows);
    }
    return reply;
}

// The row as it would stand after the change, for the rules to judge. \a row is a copy, so the old
// one stays intact: `{"a":1,"b":2}` with `{"b":3}` gives `{"a":1,"b":3}`. A null in the changes
// replaces the old value too.
QJsonObject merged(QJsonObject row, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// An empty result means that the body lacks a column of the key; insert() then looks for no
// existing row and treats this one as new.
SqlRow conflictKey(const Table &table, const QStringList &columns, const SqlRow &values)
{
    SqlRow key;
    for (const QString &name : columns) {
        if (!values.contains(name))
            return {};
        key.insert(name, values.value(name));
    }
    Q_UNUSED(table)
    return key;
}

} // namespace

// Stores the body's rows, each as an insert or, with a resolution preference, as an update of the
// readable row with the same key. All rows share one transaction, so a failure on the third row
// also keeps the first two from being committed.
HttpReply RestService::insert(const HttpRequest &request, const Table &table, const Caller &caller)
{
    const Prefer prefer = parsePrefer(request);
    QList<BodyRow> rows = parseBodyRows(request, table, true, prefer.missingDefault);
    // Rows are matched by primary key unless on_conflict names other columns.
    QStringList target = table.primaryKey;
    if (const QString onConflict = request.queryValue(QStringLiteral("on_conflict")); !onConflict.isNull()) {
        target.clear();
        for (const QString &name : QueryGrammar::stripSpaces(onConflict).split(u','))
            target.append(columnOf(table, QueryGrammar::unquote(name)).name);
        // The columns must form a unique key, because the lookup below takes one row as the match.
        if (!table.isConflictTarget(target))
            throw restError(400, QStringLiteral("42P10"),
                            QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT columns"));
    }
    // Without a resolution no existing row is looked for, and a duplicate comes back from the
    // database as a constraint error, answered with 409.
    const bool upsert = !prefer.resolution.isEmpty();
    Transaction transaction(m_db);
    QList<SqlRow> affected;
    int inserted = 0;
    for (BodyRow &row : rows) {
        if (upsert) {
            // A row the caller can't read counts as absent, so the answer never tells it exists.
            const SqlRow key = conflictKey(table, target, row.values);
            // The key's binds go before the rule's, in the order in which their conditions stand
            // in the statement.
            QVariantList binds;
            for (const QString &name : target)
                binds.append(key.value(name));
            const SqlPart readable = m_rules.readCondition(table, QStringLiteral("t0"), caller);
            const QVariant existing = key.isEmpty() ? QVariant()
                                                    : m_db.scalar(QStringLiteral("SELECT %1 FROM \"%2\" t0 WHERE %3 AND (%4)")
                                                                      .arg(Database::rowJsonSql(table, QStringLiteral("t0")), table.name,
                                                                           Database::keyCondition(target, QStringLiteral("t0")),
                                                                           readable.sql),
                                                                  binds + readable.binds);
            if (!existing.isNull()) {
                // A skipped row isn't added to affected, so it is neither rendered nor counted as
                // written.
                if (prefer.resolution == QLatin1String("ignore-duplicates"))
                    continue;
                const QJsonObject old = QJsonDocument::fromJson(existing.toString().toUtf8()).object();
                // A readable row the caller may not change is refused here, whereas update()
                // passes over such rows.
                if (!m_rules.mayUpdate(table, old, caller))
                    AccessRules::refuse(caller, QStringLiteral("You can't change that %1 row.").arg(table.name));
                // The changes go through checkUpdate() before they are stored, so what is written
                // is what the check leaves in them.
                SqlRow changes = row.values;
                m_rules.checkUpdate(table, old, merged(old, row.json), changes, caller);
                const QJsonObject updated = m_db.updateRow(table, Database::keyOf(table, old), changes);
                affected.append(Database::keyOf(table, updated));
                continue;
            }
        }
        m_rules.checkInsert(table, row.json, row.values, caller);
        // The key is taken from the stored row, not from the body, which may lack columns that
        // were filled in on insert.
        const QJsonObject stored = m_db.insertRow(table, row.values);
        affected.append(Database::keyOf(table, stored));
        ++inserted;
    }
    const QList<QByteArray> rendered = representation(m_db, m_rules, request, prefer, table, caller, affected);
    // 201 as soon as one row is new: two updates and one insert give 201, three updates give 200,
    // and so does an upsert whose rows were all ignored.
    const int status = upsert && inserted == 0 ? 200 : 201;
    // Has to come before the commit, since it may still throw 406 and the rows must not be kept
    // then.
    HttpReply reply = writeReply(request, prefer, status, status, affected.size(), rendered);
    transaction.commit();
    return reply;
}

// Applies one object of changes to each matching row. Rows the caller may read but not change are
// left as they are, and when nothing is changed the reply is still a success unless a single
// object was asked for.
HttpReply RestService::update(const HttpRequest &request, const Table &table, const Caller &caller)
{
    const Prefer prefer = parsePrefer(request);
    // missingDefault is passed as true whatever the header says, so columns the body leaves out
    // keep their stored values.
    const QList<BodyRow> body = parseBodyRows(request, table, false, true);
    const BodyRow &changes = body.first();
    Transaction transaction(m_db);
    const QList<QJsonObject> targets = matchingRows(m_db, m_rules, request, table, caller);
    QList<SqlRow> affected;
    for (const QJsonObject &old : targets) {
        if (!m_rules.mayUpdate(table, old, caller))
            continue;
        // A fresh copy for each row, so whatever checkUpdate() does to the values of one doesn't
        // carry over to the next.
        SqlRow values = changes.values;
        m_rules.checkUpdate(table, old, merged(old, changes.json), values, caller);
        // The row is found by its old key but noted by its new one, because the change may touch
        // the primary key and the rendering must still find it.
        const QJsonObject updated = m_db.updateRow(table, Database::keyOf(table, old), values);
        affected.append(Database::keyOf(table, updated));
    }
    const QList<QByteArray> rendered = representation(m_db, m_rules, request, prefer, table, caller, affected);
    HttpReply reply = writeReply(request, prefer, 200, 204, affected.size(), rendered);
    transaction.commit();
    return reply;
}

// Deletes the matching rows the caller may delete and passes over the others. Whatever needs the
// rows' content is done before the first deletion.
HttpReply RestService::remove(const HttpRequest &request, const Table &table, const Caller &caller)
{
    const Prefer prefer = parsePrefer(request);
    Transaction transaction(m_db);
    const QList<QJsonObject> targets = matchingRows(m_db, m_rules, request, table, caller);
    QList<SqlRow> keys;
    QList<QJsonObject> deleted;
    for (const QJsonObject &old : targets) {
        if (m_rules.mayDelete(table, old, caller)) {
            keys.append(Database::keyOf(table, old));
            deleted.append(old);
        }
    }
    // Must run while the files' rows are still in hand and before they are deleted.
    if (table.name == QLatin1String("files"))
        m_rules.keepForUndo(deleted, caller);
    // Rendered ahead of the deletion, as the query reads from the table and would find nothing
    // afterwards.
    const QList<QByteArray> rendered = representation(m_db, m_rules, request, prefer, table, caller, keys);
    for (const SqlRow &key : keys) {
        m_db.deleteRow(table, key);
        if (table.name == QLatin1String("workspace_members"))
            leaveWorkspaceProjects(m_db, key);
    }
    // If a single object was asked for and another number of rows was deleted, this throws before
    // the commit, and the deletions aren't kept.
    HttpReply reply = writeReply(request, prefer, 200, 204, keys.size(), rendered);
    transaction.commit();
    return reply;
}

// Calls a function with arguments from the JSON body of a POST or the query of a GET. The call
// runs in a transaction for either method, and an exception from it skips the commit.
HttpReply RestService::callRpc(const HttpRequest &request, const QString &name, const Caller &caller)
{
    QJsonObject args;
    if (request.method == "POST") {
        // An empty or blank body means no arguments; anything else has to be an object.
        if (!request.body.trimmed().isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(request.body);
            if (!doc.isObject())
                badBody();
            requireUniqueKeys(request.body);
            args = doc.object();
        }
    } else if (request.method == "GET") {
        // Arguments from the query are all strings, so `n=5` arrives as "5" and not as a number.
        // When a name is repeated, the last value stays.
        for (const auto &[key, value] : request.query)
            args.insert(key, value);
    } else {
        throw restError(405, QStringLiteral("PGRST101"), QStringLiteral("Only GET and POST are allowed for functions"));
    }
    Transaction transaction(m_db);
    const std::optional<QJsonValue> result = m_rpc.call(name, args, caller);
    transaction.commit();
    // No result at all answers 204, while a result that is JSON null goes on and answers 200 with
    // `null`.
    if (!result)
        return HttpReply::empty(204);
    if (result->isObject() || result->isArray())
        return HttpReply::json(200, result->isObject() ? QJsonDocument(result->toObject()).toJson(QJsonDocument::Compact)
                                                       : QJsonDocument(result->toArray()).toJson(QJsonDocument::Compact));
    // A JSON document in Qt holds an object or an array, so a plain value is wrapped in an array
    // and the brackets are cut off: `[true]` has 6 characters, and the 4 from index 1 are `true`.
    QByteArray scalar = QJsonDocument(QJsonArray{*result}).toJson(QJsonDocument::Compact);
    return HttpReply::json(200, scalar.mid(1, scalar.size() - 2));
}

} // namespace Server
