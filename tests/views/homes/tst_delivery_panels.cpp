// The delivery home's panels, each on its own over a store filled in place: the sprint
// charts, the board and next sprint, shipped releases, epics, living documents, change
// requests, the risk register and the phase tracker.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/homes/lifecycle.h"
#include "platform/hosted/client.h"
#include "views/controls/rule.h"
#include "views/homes/delivery/board_summary.h"
#include "views/homes/delivery/burndown.h"
#include "views/homes/delivery/change_requests.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/delivery/docs.h"
#include "views/homes/delivery/epics.h"
#include "views/homes/delivery/needs.h"
#include "views/homes/delivery/phase_tracker.h"
#include "views/homes/delivery/plot.h"
#include "views/homes/delivery/release_hero.h"
#include "views/controls/link_button.h"
#include "views/homes/delivery/risk_register.h"
#include "views/homes/delivery/delivery_sections.h"
#include "views/homes/delivery/shipped_panel.h"
#include "views/homes/delivery/trends.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/width_switch.h"
#include "views/theme/fonts.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/home_fixture.h"
#include "../../support/home_store.h"
#include "../../support/menu_items.h"
#include "../../support/test_session.h"

#include <QAccessible>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace TestSupport::HomeStore;
using TestSupport::await;

namespace {

//! Every text of the plain-text lines under \a widget, in tree order, hidden ones left out.
QStringList texts(const QWidget *widget)
{
    // isHidden() reads only the widget's own flag. A text in a panel that was never shown still
    // counts, so tests can read content() before show(), and so does a text inside a hidden
    // parent.
    QStringList all;
    for (const Homes::Text *text : widget->findChildren<Homes::Text *>()) {
        if (!text->isHidden())
            all.append(text->text());
    }
    return all;
}

QString textNamed(const QWidget *widget, const QString &name)
{
    const Homes::Text *text = widget->findChild<Homes::Text *>(name);
    return text ? text->text() : QStringLiteral("<none>");
}

// The optional fields are written only when given, so a test can tell an absent key from a zero.
// velocityShowsOnceASprintClosed depends on that with a closed sprint that has no "completed". The
// dates are the same for every number, and nextSprintCapacity expects them as "Mar 16 to Mar 27".
QJsonObject sprintRecord(qint64 number, const QString &state, std::optional<qint64> committed = std::nullopt,
                         std::optional<qint64> completed = std::nullopt, const QString &goal = {})
{
    QJsonObject record{{"number", number}, {"name", QStringLiteral("Sprint %1").arg(number)},
                       {"start", "2026-03-16"}, {"end", "2026-03-27"}, {"state", state}};
    if (committed)
        record.insert("committed", *committed);
    if (completed)
        record.insert("completed", *completed);
    if (!goal.isEmpty())
        record.insert("goal", goal);
    return record;
}

// The totals are set directly and not summed from the stories, so a test may pair any story count
// with any points. The story rows exist only to be counted.
ReleaseRow shippedRelease(const QString &name, qsizetype stories, qint64 points, qint64 donePoints,
                          std::optional<QString> note = std::nullopt)
{
    ReleaseRow row;
    row.record = ReleaseRecord{name, QStringLiteral("2026-02-01"), QStringLiteral("released"), note};
    // The parentheses make a list of that many default rows; only its size matters to the callers.
    row.stories = QList<StoryRow>(stories);
    row.points = points;
    row.donePoints = donePoints;
    return row;
}

} // namespace

// Each test builds its own store, but the fixture, with its theme and recorded navigation, is
// shared by all of them. A test that changes shared state has to put it back or clear it first.
// Within a test the store comes first, then the context, then the panel, so that destruction in
// reverse order takes the panel away before the model it follows.
class TestDeliveryPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the others and then runs the test slots in the order
    // they are declared here.
    void initTestCase();
    void burndownFollowsThePointer();
    void burndownNeedsTwoDays();
    void velocityShowsOnceASprintClosed();
    void velocityHoverAndTooltip();
    void statusBarSplitsTheBoardStatuses();
    void boardListsWhatNeedsAttention();
    void boardBuildsTheRowsNearTheView();
    // A slot ending in _data is not a test itself. Qt Test calls it to fill the table, then runs
    // the slot of the same name once for each row.
    void nextSprintCapacity_data();
    void nextSprintCapacity();
    void nextSprintInvitesPlanners_data();
    void nextSprintInvitesPlanners();
    void shippedReleases_data();
    void shippedReleases();
    void epicsHintAndRows_data();
    void epicsHintAndRows();
    void epicsBuildTheRowsNearTheView();
    void epicLineDropsItsBarWhenNarrow();
    void docTiles_data();
    void docTiles();
    void docsFoldOnceUnderWay();
    void docsCardUnfoldsAndFoldsInMotion();
    void ringKeepsItsFigureInsideTheTrack_data();
    void ringKeepsItsFigureInsideTheTrack();
    void changeRequests();
    void phaseTrackerStripOrSteps();
    void riskRegisterOrder();
    void riskRegisterTableOrList();
    void riskRegisterFollowsTheFilesItNames();
    void riskRegisterColumnsLineUp_data();
    void riskRegisterColumnsLineUp();
    void riskRegisterBuildsTheRowsNearTheView();
    void needsBuildTheRowsNearTheViewAndCountThemAll();
    // This test runs before ownerMenuShowsNamesAsWritten, and both sign in as the same user on the
    // same demo server. What it changes there is still in place for the later test, so the project
    // manager's role has to be back by its end.
    void projectManagerAssignsRiskOwners();
    void ownerMenuShowsNamesAsWritten();
    void aRefreshLeavesTheViewWhereItIs();
    void panelTitleKeepsToOneLine();

private:
    //! With VANTOLY_GRABS set to a folder, keeps pictures of the whole delivery home there.
    void grab(const Homes::Context &home, const QString &name);
    // Pins the clock the panels read to noon on 10 March 2026, so their results do not depend on
    // the day of the run. The two tests that sign in build their context straight from the fixture
    // and do not get this clock.
    Homes::Context context(ProjectModel &model)
    {
        Homes::Context context = m_home.context(model, *m_account);
        context.now = [] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); };
        return context;
    }

    // Shared by all tests in the class. Its nav.calls list keeps growing, which is why tests clear
    // it just before the click they check.
    TestSupport::HomeFixture m_home{TestSupport::HomeFixture::Pictures::loaded};
    // Held by pointer because it needs Backend::db(), which is asked for only once initTestCase
    // has started the demo.
    std::unique_ptr<Account> m_account;
};

void TestDeliveryPanels::initTestCase()
{
    // Only the last test reaches the server; the others fill their store in place.
    QVERIFY(m_home.startDemo(QUrl(QStringLiteral("https://vantoly.test"))).isRunning());
    // This account is apart from the demo's own one, which the tests that sign in use. The tests
    // on a store filled in place take this one through context().
    m_account = std::make_unique<Account>(Backend::db());
}

void TestDeliveryPanels::grab(const Homes::Context &home, const QString &name)
{
    // Without this early return an ordinary run would build and show the whole home for nothing.
    if (!TestSupport::HomeFixture::grabbing())
        return;
    // The sections are built anew from the given context, so the picture shows the model as it is
    // at the time of the call, whatever panels the test goes on to make.
    Homes::Delivery::Sections sections(home);
    sections.show();
    m_home.grab(sections, name, {700, 1016}, 4000);
}

