/*
 * Checks what SprintFigures works out for the sprint list, chart, cards and the proposal of a next
 * sprint, and the lines and widths that ReleaseFigures gives for releases and epics. The helpers
 * at the top build the rows. Where an average is needed, Planning::velocity() first turns the
 * sprints into a Velocity, which then goes into the hint, the chart and the stats. The tests share
 * no changing state, so none relies on another having run before it.
 */
#include "core/planning/planning.h"
#include "core/planning/release_figures.h"
#include "core/planning/sprint_figures.h"

#include <QTest>

namespace {

// Keeps decimal points and month names steady, as in 20.3 points and Jun 3.
const QLocale english(QLocale::English, QLocale::UnitedStates);

StoryRow story(const QString &key, const QString &status, qint64 points)
{
    StoryRow row;
    row.id = key.toLower();
    row.meta.key = key;
    row.meta.status = status;
    row.meta.points = points;
    return row;
}

// A figure left out stays unset, which is not the same as 0: a closed sprint without figures falls
// back to its stories in cardPoints and is left out of the average in hint.
SprintRecord sprint(qint64 number, const QString &state, std::optional<qint64> committed = std::nullopt,
                    std::optional<qint64> completed = std::nullopt, std::optional<qint64> carried = std::nullopt)
{
    return {.number = number, .name = QStringLiteral("Sprint %1").arg(number), .state = state,
            .committed = committed, .completed = completed, .carried = carried};
}

QList<qint64> numbers(const QList<SprintRecord> &sprints)
{
    QList<qint64> result;
    for (const SprintRecord &each : sprints)
        result.append(each.number);
    return result;
}

// The totals are stored as given and not summed from the stories: release(5, 3, 8, 13) holds five
// stories of 1 point each but has 13 points. The expected lines therefore show that the row's own
// totals are used.
ReleaseRow release(qint64 stories, qint64 ready, qint64 done, qint64 points, Forecast forecast = {})
{
    ReleaseRow row;
    for (qint64 i = 0; i < stories; ++i)
        row.stories.append(story(QStringLiteral("R-%1").arg(i), QStringLiteral("ready"), 1));
    row.ready = ready;
    row.donePoints = done;
    row.points = points;
    row.forecast = forecast;
    return row;
}

} // namespace

using Sprints = QList<SprintRecord>;
using Numbers = QList<qint64>;
using Stories = QList<StoryRow>;
using OptionalDouble = std::optional<double>;

// Qt Test finds its tests through the private slots, so a new test has to be declared in that
// section or it is not run.
class TestSprintFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayOrder();
    void hint_data();
    void hint();
    void chartAndStats();
    void cardPoints_data();
    void cardPoints();
    void completion_data();
    void completion();
    void proposals_data();
    void proposals();

    void roadmapSummary_data();
    void roadmapSummary();
    void columnWidth_data();
    void columnWidth();
    void figuresLine_data();
    void figuresLine();
    void slack_data();
    void slack();
    void tileAndReleasedLines();
};

void TestSprintFigures::displayOrder()
{
    // The running sprint comes first, then the planned ones, then the closed ones. The draft is
    // none of these and goes last instead of being dropped. Within a group the order of the input
    // stays.
    const Sprints sprints{sprint(1, "closed"), sprint(2, "closed"), sprint(3, "closed"), sprint(4, "active"),
                          sprint(5, "planned"), sprint(6, "planned"), sprint(7, "draft")};
    QCOMPARE(numbers(SprintFigures::displayOrder(sprints)), (Numbers{4, 5, 6, 1, 2, 3, 7}));
}

