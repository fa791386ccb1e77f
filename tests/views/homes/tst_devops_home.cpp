// The DevOps release home against the local server and its demo data. Set
// VANTOLY_GRABS to a folder to keep pictures of it.

#include "core/account/account.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/stories/progress_bar.h"
#include "views/homes/devops/devops_sections.h"
#include "views/homes/devops/ops_check.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/role_home.h"
#include "views/theme/theme.h"

#include "../../support/home_fixture.h"
#include "../../support/unnamed_controls.h"
#include "../../support/white_ink.h"

#include <QAccessible>
#include <QTest>

// Drives the release checklist through a real model and a local server that all tests share, with
// one sign-in for the whole run. The tests run in the order they are declared and none puts its
// writes back: the first counts two ticked items, a later one ticks a third, and the last takes
// away the engineer's right to edit. A new test that needs the demo data as it was belongs before
// those two.
class TestDevOpsHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.startDemo(QUrl(QStringLiteral("https://vantoly.test"))).isRunning());
        QVERIFY(m_home.demo().signInAs(QStringLiteral("sam")));
    }

    void devOpsSeesTheChecklist()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        const Homes::Context context = m_home.context(*model);
        Homes::RoleHome home(context);
        home.resize(1200, 2000);
        auto *sections = home.findChild<Homes::DevOps::Sections *>();
        QVERIFY(sections);
        const QList<Homes::DevOps::ChecklistRow *> checks = sections->checks();
        QCOMPARE(checks.size(), 6);
        // The hint and the bar tell the same count: 2 of 6 is 33.3 percent, which the bar holds as
        // 33.
        QCOMPARE(sections->checklistPanel()->hint(), QStringLiteral("2 of 6 done"));
        QCOMPARE(sections->bar()->pct(), 33); // two of six
        // Screen readers hear each item as a checkbox, ticked or not.
        const auto state = [](Homes::DevOps::ChecklistRow *check) { return QAccessible::queryAccessibleInterface(check)->state(); };
        // Checkable and checked are two separate facts. The last item is not ticked but must still
        // be announced as a checkbox, so both are asked of both rows.
        QVERIFY(state(checks.first()).checkable);
        QVERIFY(state(checks.first()).checked);
        QVERIFY(state(checks.last()).checkable);
        QVERIFY(!state(checks.last()).checked);
        QCOMPARE(QAccessible::queryAccessibleInterface(checks.first())->text(QAccessible::Name),
                 checks.first()->item().text);
        // Shown only now: the checks above read values that need no window, while the look at the
        // toggles and at the painted tick below comes after the window is exposed.
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        const QStringList stateless = TestSupport::statelessToggles(&home);
        QVERIFY2(stateless.isEmpty(), qPrintable(stateless.join(QLatin1Char('\n'))));
        // A done item's check is a stroke of more than a pixel on its green box, not a faint hairline.
        Homes::DevOps::ChecklistRow *done = checks.first();
        // The inside of the tick box: a box of 18 at x 6, centred in the row's height, less 3 on
        // each side, which leaves 12 by 12. In a row 40 high the box starts at (40 - 18) / 2 = 11,
        // so the area is at x 9, y 14.
        const QRect box(6 + 3, (done->height() - 18) / 2 + 3, 12, 12);
        const qreal ink = TestSupport::whiteInk(*done, box, m_home.theme().styles().colors[Color::Token::stGreen]);
        // The measured amount is printed on failure, which shows how far the stroke is from the
        // limit.
        QVERIFY2(ink > 7, qPrintable(QString::number(ink)));
        QVERIFY(checks.first()->isFirst());
        QVERIFY(!checks.last()->isFirst());
        QCOMPARE(sections->environments().first(), (QStringList{"Staging", "build 412", "Healthy \u00b7 2h ago"}));
        QVERIFY(sections->environmentsEmptyText().isEmpty());
        grab(*sections, QStringLiteral("devops"));
    }

    void columnsFollowTheWidth_data()
    {
        // The rows 832 and 831 pin the change to a single pixel; the others lie well to either
        // side.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("1000") << 1000 << true;
        QTest::newRow("832") << 832 << true;
        QTest::newRow("831") << 831 << false;
        QTest::newRow("700") << 700 << false;
        QTest::newRow("600") << 600 << false;
    }

    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        const Homes::Context context = m_home.context(*model);
        Homes::DevOps::Sections sections(context);
        sections.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sections));
        // Resized after showing, so the columns have to follow a change of width in a window that
        // is already open.
        sections.resize(width, 2000);
        QWidget *checklist = sections.checklistPanel();
        // Side by side, the checklist gets three fifths of what the gap of 20 leaves: (1000 - 20)
        // * 3 / 5 = 588, and at 832 it is 487.2, rounded to 487. Stacked, it takes the full width.
        // Dividing by 5.0 keeps the fraction for the rounding.
        QTRY_COMPARE(checklist->width(), sideBySide ? qRound((width - 20) * 3 / 5.0) : width);
        QCOMPARE(checklist->x(), 0);
        // Rows wrap their text, so every one of them stays inside the panel.
        for (const Homes::DevOps::ChecklistRow *check : sections.checks())
            QVERIFY(check->width() <= checklist->width());
        grab(sections, QStringLiteral("devops-columns"), width);
    }

    // The tick shows at once, and another client of the project sees it come in.
    void tickShowsInAnotherClient()
    {
        // Two separate models of one project stand for two clients. They share nothing but the
        // server, so a tick seen in the second must have travelled through it.
        const auto mine = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        const auto other = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        other->listen();
        // The tick must wait until the other client has joined, or the change could go out before
        // it listens.
        QTRY_VERIFY(other->joined());
        const Homes::Context context = m_home.context(*mine);
        Homes::DevOps::Sections sections(context);
        sections.resize(1000, 1200);
        sections.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sections));
        Homes::DevOps::ChecklistRow *third = sections.checks().at(2);
        QVERIFY(!third->item().done);
        QTest::mouseClick(third, Qt::LeftButton);
        // Checked without waiting: the click changes the model before the write has returned.
        QVERIFY(mine->checklist().at(2).done);
        QTRY_COMPARE(sections.checklistPanel()->hint(), QStringLiteral("3 of 6 done"));
        // The row is shown in place, not made again.
        QCOMPARE(sections.checks().at(2), third);
        // The row kept from before the click carries the new state, so it was updated and not
        // replaced.
        QVERIFY(third->item().done);
        QTRY_VERIFY(other->checklist().at(2).done);
        QVERIFY(sections.failure().isEmpty());
        other->stop();
    }

    // Last: it takes the right to edit away from the demo's DevOps engineer.
    void refusedTickIsTakenBackAndSaid()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        const Homes::Context context = m_home.context(*model);
        Homes::DevOps::Sections sections(context);
        sections.resize(1000, 1200);
        sections.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sections));
        // Changes the role on the server behind the model's back. The model was loaded while
        // editing was allowed, so it still sends the tick and the refusal comes from the server.
        m_home.demo().server().exec(QStringLiteral("UPDATE project_members SET roles = '[\"stakeholder\"]' WHERE project_id = ? AND user_id = ?"),
                              {model->project().id, model->meId()});
        Homes::DevOps::ChecklistRow *last = sections.checks().last();
        // A copy of the item taken before the click, to compare with the row and the model once
        // the tick is taken back.
        const ChecklistItem before = last->item();
        QTest::mouseClick(last, Qt::LeftButton);
        QTRY_VERIFY(sections.failure().startsWith(QLatin1String("Couldn't save it: ")));
        QTRY_COMPARE(last->item(), before);
        QCOMPARE(model->checklist().last(), before);
        // The next click clears the sentence before its own write.
        QTest::mouseClick(last, Qt::LeftButton);
        // Checked right after the click, with no waiting, because the second write is refused as
        // well and brings the sentence back, as the next line expects.
        QVERIFY(sections.failure().isEmpty());
        QTRY_VERIFY(!sections.failure().isEmpty());
    }

private:
    void grab(QWidget &home, const QString &name, int width = 1000) { m_home.grab(home, name, {width}); }

    TestSupport::HomeFixture m_home;
};

QTEST_MAIN(TestDevOpsHome)
#include "tst_devops_home.moc"
