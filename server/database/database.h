#pragma once

#include "schema.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace Server {

//! A failed statement, with the Postgres error code it stands for (23505 unique,
//! 23503 foreign key, 23502 not null, 23514 check, XX000 otherwise).
class DbError : public std::runtime_error
{
public:
    DbError(QString code, const QString &message);
    const QString &code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_code;
};

//! Column values in their stored form: text for uuid, text and JSON; integers for
//! integer, boolean (0/1) and timestamp (microseconds since 1970, UTC).
using SqlRow = QVariantMap;

//! The SQLite store of one data folder. Every row change made through it is
//! announced by changed() once its transaction commits, cascaded deletes included.
//! Statements run only on the database's thread (DbError elsewhere).
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    //! Opens (creating when absent) the database at \a path in WAL mode and brings
    //! its schema up to date. Throws std::runtime_error.
    void open(const QString &path);

    //! Runs one parameterised statement. Throws DbError.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
    //! The first column of the first row, or a null QVariant.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});
    //! Runs one parameterised statement like exec(), prepared once and kept for the next calls
    //! with the same SQL. The query is valid until the next call of execKept(); read it to its
    //! end or finish() it, so that it holds no read open.
    QSqlQuery &execKept(const QString &sql, const QVariantList &binds = {});

    void begin();
    void commit();
    void rollback();

    //! Inserts a row, filling left-out columns (new uuids, now); returns the row as stored.
    QJsonObject insertRow(const Table &table, SqlRow values);
    //! Updates the row with the key values of \a key; returns the new row.
    QJsonObject updateRow(const Table &table, const SqlRow &key, const SqlRow &values);
    //! Deletes the row with the key values of \a key, announcing cascaded deletes too.
    void deleteRow(const Table &table, const SqlRow &key);

    //! The row's JSON, as a select of every column renders it; empty when absent.
    QJsonObject rowJson(const Table &table, const SqlRow &key);
    //! The primary-key values of a row's JSON.
    static SqlRow keyOf(const Table &table, const QJsonObject &row);

    //! SQL that renders a column of \a qualified (e.g. `t0."at"`) as its JSON value.
    static QString columnJsonSql(const Column &column, const QString &qualified);
    //! SQL `json_object(…)` of every column of \a table under \a alias.
    static QString rowJsonSql(const Table &table, const QString &alias);
    //! `"a" = ? AND "b" = ?` over \a columns, qualified by \a alias when given.
    static QString keyCondition(const QStringList &columns, const QString &alias = {});

    static qint64 nowMicros();

Q_SIGNALS:
    //! A row was inserted, updated or deleted. \a type is INSERT, UPDATE or DELETE;
    //! \a newRow is empty for a DELETE, \a oldRow for an INSERT.
    void changed(const QString &table, const QString &type, const QJsonObject &newRow, const QJsonObject &oldRow);

private:
    struct Change {
        QString table, type;
        QJsonObject newRow, oldRow;
    };
    void announce(Change change);
    void collectCascade(const Table &table, const QJsonObject &row, QList<Change> &out);
    void migrate();
    //! Throws unless called on the thread the database belongs to, the only one its connection serves.
    void checkThread() const;
    QSqlQuery prepared(const QString &sql);
    void run(QSqlQuery &query, const QVariantList &binds);

    QString m_connection;
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_kept;
    int m_depth = 0;
    QList<Change> m_pending;
};

//! Runs the enclosing block in one transaction; rolls back unless commit() ran.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    Q_DISABLE_COPY(Transaction)

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace Server