void TestSprintFigures::hint_data()
{
    QTest::addColumn<Sprints>("sprints");
    QTest::addColumn<QString>("hint");
    QTest::newRow("none") << Sprints{} << "0 sprints · 0 closed";
    QTest::newRow("one planned") << Sprints{sprint(1, "planned")} << "1 sprint · 0 closed";
    Sprints twelve;
    // The average covers only the last three closed sprints: (20 + 20 + 21) / 3 = 20.33, shown as
    // 20.3. Over all twelve it would be 241 / 12 = 20.08, so the count of 12 and the average rest
    // on different sets.
    for (qint64 n = 1; n <= 12; ++n)
        twelve.append(sprint(n, "closed", 20, n == 12 ? 21 : 20));
    // Every closed sprint with a figure counts, not only the chart's eight.
    QTest::newRow("twelve closed") << twelve << "12 sprints · 12 closed · 20.3 points a sprint on average";
    // Sprint 2 has no figures and drops out of both the closed count and the average: (18 + 22) /
    // 2 = 20, written without a decimal.
    QTest::newRow("closed without a figure, whole average")
        << Sprints{sprint(1, "closed", 10, 18), sprint(2, "closed"), sprint(3, "closed", 20, 22)}
        << "3 sprints · 2 closed · 20 points a sprint on average";
}

void TestSprintFigures::hint()
{
    QFETCH(Sprints, sprints);
    QFETCH(QString, hint);
    QCOMPARE(SprintFigures::hint(sprints, Planning::velocity(sprints), english), hint);
}

void TestSprintFigures::chartAndStats()
{
    Sprints sprints;
    // The carried figure is n, so the last three sprints give 10 + 11 + 12 = 33, and each sprint
    // completes 17 of 20, which is 85 percent.
    for (qint64 n = 1; n <= 12; ++n)
        sprints.append(sprint(n, "closed", 20, 17, n));
    const Velocity velocity = Planning::velocity(sprints);
    // The 13 committed here does not reach the chart, where the running sprint is summed from its
    // stories: 5 + 3 + 2 = 10.
    const SprintRecord running = sprint(13, "active", 13);
    const QList<SprintFigures::ChartItem> items = SprintFigures::chartItems(
        velocity, running, {story("A-1", "done", 5), story("A-2", "ready", 3), story("A-3", "Done", 2)});
    // The chart keeps the last eight closed sprints, S5 to S12, and adds the running one.
    QCOMPARE(items.size(), 9);
    QCOMPARE(items.first(), (SprintFigures::ChartItem{"S5", 20, 17}));
    // The running sprint counts its stories now; only exactly "done" is done.
    QCOMPARE(items.last(), (SprintFigures::ChartItem{"S13", 10, 5}));

    const QList<SprintFigures::Stat> stats = SprintFigures::stats(velocity, english);
    QCOMPARE(stats.value(0), (SprintFigures::Stat{"Average pace", "17 pts", "last 3 sprints"}));
    QCOMPARE(stats.value(1), (SprintFigures::Stat{"Last sprint", "17 of 20", "85% of what was committed"}));
    QCOMPARE(stats.value(2), (SprintFigures::Stat{"Carried over", "33 pts", "across the last 3 sprints"}));
    QCOMPARE(stats.value(3).value, "14 days");
    // With nothing closed there is no pace, which must read as a dash and not as 0 pts.
    QCOMPARE(SprintFigures::stats(Velocity{}, english).value(0).value, "—");

    QCOMPARE(SprintFigures::chartItems(Velocity{}, std::nullopt, {}).size(), 0);
    // The result is cut, not rounded, a total of 0 gives 0 instead of a division by zero, and
    // values above 100 are kept.
    QCOMPARE(SprintFigures::percent(2, 3), 66);
    QCOMPARE(SprintFigures::percent(5, 0), 0);
    QCOMPARE(SprintFigures::percent(25, 20), 125);
}

