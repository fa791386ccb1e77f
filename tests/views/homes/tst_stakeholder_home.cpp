// The client stakeholder's summary: the milestones, high risks and decisions panels over
// a store filled in place, where the release and milestones go, and the summary of the
// demo project against the local server, where a stakeholder may comment and nothing
// else. Set VANTOLY_GRABS to a folder to keep pictures of the home.

#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/rule.h"
#include "views/homes/stakeholder/decisions.h"
#include "views/homes/stakeholder/high_risks.h"
#include "views/homes/stakeholder/milestones.h"
#include "views/homes/frame/comment_thread.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/delivery/release_hero.h"
#include "views/homes/delivery/shipped_panel.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/role_home.h"
#include "views/homes/stakeholder/stakeholder_sections.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/home_fixture.h"
#include "../../support/home_store.h"
#include "../../support/white_ink.h"

#include <QJsonArray>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace TestSupport::HomeStore;
using TestSupport::await;
using Mark = Homes::Stakeholder::MilestoneRow::Mark;

// Tests the panels in two ways: most tests fill a local Store, build a panel over its model and
// read the widgets back, while the last two open the demo project through the signed-in account.
// Where a test changes the store after the panel exists, it waits with a QTRY macro, because the
// panel catches up from the event loop and not inside the call. The fixture member is shared by
// all tests, so the demo's sign-in carries over from one to the next, and initTestCase must have
// made it before a demo project is opened.
Q_DECLARE_METATYPE(QList<Mark>)

namespace {

QJsonObject milestone(const QString &title, const QString &state)
{
    // The date is the same for every milestone, so the expected details differ from "Mar 20" just
    // where a sprint's progress is appended.
    return {{"date", "Mar 20"}, {"title", title}, {"state", state}};
}

QJsonObject release(const QString &name, const QString &state)
{
    return {{"name", name}, {"date", "2026-04-01"}, {"state", state}};
}

//! The colour \a top shows over \a under.
QColor over(const QColor &under, const QColor &top)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(under);
    // The painter is a temporary that ends with this statement, so the blend is finished before
    // the pixel is read. A half-transparent top colour comes out as the opaque mix a widget would
    // show over the page.
    QPainter(&pixel).fillRect(0, 0, 1, 1, top);
    return pixel.pixelColor(0, 0);
}

} // namespace

class TestStakeholderHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these slots in the order they are declared, and a slot ending in _data feeds
    // the test of the same name. The order matters for the demo tests, since the last one signs in
    // as somebody else.
    void initTestCase();
    void milestones_data();
    void milestones();
    void connectorIsGreenBelowWhatIsDone();
    void doneMarkIsBold();
    void highRisks_data();
    void highRisks();
    void decisionsFollowTheDocument();
    void unchangedRowsStayAcrossARefresh();
    void releaseOrMilestones_data();
    void releaseOrMilestones();
    void demoSummaryAtTwoWidths();
    void stakeholderMayOnlyComment();

private:
    Homes::Context context(ProjectModel &model)
    {
        // Starts from the fixture's context and replaces the clock alone.
        Homes::Context context = m_home.context(model);
        // Today is pinned to March 10, 2026 at noon, so counts of days do not depend on when the
        // tests run. A sprint ending on March 15 is then 15 - 10 = 5 days away.
        context.now = [] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); };
        return context;
    }
    //! A section alone takes its own height; the role home scrolls.
    void grab(QWidget &home, const QString &name) { m_home.grab(home, name, {1000, 700}, 2200); }

    TestSupport::HomeFixture m_home;
};

void TestStakeholderHome::initTestCase()
{
    QVERIFY(m_home.startDemo(QUrl(QStringLiteral("https://vantoly.test"))).isRunning());
    // The stakeholder's account stays signed in for the demo tests that follow. If either check
    // here fails, Qt Test runs none of the tests.
    QVERIFY(m_home.demo().signInAs(QStringLiteral("clara")));
}

