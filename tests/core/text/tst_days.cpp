/*
 * Checks how Days reads, moves, compares and prints calendar days held as text. Setup fixes the
 * time zone first; after that each slot is fed by the data function of the same name and compares
 * one row at a time. Text that is no day is expected to give a neutral result instead of an error:
 * no date, the text itself, zero days or an empty label. Several rows sit around the dates on
 * which Berlin moves its clocks, where counting periods of 24 hours can miss a day.
 */
#include "core/text/days.h"

#include <QTest>

// Every test runs in a zone with daylight-saving changes, so that whole days are
// told apart from periods of 24 hours. The zone is fixed before Days first reads it.
class TestDays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void date_data();
    void date();
    void iso_data();
    void iso();
    void add_data();
    void add();
    void between_data();
    void between();
    void labels_data();
    void labels();
    void shortLabel_data();
    void shortLabel();
    void relative_data();
    void relative();
};

void TestDays::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    // QTest runs no other slot once initTestCase() has failed, so a zone that did not take effect
    // stops the run here instead of failing rows further down.
    QCOMPARE(Days::timeZone().id(), QByteArray("Europe/Berlin"));
}

void TestDays::date_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: no date

    const QDate march5(2025, 3, 5);
    QTest::newRow("padded") << "2025-03-05" << march5;
    QTest::newRow("unpadded") << "2025-3-5" << march5;
    // Split at the hyphens this gives x, 2025, 03 and 05; dropping x leaves the three numbers a
    // date needs.
    QTest::newRow("unreadable piece dropped") << "x-2025-03-05" << march5;
    QTest::newRow("doubled hyphens are empty pieces") << "2025--03--05" << march5;
    QTest::newRow("plus sign reads") << "+2025-03-05" << march5;
    QTest::newRow("day on which clocks move") << "2025-03-30" << QDate(2025, 3, 30);
    // The last piece is 05T10:00, which is not a number, so only two numbers are left.
    QTest::newRow("time spoils the day piece") << "2025-03-05T10:00" << QDate();
    QTest::newRow("space spoils a piece") << " 2025-03-05" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("four numbers") << "2025-03-05-01" << QDate();
    QTest::newRow("30 February") << "2025-02-30" << QDate();
    QTest::newRow("year beyond int") << "99999999999-01-01" << QDate();
    QTest::newRow("year beyond 64 bits") << "99999999999999999999-01-01" << QDate();
    // This year still fits a 32-bit int, but its milliseconds since 1970 do not fit 64 bits, which
    // reach about 292 million years.
    QTest::newRow("largest int year") << "2147483647-01-01" << QDate();
}

void TestDays::date()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const std::optional<QDateTime> moment = Days::date(text);
    QCOMPARE(moment.has_value(), expected.isValid());
    if (moment) {
        // The moment is brought to local time before it is split, so the check does not depend on
        // the zone it carries. A day is expected to stand for its local midnight.
        const QDateTime local = moment->toTimeZone(Days::timeZone());
        QCOMPARE(local.date(), expected);
        QCOMPARE(local.time(), QTime(0, 0));
    }
}

void TestDays::iso_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");

    const QTimeZone berlin("Europe/Berlin");
    QTest::newRow("late evening") << QDateTime(QDate(2025, 3, 5), QTime(23, 59), berlin) << "2025-03-05";
    // Berlin is one hour ahead of UTC in early March, so 23:30 UTC on the 4th is already 00:30 on
    // the 5th.
    QTest::newRow("read in the local zone") << QDateTime(QDate(2025, 3, 4), QTime(23, 30), QTimeZone::utc())
                                            << "2025-03-05";
    QTest::newRow("year 987") << QDateTime(QDate(987, 6, 1), QTime(12, 0), berlin) << "0987-06-01";
    // An invalid moment still prints in the shape of a date, with every digit zero.
    QTest::newRow("invalid moment") << QDateTime() << "0000-00-00";
}

