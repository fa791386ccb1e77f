// The backlog against the local server: totals and chips, filter and search over the
// cards, new epics and stories typed in place, and what a stakeholder does not see.

#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/planning/backlog_card.h"
#include "views/planning/backlog_style.h"
#include "views/planning/backlog_view.h"
#include "views/planning/filter_chip.h"
#include "views/planning/new_story_row.h"
#include "views/planning/story_table.h"
#include "views/stories/story_styles.h"

#include "../../support/coro_wait.h"
#include "../../support/planning_project.h"
#include "../../support/shown_text.h"

#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using TestSupport::await;

namespace {

// Indexes into BacklogView::chips(), so the order here must follow the order in which the view
// lists its chips.
enum Chip { all, ready, inProgress, blocked, inReview, done };

// The keys of the rows the card's table holds now, top to bottom. Rows that the filter or the
// search took out are missing, which is how the cases below see their effect.
QStringList keysOf(const BacklogCard *card)
{
    QStringList keys;
    for (const StoryRow &row : card->table()->rows())
        keys.append(row.meta.key);
    return keys;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the cases share one server project
// and one m_model while building their own views. The cases that create epics and stories leave
// them behind, so the ones that count on the seeded five files have to stay ahead of them.
class TestBacklogView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void totalsAndCards();
    void filterAndSearch();
    void collapsing();
    void tableRowsByWidth();
    void narrowAndScrollingPagesKeepToTheirWidth();
    void newEpicWithReturn();
    void newStoryInAnEpic();
    void emptyProjectAndStakeholder();
    void markupInTheSprintNameShowsAsWritten();
    void newRowKeptWhileTheServerIsAway_data();
    void newRowKeptWhileTheServerIsAway();

private:
    // Blocks until the model has loaded, so the caller gets one that is ready for a view.
    std::unique_ptr<ProjectModel> modelFor(const QString &projectId, const QString &meId, Role role);

    // Declared before the model, so that it is also destroyed after it.
    std::unique_ptr<TestSupport::PlanningProject> m_plan;
    std::unique_ptr<ProjectModel> m_model;
    // Id of a second project that gets no files, for the empty state.
    QString m_emptyId;
};

// Seeds two epics and three stories. AC-2 and AC-3 belong to AC-1, AC-4 names no epic, and AC-9
// stays without stories. The points are 2, 1 and 0, of which only the 2 of AC-2 are done. The
// figures expected in the cases below follow from these rows, so a change here has to be carried
// through to them.
void TestBacklogView::initTestCase()
{
    m_plan = std::make_unique<TestSupport::PlanningProject>();
    QVERIFY(m_plan->isReady());
    const TestSupport::PlanningProject &plan = *m_plan;
    m_emptyId = plan.server().createProject(plan.ada(), QStringLiteral("Blank"));
    // AC-3 names its epic as "ac-1" on purpose: it must still land under AC-1, whatever the letter
    // case.
    plan.server().insertRows(QStringLiteral("files"), {
        plan.storyFile(QStringLiteral("e-1"), {{"key", "AC-1"}, {"status", "ready"}, {"type", "epic"}}),
        plan.storyFile(QStringLiteral("e-9"), {{"key", "AC-9"}, {"status", "ready"}, {"type", "epic"}}),
        plan.storyFile(QStringLiteral("s-2"), {{"key", "AC-2"}, {"status", "done"}, {"points", 2}, {"epic", "AC-1"}}),
        plan.storyFile(QStringLiteral("s-3"), {{"key", "AC-3"}, {"status", "blocked"}, {"owner", plan.omar()}, {"points", 1}, {"epic", "ac-1"}}),
        plan.storyFile(QStringLiteral("s-4"), {{"key", "AC-4"}, {"status", "ready"}, {"points", 0}}),
    });
    // The heading of each text is the title the cases look for, such as "Gift wrap" for AC-3. The
    // epic e-9 gets no version.
    plan.server().insertRows(QStringLiteral("file_versions"), {
        plan.firstVersion(QStringLiteral("e-1"), QStringLiteral("approved"), QStringLiteral("# Checkout\n")),
        plan.firstVersion(QStringLiteral("s-2"), QStringLiteral("approved"), QStringLiteral("# Saved cards\n")),
        plan.firstVersion(QStringLiteral("s-3"), QStringLiteral("approved"), QStringLiteral("# Gift wrap\n")),
        plan.firstVersion(QStringLiteral("s-4"), QStringLiteral("approved"), QStringLiteral("# Receipts\n")),
    });
    // Loaded once the rows are in place, so the first case already finds them.
    m_model = modelFor(plan.projectId(), plan.ada(), Role::po);
}

// Builds the project by hand with a single member who holds the given role. The same user can
// therefore be product owner in one model and stakeholder in another, with nothing changed on the
// server.
std::unique_ptr<ProjectModel> TestBacklogView::modelFor(const QString &projectId, const QString &meId, Role role)
{
    Project project;
    project.id = projectId;
    project.key = QStringLiteral("AC");
    project.members = {Member{meId, {role}, true}};
    auto model = std::make_unique<ProjectModel>(Backend::db(),
                                                project, meId, QStringLiteral("ada"), QStringLiteral("ada"));
    await(model->load());
    return model;
}

// The model goes first, while the project and the server it was loaded from are still there.
void TestBacklogView::cleanupTestCase()
{
    m_model.reset();
    m_plan.reset();
}

void TestBacklogView::totalsAndCards()
{
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 800);
    // Epics are counted apart from stories: five files make 3 stories and 2 epics. The points are
    // 2 + 1 + 0 = 3, and only AC-2 is done.
    QCOMPARE(view.hint(), "3 stories · 2 epics · 2 of 3 points done · no sprint yet");
    // 2 of 3 points is 66.67 percent; the view cuts the fraction off and does not round up to 67.
    QCOMPARE(view.percent(), 66);
    QCOMPARE(view.chips()[all]->count(), 3);
    QCOMPARE(view.chips()[blocked]->count(), 1);
    QCOMPARE(view.chips()[inReview]->count(), 0);
    const QList<BacklogCard *> cards = view.cards();
    // One card for each of the two epics, then the loose card for stories without an epic.
    QCOMPARE(cards.size(), 3);
    QCOMPARE(keysOf(cards[0]), (QStringList{"AC-2", "AC-3"}));
    // Stories first, then points: AC-2 is one of two stories done, and brings 2 of the 2 + 1
    // points.
    QCOMPARE(cards[0]->summary(), "1/2 · 2/3 pt");
    QCOMPARE(cards[1]->message(), "No stories yet.");
    QVERIFY(cards[2]->isLoose());
    QCOMPARE(keysOf(cards[2]), QStringList{"AC-4"});
    // The view has not been shown yet, so isVisible() would be false for all its children.
    // isVisibleTo() asks whether the button would show along with the view.
    QVERIFY(view.newEpicButton()->isVisibleTo(&view));
    QVERIFY(view.newStoryButton()->isVisibleTo(&view));
    QVERIFY(!view.isEmptyShown());

