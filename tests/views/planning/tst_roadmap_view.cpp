// The roadmap against the local server, as a product owner and as a developer:
// columns, figures and tiles; adding a release, picking its day, moving an epic,
// marking a release released and removing one; a failed change on the page.

#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/layout_button.h"
#include "views/controls/push_button.h"
#include "views/controls/side_scroll.h"
#include "views/forms/text_input.h"
#include "views/planning/date_button.h"
#include "views/planning/epic_tile.h"
#include "views/planning/release_column.h"
#include "views/planning/roadmap_view.h"
#include "views/planning/schedule_style.h"
#include "views/stories/forecast_pill.h"
#include "views/stories/story_styles.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/menu_items.h"
#include "../../support/planning_project.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using TestSupport::await;

using FilesEdit = std::function<void(ProjectModel::Files &)>;
// QTest can only carry a type in a data column once it is a known metatype, and the macro has to
// stand outside every namespace. The "edit" column of storyChangesTouchOnlyTheirTiles relies on
// it.
Q_DECLARE_METATYPE(FilesEdit)

namespace {

// Gives the names in the order the columns stand, so a comparison checks the order as well as the
// set.
QStringList namesOf(const QList<ReleaseColumn *> &columns)
{
    QStringList names;
    for (const ReleaseColumn *column : columns)
        names.append(column->row().record.name);
    return names;
}

// Keys in tile order, read from the epic each tile currently holds rather than from the text it
// draws.
QStringList keysOf(const QList<EpicTile *> &tiles)
{
    QStringList keys;
    for (const EpicTile *tile : tiles)
        keys.append(tile->epic().key);
    return keys;
}

// Compares the text as the action stores it, so any "&" escaping counts as part of the text. The
// first match wins; null when no entry matches.
QAction *menuItem(PushButton *button, const QString &text)
{
    for (QAction *action : button->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

//! Clicks the cell of \a day (one that shows once in its month's page) in \a calendar.
void clickDay(QCalendarWidget *calendar, const QDate &day)
{
    // The calendar has no call for clicking a day, so the helper goes to the item view inside it
    // and reads its cells. The page also shows days of the neighbouring months, and the first cell
    // with the number is taken: a 30 may be met first among the previous month's days, whereas an
    // 18 shows once.
    auto *view = calendar->findChild<QAbstractItemView *>();
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index).toString() == QString::number(day.day())) {
                // Item views receive mouse events on their viewport, and visualRect() gives its
                // position in that viewport's coordinates.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                return;
            }
        }
    }
    // QFAIL returns from this helper only; the calling test carries on to its own checks.
    QFAIL("no such day shown");
}

} // namespace

// One server serves the whole class, while the project is seeded and the model loaded again before
// each test. The tests build their own view on that model, act through its buttons and then look
// in two places: at the view and at the facts the server holds. Changes reach both through the
// event loop, which is why such checks use the QTRY macros, while plain QCOMPARE is for what must
// already be true.
class TestRoadmapView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest knows these four names: the TestCase pair runs once around everything, init and
    // cleanup run around each test function, and around each data row of those that have rows.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void columnsAndCards();
    void developerSeesNoControls();
    void addReleaseAndPickDays();
    void moveMarkAndRemove();
    void narrowTileStacks();
    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row.
    void storyChangesTouchOnlyTheirTiles_data();
    void storyChangesTouchOnlyTheirTiles();
    void failureStaysOnThePage();
    void columnsShowWhole_data();
    void columnsShowWhole();
    void textsLineUp();
    void columnTitleAndPillShareABaseline_data();
    void columnTitleAndPillShareABaseline();
    void closedFormHandsFocusBack();
    void newReleaseFieldWearsItsOutline_data();
    void newReleaseFieldWearsItsOutline();

private:
    // Declared before the model so that it is destroyed after it, should the object go without the
    // cleanup slots having run.
    std::unique_ptr<TestSupport::PlanningProject> m_plan;
    std::unique_ptr<ProjectModel> m_model;
};

