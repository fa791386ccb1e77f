#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Server {

//! What the data service's filters and the realtime change filters read alike: lists,
//! double quotes, a filter's `[not.]op.value` and its literals. Refusals are the caller's.
namespace QueryGrammar {

//! Splits on commas outside in-lists `(…)` (read as readList reads them) and double quotes (where
//! `\` escapes the next character); the parts keep their text as written. No value when a list
//! or a quote doesn't close, or a `)` closes nothing; an empty text has no parts.
std::optional<QStringList> splitTopLevel(QStringView text);
//! \a value without the double quotes around it.
QString unquote(const QString &value);
//! \a text without spaces outside double quotes.
QString stripSpaces(const QString &text);

//! A filter's value: `[not.]op.operand`.
struct Term {
    bool negated = false;
    QString op;
    QString operand;
};
//! No value when \a text has no `op.`.
std::optional<Term> readTerm(const QString &text);
//! The items of an in-list's `(a,"b,c",x"y)` as the hosted service reads them: an item starting
//! with `"` is quoted (`\` escapes) when its closing quote ends it; any other runs to the next `,`
//! or `)`, quotes included. `()` has no items; no value when \a operand is no whole list.
std::optional<QStringList> readList(const QString &operand);
//! A boolean literal: true, t or 1; false, f or 0.
std::optional<bool> readBoolean(const QString &text);

} // namespace QueryGrammar
} // namespace Server