    // The epic's title opens its document.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The click below aims at titleRect(), so the header must have settled into its one-line
    // layout first.
    QTRY_VERIFY(!cards[0]->isStacked());
    QSignalSpy opened(&view, &BacklogView::openRequested);
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, cards[0]->titleRect().center());
    QCOMPARE(opened.size(), 1);
    // The signal carries the file's id, not the key AC-1 seen on the card.
    QCOMPARE(opened[0][0].toString(), "e-1");
}

// The chip and the search text both narrow the rows of the cards. An epic left without rows stays
// on the page, dimmed, and its message tells an epic that has no stories at all from one whose
// stories are merely hidden.
void TestBacklogView::filterAndSearch()
{
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 800);
    view.chips()[blocked]->click();
    QVERIFY(view.chips()[blocked]->isOn());
    QVERIFY(!view.chips()[all]->isOn());
    QList<BacklogCard *> cards = view.cards();
    QCOMPARE(keysOf(cards[0]), QStringList{"AC-3"});
    QVERIFY(!cards[0]->isDimmed());
    QVERIFY(cards[1]->isDimmed());
    // AC-9 has no stories under any filter, so its message does not turn into the one about the
    // filter.
    QCOMPARE(cards[1]->message(), "No stories yet.");
    // AC-4 is ready, not blocked: the loose card loses its row but stays in the list.
    QCOMPARE(keysOf(cards[2]), QStringList{});
    // Choosing the selected chip again keeps it; counts ignore the filter.
    view.chips()[blocked]->click();
    QVERIFY(view.chips()[blocked]->isOn());
    QCOMPARE(view.chips()[all]->count(), 3);

    view.chips()[done]->click();
    // A card with a row left to show has no message.
    QCOMPARE(view.cards()[0]->message(), QString());
    QCOMPARE(keysOf(view.cards()[0]), QStringList{"AC-2"});
    // Back to all stories, so that the searches below are not narrowed by the chip as well.
    view.chips()[all]->click();

    // The owner is found by display name, though the story stores a user id.
    QVERIFY(m_plan->account().people().value(m_plan->omar()).name.contains(QLatin1String("omar")));
    // Blanks around the text and letter case must not matter: this has to find "omar".
    view.search()->setText(QStringLiteral("  OMAR\t"));
    QTRY_COMPARE(keysOf(view.cards()[0]), QStringList{"AC-3"});
    view.search()->setText(QStringLiteral("receipts"));
    QTRY_COMPARE(keysOf(view.cards()[0]), QStringList{});
    // Taken again here to be compared with the list at the end of the case.
    cards = view.cards();
    // AC-1 does have stories, but neither title matches "receipts", hence the other message.
    QCOMPARE(cards[0]->message(), "No stories match the filter.");
    QVERIFY(cards[0]->isDimmed());
    QCOMPARE(keysOf(cards[2]), QStringList{"AC-4"});
    // Spaces only let every story through, but still dim the epic without stories.
    view.search()->setText(QStringLiteral("   "));
    QTRY_COMPARE(keysOf(view.cards()[0]), (QStringList{"AC-2", "AC-3"}));
    QVERIFY(view.cards()[1]->isDimmed());
    // Searching and filtering kept every card; only their rows changed.
    QCOMPARE(view.cards(), cards);
}

