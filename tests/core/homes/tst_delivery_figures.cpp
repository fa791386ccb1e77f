// The delivery home's figures: numbers, the burndown, the next sprint's room, the
// velocity chart, approvers, days and change requests.

#include "core/homes/delivery_documents.h"
#include "core/homes/delivery_sprint.h"
#include "core/project/project_model.h"
#include "../../support/test_session.h"

#include <QJsonArray>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Homes;

namespace {

// A fixed day handed to the functions under test, so that "Today" does not depend on the clock.
// The burndown test has a local of the same name, a day index, which hides this one.
const QString today = QStringLiteral("2026-03-10");

// A project without members, files or facts, so a test sees only what it adds itself.
std::unique_ptr<ProjectModel> emptyModel()
{
    Project project;
    project.id = QStringLiteral("p1");
    return std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                          project, QStringLiteral("u1"), QStringLiteral("ada"), QStringLiteral("Ada"));
}

// A missing figure leaves its key out of the record instead of storing null or 0, and that is how
// the trends test makes a sprint without a result. The dates are the same for every sprint, so
// they cannot decide an order.
QJsonObject sprintRecord(qint64 number, const QString &state, std::optional<qint64> committed, std::optional<qint64> completed)
{
    QJsonObject record{{"number", number}, {"name", QStringLiteral("Sprint %1").arg(number)}, {"start", "2026-01-01"},
                       {"end", "2026-01-14"}, {"state", state}};
    if (committed)
        record.insert("committed", *committed);
    if (completed)
        record.insert("completed", *completed);
    return record;
}

// Kind and role are optional here so that a file can lack either one. The versions are pairs of
// status and content, oldest first, and they all carry the day 2026-03-04, which comes back later
// as "Mar 4".
void addFile(ProjectModel &model, const QString &id, const QString &name, const std::optional<QString> &kind,
             const std::optional<QString> &docRole, const QList<std::pair<QString, QString>> &versions)
{
    FileRow row;
    row.id = id;
    row.name = name;
    row.type = QStringLiteral("file");
    row.kind = kind;
    row.docRole = docRole;
    model.changeFiles({id}, [&](ProjectModel::Files &files) { files.insert(id, row); });
    QList<Version> list;
    for (const auto &[status, content] : versions)
        list.append(Version{id, list.size() + 1, status, content, {}, QStringLiteral("Ada"), QStringLiteral("2026-03-04"), {}});
    // Without versions the model gets no entry for this file.
    if (!list.isEmpty())
        model.changeVersions({id}, [&](ProjectModel::Versions &all) { all.insert(id, list); });
}

} // namespace

class TestDeliveryFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbers_data();
    void numbers();
    void doneBeforeKeepsOnlyNumbers();
    void burndownTop_data();
    void burndownTop();
    void burndownRemainingAndMarks_data();
    void burndownRemainingAndMarks();
    void burndownReadsAsASentence();
    void burndownDayUnderThePointer_data();
    void burndownDayUnderThePointer();
    void capacity_data();
    void capacity();
    void velocityScale_data();
    void velocityScale();
    void velocityBarsAndHover();
    void trendsCountAtMostThreeForTheAverage_data();
    void trendsCountAtMostThreeForTheAverage();
    void approvers_data();
    void approvers();
    void days_data();
    void days();
    void changeRequestHeadings_data();
    void changeRequestHeadings();
    void changeRequestsListImplementedOnlyWhenApproved();
    void storyKeys_data();
    void storyKeys();
};

void TestDeliveryFigures::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 8.0 << "8";
    QTest::newRow("fraction") << 8.25 << "8.25";
    QTest::newRow("half") << 12.5 << "12.5";
    // A plain conversion of negative zero could keep the sign and show "-0".
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -3.0 << "-3";
    // A tenth has no exact binary form, so this row makes sure that no stray digits appear.
    QTest::newRow("tenth") << 10.1 << "10.1";
}

void TestDeliveryFigures::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(deliveryNumber(value), text);
}

