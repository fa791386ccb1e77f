#include "core/text/date_ago.h"

#include <QCoreApplication>

namespace Date {

QString ago(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const qint64 elapsedMs = date.msecsTo(now);
    constexpr qint64 minute = 60'000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    if (elapsedMs < minute)
        return QCoreApplication::translate("Date", "now");
    if (elapsedMs < hour)
        return QCoreApplication::translate("Date", "%1m").arg(elapsedMs / minute);
    if (elapsedMs < day)
        return QCoreApplication::translate("Date", "%1h").arg(elapsedMs / hour);
    if (elapsedMs < 7 * day)
        return QCoreApplication::translate("Date", "%1d").arg(elapsedMs / day);

    // Month and day in the order the locale writes dates; without a language of its own
    // (C, POSIX) in English order.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = locale.language() != QLocale::C
                          && format.indexOf(QLatin1Char('d')) < format.indexOf(QLatin1Char('M'));
    return locale.toString(date.toLocalTime().date(),
                           dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d"));
}

} // namespace Date
