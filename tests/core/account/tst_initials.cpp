/*
 * Checks, row by row, that People::initials takes the first character of each of the first two
 * words, or the first two of a single word, upper-cases them, and gives "?" when the name has no
 * words.
 */
#include "core/account/initials.h"

#include <QTest>

class TestInitials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one word: first two letters") << "northwind" << "NO";
        QTest::newRow("short single word") << "x" << "X";
        QTest::newRow("two words") << "Maya Chen" << "MC";
        QTest::newRow("three words use the first two") << "harbor and co" << "HA";
        QTest::newRow("runs of white space are one separator") << "  Ada \t\n Lovelace  " << "AL";
        QTest::newRow("only spaces") << "   " << "?";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("full upper-casing") << QStringLiteral("straße") << QStringLiteral("ST");
        // Upper-casing comes after the cut: "ß" and "a" are two characters, but "ß" becomes "SS",
        // so the result has three letters.
        QTest::newRow("sharp s expands") << QStringLiteral("ßa") << QStringLiteral("SSA");
        // The letter and its accent are two code points yet count as one character.
        QTest::newRow("combining mark stays with its letter")
            << QStringLiteral("e\u0301mile zola") << QStringLiteral("E\u0301Z");
        QTest::newRow("emoji is one character")
            << QStringLiteral("\U0001F680 launch") << QStringLiteral("\U0001F680L");
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(People::initials(name), expected);
    }
};

QTEST_GUILESS_MAIN(TestInitials)
#include "tst_initials.moc"
