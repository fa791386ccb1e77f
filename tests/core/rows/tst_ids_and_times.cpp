/*
 * Checks the ids and timestamps that rows carry. An id is a prefix, a time in base 36 and five
 * random characters, joined by hyphens; the tests fix the time to check the form, then use the
 * current time to check the clock. Timestamps are read in many spellings into UTC moments cut to
 * milliseconds, and unreadable text gives When::distantPast() instead of an error. The last tests
 * cover the written forms and the calendar day of a moment in its own zone.
 */
#include "core/rows/uid.h"
#include "core/text/when.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

class TestIdsAndTimes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uidFormat_data();
    void uidFormat();
    void uidDrawsTheWholeAlphabet();
    void parse_data();
    void parse();
    void writtenFormsReadBack();
    void todayIsTheLocalDay_data();
    void todayIsTheLocalDay();
};

void TestIdsAndTimes::uidFormat_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("start");

    QTest::newRow("message") << QStringLiteral("m") << qint64(1709633472123) << QStringLiteral("m-lte7mlq3-");
    QTest::newRow("empty prefix") << QString() << qint64(1709633472123) << QStringLiteral("-lte7mlq3-");
    // 35 is the highest base 36 digit, z, so the time part is one character long and not padded.
    // The prefix may itself contain hyphens, so an id cannot be split at its first hyphen in
    // general.
    QTest::newRow("prefix kept unchecked") << QStringLiteral("a-b/") << qint64(35) << QStringLiteral("a-b/-z-");
    QTest::newRow("epoch") << QStringLiteral("blob") << qint64(0) << QStringLiteral("blob-0-");
    // A negative time is raised to 0, which keeps a minus sign out of the id.
    QTest::newRow("before 1970 counts as epoch") << QStringLiteral("u") << qint64(-5) << QStringLiteral("u-0-");
}

void TestIdsAndTimes::uidFormat()
{
    QFETCH(QString, prefix);
    QFETCH(qint64, msecs);
    QFETCH(QString, start);

    // \A and \z tie the match to the whole remainder, so a sixth character or a trailing newline
    // would fail.
    static const QRegularExpression random(QStringLiteral("\\A[a-z0-9]{5}\\z"));
    const QString first = uid(prefix, msecs);
    const QString second = uid(prefix, msecs);
    QVERIFY2(first.startsWith(start), qPrintable(first));
    QCOMPARE(first.size(), start.size() + 5);
    QVERIFY2(random.match(first.mid(start.size())).hasMatch(), qPrintable(first));
    // Same prefix and millisecond: only the random part tells them apart.
    QCOMPARE(second.left(start.size()), start);
    // Equal ids remain possible by chance: five characters from 36 give 60,466,176 combinations.
    QVERIFY(first != second);
}

void TestIdsAndTimes::uidDrawsTheWholeAlphabet()
{
    QSet<QChar> seen;
    // 2000 ids give 10,000 random characters, about 278 for each of the 36 if they are drawn
    // evenly, so a missing character points to the generator and not to bad luck.
    for (int i = 0; i < 2000; ++i) {
        const QString id = uid(QStringLiteral("c"));
        for (const QChar character : id.right(5))
            seen.insert(character);
    }
    QCOMPARE(seen.size(), 36);

    const QString now = uid(QStringLiteral("c"));
    // Section 1 is the text between the first and second hyphen. That is the time part here
    // because the prefix "c" has no hyphen. The minute of tolerance below allows for a slow
    // machine.
    const qint64 msecs = now.section(QLatin1Char('-'), 1, 1).toLongLong(nullptr, 36);
    QVERIFY(qAbs(msecs - QDateTime::currentMSecsSinceEpoch()) < 60 * 1000);
}