// A closed sprint with recorded figures keeps them whatever its stories say now: 8 / 13 is 61.5,
// cut to 61. Without figures the stories are summed, 5 done of 5 + 8, which is 38 percent. For a
// running sprint label and percentage use different totals: the label reads 10/13, but the
// percentage is 10 / 18, cut to 55.
void TestSprintFigures::cardPoints_data()
{
    QTest::addColumn<SprintRecord>("record");
    QTest::addColumn<Stories>("stories");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("pct");
    const Stories now{story("A-1", "done", 5), story("A-2", "ready", 8)};
    QTest::newRow("closed keeps its record") << sprint(1, "closed", 13, 8) << now << "8/13 pt" << qint64(61);
    QTest::newRow("closed without figures") << sprint(1, "closed") << now << "5/13 pt" << qint64(38);
    // Started with 13 points, then gained a 5-point story: 13 shows, 18 counts.
    QTest::newRow("running that grew") << sprint(2, "active", 13)
                                       << (now + Stories{story("A-3", "done", 5)}) << "10/13 pt" << qint64(55);
    QTest::newRow("empty") << sprint(3, "planned") << Stories{} << "0/0 pt" << qint64(0);
    QTest::newRow("closed beyond its commitment") << sprint(4, "closed", 10, 12) << Stories{} << "12/10 pt"
                                                  << qint64(120);
}

void TestSprintFigures::cardPoints()
{
    QFETCH(SprintRecord, record);
    QFETCH(Stories, stories);
    QFETCH(QString, label);
    QFETCH(qint64, pct);
    const SprintFigures::CardPoints points = SprintFigures::cardPoints(record, stories, english);
    QCOMPARE(points.label, label);
    QCOMPARE(points.pct, pct);
}

// The next sprint must be planned and have a higher number than the running one, so a planned 3 is
// no target for sprint 4. Stories are carried over only if that was chosen and such a sprint
// exists; with either missing the answer is false.
void TestSprintFigures::completion_data()
{
    QTest::addColumn<Sprints>("all");
    QTest::addColumn<bool>("toNext");
    QTest::addColumn<qint64>("next");
    QTest::addColumn<bool>("carries");
    const SprintRecord running = sprint(4, "active");
    QTest::newRow("next planned") << Sprints{running, sprint(5, "planned"), sprint(6, "planned")} << true << qint64(5)
                                  << true;
    QTest::newRow("backlog chosen") << Sprints{running, sprint(5, "planned")} << false << qint64(5) << false;
    QTest::newRow("no next sprint") << Sprints{running, sprint(2, "closed")} << true << qint64(0) << false;
    QTest::newRow("planned below the running one") << Sprints{sprint(3, "planned"), running} << true << qint64(0)
                                                   << false;
}

void TestSprintFigures::completion()
{
    QFETCH(Sprints, all);
    QFETCH(bool, toNext);
    QFETCH(qint64, next);
    QFETCH(bool, carries);
    const std::optional<SprintRecord> found = SprintFigures::next(all, sprint(4, "active"));
    // Here 0 stands for no sprint found, as in the last two rows of the table.
    QCOMPARE(found ? found->number : 0, next);
    QCOMPARE(SprintFigures::carriesToNext(toNext, found), carries);
}

void TestSprintFigures::proposals_data()
{
    QTest::addColumn<Sprints>("sprints");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QDate>("start");
    const QDate monday(2025, 3, 10);
    const QDate sunday(2025, 3, 16);
    auto ended = [](qint64 number, const QString &end) {
        SprintRecord record = sprint(number, "closed");
        record.end = end;
        return record;
    };
    // With no sprint to follow, the start is the first Monday strictly after today: 10 March 2025
    // is itself a Monday and still gives the 17th.
    QTest::newRow("none on a monday") << Sprints{} << monday << qint64(1) << QDate(2025, 3, 17);
    QTest::newRow("none on a sunday") << Sprints{} << sunday << qint64(1) << QDate(2025, 3, 17);
    QTest::newRow("none on a wednesday") << Sprints{} << QDate(2025, 3, 12) << qint64(1) << QDate(2025, 3, 17);
    // The start is the day after the last end, taken as it falls: 14 March gives the 15th, a
    // Saturday.
    QTest::newRow("after the last end") << Sprints{ended(1, "2025-02-14"), ended(2, "2025-02-28"),
                                                   ended(3, "2025-03-14")}
                                        << monday << qint64(4) << QDate(2025, 3, 15);
    // A sprint without an end is passed over, so sprint 1 decides, although the 1 March it leads
    // to lies before today. The number still follows the highest sprint.
    QTest::newRow("highest without an end") << Sprints{ended(1, "2025-02-28"), ended(2, "")} << monday << qint64(3)
                                            << QDate(2025, 3, 1);
    // An end that is no date is not passed over in this way: sprint 1 is ignored and the Monday
    // after today is proposed.
    QTest::newRow("highest end that is no day") << Sprints{ended(1, "2025-02-28"), ended(2, "soon")} << monday
                                                << qint64(3) << QDate(2025, 3, 17);
}