void TestStakeholderHome::milestones_data()
{
    QTest::addColumn<QJsonArray>("list");
    // The rows write qint64(...) in full because the type of each value must match its column; a
    // plain 4 would be an int.
    QTest::addColumn<qint64>("sprint"); // the running sprint's number; -1: none
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QList<Mark>>("marks");
    QTest::addColumn<QStringList>("details");

    const QJsonArray three{milestone("Beta", "done"), milestone("Launch", "current"), milestone("1.1", "next")};
    // Ending five days from today; 3 of 6 points done.
    QTest::newRow("current shows the running sprint")
        << three << qint64(4) << "1 of 3 reached" << QList<Mark>{Mark::done, Mark::current, Mark::ahead}
        << QStringList{"Mar 20", "Mar 20 \u00b7 50% done, 5 days left", "Mar 20"};
    // Only the current milestone ever carries sprint progress, so without a sprint all three
    // details fall back to the date.
    QTest::newRow("no running sprint: the date alone")
        << three << qint64(-1) << "1 of 3 reached" << QList<Mark>{Mark::done, Mark::current, Mark::ahead}
        << QStringList{"Mar 20", "Mar 20", "Mar 20"};
    // Unlike -1, this row does put a sprint in the store; its number 0 still must not count as a
    // running sprint.
    QTest::newRow("sprint number 0: the date alone")
        << three << qint64(0) << "1 of 3 reached" << QList<Mark>{Mark::done, Mark::current, Mark::ahead}
        << QStringList{"Mar 20", "Mar 20", "Mar 20"};
    // "Done" and "Current" with a capital are unknown words and are marked as ahead, so of the
    // three just the last counts as reached, and no row takes the sprint's progress.
    QTest::newRow("words match exactly")
        << QJsonArray{milestone("Beta", "Done"), milestone("Launch", "Current"), milestone("Go", "done")} << qint64(4)
        << "1 of 3 reached" << QList<Mark>{Mark::ahead, Mark::ahead, Mark::done} << QStringList{"Mar 20", "Mar 20", "Mar 20"};
    QTest::newRow("none") << QJsonArray() << qint64(4) << "0 of 0 reached" << QList<Mark>() << QStringList();
    // The entry has a title but no date or state. It is dropped from the rows and from the total
    // too, which is why the hint reads 0 of 0 and not 0 of 1.
    QTest::newRow("unreadable") << QJsonArray{QJsonObject{{"title", "No date"}}} << qint64(4) << "0 of 0 reached"
                                << QList<Mark>() << QStringList();
}

void TestStakeholderHome::milestones()
{
    QFETCH(QJsonArray, list);
    QFETCH(qint64, sprint);
    QFETCH(QString, hint);
    QFETCH(QList<Mark>, marks);
    QFETCH(QStringList, details);
    Store store({Role::stakeholder});
    // One story of 3 points is done and one of 3 is not, so the sprint's share is 3 / (3 + 3) =
    // 50%.
    store.fact("milestones", list).story({"K-1", "done", 3, 4}).story({"K-2", "ready", 3, 4});
    if (sprint >= 0)
        store.sprint(sprint, 10, 4, "2026-03-15");
    const Homes::Context home = context(*store.model);
    Homes::Stakeholder::Milestones panel(home);
    QCOMPARE(panel.panel()->hint(), hint);
    QList<Mark> shownMarks;
    QStringList shownDetails;
    const QList<Homes::Stakeholder::MilestoneRow *> rows = panel.rows();
    for (const Homes::Stakeholder::MilestoneRow *row : rows) {
        shownMarks.append(row->mark());
        shownDetails.append(row->detail()->text());
        // Exactly one row may call itself last, since that is the row with no connector below it.
        QCOMPARE(row->isLast(), row == rows.last());
        // Semibold only for the current one; text2 only for the next one.
        QCOMPARE(row->title()->font().weight() == QFont::DemiBold, row->mark() == Mark::current);
    }
    QCOMPARE(shownMarks, marks);
    QCOMPARE(shownDetails, details);
    if (!rows.isEmpty()) {
        // Read from the list's own word and not from the mark, because an unknown word such as
        // "Done" is marked ahead as well and would not tell "next" apart.
        const bool next = list.last().toObject().value(QStringLiteral("state")).toString() == QStringLiteral("next");
        QCOMPARE(rows.last()->title()->token(), next ? Color::Token::text2 : Color::Token::ink);
    }

    // A changed list shows on the next turn.
    store.fact("milestones", QJsonArray{milestone("Later", "done")});
    // The hint must go from its old count to 1 of 1 without the panel being rebuilt by the test.
    QTRY_COMPARE(panel.panel()->hint(), QStringLiteral("1 of 1 reached"));
}