void TestBacklogView::collapsing()
{
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 800);
    BacklogCard *card = view.cards()[0];
    // The height of the open card, to compare with once it is collapsed.
    const int open = card->height();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->chevronRect().center());
    // The cards are asked for anew from here on instead of using the pointer from above, since a
    // refresh is free to replace them.
    QTRY_VERIFY(view.cards()[0]->height() < open);
    QVERIFY(!view.cards()[0]->table()->isVisibleTo(view.cards()[0]));
    // The collapsed state follows the key through a refresh.
    m_model->changeFacts([](QJsonObject &facts) { facts.insert(QStringLiteral("note"), 1); });
    // Gives the refresh a turn of the event loop. QTRY_VERIFY checks at once, so without the wait
    // it could pass on the card as it was before the refresh.
    QTest::qWait(1);
    QTRY_VERIFY(!view.cards()[0]->table()->isVisibleTo(view.cards()[0]));
}

void TestBacklogView::narrowAndScrollingPagesKeepToTheirWidth()
{
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    // Tall enough that nothing needs to scroll, so the whole width belongs to the cards.
    view.resize(1000, 2000);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Laid out for its width: one line per epic header, the action beside the title.
    const int margin = BacklogStyle::build(m_plan->theme().styles(), m_plan->theme().area<StoryStyles>()).page.margin;
    QTRY_VERIFY(!view.cards()[0]->isStacked());
    QTRY_COMPARE(view.newEpicButton()->y(), margin);
    // The table starts where the header ends, so its y stands for the height of a one-line header.
    const int wideHeader = view.cards()[0]->table()->y();

    // Short enough to scroll: the rows keep to their cards beside the scroll bar.
    view.resize(1000, 300);
    auto *scroll = view.findChild<QScrollArea *>();
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QTRY_VERIFY2(view.cards()[0]->table()->width() <= view.cards()[0]->width(),
                 qPrintable(QStringLiteral("rows %1 in a card of %2")
                                .arg(view.cards()[0]->table()->width())
                                .arg(view.cards()[0]->width())));
    // The card's right edge in viewport coordinates: it must not reach under the scroll bar.
    QVERIFY(view.cards()[0]->mapTo(scroll->viewport(), QPoint(view.cards()[0]->width(), 0)).x()
            <= scroll->viewport()->width());

    // Below 520 the epic's header takes a second line for its status and figures, and the
    // header's action goes under the title.
    view.resize(420, 2000);
    QTRY_VERIFY(view.cards()[0]->table()->y() > wideHeader);
    // The 30 pixels above the margin tell a button on a line of its own from one that merely
    // shifted a little.
    QTRY_VERIFY(view.newEpicButton()->y() > margin + 30);
}

