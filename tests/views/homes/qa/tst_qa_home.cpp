// The QA home: its rows, counts and toast on a store filled directly, and the QA
// member's home of the demo shop against the local server: test cases made once,
// verdicts, passing and sending back. Set VANTOLY_GRABS to a folder to keep pictures.

#include "core/account/account.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/controls/steady_scroll_area.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/qa/qa_buttons.h"
#include "views/homes/qa/case_row.h"
#include "views/homes/qa/qa_sections.h"
#include "views/homes/qa/story_line.h"
#include "views/homes/qa/toast.h"
#include "views/homes/qa/verify.h"
#include "views/homes/frame/role_home.h"
#include "views/theme/theme.h"

#include "../../../support/coro_wait.h"
#include "../../../support/home_fixture.h"
#include "../../../support/home_store.h"
#include "../../../support/tool_tips.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

using TestSupport::await;
using TestSupport::HomeStore::S;
using TestSupport::HomeStore::Store;
using TestSupport::HomeStore::V;

namespace {

// Builds a case without a store, for the tests that hand cases straight to CaseCount or CaseRow.
// Id, criterion, text and story are fixed, so cases from here differ in status alone.
TestCase testCase(const QString &status)
{
    return TestCase{QStringLiteral("tc-0"), 0, QStringLiteral("Check: it loads"), status, QStringLiteral("s")};
}

// Gives the JSON of one stored test case. `ac` is the zero-based index of the criterion it checks,
// and `storyId` ties it to its story. The tests store it under a key such as "k-1:tc-0", while
// `id` holds only the part after the colon.
QJsonObject caseRecord(const QString &id, qint64 ac, const QString &status, const QString &story,
                       const QString &text = {})
{
    // Without a text the id goes into it: "tc-1" reads "Check: tc-1", which verdictsAndGating then
    // looks for in the bug report.
    return {{"id", id},
            {"ac", ac},
            {"text", text.isEmpty() ? "Check: " + id : text},
            {"status", status},
            {"storyId", story}};
}

//! Where `widget` sticks out of one of its ancestors up to `top`, or empty when it lies whole in each.
QString cutBy(const QWidget *widget, const QWidget *top)
{
    // Checks every step of the parent chain, because a widget can lie whole in its own parent and
    // still be cut where that parent sticks out further up. `top` has to be `widget` or one of its
    // ancestors, as the walk ends nowhere else.
    for (const QWidget *child = widget; child != top; child = child->parentWidget()) {
        // geometry() is in the parent's coordinates, so it compares directly with the parent's
        // rect(). Shared edges count as inside: a child that fills its parent exactly is not cut.
        if (!child->parentWidget()->rect().contains(child->geometry()))
            return QStringLiteral("%1 cut by %2")
                .arg(widget->accessibleName(), child->parentWidget()->metaObject()->className());
    }
    return {};
}

// Reads the state that assistive technology gets, which can differ from a button's own isOn(). A
// widget without an accessible interface counts as unchecked.
bool checked(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face && face->state().checked;
}

// Keeps the order of the lines, so one comparison checks both which stories are listed and how
// they are sorted.
QStringList lineKeys(const QList<Homes::Qa::StoryLine *> &lines)
{
    QStringList keys;
    for (const Homes::Qa::StoryLine *line : lines)
        keys.append(line->row().meta.key);
    return keys;
}

// Two bullets under the heading make criteria 0 and 1. The backticks in the second let verifyPane
// tell the stored text from the text on screen.
const QString twoCriteria = QStringLiteral("# S\n\n## Acceptance criteria\n\n- It loads.\n- It `saves`.\n");

} // namespace

// Drives the QA home twice over: on stores filled in the test, where each test starts afresh, and
// on one demo project that the later tests share and change. Qt Test runs the slots in the order
// they are declared, so the demo tests lean on their order: homeAtBothWidths expects VD-35 and
// VD-40 still in review, before the pass and the send-back move them on. A new demo test has to
// fit in with what those before it leave behind.
class TestQaHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void caseCount_data();
    void caseCount();
    void caseRow_data();
    void caseRow();
    void listsAndFocus();
    void casesFollowTheirRecords();
    void verifyPane();
    void verdictsAndGating();
    void toastKeepsEachNoticeItsFullTime();
    void onlyLinesNearTheViewAreBuilt();
    void aStoryWithoutVersionsHasNoPane();
    void stackedWithoutBugsLeavesOneGap();
    void linesReachPastThePanelsText();
    void paneTakesTheHeightOfItsArrangement_data();
    void paneTakesTheHeightOfItsArrangement();

    // Against the demo seed: first the home as seeded, then the writes.
    void homeAtBothWidths();
    void casesOnceFromTheBaseCriteria();
    void racingMembersWriteOneSet();
    void onlyQaWritesTestCases();
    // Has to stay ahead of passMovesToDoneThenSays: it needs VD-35 with its send-back button, and
    // the pass moves that story to done.
    void failedSendBackKeepsTheReason();
    void passMovesToDoneThenSays();
    void sendBackWritesTheNoteThenTheComment();

private:
    // Uses the account that m_account points to at the time of the call, so a demo test calls
    // openShopAs first to get the signed-in one.
    Homes::Context context(ProjectModel &model) { return m_home.context(model, *m_account); }
    // Returns null when the sign-in fails, so each caller checks the model before using it. The
    // caller owns the model and has to keep it alive longer than the home built on it.
    std::unique_ptr<ProjectModel> openShopAs(const QString &first);

    // One fixture serves all tests, so the signed-in member, the demo data and the recorded
    // navigation calls carry over from one test to the next.
    TestSupport::HomeFixture m_home{TestSupport::HomeFixture::Pictures::loaded};
    // Owns the account used until openShopAs points m_account at the demo session's.
    std::unique_ptr<Account> m_offline;
    //! The demo session's account once someone signed in, else one signed out.
    Account *m_account = nullptr;
};