void TestDeliveryFigures::doneBeforeKeepsOnlyNumbers()
{
    // Only real JSON numbers pass. The string, null, true and the two containers are skipped
    // rather than read as 0 or 1, and the remaining numbers close up: 1 moves from index 2 to
    // index 1.
    const QJsonObject facts{{"sprint", QJsonObject{{"doneBefore", QJsonArray{0.1, "x", 1, QJsonValue::Null, true,
                                                                             QJsonObject{}, QJsonArray{}, 0.5}}}}};
    QCOMPARE(deliveryDoneBefore(facts), (QList<double>{0.1, 1, 0.5}));
    // Three wrong shapes give an empty list: doneBefore is not an array, sprint is not an object,
    // or there is no sprint at all.
    QVERIFY(deliveryDoneBefore({{"sprint", QJsonObject{{"doneBefore", "0.1"}}}}).isEmpty());
    QVERIFY(deliveryDoneBefore({{"sprint", QJsonArray{0.1}}}).isEmpty());
    QVERIFY(deliveryDoneBefore({}).isEmpty());
}

void TestDeliveryFigures::burndownTop_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("top");
    // The top is the total rounded up to a full ten. An exact ten stays as it is, so 10 gives 10
    // while 11 gives 20.
    QTest::newRow("5") << qint64(5) << qint64(10);
    QTest::newRow("10") << qint64(10) << qint64(10);
    QTest::newRow("11") << qint64(11) << qint64(20);
    QTest::newRow("37") << qint64(37) << qint64(40);
    QTest::newRow("40") << qint64(40) << qint64(40);
}

void TestDeliveryFigures::burndownTop()
{
    QFETCH(qint64, total);
    QFETCH(qint64, top);
    // The arguments are the number of days, the total points, the points done, today's index
    // counted from 0, and the recorded share done per day.
    const std::optional<Burndown> chart = burndown(10, total, 0, 3, {});
    QVERIFY(chart);
    QCOMPARE(chart->yTop, top);
}

void TestDeliveryFigures::burndownRemainingAndMarks_data()
{
    using Pairs = QList<std::pair<qint64, qint64>>;
    // A past day's remaining points are total × (1 − share), rounded, so 0.25 of 20 leaves 15.
    // Today ignores its recorded share and uses total − done, 20 − 8 = 12, even where the list has
    // an entry for it. The marks are the first day, today and the last day, without repeats.
    QTest::addColumn<qint64>("days");
    QTest::addColumn<qint64>("today");
    QTest::addColumn<QList<double>>("fractions");
    QTest::addColumn<Pairs>("remaining");
    QTest::addColumn<QList<qint64>>("marks");
    // 20 points, 8 done.
    QTest::newRow("every day recorded") << qint64(6) << qint64(3) << QList<double>{0, 0.25, 0.5, 0.9}
                                        << Pairs{{0, 20}, {1, 15}, {2, 10}, {3, 12}} << QList<qint64>{0, 3, 5};
    // The share 0.125 leaves 17.5, which rounds up to 18. Days 2 and 3 have no record and get no
    // point, so the list jumps from day 1 to today.
    QTest::newRow("a gap before today") << qint64(6) << qint64(4) << QList<double>{0.1, 0.125}
                                        << Pairs{{0, 18}, {1, 18}, {4, 12}} << QList<qint64>{0, 4, 5};
    // Today is day 0, so the recorded 0.5 is ignored and the marks hold 0 only once.
    QTest::newRow("first day") << qint64(6) << qint64(0) << QList<double>{0.5} << Pairs{{0, 12}} << QList<qint64>{0, 5};
    // Day 0 has no record and is left out instead of being taken as the full total. Today and the
    // last day share one mark.
    QTest::newRow("last day") << qint64(2) << qint64(1) << QList<double>{} << Pairs{{1, 12}} << QList<qint64>{0, 1};
    // Shares are not clamped: −0.5 gives 20 × 1.5 = 30 and 1.5 gives 20 × −0.5 = −10.
    QTest::newRow("outside 0 to 1") << qint64(4) << qint64(2) << QList<double>{-0.5, 1.5}
                                    << Pairs{{0, 30}, {1, -10}, {2, 12}} << QList<qint64>{0, 2, 3};
    // Index 7 is pulled back to 2, the last of three days. The share stored for day 2 then gives
    // way to today's 12.
    QTest::newRow("stored index past the end") << qint64(3) << qint64(7) << QList<double>{0, 0.5, 0.5}
                                               << Pairs{{0, 20}, {1, 10}, {2, 12}} << QList<qint64>{0, 2};
}

