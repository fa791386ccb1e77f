// The sprints page against the local server, as a product owner and as a developer:
// figures, card order, taking a story out, removing a sprint that holds stories,
// completing with carry-over, planning, and failures that stay on the page.

#include "core/edits/planning_edits.h"
#include "core/edits/project_edits.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/eliding_label.h"
#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/forms/text_input.h"
#include "views/planning/plan_sprint_form.h"
#include "views/planning/sprint_card.h"
#include "views/planning/sprints_view.h"
#include "views/planning/velocity_card.h"
#include "views/planning/velocity_chart.h"
#include "views/stories/story_line.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/planning_project.h"
#include "../../support/tool_tips.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using TestSupport::await;

using FilesEdit = std::function<void(ProjectModel::Files &)>;
// QTest keeps each cell of a data table in a QVariant, so a function type needs this declaration
// before addColumn and QFETCH accept it. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(FilesEdit)

namespace {

// Builds one entry of the project's "sprints" fact. The extra figures go in first, so number,
// name, state and dates win over an entry of the same key. A caller that wants another name
// inserts it into the result, as the long-text case does.
QJsonObject sprintFact(qint64 number, const QString &state, const QString &start, const QString &end,
                       const QJsonObject &figures = {})
{
    QJsonObject sprint = figures;
    sprint.insert(QStringLiteral("number"), number);
    sprint.insert(QStringLiteral("name"), QStringLiteral("Sprint %1").arg(number));
    sprint.insert(QStringLiteral("state"), state);
    sprint.insert(QStringLiteral("start"), start);
    sprint.insert(QStringLiteral("end"), end);
    return sprint;
}

// Keeps the order of the cards, so comparing the result with a literal list checks the order on
// the page as well as which sprints are there.
QList<qint64> numbersOf(const QList<SprintCard *> &cards)
{
    QList<qint64> numbers;
    for (const SprintCard *card : cards)
        numbers.append(card->sprint().number);
    return numbers;
}

// Looks the card up among the view's present cards on each call. Null means the sprint has no
// card, which the tests use as the sign that a removal reached the page; a caller that
// dereferences the result must ask for a sprint that exists.
SprintCard *cardNumbered(const SprintsView &view, qint64 number)
{
    for (SprintCard *card : view.cards()) {
        if (card->sprint().number == number)
            return card;
    }
    return nullptr;
}

//! Shows \a view high enough for the story rows of the fixture, which are built once
//! they come into view.
void showRows(SprintsView &view)
{
    view.resize(1000, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Sprint 4 of the standard fixture holds AC-1 and AC-2, hence two rows. The wait can't succeed
    // with the project of longSprint, so those tests show their view themselves.
    QTRY_COMPARE(cardNumbered(view, 4)->storyRows().size(), 2);
}

//! The line of the story \a key among the rows of \a card built; null when its row isn't built.
StoryLine *lineOf(const SprintCard *card, const QString &key)
{
    // Walks only the rows built so far, so null can also mean that the story is in the sprint but
    // too far from the view. Each row is expected to hold a StoryLine.
    for (QWidget *row : card->storyRows()) {
        auto *line = row->findChild<StoryLine *>();
        if (line->story().meta.key == key)
            return line;
    }
    return nullptr;
}

//! The story rows of \a card by key.
QHash<QString, QWidget *> rowsOf(const SprintCard *card)
{
    QHash<QString, QWidget *> rows;
    // Pairs the first row with the first key, the second with the second, and so on. That holds
    // only while every story has its row built, as in the small fixture after showRows. In a long
    // sprint the built rows can start further down, so lineOf is the one to use there.
    const QList<QWidget *> widgets = card->storyRows();
    const QStringList keys = card->storyKeys();
    for (qsizetype i = 0; i < widgets.size(); ++i)
        rows.insert(keys[i], widgets[i]);
    return rows;
}

//! The innermost shown widget of \a page that runs past its right edge, with its least
//! width; empty when none does.
QString widest(const QWidget *page)
{
    const QList<QWidget *> inside = page->findChildren<QWidget *>();
    // Takes the widget's right edge in the page's coordinates: one at x 300 and 50 wide ends at
    // 350, which is past a page 346 wide. Hidden widgets don't count, as their geometry may never
    // have been laid out.
    const auto pastEdge = [page](const QWidget *widget) {
        return widget->isVisible() && widget->mapTo(page, QPoint(widget->width(), 0)).x() > page->width();
    };
    for (const QWidget *widget : inside) {
        const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // A widget with a direct child past the edge is passed over, since the child turns up in
        // the same walk. What remains is the widget that causes the overflow and not the
        // containers it stretches. The least width in the message tells whether the layout was
        // unable to shrink it.
        if (pastEdge(widget) && std::none_of(children.cbegin(), children.cend(), pastEdge))
            return QStringLiteral("%1 %2 wide at %3, at least %4")
                .arg(QString::fromLatin1(widget->metaObject()->className()))
                .arg(widget->width())
                .arg(widget->mapTo(page, QPoint()).x())
                .arg(widget->minimumSizeHint().width());
    }
    return {};
}

} // namespace

// Each test runs against one local server that lives for the whole run, while init gives it a new
// project and a model loaded from it. The views are locals of the tests, so they are gone before
// cleanup drops the model they were built on. Edits travel from a click through the model to the
// server and back, and widgets lay out and build rows in the event loop, which is why most checks
// after an action wait with QTRY macros instead of comparing at once.
class TestSprintsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void figuresAndOrder();
    void pageKeepsToItsWidth_data();
    void pageKeepsToItsWidth();
    void namesStayWholeOnWideCards();
    void chartScale_data();
    void chartScale();
    void storyChangesTouchOnlyTheirRows_data();
    void storyChangesTouchOnlyTheirRows();
    void eachStoryShowsOnceAfterRebuilds();
    void longSprintBuildsRowsNearTheView();
    void storyChangeKeepsTheView_data();
    void storyChangeKeepsTheView();
    void tabWalksEveryStoryInOrder();
    void developerSeesNoControls();
    void takeOutAndRemoveAfterAsking();
    void completeCarriesOver();
    void planSprint();
    void failuresStayOnThePage();
    void staleStartIsRefused();

private:
    //! A project whose running sprint holds 300 stories, AC-1 to AC-300.
    void longSprint();

