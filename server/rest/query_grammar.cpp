#include "query_grammar.h"

namespace Server::QueryGrammar {

namespace {

// An item of a list: a quoted one loses its quotes and the `\` before each escaped character.
QString quotedValue(const QString &item)
{
    if (item.size() < 2 || !item.startsWith(u'"') || !item.endsWith(u'"'))
        return item;
    QString out;
    for (qsizetype i = 1; i < item.size() - 1; ++i) {
        if (item.at(i) == u'\\' && i + 1 < item.size() - 1)
            ++i;
        out += item.at(i);
    }
    return out;
}

} // namespace

std::optional<QStringList> splitTopLevel(QStringView text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < text.size()) {
                current += c;
                current += text.at(++i);
                continue;
            }
            if (c == u'"')
                quoted = false;
            current += c;
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return std::nullopt;
        if (c == u',' && depth == 0) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (depth != 0 || quoted)
        return std::nullopt;
    if (!current.isEmpty() || !parts.isEmpty())
        parts.append(current);
    return parts;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

QString stripSpaces(const QString &text)
{
    QString out;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out += c;
    }
    return out;
}

std::optional<Term> readTerm(const QString &text)
{
    Term term;
    QString value = text;
    if (value.startsWith(QLatin1String("not."))) {
        term.negated = true;
        value = value.mid(4);
    }
    const qsizetype dot = value.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    term.op = value.left(dot);
    term.operand = value.mid(dot + 1);
    return term;
}

std::optional<QStringList> readList(const QString &operand)
{
    if (!operand.startsWith(u'(') || !operand.endsWith(u')'))
        return std::nullopt;
    std::optional<QStringList> items = splitTopLevel(QStringView(operand).sliced(1, operand.size() - 2));
    if (items) {
        for (QString &item : *items)
            item = quotedValue(item);
    }
    return items;
}

std::optional<bool> readBoolean(const QString &text)
{
    if (text == QLatin1String("true") || text == QLatin1String("t") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("f") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace Server::QueryGrammar