void TestDeliveryFigures::burndownRemainingAndMarks()
{
    using Pairs = QList<std::pair<qint64, qint64>>;
    QFETCH(qint64, days);
    QFETCH(qint64, today);
    QFETCH(QList<double>, fractions);
    QFETCH(Pairs, remaining);
    QFETCH(QList<qint64>, marks);
    const std::optional<Burndown> chart =
        burndown(days, 20, 8, today, fractions);
    QVERIFY(chart);
    QCOMPARE(chart->remaining, remaining);
    QCOMPARE(chart->xMarks, marks);
    // The ideal line falls from the full total on the first day to 0 on the last, whatever has
    // been done.
    QCOMPARE(chart->ideal(0), 20.0);
    QCOMPARE(chart->ideal(chart->days - 1), 0.0);
    // A single day gives no chart. The ideal line divides by days − 1, which would be 0 here.
    QVERIFY(!burndown(1, 20, 8, 0, {}));
}

void TestDeliveryFigures::burndownReadsAsASentence()
{
    // Ten days, today the fifth, 12 of 40 points done: 28 left, 5 days to go, and the
    // ideal (1 − 4 ÷ 9) × 40 = 22.2 reads 22.
    const std::optional<Burndown> chart = burndown(10, 40, 12, 4, {0.1, 0.2});
    QVERIFY(chart);
    QCOMPARE(chart->left(), 28);
    QCOMPARE(chart->total, 40);
    QCOMPARE(chart->days - 1 - chart->today, 5);
    QCOMPARE(std::round(chart->ideal(chart->today)), 22.0);
    // The share 0.2 leaves 40 × 0.8 = 32. Day 2 lies before today but has no record, so it yields
    // no value rather than a guess between its neighbours, and day 4 is today with 40 − 12.
    QCOMPARE(chart->remainingOn(1), 32);
    QCOMPARE(chart->remainingOn(2), std::nullopt);
    QCOMPARE(chart->remainingOn(4), 28);
}

void TestDeliveryFigures::burndownDayUnderThePointer_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("day");
    // The position is rounded to the nearest day and then held within 0 to 9 for a chart of ten
    // days, so a pointer left or right of the plot still picks an end day.
    QTest::newRow("half rounds up") << 2.5 << qint64(3);
    QTest::newRow("below half") << 2.49 << qint64(2);
    QTest::newRow("before the plot") << -0.7 << qint64(0);
    QTest::newRow("after the plot") << 12.0 << qint64(9);
}

void TestDeliveryFigures::burndownDayUnderThePointer()
{
    QFETCH(double, value);
    QFETCH(qint64, day);
    QCOMPARE(burndownDay(value, 10), day);
}

void TestDeliveryFigures::capacity_data()
{
    QTest::addColumn<qint64>("points");
    QTest::addColumn<double>("usual");
    QTest::addColumn<qint64>("fill");
    QTest::addColumn<bool>("over");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("usualText");
    // 24 of 20 would be 120 percent, but the fill stops at 100. The excess shows in the over flag
    // and in the amount, 24 − 20 = 4.
    QTest::newRow("over the usual") << qint64(24) << 20.0 << qint64(100) << true << "4" << "20";
    // 18 ÷ 21.5 is 83.7 percent, rounded to 84. The amount is now the room that is left, 21.5 − 18
    // = 3.5, so the same field changes its meaning with the over flag.
    QTest::newRow("room left") << qint64(18) << 21.5 << qint64(84) << false << "3.5" << "21.5";
    // Reaching the usual exactly is not over it.
    QTest::newRow("exactly the usual") << qint64(20) << 20.0 << qint64(100) << false << "0" << "20";
    // A usual of 0 gives a full bar without dividing by it.
    QTest::newRow("nothing usual, nothing planned") << qint64(0) << 0.0 << qint64(100) << false << "0" << "0";
    // In doubles 11 − 10.9 comes out slightly below 0.1, so the amount has to be rounded before it
    // is turned into text.
    QTest::newRow("a tenth over") << qint64(11) << 10.9 << qint64(100) << true << "0.1" << "10.9";
}