    // Owns the server, the account and the theme that the views are given, so it has to outlive
    // every model and view.
    std::unique_ptr<TestSupport::PlanningProject> m_plan;
    // The project as ada sees it. A test that sets up another project loads this anew, and does so
    // before it builds a view on it.
    std::unique_ptr<ProjectModel> m_model;
};

void TestSprintsView::initTestCase()
{
    m_plan = std::make_unique<TestSupport::PlanningProject>();
    // A failure in initTestCase makes QTest skip all the test functions, so a server that doesn't
    // start is reported once and not by each of them.
    QVERIFY(m_plan->server().isRunning());
}

void TestSprintsView::init()
{
    // A fresh project each time: three closed sprints, one running, two planned.
    const QJsonArray sprints{
        sprintFact(1, "closed", "2026-01-05", "2026-01-18", {{"committed", 20}, {"completed", 17}, {"carried", 3}}),
        sprintFact(2, "closed", "2026-01-19", "2026-02-01", {{"committed", 20}, {"completed", 18}, {"carried", 2}}),
        sprintFact(3, "closed", "2026-02-02", "2026-02-15", {{"committed", 20}, {"completed", 22}, {"carried", 0}}),
        sprintFact(4, "active", "2026-02-16", "2026-03-01", {{"committed", 8}}),
        sprintFact(5, "planned", "2026-03-02", "2026-03-15"),
        sprintFact(6, "planned", "2026-03-16", "2026-03-29"),
    };
    // The numbers are chosen to check by hand. The running sprint has 5 points done and 3 open,
    // which add up to the 8 committed; the closed ones completed 17, 18 and 22, on average 57 / 3
    // = 19. Sprint 5 holds one story and sprint 6 none, which decides whether a removal asks
    // first.
    m_plan->project({{QStringLiteral("s-1"), {{"key", "AC-1"}, {"status", "done"}, {"points", 5}, {"sprint", 4}}},
                     {QStringLiteral("s-2"),
                      {{"key", "AC-2"}, {"status", "ready"}, {"points", 3}, {"sprint", 4}, {"owner", m_plan->omar()}}},
                     {QStringLiteral("s-3"), {{"key", "AC-3"}, {"status", "ready"}, {"points", 2}, {"sprint", 5}}}},
                    {{"sprints", sprints}});
    // Loaded after the project is in place, and as ada, who gets the planning controls;
    // developerSeesNoControls loads the same project as omar.
    m_model = m_plan->load(m_plan->ada(), QStringLiteral("ada"));
}

void TestSprintsView::cleanup()
{
    // Dropped before the next init puts another project on the server, so no model of an earlier
    // test is still around by then.
    m_model.reset();
}

void TestSprintsView::cleanupTestCase()
{
    m_plan.reset();
}