void TestSprintFigures::proposals()
{
    QFETCH(Sprints, sprints);
    QFETCH(QDate, today);
    QFETCH(qint64, number);
    QFETCH(QDate, start);
    QCOMPARE(SprintFigures::nextNumber(sprints), number);
    QCOMPARE(SprintFigures::proposedStart(sprints, today), start);
    // First and last day both count, so 13 days later makes a sprint of 14 days.
    QCOMPARE(SprintFigures::proposedEnd(start), start.addDays(13));
}

// The mean is unset until a sprint has closed, and the last part then says when forecasts will
// appear instead of showing 0 points.
void TestSprintFigures::roadmapSummary_data()
{
    QTest::addColumn<qsizetype>("upcoming");
    QTest::addColumn<qsizetype>("unscheduled");
    QTest::addColumn<OptionalDouble>("mean");
    QTest::addColumn<QString>("summary");
    QTest::newRow("empty") << qsizetype(0) << qsizetype(0) << OptionalDouble()
                           << "0 upcoming releases · 0 epics not scheduled · forecasts appear once a sprint has closed";
    QTest::newRow("singular, fraction") << qsizetype(1) << qsizetype(1) << OptionalDouble(12.5)
                                        << "1 upcoming release · 1 epic not scheduled · forecasts use 12.5 points a sprint";
    QTest::newRow("whole") << qsizetype(2) << qsizetype(3) << OptionalDouble(12)
                           << "2 upcoming releases · 3 epics not scheduled · forecasts use 12 points a sprint";
}

void TestSprintFigures::roadmapSummary()
{
    QFETCH(qsizetype, upcoming);
    QFETCH(qsizetype, unscheduled);
    QFETCH(OptionalDouble, mean);
    QFETCH(QString, summary);
    QCOMPARE(ReleaseFigures::summary(upcoming, unscheduled, mean, english), summary);
}

// The column is the page less 80, held between 240 and 320: a page of 200 would leave 120 and gets
// 240, and at 400 the upper limit is just reached.
void TestSprintFigures::columnWidth_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("column");
    QTest::newRow("narrow") << 200 << 240;
    QTest::newRow("below 400") << 399 << 319;
    QTest::newRow("400") << 400 << 320;
    QTest::newRow("first measure") << 1100 << 320;
}

void TestSprintFigures::columnWidth()
{
    QFETCH(int, page);
    QFETCH(int, column);
    QCOMPARE(ReleaseFigures::columnWidth(page), column);
}

// The ready count is left out when every story is ready, and shown for 3 of 5. The sprints left
// are shown only if a number is set and the status is not done. Their noun stays plural even for
// 1.
void TestSprintFigures::figuresLine_data()
{
    QTest::addColumn<ReleaseRow>("row");
    QTest::addColumn<QString>("line");
    const Forecast twoAndAHalf{.status = QStringLiteral("on_track"), .sprintsLeft = 2.5};
    QTest::newRow("no stories") << release(0, 0, 0, 0) << "0 of 0 points · 0 stories";
    QTest::newRow("one story, all ready") << release(1, 1, 0, 3) << "0 of 3 points · 1 story";
    QTest::newRow("some ready, sprints left") << release(5, 3, 8, 13, twoAndAHalf)
                                              << "8 of 13 points · 5 stories · 3 ready to start · about 2.5 sprints of "
                                                 "work to get here";
    QTest::newRow("whole sprints") << release(2, 2, 0, 5, Forecast{.status = "behind", .sprintsLeft = 1.0})
                                   << "0 of 5 points · 2 stories · about 1 sprints of work to get here";
    QTest::newRow("done ignores sprints") << release(2, 2, 5, 5, Forecast{.status = "done", .sprintsLeft = 1.0})
                                          << "5 of 5 points · 2 stories";
}