void TestQaHome::initTestCase()
{
    // A failure here makes Qt Test skip every test function, so none of them meets a null
    // m_account.
    QVERIFY(m_home.startDemo().isRunning());
    m_offline = std::make_unique<Account>(Backend::db());
    m_account = m_offline.get();
}

// Opens the project anew on each call. m_account is switched only after the sign-in worked, so a
// failed one leaves the earlier account in place.
std::unique_ptr<ProjectModel> TestQaHome::openShopAs(const QString &first)
{
    if (!m_home.demo().signInAs(first))
        return nullptr;
    m_account = &m_home.demo().account();
    return m_home.demo().open(QStringLiteral("Vantoly Shop"));
}

void TestQaHome::caseCount_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Color::Token>("tone");

    // An empty list gets words instead of "0/0 pass", and it is not green, although no case in it
    // fails.
    QTest::newRow("none") << QStringList{} << "no cases" << Color::Token::muted;
    QTest::newRow("all pass") << QStringList{"pass", "pass", "pass"} << "3/3 pass" << Color::Token::stGreen;
    // This row and the next share the text "2/3 pass"; only the tone tells a case still to be
    // tested from one that failed.
    QTest::newRow("one untested") << QStringList{"pass", "pass", "untested"} << "2/3 pass" << Color::Token::muted;
    QTest::newRow("one failing") << QStringList{"pass", "pass", "fail"} << "2/3 pass" << Color::Token::stRed;
}

void TestQaHome::caseCount()
{
    QFETCH(QStringList, statuses);
    QList<TestCase> cases;
    for (const QString &status : statuses)
        cases.append(testCase(status));
    Homes::Qa::CaseCount count(m_home.theme(), cases);
    QTEST(count.text(), "text");
    QTEST(count.tone(), "tone");
    // Digits keep one width each: "10/11" stands as wide as "11/11".
    QList<TestCase> ten(10, testCase("pass"));
    // Ten passing and one untested make "10/11 pass". Against "11/11 pass" just one digit differs,
    // so any difference in width comes from that digit.
    ten.append(testCase("untested"));
    QCOMPARE(Homes::Qa::CaseCount(m_home.theme(), ten).sizeHint().width(),
             Homes::Qa::CaseCount(m_home.theme(), QList<TestCase>(11, testCase("pass"))).sizeHint().width());
}

// `passOn` and `failOn` say which half of the verdict pair is lit, and `word` what the row shows
// when it has no pair.
void TestQaHome::caseRow_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("passOn");
    QTest::addColumn<bool>("failOn");
    QTest::addColumn<QString>("word");

    QTest::newRow("pass") << "pass" << true << false << "Pass";
    QTest::newRow("fail") << "fail" << false << true << "Fail";
    QTest::newRow("untested") << "untested" << false << false << "Untested";
    // The status is matched exactly, capitals included. "Pass" lights neither half, although as a
    // word it reads the same as a real pass.
    QTest::newRow("capital P is no pass") << "Pass" << false << false << "Pass";
    QTest::newRow("empty") << "" << false << false << "";
    // An unknown status is still shown: each word gets a capital first letter and the rest in
    // lower case.
    QTest::newRow("two words") << "needs RETEST" << false << false << "Needs Retest";
}

void TestQaHome::caseRow()
{
    QFETCH(QString, status);
    QStringList verdicts;
    Homes::Qa::CaseRow row(m_home.theme(), testCase(status), true, true, [&](const QString &verdict) { verdicts.append(verdict); });
    // The verdict pair and the status word exclude each other; line by line below, the last
    // argument of setCase decides which of them the row has.
    QVERIFY(row.passButton() && row.failButton() && !row.statusWord());
    QTEST(row.passButton()->isOn(), "passOn");
    QTEST(row.failButton()->isOn(), "failOn");
    QTEST(checked(row.passButton()), "passOn");
    // Each half names its case, and follows a new text.
    QCOMPARE(row.passButton()->accessibleName(), "Pass: Check: it loads");
    TestCase renamed = testCase(status);
    renamed.text = QStringLiteral("Check: it loads fast");
    row.setCase(renamed, true);
    QCOMPARE(row.failButton()->accessibleName(), "Fail: Check: it loads fast");
    // The halves hand over their word, whatever the case holds; the row decides nothing.
    row.passButton()->click();
    row.failButton()->click();
    QCOMPARE(verdicts, (QStringList{"pass", "fail"}));
    // The clicks leave the lit half as it was. It follows the case given to the row, so a verdict
    // shows once the changed case comes back and not by the click itself.
    QTEST(row.passButton()->isOn(), "passOn");

    // The same row drops its buttons when verdicts are no longer allowed, so button pointers taken
    // before this call must not be used after it.
    row.setCase(testCase(status), false);
    QVERIFY(!row.passButton() && row.statusWord());
    QTEST(row.statusWord()->text(), "word");
}