void TestDays::iso()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(Days::iso(moment), expected);
}

void TestDays::add_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("expected");

    QTest::newRow("into March") << "2025-02-27" << qint64(2) << "2025-03-01";
    QTest::newRow("leap day") << "2024-02-28" << qint64(1) << "2024-02-29";
    QTest::newRow("backwards") << "2025-03-01" << qint64(-1) << "2025-02-28";
    QTest::newRow("across the clock change") << "2025-03-29" << qint64(2) << "2025-03-31";
    QTest::newRow("unpadded input, padded output") << "2025-3-5" << qint64(0) << "2025-03-05";
    QTest::newRow("no day") << "soon" << qint64(3) << "soon";
    // A step that leaves the range of dates gives the text back unchanged, and so does text that
    // is no day.
    QTest::newRow("beyond the calendar") << "2025-03-05" << std::numeric_limits<qint64>::max() << "2025-03-05";
    QTest::newRow("before the calendar") << "2025-03-05" << std::numeric_limits<qint64>::min() << "2025-03-05";
}

void TestDays::add()
{
    QFETCH(QString, text);
    QFETCH(qint64, days);
    QFETCH(QString, expected);
    QCOMPARE(Days::add(text, days), expected);
}

void TestDays::between_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("forwards") << "2025-03-01" << "2025-03-05" << qint64(4);
    QTest::newRow("backwards") << "2025-03-05" << "2025-03-01" << qint64(-4);
    // Berlin loses an hour on 30 March, so these midnights are 71 hours apart; dividing by 24 and
    // cutting off would give 2.
    QTest::newRow("across spring change") << "2025-03-29" << "2025-04-01" << qint64(3);
    // An hour is gained on 26 October, which makes this span 73 hours.
    QTest::newRow("across autumn change") << "2025-10-25" << "2025-10-28" << qint64(3);
    QTest::newRow("from no day") << "x" << "2025-03-01" << qint64(0);
    QTest::newRow("to no day") << "2025-03-01" << "" << qint64(0);
}

void TestDays::between()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qint64, expected);
    QCOMPARE(Days::between(from, to), expected);
}

void TestDays::labels_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("across a month") << "2025-03-30" << "2025-04-02"
                                    << QStringList{"Mar 30", "Mar 31", "Apr 1", "Apr 2"};
    QTest::newRow("one day") << "2025-09-07" << "2025-09-07" << QStringList{"Sep 7"};
    // A reversed range is empty; it is neither swapped nor counted backwards.
    QTest::newRow("start after end") << "2025-04-02" << "2025-03-30" << QStringList();
    QTest::newRow("no start") << "" << "2025-03-30" << QStringList();
}

void TestDays::labels()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, expected);
    QCOMPARE(Days::labels(start, end), expected);
}

void TestDays::shortLabel_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absent") << std::optional<QString>() << "";
    QTest::newRow("no day") << std::optional<QString>("someday") << "";
    QTest::newRow("December") << std::optional<QString>("2025-12-01") << "Dec 1";
}

void TestDays::shortLabel()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(QString, expected);
    QCOMPARE(Days::shortLabel(text), expected);
}

void TestDays::relative_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("today") << "2025-03-05" << "Today";
    QTest::newRow("yesterday") << "2025-03-04" << "Yesterday";
    QTest::newRow("tomorrow") << "2025-03-06" << "Mar 6";
    // Today is recognised by its text, and "2025-3-5" differs from "2025-03-05" although both name
    // the same day.
    QTest::newRow("unpadded today is only a label") << "2025-3-5" << "Mar 5";
    QTest::newRow("no day") << "later" << "later";
}

void TestDays::relative()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Today is handed in as an argument, so the result does not depend on the clock of the
    // machine.
    QCOMPARE(Days::relative(text, QStringLiteral("2025-03-05")), expected);
}

QTEST_GUILESS_MAIN(TestDays)
#include "tst_days.moc"