void TestSprintsView::figuresAndOrder()
{
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The running sprint comes first, then the planned ones, then the closed ones, each group by
    // number.
    QTRY_COMPARE(numbersOf(view.cards()), (QList<qint64>{4, 5, 6, 1, 2, 3}));
    QCOMPARE(view.hint(), "6 sprints · 3 closed · 19 points a sprint on average");
    QVERIFY(view.planButton()->isVisible());
    QVERIFY(!view.isEmptyShown());

    // Three closed pairs and the running sprint's stories as they stand.
    QCOMPARE(view.velocity()->chart()->items().size(), 4);
    // The running sprint's bar pairs the 8 points committed with the 5 done so far, taken from
    // AC-1. It has no part in the average below, which stays at the 19 of the closed sprints.
    QCOMPARE(view.velocity()->chart()->items().last(), (SprintFigures::ChartItem{"S4", 8, 5}));
    QCOMPARE(view.velocity()->chart()->average(), 19.0);
    const QList<SprintFigures::Stat> stats = view.velocity()->stats();
    QCOMPARE(stats.size(), 4);
    QCOMPARE(stats[1].value, "22 of 20");
    // From the last closed sprint, number 3: 22 completed of 20 committed is 110%.
    QCOMPARE(stats[1].hint, "110% of what was committed");
    QCOMPARE(stats[2].value, "5 pts");
    QCOMPARE(view.velocity()->statColumns(), 4);

    SprintCard *running = view.cards()[0];
    QCOMPARE(running->stateLabel(), "Running");
    QCOMPARE(running->datesLabel(), "Feb 16 to Mar 1");
    QCOMPARE(running->pointsLabel(), "5/8 pt");
    // 5 of 8 is 62.5%, and the card shows 62, not 63.
    QCOMPARE(running->pct(), 62);
    QCOMPARE(running->storyKeys(), (QStringList{"AC-1", "AC-2"}));
    QVERIFY(running->completeButton());
    // A planned sprint can't start while another runs.
    SprintCard *planned = view.cards()[1];
    QVERIFY(!planned->startButton()->isEnabled());
    QCOMPARE(planned->startButton()->toolTip(), "Complete the running sprint first");
    QCOMPARE(view.cards()[2]->note(),
             "No stories in this sprint yet. Set a story's sprint to 6, or ask Vantoly to put some in.");
    // Closed sprints start folded and open on a click of their chevron.
    SprintCard *closed = view.cards()[3];
    QVERIFY(!closed->isOpen());
    closed->toggle();
    QVERIFY(closed->isOpen());
    // The 3 is the carried figure of sprint 1, the first of the closed cards.
    QCOMPARE(closed->note(), "3 points weren't finished and moved on.");
    QVERIFY(closed->takeOutButtons().isEmpty());

    // Narrow: two columns of figures and compact cards.
    // The action stands beside the heading, at the page's margin.
    QTRY_COMPARE(view.planButton()->y(), 28);
    // 600 lies below the switch to four columns, while namesStayWholeOnWideCards expects four from
    // 630 on.
    view.resize(600, 900);
    QTRY_COMPARE(view.velocity()->statColumns(), 2);
    QCOMPARE(view.planButton()->y(), 28);
    // Narrower still, it goes under the heading instead of squeezing it.
    view.resize(420, 900);
    // The button's top moves from 28 to below 60 only when it gets a line of its own, so the
    // position tells which of the two layouts is in use.
    QTRY_VERIFY(view.planButton()->y() > 60);
    // The user's choice survives a change of the model.
    m_model->changeFacts([](QJsonObject &facts) { facts.insert(QStringLiteral("note"), 1); });
    QTRY_VERIFY(cardNumbered(view, 1)->isOpen());
}

void TestSprintsView::pageKeepsToItsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("longTexts");
    // 346 and 396: what the chat leaves the page beside the explorer at 900 and 1100 wide.
    for (const int width : {346, 396, 420, 600, 630, 660, 700, 1000})
        QTest::addRow("%d", width) << width << false;
    // The widths 600 and 630 lie on either side of the switch between compact and wide cards, so
    // both layouts are tried near their tightest.
    for (const int width : {346, 396, 600, 630, 1000})
        QTest::addRow("%d, texts at their limits", width) << width << true;
}

void TestSprintsView::pageKeepsToItsWidth()
{
    // Whatever the width, the page's cards and figures fit beside the scroll bar; the page
    // never scrolls sideways past what shows. Long texts elide or wrap.
    QFETCH(int, width);
    QFETCH(bool, longTexts);
    if (longTexts) {
        const QString title = QStringLiteral("Discount badge on every product card, the cart, the checkout summary and "
                                             "the order e-mail, in every tier colour and both themes");
        // The name and the goal are set over what sprintFact gives. Together with the long story
        // titles below, they put a text far wider than the page into each place that shows one.
        QJsonObject running = sprintFact(4, "active", "2026-02-16", "2026-03-01", {{"committed", 8}});
        running.insert(QStringLiteral("name"), QStringLiteral("<b>Bold</b> & sprint running on and on without end"));
        running.insert(QStringLiteral("goal"), title);
        m_plan->project({{QStringLiteral("s-1"), {{"key", "AC-1"}, {"status", "in_progress"}, {"points", 5}, {"sprint", 4}}},
                         {QStringLiteral("s-2"), {{"key", "AC-2"}, {"status", "in_review"}, {"points", 13}, {"sprint", 4}}}},
                        {{"sprints", QJsonArray{running, sprintFact(5, "planned", "2026-03-02", "2026-03-15")}}});
        // The titles go in as headings of each story's first version, before the load below, so
        // that the model has them from the start.
        m_plan->server().insertRows(QStringLiteral("file_versions"),
                                    {m_plan->firstVersion(QStringLiteral("s-1"), QStringLiteral("draft"), QStringLiteral("# ") + title),
                                     m_plan->firstVersion(QStringLiteral("s-2"), QStringLiteral("draft"), QStringLiteral("# ") + title)});
        // init loaded its model from the standard project, so the new one needs a load of its own,
        // before the view is built.
        m_model = m_plan->load(m_plan->ada(), QStringLiteral("ada"));
    }
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    // Short enough that the page scrolls down, and its scroll bar takes room.
    view.resize(width, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.cards().size(), longTexts ? 2 : 6);
    auto *scroll = view.findChild<QScrollArea *>();
    QVERIFY(scroll);
    // The viewport is what the scroll bar leaves free, so content wider than it could be reached
    // only by scrolling sideways. The message names the widget to blame, as the two widths alone
    // wouldn't tell which one refuses to shrink.
    QTRY_VERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("page %1 in %2, at least %3: %4")
                                .arg(scroll->widget()->width())
                                .arg(scroll->viewport()->width())
                                .arg(scroll->widget()->minimumSizeHint().width())
                                .arg(widest(scroll->widget()))));
    // Nothing inside runs past the page either.
    QTRY_COMPARE(widest(scroll->widget()), QString());
}