void TestDeliveryFigures::capacity()
{
    QFETCH(qint64, points);
    QFETCH(double, usual);
    QFETCH(qint64, fill);
    QFETCH(bool, over);
    QFETCH(QString, amount);
    QFETCH(QString, usualText);
    // The prefix is needed because the slot's own name hides the function.
    const Capacity room = Homes::capacity(points, usual);
    QCOMPARE(room.fill, fill);
    QCOMPARE(room.over, over);
    QCOMPARE(room.amount, amount);
    QCOMPARE(room.usual, usualText);
}

void TestDeliveryFigures::velocityScale_data()
{
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<double>("average");
    QTest::addColumn<qint64>("yMax");
    QTest::addColumn<QList<qint64>>("ticks");
    // The scale never shrinks to nothing: the top is 10 even when the bars and the average need
    // less.
    QTest::newRow("nothing") << qint64(0) << 0.0 << qint64(10) << QList<qint64>{0, 10};
    QTest::newRow("50") << qint64(50) << 12.0 << qint64(50) << QList<qint64>{0, 10, 20, 30, 40, 50};
    // Up to a top of 50 the ticks are 10 apart, as in the row above. Here the top is 60 and the
    // step becomes 20.
    QTest::newRow("55") << qint64(55) << 12.0 << qint64(60) << QList<qint64>{0, 20, 40, 60};
    // The top need not carry a tick: 65 rounds up to 70, and the next step after 60 would be 80,
    // which is above it.
    QTest::newRow("65") << qint64(65) << 12.0 << qint64(70) << QList<qint64>{0, 20, 40, 60};
    // The average line has to fit as well, so 31 lifts the top to 40 although the tallest bar is
    // 25.
    QTest::newRow("average above the bars") << qint64(25) << 31.0 << qint64(40) << QList<qint64>{0, 10, 20, 30, 40};
    // The average is not cut to a whole number first: 10.5 is above 10 and needs a top of 20.
    QTest::newRow("average 10.5") << qint64(3) << 10.5 << qint64(20) << QList<qint64>{0, 10, 20};
}

void TestDeliveryFigures::velocityScale()
{
    QFETCH(qint64, largest);
    QFETCH(double, average);
    QFETCH(qint64, yMax);
    QFETCH(QList<qint64>, ticks);
    // The remaining figures are at most 3, so the scale depends on the row's largest value and
    // average. Even in the first row the bars are not empty, but they stay far below 10.
    const QList<VelocityItem> items{{QStringLiteral("S1"), largest, 1, false},
                                    {QStringLiteral("S2"), 2, 3, true}};
    const VelocityScale scale = Homes::velocityScale(items, average);
    QCOMPARE(scale.yMax, yMax);
    QCOMPARE(scale.ticks, ticks);
}