void TestQaHome::listsAndFocus()
{
    Store store({Role::qa});
    // K-1 and K-4 are both done, but only K-1 has a test case, and only K-1 is expected under the
    // verified stories. BUG-3 appears in review and is also the one bug logged.
    store.story({"K-1", "done"}, {V{"approved"}})
        .story({"K-2", "in_review"}, {V{"approved"}})
        .story({"K-10", "in_review"}, {V{"approved"}})
        .story({"BUG-3", "in_review"}, {V{"approved"}})
        .story({"K-4", "done"}, {V{"approved"}})
        .record("test_case", "k-1:tc-0", caseRecord("tc-0", 0, "pass", "k-1"));
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    // Outside a scroll area, the lists build their lines once they show.
    home.show();
    // K-10 comes after K-2, so the numbers in the keys are compared as numbers; as plain text
    // "K-10" would come first.
    QCOMPARE(lineKeys(home.inReviewLines()), (QStringList{"BUG-3", "K-2", "K-10"}));
    QCOMPARE(home.inReviewPanel()->hint(), QStringLiteral("3 waiting"));
    QCOMPARE(lineKeys(home.verifiedLines()), QStringList{"K-1"});
    QCOMPARE(home.verifiedPanel()->hint(), QStringLiteral("recently"));
    QVERIFY(home.bugsPanel());
    QCOMPARE(home.bugsPanel()->hint(), QStringLiteral("1 logged"));
    // Nothing picked: the first in review, its line selected.
    QVERIFY(home.verify());
    QCOMPARE(home.verify()->row().meta.key, QStringLiteral("BUG-3"));
    QVERIFY(home.inReviewLines().first()->isSelected());
    QVERIFY(checked(home.inReviewLines().first()));

    // A picked story keeps its pane after it leaves the lists; the pane is the same one.
    home.inReviewLines().at(2)->click();
    // picked() gives the story's id, "k-10", not the key "K-10" that the line shows.
    QCOMPARE(home.picked().value_or(QString()), QStringLiteral("k-10"));
    // A QPointer turns null when its widget is deleted, so it can prove both that the pane was
    // kept and, further down, that it went away.
    QPointer<Homes::Qa::VerifyPane> pane = home.verify();
    QCOMPARE(pane->row().meta.key, QStringLiteral("K-10"));
    // The home follows a change of the model only after events have run. The first check after a
    // change therefore waits, and the checks after it can be plain.
    store.model->changeFiles({"k-10"}, [](ProjectModel::Files &files) { files["k-10"].story->status = "in_progress"; });
    QTRY_COMPARE(lineKeys(home.inReviewLines()), (QStringList{"BUG-3", "K-2"}));
    QCOMPARE(home.verify(), pane.data());
    QCOMPARE(pane->row().meta.status, QStringLiteral("in_progress"));
    QCOMPARE(pane->verdictNote().value_or(QString()), QStringLiteral("Not in review."));

    // A case arriving updates its story's line in place.
    QPointer<Homes::Qa::StoryLine> kept = home.inReviewLines().at(1);
    store.record("test_case", "k-2:tc-0", caseRecord("tc-0", 0, "fail", "k-2"));
    QTRY_COMPARE(kept->count()->text(), QStringLiteral("0/1 pass"));
    QCOMPARE(kept->count()->tone(), Color::Token::stRed);

    // A picked story that goes away gives the pane to the first in review.
    store.model->changeFiles({"k-10"}, [](ProjectModel::Files &files) { files.remove("k-10"); });
    QTRY_VERIFY(!pane);
    // The pane and the pick part here: the pane falls back to the first story in review, while
    // picked() still names the removed one.
    QCOMPARE(home.verify()->row().meta.key, QStringLiteral("BUG-3"));
    QCOMPARE(home.picked().value_or(QString()), QStringLiteral("k-10"));
}

void TestQaHome::aStoryWithoutVersionsHasNoPane()
{
    Store store({Role::qa});
    store.story({"K-1", "in_review"});
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    // Outside a scroll area, the lists build their lines once they show.
    home.show();
    QCOMPARE(lineKeys(home.inReviewLines()), QStringList{"K-1"});
    // A version carries the criteria, so without one the story is listed but there is nothing to
    // verify. No other panel takes the pane's place, and the right column offers no button.
    QVERIFY(!home.verify());
    QVERIFY(!home.pickPanel());
    QVERIFY(home.rightColumn()->findChildren<QAbstractButton *>().isEmpty());

    // Its first version brings the pane.
    store.story({"K-1", "in_review"}, {V{"approved", twoCriteria}});
    QTRY_VERIFY(home.verify());
    QCOMPARE(home.verify()->criteria().size(), 2);
}

void TestQaHome::stackedWithoutBugsLeavesOneGap()
{
    Store store({Role::qa});
    store.story({"K-1", "in_review"}, {V{"approved", twoCriteria}})
        .record("test_case", "k-1:a", caseRecord("a", 0, "pass", "k-1"));
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    // Stacked below 832, with room below to spare as in the home's scroll area.
    home.resize(600, 3000);
    home.show();
    // Positions are final only after the window is shown and the pending layout requests have run;
    // measured earlier, they could be those of an unfinished layout.
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QCoreApplication::processEvents();
    QVERIFY(home.verify());
    // No story here is a bug, so the panel is missing altogether. If its place were still laid out
    // between the lists and the pane, the gap below would be more than one spacing.
    QVERIFY(!home.bugsPanel());
    // The pane sits one spacing below the lists.
    const QWidget *verified = home.verifiedPanel();
    // Mapping the point at y = height gives the first row below the panel, so the subtraction
    // yields the gap itself, with no correction by one.
    const int listsEnd = verified->mapTo(&home, QPoint(0, verified->height())).y();
    QCOMPARE(home.rightColumn()->mapTo(&home, QPoint(0, 0)).y() - listsEnd, 20);
}