// Feeds a bare table the rows of the first card and tries the widths at the edges: 519 is compact,
// 759 has columns but no owner, and 760 is the first width that shows the owner too.
void TestBacklogView::tableRowsByWidth()
{
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    const QList<StoryRow> rows = view.cards()[0]->table()->rows();
    const BacklogStyle style = BacklogStyle::build(m_plan->theme().styles(), m_plan->theme().area<StoryStyles>());
    StoryTable table(style, m_plan->theme().styles(), *m_model, m_plan->account());
    table.setRows(rows, 519);
    QVERIFY(table.isCompact());
    // Compact rows fold owner, sprint and points into one text; row 1 is AC-3.
    QCOMPARE(table.texts(1), (QStringList{"AC-3", "Gift wrap", "omar · Backlog · 1pt", "Blocked"}));
    table.setRows(rows, 759);
    QCOMPARE(table.texts(1), (QStringList{"AC-3", "Gift wrap", "Backlog", "1pt", "Blocked"}));
    table.setRows(rows, 760);
    QCOMPARE(table.texts(1), (QStringList{"AC-3", "Gift wrap", "omar", "Backlog", "1pt", "Blocked"}));
    // A story without an owner, done, so never shaping.
    QCOMPARE(table.texts(0), (QStringList{"AC-2", "Saved cards", "Unassigned", "Backlog", "2pt", "Done"}));
}

// Return in an empty field creates an epic without a title and opens it, although the Add button
// is off for as long as nothing is typed.
void TestBacklogView::newEpicWithReturn()
{
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    QSignalSpy opened(&view, &BacklogView::openRequested);
    view.newEpicButton()->click();
    QVERIFY(view.addRow()->isVisibleTo(&view));
    QCOMPARE(view.addRow()->field()->placeholderText(), "What's the epic about?");
    QVERIFY(!view.addRow()->addButton()->isEnabled());
    QTest::keyClick(view.addRow()->field(), Qt::Key_Return);
    // Checked without waiting: the row closes on the key itself, not when the server has answered.
    QVERIFY(!view.addRow()->isVisibleTo(&view));
    QTRY_COMPARE(opened.size(), 1);
    const QString id = opened[0][0].toString();
    QCOMPARE(m_model->files().value(id).story->type, "epic");
    // The two seeded epics, the loose card and the new epic.
    QTRY_COMPARE(view.cards().size(), 4);
    QCOMPARE(view.failure(), QString());
}

