// The tech lead's home against the local server and its demo data. Set VANTOLY_GRABS to
// a folder to keep pictures of it.

#include "core/account/account.h"
#include "core/coding/project_coding.h"
#include "core/edits/document_edits.h"
#include "core/homes/design_rules.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/role_home.h"
#include "views/homes/tech_lead/tech_lead_sections.h"
#include "views/homes/tech_lead/architecture.h"
#include "views/homes/tech_lead/coding.h"
#include "views/homes/tech_lead/decision_log.h"
#include "views/homes/tech_lead/pending_approvals.h"
#include "views/homes/tech_lead/tech_risk.h"
#include "views/theme/theme.h"

#include "../../support/activity_rows.h"
#include "../../support/home_fixture.h"

#include <QTest>

namespace {

// Keeps the order of the rows, so the tests below can take the first title as the top row and
// treat the rest as the rows under it.
QStringList titles(const QList<Homes::PendingRow> &rows)
{
    QStringList out;
    for (const Homes::PendingRow &row : rows)
        out.append(row.title);
    return out;
}

//! Where \a widget stands in its parent, and how wide it is.
QList<int> place(const QWidget *widget)
{
    // The x is relative to the parent, so a panel at the left edge of its sections gives 0. The
    // pair is compared with rows such as {608, 392}; heights are left out because they depend on
    // the content.
    return {widget->x(), widget->width()};
}

} // namespace

