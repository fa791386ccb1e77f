#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Server {

//! A postgres_changes filter: "column=op.value" conditions joined by commas, all of which must hold.
//! Operators: eq, neq, lt, lte, gt, gte, in (with a parenthesised list).
class ChangeFilter
{
public:
    //! No value when \a text is not a valid filter. An empty text matches every row.
    static std::optional<ChangeFilter> parse(const QString &text);

    //! SQL semantics: a missing or null column never matches; numbers compare as numbers,
    //! text as text, booleans as false < true.
    bool matches(const QJsonObject &row) const;

private:
    enum class Op { Eq, Neq, Lt, Lte, Gt, Gte, In };
    struct Condition {
        QString column;
        Op op = Op::Eq;
        QStringList values;
    };

    static std::optional<Condition> parseCondition(const QString &text);
    static bool holds(const Condition &condition, const QJsonValue &value);

    QList<Condition> m_conditions;
};

} // namespace Server