void TestDeliveryPanels::burndownFollowsThePointer()
{
    // Ten days, today the fifth (started four days ago), 12 of 40 points done, two days recorded.
    Store store;
    store.sprint(4, 10, 4)
        .story({"K-1", "done", 12, 4})
        .story({"K-2", "in_progress", 28, 4})
        .fact("sprint", [&] {
            // The record that sprint() wrote is read back and extended, so its other fields stay.
            // This works because the calls before fact() in the chain are complete before its
            // argument is evaluated.
            QJsonObject sprint = store.model->facts().value("sprint").toObject();
            // The entries are shares of the 40 points, one for each day from the first: 0.1 leaves
            // 36 on day 0 and 0.2 leaves 32 on day 1. Days 2 and 3 have no entry.
            sprint.insert("doneBefore", QJsonArray{0.1, 0.2});
            return sprint;
        }());
    const Homes::Context home = context(*store.model);
    Homes::Delivery::BurndownPanel burndown(home);
    burndown.resize(600, 240);
    burndown.show();
    // The chart needs its real size before the test asks for positions in the plot, and the mouse
    // events need a window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&burndown));
    Homes::Delivery::BurndownChart *chart = burndown.chart();
    QVERIFY(chart);
    // The ideal falls evenly from 40 to 0 over the nine steps between ten days, so day 4 gives 40
    // × 5/9 = 22.2, shown as 22. The 28 is the 40 points less the 12 of the done story, and the
    // days left are 9 − 4 = 5.
    QCOMPARE(chart->accessibleName(), QStringLiteral("Burndown: 28 of 40 points remain with 5 days left; ideal is 22."));
    QCOMPARE(chart->todayLabel(), QStringLiteral("28 left"));

    const Homes::Delivery::Plot plot = chart->plot();
    // Only the x position picks the day, so one height in the middle of the plot serves all the
    // moves.
    const int y = int(plot.area().center().y());
    QTest::mouseMove(chart, QPoint(int(plot.x(1)), y));
    QCOMPARE(chart->hover(), 1);
    // Day 1 takes its remaining points from the second recorded share, 40 − 8 = 32. The ideal is
    // 40 × 8/9 = 35.6, rounded to 36.
    QCOMPARE(chart->card(), (QStringList{"d1", "Remaining 32", "Ideal 36"}));
    QTest::mouseMove(chart, QPoint(int(plot.x(3)), y));
    // Day 3 is past but has no recorded share. The line stays on the card without a figure, so the
    // gap is not mistaken for zero points left. The ideal, 40 × 6/9 = 26.7, needs no record.
    QCOMPARE(chart->card(), (QStringList{"d3", "Remaining", "Ideal 27"}));
    QTest::mouseMove(chart, QPoint(int(plot.x(4)), y));
    // Today's figure comes from the stories as they stand and not from the recorded shares, so it
    // is there although only two days were recorded.
    QCOMPARE(chart->card(), (QStringList{"Today \u00b7 d4", "Remaining 28", "Ideal 22"}));
    QTest::mouseMove(chart, QPoint(int(plot.x(8)), y));
    // A day ahead has no remaining figure at all, only the ideal: 40 × 1/9 = 4.4, shown as 4.
    QCOMPARE(chart->card(), (QStringList{"d8", "Not reached yet", "Ideal 4"}));
    // The last pixel column lies beyond the final day's point. The hover has to settle on index 9,
    // the last of ten days, and not run past the end; the move to x 0 checks the same at the
    // start.
    QTest::mouseMove(chart, QPoint(chart->width() - 1, y));
    QCOMPARE(chart->hover(), 9);
    QTest::mouseMove(chart, QPoint(0, y));
    QCOMPARE(chart->hover(), 0);
    // The event is sent by hand, so the hover is cleared at once and without the pointer having to
    // go anywhere.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chart, &leave);
    // No day under the pointer is an empty optional, because 0 is a real day.
    QCOMPARE(chart->hover(), std::nullopt);
    QVERIFY(chart->card().isEmpty());
}

void TestDeliveryPanels::burndownNeedsTwoDays()
{
    Store store;
    const Homes::Context home = context(*store.model);
    Homes::Delivery::BurndownPanel burndown(home);
    // With no sprint in the store there is nothing to plot, and chart() must say so with null.
    QVERIFY(!burndown.chart());
    QVERIFY(burndown.isHidden());

    store.sprint(1, 1, 0);
    // The refresh is made by hand because the test expects no chart. Without it the check could
    // pass merely because the panel had not yet looked at the new sprint.
    burndown.refresh();
    QVERIFY(!burndown.chart());
    store.sprint(1, 2, 0);
    // No refresh() here: the panel has to notice the change of the model itself, and it may do so
    // on a later turn, hence the retrying check.
    QTRY_VERIFY(burndown.chart());
}

void TestDeliveryPanels::velocityShowsOnceASprintClosed()
{
    Store store;
    // The sprint is closed and has 9 points committed, but no completed figure. Being closed is
    // not enough: without that figure there is no velocity to show.
    store.fact("sprints", QJsonArray{sprintRecord(1, "closed", 9)});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::TrendsPanel trends(home);
    QVERIFY(!trends.content());

    store.fact("sprints", QJsonArray{sprintRecord(1, "closed", 9, 7)});
    QTRY_VERIFY(trends.content());
    const auto *panel = qobject_cast<Homes::Panel *>(trends.content());
    QVERIFY(panel);
    // With one sprint the average is its own 7 points, and the text says "last 1", so the reader
    // sees how thin the basis is. The 9 is the commitment.
    QVERIFY(texts(panel).contains(QStringLiteral("7 points a sprint over the last 1 \u00b7 last sprint 7 of 9")));
    QStringList legend;
    for (const Homes::Delivery::LegendEntry *entry : panel->findChildren<Homes::Delivery::LegendEntry *>())
        legend.append(entry->text());
    QCOMPARE(legend, (QStringList{"Completed", "Committed", "Average of the last 1 \u00b7 7 pts"}));
    // The list is shared with the tests that ran before, so their calls have to go before the
    // exact comparison below.
    m_home.nav.calls.clear();
    QTest::mouseClick(panel->findChild<LinkButton *>(), Qt::LeftButton);
    QCOMPARE(m_home.nav.calls, QStringList{"show sprints"});
}

void TestDeliveryPanels::velocityHoverAndTooltip()
{
    using Homes::VelocityItem;
    // The chart is given its items and average directly, without a store. Each item has the
    // committed points, the completed points and whether the sprint is still running. The average
    // of 11 is that of the two finished sprints, (10 + 12) / 2, and the chart takes it as given.
    Homes::Delivery::VelocityChart chart(m_home.theme(),
                                         {{"S3", 12, 10, false}, {"S4", 13, 12, false}, {"S5", 13, 8, true}}, 11.0);
    QCOMPARE(chart.accessibleName(),
             QStringLiteral("Velocity: S3 10 of 12 points, S4 12 of 13 points, S5 8 of 13 points; average 11."));
    chart.resize(400, 176);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const QRectF area = chart.plot().area();
    const int y = int(area.center().y());
    // The left edge of the widget still counts as the first sprint, so there is no dead strip
    // beside the bars.
    QTest::mouseMove(&chart, QPoint(0, y));
    QCOMPARE(chart.hover(), 0);
    QCOMPARE(chart.tooltip(), QStringLiteral("S3 \u00b7 10 of 12 points"));
    QTest::mouseMove(&chart, QPoint(int(area.right()) - 2, y));
    // Only the running sprint gets "so far", since its 8 points can still grow.
    QCOMPARE(chart.tooltip(), QStringLiteral("S5 \u00b7 8 of 13 points so far"));
    QCOMPARE(chart.barWidth(), 40.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&chart, &leave);
    QVERIFY(chart.tooltip().isEmpty());
}

void TestDeliveryPanels::statusBarSplitsTheBoardStatuses()
{
    // "waiting" is not one of the five board statuses. Its 5 stories must show neither in the
    // widths nor in the counts, which leaves 2 + 1 + 3 = 6.
    const Homes::Delivery::StatusBar bar(m_home.theme(), {{"ready", 2}, {"blocked", 1}, {"done", 3}, {"waiting", 5}});
    // Two gaps between three segments take 4 of the 304 pixels. The other 300 are shared by count:
    // 2/6 is 100, 1/6 is 50 and 3/6 is 150. A status with no story gets no segment, so it costs no
    // gap either.
    QCOMPARE(bar.segments(304), (QList<double>{100, 50, 150}));
    // Unlike the segments, the summary and the legend name all five statuses in board order, zeros
    // included.
    QCOMPARE(bar.summary(), QStringLiteral("Ready 2, In progress 0, Blocked 1, In review 0, Done 3"));
    QCOMPARE(texts(&bar), (QStringList{"Ready", "2", "In progress", "0", "Blocked", "1", "In review", "0", "Done", "3"}));
    // With no stories the total is zero, and the bar has to return no segments instead of dividing
    // by it.
    QVERIFY(Homes::Delivery::StatusBar(m_home.theme(), {}).segments(300).isEmpty());
}

void TestDeliveryPanels::boardListsWhatNeedsAttention()
{
    Store store;
    // The four stories try the cases apart. K-1 is blocked and has a note of a change, and the
    // change wins over "Blocked". K-2 and K-4 are listed for their status alone. K-3 is ready with
    // an ordinary note and must be left out.
    store.sprint(2, 10, 1)
        .story({"K-1", "blocked", 3, 2, QStringLiteral("Changed scope")})
        .story({"K-2", "in_review", 2, 2})
        .story({"K-3", "ready", 1, 2, QStringLiteral("Fine")})
        .story({"K-4", "blocked", 1, 2});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::BoardSummary board(home);
    // Rows are built only for a panel that is shown, so without this the list of marks would be
    // empty.
    board.show();
    // The count covers the whole sprint, K-3 included, and not just the three rows listed below
    // it.
    QVERIFY(texts(board.content()).contains(QStringLiteral("4 stories")));
    QStringList marks;
    // The mark is the last text of a row and the key the first; boardBuildsTheRowsNearTheView
    // reads the key that way.
    for (const Homes::StoryLink *line : board.content()->findChildren<Homes::StoryLink *>())
        marks.append(texts(line).last());
    QCOMPARE(marks, (QStringList{"Changed", "In review", "Blocked"}));
}