// A failed check here makes QTest skip all the test functions, so none of them runs against a
// server that didn't start.
void TestRoadmapView::initTestCase()
{
    m_plan = std::make_unique<TestSupport::PlanningProject>();
    QVERIFY(m_plan->server().isRunning());
}

void TestRoadmapView::init()
{
    // Two releases to come, one with an epic; one epic in none; one release out; a pace of 12.
    const QJsonArray releases{
        QJsonObject{{"name", "v1"}, {"date", "2026-06-03"}, {"state", "planned"}},
        QJsonObject{{"name", "v3"}, {"date", "2026-09-18"}, {"state", "planned"}},
        QJsonObject{{"name", "v0.9"}, {"date", "2026-01-10"}, {"state", "released"}, {"note", "First cut"}},
    };
    // The pace comes from what the closed sprint completed, 12, not from the 10 it committed to.
    const QJsonArray sprints{QJsonObject{{"number", 1}, {"name", "Sprint 1"}, {"state", "closed"},
                                         {"start", "2026-01-05"}, {"end", "2026-01-18"}, {"committed", 10},
                                         {"completed", 12}}};
    // No story carries a release of its own; each names only its epic, so its release has to be
    // worked out through that epic. AC-4 writes its epic as "ac-1" on purpose. v1 thus holds 3 + 5
    // = 8 points, 3 of them done, while AC-2 and its 2 points are in no release.
    m_plan->project(
        {{QStringLiteral("e-1"), {{"key", "AC-1"}, {"status", "in_progress"}, {"type", "epic"}, {"release", "v1"}}},
         {QStringLiteral("e-2"), {{"key", "AC-2"}, {"status", "ready"}, {"type", "epic"}}},
         {QStringLiteral("s-3"), {{"key", "AC-3"}, {"status", "done"}, {"points", 3}, {"epic", "AC-1"}}},
         {QStringLiteral("s-4"), {{"key", "AC-4"}, {"status", "ready"}, {"points", 5}, {"epic", "ac-1"}}},
         {QStringLiteral("s-5"), {{"key", "AC-5"}, {"status", "ready"}, {"points", 2}, {"epic", "AC-2"}}}},
        {{"releases", releases}, {"sprints", sprints}});
    // Ada is the one who may change the plan; the developer's test loads a second model for Omar.
    m_model = m_plan->load(m_plan->ada(), QStringLiteral("ada"));
}

// The views are locals of the test functions and refer to this model, so they are already gone
// when it is dropped. The server is still up at this point.
void TestRoadmapView::cleanup()
{
    m_model.reset();
}

void TestRoadmapView::cleanupTestCase()
{
    m_plan.reset();
}

