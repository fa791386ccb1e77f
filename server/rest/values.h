#pragma once

#include "database/schema.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace Server {

//! Conversions between JSON / query text and stored column values. Each failure
//! throws the data service's 400 error with Postgres code 22P02.
namespace Values {

//! Microseconds since 1970 of an ISO-8601 time (`Z` or an offset, 0–9 fraction
//! digits, or a date alone); no value when the text is not one.
std::optional<qint64> parseTimestamp(const QString &text);

//! The stored value of the raw JSON \a raw written into \a column.
QVariant fromJson(const Table &table, const Column &column, const QByteArray &raw);
//! The stored value of a filter's text for \a column.
QVariant fromText(const Column &column, const QString &text);
//! \a text, never a null string: SQL reads a null QString as NULL.
QString nonNull(const QString &text);
//! True for a public webmail domain (never a company's own domain).
bool isPublicWebmail(const QString &domain);
//! A lower-case uuid text check.
bool isUuid(const QString &text);

} // namespace Values
} // namespace Server