void TestDeliveryPanels::boardBuildsTheRowsNearTheView()
{
    Store store;
    store.sprint(2, 10, 1);
    // Odd numbers are blocked and even ones in review, so all 80 stories need attention and get a
    // row, in a view with room for only a few.
    for (int i = 1; i <= 80; ++i)
        store.story({QStringLiteral("K-%1").arg(i), i % 2 ? "blocked" : "in_review", 1, 2});
    const Homes::Context home = context(*store.model);
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    // The panel is given the width of the view and grows to the height it asks for, which is what
    // makes the area scroll.
    area.setWidgetResizable(true);
    auto *board = new Homes::Delivery::BoardSummary(home);
    // The scroll area takes ownership of the board. It is declared after the store and the
    // context, so both outlive it.
    area.setWidget(board);
    area.resize(700, 300);
    area.show();
    // The rows are looked up anew on each call, because scrolling makes and removes them.
    const auto keys = [&] {
        QStringList result;
        for (const Homes::StoryLink *line : board->findChildren<Homes::StoryLink *>())
            result.append(texts(line).first());
        return result;
    };
    QTRY_VERIFY(keys().contains(QStringLiteral("K-1")));
    // The bound is loose on purpose. It has to be well under 80 to show that most rows are not
    // built, without fixing how many the panel prepares around the view.
    QVERIFY(keys().size() < 30);
    // The rows not built take their room: the last comes into view at the end.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QTRY_VERIFY(keys().contains(QStringLiteral("K-80")));
}

void TestDeliveryPanels::nextSprintCapacity_data()
{
    QTest::addColumn<qint64>("completed");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Color::Token>("tone");
    // The difference is taken from what the last sprint completed: 24 − 20 = 4 too many, in amber.
    // Below the usual, 20 − 18 = 2 are free and the tone stays muted.
    QTest::newRow("over") << qint64(20) << qint64(24) << "4 points more than the usual 20" << Color::Token::stAmber;
    QTest::newRow("room") << qint64(20) << qint64(18) << "Room for about 2 more points at the usual 20" << Color::Token::muted;
    // A completed value of −1 means that the test adds no closed sprint at all. Zero could not
    // stand for that, as a sprint may close with nothing done.
    QTest::newRow("nothing closed yet") << qint64(-1) << qint64(18) << "Capacity shows once a sprint has closed."
                                        << Color::Token::muted;
}

void TestDeliveryPanels::nextSprintCapacity()
{
    QFETCH(qint64, points);
    QFETCH(QString, message);
    QFETCH(Color::Token, tone);
    QFETCH(qint64, completed);
    Store store;
    // The planned sprint has no committed or completed points. Its load has to come from the story
    // placed in it below.
    QJsonArray sprints{sprintRecord(2, "planned", std::nullopt, std::nullopt, "Checkout")};
    // The closed sprint commits 22 and completes 20. The expected texts say 20, so a panel that
    // took the commitment as the usual pace would fail here.
    if (completed >= 0)
        sprints.prepend(sprintRecord(1, "closed", 22, completed));
    store.fact("sprints", sprints).story({"K-1", "ready", points, 2});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::NextSprint next(home);
    const QStringList shown = texts(next.content());
    // On failure all the texts found are printed, which shows at once whether the line is missing
    // or only worded otherwise.
    QVERIFY2(shown.contains(QStringLiteral("Sprint 2 \u00b7 Mar 16 to Mar 27")), qPrintable(shown.join(u'|')));
    QVERIFY(shown.contains(QStringLiteral("Checkout")));
    QVERIFY(shown.contains(QStringLiteral("points in 1 story")));
    QVERIFY2(shown.contains(message), qPrintable(shown.join(u'|')));
    // The colour sits on the widget and not in the text, so the line is looked up again by its
    // name to read its token.
    if (const Homes::Text *capacity = next.content()->findChild<Homes::Text *>(QStringLiteral("capacity")))
        QCOMPARE(capacity->token(), tone);
}

void TestDeliveryPanels::nextSprintInvitesPlanners_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<bool>("invited");
    QTest::newRow("product owner") << QList<Role>{Role::po} << true;
    // One planning role among several is enough: the developer role alone gets no invitation, and
    // together with tech lead it does.
    QTest::newRow("tech lead") << QList<Role>{Role::developer, Role::techLead} << true;
    QTest::newRow("developer") << QList<Role>{Role::developer} << false;
}

void TestDeliveryPanels::nextSprintInvitesPlanners()
{
    QFETCH(QList<Role>, roles);
    QFETCH(bool, invited);
    // These are the roles of the signed-in member in the store's project, which decide whether the
    // link is offered.
    Store store(roles);
    const Homes::Context home = context(*store.model);
    Homes::Delivery::NextSprint next(home);
    // The explanation is the same for every role. Only the link depends on who looks.
    QVERIFY(texts(next.content()).contains(QStringLiteral("Nothing planned after this sprint. Plan the next one to see what fits.")));
    const LinkButton *link = next.content()->findChild<LinkButton *>();
    QCOMPARE(link != nullptr, invited);
}

void TestDeliveryPanels::shippedReleases_data()
{
    QTest::addColumn<QList<ReleaseRow>>("shipped");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("linked");
    // The newest release comes first, and the panel keeps the order it is given. Release 4 has 8
    // points but none counted as done, and release 3 has neither stories nor points; both are edge
    // cases for the figures compared in shippedReleases.
    const QList<ReleaseRow> five{shippedRelease("5", 1, 8, 3), shippedRelease("4", 1, 8, 0), shippedRelease("3", 0, 0, 0),
                                shippedRelease("2", 2, 5, 5), shippedRelease("1", 2, 5, 5)};
    QTest::newRow("one") << five.mid(0, 1) << QStringList{"5"} << "1 release" << false;
    QTest::newRow("four") << five.mid(0, 4) << QStringList{"5", "4", "3", "2"} << "4 releases" << false;
    // Four names are listed at most. The fifth release still counts in the hint, and it brings the
    // link to the roadmap, the only way to it from here.
    QTest::newRow("five") << five << QStringList{"5", "4", "3", "2"} << "5 releases" << true;
    // Two releases whose names differ only in case are two releases. A lookup that ignores case
    // would merge them into one row.
    QTest::newRow("names differing in case")
        << QList<ReleaseRow>{shippedRelease("Beta", 1, 1, 1), shippedRelease("beta", 1, 1, 1)}
        << QStringList{"Beta", "beta"} << "2 releases" << false;
}

void TestDeliveryPanels::shippedReleases()
{
    QFETCH(QList<ReleaseRow>, shipped);
    QFETCH(QStringList, names);
    QFETCH(QString, hint);
    QFETCH(bool, linked);
    Store store;
    const Homes::Context home = context(*store.model);
    Homes::Delivery::ShippedPanel panel(home);
    // An empty list has to leave no content behind, not a panel with a title and nothing under it.
    panel.setShipped({});
    QVERIFY(panel.isHidden());
    QVERIFY(!panel.content());

    panel.setShipped(shipped);
    QStringList shownNames;
    for (const Homes::Text *name : panel.content()->findChildren<Homes::Text *>(QStringLiteral("name")))
        shownNames.append(name->text());
    QCOMPARE(shownNames, names);
    QVERIFY(texts(panel.content()).contains(hint));
    LinkButton *link = panel.content()->findChild<LinkButton *>();
    QCOMPARE(link != nullptr, linked);
    // Only the row with five releases has a link to click; in the others it is null.
    if (shipped.size() == 5) {
        QStringList counts;
        for (const Homes::Text *count : panel.content()->findChildren<Homes::Text *>(QStringLiteral("count")))
            counts.append(count->text());
        // Release 5 shows its 3 done points and not the 8 planned. Release 4 has 0 done, so the
        // planned 8 stand in. Release 3 keeps its zeros, and "1 story" is singular.
        QCOMPARE(counts, (QStringList{"1 story \u00b7 3 pts", "1 story \u00b7 8 pts", "0 stories \u00b7 0 pts", "2 stories \u00b7 5 pts"}));
        m_home.nav.calls.clear();
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(m_home.nav.calls, QStringList{"show roadmap"});
    }
}