void TestRoadmapView::columnsAndCards()
{
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    // The figures are there as soon as the view is constructed; nothing has been shown and no
    // event has run yet.
    QCOMPARE(view.hint(), "2 upcoming releases · 1 epic not scheduled · forecasts use 12 points a sprint");
    // isHidden() tells whether the button itself was hidden. isVisible() would be false here in
    // any case, since the view isn't on screen yet.
    QVERIFY(!view.newReleaseButton()->isHidden());
    // v0.9 is released and so gets no column; it appears in releasedLines() instead.
    QCOMPARE(namesOf(view.columns()), (QStringList{"v1", "v3"}));

    // The sprints left are the open points over the pace: (8 - 3) / 12 = 0.42, shown as 0.4. Only
    // the start of the line is compared; what follows is left open.
    ReleaseColumn *v1 = view.columns()[0];
    // Its epic's stories count, whichever letter case they name the epic in.
    QVERIFY2(v1->figuresLine().startsWith(QStringLiteral("3 of 8 points · 2 stories · 1 ready to start · about 0.4 sprints")),
             qPrintable(v1->figuresLine()));
    QCOMPARE(v1->dateButton()->text(), "Target Jun 3");
    QCOMPARE(v1->pill()->forecast(), v1->row().forecast);
    QCOMPARE(keysOf(v1->tiles()), QStringList{"AC-1"});
    QCOMPARE(v1->tiles()[0]->countLine(), "1/2 stories · 3/8 pt");
    QCOMPARE(v1->tiles()[0]->releaseButton()->text(), "v1");
    // v3 has no epics, so it shows its empty state, and v1 with one tile must not.
    QVERIFY(view.columns()[1]->isEmptyShown());
    QVERIFY(!v1->isEmptyShown());

    QCOMPARE(keysOf(view.unscheduledTiles()), QStringList{"AC-2"});
    QCOMPARE(view.unscheduledTiles()[0]->releaseButton()->text(), "Not scheduled");
    // The menu offers every release, the released one too.
    QStringList offered;
    for (const QAction *action : view.unscheduledTiles()[0]->releaseButton()->menu()->actions())
        offered.append(action->text());
    QCOMPARE(offered, (QStringList{"Not scheduled", "v1", "v3", "v0.9"}));
    QCOMPARE(view.releasedLines(), QStringList{"0 stories · 0 pts"});

    // The signal carries the id of the epic's file, "e-1", and not the key "AC-1" shown to people.
    QSignalSpy opened(&view, &RoadmapView::openRequested);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Shown, the page measured itself.
    QTest::qWait(0);
    // The click lands in the middle of the widget, so the page must have been laid out first;
    // hence the show and the turn of the event loop above.
    auto *title = view.columns()[0]->tiles()[0]->findChild<LayoutButton *>();
    QTest::mouseClick(title, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), "e-1");
}

void TestRoadmapView::developerSeesNoControls()
{
    // Declared before the view, so it outlives the view that refers to it.
    std::unique_ptr<ProjectModel> model = m_plan->load(m_plan->omar(), QStringLiteral("omar"));
    RoadmapView view(*model, m_plan->account(), m_plan->theme());
    // The new release button exists but is hidden, while the controls in columns and tiles are not
    // built at all: their accessors return null.
    QVERIFY(view.newReleaseButton()->isHidden());
    for (ReleaseColumn *column : view.columns()) {
        QVERIFY(!column->dateButton());
        QVERIFY(!column->markReleasedButton() && !column->removeButton());
        for (EpicTile *tile : column->tiles())
            QVERIFY(!tile->releaseButton());
    }
    // Without a date button the day is still readable, as plain text in the date line.
    QVERIFY(view.columns()[0]->dateLine().startsWith(QLatin1String("Target Jun 3")));
    QVERIFY(!view.unscheduledTiles()[0]->releaseButton());
}

