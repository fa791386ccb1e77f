#include "query_grammar.h"

namespace Server::QueryGrammar {

namespace {

// A quoted list item at text[at]: up to the next unescaped `"` (`\` escapes any character), which
// must end the item. Returns the position after the closing quote, or nothing.
std::optional<qsizetype> readQuotedItem(QStringView text, qsizetype at, QString &item)
{
    item.clear();
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            item += text.at(++i);
        } else if (c == u'"') {
            const bool ends = i + 1 == text.size() || text.at(i + 1) == u',' || text.at(i + 1) == u')';
            return ends ? std::optional<qsizetype>(i + 1) : std::nullopt;
        } else {
            item += c;
        }
    }
    return std::nullopt;
}

// The list whose `(` is at text[open], read as the hosted service reads it: an item that starts
// with `"` and closes before a `,` or `)` is a quoted one; any other item runs to the next `,` or
// `)`, quotes and `(` included. Returns the position after the list's `)`, or nothing when it
// doesn't close.
std::optional<qsizetype> readListAt(QStringView text, qsizetype open, QStringList &items)
{
    qsizetype i = open + 1;
    if (i < text.size() && text.at(i) == u')')
        return i + 1;
    QString item;
    while (i < text.size()) {
        std::optional<qsizetype> end;
        if (text.at(i) == u'"')
            end = readQuotedItem(text, i, item);
        if (!end) {
            end = i;
            while (*end < text.size() && text.at(*end) != u',' && text.at(*end) != u')')
                ++*end;
            item = text.sliced(i, *end - i).toString();
        }
        items.append(item);
        if (*end == text.size())
            return std::nullopt;
        if (text.at(*end) == u')')
            return *end + 1;
        i = *end + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<QStringList> splitTopLevel(QStringView text)
{
    QStringList parts;
    QString current;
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
        if (c == u'(') {
            QStringList items;
            const std::optional<qsizetype> end = readListAt(text, i, items);
            if (!end)
                return std::nullopt;
            current += text.sliced(i, *end - i);
            i = *end - 1;
        } else if (c == u')') {
            return std::nullopt;
        } else if (c == u',') {
            parts.append(current);
            current.clear();
        } else {
            quoted = quoted || c == u'"';
            current += c;
        }
    }
    if (quoted)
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
    if (!operand.startsWith(u'('))
        return std::nullopt;
    QStringList items;
    if (readListAt(operand, 0, items) != operand.size())
        return std::nullopt;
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