void TestDeliveryPanels::epicsHintAndRows_data()
{
    QTest::addColumn<bool>("hideDone");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("keys");
    // With no points on the stories the share is counted by story: 2 done of 3 is 67%. The epics
    // sort by number, so E-2 comes before E-10, which plain text order would turn round.
    QTest::newRow("every epic") << false << "3 epics \u00b7 3 stories \u00b7 67% done" << QStringList{"E-1", "E-2", "E-10"};
    // Hiding the finished epics changes the rows but not the totals: 3 stories and 67% still cover
    // E-1. E-10 has no stories, and an empty epic counts as open.
    QTest::newRow("open ones") << true << "2 epics open \u00b7 1 finished \u00b7 3 stories \u00b7 67% done"
                               << QStringList{"E-2", "E-10"};
}

void TestDeliveryPanels::epicsHintAndRows()
{
    QFETCH(bool, hideDone);
    QFETCH(QString, hint);
    QFETCH(QStringList, keys);
    // E-1 is finished; E-2 has one story open; E-10 has none. Stories carry no points.
    Store store;
    // Added in the reverse of the expected order, so the sorted result cannot come from the order
    // of insertion.
    store.epic("E-10").epic("E-2").epic("E-1");
    S done{"K-1", "done"};
    S second{"K-2", "done"};
    S open{"K-3", "in_progress"};
    store.story(done).story(second).story(open);
    // The ids are the lower-case form of the story keys. Only the first pair names its type; the
    // others follow it.
    for (const auto &[id, epic] : {std::pair{"k-1", "E-1"}, {"k-2", "E-2"}, {"k-3", "E-2"}}) {
        // The epic is set on the files afterwards, through the model's own way of changing them.
        store.model->changeFiles({id}, [&](ProjectModel::Files &files) { files[id].story->epic = epic; });
    }
    const Homes::Context home = context(*store.model);
    Homes::Delivery::Epics epics(home);
    // Outside a scroll area, the rows are built once the panel shows.
    epics.show();
    epics.setHideDone(hideDone);
    // A new list shows, and builds its rows, on the next turn.
    QCoreApplication::processEvents();
    const QStringList shown = texts(epics.content());
    QVERIFY2(shown.contains(hint), qPrintable(shown.join(u'|')));
    QStringList shownKeys;
    for (const Homes::Delivery::EpicLine *line : epics.content()->findChildren<Homes::Delivery::EpicLine *>())
        shownKeys.append(texts(line).first());
    QCOMPARE(shownKeys, keys);
    // E-10, without any story, must give 0/0 and not fail on the division. E-2 has one of its two
    // stories done.
    QVERIFY(shown.contains(QStringLiteral("0/0 stories")));
    QVERIFY(shown.contains(QStringLiteral("1/2 stories")));
}

void TestDeliveryPanels::epicsBuildTheRowsNearTheView()
{
    Store store;
    for (int i = 1; i <= 60; ++i)
        store.epic(QStringLiteral("E-%1").arg(i));
    // The story belongs to no epic, yet it counts in the panel's hint. That makes it a handle for
    // changing the panel later without touching a row.
    store.story({"K-1", "done"});
    const Homes::Context home = context(*store.model);
    // Built whole outside a scroll area once shown: every row, and the height they take.
    Homes::Delivery::Epics whole(home);
    // This second panel stays outside a scroll area and serves as the measure: it has all 60 rows,
    // so its height is what the other one has to reserve.
    whole.show();
    QCOMPARE(whole.findChildren<Homes::Delivery::EpicLine *>().size(), 60);

    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    auto *epics = new Homes::Delivery::Epics(home);
    area.setWidget(epics);
    area.resize(700, 300);
    area.show();
    const auto keys = [&] {
        QStringList result;
        for (const Homes::Delivery::EpicLine *line : epics->findChildren<Homes::Delivery::EpicLine *>())
            result.append(texts(line).first());
        return result;
    };
    QTRY_VERIFY(keys().contains(QStringLiteral("E-1")));
    // Read at the width the panel has inside the area, since the rows may wrap differently at
    // another. The figure is kept, so it still holds after the change below.
    const int height = whole.heightForWidth(epics->width());
    QCOMPARE(epics->height(), height);
    // Made again inside the scroll area, only the rows near the view are built; the
    // others take the room they will take.
    store.model->changeFiles({"k-1"}, [](ProjectModel::Files &files) { files["k-1"].story->status = "blocked"; });
    // The changed hint, from the story going from done to blocked, proves that the panel was made
    // again. Counting rows before that could still see the old ones.
    QTRY_VERIFY(texts(epics).contains(QStringLiteral("60 epics \u00b7 1 story \u00b7 0% done")));
    QTRY_VERIFY(keys().size() < 30);
    QVERIFY(keys().contains(QStringLiteral("E-1")));
    // With under 30 of 60 rows built the height is the same as with all of them. Were it to change
    // as rows come and go, the scroll bar would jump under the reader.
    QCOMPARE(epics->height(), height);
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QTRY_VERIFY(keys().contains(QStringLiteral("E-60")));
}

void TestDeliveryPanels::epicLineDropsItsBarWhenNarrow()
{
    auto *end = new Homes::Text(m_home.theme(), QFont(), Color::Token::muted, QStringLiteral("1/2 stories"));
    // A fixed width, so the sum below does not depend on the font.
    end->setFixedWidth(80);
    Homes::Delivery::EpicLine line(new QWidget, 64, new QWidget, new Homes::Delivery::PercentBar(m_home.theme(), 140), 128, end);
    // The sum is 428: 64 for the first widget, 120 kept for the second, 128 for the bar and 80 for
    // the end text, with three gaps of 12. The 120 is not passed in; it is the line's own minimum.
    QCOMPARE(line.wideWidth(), 64 + 12 + 120 + 12 + 128 + 12 + 80);
    line.resize(line.wideWidth(), 30);
    line.show();
    QVERIFY(line.showsBar());
    // One pixel under that width, at 427, the bar has to go, so the limit itself still counts as
    // wide.
    line.resize(line.wideWidth() - 1, 30);
    QVERIFY(!line.showsBar());
    // The figure is not cut to 100. It can be read although the line has just dropped the bar,
    // because texts() looks only at the text's own hidden flag.
    QCOMPARE(texts(line.findChild<Homes::Delivery::PercentBar *>()), QStringList{"140%"});
}

void TestDeliveryPanels::docTiles_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QList<V>>("versions");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("status");
    const V draft{QStringLiteral("draft")};
    const V approved{QStringLiteral("approved")};
    QTest::newRow("empty") << "prd" << QList<V>{} << "\u2014" << "Empty \u00b7 Vantoly can draft it";
    // Two versions but none approved is still a first draft; the number alone does not make it a
    // revision.
    QTest::newRow("first draft") << "prd" << QList<V>{draft, draft} << "v2" << "First draft \u00b7 waiting on the PO";
    QTest::newRow("approved today") << "brief" << QList<V>{approved} << "v1" << "Approved Today";
    // The arrow leads from the last approved version, the second, to the draft after it. Who has
    // to approve depends on the document's role: the PO for a PRD, the PO or the designer here.
    QTest::newRow("revising") << "ux" << QList<V>{approved, approved, draft} << "v2 \u2192 v3"
                                                 << "Draft \u00b7 waiting on the PO or designer";
}

void TestDeliveryPanels::docTiles()
{
    QFETCH(QString, role);
    QFETCH(QList<V>, versions);
    QFETCH(QString, version);
    QFETCH(QString, status);
    // No approver's profile is loaded here: the tiles name the approving role.
    Store store;
    // The role doubles as the file's id, which is why the click below is expected to open the
    // role's name.
    store.file(role, role + ".md", role, QStringLiteral("markdown"), versions);
    const Homes::Context home = context(*store.model);
    const FileRow doc = store.model->files().value(role);
    // The tile comes without a parent, so the test owns it and has to delete it.
    std::unique_ptr<PaintedButton> tile(Homes::Delivery::DocumentTiles::tile(home, doc));
    QCOMPARE(textNamed(tile.get(), QStringLiteral("version")), version);
    QCOMPARE(textNamed(tile.get(), QStringLiteral("status")), status);
    m_home.nav.calls.clear();
    tile->click();
    QCOMPARE(m_home.nav.calls, QStringList{"open " + role});
}