void TestRoadmapView::addReleaseAndPickDays()
{
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1400, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.newReleaseButton()->click();
    QVERIFY(view.isFormShown());
    // A name of blanks alone counts as empty, so the add button stays disabled.
    QTest::keyClicks(view.formName(), QStringLiteral("   "));
    QVERIFY(!view.formAddButton()->isEnabled());
    // The blanks around the name are dropped: "  v2 " becomes the column "v2".
    view.formName()->setText(QStringLiteral("  v2 "));
    view.formDate()->setDate(QDate(2026, 9, 1));
    view.formAddButton()->click();
    // The form closes on the click itself, without waiting for the server's answer.
    QVERIFY(!view.isFormShown());
    // Columns go by their days.
    QTRY_COMPARE(namesOf(view.columns()), (QStringList{"v1", "v2", "v3"}));
    // The server's list keeps its own order, with the new release last at index 3 behind v1, v3
    // and v0.9. Only the columns are sorted by day, which puts v2 (Sep 1) between v1 (Jun 3) and
    // v3 (Sep 18).
    QTRY_COMPARE(Planning::releases(m_plan->serverFacts()).value(3).date, "2026-09-01");

    // The name of a release in other letters sets that release's day.
    view.newReleaseButton()->click();
    // What was typed last time must not come back when the form opens again.
    QVERIFY(view.formName()->text().isEmpty());
    view.formName()->setText(QStringLiteral("V1"));
    view.formDate()->setDate(QDate(2026, 7, 1));
    view.formAddButton()->click();
    QTRY_COMPARE(Planning::releases(m_plan->serverFacts()).value(0).date, "2026-07-01");
    // Still four: "V1" was matched to v1 regardless of letter case, not added as a fifth release.
    QCOMPARE(Planning::releases(m_plan->serverFacts()).size(), 4);

    // A click on the day the calendar opened on picks it.
    QTRY_COMPARE(view.columns()[2]->dateButton()->text(), "Target Sep 18");
    // v3 is still the third column, because v1's new day, Jul 1, comes before v2's Sep 1.
    DateButton *day = view.columns()[2]->dateButton();
    QSignalSpy picked(day, &DateButton::picked);
    day->click();
    QVERIFY(day->calendar());
    QCOMPARE(day->calendar()->selectedDate(), QDate(2026, 9, 18));
    clickDay(day->calendar(), QDate(2026, 9, 18));
    // Picking the day already set is reported like any other pick and written to the server, as
    // the activity line below shows. The calendar closes with the pick.
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked[0][0].toString(), "2026-09-18");
    QVERIFY(!day->calendar());
    QVERIFY(TestSupport::serverActivity(m_plan->projectId(), 3).contains(QStringLiteral("updated the release v3")));
    QCOMPARE(view.failure(), QString());
}

void TestRoadmapView::moveMarkAndRemove()
{
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    // Moving an epic writes the release into the epic's own file only. The tile goes over to the
    // column once the model reports the change.
    menuItem(view.unscheduledTiles()[0]->releaseButton(), QStringLiteral("v1"))->trigger();
    QTRY_COMPARE(m_plan->serverStory(QStringLiteral("e-2"))["release"].toString(), "v1");
    QTRY_COMPARE(keysOf(view.columns()[0]->tiles()), (QStringList{"AC-1", "AC-2"}));
    QCOMPARE(view.unscheduledNote(), "Every epic is in a release.");
    QVERIFY(TestSupport::serverActivity(m_plan->projectId(), 1).contains(QStringLiteral("set the release of AC-2 to v1")));
    // Its story follows without a write of its own.
    QVERIFY(!m_plan->serverStory(QStringLiteral("s-5")).contains(QStringLiteral("release")));

    // An empty release goes at once; one that holds work asks first.
    view.columns()[1]->removeButton()->click();
    // v3 has no epics or stories, so the click removes it without a question. The columns are
    // fetched again afterwards, since index 1 no longer exists.
    QTRY_COMPARE(namesOf(view.columns()), QStringList{"v1"});
    ReleaseColumn *v1 = view.columns()[0];
    v1->removeButton()->click();
    // The counts include what was just moved: epics AC-1 and AC-2, with stories AC-3, AC-4 and
    // AC-5.
    QCOMPARE(v1->removeQuestion(), "Remove v1? 2 epics and 3 stories in it will be in no release.");
    // v1 and v0.9 remain. Only v3 has gone, for the question about v1 has been asked but not
    // answered.
    QTRY_COMPARE(Planning::releases(m_plan->serverFacts()).size(), 2);

    v1->markReleasedButton()->click();
    QTRY_COMPARE(view.columns().size(), 0);
    // v0.9 comes first although the server lists v1 before it. v1's line counts all three of its
    // stories but only the finished points: 3 of the 10 (3 + 5 + 2).
    QCOMPARE(view.releasedLines(), (QStringList{"0 stories · 0 pts", "3 stories · 3 pts"}));
    QCOMPARE(view.hint(), "0 upcoming releases · 0 epics not scheduled · forecasts use 12 points a sprint");
    QTRY_COMPARE(Planning::releases(m_plan->serverFacts()).value(0).state, "released");
}