void TestSprintsView::namesStayWholeOnWideCards()
{
    // From the first width with wide cards, a sprint's name shows whole: its dates give way first.
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const int width : {630, 660, 1000}) {
        view.resize(width, 900);
        // Four columns show that the wide layout is in force at this width, so the names aren't
        // looked at while the resize is still being worked out.
        QTRY_COMPARE(view.velocity()->statColumns(), 4);
        QTRY_COMPARE(view.cards().size(), 6);
        for (SprintCard *card : view.cards()) {
            const QList<ElidingLabel *> labels = card->findChildren<ElidingLabel *>();
            // The label is found by its full text, which stays the same however little room it
            // has; only shownText tells what was cut off.
            const auto name = std::find_if(labels.cbegin(), labels.cend(),
                                           [card](const ElidingLabel *label) { return label->text() == card->sprint().name; });
            QVERIFY(name != labels.cend());
            QTRY_COMPARE((*name)->shownText(), card->sprint().name);
        }
    }
}

void TestSprintsView::chartScale_data()
{
    QTest::addColumn<double>("highest");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("step");
    // Without any points the axis still runs to 10, so the chart keeps a scale. In the other rows
    // the top is the first multiple of the step that isn't below the highest value: 22 with a step
    // of 5 gives 25, 12.5 gives 15, and 40 with a step of 10 stays at 40 without a spare step.
    QTest::newRow("nothing") << 0.0 << qint64(10) << qint64(5);
    QTest::newRow("small") << 3.0 << qint64(3) << qint64(1);
    QTest::newRow("twenty-two") << 22.0 << qint64(25) << qint64(5);
    QTest::newRow("round") << 40.0 << qint64(40) << qint64(10);
    QTest::newRow("fraction") << 12.5 << qint64(15) << qint64(5);
}

void TestSprintsView::chartScale()
{
    QFETCH(double, highest);
    QFETCH(qint64, top);
    QFETCH(qint64, step);
    QCOMPARE(VelocityChart::scale(highest), std::make_pair(top, step));
}

void TestSprintsView::storyChangesTouchOnlyTheirRows_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<FilesEdit>("edit");
    QTest::addColumn<QStringList>("running");
    QTest::addColumn<QStringList>("planned");
    QTest::addColumn<QString>("points");
    // AC-1 is done, so its 8 points count as finished. The right-hand figure stays at the 8
    // committed when the sprint started, although the stories now add up to 8 + 3 = 11. For the
    // same reason the two rows below still read 5/8 after AC-2 has left.
    QTest::newRow("points in place") << QStringList{"s-1"}
                                     << FilesEdit([](ProjectModel::Files &files) { files["s-1"].story->points = 8; })
                                     << QStringList{"AC-1", "AC-2"} << QStringList{"AC-3"} << "8/8 pt";
    // AC-2 joins a sprint that already holds AC-3 and is expected ahead of it, so the new row has
    // to be put in at its place and not appended.
    QTest::newRow("to another sprint") << QStringList{"s-2"}
                                       << FilesEdit([](ProjectModel::Files &files) { files["s-2"].story->sprint = 5; })
                                       << QStringList{"AC-1"} << QStringList{"AC-2", "AC-3"} << "5/8 pt";
    QTest::newRow("gone") << QStringList{"s-2"} << FilesEdit([](ProjectModel::Files &files) { files.remove("s-2"); })
                          << QStringList{"AC-1"} << QStringList{"AC-3"} << "5/8 pt";
}

void TestSprintsView::storyChangesTouchOnlyTheirRows()
{
    QFETCH(QStringList, ids);
    QFETCH(FilesEdit, edit);
    QFETCH(QStringList, running);
    QFETCH(QStringList, planned);
    QFETCH(QString, points);
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    showRows(view);
    const QList<SprintCard *> cards = view.cards();
    // Taken before the edit, as the widgets in these maps are what the rows are compared with
    // afterwards.
    const QHash<QString, QWidget *> runningRows = rowsOf(cardNumbered(view, 4));
    const QHash<QString, QWidget *> plannedRows = rowsOf(cardNumbered(view, 5));

    m_model->changeFiles(ids, edit);
    QCoreApplication::processEvents();
    // Compares pointers: no card may be replaced, added or moved because of a story's change.
    QCOMPARE(view.cards(), cards);
    SprintCard *runningCard = cardNumbered(view, 4);
    QCOMPARE(runningCard->storyKeys(), running);
    QCOMPARE(cardNumbered(view, 5)->storyKeys(), planned);
    QCOMPARE(runningCard->pointsLabel(), points);
    // Every row that stays in its sprint is the same widget, showing its story as it is now.
    for (const auto &[before, card] : {std::pair(runningRows, runningCard), std::pair(plannedRows, cardNumbered(view, 5))}) {
        const QHash<QString, QWidget *> after = rowsOf(card);
        for (const auto &[key, row] : after.asKeyValueRange()) {
            // A story that has just come from the other sprint isn't in the earlier map, so its
            // row may be new. Only what it shows is checked, in the lines below.
            if (before.contains(key))
                QCOMPARE(row, before.value(key));
            const StoryRow shown = row->findChild<StoryLine *>()->story();
            // Works the row out again from the model and compares it whole, so a kept widget that
            // still shows old data fails. The lookup gives an optional, and a story missing from
            // the model would compare unequal too.
            QCOMPARE(Planning::story(m_model->files(), m_model->versions(), shown.id), std::optional(shown));
        }
    }
}