void TestDeliveryPanels::docsFoldOnceUnderWay()
{
    Store store;
    // Research is a document with a role but not one of the living docs, so even approved it
    // leaves the panel in its empty state.
    store.file("research", "research.md", "research", "markdown", {V{"approved"}});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::Docs docs(home);
    QVERIFY(texts(docs.content()).contains(QStringLiteral("No living docs yet. Add a brief to docs/ to start the chain.")));
    // With folding on, a panel without living docs hides altogether, where it otherwise invites
    // the reader to add a brief.
    docs.setFold(true);
    QVERIFY(docs.isHidden());

    store.file("brief", "brief.md", "brief", "markdown", {V{"approved"}})
        .file("prd", "prd.md", "prd", "markdown", {V{"approved"}, V{"draft"}})
        .file("ux", "ux.md", "ux", "markdown", {V{"draft"}});
    QTRY_VERIFY(docs.content());
    // The PRD counts although it has an approved version, because its latest is a draft; with the
    // UX document that makes two.
    QCOMPARE(textNamed(docs.content(), QStringLiteral("summary")), QStringLiteral("2 drafts waiting"));
    // Folded, the tiles are not just hidden but not built.
    QVERIFY(!docs.content()->findChild<Homes::Delivery::DocumentTiles *>());
    docs.toggle();
    QVERIFY(docs.isOpen());
    // One tile each for brief, PRD and UX. The research file gets none.
    QCOMPARE(docs.content()->findChild<Homes::Delivery::DocumentTiles *>()->findChildren<PaintedButton *>().size(), 3);

    // The same ids replace the earlier files, so there are still three documents, now with
    // approved versions only.
    store.file("prd", "prd.md", "prd", "markdown", {V{"approved"}}).file("ux", "ux.md", "ux", "markdown", {V{"approved"}});
    QTRY_COMPARE(textNamed(docs.content(), QStringLiteral("summary")), QStringLiteral("3 docs, all approved"));
    // The new data remakes the content, but whether the card is open belongs to the panel and has
    // to survive that.
    QVERIFY(docs.isOpen());
}

void TestDeliveryPanels::docsCardUnfoldsAndFoldsInMotion()
{
    Store store;
    store.file("brief", "brief.md", "brief", "markdown", {V{"approved"}})
        .file("prd", "prd.md", "prd", "markdown", {V{"draft"}})
        .file("ux", "ux.md", "ux", "markdown", {V{"approved"}});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::Docs docs(home);
    docs.setFold(true);
    docs.resize(700, 400);
    docs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&docs));
    // A layout without height for width answers with a negative number, and then the size hint
    // gives the height. The 700 matches the width the panel was given.
    const auto height = [&] {
        const int fitting = docs.content()->heightForWidth(700);
        return fitting < 0 ? docs.content()->sizeHint().height() : fitting;
    };
    const int folded = height();

    // The tiles grow out of the header, then stand whole.
    docs.toggle();
    QVERIFY(docs.isOpen());
    QVERIFY(docs.content()->findChild<Homes::Delivery::DocumentTiles *>());
    // Right after the toggle the tiles exist but take no room yet. A card that opened with a jump
    // would already be taller here.
    QCOMPARE(height(), folded);
    QTRY_VERIFY(height() > folded);
    QTRY_VERIFY(!docs.isMoving());
    const int open = height();
    // The margin of 60 makes sure that real tiles stand there, not just a few pixels of spacing.
    QVERIFY(open > folded + 60);

    // Folding, the tiles stay while they shrink back into the header, then go.
    docs.toggle();
    QVERIFY(!docs.isOpen());
    // The accessible state changes with the toggle and does not wait for the motion to end. The
    // first button of the content is the header that folds the card.
    QVERIFY(!QAccessible::queryAccessibleInterface(docs.content()->findChild<PaintedButton *>())->state().checked);
    QVERIFY(docs.content()->findChild<Homes::Delivery::DocumentTiles *>());
    // The motion starts from the full height, just as opening starts from the folded one.
    QCOMPARE(height(), open);
    // The tiles are taken away only once the shrinking is over. Removed earlier, they would vanish
    // while the card was still tall.
    QTRY_VERIFY(!docs.content()->findChild<Homes::Delivery::DocumentTiles *>());
    QCOMPARE(height(), folded);

    // Hidden, the card opens at once.
    docs.hide();
    docs.toggle();
    QVERIFY(!docs.isMoving());
    QCOMPARE(height(), open);
    docs.show();
    m_home.grab(docs, QStringLiteral("docs-open"), {900, 1320});
}

void TestDeliveryPanels::ringKeepsItsFigureInsideTheTrack_data()
{
    QTest::addColumn<int>("pct");
    QTest::newRow("0") << 0;
    QTest::newRow("42") << 42;
    QTest::newRow("100") << 100;
    // Values over 100 stay as they are. They bring the wider figures, which are the likeliest to
    // run into the track.
    QTest::newRow("250") << 250;
    QTest::newRow("1000") << 1000;
}

void TestDeliveryPanels::ringKeepsItsFigureInsideTheTrack()
{
    QFETCH(int, pct);
    // Dark, the arc is lime (blue 0x3F) and the track near black, the figure white and its
    // unit grey. The stroke lies 31 to 38 from the centre: from 29.5 out, no figure shows.
    m_home.theme().setSetting(QStringLiteral("dark"));
    // The theme is shared with the other tests, and a failing check returns from this function
    // early. The guard puts the light setting back in both cases.
    const auto light = qScopeGuard([this] { m_home.theme().setSetting(QStringLiteral("light")); });
    Homes::Delivery::PercentRing ring(m_home.theme());
    ring.setPct(pct);
    // Assistive tools get the true number, even 1000%, not one cut to the full ring.
    QCOMPARE(ring.accessibleName(), QStringLiteral("%1% done").arg(pct));
    QImage image(ring.size(), QImage::Format_ARGB32);
    // A black ground has no blue, so pixels the ring leaves unpainted pass the check below.
    image.fill(Qt::black);
    ring.render(&image);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Measures from the centre of each pixel to the middle of the ring at 46, 46; hence
            // the added half.
            const qreal r = std::hypot(x + 0.5 - 46, y + 0.5 - 46);
            // The limit 0x50 lies just above the arc's 0x3F. The lime arc passes, while white or
            // grey from the figure has much more blue and fails with the pixel's position.
            if (r > 29.5 && r < 37.5)
                QVERIFY2(qBlue(image.pixel(x, y)) < 0x50, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    }
    // The figure itself is there, white, in the middle.
    qint64 white = 0;
    for (int y = 30; y < 62; ++y) {
        for (int x = 15; x < 77; ++x)
            white += qBlue(image.pixel(x, y)) > 0xC0 ? 1 : 0;
    }
    // Without this count a ring that drew no figure at all would pass the loop above.
    QVERIFY(white > 40);
}

void TestDeliveryPanels::changeRequests()
{
    Store store;
    const Homes::Context home = context(*store.model);
    Homes::Delivery::ChangeRequests requests(home);
    requests.show();
    // No hint beside the title, and no rows.
    QCOMPARE(texts(requests.content()),
             (QStringList{"Change requests",
                          "None yet. When someone asks for a change in chat, Vantoly opens one here and drafts every doc it touches."}));

    store.file("cr9", "cr9.md", "change", "markdown", {V{"approved", "# CR-9 · Export · Sales"}})
        .file("cr10", "cr10.md", "change", "markdown", {V{"approved", "# CR-10 · %1 stays"}, V{"draft", "# CR-10 · %1 stays"}})
        .fact("crMeta", QJsonObject{{"cr9", QJsonObject{{"impact", "2 stories"}, {"from", "Clara"}}}});
    QTRY_VERIFY(texts(requests.content()).contains(QStringLiteral("2 total")));
    // The rows of a new list are built on the next turn, after the hint has changed.
    QCoreApplication::processEvents();
    QStringList rows;
    for (const PaintedButton *row : requests.content()->findChildren<PaintedButton *>()) {
        // Rows are named after their file's id. Other buttons in the panel have no name and are
        // skipped.
        if (!row->objectName().isEmpty())
            rows.append(QStringList{textNamed(row, "key"), textNamed(row, "title"), textNamed(row, "detail"), textNamed(row, "state")}.join(u'|'));
    }
    // CR-10 comes before CR-9 although it was added second. Its draft after an approved version
    // makes it "Draft" again, and without an entry in crMeta its detail falls back to the date.
    // CR-9 takes its detail from there, and the third part of its heading is left out.
    QCOMPARE(rows, (QStringList{"CR-10|%1 stays|Updated Today|Draft", "CR-9|Export|2 stories \u00b7 from Clara|Implemented"}));
    m_home.nav.calls.clear();
    requests.content()->findChild<PaintedButton *>(QStringLiteral("cr9"))->click();
    QCOMPARE(m_home.nav.calls, QStringList{"open cr9"});
}