void TestRoadmapView::narrowTileStacks()
{
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1200, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Columns are 320 wide in a roomy window and 240 in a narrow one, as the resize to 300 below
    // shows.
    QTRY_COMPARE(view.columns()[0]->width(), 320);
    QVERIFY(!view.columns()[0]->tiles()[0]->isStacked());
    view.resize(300, 800);
    QTRY_COMPARE(view.columns()[0]->width(), 240);

    // Where the count line and the menu don't fit side by side, the line goes above.
    const ScheduleStyle style = ScheduleStyle::build(m_plan->theme().styles(), m_plan->theme().area<StoryStyles>());
    // The tiles below are children of this holder but live on the stack. Being declared later they
    // are destroyed first and detach from it, so the holder doesn't delete them a second time. It
    // is shown because Qt holds back the resize event of a hidden widget, and the tiles must react
    // to setGeometry at once.
    QWidget holder;
    holder.resize(700, 200);
    holder.show();
    EpicTile tile(style, m_plan->theme().styles(), *m_model, m_plan->account(), {}, view.unscheduledTiles()[0]->epic(),
                  {QStringLiteral("A release with a long name")}, true, &holder);
    tile.show();
    // Release names show in the menu as written, an "&" included.
    tile.setNames({QStringLiteral("R&D 1.0")});
    QVERIFY(tile.releaseButton());
    // The action's stored text is turned into what a person sees before comparing, because a menu
    // reads a single "&" as the mark of a shortcut letter.
    QCOMPARE(TestSupport::shownMenuText(tile.releaseButton()->menu()->actions().last()->text()), QStringLiteral("R&D 1.0"));
    tile.setGeometry(0, 0, 600, 120);
    QVERIFY(!tile.isStacked());
    tile.setGeometry(0, 0, 160, 120);
    QVERIFY(tile.isStacked());
    // Without the menu there is nothing to stack.
    EpicTile plain(style, m_plan->theme().styles(), *m_model, m_plan->account(), {}, tile.epic(), {}, false, &holder);
    plain.show();
    plain.setGeometry(0, 0, 160, 120);
    QVERIFY(!plain.isStacked());
}

// Each row gives the files to change, the edit, and what must show afterwards: the count line of
// AC-1's tile, the keys in the v3 column and the unscheduled keys.
void TestRoadmapView::storyChangesTouchOnlyTheirTiles_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<FilesEdit>("edit");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("v3");
    QTest::addColumn<QStringList>("unscheduled");
    // AC-4 goes from 5 to 8 points, so the total becomes 3 + 8 = 11 with 3 done.
    QTest::newRow("points in place") << QStringList{"s-4"}
                                     << FilesEdit([](ProjectModel::Files &files) { files["s-4"].story->points = 8; })
                                     << "1/2 stories · 3/11 pt" << QStringList{} << QStringList{"AC-2"};
    QTest::newRow("epic to another release")
        << QStringList{"e-2"} << FilesEdit([](ProjectModel::Files &files) { files["e-2"].story->release = "v3"; })
        << "1/2 stories · 3/8 pt" << QStringList{"AC-2"} << QStringList{};
    // Without AC-3 only AC-4 is left: one story and 5 points, none of them done.
    QTest::newRow("story gone") << QStringList{"s-3"} << FilesEdit([](ProjectModel::Files &files) { files.remove("s-3"); })
                                << "0/1 stories · 0/5 pt" << QStringList{} << QStringList{"AC-2"};
}

