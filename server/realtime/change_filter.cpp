/*
 * Turns a filter text into a list of conditions once, then tests JSON rows against that list.
 * Parsing is all or nothing: one bad condition discards the whole filter, so a returned filter
 * holds no half-understood rule. Matching compares the row's value with the condition's text by
 * the value's JSON type, and a comparison without an answer counts as no match. That is why a null
 * or absent column fails even under neq.
 */
#include "change_filter.h"

#include "rest/query_grammar.h"

#include <QRegularExpression>

namespace Server {

namespace {

constexpr qsizetype maxFilterLength = 4096;
constexpr qsizetype maxInValues = 100;

// -1, 0, 1, or nothing when the two cannot be compared.
std::optional<int> compare(const QJsonValue &value, const QString &text)
{
    // The row value's type decides how the text is read: number 10 against "9" gives 1, while
    // string "10" against "9" gives -1.
    switch (value.type()) {
    case QJsonValue::String: {
        const int order = value.toString().compare(text);
        return (order > 0) - (order < 0);
    }
    case QJsonValue::Double: {
        bool ok = false;
        const double other = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        const double own = value.toDouble();
        return (own > other) - (own < other);
    }
    case QJsonValue::Bool: {
        const std::optional<bool> other = QueryGrammar::readBoolean(text);
        if (!other)
            return std::nullopt;
        return int(value.toBool()) - int(*other);
    }
    // Null, undefined, arrays and objects have no order here, so holds() turns them into no match
    // for each operator.
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<ChangeFilter> ChangeFilter::parse(const QString &text)
{
    ChangeFilter filter;
    if (text.isEmpty())
        return filter;
    if (text.size() > maxFilterLength)
        return std::nullopt;
    const std::optional<QStringList> parts = QueryGrammar::splitTopLevel(text);
    if (!parts)
        return std::nullopt;
    for (const QString &part : *parts) {
        const std::optional<Condition> condition = parseCondition(part);
        if (!condition)
            return std::nullopt;
        filter.m_conditions.append(*condition);
    }
    return filter;
}

// `column=op.value`, the operators of Op only.
std::optional<ChangeFilter::Condition> ChangeFilter::parseCondition(const QString &text)
{
    static const QRegularExpression columnName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    static const QHash<QString, Op> ops{{QStringLiteral("eq"), Op::Eq},   {QStringLiteral("neq"), Op::Neq},
                                        {QStringLiteral("lt"), Op::Lt},   {QStringLiteral("lte"), Op::Lte},
                                        {QStringLiteral("gt"), Op::Gt},   {QStringLiteral("gte"), Op::Gte},
                                        {QStringLiteral("in"), Op::In}};
    // Splits at the first equals sign, so `name=eq.a=b` leaves `eq.a=b` for readTerm(). Without a
    // sign, left(-1) returns the whole text, which could pass as a column name, hence the separate
    // test of equals.
    const qsizetype equals = text.indexOf(u'=');
    const QString column = text.left(equals);
    if (equals < 0 || !columnName.match(column).hasMatch())
        return std::nullopt;
    const std::optional<QueryGrammar::Term> term = QueryGrammar::readTerm(text.mid(equals + 1));
    if (!term || term->negated || !ops.contains(term->op))
        return std::nullopt;
    Condition condition{column, ops.value(term->op), {}};
    if (condition.op != Op::In) {
        // Exactly one value is stored for each operator but In, which lets holds() call
        // constFirst() unchecked.
        condition.values = {term->operand};
        return condition;
    }
    const std::optional<QStringList> items = QueryGrammar::readList(term->operand);
    if (!items || items->size() > maxInValues)
        return std::nullopt;
    condition.values = *items;
    return condition;
}

bool ChangeFilter::matches(const QJsonObject &row) const
{
    return std::all_of(m_conditions.cbegin(), m_conditions.cend(), [&row](const Condition &condition) {
        return holds(condition, row.value(condition.column));
    });
}

bool ChangeFilter::holds(const Condition &condition, const QJsonValue &value)
{
    if (condition.op == Op::In) {
        return std::any_of(condition.values.cbegin(), condition.values.cend(), [&value](const QString &item) {
            // An empty optional is not equal to 0, so an incomparable item is skipped rather than
            // matched.
            return compare(value, item) == 0;
        });
    }
    const std::optional<int> order = compare(value, condition.values.constFirst());
    if (!order)
        return false;
    switch (condition.op) {
    case Op::Eq: return *order == 0;
    case Op::Neq: return *order != 0;
    case Op::Lt: return *order < 0;
    case Op::Lte: return *order <= 0;
    case Op::Gt: return *order > 0;
    case Op::Gte: return *order >= 0;
    case Op::In: break;
    }
    return false;
}

} // namespace Server