void TestDeliveryPanels::phaseTrackerStripOrSteps()
{
    Store store;
    store.story({"K-1", "in_progress"});
    store.file("brief", "brief.md", "brief", "markdown", {V{"approved"}});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::PhaseTracker tracker(home);
    WidthSwitch *strip = tracker.strip();
    QVERIFY(strip);
    QCOMPARE(tracker.content()->accessibleName(), QStringLiteral("Phases"));
    // The strip needs 600 pixels: at exactly that width it is wide, at 599 it turns into steps.
    // The greater height of the second size must not matter.
    strip->resize(600, 200);
    QVERIFY(strip->showsWide());
    strip->resize(599, 400);
    QVERIFY(!strip->showsWide());

    // Idea opens the brief, Build the backlog; Release has no target and takes no clicks.
    const QList<PaintedButton *> steps = strip->narrow()->findChildren<PaintedButton *>();
    // The steps follow the order of the phases, so the indices below are positions in it: 0 is
    // Idea, 3 is Build and 5 is Release.
    QCOMPARE(steps.size(), 6);
    m_home.nav.calls.clear();
    steps[0]->click();
    steps[3]->click();
    QCOMPARE(m_home.nav.calls, (QStringList{"open brief", "show backlog"}));
    QVERIFY(!steps[5]->isEnabled());
}

void TestDeliveryPanels::riskRegisterOrder()
{
    Store store({Role::po});
    Project project;
    // The project gets its own members, two of them project managers, while the viewer u1 is a
    // product owner who can only read the owners.
    project.members = {Member{"u1", {Role::po}, false}, Member{"u2", {Role::developer}, false}, Member{"u3", {Role::pm}, false},
                       Member{"u4", {Role::pm}, false}};
    // The store's model is replaced before any record goes in and before the context is made, as
    // both would otherwise refer to the old one.
    store.model = std::make_unique<ProjectModel>(TestSupport::offlineClient(), project, "u1", "ada", "Ada Lovelace");
    store.story({"ABC-12-sign-in"})
        .record("risk", "r1", {{"id", "r1"}, {"title", "b"}, {"severity", "high"}, {"source", "team"}, {"owner", "Pia Stone"}})
        .record("risk", "r2", {{"id", "r2"}, {"title", "a"}, {"severity", "high"}, {"source", "AI"}, {"storyId", "abc-12-sign-in"}, {"review", ""}})
        .record("risk", "r3", {{"id", "r3"}, {"title", "m"}, {"severity", "medium"}, {"source", "ai"}, {"owner", ""}, {"storyId", "gone"}})
        .record("risk", "r4", {{"id", "r4"}, {"title", "Z"}, {"severity", "High"}, {"source", "team"}})
        .record("risk", "r5", {{"id", "r5"}, {"title", "y"}, {"severity", "low"}, {"source", "team"}, {"mitigation", "Watch it"}});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::RiskRegister register_(home);
    register_.resize(900, 600);
    register_.show();
    // The project manager's profile is not loaded: no hint.
    QCOMPARE(qobject_cast<Homes::Panel *>(register_.content())->findChildren<Homes::Text *>().value(1)->text(), QStringLiteral("Severity"));
    WidthSwitch *layouts = register_.layouts();
    QVERIFY(layouts);
    QWidget *table = layouts->wide();
    QStringList owners;
    for (const Homes::Delivery::RiskOwner *owner : table->findChildren<Homes::Delivery::RiskOwner *>())
        owners.append(textNamed(owner, "owner"));
    // a before b, then medium, then "High" and low by title.
    QCOMPARE(owners, (QStringList{"Unassigned", "Pia Stone", "Unassigned", "Unassigned", "Unassigned"}));
    // r2 and r3 name their source as "AI" and "ai", and exactly one badge appears: the spelling
    // counts, as it does for the severity "High".
    QCOMPARE(table->findChildren<Homes::Delivery::SpottedBadge *>().size(), 1);
    const QList<LinkButton *> keys = table->findChildren<LinkButton *>();
    // r2 names a story that exists and gets a link. r3 names "gone", which is no file in the
    // store, and gets none.
    QCOMPARE(keys.size(), 1);
    // The link shows only the key at the start of the file's name, while the click opens the file
    // by its full id.
    QCOMPARE(keys.first()->text(), QStringLiteral("ABC-12"));
    m_home.nav.calls.clear();
    keys.first()->click();
    QCOMPARE(m_home.nav.calls, QStringList{"open abc-12-sign-in"});
    QStringList reviews;
    for (const Homes::Text *review : table->findChildren<Homes::Text *>(QStringLiteral("review")))
        reviews.append(review->text());
    // r2, in the first row, has a review that is present but empty, and it shows as empty. The
    // dash is for risks that have no review at all.
    QCOMPARE(reviews, (QStringList{"", "\u2014", "\u2014", "\u2014", "\u2014"}));
    QVERIFY(texts(table).contains(QStringLiteral("Watch it")));
    QVERIFY(texts(table).contains(QStringLiteral("No mitigation yet")));
}

void TestDeliveryPanels::riskRegisterTableOrList()
{
    Store store({Role::po});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::RiskRegister register_(home);
    QVERIFY(texts(register_.content())
                .contains(QStringLiteral("No risks logged yet. Tell Vantoly in the chat about one, or ask it what could go wrong.")));

    store.record("risk", "r1", {{"id", "r1"}, {"title", "Outage"}, {"severity", "high"}, {"source", "ai"}, {"review", "Mar 20"}});
    QTRY_VERIFY(register_.layouts());
    register_.show();
    WidthSwitch *layouts = register_.layouts();
    // The switch is resized directly, so its limit can be tried to the pixel: 620 is a table, 619
    // a list.
    layouts->resize(620, 300);
    QVERIFY(layouts->showsWide());
    QVERIFY(!layouts->wide()->isHidden());
    layouts->resize(619, 300);
    QVERIFY(!layouts->showsWide());
    QVERIFY(layouts->wide()->isHidden());
    // The list has no column heads, so the date carries the word "Review" itself.
    QVERIFY(texts(layouts->narrow()).contains(QStringLiteral("Review Mar 20")));
}

void TestDeliveryPanels::riskRegisterFollowsTheFilesItNames()
{
    Store store({Role::po});
    store.story({"ABC-12-sign-in"}).story({"ABC-13"});
    store.record("risk", "r1", {{"id", "r1"}, {"title", "Outage"}, {"severity", "high"}, {"source", "team"}, {"storyId", "abc-12-sign-in"}});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::RiskRegister register_(home);
    register_.resize(700, 400);
    register_.show();
    // Goes through layouts() each time, because a remade register has a new switch.
    const auto keys = [&] {
        QStringList result;
        for (const LinkButton *key : register_.layouts()->wide()->findChildren<LinkButton *>())
            result.append(key->text());
        return result;
    };
    QCOMPARE(keys(), QStringList{"ABC-12"});

    // A story no risk names leaves the register as it is.
    const QPointer<QWidget> before = register_.content();
    store.model->changeFiles({"abc-13"}, [](ProjectModel::Files &files) { files["abc-13"].story->status = "done"; });
    // Gives a pending rebuild its turn; without it the comparison would hold simply because
    // nothing had run yet.
    QCoreApplication::processEvents();
    // A tracked pointer becomes null when its widget is deleted, so a new content cannot pass for
    // the old one.
    QCOMPARE(register_.content(), before.data());

    // The named story's new name shows; so does a story that arrives for a risk naming it.
    store.model->changeFiles({"abc-12-sign-in"},
                             [](ProjectModel::Files &files) { files["abc-12-sign-in"].name = "ABD-12-sign-in.md"; });
    QTRY_COMPARE(keys(), QStringList{"ABD-12"});
    // The risk names a story that is not there yet, so the row comes without a link. The register
    // still has to remember the id, or the file's arrival below would change nothing.
    store.record("risk", "r2", {{"id", "r2"}, {"title", "Slow"}, {"severity", "low"}, {"source", "team"}, {"storyId", "abc-14"}});
    QTRY_COMPARE(keys(), QStringList{"ABD-12"});
    store.file("abc-14", "ABC-14-search.md", "story");
    QTRY_COMPARE(keys(), (QStringList{"ABD-12", "ABC-14"}));
}