void TestRoadmapView::storyChangesTouchOnlyTheirTiles()
{
    QFETCH(QStringList, ids);
    QFETCH(FilesEdit, edit);
    QFETCH(QString, count);
    QFETCH(QStringList, v3);
    QFETCH(QStringList, unscheduled);
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    // Widget pointers are kept from before the change. Comparing them later shows whether the same
    // widgets were updated, which equal texts alone could not tell from a rebuild.
    const QList<ReleaseColumn *> columns = view.columns();
    EpicTile *checkout = columns[0]->tiles()[0];
    EpicTile *loose = view.unscheduledTiles()[0];

    m_model->changeFiles(ids, edit);
    // Lets updates queued by the change run before the view is read.
    QCoreApplication::processEvents();
    // The columns stay, and so does every tile whose epic stays where it was.
    QCOMPARE(view.columns(), columns);
    QCOMPARE(columns[0]->tiles(), QList<EpicTile *>{checkout});
    QCOMPARE(checkout->countLine(), count);
    // The tile must hold the epic as the model now works it out, not just a refreshed line of
    // text. AC-1 is the first epic in that list.
    QCOMPARE(checkout->epic(), Planning::epics(m_model->files(), m_model->versions()).first());
    QCOMPARE(keysOf(columns[1]->tiles()), v3);
    QCOMPARE(keysOf(view.unscheduledTiles()), unscheduled);
    // When the epic has moved to v3 there is no unscheduled tile to compare with the old one.
    if (!unscheduled.isEmpty())
        QCOMPARE(view.unscheduledTiles()[0], loose);
    QCOMPARE(columns[1]->isEmptyShown(), v3.isEmpty());
    // The note stands in for the tiles: it has text exactly when no epic is unscheduled.
    QCOMPARE(view.unscheduledNote().isEmpty(), !unscheduled.isEmpty());
}

void TestRoadmapView::failureStaysOnThePage()
{
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    // With the server down the write must fail, while the view and its loaded model stay usable.
    m_plan->server().stop();
    view.columns()[0]->markReleasedButton()->click();
    QTRY_VERIFY(!view.failure().isEmpty());
    // Only the view's own words are compared; the reason after the colon depends on the error.
    QVERIFY2(view.failure().startsWith(QStringLiteral("Couldn't mark v1 released: ")), qPrintable(view.failure()));
    // The model shows the plan as it was.
    QCOMPARE(Planning::releases(m_model->facts()).value(0).state, "planned");
    QTRY_COMPARE(namesOf(view.columns()), (QStringList{"v1", "v3"}));
    m_plan->server().restart();

    // The next change that goes through takes the sentence away.
    view.columns()[1]->removeButton()->click();
    QTRY_COMPARE(Planning::releases(m_plan->serverFacts()).size(), 2);
    QTRY_COMPARE(view.failure(), QString());
}

void TestRoadmapView::columnsShowWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1320, 860);
    QTest::newRow("short") << QSize(1320, 500);
    QTest::newRow("narrow") << QSize(600, 860);
}

void TestRoadmapView::columnsShowWhole()
{
    // Three epics in v1 make it the tallest card of the row.
    QFETCH(QSize, size);
    const FileRow epic = m_model->files().value(QStringLiteral("e-1"));
    // The edit is made before the view exists, so the view starts out with the full column. The
    // two copies take their release, v1, from e-1 and need ids and keys of their own to count as
    // separate epics. With AC-1 and AC-2 that makes the four tiles awaited below.
    m_model->changeFiles({QStringLiteral("e-2"), QStringLiteral("e-8"), QStringLiteral("e-9")},
                         [&epic](ProjectModel::Files &files) {
                             files[QStringLiteral("e-2")].story->release = QStringLiteral("v1");
                             for (const QString id : {QStringLiteral("e-8"), QStringLiteral("e-9")}) {
                                 FileRow row = epic;
                                 row.id = id;
                                 row.story->key = id.toUpper();
                                 files.insert(id, row);
                             }
                         });
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // value(0) yields null while there is no column, so the check can retry instead of reaching
    // into an empty list.
    QTRY_COMPARE(view.columns().value(0) ? view.columns()[0]->tiles().size() : 0, 4);
    view.newReleaseButton()->click();
    QCoreApplication::processEvents();

    // Whatever the window, the row shows its cards whole: nothing below its own bottom.
    auto *row = view.findChild<SideScroll *>();
    QVERIFY(row);
    // The open form sits in the same row as the columns, so its fields must fit as well.
    QList<QWidget *> whole{view.formName(), view.formDate(), view.formAddButton()};
    for (ReleaseColumn *column : view.columns()) {
        whole << column->markReleasedButton() << column->removeButton();
        for (EpicTile *tile : column->tiles())
            whole << tile;
    }
    for (QWidget *widget : std::as_const(whole)) {
        QVERIFY(widget->isVisible());
        // Positions are taken in the viewport's coordinates. bottom() is the last row of pixels
        // inside the widget, so in a viewport 400 high a value of 399 still fits and 400 doesn't.
        // Only the height is checked: columns may lie beyond the right edge, where the row scrolls
        // to them, and isVisible() stays true for them.
        const QRect inRow(widget->mapTo(row->viewport(), QPoint(0, 0)), widget->size());
        QVERIFY2(inRow.bottom() < row->viewport()->height(),
                 qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                .arg(widget->metaObject()->className())
                                .arg(inRow.bottom())
                                .arg(row->viewport()->height())));
    }
}