void TestQaHome::linesReachPastThePanelsText()
{
    Store store({Role::qa});
    store.story({"K-1", "in_review"}, {V{"approved", twoCriteria}}).story({"K-2", "in_review"}, {V{"approved"}});
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    home.resize(1000, 1200);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QCoreApplication::processEvents();
    // A line's fill reaches 8 past the panel's text on each side; its key lines up with
    // the panel's title, as the empty list's sentence does.
    const Homes::Panel *panel = home.inReviewPanel();
    // Maps into the panel's coordinates, since the widgets compared sit at different depths and
    // their own x() values refer to different parents.
    const auto left = [panel](const QWidget *widget) { return widget->mapTo(panel, QPoint(0, 0)).x(); };
    const int text = left(panel->findChild<Homes::Text *>());
    QCOMPARE(text, 16);
    for (const Homes::Qa::StoryLine *line : home.inReviewLines()) {
        // With the text at 16, a line starts at 8 and ends 8 before the panel's right edge, while
        // its own first text is back at 16.
        QCOMPARE(left(line), text - 8);
        QCOMPARE(left(line) + line->width(), panel->width() - text + 8);
        QCOMPARE(left(line->findChild<Homes::Text *>()), text);
    }
    // No story is done, so this panel shows its empty note, the sentence whose left edge is
    // compared.
    const Homes::Panel *verified = home.verifiedPanel();
    const Homes::EmptyNote *empty = verified->findChild<Homes::EmptyNote *>();
    QVERIFY(empty && empty->isVisible());
    QCOMPARE(empty->mapTo(verified, QPoint(0, 0)).x(), text);
}

void TestQaHome::paneTakesTheHeightOfItsArrangement_data()
{
    QTest::addColumn<int>("width");
    // Beside the lists the pane is 3/5 of the rest: under 500 wide just past 832, as in a
    // 1200-wide window with the explorer and the chat open.
    QTest::newRow("beside, pane 487 wide") << 832;
    // The rest is the width less a gap of 20: (850 - 20) * 3 / 5 = 498. For 832 it is 487.2, cut
    // to 487, and for 1000 it is 588.
    QTest::newRow("beside, pane 498 wide") << 850;
    QTest::newRow("beside, pane 588 wide") << 1000;
    // Under 832 the pane gets the whole width, so the width set and the pane's width are the same
    // number.
    QTest::newRow("stacked, pane 480 wide") << 480;
    QTest::newRow("stacked, pane 360 wide") << 360;
}

void TestQaHome::paneTakesTheHeightOfItsArrangement()
{
    QFETCH(int, width);
    // The sentences are long enough to wrap in a narrow pane. Wrapping makes the height depend on
    // the width, which is what this test measures.
    const QString criteria = QStringLiteral("# S\n\n## Acceptance criteria\n\n"
                                            "- The card form fits a small screen without hiding the pay button.\n"
                                            "- Rotating the phone keeps what was typed in every field of the form.\n");
    Store store({Role::qa});
    store.story({"K-1", "in_review"}, {V{"approved", criteria}})
        .record("test_case", "k-1:a", caseRecord("a", 0, "pass", "k-1", "Check: the card form fits a small screen."))
        .record("test_case", "k-1:b",
                caseRecord("b", 0, "fail", "k-1", "Check: the pay button shows without scrolling."))
        .record("test_case", "k-1:c",
                caseRecord("c", 1, "untested", "k-1", "Check: rotating the phone keeps what was typed."));
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    // The height is far more than the content needs, so a pane of the wrong height comes from its
    // own layout and not from a lack of room.
    home.resize(width, 3000);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QCoreApplication::processEvents();
    Homes::Qa::VerifyPane *pane = home.verify();
    QVERIFY(pane);
    // A pane still holding the height of another width would fail here: too low and its rows are
    // squeezed, too high and it leaves a hole.
    QCOMPARE(pane->height(), pane->heightForWidth(pane->width()));
    QCOMPARE(pane->caseRows().size(), 3);
    for (Homes::Qa::CaseRow *row : pane->caseRows()) {
        QCOMPARE(row->height(), row->heightForWidth(row->width()));
        QCOMPARE(cutBy(row->passButton(), &home), QString());
        QCOMPARE(cutBy(row->failButton(), &home), QString());
    }
    // cutBy needs real widgets. The three buttons exist because the member is QA and the story is
    // in review.
    for (const QWidget *button : {pane->logBugButton(), pane->sendBackButton(), pane->passButton()})
        QCOMPARE(cutBy(button, &home), QString());
}

void TestQaHome::casesFollowTheirRecords()
{
    Store store({Role::qa});
    store.story({"K-2", "in_review"}, {V{"approved"}})
        .story({"K-3", "in_review"}, {V{"approved"}})
        .record("test_case", "k-2:a", caseRecord("a", 0, "pass", "k-2"))
        .record("test_case", "k-2:b", caseRecord("b", 1, "fail", "k-2"));
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    // Outside a scroll area, the lists build their lines once they show.
    home.show();
    QCOMPARE(lineKeys(home.inReviewLines()), (QStringList{"K-2", "K-3"}));
    QCOMPARE(home.inReviewLines().at(0)->count()->text(), QStringLiteral("1/2 pass"));
    QCOMPARE(home.inReviewLines().at(1)->count()->text(), QStringLiteral("no cases"));

    // A record that now names another story leaves the first one's count for the other's.
    store.record("test_case", "k-2:b", caseRecord("b", 1, "pass", "k-3"));
    // The record keeps its key "k-2:b", yet it counts for K-3: `storyId` decides, not the key. K-2
    // is left with its passing case alone, so both lines read "1/1 pass".
    QTRY_COMPARE(home.inReviewLines().at(1)->count()->text(), QStringLiteral("1/1 pass"));
    QCOMPARE(home.inReviewLines().at(0)->count()->text(), QStringLiteral("1/1 pass"));

    // A removed record leaves its story's count.
    store.model->changeRecords("test_case", {"k-2:a"}, [](QHash<QString, QJsonValue> &rows) { rows.remove("k-2:a"); });
    // K-2 has no record left and goes back to "no cases". "k-2:b" stays and still counts for K-3.
    QTRY_COMPARE(home.inReviewLines().at(0)->count()->text(), QStringLiteral("no cases"));
    QCOMPARE(home.inReviewLines().at(1)->count()->text(), QStringLiteral("1/1 pass"));
}