// One input row serves both the page's button and the epics' own add areas. Choosing an epic while
// the row is open points it at that epic and drops what was typed.
void TestBacklogView::newStoryInAnEpic()
{
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(1);
    QSignalSpy opened(&view, &BacklogView::openRequested);
    view.newStoryButton()->click();
    QCOMPARE(view.addRow()->field()->placeholderText(), "What's the story about?");
    view.addRow()->field()->setText(QStringLiteral("half typed"));
    BacklogCard *epic = view.cards()[0];
    QTest::mouseClick(epic, Qt::LeftButton, {}, epic->addRect().center());
    QCOMPARE(view.addRow()->field()->placeholderText(), "A story in AC-1: what's it about?");
    // The "half typed" text was meant for a story without an epic and must not carry over.
    QCOMPARE(view.addRow()->field()->text(), QString());
    // Esc closes the row.
    QTest::keyClick(view.addRow()->field(), Qt::Key_Escape);
    QVERIFY(!view.addRow()->isVisibleTo(&view));
    QTest::mouseClick(epic, Qt::LeftButton, {}, epic->addRect().center());
    QTest::keyClicks(view.addRow()->field(), QStringLiteral("Gift cards"));
    QVERIFY(view.addRow()->addButton()->isEnabled());
    view.addRow()->addButton()->click();
    QTRY_COMPARE(opened.size(), 1);
    // A story refers to its epic by key, not by the id e-1.
    QCOMPARE(m_model->files().value(opened[0][0].toString()).story->epic, "AC-1");
    // AC-2, AC-3 and the new story.
    QTRY_VERIFY(keysOf(view.cards()[0]).size() == 3);
}

// An empty project offers a product owner a new epic but no new story yet; a stakeholder gets
// neither, nor the add area on the cards.
void TestBacklogView::emptyProjectAndStakeholder()
{
    std::unique_ptr<ProjectModel> empty = modelFor(m_emptyId, m_plan->ada(), Role::po);
    BacklogView view(*empty, m_plan->account(), m_plan->theme());
    QCOMPARE(view.hint(), "0 stories · 0 epics · 0 of 0 points done · no sprint yet");
    // With 0 of 0 points there is nothing to divide by, and the share has to come out as 0.
    QCOMPARE(view.percent(), 0);
    QVERIFY(view.isEmptyShown());
    QVERIFY(view.cards().isEmpty());
    QVERIFY(view.newEpicButton()->isVisibleTo(&view));
    QVERIFY(!view.newStoryButton()->isVisibleTo(&view));

    // The same user and project as m_model; only the role differs.
    std::unique_ptr<ProjectModel> watching = modelFor(m_plan->projectId(), m_plan->ada(), Role::stakeholder);
    BacklogView readOnly(*watching, m_plan->account(), m_plan->theme());
    readOnly.resize(1000, 800);
    QVERIFY(!readOnly.newEpicButton()->isVisibleTo(&readOnly));
    QVERIFY(!readOnly.newStoryButton()->isVisibleTo(&readOnly));
    // A null rectangle means there is no place on the card to click for a new story.
    QCOMPARE(readOnly.cards()[0]->addRect(), QRect());
}

// The name holds tags that a rich text label would turn into bold and italics. Finding the whole
// hint among the shown texts proves that the tags reach the screen as plain characters.
void TestBacklogView::markupInTheSprintNameShowsAsWritten()
{
    const QString name = QStringLiteral("<b>Bold</b> <i>run</i>");
    m_model->changeFacts([&name](QJsonObject &facts) {
        facts.insert(QStringLiteral("sprint"),
                     QJsonObject{{"number", 9}, {"name", name}, {"days", QJsonArray{"Mon", "Tue"}}, {"today", 0}, {"doneBefore", QJsonArray()}});
    });
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    view.resize(1000, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.hint().endsWith(name + QStringLiteral(" is running")));
    QVERIFY2(TestSupport::shownTexts(view).contains(view.hint()), qPrintable(TestSupport::shownTexts(view).join(u'|')));
    // The model is shared, so the sprint goes again.
    m_model->changeFacts([](QJsonObject &facts) { facts.remove(QStringLiteral("sprint")); });
}