void TestRoadmapView::textsLineUp()
{
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1400, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    // A label's baseline, and its edges, in the page.
    const auto label = [&view](const QString &text) {
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        const auto found = std::find_if(labels.cbegin(), labels.cend(),
                                        [&text](const QLabel *label) { return label->isVisible() && label->text() == text; });
        return found == labels.cend() ? nullptr : *found;
    };
    const auto baseline = [&view](const QWidget *widget, int below) { return widget->mapTo(&view, QPoint(0, below)).y(); };
    // The first line's baseline lies one font ascent below the top of the contents. This holds for
    // labels whose text starts at that top, with no spare height above it.
    const auto textBaseline = [&](const QLabel *label) {
        return baseline(label, label->contentsRect().top() + QFontMetrics(label->font()).ascent());
    };

    // A released release: its day beside its name, its figures at the far end, all on one
    // baseline.
    const QLabel *released = label(QStringLiteral("v0.9"));
    const QLabel *day = label(QStringLiteral("Jan 10"));
    const QLabel *figures = label(QStringLiteral("0 stories · 0 pts"));
    QVERIFY(released && day && figures);
    const QWidget *card = figures->parentWidget();
    // The name's label may be wider than its text, so the end is measured from the text's advance
    // and not from the label's right edge.
    const int nameEnd = released->mapTo(card, QPoint(released->fontMetrics().horizontalAdvance(released->text()), 0)).x();
    QVERIFY2(day->mapTo(card, QPoint(0, 0)).x() - nameEnd <= 10,
             qPrintable(QStringLiteral("name ends at %1, day starts at %2").arg(nameEnd).arg(day->mapTo(card, QPoint(0, 0)).x())));
    // QRect::right() is the last pixel inside, hence the + 1 for the true edge. The figures must
    // end exactly 14 pixels before it: in a card with contents 600 wide from 0, at 599 + 1 - 14 =
    // 586.
    QCOMPARE(figures->mapTo(card, QPoint(figures->width(), 0)).x(), card->contentsRect().right() + 1 - 14);
    QVERIFY(figures->x() - (day->x() + day->width()) >= 20);
    QCOMPARE(textBaseline(day), textBaseline(released));
    QCOMPARE(textBaseline(figures), textBaseline(released));
}

void TestRoadmapView::columnTitleAndPillShareABaseline_data()
{
    // The name's size: the page's own, and sizes whose centred lines would not meet.
    QTest::addColumn<qreal>("size");
    // Zero stands for leaving the style's own size alone; the test sets a size only when it is
    // above zero.
    QTest::newRow("the page's") << 0.0;
    QTest::newRow("large") << 26.0;
    QTest::newRow("small") << 9.0;
}