void TestDeliveryFigures::velocityBarsAndHover()
{
    // A width of 100 is figured as 260. After 42 is taken off, each of the 4 bars gets 54.5 and
    // fills 0.58 of it, about 31.6.
    QCOMPARE(velocityBarWidth(100, 4), (260.0 - 42) / 4 * 0.58);
    // Here 558 ÷ 4 × 0.58 would be about 80.9, so the limit of 40 applies. With nine bars, two
    // lines down, it comes to about 36 and is kept.
    QCOMPARE(velocityBarWidth(600, 4), 40.0);
    // No bars gives the limit itself and avoids a division by zero.
    QCOMPARE(velocityBarWidth(600, 0), 40.0);
    QCOMPARE(velocityBarWidth(600, 9), (600.0 - 42) / 9 * 0.58);

    // A plot from 30, 300 wide, of 3 bars of 100 each.
    QCOMPARE(velocityHover(30, 30, 300, 3), 0);
    // The bar is the whole part of (x − 30) ÷ 100: 129.9 gives 0.999 and stays on bar 0, while 130
    // gives exactly 1.
    QCOMPARE(velocityHover(129.9, 30, 300, 3), 0);
    QCOMPARE(velocityHover(130, 30, 300, 3), 1);
    // Positions outside the plot are held at the first or last bar instead of giving nothing.
    QCOMPARE(velocityHover(-50, 30, 300, 3), 0);
    QCOMPARE(velocityHover(900, 30, 300, 3), 2);
    // Without a width or without bars there is no bar to name, so the result is empty.
    QCOMPARE(velocityHover(100, 30, 0, 3), std::nullopt);
    QCOMPARE(velocityHover(100, 30, 300, 0), std::nullopt);
}

void TestDeliveryFigures::trendsCountAtMostThreeForTheAverage_data()
{
    QTest::addColumn<int>("closed");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("averaged");
    QTest::addColumn<double>("average");
    // Sprint n completed n + 4 points of n + 6 committed.
    QTest::newRow("one closed") << 1 << false << 1 << 1 << 5.0;
    // The sprints completed 5 and 6 points, so the average is 5.5. The running sprint adds a bar
    // but is not averaged.
    QTest::newRow("two closed and a running one") << 2 << true << 3 << 2 << 5.5;
    // Only the last eight sprints get a bar, and the last three make the average: (13 + 14 + 15) ÷
    // 3 = 14.
    QTest::newRow("eleven closed") << 11 << false << 8 << 3 << 14.0;
}

void TestDeliveryFigures::trendsCountAtMostThreeForTheAverage()
{
    QFETCH(bool, running);
    QFETCH(int, bars);
    QFETCH(int, averaged);
    QFETCH(double, average);
    QFETCH(int, closed);
    std::unique_ptr<ProjectModel> model = emptyModel();
    QJsonArray sprints;
    for (int n = 1; n <= closed; ++n)
        sprints.append(sprintRecord(n, QStringLiteral("closed"), n + 6, n + 4));
    // A closed sprint without a completed figure comes after the complete ones. It must add no bar
    // and must not become the last sprint, or the bar counts and lastCompleted below would change.
    sprints.append(sprintRecord(closed + 1, QStringLiteral("closed"), 9, std::nullopt));
    if (running)
        sprints.append(sprintRecord(closed + 2, QStringLiteral("active"), std::nullopt, std::nullopt));
    model->changeFacts([&](QJsonObject &facts) { facts.insert(QStringLiteral("sprints"), sprints); });

    const std::optional<Trends> figures = trends(*model);
    QVERIFY(figures);
    QCOMPARE(figures->items.size(), bars);
    QCOMPARE(figures->averaged, averaged);
    QCOMPARE(figures->average, average);
    // The last sprint with a result is number closed, so its figures follow from the loop: for
    // closed = 2 they are 6 completed and 8 committed.
    QCOMPARE(figures->lastCompleted, closed + 4);
    QCOMPARE(figures->lastCommitted, closed + 6);
    QCOMPARE(figures->items.last().active, running);
    // The label uses the sprint's own number, not its place in the chart. With two closed sprints
    // the running one is the third bar but reads S4.
    if (running)
        QCOMPARE(figures->items.last().label, QStringLiteral("S%1").arg(closed + 2));

    // Replaces the whole list with one closed sprint that has no result. Nothing is left to
    // average, so there are no trends at all.
    model->changeFacts([](QJsonObject &facts) {
        facts.insert(QStringLiteral("sprints"), QJsonArray{sprintRecord(1, QStringLiteral("closed"), 5, std::nullopt)});
    });
    QVERIFY(!trends(*model));
}

