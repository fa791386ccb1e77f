/*
 * Turns day texts into dates and back, and does calendar arithmetic on them. The operations that
 * take a text parse it through the internal day(), which gives none for anything unreadable, and
 * then choose their own fallback: the text itself, zero, an empty result or none. Moments become
 * days in the one zone that timeZone() fixes, while adding and counting days work on plain dates,
 * so clock changes cannot shift them.
 */
#include "core/text/days.h"

#include "core/text/numbers_p.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace Days {

namespace {

constexpr int maxLabels = 60;

QString label(const QDate &day)
{
    // Fixed to English so that labels do not follow the user's locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(day, QStringLiteral("MMM d"));
}

std::optional<QDate> day(const QString &text)
{
    qint64 parts[3];
    int count = 0;
    // Every "-" separates, so none is read as a sign, and empty or unreadable pieces are skipped:
    // "2024-x-03-05" is still March 5, while "2024-03-05T10" loses its last piece and, with two
    // numbers left, is no day.
    for (const QStringView piece : QStringView(text).split(u'-', Qt::SkipEmptyParts)) {
        const std::optional<qint64> number = Numbers::parseInteger(piece);
        if (!number)
            continue;
        if (count == 3)
            return std::nullopt;
        parts[count++] = *number;
    }
    if (count != 3)
        return std::nullopt;
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    constexpr qint64 intMin = std::numeric_limits<int>::min();
    // QDate takes ints; without this check a huge number would be narrowed, perhaps into a valid
    // date.
    if (std::any_of(parts, parts + 3, [](qint64 part) { return part < intMin || part > intMax; }))
        return std::nullopt;
    const QDate result{int(parts[0]), int(parts[1]), int(parts[2])};
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace

const QTimeZone &timeZone()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

std::optional<QDateTime> date(const QString &text)
{
    const std::optional<QDate> found = day(text);
    if (!found)
        return std::nullopt;
    // Not QTime(0, 0): in a zone whose clocks skip midnight, the day starts later.
    const QDateTime start = found->startOfDay(timeZone());
    if (!start.isValid())
        return std::nullopt;
    return start;
}

QString iso(const QDate &day)
{
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    if (day.isValid())
        day.getDate(&year, &month, &dayOfMonth);
    return QString::asprintf("%04d-%02d-%02d", year, month, dayOfMonth);
}

QString iso(const QDateTime &moment)
{
    return iso(moment.isValid() ? moment.toTimeZone(timeZone()).date() : QDate());
}

QString today()
{
    return iso(QDateTime::currentDateTime());
}

QString add(const QString &text, qint64 days)
{
    const std::optional<QDate> start = day(text);
    if (!start)
        return text;
    // Julian days stay far inside 64 bits, so the sum cannot overflow; QDate then
    // judges whether the result is still within its calendar.
    constexpr qint64 reach = qint64(1) << 40;
    if (days > reach || days < -reach)
        return text;
    const QDate result = start->addDays(days);
    return result.isValid() ? iso(result) : text;
}

qint64 between(const QString &from, const QString &to)
{
    const std::optional<QDate> first = day(from);
    const std::optional<QDate> second = day(to);
    if (!first || !second)
        return 0;
    return first->daysTo(*second);
}

QStringList labels(const QString &start, const QString &end)
{
    const std::optional<QDate> first = day(start);
    const std::optional<QDate> last = day(end);
    QStringList result;
    if (!first || !last)
        return result;
    // A start after the end gives no labels; the validity check stops the loop should a step leave
    // the calendar.
    for (QDate current = *first; current.isValid() && current <= *last && result.size() < maxLabels;
         current = current.addDays(1))
        result.append(label(current));
    return result;
}

QString shortLabel(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const std::optional<QDate> found = day(*text);
    return found ? label(*found) : QString();
}

QString relative(const QString &text, const QString &today)
{
    if (text == today)
        return QStringLiteral("Today");
    // Only exact texts match: with today "2024-03-05", "2024-03-04" is Yesterday, but "2024-3-4"
    // falls through to its label, "Mar 4".
    if (text == add(today, -1))
        return QStringLiteral("Yesterday");
    const QString dayLabel = shortLabel(text);
    return dayLabel.isEmpty() ? text : dayLabel;
}

} // namespace Days