void TestQaHome::verifyPane()
{
    Store store({Role::qa});
    store.story({"K-1", "in_review", 0, 0, QStringLiteral("Changed the rule"), QString()},
                {V{"approved", twoCriteria}, V{"draft", twoCriteria + "- It `syncs`.\n"}})
        .record("test_case", "k-1:b", caseRecord("b", 0, "pass", "k-1"))
        .record("test_case", "k-1:a", caseRecord("a", 0, "fail", "k-1"))
        .record("test_case", "k-1:z", caseRecord("z", 7, "pass", "k-1"));
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    // The home is not shown in this test. Unlike the lines of the lists, the pane exists as soon
    // as the home is built.
    Homes::Qa::VerifyPane *pane = home.verify();
    QVERIFY(pane);
    QCOMPARE(pane->accessibleName(), QStringLiteral("Verify K-1"));
    // The criteria come from the approved version, as written with their backticks. The later
    // draft repeats both, and only the one it adds appears in draftCriteria().
    QCOMPARE(pane->criteria(), (QStringList{"It loads.", "It `saves`."}));
    QCOMPARE(pane->draftCriteria(), QStringList{"It `syncs`."});
    // Rows under their criterion in case order; the case of no criterion is only counted.
    QStringList shown;
    // The star marks a row that is the first of its criterion. Case b was stored before a, so the
    // expected order shows that the rows are sorted.
    for (Homes::Qa::CaseRow *row : pane->caseRows())
        shown.append(row->testCase().id + (row->isFirst() ? "*" : ""));
    QCOMPARE(shown, (QStringList{"a*", "b"}));
    // Case a fails while b and z pass: 2 of 3. Case z points at criterion 7, of which there is
    // none, so it has no row but still counts.
    QCOMPARE(pane->summary(), QStringLiteral("2 of 3 pass \u00b7 1 failing"));
    const QList<Homes::Text *> texts = pane->findChildren<Homes::Text *>();
    // Compares whole texts, so finding "It saves." shows that the backticks are dropped on screen,
    // although criteria() keeps them.
    const auto shows = [&](const QString &text) {
        return std::any_of(texts.cbegin(), texts.cend(), [&](const Homes::Text *each) { return each->text() == text; });
    };
    QVERIFY(shows("No test case covers this criterion."));
    QVERIFY(shows("It saves."));
    QVERIFY(shows("CR-14 added criterion 2. Its test cases are new."));
    QVERIFY(shows("\u00b7 "));
}