void TestDeliveryFigures::approvers_data()
{
    QTest::addColumn<std::optional<QString>>("role");
    QTest::addColumn<int>("techLeads");
    QTest::addColumn<QString>("label");
    // Nobody with a loaded profile can approve, so the label names the roles instead of people.
    QTest::newRow("no approver loaded") << std::optional<QString>(QStringLiteral("ux")) << 0 << "the PO or designer";
    // A single name carries the role in brackets. With several, as in the next row, the first
    // names are joined by commas and a final "or", and the role is dropped.
    QTest::newRow("one") << std::optional<QString>(QStringLiteral("architecture")) << 1 << "Tess (tech lead)";
    QTest::newRow("three") << std::optional<QString>(QStringLiteral("readiness")) << 3 << "Tess, Tom or Tia";
    // This role has no particular approvers, so the three loaded tech leads are not named.
    QTest::newRow("other role") << std::optional<QString>(QStringLiteral("doc")) << 3 << "approval";
    QTest::newRow("no role") << std::optional<QString>() << 3 << "approval";
}

void TestDeliveryFigures::approvers()
{
    QFETCH(std::optional<QString>, role);
    QFETCH(QString, label);
    QFETCH(int, techLeads);
    const QStringList names{QStringLiteral("Tess Young"), QStringLiteral("Tom Ash"), QStringLiteral("Tia Moss")};
    Project project;
    QHash<QString, Person> people;
    // A tech lead whose profile is not loaded never shows.
    project.members.append(Member{QStringLiteral("ghost"), {Role::techLead}, false});
    for (int i = 0; i < techLeads; ++i) {
        const QString id = QStringLiteral("t%1").arg(i);
        // Tech lead is the second role in the list, so a check of the first role alone would miss
        // these members.
        project.members.append(Member{id, {Role::developer, Role::techLead}, false});
        Person person;
        person.id = id;
        person.name = names[i];
        people.insert(id, person);
    }
    // This member's profile is loaded, but the role is developer only, so the name must stay out
    // of every label.
    project.members.append(Member{QStringLiteral("d1"), {Role::developer}, false});
    Person developer;
    developer.name = QStringLiteral("Dev Null");
    people.insert(QStringLiteral("d1"), developer);
    QCOMPARE(approverLabel(role, project, people), label);
}

void TestDeliveryFigures::days_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("today") << today << "Today";
    QTest::newRow("another day") << "2026-03-04" << "Mar 4";
    // Text that is no date is shown as it stands, and empty text stays empty.
    QTest::newRow("no day") << "soon" << "soon";
    QTest::newRow("empty") << "" << "";
}

void TestDeliveryFigures::days()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(deliveryDay(text, today), label);
}

void TestDeliveryFigures::changeRequestHeadings_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    // The first line loses its "# " and is split at the dots. The first piece is the key, the
    // second is the title, and further pieces are ignored.
    QTest::newRow("key and title") << "# CR-7 · Export to CSV · Sales\n\nBody" << "CR-7" << "Export to CSV";
    // Without a dot the heading text is not used at all: the key comes from the file name without
    // its ending, and the title is the full file name.
    QTest::newRow("no dot") << "# Export to CSV\nBody" << "cr7" << "cr7.md";
    // Empty pieces are skipped before trimming, so the lone space survives as the first piece and
    // becomes an empty key. No second piece is left, and the title falls back to the file name.
    QTest::newRow("a lone space between dots") << "# · ·" << "" << "cr7.md";
    QTest::newRow("four pieces") << "CR-8 · One · Two · Three" << "CR-8" << "One";
    // Only the first line is read, and here it is empty, so the heading on the second line does
    // not count.
    QTest::newRow("starts with a line feed") << "\n# CR-9 · Late" << "cr7" << "cr7.md";
    QTest::newRow("no version") << "" << "cr7" << "cr7.md";
    // One hash and the space or hash handling stop there: the second hash becomes part of the key.
    // The tab after the title is trimmed.
    QTest::newRow("two hashes keep one") << "## CR-3 · Tabs\t" << "# CR-3" << "Tabs";
    QTest::newRow("empty pieces skipped") << "# ·· CR-4 ·· Pay · Later" << "CR-4" << "Pay";
    // Text that looks like a QString::arg placeholder must come through untouched.
    QTest::newRow("a typed placeholder stays") << "# %1 · %2" << "%1" << "%2";
}