void TestIdsAndTimes::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment");

    // The day is fixed to 5 March 2024, so each readable row, whatever its offset, must resolve to
    // a moment on that day in UTC.
    const auto utc = [](int hour, int minute, int second, int msecs) {
        return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second, msecs), Qt::UTC);
    };
    const QDateTime never = When::distantPast();

    QTest::newRow("three fraction digits and Z") << QStringLiteral("2024-03-05T10:11:12.345Z") << utc(10, 11, 12, 345);
    QTest::newRow("no fraction") << QStringLiteral("2024-03-05T10:11:12Z") << utc(10, 11, 12, 0);
    QTest::newRow("six digits cut, not rounded") << QStringLiteral("2024-03-05T10:11:12.345999Z") << utc(10, 11, 12, 345);
    QTest::newRow("nine digits cut") << QStringLiteral("2024-03-05T10:11:12.999999999Z") << utc(10, 11, 12, 999);
    QTest::newRow("one digit is tenths") << QStringLiteral("2024-03-05T10:11:12.5Z") << utc(10, 11, 12, 500);
    QTest::newRow("offset +00:00 with six digits")
        << QStringLiteral("2024-03-05T10:11:12.123456+00:00") << utc(10, 11, 12, 123);
    QTest::newRow("positive offset") << QStringLiteral("2024-03-05T12:11:12+02:00") << utc(10, 11, 12, 0);
    // The offset is subtracted to reach UTC, so a negative one adds: 05:41:12 plus 4:30 is
    // 10:11:12.
    QTest::newRow("negative offset with minutes") << QStringLiteral("2024-03-05T05:41:12-04:30") << utc(10, 11, 12, 0);
    QTest::newRow("offset without colon") << QStringLiteral("2024-03-05T11:11:12+0100") << utc(10, 11, 12, 0);
    QTest::newRow("offset of hours alone, space separator")
        << QStringLiteral("2024-03-05 10:11:12.5+00") << utc(10, 11, 12, 500);
    // 23:30 on 4 March plus 10:41 is 34:11, which is 10:11 on 5 March, so the date has to move
    // with the time.
    QTest::newRow("offset crossing midnight")
        << QStringLiteral("2024-03-04T23:30:00-10:41") << utc(10, 11, 0, 0);
    QTest::newRow("no zone reads as UTC") << QStringLiteral("2024-03-05T10:11:12.345") << utc(10, 11, 12, 345);
    QTest::newRow("empty") << QString() << never;
    QTest::newRow("no timestamp") << QStringLiteral("yesterday") << never;
    QTest::newRow("day alone") << QStringLiteral("2024-03-05") << never;
    QTest::newRow("impossible day") << QStringLiteral("2024-02-30T10:11:12Z") << never;
    QTest::newRow("impossible hour") << QStringLiteral("2024-03-05T24:11:12Z") << never;
    QTest::newRow("impossible offset") << QStringLiteral("2024-03-05T10:11:12+00:60") << never;
    QTest::newRow("point without digits") << QStringLiteral("2024-03-05T10:11:12.Z") << never;
    QTest::newRow("trailing text") << QStringLiteral("2024-03-05T10:11:12Z junk") << never;
}

void TestIdsAndTimes::parse()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);

    const QDateTime parsed = When::parse(text);
    QCOMPARE(parsed, moment);
    // QDateTime compares moments and ignores how they are expressed, so the UTC form needs its own
    // check. It holds for the distantPast() results too.
    QCOMPARE(parsed.timeSpec(), Qt::UTC);
}

void TestIdsAndTimes::writtenFormsReadBack()
{
    // One hour east of UTC, so 11:11:12.007 must be written as 10:11:12.007Z. The 7 milliseconds
    // also show that the fraction is padded to three digits.
    const QDateTime plusOne(QDate(2024, 3, 5), QTime(11, 11, 12, 7), QTimeZone(3600));
    QCOMPARE(When::fractional(plusOne), QStringLiteral("2024-03-05T10:11:12.007Z"));
    QCOMPARE(When::plain(plusOne), QStringLiteral("2024-03-05T10:11:12Z"));
    // Only the fractional form is read back for equality, since the plain form has dropped the 7
    // milliseconds.
    QCOMPARE(When::parse(When::fractional(plusOne)), plusOne);
    // The fallback must sort before real moments, down to the first millisecond after the start of
    // year 1.
    QVERIFY(When::distantPast() < When::parse(QStringLiteral("0001-01-01T00:00:00.001Z")));
}

void TestIdsAndTimes::todayIsTheLocalDay_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("day");

    const QDateTime utcEvening(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    // 23:30 UTC is 00:30 on 6 March one hour to the east.
    QTest::newRow("after local midnight, UTC still the day before")
        << utcEvening.toTimeZone(QTimeZone(3600)) << QStringLiteral("2024-03-06");
    // 00:30 UTC on 6 March is 19:30 on 5 March five hours to the west.
    QTest::newRow("before local midnight, UTC already the next day")
        << utcEvening.addSecs(3600).toTimeZone(QTimeZone(-5 * 3600)) << QStringLiteral("2024-03-05");
    QTest::newRow("UTC") << utcEvening << QStringLiteral("2024-03-05");
}

void TestIdsAndTimes::todayIsTheLocalDay()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, day);
    // The day comes from the zone carried by the moment passed in, so the result does not depend
    // on the machine's own zone.
    QCOMPARE(When::today(now), day);
}

QTEST_GUILESS_MAIN(TestIdsAndTimes)
#include "tst_ids_and_times.moc"