void TestDeliveryPanels::riskRegisterColumnsLineUp_data()
{
    QTest::addColumn<QList<Role>>("roles");
    // A product owner sees the owner as text and a project manager as a picker. The two differ in
    // width, and the columns have to line up with both.
    QTest::newRow("owners read") << QList<Role>{Role::po};
    QTest::newRow("owners picked") << QList<Role>{Role::pm};
}

void TestDeliveryPanels::riskRegisterColumnsLineUp()
{
    QFETCH(QList<Role>, roles);
    // Owners and reviews of different widths, the widest ones in different rows.
    Store store(roles);
    store.record("risk", "r1", {{"id", "r1"}, {"title", "Outage"}, {"severity", "high"}, {"source", "team"}, {"owner", "Al"}})
        .record("risk", "r2", {{"id", "r2"}, {"title", "Slow search"}, {"severity", "medium"}, {"source", "team"},
                               {"owner", "Maximiliana Featherstonehaugh"}, {"review", "Mar 20"}})
        .record("risk", "r3", {{"id", "r3"}, {"title", "Late vendor"}, {"severity", "low"}, {"source", "team"},
                               {"review", "At the end of the second quarter"}});
    const Homes::Context home = context(*store.model);
    Homes::Delivery::RiskRegister register_(home);
    register_.resize(900, 600);
    register_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&register_));
    QWidget *table = register_.layouts()->wide();
    QVERIFY(!table->isHidden());
    // Cells and heads may sit in different parents, so positions are compared in the table's
    // coordinates.
    const auto left = [table](const QWidget *widget) { return widget->mapTo(table, QPoint()).x(); };
    const auto header = [&](const QString &title) {
        for (const Homes::Text *text : table->findChildren<Homes::Text *>()) {
            if (text->text() == title)
                return left(text);
        }
        // Not found gives −1, which no column has, so a missing head fails the comparison.
        return -1;
    };
    const QList<Homes::Delivery::RiskOwner *> owners = table->findChildren<Homes::Delivery::RiskOwner *>();
    const QList<Homes::Text *> reviews = table->findChildren<Homes::Text *>(QStringLiteral("review"));
    QCOMPARE(owners.size(), 3);
    QCOMPARE(reviews.size(), 3);
    int widestOwner = 0;
    for (const Homes::Delivery::RiskOwner *owner : owners) {
        QCOMPARE(left(owner), header(QStringLiteral("Owner")));
        // Whole, not squeezed by the column.
        QCOMPARE(owner->width(), owner->sizeHint().width());
        // The widest cell sets the column, and it sits in the second row only. This is the figure
        // the position of the next column is checked against.
        widestOwner = std::max(widestOwner, owner->width());
    }
    for (const Homes::Text *review : reviews) {
        QCOMPARE(left(review), header(QStringLiteral("Review")));
        // The text as drawn equals the full text, so not even the longest review is cut short.
        QCOMPARE(review->shownText(), review->text());
    }
    // The Review column starts right after the widest owner and a gap of 12. An owner column
    // stretched or sized by its head alone would put it elsewhere.
    QCOMPARE(header(QStringLiteral("Review")), header(QStringLiteral("Owner")) + widestOwner + 12);
    for (const Homes::SeverityBadge *badge : table->findChildren<Homes::SeverityBadge *>())
        QCOMPARE(left(badge), 0);
}

