#pragma once

#include <QDateTime>
#include <QString>

//! Timestamps as the backend keeps them: ISO-8601 texts in UTC.
namespace When {

//! "yyyy-MM-ddTHH:mm:ss.zzzZ" in UTC: the form in which every timestamp is written.
QString fractional(const QDateTime &moment);
//! "yyyy-MM-ddTHH:mm:ssZ" in UTC.
QString plain(const QDateTime &moment);

//! The start of year 1 in UTC: sorts before every real timestamp.
QDateTime distantPast();

//! The moment of an ISO-8601 timestamp, in UTC; distantPast() for text that is none.
//!
//! Reads what servers send: "T", "t" or a space between date and time; any number of
//! fraction digits, of which the first three count (cut, not rounded); "Z", no zone
//! (read as UTC) or an offset written "+hh", "+hhmm" or "+hh:mm".
QDateTime parse(const QString &text);

//! Today's calendar day ("yyyy-MM-dd") in the device's time zone.
QString today();
//! The calendar day of \a now in its own time zone.
QString today(const QDateTime &now);

} // namespace When