void TestStakeholderHome::connectorIsGreenBelowWhatIsDone()
{
    Store store({Role::stakeholder});
    // The middle state is "Done" with a capital, which does not count as done, so the connector
    // below it must be the plain line and not the green one.
    store.fact("milestones", QJsonArray{milestone("Beta", "done"), milestone("Launch", "Done"), milestone("1.1", "next")});
    const Homes::Context home = context(*store.model);
    Homes::Stakeholder::Milestones panel(home);
    panel.resize(400, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const Tokens &colors = m_home.theme().styles().colors;
    const QColor page = colors[Color::Token::panel];
    // Expected from top to bottom: half-strength green blended over the page, the strong line
    // colour, and the bare page under the last row. The green is blended first because the image
    // holds the mixed colour, not the translucent one.
    const QList<QColor> expected{over(page, Color::faded(colors[Color::Token::stGreen], 0.5)), colors[Color::Token::lineStrong],
                                 page};
    const QList<Homes::Stakeholder::MilestoneRow *> rows = panel.rows();
    QCOMPARE(rows.size(), 3);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QImage image(rows[i]->size(), QImage::Format_ARGB32);
        image.fill(page);
        // DrawChildren leaves out the window background, so the page colour filled in above stays
        // wherever the row paints nothing. That makes the last row's missing connector comparable
        // with the page.
        rows[i]->render(&image, {}, {}, QWidget::DrawChildren);
        // Below the marker, in the row's spacing: the connector, or nothing under the last.
        QCOMPARE(image.pixelColor(9, image.height() - 2), expected[i]);
    }
}

void TestStakeholderHome::doneMarkIsBold()
{
    Store store({Role::stakeholder});
    store.fact("milestones", QJsonArray{milestone("Beta", "done")});
    const Homes::Context home = context(*store.model);
    Homes::Stakeholder::Milestones panel(home);
    panel.resize(400, 200);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The check on the green disc is a stroke of more than a pixel, not a faint hairline.
    const qreal ink = TestSupport::whiteInk(*panel.rows().first(), QRect(4, 6, 10, 10),
                                            m_home.theme().styles().colors[Color::Token::stGreen]);
    QVERIFY2(ink > 7, qPrintable(QString::number(ink)));
}

void TestStakeholderHome::highRisks_data()
{
    QTest::addColumn<QJsonObject>("risk");
    QTest::addColumn<QString>("mitigation"); // "-": none shown
    QTest::addColumn<QString>("owner");      // "-": no owner line

    const QJsonObject base{{"id", "r1"}, {"title", "Provider late"}, {"severity", "high"}, {"source", "team"}};
    // Copies the base risk and lays the extra fields over it; a key already in the base would be
    // replaced. Each row thus names just the fields it is about.
    const auto with = [&](const QJsonObject &extra) {
        QJsonObject risk = base;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            risk.insert(it.key(), it.value());
        return risk;
    };
    QTest::newRow("everything") << with({{"owner", "Pia Stone"}, {"mitigation", "Second provider"}, {"review", "Mar 12"}})
                                << "Second provider" << "Pia Stone \u00b7 review Mar 12";
    QTest::newRow("owner without review") << with({{"owner", "Pia Stone"}}) << "-" << "Pia Stone";
    // An empty review is not the same as a missing one: the separator and the word "review" are
    // still shown, with nothing after them.
    QTest::newRow("empty review keeps its words") << with({{"owner", "Pia Stone"}, {"review", ""}}) << "-"
                                                  << "Pia Stone \u00b7 review ";
    // The review is part of the owner line, so without an owner it has nowhere to appear. The
    // empty mitigation is treated like a missing one.
    QTest::newRow("review without owner shows neither") << with({{"review", "Mar 12"}, {"mitigation", ""}}) << "-" << "-";
    QTest::newRow("empty owner") << with({{"owner", ""}, {"review", "Mar 12"}}) << "-" << "-";
}

void TestStakeholderHome::highRisks()
{
    QFETCH(QJsonObject, risk);
    QFETCH(QString, mitigation);
    QFETCH(QString, owner);
    Store store({Role::stakeholder});
    // The second risk has severity "High" with a capital and must stay out of the panel, so one
    // row is expected now and none once r1 is lowered.
    store.record("risk", "r1", risk).record("risk", "r2", {{"id", "r2"}, {"title", "A"}, {"severity", "High"}, {"source", "ai"}});
    const Homes::Context home = context(*store.model);
    Homes::Stakeholder::HighRisks panel(home);
    const QList<Homes::Stakeholder::RiskRow *> rows = panel.rows();
    QCOMPARE(rows.size(), 1);
    QVERIFY(!panel.isEmptyShown());
    // A part that is not shown is a null label, not an empty one; "-" stands for null so that the
    // two cannot be confused.
    QCOMPARE(rows[0]->mitigation() ? rows[0]->mitigation()->text() : QStringLiteral("-"), mitigation);
    QCOMPARE(rows[0]->owner() ? rows[0]->owner()->text() : QStringLiteral("-"), owner);

    // Lowered to medium, it leaves the panel to its empty line.
    risk.insert("severity", "medium");
    store.record("risk", "r1", risk);
    QTRY_VERIFY(panel.isEmptyShown());
    QVERIFY(panel.rows().isEmpty());
}