// Runs the case below once for a story and once for an epic; the column name must match the one
// QFETCH asks for.
void TestBacklogView::newRowKeptWhileTheServerIsAway_data()
{
    QTest::addColumn<bool>("epic");
    QTest::newRow("story") << false;
    QTest::newRow("epic") << true;
}

// Takes one new row through a failed save, a retry that fails too and a retry that succeeds. Both
// runs stop and restart the server themselves, so the second starts with it back.
void TestBacklogView::newRowKeptWhileTheServerIsAway()
{
    QFETCH(bool, epic);
    const QString title = epic ? QStringLiteral("Offline epic") : QStringLiteral("Offline story");
    BacklogView view(*m_model, m_plan->account(), m_plan->theme());
    // The narrowest desk's backlog still has room for the mark beside the title.
    view.resize(900, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Whether the new row is listed and marked as not saved.
    const auto offline = [&] {
        for (const BacklogCard *card : view.cards()) {
            if (epic && card->epic() && card->epic()->title == title)
                return card->isUnsent();
            const QList<StoryRow> &rows = card->table()->rows();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i].title == title)
                    return card->table()->texts(int(i)).contains(QStringLiteral("Not saved yet"));
            }
        }
        return false;
    };

    // Made while the server is away: listed, marked as not saved, with Retry beside the sentence.
    m_plan->server().stop();
    (epic ? view.newEpicButton() : view.newStoryButton())->click();
    QTest::keyClicks(view.addRow()->field(), title);
    view.addRow()->addButton()->click();
    QTRY_COMPARE(view.failure(),
                 QStringLiteral("Vantoly can't reach the server. Your change is kept and will be sent when it's back."));
    QVERIFY(view.retryButton()->isVisibleTo(&view));
    QTRY_VERIFY(offline());
    // Saves a picture of this state for a person to look at, into the folder the variable names.
    // The data tag keeps the story's and the epic's picture apart.
    if (!qEnvironmentVariableIsEmpty("VANTOLY_GRABS"))
        view.grab().save(QDir(qEnvironmentVariable("VANTOLY_GRABS")).filePath(QStringLiteral("backlog-kept-%1.png").arg(QTest::currentDataTag())));
    // Still away: Retry keeps it as it is.
    view.retryButton()->click();
    // Nothing is expected to change, so there is no condition to poll for; the wait gives the
    // failing retry time to do damage.
    QTest::qWait(200);
    QVERIFY(offline());
    QVERIFY(view.retryButton()->isVisibleTo(&view));

    // Back: Retry sends it, and the mark, the sentence and Retry go.
    m_plan->server().restart();
    view.retryButton()->click();
    QTRY_COMPARE(view.failure(), QString());
    // No polling here: once the sentence is gone, the button and the mark must be gone too.
    QVERIFY(!view.retryButton()->isVisibleTo(&view));
    QVERIFY(!offline());
    // Asks the server itself, since the model listed the row even while it was not saved.
    const QJsonArray stored = await(Backend::db().execute(Hosted::Query(QStringLiteral("files"))
                                                              .select(QStringLiteral("name"))
                                                              .eq(QStringLiteral("project_id"), m_plan->projectId())));
    const QString slug = epic ? QStringLiteral("offline-epic") : QStringLiteral("offline-story");
    // Exactly one: the attempts that failed and the one that went through must not add up to
    // duplicates.
    QCOMPARE(std::count_if(stored.begin(), stored.end(),
                           [&slug](const QJsonValue &row) { return row[QLatin1String("name")].toString().contains(slug); }),
             1);
}

QTEST_MAIN(TestBacklogView)
#include "tst_backlog_view.moc"