void TestSprintsView::eachStoryShowsOnceAfterRebuilds()
{
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The story lines a person sees on the running card, by key, once widgets let go are gone.
    const auto shown = [&view] {
        // A widget passed to deleteLater stays a child of the card until its delete event is
        // handled. Sending those events first keeps rows on their way out from being counted
        // beside their replacements.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SprintCard *card = cardNumbered(view, 4);
        QStringList keys;
        for (const StoryLine *line : card->findChildren<StoryLine *>()) {
            // Asks for visibility up to the card only, so the lines of a folded card drop out
            // whatever the state of the window.
            if (line->isVisibleTo(card))
                keys.append(line->story().meta.key);
        }
        // findChildren follows the order in which children were added, which after a rebuild
        // needn't be the order on the card.
        keys.sort();
        return keys;
    };
    const QStringList both{"AC-1", "AC-2"};
    QTRY_COMPARE(shown(), both);

    // From here on each step makes the card lay out its content again: the completion panel opens
    // and closes, then the card folds and opens. After each one, a row left behind would show as a
    // key listed twice.
    cardNumbered(view, 4)->completeButton()->click();
    QTRY_COMPARE(shown(), both);
    cardNumbered(view, 4)->cancelCompleteButton()->click();
    QTRY_COMPARE(shown(), both);
    cardNumbered(view, 4)->toggle();
    QTRY_COMPARE(shown(), QStringList());
    cardNumbered(view, 4)->toggle();
    QTRY_COMPARE(shown(), both);
    // Compact cards build their rows anew.
    view.resize(420, 900);
    // Compact cards have take-out buttons without text, so an empty text marks the end of the
    // switch. value(0) gives null while there are no buttons, which keeps the wait from reading an
    // empty list.
    QTRY_VERIFY(cardNumbered(view, 4)->takeOutButtons().value(0) && cardNumbered(view, 4)->takeOutButtons()[0]->text().isEmpty());
    QTRY_COMPARE(shown(), both);
    // A story taken out leaves no row behind.
    cardNumbered(view, 4)->takeOutButtons()[1]->click();
    QTRY_COMPARE(shown(), QStringList{"AC-1"});
}

void TestSprintsView::longSprint()
{
    // A list and not a hash, so the stories go in from AC-1 to AC-300. Each is worth one point and
    // none is done; the sprint has no committed figure, so its card has to add up the stories
    // itself.
    QList<std::pair<QString, QJsonObject>> stories;
    for (int i = 1; i <= 300; ++i)
        stories.append({QStringLiteral("s-%1").arg(i),
                         {{"key", QStringLiteral("AC-%1").arg(i)}, {"status", "ready"}, {"points", 1}, {"sprint", 4}}});
    m_plan->project(stories, {{"sprints", QJsonArray{sprintFact(4, "active", "2026-02-16", "2026-03-01")}}});
    m_model = m_plan->load(m_plan->ada(), QStringLiteral("ada"));
}

void TestSprintsView::longSprintBuildsRowsNearTheView()
{
    longSprint();
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    SprintCard *card = cardNumbered(view, 4);
    QTRY_VERIFY(!card->storyRows().isEmpty());
    QCOMPARE(card->storyKeys().size(), 300);
    // The exact number depends on the height of the rows and on how far ahead they are built. The
    // bound only has to lie well below 300 to show that most rows aren't built.
    QVERIFY2(card->storyRows().size() < 100, qPrintable(QString::number(card->storyRows().size())));

    // Scrolled to the end, the last rows are built and the first let go; a change shows in the built row.
    auto *scroll = view.findChild<QScrollArea *>();
    // Every row takes its room, built or not.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 300 * card->storyRows().constFirst()->height() - 600);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTRY_VERIFY(lineOf(card, QStringLiteral("AC-300")));
    // Letting go of rows out of reach is what keeps the number of widgets bounded, however far the
    // page is scrolled.
    QVERIFY(!lineOf(card, QStringLiteral("AC-1")));
    QVERIFY(card->storyRows().size() < 100);
    m_model->changeFiles({QStringLiteral("s-300")},
                         [](ProjectModel::Files &files) { files[QStringLiteral("s-300")].story->points = 8; });
    // Looked up twice within the condition because the row may be missing for a moment while the
    // card updates.
    QTRY_VERIFY(lineOf(card, QStringLiteral("AC-300")) && lineOf(card, QStringLiteral("AC-300"))->story().meta.points == 8);
    // 299 stories of one point and one of 8 make 307. Nothing is done, and without a committed
    // figure the total is the sum of the stories.
    QCOMPARE(card->pointsLabel(), "0/307 pt");
}