void TestStakeholderHome::decisionsFollowTheDocument()
{
    Store store({Role::stakeholder});
    const Homes::Context home = context(*store.model);
    Homes::Stakeholder::Decisions panel(home);
    QVERIFY(panel.rows().isEmpty());

    QString seven;
    for (int i = 1; i <= 7; ++i)
        seven += QStringLiteral("- **ADR-%1** \u00b7 Choice %1 \u00b7 2026\n").arg(i);
    store.file("decisions", "decisions.md", "decisions", "markdown", {V{"approved", seven}});
    QTRY_COMPARE(panel.rows().size(), 5);
    // Rules stand between rows and not after the last, so 5 rows have 5 - 1 = 4.
    QCOMPARE(panel.findChildren<Rule *>().size(), 4);
    QCOMPARE(panel.rows().first()->label()->text(), QStringLiteral("ADR-1"));
    // The bold part becomes the label, and the rest of the line is kept whole, including its
    // second separator.
    QCOMPARE(panel.rows().first()->text()->text(), QStringLiteral("Choice 1 \u00b7 2026"));
    QCOMPARE(panel.rows().first()->label()->width(), 56);
}

void TestStakeholderHome::unchangedRowsStayAcrossARefresh()
{
    Store store({Role::stakeholder});
    const Homes::Context home = context(*store.model);
    Homes::Stakeholder::Decisions panel(home);
    const QString three = QStringLiteral("- **ADR-1** \u00b7 One\n- **ADR-2** \u00b7 Two\n- **ADR-3** \u00b7 Three\n");
    store.file("decisions", "decisions.md", "decisions", "markdown", {V{"approved", three}});
    QTRY_COMPARE(panel.rows().size(), 3);
    const QList<Homes::Stakeholder::DecisionRow *> rows = panel.rows();
    // QPointer turns null when its row is deleted, so a removed row can be tested for without
    // touching a dangling pointer.
    const QList<QPointer<Homes::Stakeholder::DecisionRow>> before(rows.cbegin(), rows.cend());

    // The second decision changes, the third goes: the first row stays as it was.
    store.file("decisions", "decisions.md", "decisions", "markdown",
               {V{"approved", QStringLiteral("- **ADR-1** \u00b7 One\n- **ADR-2** \u00b7 Two, revised\n")}});
    QTRY_COMPARE(panel.rows().size(), 2);
    // Compares addresses, not text: the very same widget must survive the refresh, not an equal
    // one built anew.
    QCOMPARE(panel.rows().first(), before.first().data());
    QCOMPARE(panel.rows().last()->text()->text(), QStringLiteral("Two, revised"));
    QCOMPARE(panel.findChildren<Rule *>().size(), 1);
    // Waits, because the removed row may outlive the moment it leaves the list.
    QTRY_VERIFY(!before.at(2));
}

void TestStakeholderHome::releaseOrMilestones_data()
{
    QTest::addColumn<QJsonArray>("releases");
    QTest::addColumn<bool>("hero");
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<bool>("milestones");

    QTest::newRow("no release: milestones") << QJsonArray() << false << false << true;
    // The hero shows for a planned release too, but there is nothing shipped and the milestones
    // give way, so the risks move to the left.
    QTest::newRow("planned only: risks take the first column") << QJsonArray{release("1.0", "planned")} << true << false
                                                               << false;
    QTest::newRow("shipped: the shipped panel") << QJsonArray{release("1.0", "released")} << true << true << false;
    QTest::newRow("shipped and planned") << QJsonArray{release("1.0", "released"), release("1.1", "planned")} << true
                                         << true << false;
}

