/*
 * Runs SQL on one SQLite connection and tells listeners about row writes. insertRow(), updateRow()
 * and deleteRow() read the row as JSON around the statement and announce the change; a write made
 * through exec() alone is not announced. Inside a transaction the changes wait in m_pending until
 * the outermost commit, so listeners hear only of rows that stayed. Statements pass through run(),
 * which checks the thread and turns a failure into a DbError. open() has to come before any other
 * call that runs SQL.
 */
#include "database.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace Server {

namespace {

// Compared with the file's `user_version` on opening. Raising it needs a step in migrate() for
// whatever the create statements can't change in existing tables.
constexpr int schemaVersion = 2;

// Maps SQLite's error text to the PostgreSQL code for the same failure, so a message with `UNIQUE
// constraint failed` gives 23505. Anything else is XX000, an internal error.
QString pgCode(const QString &message)
{
    if (message.contains(QLatin1String("UNIQUE constraint failed")))
        return QStringLiteral("23505");
    if (message.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral("23503");
    if (message.contains(QLatin1String("NOT NULL constraint failed")))
        return QStringLiteral("23502");
    if (message.contains(QLatin1String("CHECK constraint failed")))
        return QStringLiteral("23514");
    return QStringLiteral("XX000");
}

} // namespace

DbError::DbError(QString code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(std::move(code))
{
}

Database::Database(QObject *parent)
    : QObject(parent)
{
    static std::atomic_int counter = 0;
    // Qt keeps connections by name for the whole process, and adding one under a name in use
    // replaces it. The counter gives each Database its own.
    m_connection = QStringLiteral("vantoly-server-%1").arg(++counter);
}

Database::~Database()
{
    // Queries and the handle have to go before removeDatabase(), which expects nothing to use the
    // connection any more.
    m_kept.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

void Database::open(const QString &path)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    // Read when the connection opens, so it is set before that. A statement that meets another
    // connection's lock waits up to 5000 ms before it fails.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open())
        throw std::runtime_error("Can't open " + path.toStdString() + ": " + m_db.lastError().text().toStdString());
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    migrate();
}

void Database::migrate()
{
    // A new file reads 0, so it skips the upgrade below and gets its tables from the create
    // statements.
    const int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
    if (version > schemaVersion)
        throw std::runtime_error("The data folder was written by a newer server.");
    // The version number is part of the transaction, so an upgrade that fails halfway leaves the
    // old tables and the old number together.
    Transaction transaction(*this);
    if (version == 1) {
        // Invitations got their own expiry; those made before keep their 14 days.
        exec(QStringLiteral("ALTER TABLE workspace_invites ADD COLUMN \"expires_at\" INTEGER"));
        exec(QStringLiteral("UPDATE workspace_invites SET expires_at = created_at + 14 * 86400000000"));
    }
    // These run on each opening, also for a file that is up to date, so each has to succeed when
    // its table is already there.
    for (const QString &statement : Schema::instance().createStatements())
        exec(statement);
    exec(QStringLiteral("PRAGMA user_version=%1").arg(schemaVersion));
    transaction.commit();
}

void Database::checkThread() const
{
    // SQLite opens the connection without locks of its own: a statement from another thread
    // corrupts the file.
    if (QThread::currentThread() != thread())
        throw DbError(QStringLiteral("XX000"), QStringLiteral("A statement ran off the database's thread."));
}

QSqlQuery Database::prepared(const QString &sql)
{
    checkThread();
    QSqlQuery query(m_db);
    // Rows can then be read only once, in order, with next(); Qt keeps no copy of those already
    // passed.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(QStringLiteral("XX000"), query.lastError().text());
    return query;
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = prepared(sql);
    run(query, binds);
    return query;
}

// The reference is good only until the next execKept(): the same SQL runs this very query again,
// and a new text may empty the map. Read the rows before that, or use exec(), which returns a
// query of its own.
QSqlQuery &Database::execKept(const QString &sql, const QVariantList &binds)
{
    auto kept = m_kept.find(sql);
    if (kept == m_kept.end()) {
        // Reads are built from a handful of shapes; past that many, start over.
        if (m_kept.size() >= 64)
            m_kept.clear();
        kept = m_kept.insert(sql, prepared(sql));
    }
    run(*kept, binds);
    return *kept;
}

void Database::run(QSqlQuery &query, const QVariantList &binds)
{
    // Checked again because a kept query comes here without passing prepared().
    checkThread();
    for (const QVariant &value : binds)
        query.addBindValue(value);
    if (!query.exec()) {
        const QString message = query.lastError().databaseText();
        throw DbError(pgCode(message), message);
    }
}

// A missing row and a stored NULL both come back as a null value, so the caller can't tell them
// apart.
QVariant Database::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    return query.next() ? query.value(0) : QVariant();
}

// Transactions nest by counting: only the outermost begin reaches SQLite. IMMEDIATE takes the
// write lock at once, so work that reads first and writes later can't be refused the lock in
// between.
void Database::begin()
{
    if (m_depth++ == 0)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit()
{
    if (--m_depth > 0)
        return;
    exec(QStringLiteral("COMMIT"));
    // The list is taken out before the signals go, so a slot that writes rows doesn't add to the
    // list being walked. The depth is 0 by now, and such a write is announced on its own.
    const QList<Change> changes = std::exchange(m_pending, {});
    for (const Change &change : changes)
        Q_EMIT changed(change.table, change.type, change.newRow, change.oldRow);
}

// An inner rollback only lowers the depth. The writes are undone when the outermost level rolls
// back, so a failure inside has to reach that level.
void Database::rollback()
{
    if (--m_depth > 0)
        return;
    m_pending.clear();
    exec(QStringLiteral("ROLLBACK"));
}

void Database::announce(Change change)
{
    if (m_depth > 0)
        m_pending.append(std::move(change));
    else
        Q_EMIT changed(change.table, change.type, change.newRow, change.oldRow);
}

qint64 Database::nowMicros()
{
    // Microseconds, strictly increasing within the process, so rows written one after
    // another never share a timestamp and orders by time are stable.
    static std::atomic<qint64> last = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        // With 1000 given out last, a clock at 990 yields 1001 and a clock at 1500 yields 1500. If
        // another thread got in first, the failed exchange loads its value into `previous` and the
        // sum is done again.
        next = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

// For the columns a and b with alias t0 this gives `t0."a" = ? AND t0."b" = ?`. Values have to be
// bound in the order of \a columns.
QString Database::keyCondition(const QStringList &columns, const QString &alias)
{
    QStringList parts;
    for (const QString &column : columns)
        parts.append((alias.isEmpty() ? QString() : alias + u'.') + u'"' + column + QStringLiteral("\" = ?"));
    return parts.join(QStringLiteral(" AND "));
}

QString Database::columnJsonSql(const Column &column, const QString &q)
{
    switch (column.type) {
    case ColumnType::Boolean:
        // SQLite stores booleans as numbers; json() makes them real `true` and `false` in the
        // row's object.
        return QStringLiteral("json(CASE WHEN %1 IS NULL THEN 'null' WHEN %1 THEN 'true' ELSE 'false' END)").arg(q);
    case ColumnType::Json:
    case ColumnType::TextArray:
        // Without json() the stored text would end up as one quoted string inside the object.
        return QStringLiteral("json(%1)").arg(q);
    case ColumnType::Timestamp:
        // 1500000 becomes `1970-01-01T00:00:01.5+00:00`: the division gives second 1, the
        // remainder 500000 loses its trailing zeros, and a whole second gets no fraction at all.
        // The mark is `{q}` because the text has percent signs of its own.
        return QStringLiteral("CASE WHEN {q} IS NULL THEN NULL ELSE strftime('%Y-%m-%dT%H:%M:%S', {q} / 1000000, "
                              "'unixepoch') || CASE WHEN {q} % 1000000 = 0 THEN '' ELSE '.' || "
                              "rtrim(printf('%06d', {q} % 1000000), '0') END || '+00:00' END")
            .replace(QLatin1String("{q}"), q);
    default:
        return q;
    }
}

QString Database::rowJsonSql(const Table &table, const QString &alias)
{
    QStringList parts;
    for (const Column &column : table.columns)
        parts.append(QStringLiteral("'%1', %2").arg(column.name, columnJsonSql(column, alias + QStringLiteral(".\"") + column.name + u'"')));
    return QStringLiteral("json_object(%1)").arg(parts.join(QStringLiteral(", ")));
}

SqlRow Database::keyOf(const Table &table, const QJsonObject &row)
{
    SqlRow key;
    for (const QString &name : table.primaryKey) {
        const QJsonValue value = row.value(name);
        // JSON numbers pass through a double, which is exact for whole numbers up to 2^53.
        key.insert(name, value.isDouble() ? QVariant(qint64(value.toDouble())) : QVariant(value.toString()));
    }
    return key;
}

// Gives an empty object when no row has the key, which updateRow() and deleteRow() take to mean
// there is none. \a key may hold other columns too; only the primary key's are used.
QJsonObject Database::rowJson(const Table &table, const SqlRow &key)
{
    QVariantList binds;
    for (const QString &name : table.primaryKey)
        binds.append(key.value(name));
    const QVariant text = scalar(QStringLiteral("SELECT %1 FROM \"%2\" t0 WHERE %3")
                                     .arg(rowJsonSql(table, QStringLiteral("t0")), table.name,
                                          keyCondition(table.primaryKey, QStringLiteral("t0"))),
                                 binds);
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QJsonObject Database::insertRow(const Table &table, SqlRow values)
{
    for (const Column &column : table.columns) {
        // A column the caller names is left alone even when its value is null, so only absent ones
        // are filled.
        if (values.contains(column.name))
            continue;
        if (column.fill == Fill::NewUuid)
            values.insert(column.name, QUuid::createUuid().toString(QUuid::WithoutBraces));
        else if (column.fill == Fill::Now)
            values.insert(column.name, nowMicros());
    }
    QStringList names, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(u'"' + it.key() + u'"');
        marks.append(QStringLiteral("?"));
        binds.append(it.value());
    }
    exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table.name, names.join(u','), marks.join(u',')),
         binds);
    // Read back from the table, so the result also has the columns the database filled by default.
    // The filled key in `values` is what finds it.
    const QJsonObject row = rowJson(table, values);
    announce({table.name, QStringLiteral("INSERT"), row, {}});
    return row;
}

QJsonObject Database::updateRow(const Table &table, const SqlRow &key, const SqlRow &values)
{
    const QJsonObject old = rowJson(table, key);
    if (values.isEmpty() || old.isEmpty())
        return old;
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets.append(u'"' + it.key() + QStringLiteral("\" = ?"));
        binds.append(it.value());
    }
    for (const QString &name : table.primaryKey)
        binds.append(key.value(name));
    exec(QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3").arg(table.name, sets.join(u','), keyCondition(table.primaryKey)),
         binds);
    // An update may change the key itself; the row is then found only under its new values.
    SqlRow newKey = key;
    for (const QString &name : table.primaryKey) {
        if (values.contains(name))
            newKey.insert(name, values.value(name));
    }
    const QJsonObject row = rowJson(table, newKey);
    announce({table.name, QStringLiteral("UPDATE"), row, old});
    return row;
}