void TestSprintsView::storyChangeKeepsTheView_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<FilesEdit>("edit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("completing");
    // The id is captured by value, as the edit runs long after this function has returned. Raising
    // the points from 1 to 5 changes what the row and the card's total show, but not how many rows
    // there are.
    const auto points = [](const QString &id) {
        return FilesEdit([id](ProjectModel::Files &files) { files[id].story->points = 5; });
    };
    QTest::newRow("points in view") << QStringList{"s-150"} << points("s-150") << "AC-150" << false;
    QTest::newRow("points above the view") << QStringList{"s-3"} << points("s-3") << "AC-150" << false;
    QTest::newRow("points below the view") << QStringList{"s-290"} << points("s-290") << "AC-150" << false;
    QTest::newRow("a story leaves below the view")
        << QStringList{"s-290"} << FilesEdit([](ProjectModel::Files &files) { files["s-290"].story->sprint = 0; })
        << "AC-150" << false;
    // The new story is a copy of s-290 under its own id, name and key, so it lands in sprint 4
    // too. Its key puts it after AC-300, below the rows in view.
    QTest::newRow("a story joins below the view")
        << QStringList{"s-400"} << FilesEdit([](ProjectModel::Files &files) {
               FileRow row = files["s-290"];
               row.id = QStringLiteral("s-400");
               row.name = QStringLiteral("AC-400.md");
               row.story->key = QStringLiteral("AC-400");
               files.insert(row.id, row);
           })
        << "AC-150" << false;
    // At the end of the page there is nothing left to scroll to: if the content got shorter for
    // even a moment, the scroll bar would clamp its value and the page would jump.
    QTest::newRow("points at the end") << QStringList{"s-300"} << points("s-300") << "AC-300" << false;
    // The card is built anew as its completion panel opens, and on each change while it is open.
    QTest::newRow("points at the end while completing") << QStringList{"s-150"} << points("s-150") << "AC-300" << true;
}

void TestSprintsView::storyChangeKeepsTheView()
{
    QFETCH(QStringList, ids);
    QFETCH(FilesEdit, edit);
    QFETCH(QString, shown);
    QFETCH(bool, completing);
    longSprint();
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The pointer is used to the end of the test, also after the completion panel opens, so the
    // card object has to survive a rebuild of its content.
    SprintCard *card = cardNumbered(view, 4);
    QTRY_VERIFY(lineOf(card, QStringLiteral("AC-1")) && lineOf(card, QStringLiteral("AC-1"))->isVisible());
    // Scrolled down to a story, the page stays there while stories change.
    auto *scroll = view.findChild<QScrollArea *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    QWidget *viewport = scroll->viewport();
    // The top of the story's line in the viewport's coordinates, or -1 when its row isn't built or
    // is hidden. A line scrolled off above gives a negative number as well, so only 0 and up
    // counts as a place.
    const auto placeOf = [&](const QString &key) {
        StoryLine *line = lineOf(card, key);
        return line && line->isVisible() ? line->mapTo(viewport, QPoint(0, 0)).y() : -1;
    };
    QTRY_VERIFY(bar->maximum() > 5000);
    // A row far down doesn't exist yet and can't be scrolled to directly. Each retry therefore
    // moves 300 pixels on until the row gets built, then brings it into view with a margin of 200
    // above and below.
    QTRY_VERIFY([&] {
        if (lineOf(card, shown))
            scroll->ensureWidgetVisible(lineOf(card, shown), 0, 200);
        else
            bar->setValue(bar->value() + 300);
        QCoreApplication::processEvents();
        return placeOf(shown) >= 0;
    }());
    // Layout requests posted on the way take a few turns, more on a busy machine: the place
    // counts once it holds over three looks.
    const auto settledPlace = [&] {
        int last = placeOf(shown);
        // Three looks in a row have to agree with the one before, 30 ms apart, so the shortest
        // wait is about 90 ms; a move sets the count back to 0. After 100 looks, some 3 seconds,
        // the last place is returned even if it is still moving.
        for (int same = 0, looks = 0; same < 3 && looks < 100; ++looks) {
            QTest::qWait(30);
            const int now = placeOf(shown);
            same = now == last ? same + 1 : 0;
            last = now;
        }
        return last;
    };
    // Both are taken before the completion panel opens, so in that case the comparison at the end
    // covers the opening of the panel as well as the story's change.
    const int place = settledPlace();
    const int value = bar->value();

    if (completing) {
        card->completeButton()->click();
        QTRY_VERIFY(!card->completionMessage().isEmpty());
    }
    m_model->changeFiles(ids, edit);
    // Waits until a story that left or joined is counted, at 299 or 301. When only points change,
    // the number is right from the start and the settling below gives the card its time.
    QTRY_COMPARE(card->storyKeys().size(), Planning::stories(m_model->files(), m_model->versions(), 4).size());
    QCOMPARE(settledPlace(), place);
    // The scroll position is compared besides the place, since the two could shift by the same
    // amount and still leave the story somewhere else in the sprint.
    QCOMPARE(bar->value(), value);
}

void TestSprintsView::tabWalksEveryStoryInOrder()
{
    // Rows built as the focus moves down join the Tab order where they stand: Tab walks
    // the stories one after another, their line and then their take-out button.
    longSprint();
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Keyboard focus belongs to the active window; without this, focusWidget could be null and the
    // key presses would have no target.
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    SprintCard *card = cardNumbered(view, 4);
    QTRY_VERIFY(lineOf(card, QStringLiteral("AC-1")) && lineOf(card, QStringLiteral("AC-1"))->isVisible());
    lineOf(card, QStringLiteral("AC-1"))->setFocus(Qt::TabFocusReason);
    const auto focusedKey = [card]() -> QString {
        for (QWidget *row : card->storyRows()) {
            if (row->isAncestorOf(QApplication::focusWidget()))
                return row->findChild<StoryLine *>()->story().meta.key;
        }
        // Focus outside the rows is recorded under the widget's class name, so a Tab that leaves
        // the list shows up in the comparison and tells where it went.
        return QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                                           : QString();
    };
    QStringList walked;
    // Each story has two stops, its line and its button, so 160 looks cover 80 stories. A key is
    // added only when it differs from the last one, which makes the two stops count once. 80
    // stories reach beyond the rows built at first.
    for (int i = 0; i < 160; ++i) {
        const QString key = focusedKey();
        if (walked.isEmpty() || walked.constLast() != key)
            walked.append(key);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The page follows the focus once the loop runs, as between two key presses.
        QCoreApplication::processEvents();
    }
    QCOMPARE(walked, card->storyKeys().first(80));
}