void TestRoadmapView::columnTitleAndPillShareABaseline()
{
    QFETCH(qreal, size);
    ScheduleStyle style = ScheduleStyle::build(m_plan->theme().styles(), m_plan->theme().area<StoryStyles>());
    if (size > 0)
        style.columnTitle.setPointSizeF(size);
    const ReleaseRow row = Planning::releases(m_model->files(), m_model->versions(), m_model->facts()).rows.first();
    // The column is built by itself, without the view, so that a changed title font can be handed
    // in through the style.
    ReleaseColumn column(style, m_plan->theme().styles(), *m_model, m_plan->account(), {}, row, {}, true, 320);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    const QList<QLabel *> labels = column.findChildren<QLabel *>();
    const auto name = std::find_if(labels.cbegin(), labels.cend(), [](const QLabel *label) { return label->text() == "v1"; });
    QVERIFY(name != labels.cend());
    // Both baselines are brought into the column's coordinates: the name's from the top of its
    // contents plus the ascent, the pill's from the offset it reports itself. They must match to
    // the pixel.
    const int nameBaseline = (*name)->mapTo(&column, QPoint(0, (*name)->contentsRect().top())).y()
        + QFontMetrics((*name)->font()).ascent();
    QCOMPARE(nameBaseline, column.pill()->mapTo(&column, QPoint(0, column.pill()->baseline())).y());
}

void TestRoadmapView::closedFormHandsFocusBack()
{
    // However the form closes, the keyboard goes back to the button that opened it, not on
    // to the first column's date button.
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1400, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // focusWidget() is null while no window of the application is active, so the window has to be
    // active before focus can be checked.
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.newReleaseButton()->click();
    // Opening may hand over the focus a little later, so this waits. After closing, focus is
    // compared at once: it must be back by the time the key press has been handled.
    QTRY_COMPARE(QApplication::focusWidget(), view.formName());
    QTest::keyClicks(view.formName(), QStringLiteral("v2"));
    QTest::keyClick(view.formName(), Qt::Key_Return);
    QVERIFY(!view.isFormShown());
    QCOMPARE(QApplication::focusWidget(), view.newReleaseButton());

    view.newReleaseButton()->click();
    QTRY_COMPARE(QApplication::focusWidget(), view.formName());
    PushButton *cancel = nullptr;
    // The view offers no accessor for this button, so it is found by its text.
    for (PushButton *button : view.findChildren<PushButton *>()) {
        if (button->text() == QLatin1String("Cancel"))
            cancel = button;
    }
    QVERIFY(cancel);
    cancel->setFocus(Qt::TabFocusReason);
    // Space activates a button on release; keyClick sends both the press and the release.
    QTest::keyClick(cancel, Qt::Key_Space);
    QVERIFY(!view.isFormShown());
    QCOMPARE(QApplication::focusWidget(), view.newReleaseButton());
}

void TestRoadmapView::newReleaseFieldWearsItsOutline_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("unfocused") << false;
    QTest::newRow("focused: the outline stays") << true;
}

void TestRoadmapView::newReleaseFieldWearsItsOutline()
{
    QFETCH(bool, focused);
    RoadmapView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1400, 800);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.newReleaseButton()->click();
    QCoreApplication::processEvents();
    // Opening the form puts the focus in the name field, so only the unfocused row has to take it
    // away.
    if (!focused)
        view.formName()->clearFocus();
    QCOMPARE(view.formName()->hasFocus(), focused);
    // The middle of its top edge is drawn in the field's outline colour.
    const QImage field = view.formName()->grab().toImage();
    const QColor edge = field.pixelColor(field.width() / 2, 0);
    const QColor outline = m_plan->theme().styles().input.outline;
    // The differences of the three channels are added up, leaving room for slight blending: 10 off
    // in each gives 30 and passes, 14 off in each gives 42 and fails.
    QVERIFY2(std::abs(edge.red() - outline.red()) + std::abs(edge.green() - outline.green())
                     + std::abs(edge.blue() - outline.blue()) < 40,
             qPrintable(edge.name() + QStringLiteral(" is not ") + outline.name()));
}

QTEST_MAIN(TestRoadmapView)
#include "tst_roadmap_view.moc"