void TestStakeholderHome::releaseOrMilestones()
{
    QFETCH(QJsonArray, releases);
    QFETCH(bool, hero);
    QFETCH(bool, shipped);
    QFETCH(bool, milestones);
    Store store({Role::stakeholder});
    store.fact("milestones", QJsonArray{milestone("Beta", "done"), milestone("Launch", "current"), milestone("1.1", "next")});
    const Homes::Context home = context(*store.model);
    Homes::Stakeholder::Sections sections(home);
    sections.resize(1000, 1600);
    sections.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sections));
    // The facts change after the section was made: it follows on the next turn.
    store.fact("releases", releases);
    // Once the hero has settled, the other two panels are compared at once, so all three must
    // switch in the same update.
    QTRY_COMPARE(sections.hero()->isVisible(), hero);
    QCOMPARE(sections.shipped()->isVisible(), shipped);
    QCOMPARE(sections.milestones()->isVisible(), milestones);

    // Three fifths of what the 20 between the columns leaves, on the left.
    QWidget *first = shipped ? static_cast<QWidget *>(sections.shipped())
                             : milestones ? static_cast<QWidget *>(sections.milestones()) : sections.risks()->parentWidget();
    // (1000 - 20) * 3 / 5 = 588. The height is compared with itself, so only the position and
    // width are tested; the wait gives the layout time to settle.
    QTRY_COMPARE(first->geometry(), QRect(0, 0, 588, first->height()));
    if (first != sections.risks()->parentWidget())
        QTRY_COMPARE(sections.risks()->parentWidget()->x(), 588 + 20);
    if (milestones)
        grab(sections, QStringLiteral("summary-milestones"));
}

void TestStakeholderHome::demoSummaryAtTwoWidths()
{
    const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    Homes::RoleHome home(context(*model));
    home.resize(1000, 2200);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    // The role home is not told which sections to make; finding these shows that it chose them
    // from the signed-in role.
    auto *sections = home.findChild<Homes::Stakeholder::Sections *>();
    QVERIFY(sections);
    QVERIFY(sections->hero()->showsRelease());
    // A stakeholder sees the release but gets no planner to change it with.
    QVERIFY(!sections->hero()->planner());
    QVERIFY(sections->shipped()->isVisible());
    QVERIFY(!sections->milestones()->isVisible());
    QStringList risks;
    for (const Homes::Stakeholder::RiskRow *row : sections->risks()->rows())
        risks.append(row->risk().title);
    QCOMPARE(risks, QStringList{"Payment provider late"});
    QCOMPARE(sections->decisions()->rows().size(), 2);
    QCOMPARE(sections->comments()->composer()->placeholderText(),
             QStringLiteral("Ask the team a question or leave feedback"));

    // Side by side at 1000, stacked at 700.
    QWidget *side = sections->risks()->parentWidget();
    // The risks sit in a parent widget that is the whole side column, so its position tells the
    // arrangement: beside the shipped panel with the same y, or below it at x 0.
    QTRY_VERIFY(side->x() > 0);
    QCOMPARE(side->y(), sections->shipped()->y());
    home.resize(700, 2200);
    QTRY_COMPARE(side->x(), 0);
    QVERIFY(side->y() >= sections->shipped()->geometry().bottom() + 20);
    grab(home, QStringLiteral("stakeholder"));
}

void TestStakeholderHome::stakeholderMayOnlyComment()
{
    const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    const QList<ChecklistItem> checklist = model->checklist();
    QVERIFY(!checklist.isEmpty());
    // The edit is tried directly on the model's records, past any control the home might hide, and
    // must end in a runtime_error. An empty optional would mean that it went through.
    const std::optional<std::runtime_error> refused =
        TestSupport::failure<std::runtime_error>(ProjectEdits::of(*model).records().toggleChecklist(checklist.first()));
    QVERIFY(refused);
    QVERIFY2(QString::fromUtf8(refused->what()).contains(QStringLiteral("can edit")), refused->what());

    const Homes::Context home = context(*model);
    Homes::Stakeholder::Sections sections(home);
    Homes::CommentThread *thread = sections.comments();
    thread->composer()->setPlainText(QStringLiteral("Can the gift cards wait for 2.0?"));
    await(thread->send());
    // A failed send is read from the thread's own failure text, which is empty on success.
    QVERIFY2(thread->failure().isEmpty(), qPrintable(thread->failure()));

    // The team reads it from the server, and the checklist as it was.
    QVERIFY(m_home.demo().signInAs(QStringLiteral("omar")));
    // Opened afresh, so what it holds comes from the server and not from the model the comment was
    // sent through.
    const auto team = m_home.demo().open(QStringLiteral("Vantoly Shop"));
    QVERIFY(team);
    // The new comment is expected first. value(0) gives an empty comment when there are none, so
    // that case fails the comparison instead of reading out of range.
    QCOMPARE(team->comments().value(0).text, QStringLiteral("Can the gift cards wait for 2.0?"));
    QCOMPARE(team->comments().value(0).author, QStringLiteral("Clara Moreau"));
    // Compared with the copy taken before the refused toggle.
    QCOMPARE(team->checklist().first().done, checklist.first().done);
}

QTEST_MAIN(TestStakeholderHome)
#include "tst_stakeholder_home.moc"