void TestQaHome::verdictsAndGating()
{
    Store store({Role::qa});
    store.story({"K-1", "in_review"}, {V{"approved", twoCriteria}})
        .record("test_case", "k-1:tc-0", caseRecord("tc-0", 0, "pass", "k-1"))
        .record("test_case", "k-1:tc-1", caseRecord("tc-1", 1, "untested", "k-1"));
    // The fixture is shared and records every navigation call, so calls left by earlier tests
    // would spoil the comparisons below.
    m_home.nav.calls.clear();
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    Homes::Qa::VerifyPane *pane = home.verify();
    QVERIFY(pane->passButton());
    // One untested case is enough to hold the story back; nothing has failed yet.
    QVERIFY(!pane->passButton()->isEnabled());
    QCOMPARE(TestSupport::shownToolTip(*pane->passButton()), QStringLiteral("Every test case has to pass first"));
    // The help shows on the disabled button.
    home.show();
    home.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&home));
    // Sending the event directly spares the test a real cursor and the delay before a tooltip. It
    // takes the same spot twice, in the button's coordinates and on the screen.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), pane->passButton()->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(pane->passButton(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Every test case has to pass first"));
    QToolTip::hideText();

    // Fail on an untested case stores the failure and starts a bug report about it.
    Homes::Qa::CaseRow *second = pane->caseRows().at(1);
    second->failButton()->click();
    // The model has the new status right after the click, while the buttons catch up later. That
    // is why the checks on isOn() below wait and this one does not.
    QCOMPARE(store.model->testCases("k-1").at(1).status, QStringLiteral("fail"));
    QCOMPARE(m_home.nav.calls, (QStringList{"open k-1", "chat Log a bug on K-1: \"Check: tc-1\" fails. "}));
    // Fail again clears it, with no second report; then pass enables "Pass story".
    m_home.nav.calls.clear();
    // The rows are asked for again after each change instead of using `second`, so the test does
    // not depend on a refresh keeping the row.
    QTRY_VERIFY(pane->caseRows().at(1)->failButton()->isOn());
    pane->caseRows().at(1)->failButton()->click();
    // A second Fail takes the verdict back to "untested" and not to a pass, so the story stays
    // blocked until someone passes the case.
    QCOMPARE(store.model->testCases("k-1").at(1).status, QStringLiteral("untested"));
    QVERIFY(m_home.nav.calls.isEmpty());
    QTRY_VERIFY(!pane->caseRows().at(1)->failButton()->isOn());
    pane->caseRows().at(1)->passButton()->click();
    QTRY_VERIFY(pane->passButton()->isEnabled());
    QVERIFY(pane->passButton()->toolTip().isEmpty());

    pane->logBugButton()->click();
    // The pane's own button names only the story. The prompt ends in a space, ready for the member
    // to type on.
    QCOMPARE(m_home.nav.calls, (QStringList{"open k-1", "chat Log a bug on K-1: "}));

    // The send-back form: focused when opened, "Send back" only with a reason, a cancelled
    // reason kept for the next opening.
    pane->sendBackButton()->click();
    QVERIFY(pane->isSendingBack());
    // hasFocus() holds only in the active window, which the activation before the tooltip check
    // has provided.
    QTRY_VERIFY(pane->reasonField()->hasFocus());
    QCOMPARE(pane->reasonField()->placeholderText(), QStringLiteral("What should  fix? (required)"));
    // Spaces, tabs and line breaks alone are no reason, so the form cannot be sent with them.
    pane->reasonField()->setPlainText(" \n\t ");
    QVERIFY(!pane->submitButton()->isEnabled());
    pane->reasonField()->setPlainText("Totals are off");
    QVERIFY(pane->submitButton()->isEnabled());
    pane->cancelButton()->click();
    QVERIFY(!pane->isSendingBack());
    pane->sendBackButton()->click();
    QCOMPARE(pane->reasonField()->toPlainText(), QStringLiteral("Totals are off"));

    // Not QA: a sentence instead of the controls, and no verdict pair on the cases.
    Store other({Role::developer});
    other.story({"K-1", "in_review"}, {V{"approved", twoCriteria}})
        .record("test_case", "k-1:tc-0", caseRecord("tc-0", 0, "pass", "k-1"));
    const Homes::Context developerContext = context(*other.model);
    Homes::Qa::Sections developer(developerContext);
    // The story and its case are like those QA gets controls for; only the role differs, so the
    // sentence comes from the role.
    QCOMPARE(developer.verify()->verdictNote().value_or(QString()), QStringLiteral("Only QA can pass or fail a story."));
    QVERIFY(!developer.verify()->caseRows().first()->passButton());
}

