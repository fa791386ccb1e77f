/*
 * Writes moments as UTC texts and parses them back, falling back to distantPast() both when the
 * pattern does not match and when a matched number is out of range.
 */
#include "core/text/when.h"

#include <QRegularExpression>

namespace When {

QString fractional(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QString plain(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A(\\d{4})-(\\d{2})-(\\d{2})[Tt ](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?"
        "(?:[Zz]|([+-])(\\d{2})(?::?(\\d{2}))?)?\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return distantPast();
    // A group that did not take part converts to 0, so a missing zone means no offset.
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };

    // Padding on the right keeps the place value: ".5" becomes 500 ms, ".1239" is cut to 123 and
    // no fraction gives 0.
    const QString fraction = match.captured(7).left(3).leftJustified(3, QLatin1Char('0'));
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), fraction.toInt());
    const int offsetHours = number(9);
    const int offsetMinutes = number(10);
    if (!date.isValid() || !time.isValid() || offsetHours > 23 || offsetMinutes > 59)
        return distantPast();

    int offsetSeconds = offsetHours * 3600 + offsetMinutes * 60;
    if (match.capturedView(8) == QLatin1String("-"))
        offsetSeconds = -offsetSeconds;
    // The offset is subtracted: 12:00+02:00 is 10:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QString today()
{
    return today(QDateTime::currentDateTime());
}

QString today(const QDateTime &now)
{
    return now.date().toString(Qt::ISODate);
}

} // namespace When