// SQLite removes dependent rows without reporting them, so they are gathered here by following the
// CASCADE keys. Each row's own dependents go into \a out before it, so the deepest come first.
void Database::collectCascade(const Table &parent, const QJsonObject &row, QList<Change> &out)
{
    for (const Table &child : Schema::instance().tables()) {
        for (const ForeignKey &fk : child.foreignKeys) {
            if (fk.table != parent.name || fk.onDelete != QLatin1String("CASCADE"))
                continue;
            QVariantList binds;
            for (const QString &ref : fk.references) {
                const QJsonValue value = row.value(ref);
                binds.append(value.isDouble() ? QVariant(qint64(value.toDouble())) : QVariant(value.toString()));
            }
            QSqlQuery query = exec(QStringLiteral("SELECT %1 FROM \"%2\" t0 WHERE %3")
                                       .arg(rowJsonSql(child, QStringLiteral("t0")), child.name,
                                            keyCondition(fk.columns, QStringLiteral("t0"))),
                                   binds);
            QList<QJsonObject> rows;
            while (query.next())
                rows.append(QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object());
            for (const QJsonObject &childRow : rows) {
                // A row that refers to itself would otherwise be followed without end. The tables
                // are compared by address, so \a parent has to be the schema's own object, not a
                // copy.
                if (&child == &parent && childRow == row)
                    continue;
                collectCascade(child, childRow, out);
                out.append({child.name, QStringLiteral("DELETE"), {}, childRow});
            }
        }
    }
}

void Database::deleteRow(const Table &table, const SqlRow &key)
{
    const QJsonObject old = rowJson(table, key);
    if (old.isEmpty())
        return;
    QList<Change> cascaded;
    // Has to come before the DELETE, after which the dependent rows can't be read. The changes are
    // announced only once the statement has succeeded, children before their parent.
    collectCascade(table, old, cascaded);
    QVariantList binds;
    for (const QString &name : table.primaryKey)
        binds.append(key.value(name));
    exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(table.name, keyCondition(table.primaryKey)), binds);
    for (Change &change : cascaded)
        announce(std::move(change));
    announce({table.name, QStringLiteral("DELETE"), {}, old});
}

// Ties a transaction to a scope: leaving it without commit(), for instance through an exception,
// rolls back in the destructor.
Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done) {
        // The destructor may be running because of another exception, and a second one leaving it
        // would end the program.
        try {
            m_db.rollback();
        } catch (const DbError &) {
        }
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

} // namespace Server