void TestQaHome::toastKeepsEachNoticeItsFullTime()
{
    Store store({Role::qa});
    const Homes::Context ctx = context(*store.model);
    Homes::Qa::Sections home(ctx);
    home.resize(1000, 600);
    home.show();
    // Shortened so that the test can wait out whole notices.
    home.setToastDuration(std::chrono::milliseconds(600));
    home.say("first", std::nullopt);
    QVERIFY(home.toast() && home.toast()->isVisible());
    // With this attribute mouse events go to what lies beneath, so a toast never blocks the
    // controls it covers.
    QVERIFY(home.toast()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::qWait(300);
    home.say("second", QStringLiteral("more"));
    const QUuid second = home.notice()->id;
    QCOMPARE(home.toast()->notice()->title, QStringLiteral("second"));
    // Past the first notice's time the second stays.
    QTest::qWait(400);
    // About 700 ms have passed since "first" and 400 since "second". A timer still running from
    // the first notice would have ended at 600 and taken the second with it.
    QVERIFY(home.notice());
    QCOMPARE(home.notice()->id, second);
    QTRY_VERIFY(!home.notice());
    // The toast widget stays after the time is up; it is only left without a notice.
    QVERIFY(!home.toast()->notice());
    // The card hangs 10 below the right column.
    const int top = home.toast()->mapTo(&home, QPoint(0, Homes::Qa::Toast::shadow)).y();
    // The card starts `shadow` below the top of the toast widget, which leaves room for the
    // shadow. QRect::bottom() is the last row inside the rectangle, so 1 is added to reach its
    // real end.
    QCOMPARE(top, home.rightColumn()->geometry().bottom() + 1 + 10);
}

void TestQaHome::onlyLinesNearTheViewAreBuilt()
{
    Store store({Role::qa});
    for (int i = 1; i <= 60; ++i)
        store.story({QStringLiteral("K-%1").arg(i), "in_review"}, {V{"approved"}});
    const Homes::Context ctx = context(*store.model);
    // As the role home holds it.
    SteadyScrollArea page;
    page.setWidgetResizable(true);
    // The scroll area takes ownership in setWidget, so the home is not deleted here.
    auto *home = new Homes::Qa::Sections(ctx);
    page.setWidget(home);
    page.resize(1000, 400);
    page.show();
    QTRY_VERIFY(home->inReviewLines().size() < 60);
    // The count is of the stories, not of the lines built, and so is the panel's hint below.
    QCOMPARE(home->inReviewCount(), qsizetype(60));
    QCOMPARE(lineKeys(home->inReviewLines()).first(), QStringLiteral("K-1"));

    // A refresh keeps the lines of the stories that stay, also when another leaves the
    // list, and shows them anew in place.
    const QPointer<Homes::Qa::StoryLine> first = home->inReviewLines().at(0);
    // The first two must outlive the refresh, and the third must be deleted with its story's place
    // in the list.
    const QPointer<Homes::Qa::StoryLine> second = home->inReviewLines().at(1);
    const QPointer<Homes::Qa::StoryLine> third = home->inReviewLines().at(2);
    store.model->changeFiles({"k-3"}, [](ProjectModel::Files &files) { files["k-3"].story->status = "in_progress"; });
    store.record("test_case", "k-2:tc-0", caseRecord("tc-0", 0, "fail", "k-2"));
    // Both changes are in the model before this wait, so the checks after it see the result of the
    // two together: 60 stories less one make 59 waiting.
    QTRY_COMPARE(second->count()->text(), QStringLiteral("0/1 pass"));
    QCOMPARE(home->inReviewPanel()->hint(), QStringLiteral("59 waiting"));
    QCOMPARE(lineKeys(home->inReviewLines().mid(0, 3)), (QStringList{"K-1", "K-2", "K-4"}));
    QCOMPARE(home->inReviewLines().at(0), first.data());
    QCOMPARE(home->inReviewLines().at(1), second.data());
    QTRY_VERIFY(!third);

    // Scrolled to the end: the last lines are built, the first ones are gone, and a line
    // built late picks its story as any other.
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    QTRY_COMPARE(lineKeys(home->inReviewLines()).last(), QStringLiteral("K-60"));
    QTRY_VERIFY(!first);
    home->inReviewLines().last()->click();
    QCOMPARE(home->picked().value_or(QString()), QStringLiteral("k-60"));
    QCOMPARE(home->verify()->row().meta.key, QStringLiteral("K-60"));
    QVERIFY(home->inReviewLines().last()->isSelected());
}

void TestQaHome::casesOnceFromTheBaseCriteria()
{
    const auto model = openShopAs("lena");
    // Starting from none proves that the case found at the end was made by this test.
    QVERIFY(model);
    // VD-31's draft adds a criterion to its approved one: the cases follow the approved text.
    QVERIFY(model->testCases("vd31").isEmpty());
    await(ProjectEdits::of(*model).records().ensureTestCases("vd31"));
    await(ProjectEdits::of(*model).records().ensureTestCases("vd31"));
    // The project is opened again, so the cases come from what the server stored and not from the
    // model that made them.
    const QList<TestCase> cases = m_home.demo().open("Vantoly Shop")->testCases("vd31");
    // One case after two calls: the second call added nothing. Had the draft been followed, its
    // extra criterion would have brought another.
    QCOMPARE(cases.size(), 1);
    QCOMPARE(cases.first().id, QStringLiteral("tc-0"));
    QCOMPARE(cases.first().ac, qint64(0));
    QCOMPARE(cases.first().text, QStringLiteral("Check: It works on mobile."));
}

void TestQaHome::racingMembersWriteOneSet()
{
    QVERIFY(m_home.demo().signInAs("lena"));
    const auto first = m_home.demo().open("Vantoly Shop");
    // Two models of one project act as two members' windows, each with its own view of which cases
    // exist.
    const auto second = m_home.demo().open("Vantoly Shop");
    QVERIFY(first->testCases("vd40").isEmpty());
    QCoro::Task<> one = ProjectEdits::of(*first).records().ensureTestCases("vd40");
    // Both tasks are started before either is awaited, so their writes can overlap. Awaiting the
    // first at once would only test one call after the other.
    QCoro::Task<> two = ProjectEdits::of(*second).records().ensureTestCases("vd40");
    await(std::move(one));
    await(std::move(two));
    QStringList ids;
    for (const TestCase &each : m_home.demo().open("Vantoly Shop")->testCases("vd40"))
        ids.append(each.id);
    // Two criteria give two cases. A set written by each model would show up here as more ids.
    QCOMPARE(ids, (QStringList{"tc-0", "tc-1"}));
}

void TestQaHome::onlyQaWritesTestCases()
{
    const auto model = openShopAs("jonas");
    QVERIFY(model);
    const TestCase stored = model->testCases("vd35").first();
    // The write has to throw for a member who is not QA; the check after it reads the project
    // afresh to see that the stored verdict did not change.
    QVERIFY(TestSupport::failure<std::exception>(ProjectEdits::of(*model).records().setTestCase(stored, "fail")));
    QCOMPARE(m_home.demo().open("Vantoly Shop")->testCases("vd35").first().status, stored.status);
}

void TestQaHome::passMovesToDoneThenSays()
{
    const auto model = openShopAs("lena");
    QVERIFY(model);
    // VD-35: one passing, one failing and one untested case under its first criterion,
    // none under its second.
    QStringList statuses;
    // Joins criterion and status, as in "0pass", so one list checks the number of cases, their
    // order and where they belong. A changed seed fails here and not somewhere further down.
    for (const TestCase &each : model->testCases("vd35"))
        statuses.append(QString::number(each.ac) + each.status);
    QCOMPARE(statuses, (QStringList{"0pass", "0untested", "0fail"}));

    const Homes::Context ctx = context(*model);
    Homes::Qa::Sections home(ctx);
    home.show();
    home.pick("vd35");
    Homes::Qa::VerifyPane *pane = home.verify();
    QCOMPARE(pane->row().meta.key, QStringLiteral("VD-35"));
    // Cases that pass already are left alone, since another click on a lit verdict can take it
    // back, as Fail does in verdictsAndGating.
    for (Homes::Qa::CaseRow *row : pane->caseRows()) {
        if (row->testCase().status != QLatin1String("pass"))
            row->passButton()->click();
    }
    // The second criterion has no case, and that does not hold the story back: the cases that
    // exist have to pass.
    QTRY_VERIFY(pane->passButton() && pane->passButton()->isEnabled());
    pane->passButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(home.notice(), 10000);
    QCOMPARE(home.notice()->title, QStringLiteral("VD-35 passed QA"));
    QCOMPARE(home.notice()->detail.value_or(QString()), QStringLiteral("Moved to Done. The sprint burndown updated."));
    QVERIFY(!pane->failure());
    // This check does not wait: by the time the notice is up, the new status must already be on
    // the server.
    QCOMPARE(m_home.demo().open("Vantoly Shop")->files().value("vd35").story->status, QStringLiteral("done"));
    QTRY_COMPARE(pane->verdictNote().value_or(QString()), QStringLiteral("Passed."));
}

void TestQaHome::sendBackWritesTheNoteThenTheComment()
{
    const auto model = openShopAs("lena");
    QVERIFY(model);
    const Homes::Context ctx = context(*model);
    Homes::Qa::Sections home(ctx);
    home.show();
    home.pick("vd40");
    Homes::Qa::VerifyPane *pane = home.verify();
    pane->setSendingBack(true);
    QCOMPARE(pane->ownerFirstName(), QStringLiteral("Jonas"));
    QCOMPARE(pane->reasonField()->placeholderText(), QStringLiteral("What should Jonas fix? (required)"));
    // The line breaks and spaces around the reason have to be gone in both the note and the
    // comment; the text between them stays as typed.
    pane->reasonField()->setPlainText("\n  Totals are a cent off.  \n\n");
    pane->submitButton()->click();
    // The form closes on submit, before the server has answered. failedSendBackKeepsTheReason
    // covers the other end, where it is open again after a failure.
    QVERIFY(!pane->isSendingBack());
    QTRY_VERIFY_WITH_TIMEOUT(home.notice(), 10000);
    QCOMPARE(home.notice()->title, QStringLiteral("VD-40 sent back to Jonas"));
    QVERIFY(!home.notice()->detail);
    const auto fresh = [&] { return m_home.demo().open("Vantoly Shop"); };
    // The comment is written after the status and the note, so it may still be missing when the
    // notice shows. Each try opens the project anew to see what the server holds.
    QTRY_VERIFY_WITH_TIMEOUT(!fresh()->comments().isEmpty() && fresh()->comments().first().text == "Totals are a cent off.", 10000);
    // Opened once more and kept, so that the checks below all look at the same state.
    const auto after = fresh();
    QCOMPARE(after->files().value("vd40").story->status, QStringLiteral("in_progress"));
    QCOMPARE(after->files().value("vd40").story->note.value_or(QString()), QStringLiteral("Sent back by %1: Totals are a cent off.").arg(model->meShort()));
    QCOMPARE(after->comments().first().fileId.value_or(QString()), QStringLiteral("vd40"));
    // Once sent, the reason is cleared, unlike a cancelled one, which is kept for the next
    // opening.
    QVERIFY(pane->reasonField()->toPlainText().isEmpty());
    QVERIFY(!pane->failure());
}

void TestQaHome::failedSendBackKeepsTheReason()
{
    const auto model = openShopAs("lena");
    QVERIFY(model);
    const Homes::Context ctx = context(*model);
    Homes::Qa::Sections home(ctx);
    home.show();
    home.pick("vd35");
    Homes::Qa::VerifyPane *pane = home.verify();
    QVERIFY(pane->sendBackButton());
    pane->setSendingBack(true);
    pane->reasonField()->setPlainText("Rounding is off");
    // Stopped after the project is open and the form filled in, so that only the write of the
    // send-back meets the missing server.
    m_home.demo().server().stop();
    pane->submitButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(pane->failure(), 10000);
    // Restarted before the remaining checks, because a failed check leaves the test at once and
    // the later tests need the server.
    m_home.demo().server().restart();
    // Only the start is compared, since what follows depends on the error that the platform
    // reports.
    QVERIFY(pane->failure()->startsWith(QStringLiteral("Couldn't save it: ")));
    QVERIFY(pane->isSendingBack());
    QCOMPARE(pane->reasonField()->toPlainText(), QStringLiteral("Rounding is off"));
    QVERIFY(!home.notice());
}

void TestQaHome::homeAtBothWidths()
{
    const auto model = openShopAs("lena");
    QVERIFY(model);
    Homes::RoleHome home(context(*model));
    home.show();
    // The role home picks its content by the member's role; finding the QA sections inside shows
    // that it chose them for Lena.
    auto *sections = home.findChild<Homes::Qa::Sections *>();
    QVERIFY(sections);
    QCOMPARE(lineKeys(sections->inReviewLines()).first(), QStringLiteral("VD-35"));
    QVERIFY(lineKeys(sections->inReviewLines()).contains(QStringLiteral("VD-40")));
    QVERIFY(sections->bugsPanel());
    QCOMPARE(sections->bugLines().size(), 1);
    // The sections 1000 and 700 wide: the pane beside the lists, then under them.
    for (const int width : {1000, 700}) {
        // Adds the page's side margins to the width wanted. For 1000, 1064 is at least 768, so
        // each side is 32 and the window 1064 wide; for 700, 764 falls short, so each side is 20
        // and the window 740.
        const int side = width + 64 >= 768 ? 32 : 20;
        home.resize(width + 2 * side, 2400);
        // The page's scroll bar may take a little of the width.
        QTRY_VERIFY(sections->width() > width - 24 && sections->width() <= width);
        // At the top of the sections the right column stands beside the lists; any lower and it is
        // stacked under them. Both sides of the comparison have to agree, so each width checks its
        // own arrangement.
        QCOMPARE(sections->rightColumn()->y() == 0, width >= 832);
        m_home.grab(home, QStringLiteral("qa-%1").arg(width));
    }
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestQaHome)
#include "tst_qa_home.moc"