void TestSprintsView::developerSeesNoControls()
{
    std::unique_ptr<ProjectModel> model = m_plan->load(m_plan->omar(), QStringLiteral("omar"));
    SprintsView view(*model, m_plan->account(), m_plan->theme());
    // The rows have to be built before the check: a card without rows has no take-out buttons for
    // anyone, and the test would pass without proving anything.
    showRows(view);
    QVERIFY(view.planButton()->isHidden());
    for (SprintCard *card : view.cards()) {
        QVERIFY(card->takeOutButtons().isEmpty());
        // The buttons aren't made at all for a developer, so they are null and not merely
        // disabled.
        QVERIFY(!card->startButton() && !card->removeButton() && !card->completeButton());
    }
}

void TestSprintsView::takeOutAndRemoveAfterAsking()
{
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    showRows(view);
    SprintCard *running = cardNumbered(view, 4);
    QCOMPARE(running->takeOutButtons().size(), 2);
    QCOMPARE(TestSupport::shownToolTip(*running->takeOutButtons()[1]), "Take AC-2 out of Sprint 4");
    running->takeOutButtons()[1]->click();
    // 0 stands for no sprint. The model and the server are checked one after the other, since a
    // change that shows on the page must also have been stored.
    QTRY_COMPARE(m_model->files().value(QStringLiteral("s-2")).story->sprint, 0);
    QTRY_COMPARE(m_plan->serverStory(QStringLiteral("s-2"))["sprint"].toInt(), 0);
    QVERIFY(TestSupport::serverActivity(m_plan->projectId(), 1).contains(QStringLiteral("set the sprint of AC-2 to none")));
    QTRY_COMPARE(cardNumbered(view, 4)->storyKeys(), QStringList{"AC-1"});

    // Sprint 5 holds a story: the remove asks first and says so.
    SprintCard *planned = cardNumbered(view, 5);
    planned->removeButton()->click();
    QCOMPARE(planned->removeQuestion(), "Remove Sprint 5? Its 1 story goes back to the backlog.");
    // The click has only opened the question; all six sprints are still on the server until it is
    // confirmed.
    QVERIFY(Planning::sprints(m_plan->serverFacts()).size() == 6);
    planned->confirmRemoveButton()->click();
    QTRY_COMPARE(Planning::sprints(m_plan->serverFacts()).size(), 5);
    // Compared without a further wait: by the time the sprint is gone from the server, its story
    // must already be back in the backlog and not point to a sprint that no longer exists.
    QCOMPARE(m_plan->serverStory(QStringLiteral("s-3"))["sprint"].toInt(), 0);
    QTRY_VERIFY(!cardNumbered(view, 5));
    // An empty planned sprint goes at once.
    cardNumbered(view, 6)->removeButton()->click();
    QTRY_COMPARE(Planning::sprints(m_plan->serverFacts()).size(), 4);
    QCOMPARE(view.failure(), QString());
}

void TestSprintsView::completeCarriesOver()
{
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    // The view isn't shown in this test. The cards exist as soon as it is built, and click() works
    // on hidden buttons.
    SprintCard *running = cardNumbered(view, 4);
    running->completeButton()->click();
    QCOMPARE(running->completionMessage(), "1 story isn't done (3 pts). Move it to");
    // Only the next planned sprint and the backlog are offered; sprint 6 is planned as well but
    // isn't a choice.
    QCOMPARE(running->carryChoice()->count(), 2);
    QCOMPARE(running->carryChoice()->itemText(0), "Sprint 5");
    QCOMPARE(running->carryChoice()->itemText(1), "the backlog");
    // Cancel closes the panel; opening it again keeps the choice.
    running->cancelCompleteButton()->click();
    QCOMPARE(running->completionMessage(), QString());
    running->completeButton()->click();
    // The choice was left at its first entry, Sprint 5, which is why AC-2 is expected there.
    running->confirmCompleteButton()->click();
    QTRY_COMPARE(m_plan->serverStory(QStringLiteral("s-2"))["sprint"].toInt(), 5);
    QTRY_COMPARE(Planning::sprints(m_plan->serverFacts()).value(3).state, "closed");
    const SprintRecord closed = Planning::sprints(m_plan->serverFacts()).value(3);
    // AC-1 was done and AC-2 wasn't, so the 8 points split into 5 completed and 3 carried. Both
    // figures are stored with the sprint, as AC-2 no longer belongs to it.
    QCOMPARE(closed.completed, 5);
    QCOMPARE(closed.carried, 3);
    // With nothing running, the first planned sprint leads the page, and its start button is free
    // to use.
    QTRY_COMPARE(view.cards().first()->sprint().number, 5);
    QCOMPARE(view.hint(), "6 sprints · 4 closed · 15 points a sprint on average");
    QVERIFY(cardNumbered(view, 5)->startButton()->isEnabled());
}