void TestDeliveryFigures::changeRequestHeadings()
{
    QFETCH(QString, content);
    QFETCH(QString, key);
    QFETCH(QString, title);
    const ChangeRequestHeading heading = changeRequestHeading(content, QStringLiteral("cr7.md"));
    QCOMPARE(heading.key, key);
    QCOMPARE(heading.title, title);
}

void TestDeliveryFigures::changeRequestsListImplementedOnlyWhenApproved()
{
    std::unique_ptr<ProjectModel> model = emptyModel();
    const QString markdown = QStringLiteral("markdown");
    const QString change = QStringLiteral("change");
    addFile(*model, "c9", "cr9.md", markdown, change, {{"approved", "# CR-9 · Nine"}});
    // The draft on top of the approved version makes this request count as not approved.
    addFile(*model, "c10", "cr10.md", markdown, change, {{"approved", "# CR-10 · Ten"}, {"draft", "# CR-10 · Ten again"}});
    addFile(*model, "c11", "cr11.md", markdown, change, {{"draft", "# CR-11 · Eleven"}});
    addFile(*model, "c12", "cr12.md", markdown, change, {});
    // The next three must not be listed: one has another kind, one has no kind, and one has its
    // role written with a capital.
    addFile(*model, "other", "cr13.md", QStringLiteral("board"), change, {});
    addFile(*model, "kindless", "cr14.md", std::nullopt, change, {});
    addFile(*model, "upper", "cr15.md", markdown, QStringLiteral("Change"), {});
    model->changeFacts([](QJsonObject &facts) {
        // One entry is complete, one lacks "from", and one is not an object. The request c12 has
        // no entry at all.
        facts.insert(QStringLiteral("crMeta"), QJsonObject{{"c9", QJsonObject{{"impact", "2 stories"}, {"from", "Clara"}}},
                                                           {"c11", QJsonObject{{"impact", "%1 epic"}}},
                                                           {"c10", "not an object"}});
    });

    const QList<ChangeRequest> requests = changeRequests(*model, today);
    QStringList ids, keys, details;
    QList<bool> approved;
    for (const ChangeRequest &request : requests) {
        ids.append(request.id);
        keys.append(request.heading.key);
        details.append(request.detail);
        approved.append(request.approved);
    }
    // Ten, eleven and twelve come before nine. Plain text order turned around would put c9 first.
    QCOMPARE(ids, (QStringList{"c12", "c11", "c10", "c9"}));
    // Without a version there is no heading to read, so c12 takes its key from the file name.
    QCOMPARE(keys, (QStringList{"cr12", "CR-11", "CR-10", "CR-9"}));
    // With an impact the detail is the impact and the sender, and a missing sender leaves the text
    // ending after "from ". Without a usable entry it is the day of the version, which is empty
    // for c12. The "%1" stays as typed.
    QCOMPARE(details, (QStringList{"Updated ", "%1 epic \u00b7 from ", "Updated Mar 4", "2 stories \u00b7 from Clara"}));
    QCOMPARE(approved, (QList<bool>{false, false, false, true}));
}

void TestDeliveryFigures::storyKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    // The key is the first two pieces between dashes, and the slug and the ending fall away.
    QTest::newRow("slugged") << "ABC-12-sign-in.md" << "ABC-12";
    // With no dash there is nothing to cut, so the whole name is returned, ending included.
    QTest::newRow("no dash") << "notes.md" << "notes.md";
    // Empty pieces from a leading or doubled dash are skipped before the first two are taken.
    QTest::newRow("empty pieces") << "-VD--33-x" << "VD-33";
}

void TestDeliveryFigures::storyKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(storyKeyText(name), key);
}

QTEST_GUILESS_MAIN(TestDeliveryFigures)
#include "tst_delivery_figures.moc"
