#include "change_filter.h"

#include <QRegularExpression>

namespace Server {

namespace {

constexpr qsizetype maxFilterLength = 4096;
constexpr qsizetype maxInValues = 100;

// Splits on commas that are outside parentheses and double quotes; nothing when they don't balance.
std::optional<QStringList> splitTopLevel(QStringView text)
{
    QStringList parts;
    int depth = 0;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return std::nullopt;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(text.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    if (depth != 0 || quoted)
        return std::nullopt;
    parts.append(text.sliced(start).toString());
    return parts;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.sliced(1, value.size() - 2);
    return value;
}

// -1, 0, 1, or nothing when the two cannot be compared.
std::optional<int> compare(const QJsonValue &value, const QString &text)
{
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
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return std::nullopt;
        const int own = value.toBool() ? 1 : 0;
        const int other = text == QLatin1String("true") ? 1 : 0;
        return (own > other) - (own < other);
    }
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
    const std::optional<QStringList> parts = splitTopLevel(text);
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

std::optional<ChangeFilter::Condition> ChangeFilter::parseCondition(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(eq|neq|lt|lte|gt|gte|in)\\.(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QHash<QString, Op> ops{{QStringLiteral("eq"), Op::Eq},   {QStringLiteral("neq"), Op::Neq},
                                        {QStringLiteral("lt"), Op::Lt},   {QStringLiteral("lte"), Op::Lte},
                                        {QStringLiteral("gt"), Op::Gt},   {QStringLiteral("gte"), Op::Gte},
                                        {QStringLiteral("in"), Op::In}};
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Condition condition{match.captured(1), ops.value(match.captured(2)), {}};
    const QString value = match.captured(3);
    if (condition.op != Op::In) {
        condition.values = {value};
        return condition;
    }
    if (value.size() < 2 || !value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const std::optional<QStringList> items = splitTopLevel(QStringView(value).sliced(1, value.size() - 2));
    if (!items || items->size() > maxInValues)
        return std::nullopt;
    for (const QString &item : *items)
        condition.values.append(unquote(item));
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