void TestSprintsView::planSprint()
{
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    view.planButton()->click();
    PlanSprintForm *form = view.planForm();
    QVERIFY(form);
    QCOMPARE(form->sheet()->subtitle(), "Then set stories' sprint to 7, or ask Vantoly to fill it.");
    // The sheet shows every field without scrolling.
    QTRY_VERIFY(form->isVisible());
    QVERIFY(form->height() >= form->sheet()->sizeHint().height());
    QCOMPARE(form->nameField()->placeholderText(), "Sprint 7");
    QCOMPARE(form->planButton()->text(), "Plan Sprint 7");
    // The suggestion follows on from sprint 6, which ends on March 29: the start is the day after,
    // and the end on April 12 makes it 14 days, both ends counted.
    QCOMPARE(form->startField()->date(), QDate(2026, 3, 30));
    QCOMPARE(form->endField()->date(), QDate(2026, 4, 12));
    // Past the end, the end moves along and keeps the length.
    form->startField()->setDate(QDate(2026, 4, 20));
    QCOMPARE(form->endField()->date(), QDate(2026, 5, 3));
    form->startField()->setDate(QDate(2026, 4, 1));
    QCOMPARE(form->endField()->date(), QDate(2026, 5, 3));

    QTest::keyClicks(form->nameField(), QStringLiteral("Polish"));
    QCOMPARE(form->planButton()->text(), "Plan Polish");
    form->planButton()->click();
    // The button is off while the request is under way, so a second click can't plan the sprint
    // twice. The form closes only once the request has succeeded.
    QVERIFY(!form->planButton()->isEnabled());
    QTRY_VERIFY(!view.planForm());
    const SprintRecord planned = Planning::sprints(m_plan->serverFacts()).last();
    QCOMPARE(planned.name, "Polish");
    QCOMPARE(planned.number, 7);
    QCOMPARE(planned.start, "2026-04-01");
    QCOMPARE(planned.end, "2026-05-03");
    QTRY_VERIFY(cardNumbered(view, 7));
    QVERIFY(TestSupport::serverActivity(m_plan->projectId(), 1).contains(QStringLiteral("planned Polish")));
}

void TestSprintsView::failuresStayOnThePage()
{
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    showRows(view);
    // Opened while the server still runs, so that one outage tests both the page's failure message
    // and the form's own.
    view.planButton()->click();
    PlanSprintForm *form = view.planForm();
    m_plan->server().stop();
    cardNumbered(view, 4)->takeOutButtons()[1]->click();
    QTRY_VERIFY(!view.failure().isEmpty());
    QVERIFY2(view.failure().startsWith(QLatin1String("Couldn't take AC-2 out of Sprint 4: ")), qPrintable(view.failure()));
    // After the failure the model has to hold the sprint as the server has it, not the change that
    // didn't get through.
    QCOMPARE(m_model->files().value(QStringLiteral("s-2")).story->sprint, 4);

    // The form stays open with the reason, and can be sent again.
    form->planButton()->click();
    QTRY_VERIFY(!form->failure().isEmpty());
    QVERIFY2(form->failure().startsWith(QLatin1String("Couldn't plan the sprint: ")), qPrintable(form->failure()));
    QCOMPARE(view.planForm(), form);
    QVERIFY(form->planButton()->isEnabled());
    QCOMPARE(Planning::sprints(m_model->facts()).size(), 6);
    // The server is shared by all tests, so it has to be up again before the next init creates a
    // project on it.
    m_plan->server().restart();
    form->reject();
}

void TestSprintsView::staleStartIsRefused()
{
    // With nothing running, another planner starts sprint 6 behind this page's back.
    await(ProjectEdits::of(*m_model).planning().completeSprint(4, false, m_plan->account().people()));
    // A second model of the same project plays the other planner. It is loaded after sprint 4 was
    // completed, so it too sees that nothing runs.
    std::unique_ptr<ProjectModel> other = m_plan->load(m_plan->ada(), QStringLiteral("ada"));
    SprintsView view(*m_model, m_plan->account(), m_plan->theme());
    QVERIFY(cardNumbered(view, 5)->startButton()->isEnabled());
    // An empty optional means the start went through. The first model hasn't taken in that change
    // when the click below is made, so its request rests on an outdated plan.
    QCOMPARE(await(ProjectEdits::of(*other).planning().startSprint(6)), std::nullopt);
    cardNumbered(view, 5)->startButton()->click();
    QTRY_VERIFY(!view.failure().isEmpty());
    QCOMPARE(view.failure(), "Couldn't start the sprint: The plan changed meanwhile. Try again.");
    // The page now shows the server's plan, where sprint 6 runs.
    QTRY_COMPARE(view.cards().first()->sprint().number, 6);
    // The refusal also brought the newer plan in, so the usual rule applies again: while sprint 6
    // runs, no other sprint can be started.
    QVERIFY(!cardNumbered(view, 5)->startButton()->isEnabled());
}

// Gives the test a QApplication, which the widgets need. The generated moc code is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSprintsView)
#include "tst_sprints_view.moc"
