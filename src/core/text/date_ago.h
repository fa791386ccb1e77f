#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Date {

//! The short age of `date` at `now`: "now" under a minute (and for future dates),
//! then whole minutes "5m", hours "3h", days "6d", and from seven days on the
//! abbreviated month and day in the locale's order ("Mar 5", "5 Mar"), never the year;
//! the C locale writes them as English does ("Mar 5").
QString ago(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime(),
            const QLocale &locale = QLocale());

} // namespace Date