// One fixture, with one demo server and one signed-in user, serves the whole class. Qt Test runs
// the slots in the order they are declared, so whatever a test changes on the server stays changed
// for the tests after it. New tests that need the architecture draft belong above
// approveUntilTheEcho().
class TestTechLeadHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test, and runs none of the tests if a check in it
    // fails. The server has to be running before anyone can sign in to it.
    void initTestCase()
    {
        QVERIFY(m_home.startDemo(QUrl(QStringLiteral("https://vantoly.test"))).isRunning());
        QVERIFY(m_home.demo().signInAs(QStringLiteral("priya")));
    }

    void techLeadSeesTheDemo()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        // The model is declared before the context and the home built from it, so it is destroyed
        // after both when the test ends, even when a failed check returns early. Keep that order.
        const Homes::Context context = m_home.context(*model);
        Homes::RoleHome home(context);
        home.resize(1200, 2400);
        home.show();
        auto *sections = home.findChild<Homes::TechLead::Sections *>();
        QVERIFY(sections);

        Homes::TechLead::Architecture *architecture = sections->architecture();
        // Checked first because the lines below dereference the state.
        QVERIFY(architecture->state());
        // The list stands in parentheses because the preprocessor does not see braces as grouping:
        // without them, its commas would split it into extra macro arguments. The one-entry list
        // on the next check needs none.
        QCOMPARE(architecture->versionLine(), (QStringList{"v1", "\u2192 v2 draft", "Discount logic"}));
        QCOMPARE(architecture->state()->added, QStringList{"Tier rules evaluated in one pricing service"});
        QCOMPARE(Homes::designHeadings(architecture->state()->text),
                 (QStringList{"Stack", "Discount logic", "Storefront", "Decisions"}));
        QCOMPARE(Homes::adrs(architecture->state()->text).size(), 2);

        // The readiness document has a single draft and is not offered.
        const QStringList pending = titles(sections->approvals()->rows());
        QCOMPARE(pending.first(), QStringLiteral("architecture.md v2"));
        QVERIFY(!pending.join(u'|').contains(QLatin1String("readiness")));
        // The top row is checked by its exact title, and the others only by how they start, so the
        // demo may hold a varying number of code reviews. With just one row, mid(1) is empty and
        // the loop checks nothing.
        for (const QString &review : pending.mid(1))
            QVERIFY2(review.startsWith(QLatin1String("Code review: VD-")), qPrintable(review));
        // The count is taken from the rows just read, so the hint and the list must agree whatever
        // the demo holds.
        QCOMPARE(sections->approvals()->panel()->hint(), QStringLiteral("%1 open").arg(pending.size()));

        // The risks tied to stories, most severe first; a row opens its story.
        QTRY_COMPARE(sections->risks()->rowWidgets().size(), 2);
        // Taken only after the wait above has seen two rows, since first() needs a list that is
        // not empty.
        QWidget *risk = sections->risks()->rowWidgets().first();
        QCOMPARE(risk->accessibleName(), QStringLiteral("VD-33 Payment provider late"));
        // The dividing rule belongs to the lower of two neighbouring rows: the top row hides its
        // own, and the last row shows one.
        QVERIFY(risk->findChild<Rule *>()->isHidden());
        QVERIFY(!sections->risks()->rowWidgets().last()->findChild<Rule *>()->isHidden());
        // The calls are recorded in one list for the whole fixture, so it is emptied before the
        // click to leave just what this click causes.
        m_home.nav.calls.clear();
        QTest::mouseClick(risk, Qt::LeftButton);
        QCOMPARE(m_home.nav.calls, QStringList{"open vd33"});

        QCOMPARE(sections->decisions()->entries().size(), 2);
        QCOMPARE(sections->decisions()->panel()->hint(), QStringLiteral("docs/decisions.md"));

        // The coding panel shows once the sessions have loaded, started by coming on screen.
        Homes::TechLead::CodingSessions *coding = sections->coding();
        QTRY_VERIFY(model->coding().loaded() && coding->isVisibleTo(sections));
        // Waits for the text as well, since the panel becoming visible does not by itself say that
        // its hint has been filled in.
        QTRY_COMPARE(coding->panel()->hint(), QStringLiteral("2 running \u00b7 1 draft PR to review"));
        QCOMPARE(coding->link()->text(), QStringLiteral("All sessions"));
        QCOMPARE(coding->rowWidgets().size(), 3);
        QCOMPARE(coding->rowWidgets().first()->accessibleName(), QStringLiteral("VD-33 Tier editor"));
        QVERIFY(coding->rowWidgets().first()->findChild<Rule *>()->isHidden());
        QVERIFY(!coding->rowWidgets().last()->findChild<Rule *>()->isHidden());

        m_home.nav.calls.clear();
        // Both clicks are made before the list is compared, so the check also covers their order:
        // the story opened by the row first, then the coding view opened by the link.
        QTest::mouseClick(coding->rowWidgets().first(), Qt::LeftButton);
        QTest::mouseClick(coding->link(), Qt::LeftButton);
        QCOMPARE(m_home.nav.calls, (QStringList{"open vd33", "show coding"}));
        grab(*sections, QStringLiteral("tech-lead"));
    }

    // Each list holds the x and width expected from place(). At 1000 a gap of 20 leaves 980:
    // shared 3 : 2 it gives 588 and 392, with the approvals at 608, and shared evenly it gives 490
    // each, with the decisions at 510.
    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("architecture");
        QTest::addColumn<QList<int>>("approvals");
        QTest::addColumn<QList<int>>("decisions");
        QTest::addColumn<bool>("split");
        QTest::newRow("1000") << 1000 << QList<int>{0, 588} << QList<int>{608, 392} << QList<int>{510, 490} << true;
        // The narrowest width with columns. Of 832 - 20 = 812, three fifths are 487.2, so the
        // architecture gets 487 and the approvals run from 507 to 832, which is 325.
        QTest::newRow("832") << 832 << QList<int>{0, 487} << QList<int>{507, 325} << QList<int>{426, 406} << true;
        // One point less stacks the panels, each at x 0 over the full width. The architecture
        // panel's own split does not follow that breakpoint: it stays on here and at 700, and is
        // off at 600.
        QTest::newRow("831") << 831 << QList<int>{0, 831} << QList<int>{0, 831} << QList<int>{0, 831} << true;
        QTest::newRow("700") << 700 << QList<int>{0, 700} << QList<int>{0, 700} << QList<int>{0, 700} << true;
        QTest::newRow("600") << 600 << QList<int>{0, 600} << QList<int>{0, 600} << QList<int>{0, 600} << false;
    }

    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, architecture);
        QFETCH(QList<int>, approvals);
        QFETCH(QList<int>, decisions);
        QFETCH(bool, split);
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        const Homes::Context context = m_home.context(*model);
        Homes::TechLead::Sections sections(context);
        sections.show();
        // The resize comes after the window is exposed, so the widths under test are reached by a
        // change of size on a window already shown.
        QVERIFY(QTest::qWaitForWindowExposed(&sections));
        sections.resize(width, 4000);
        QTRY_COMPARE(sections.architecture()->isSplit(), split);
        // The two waits let the layout settle; the comparisons after them are made once and rely
        // on that.
        QTRY_COMPARE(place(sections.architecture()), architecture);
        QCOMPARE(place(sections.approvals()), approvals);
        QCOMPARE(place(sections.decisions()), decisions);
        QCOMPARE(sections.risks()->x(), 0);
        // The coding panel shows once its sessions have loaded, across the whole width.
        QTRY_VERIFY(sections.coding()->isVisible());
        QTRY_COMPARE(sections.coding()->width(), width);
        // Side by side, the panels of a row end on one line; stacked, the approvals come under the architecture.
        if (approvals.first() > 0)
            QCOMPARE(sections.approvals()->height(), sections.architecture()->height());
        else
            QCOMPARE(sections.approvals()->y(), sections.architecture()->geometry().bottom() + 1 + 20);
        grab(sections, QStringLiteral("tech-lead-columns"), width);
    }

    void withoutArchitectureTheApprovalsLead()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        const Homes::Context context = m_home.context(*model);
        Homes::TechLead::Sections sections(context);
        sections.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sections));
        sections.resize(1000, 3000);
        // Takes the document out of the open model while the sections are already on screen, so
        // the test covers a layout that has to rearrange itself rather than one built without the
        // document.
        model->changeFiles({QStringLiteral("arch")}, [](ProjectModel::Files &files) { files.remove(QStringLiteral("arch")); });
        QTRY_VERIFY(!sections.architecture()->isVisibleTo(&sections));
        // With the architecture hidden, the approvals move up into the first, wider column: three
        // fifths of 1000 - 20 is 588.
        QTRY_COMPARE(place(sections.approvals()), (QList<int>{0, 588}));
        QVERIFY(!titles(sections.approvals()->rows()).join(u'|').contains(QLatin1String("architecture")));
    }

    // Last: it approves the demo's architecture draft.
    void approveUntilTheEcho()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        // Listening starts before the click, so the approval can come back to the model, and
        // stop() ends it when the checks are done.
        model->listen();
        const Homes::Context context = m_home.context(*model);
        Homes::TechLead::PendingApprovals panel(context);
        panel.resize(400, 800);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // findChild() returns the first match, taken here as the button of the architecture
        // draft's row; the title and activity checks further down depend on that.
        auto *approve = panel.findChild<PushButton *>();
        QVERIFY(approve);
        QCOMPARE(approve->text(), QStringLiteral("Approve"));
        // Kept only to compare its address later. It is never dereferenced after the clicks,
        // because the row may be deleted once the approval arrives.
        QWidget *row = panel.rowWidgets().first();
        // A second click before the approval came back is refused by the server, and said so.
        QTest::mouseClick(approve, Qt::LeftButton);
        QTest::mouseClick(approve, Qt::LeftButton);
        QTRY_VERIFY(!panel.failure().isEmpty());
        QVERIFY(panel.failure().startsWith(QLatin1String("Couldn't approve it: ")));
        // The failure and the disappearance of the row are awaited separately, since the refused
        // second click must not keep the first approval from taking effect.
        QTRY_VERIFY(!titles(panel.rows()).contains(QStringLiteral("architecture.md v2")));
        QVERIFY(!panel.rowWidgets().contains(row));
        QCOMPARE(model->latest(QStringLiteral("arch"))->status, QStringLiteral("approved"));
        // Two clicks, yet one entry on the server: the refused approval must leave no trace in the
        // activity.
        const QStringList activity = TestSupport::serverActivity(model->project().id, 1);
        QCOMPARE(activity.count(QStringLiteral("approved architecture.md v2")), 1);
        model->stop();
    }

private:
    // Passes the width on as a list of one, so the pictures of a data-driven test are made at the
    // width of its row.
    void grab(QWidget &home, const QString &name, int width = 1000) { m_home.grab(home, name, {width}); }

    TestSupport::HomeFixture m_home;
};

// The class is defined in a source file, so its meta-object code has to be included by hand below;
// without it the Q_OBJECT class would not link.
QTEST_MAIN(TestTechLeadHome)
#include "tst_tech_lead_home.moc"
