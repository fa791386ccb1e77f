#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Server {

enum class ColumnType { Uuid, Text, Integer, Boolean, Json, TextArray, Timestamp };

//! How a column is filled when an insert leaves it out.
enum class Fill { None, Sql, NewUuid, Now };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    bool notNull = false;
    Fill fill = Fill::None;
    QString defaultSql; //!< the SQL literal of Fill::Sql
    QString check;      //!< an SQL condition on the column, or empty
};

struct ForeignKey {
    QStringList columns;
    QString table;
    QStringList references;
    QString onDelete = QStringLiteral("CASCADE");
};

struct Unique {
    QStringList columns;
    QString where; //!< partial index condition, or empty
};

//! A lookup index: columns or expressions, for the rows where \a where holds (all when empty).
struct Index {
    QString name;
    QString terms;
    QString where;
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey;
    QList<Unique> uniques;
    QList<ForeignKey> foreignKeys;
    bool exposed = true; //!< reachable through /rest/v1
    QList<Index> indexes;

    const Column *column(const QString &name) const;
    //! True when \a columns equal the primary key or a full unique constraint, in any order.
    bool isConflictTarget(const QStringList &columns) const;
};

//! The server's tables; the order is the creation order (referenced tables first).
class Schema
{
public:
    static const Schema &instance();

    const QList<Table> &tables() const { return m_tables; }
    const Table *table(const QString &name) const;
    const Table *exposedTable(const QString &name) const;
    //! One of the tables the code names itself, which always exists.
    static const Table &known(const char *name);
    //! The statements that create every table and index when absent.
    QStringList createStatements() const;

private:
    Schema();
    QList<Table> m_tables;
};

} // namespace Server