void TestSprintFigures::figuresLine()
{
    QFETCH(ReleaseRow, row);
    QFETCH(QString, line);
    QCOMPARE(ReleaseFigures::figuresLine(row, english), line);
}

// The sign of slackDays picks the wording: -3 becomes 3 days late, without the minus, while 0
// still counts as slack. A release that is done has no slack text, whatever the days say.
void TestSprintFigures::slack_data()
{
    QTest::addColumn<Forecast>("forecast");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("late");
    QTest::newRow("none") << Forecast{.status = "no_target"} << "" << false;
    QTest::newRow("zero") << Forecast{.status = "at_risk", .slackDays = 0} << "0 days of slack" << false;
    QTest::newRow("one day still days") << Forecast{.status = "on_track", .slackDays = 1} << "1 days of slack" << false;
    QTest::newRow("late") << Forecast{.status = "behind", .slackDays = -3} << "3 days late" << true;
    QTest::newRow("done") << Forecast{.status = "done", .slackDays = -3} << "" << false;
}

void TestSprintFigures::slack()
{
    QFETCH(Forecast, forecast);
    QFETCH(QString, text);
    QFETCH(bool, late);
    const std::optional<ReleaseFigures::Slack> slack = ReleaseFigures::slack(forecast, english);
    QCOMPARE(slack ? slack->text : QString(), text);
    QCOMPARE(slack && slack->late, late);
}

void TestSprintFigures::tileAndReleasedLines()
{
    EpicRow epic;
    QCOMPARE(ReleaseFigures::countLine(epic, english), "0/0 stories · 0/0 pt");
    epic.stories = {story("A-1", "done", 3), story("A-2", "Done", 2), story("A-3", "ready", 1)};
    epic.points = 6;
    epic.donePoints = 3;
    QCOMPARE(ReleaseFigures::countLine(epic, english), "1/3 stories · 3/6 pt");

    // Done points are shown if there are some, otherwise the total, so 0 of 13 reads 13 pts and 8
    // of 13 reads 8 pts.
    QCOMPARE(ReleaseFigures::releasedLine(release(5, 5, 0, 13), english), "5 stories · 13 pts");
    QCOMPARE(ReleaseFigures::releasedLine(release(5, 5, 8, 13), english), "5 stories · 8 pts");
    QCOMPARE(ReleaseFigures::releasedLine(release(1, 1, 0, 2), english), "1 stories · 2 pts");

    QCOMPARE(ReleaseFigures::targetLabel(QStringLiteral("2025-06-03"), true), "Target Jun 3");
    // A target that is no date leaves the label without a day. With no target at all the flag
    // chooses between the invitation to set one and the plain statement.
    QCOMPARE(ReleaseFigures::targetLabel(QStringLiteral("soon"), false), "Target ");
    QCOMPARE(ReleaseFigures::targetLabel(std::nullopt, true), "Set a target date");
    QCOMPARE(ReleaseFigures::targetLabel(std::nullopt, false), "No target date");

    // A part whose count is 0 is left out together with the "and", so two zeros give an empty
    // text.
    QCOMPARE(ReleaseFigures::holdings(2, 5, english), "2 epics and 5 stories");
    QCOMPARE(ReleaseFigures::holdings(0, 1, english), "1 story");
    QCOMPARE(ReleaseFigures::holdings(0, 0, english), "");
}

// These tests open no window, so a QCoreApplication is enough. The moc include has to follow the
// class, since the code in it refers to the full declaration.
QTEST_GUILESS_MAIN(TestSprintFigures)
#include "tst_sprint_figures.moc"