void TestDeliveryPanels::riskRegisterBuildsTheRowsNearTheView()
{
    Store store({Role::pm});
    for (int i = 1; i <= 60; ++i) {
        // Two digits with a leading zero make the order by title the same as the order by number,
        // so r01 is the first row.
        const QString id = QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
        store.record("risk", id, {{"id", id}, {"title", QStringLiteral("Risk %1").arg(id)}, {"severity", "high"}, {"source", "team"}});
    }
    const Homes::Context home = context(*store.model);
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    auto *register_ = new Homes::Delivery::RiskRegister(home);
    area.setWidget(register_);
    area.resize(700, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // Takes the form to look in, as table and list are counted apart. Only the risk titles start
    // with "Risk r", so heads and owners do not count.
    const auto titles = [&](const QWidget *form) {
        QStringList shown;
        for (const Homes::Text *text : form->findChildren<Homes::Text *>()) {
            if (text->text().startsWith(QStringLiteral("Risk r")))
                shown.append(text->text());
        }
        return shown;
    };
    // Made again inside the scroll area: only the rows of the table near the view.
    const QPointer<QWidget> before = register_->content();
    // The only low risk sorts after the 60 high ones, so it is the row that has to appear at the
    // bottom.
    store.record("risk", "r61", {{"id", "r61"}, {"title", "Risk r61"}, {"severity", "low"}, {"source", "team"}});
    QTRY_VERIFY(register_->content() != before.data());
    QTRY_VERIFY(titles(register_->layouts()->wide()).contains(QStringLiteral("Risk r01")));
    QVERIFY(titles(register_->layouts()->wide()).size() < 30);
    // The list exists beside the table but is hidden, and must not build rows nobody sees.
    QVERIFY(titles(register_->layouts()->narrow()).isEmpty());
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QTRY_VERIFY(titles(register_->layouts()->wide()).contains(QStringLiteral("Risk r61")));
    QVERIFY(titles(register_->layouts()->wide()).size() < 30);

    // Narrow, the list is built near the view instead.
    area.resize(500, 300);
    // At 500 pixels the register is under the 620 it needs for the table.
    QTRY_VERIFY(!register_->layouts()->narrow()->isHidden());
    QTRY_VERIFY(!titles(register_->layouts()->narrow()).isEmpty());
    QVERIFY(titles(register_->layouts()->narrow()).size() < 30);
}

void TestDeliveryPanels::needsBuildTheRowsNearTheViewAndCountThemAll()
{
    Store store({Role::po});
    // Three digits with leading zeros keep the order of the ids the same as that of the numbers up
    // to 300.
    const auto idOf = [](int i) { return QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')); };
    // An approved version with a draft after it is what makes a need here: version 2 waits for the
    // product owner's approval.
    for (int i = 1; i <= 300; ++i)
        store.file(idOf(i), idOf(i) + QStringLiteral(".md"), std::nullopt, QStringLiteral("markdown"), {{"approved"}, {"draft"}});
    const Homes::Context home = context(*store.model);
    // Filled before it goes into the scroll area, as the home fills its sections: no row
    // is built until it shows there.
    auto *needs = new Homes::Delivery::Needs(home);
    needs->refresh();
    // The rows are counted by the rules they bring along, so zero rules means that no row was
    // built.
    const auto rowCount = [&] { return needs->findChildren<Rule *>().size(); };
    QCOMPARE(rowCount(), 0);
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setWidget(needs);
    area.resize(700, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // keys() lists all the needs, while row() gives null for one that is not built. The difference
    // between the two is what this test is about.
    const auto built = [&] {
        QStringList keys;
        for (const QString &key : needs->keys()) {
            if (needs->row(key))
                keys.append(key);
        }
        return keys;
    };
    const auto shows = [&](int i) {
        return needs->row(idOf(i)) && texts(needs->row(idOf(i))).contains(QStringLiteral("Approve %1.md v2").arg(idOf(i)));
    };
    // The count comes from the needs, the rows only near the view.
    QCOMPARE(needs->keys().size(), 300);
    QCOMPARE(needs->findChild<Homes::Panel *>()->hint(), QStringLiteral("300 open"));
    QTRY_VERIFY(shows(1));
    QVERIFY2(built().size() < 30, qPrintable(QString::number(built().size())));

    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY(shows(300));
    // Rows that leave the view are taken down again. If they stayed, scrolling through the list
    // would end with all 300 built.
    QVERIFY(!needs->row(idOf(1)));
    QVERIFY(built().size() < 30);

    // One approved: the count and the rows at the end follow.
    store.model->changeVersions({idOf(300)}, [&](ProjectModel::Versions &all) { all[idOf(300)].last().status = "approved"; });
    // Called directly, so the new count can be compared at once and need not be waited for.
    needs->refresh();
    QCOMPARE(needs->findChild<Homes::Panel *>()->hint(), QStringLiteral("299 open"));
    QVERIFY(!needs->keys().contains(idOf(300)));
    // The list is one row shorter, so its end has moved and the bar is set to the new maximum.
    bar->setValue(bar->maximum());
    QTRY_VERIFY(shows(299));
    QVERIFY(!needs->row(idOf(300)));
    QVERIFY(built().size() < 30);
}

void TestDeliveryPanels::ownerMenuShowsNamesAsWritten()
{
    QVERIFY(m_home.demo().signInAs(QStringLiteral("omar")));
    Account &account = m_home.demo().account();
    // Signing in goes on in the background, so the profile has to arrive before the test uses the
    // account.
    QTRY_VERIFY(account.me().has_value());
    const QString rename = QStringLiteral("UPDATE profiles SET name = ? WHERE name = ?");
    // The name is changed on the server itself. The "&" matters because Qt menus take a single one
    // as the mark of a shortcut letter.
    m_home.demo().server().exec(rename, {QStringLiteral("Maya R&D"), QStringLiteral("Maya Lindqvist")});
    // The demo's data is shared, and projectManagerAssignsRiskOwners looks for "Maya Lindqvist".
    // The guard also runs when a check fails, and it loads the account again so that the old name
    // is back there as well.
    const auto restore = qScopeGuard([&] {
        m_home.demo().server().exec(rename, {QStringLiteral("Maya Lindqvist"), QStringLiteral("Maya R&D")});
        TestSupport::await(account.load());
    });
    // The account still holds the old name until it is loaded again, and the menu takes its names
    // from there.
    TestSupport::await(account.load());
    const std::unique_ptr<ProjectModel> model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    const Homes::Context home = m_home.context(*model, account);
    Homes::Delivery::RiskRegister register_(home);
    register_.resize(900, 700);
    register_.show();
    const QList<Homes::Delivery::OwnerPicker *> pickers = register_.layouts()->wide()->findChildren<Homes::Delivery::OwnerPicker *>();
    QVERIFY(!pickers.isEmpty());
    QStringList shown;
    // Menu texts are compared as they are drawn, not as they are stored: a stored "R&&D" shows as
    // "R&D", a stored "R&D" would lose its ampersand.
    for (const QString &text : TestSupport::menuTexts(pickers.first()->ownerMenu()))
        shown.append(TestSupport::shownMenuText(text));
    QVERIFY2(shown.contains(QStringLiteral("Maya R&D")), qPrintable(shown.join(u',')));
}

void TestDeliveryPanels::projectManagerAssignsRiskOwners()
{
    // Omar is the demo project manager of Vantoly Shop.
    QVERIFY(m_home.demo().signInAs(QStringLiteral("omar")));
    Account &account = m_home.demo().account();
    QTRY_VERIFY(account.me().has_value());
    // The project is opened by its name next, so the list of projects has to be there first.
    QTRY_VERIFY(!account.projects().isEmpty());
    const std::unique_ptr<ProjectModel> model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    const Homes::Context home = m_home.context(*model, account);
    grab(home, QStringLiteral("project-manager"));
    Homes::Delivery::RiskRegister register_(home);
    register_.resize(900, 700);
    register_.show();
    QVERIFY(texts(register_.content()).contains(QStringLiteral("you own this register")));
    // The picker is looked up by the risk's title in its tool tip, anew before each use. An
    // assignment remakes the register, and a pointer kept from before could refer to a deleted
    // widget.
    const auto pickerOf = [&](const QString &title) -> Homes::Delivery::OwnerPicker * {
        for (Homes::Delivery::OwnerPicker *picker : register_.layouts()->wide()->findChildren<Homes::Delivery::OwnerPicker *>()) {
            if (picker->toolTip().contains(title))
                return picker;
        }
        return nullptr;
    };
    // Reads the model and not the screen. An empty string is a risk without an owner, "<gone>" one
    // that is no longer there.
    const auto ownerOf = [&](const QString &id) {
        for (const Risk &risk : model->risks()) {
            if (risk.id == id)
                return risk.owner.value_or(QString());
        }
        return QStringLiteral("<gone>");
    };

    // An ownerless risk gets its owner, and the server keeps it.
    QAction *maya = TestSupport::menuItem(pickerOf(QStringLiteral("Search relevance"))->ownerMenu(), QStringLiteral("Maya Lindqvist"));
    QVERIFY(maya);
    maya->trigger();
    QTRY_COMPARE(ownerOf(QStringLiteral("r3")), QStringLiteral("Maya Lindqvist"));
    QTRY_VERIFY(!model->activity().isEmpty()
                && model->activity().first().text == QStringLiteral("assigned the risk \u201cSearch relevance\u201d to Maya"));
    // That no failure shows cannot be waited for, so a late answer from the server gets a moment
    // to arrive first.
    QTest::qWait(100);
    QVERIFY(!register_.content()->findChild<Homes::Text *>(QStringLiteral("failure")));

    // Omar's roles are taken away meanwhile: the server refuses, the old owner is back
    // and the failure shows.
    m_home.demo().server().exec(QStringLiteral("UPDATE project_members SET roles = '[\"stakeholder\"]' WHERE user_id = ?"), {account.me()->id});
    // Omar's register is still open with its pickers, although his role is gone on the server. The
    // choice can thus be made, and only the server can refuse it.
    maya = TestSupport::menuItem(pickerOf(QStringLiteral("Payment provider late"))->ownerMenu(), QStringLiteral("Maya Lindqvist"));
    QVERIFY(maya);
    maya->trigger();
    QTRY_VERIFY(register_.content()->findChild<Homes::Text *>(QStringLiteral("failure")));
    QVERIFY(register_.content()->findChild<Homes::Text *>(QStringLiteral("failure"))->text().startsWith(QStringLiteral("Couldn't assign it: ")));
    // The failed choice must not stay in the model: r1 has its earlier owner again, and the picker
    // below has to show the same.
    QCOMPARE(ownerOf(QStringLiteral("r1")), QStringLiteral("Priya Raman"));
    QTRY_VERIFY(pickerOf(QStringLiteral("Payment provider late")));
    QVERIFY(texts(pickerOf(QStringLiteral("Payment provider late"))).contains(QStringLiteral("Priya Raman")));

    // His role back, the next assignment takes the failure away.
    m_home.demo().server().exec(QStringLiteral("UPDATE project_members SET roles = '[\"pm\"]' WHERE user_id = ?"), {account.me()->id});
    maya = TestSupport::menuItem(pickerOf(QStringLiteral("Payment provider late"))->ownerMenu(), QStringLiteral("Maya Lindqvist"));
    QVERIFY(maya);
    maya->trigger();
    // First the new owner, then the missing message: the failure has to clear through a successful
    // assignment and not merely with time.
    QTRY_COMPARE(ownerOf(QStringLiteral("r1")), QStringLiteral("Maya Lindqvist"));
    QTRY_VERIFY(!register_.content()->findChild<Homes::Text *>(QStringLiteral("failure")));
    account.cancelWatch();
}

void TestDeliveryPanels::aRefreshLeavesTheViewWhereItIs()
{
    // A panel at the top of a long page, a button far below it made after it.
    Store store({Role::po});
    const Homes::Context home = context(*store.model);
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *next = new Homes::Delivery::NextSprint(home);
    column->addWidget(next);
    // Far more than the 400 pixels of the view, so a button reached by focus would force a visible
    // scroll.
    column->addSpacing(3000);
    // Made after the panel, the button comes next in the focus order and would take over when the
    // panel's link is deleted.
    column->addWidget(new QPushButton(QStringLiteral("Far below")));
    area.setWidget(page);
    area.resize(600, 400);
    area.show();
    // Only an active window can give a widget the keyboard focus, which the next steps need.
    QVERIFY(QTest::qWaitForWindowActive(&area));
    LinkButton *link = next->content()->findChild<LinkButton *>();
    QVERIFY(link);
    link->setFocus();
    QTRY_VERIFY(link->hasFocus());

    // Rebuilt with the focus in it, the panel does not hand the focus down the page.
    next->refresh();
    QCoreApplication::processEvents();
    // A scroll area moves to show a widget that receives the focus. Had it gone to the button
    // below, the bar would no longer stand at 0.
    QCOMPARE(area.verticalScrollBar()->value(), 0);
}

void TestDeliveryPanels::panelTitleKeepsToOneLine()
{
    // At its preferred width a wrapping title fits on one line ("Risk register" needs
    // one pixel more than its advance).
    Homes::Panel panel(m_home.theme(), QStringLiteral("Risk register"), QStringLiteral("owned by Omar (PM)"), nullptr, new QWidget);
    panel.resize(1016, 200);
    panel.show();
    QCoreApplication::processEvents();
    QCOMPARE(panel.headerArrangement(), 0);
    // At 4000 pixels none of these texts needs to wrap, so an equal height at the real width means
    // that it stands on one line there too.
    for (const Homes::Text *text : panel.findChildren<Homes::Text *>())
        QCOMPARE(text->heightForWidth(text->width()), text->heightForWidth(4000));
}

QTEST_MAIN(TestDeliveryPanels)
#include "tst_delivery_panels.moc"
