// Some rows of a shared story list read as a list of their own: in the order of their
// positions, equal by their rows, and a copy that grows leaves the others alone.

#include "core/rows/story_rows.h"

#include <QTest>

#include <algorithm>

namespace {

// The id is the key in lower case, so "S-1" gets the id "s-1", and two calls with the same
// arguments give equal rows.
StoryRow story(const QString &key, const QString &status = QStringLiteral("ready"))
{
    StoryRow row;
    row.id = key.toLower();
    row.meta.key = key;
    row.meta.status = status;
    return row;
}

// Positions count from 0: S-1 sits at 0 and S-5 at 4, and the rows that are done are those at 1
// and 3.
const QList<StoryRow> five{story("S-1"), story("S-2", "done"), story("S-3"), story("S-4", "done"), story("S-5")};

QStringList keysOf(const StoryRows &rows)
{
    QStringList keys;
    for (const StoryRow &row : rows)
        keys.append(row.meta.key);
    return keys;
}

} // namespace

// Lets QTest carry the type through addColumn() and QFETCH.
Q_DECLARE_METATYPE(StoryRows)

class TestStoryRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheRowsAtItsPositions();
    void equalByRows_data();
    void equalByRows();
    void appendLeavesSharersAlone();
};

void TestStoryRows::readsTheRowsAtItsPositions()
{
    const StoryRows picked(five, {3, 0, 4});
    QCOMPARE(picked.size(), 3);
    QCOMPARE(keysOf(picked), (QStringList{"S-4", "S-1", "S-5"}));
    QCOMPARE(picked.at(1).meta.key, "S-1");
    QCOMPARE(picked.constFirst().meta.key, "S-4");
    QCOMPARE(picked.constLast().meta.key, "S-5");
    // S-2 is done as well, but its position 1 was not picked, so only S-4 counts.
    QCOMPARE(std::count_if(picked.cbegin(), picked.cend(), [](const StoryRow &row) { return row.meta.status == u"done"; }),
             1);
    QCOMPARE(picked.end() - picked.begin(), 3);
    // A plain list converts to StoryRows here and reads in full; picking rows from it has not
    // reordered it.
    QCOMPARE(keysOf(five), (QStringList{"S-1", "S-2", "S-3", "S-4", "S-5"}));
    QVERIFY(StoryRows().isEmpty());
    QVERIFY(StoryRows(five, {}).isEmpty());
}

void TestStoryRows::equalByRows_data()
{
    QTest::addColumn<StoryRows>("a");
    QTest::addColumn<StoryRows>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same positions") << StoryRows(five, {1, 2}) << StoryRows(five, {1, 2}) << true;
    // The right side gets its rows one by one instead of by position, so equality can't rest on a
    // common list or on matching positions.
    QTest::newRow("rows of another list") << StoryRows(five, {1, 2}) << StoryRows{five[1], five[2]} << true;
    QTest::newRow("another order") << StoryRows(five, {1, 2}) << StoryRows(five, {2, 1}) << false;
    QTest::newRow("fewer") << StoryRows(five, {1, 2}) << StoryRows(five, {1}) << false;
    // Key and id agree here and only the status differs, so comparing keys would not be enough.
    QTest::newRow("a row changed") << StoryRows{story("S-1")} << StoryRows{story("S-1", "done")} << false;
    QTest::newRow("both empty") << StoryRows(five, {}) << StoryRows() << true;
}

void TestStoryRows::equalByRows()
{
    QFETCH(StoryRows, a);
    QFETCH(StoryRows, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

void TestStoryRows::appendLeavesSharersAlone()
{
    QList<StoryRow> list = five;
    const StoryRows shared(list, {4});
    StoryRows grown = shared;
    // S-9 is not in the list at all, so no position in that list could stand for the new row.
    grown.append(story("S-9"));
    QCOMPARE(keysOf(grown), (QStringList{"S-5", "S-9"}));
    QCOMPARE(keysOf(shared), QStringList{"S-5"});
    QCOMPARE(list.size(), 5);
    // A list changed after the rows were taken from it leaves them as they were.
    list[4].meta.key = QStringLiteral("S-50");
    QCOMPARE(keysOf(shared), QStringList{"S-5"});
}

QTEST_GUILESS_MAIN(TestStoryRows)
#include "tst_story_rows.moc"
