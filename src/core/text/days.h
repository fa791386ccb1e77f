#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

//! Calendar days as "yyyy-MM-dd" texts of the Gregorian calendar in the device's
//! time zone. A day stands for the moment that starts it. Nothing here fails: a text
//! that is no day gives the documented fallback of each operation.
namespace Days {

//! The device's time zone as of the first use; later changes are not followed.
const QTimeZone &timeZone();

//! The moment that starts the day of \a text (local midnight), or none. The text is
//! read as three whole numbers (year, month, day) separated by "-"; unreadable
//! pieces are dropped; anything but exactly three numbers of a valid date is none.
std::optional<QDateTime> date(const QString &text);

//! The day text of \a moment in timeZone(); "0000-00-00" for an invalid moment.
QString iso(const QDateTime &moment);
//! The day text of \a day ("%04d-%02d-%02d").
QString iso(const QDate &day);

//! Today's day text, from the current time.
QString today();

//! The day \a days calendar days after \a text; \a text unchanged when it is no
//! day or the result lies beyond the calendar.
QString add(const QString &text, qint64 days);

//! Whole days from \a from to \a to, negative when \a to is earlier; 0 when either
//! is no day.
qint64 between(const QString &from, const QString &to);

//! The labels ("Mar 5") of the days from \a start to \a end, both included, at most 60.
QStringList labels(const QString &start, const QString &end);

//! The label of a day ("Mar 5", English); empty when absent or no day.
QString shortLabel(const std::optional<QString> &text);

//! "Today", "Yesterday", the day's label, or \a text itself when it is no day.
//! Texts are compared exactly with \a today's text.
QString relative(const QString &text, const QString &today = Days::today());

} // namespace Days
