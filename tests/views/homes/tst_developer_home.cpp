// The developer's home against the local server and its demo data. Set VANTOLY_GRABS
// to a folder to keep pictures of it at several widths, light and dark.

#include "core/account/account.h"
#include "core/project/project_model.h"
#include "views/controls/push_button.h"
#include "views/homes/developer/changed_banner.h"
#include "views/homes/developer/story_detail.h"
#include "views/homes/developer/story_line.h"
#include "views/homes/developer/developer_sections.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/role_home.h"
#include "views/theme/theme.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/home_fixture.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using TestSupport::await;

namespace {

// Turns a group of lines into its story keys, in list order. One QCOMPARE then checks both which
// stories are there and how they are sorted, and a failed one prints keys instead of widget
// pointers.
QStringList keysOf(const QList<Homes::Developer::StoryLine *> &lines)
{
    QStringList keys;
    for (const Homes::Developer::StoryLine *line : lines)
        keys.append(line->row().meta.key);
    return keys;
}

// Reads the story column of one files row from the server and not from a model, so a test can tell
// a saved write from a change that stands in memory only. An id with no row gives an empty object,
// which fails the caller's comparison instead of reading past the end of the rows.
QJsonObject serverStory(const QString &id)
{
    const QJsonArray rows = await(Backend::db().execute(
        Hosted::Query(QStringLiteral("files")).select(QStringLiteral("story")).eq(QStringLiteral("id"), id)));
    return rows.isEmpty() ? QJsonObject() : rows.first()[QLatin1String("story")].toObject();
}

} // namespace

// Drives the developer's sections over a real model and a local server. The server, sign-in and
// recorded navigation are shared by all tests, while each test opens its own model and builds its
// own widgets. Qt Test runs the slots in the order they are declared and the server keeps what
// they write, so that order matters: the acknowledging test puts its story back, and the double
// click, which leaves VD-36 in progress, stands last.
class TestDeveloperHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // When initTestCase fails, Qt Test runs none of the tests, so a server that didn't start
        // or a refused sign-in is reported once here and not by every test.
        QVERIFY(m_home.startDemo(QUrl(QStringLiteral("https://vantoly.test"))).isRunning());
        QVERIFY(m_home.demo().signInAs(QStringLiteral("jonas")));
    }

    // Runs before each test and each data row. The tests compare the whole list of calls, so one
    // left from an earlier test would fail them.
    void init() { m_home.nav.calls.clear(); }

    // The frame shows the developer's stories by status, the changed story's banner and its detail.
    void myWorkInTheFrame()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        Homes::RoleHome home(m_home.context(*model));
        home.resize(1200, 2400);
        auto *sections = home.findChild<Homes::Developer::Sections *>();
        QVERIFY(sections);
        // The size is checked before first() is called, as first() on an empty list is not
        // allowed.
        QCOMPARE(sections->banners().size(), 1);
        Homes::Developer::ChangedBanner *banner = sections->banners().first();
        QCOMPARE(banner->row().meta.key, QStringLiteral("VD-32"));
        QVERIFY(banner->words().startsWith(QStringLiteral("VD-32 changed while in review. CR-14 added a criterion")));

        const QList<QList<Homes::Developer::StoryLine *>> groups = sections->groups();
        // VD-36 starts in the first group and VD-32 in the second. The tests below move or
        // acknowledge these two and rely on the places they have here.
        QCOMPARE(keysOf(groups.at(0)), (QStringList{"VD-31", "VD-36"}));
        QCOMPARE(keysOf(groups.at(1)), (QStringList{"BUG-1", "VD-32"}));
        QCOMPARE(keysOf(groups.at(2)), QStringList{"VD-40"});
        QCOMPARE(sections->doneLine(), QStringLiteral("Done: VD-29, VD-30"));
        // The changed mark stands where the points otherwise do: once the change is acknowledged,
        // this same line reads "4 pts".
        QCOMPARE(groups.at(1).at(1)->trailing(), QStringLiteral("changed"));
        // Nothing has been picked yet, so this is the sections' own choice: the changed story
        // comes before VD-31, although VD-31 is the first line of the first group.
        QCOMPARE(sections->selectedId(), QStringLiteral("vd32"));
        QVERIFY(sections->detail()->findChild<QWidget *>(QStringLiteral("riskTip")));
        QCOMPARE(sections->detail()->accessibleName(), QStringLiteral("VD-32 detail"));
        QStringList links;
        // Each link becomes "title > id", so one comparison covers the order, the wording and the
        // file each link leads to.
        for (const auto &[title, id] : sections->detail()->shape().links)
            links.append(title + QStringLiteral(" > ") + id);
        QCOMPARE(links, (QStringList{"Built from prd.md v1 > prd", "Built from architecture.md v1 > arch",
                                     "architecture.md \u00b7 Discount logic > arch"}));

        // See the change opens the story and writes nothing.
        banner->findChild<PushButton *>(QStringLiteral("seeChange"))->click();
        QCOMPARE(m_home.nav.calls, QStringList{"open vd32"});
        grab(home, QStringLiteral("developer"));
    }

    // A story changing status moves its line to its new group, where the layout shows it in
    // key order; the other lines stay the same widgets.
    void changedStoryMovesItsLine()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        const Homes::Context home = m_home.context(*model);
        Homes::Developer::Sections sections(home);
        sections.resize(1000, 1600);
        sections.show();
        // Kept as widget pointers, not keys, so the checks below can tell a line that moved from
        // one that was made again.
        const QList<QList<Homes::Developer::StoryLine *>> before = sections.groups();
        // Changes the story through the model, naming the id that changed, and not through the
        // detail's button. What is tested is how the sections follow the model, whoever made the
        // change.
        const auto moveTo = [&](const QString &status) {
            model->changeFiles({QStringLiteral("vd36")},
                               [&](ProjectModel::Files &files) { files[QStringLiteral("vd36")].story->status = status; });
        };
        // Lines stand in the order of the groups, each group's in its order.
        const auto shownInOrder = [&] {
            QCoreApplication::processEvents();
            // Starts at -1 so that a first line at the very top passes, since 0 is greater than
            // -1. Each later line must be strictly lower: tops of 0, 32 and 64 pass, while 0, 32
            // and 32 fail because two lines share a place.
            int y = -1;
            for (const QList<Homes::Developer::StoryLine *> &group : sections.groups()) {
                for (Homes::Developer::StoryLine *line : group) {
                    // Mapped to the sections' own coordinates, because a line's y counts from its
                    // parent and could not be compared across groups.
                    const int top = line->mapTo(&sections, QPoint(0, 0)).y();
                    if (!line->isVisible() || top <= y)
                        return false;
                    y = top;
                }
            }
            return true;
        };
        moveTo(QStringLiteral("in_progress"));
        // The sections follow the model a little later, so this waits. Once the second group is
        // right, the first can be checked without waiting.
        QTRY_COMPARE(keysOf(sections.groups().at(1)), (QStringList{"BUG-1", "VD-32", "VD-36"}));
        QCOMPARE(keysOf(sections.groups().at(0)), QStringList{"VD-31"});
        QTRY_VERIFY(shownInOrder());
        // The same pointer that was second in the first group is now third in the second group:
        // the line was moved, not rebuilt.
        QCOMPARE(sections.groups().at(1).at(2), before.at(0).at(1));
        QCOMPARE(sections.groups().at(1).first(), before.at(1).first());

        moveTo(QStringLiteral("ready"));
        // Compares the widgets of every group with those at the start, so going back must restore
        // both the places and the very same lines.
        QTRY_COMPARE(sections.groups(), before);
        QTRY_VERIFY(shownInOrder());
    }

    // VD-31's draft adds a criterion; its context links the documents it was built from.
    void pickedStoryShowsItsDraftAndContext()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        const Homes::Context home = m_home.context(*model);
        Homes::Developer::Sections sections(home);
        // Picking takes the file's id, "vd31", and not the key "VD-31" that the lines show.
        sections.pick(QStringLiteral("vd31"));
        QTRY_COMPARE(sections.selectedId(), QStringLiteral("vd31"));
        const Homes::Developer::StoryDetail::Shape &shape = sections.detail()->shape();
        // The story's own criteria and those its draft adds are held apart, so the detail can mark
        // the added one, found below as draftCriterion.
        QCOMPARE(shape.criteria, QStringList{"It works on mobile."});
        QCOMPARE(shape.added, QStringList{"It shows the saving."});
        QVERIFY(sections.detail()->findChild<QWidget *>(QStringLiteral("draftCriterion")));
        QStringList links;
        for (const auto &[title, id] : shape.links)
            links.append(title + QStringLiteral(" > ") + id);
        // The draft names no sources of its own (an empty list), so it shows none.
        QCOMPARE(links, (QStringList{"prd.md \u00b7 FR2 > prd", "architecture.md \u00b7 Stack > arch"}));
        // The step pairs the status the story would get with the words on the button. For VD-31
        // "Start" leads to in_progress.
        QCOMPARE(shape.step, std::optional(Homes::DevStep{"in_progress", "Start"}));
        QVERIFY(shape.mayMove);
        QVERIFY(!sections.detail()->findChild<QWidget *>(QStringLiteral("riskTip")));
    }

    // The two layouts change on their own. At 832 the list and the detail are side by side, at 831
    // they are stacked while the detail still splits its blocks, and at 600 neither holds. The
    // rows 832 and 831 pin the first limit to the pixel; 700 and 600 only lie on either side of
    // the second.
    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("columns");
        QTest::addColumn<bool>("split");
        QTest::newRow("1000") << 1000 << true << true;
        QTest::newRow("832") << 832 << true << true;
        QTest::newRow("831") << 831 << false << true;
        QTest::newRow("700") << 700 << false << true;
        QTest::newRow("600") << 600 << false << false;
    }

    // Side by side from 832; the detail splits its blocks from 632 of the home's width.
    void widths()
    {
        QFETCH(int, width);
        QFETCH(bool, columns);
        QFETCH(bool, split);
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        const Homes::Context home = m_home.context(*model);
        Homes::Developer::Sections sections(home);
        // Takes the height the sections ask for at this width, so the last check is about the
        // layout and not about a window that is too short.
        sections.resize(width, sections.heightForWidth(width));
        sections.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sections));
        Homes::Developer::StoryDetail *detail = sections.detail();
        // Waited for, as the split follows from the layout that comes with showing. The positions
        // read below depend on that layout too.
        QTRY_COMPARE(detail->isSplit(), split);
        // Climbs from a story line to the ancestor that shares the detail's parent, so that both
        // positions count from the same corner. The detail's parent has to be an ancestor of the
        // lines, or the climb would run past the window to a null parent.
        auto *list = sections.findChildren<Homes::Developer::StoryLine *>().first()->parentWidget();
        while (list->parentWidget() != detail->parentWidget())
            list = list->parentWidget();
        // Side by side means the same top edge and a detail that starts right of zero. Stacked
        // means different tops and a detail at the left edge.
        QCOMPARE(detail->y() == list->y(), columns);
        QCOMPARE(detail->x() > 0, columns);
        if (columns)
            QCOMPARE(detail->x() + detail->width(), width);
        // The QA block stands in the card, beside the context or under it.
        Homes::Text *qa = nullptr;
        // Found by its words, as it has no object name here. isVisibleTo(detail) asks whether the
        // text would show inside the detail, which leaves out a matching text that the detail
        // keeps hidden.
        for (Homes::Text *text : detail->findChildren<Homes::Text *>()) {
            if (text->text() == QLatin1String("No test cases yet.") && text->isVisibleTo(detail))
                qa = text;
        }
        QVERIFY(qa);
        // The text's bottom edge, in the detail's coordinates, may not lie below the detail. A
        // text 16 high at y 300 ends at 316, so the detail must be at least 316 high or the words
        // are cut off. A failure prints both numbers.
        QTRY_VERIFY2(qa->mapTo(detail, QPoint(0, qa->height())).y() <= detail->height(),
                     qPrintable(QStringLiteral("%1 %2").arg(qa->mapTo(detail, QPoint(0, qa->height())).y()).arg(detail->height())));
    }

    // Acknowledging clears the banner at once, writes the story without its note and logs the line.
    void acknowledgeClearsTheChange()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        // The whole story is kept, both to compare with what the write leaves and to restore it at
        // the end.
        const QJsonObject before = serverStory(QStringLiteral("vd32"));
        QVERIFY(before.contains(QLatin1String("note")));
        const Homes::Context home = m_home.context(*model);
        Homes::Developer::Sections sections(home);
        Homes::Developer::ChangedBanner *banner = sections.banners().first();
        // Started but not awaited yet, so the banner has to go without the test first waiting for
        // the write to return.
        auto task = banner->acknowledge();
        QTRY_VERIFY(sections.banners().isEmpty());
        QCOMPARE(sections.groups().at(1).at(1)->trailing(), QStringLiteral("4 pts"));
        // The write must have finished before the server is read, or the old story could still be
        // there.
        await(std::move(task));

        // Comparing the whole object proves that the write took out the note and touched no other
        // key of the story.
        QJsonObject expected = before;
        expected.remove(QStringLiteral("note"));
        QCOMPARE(serverStory(QStringLiteral("vd32")), expected);
        QCOMPARE(model->activity().first().text, QStringLiteral("acknowledged the CR-14 change to VD-32"));

        // Put back for the tests after this one.
        m_home.demo().server().exec(QStringLiteral("UPDATE files SET story = ? WHERE id = 'vd32'"),
                              {QString::fromUtf8(QJsonDocument(before).toJson(QJsonDocument::Compact))});
    }

    // A write that fails brings the banner back with the sentence, kept by the home.
    void failedAcknowledgementReturnsWithTheSentence()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        const Homes::Context home = m_home.context(*model);
        Homes::Developer::Sections sections(home);
        // Stopped only now, since opening the model needs the server.
        m_home.demo().server().stop();
        sections.banners().first()->findChild<QAbstractButton *>(QStringLiteral("acknowledge"))->click();
        // The banner is looked up again at each try: the click clears it first, and the one that
        // comes back need not be the same widget. isEmpty() is asked before first() for the moment
        // when there is none. The 10 seconds allow for a failing connection, which can outlast the
        // usual wait.
        QTRY_VERIFY_WITH_TIMEOUT(!sections.banners().isEmpty() && sections.banners().first()->failure(), 10000);
        QVERIFY(sections.banners().first()->failure()->startsWith(QStringLiteral("Couldn't save it: ")));
        // The server has to run again before the next line can read from it, and for the tests
        // that follow.
        m_home.demo().server().restart();
        QVERIFY(serverStory(QStringLiteral("vd32")).contains(QLatin1String("note")));
    }

    // The banner may be gone when its write returns; the home still learns of the failure.
    void bannerDeletedMidTask()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        const Homes::Context home = m_home.context(*model);
        // Held by pointer so the sections, and the banner with them, can be destroyed in the
        // middle of the test.
        auto sections = std::make_unique<Homes::Developer::Sections>(home);
        m_home.demo().server().stop();
        auto task = sections->banners().first()->acknowledge();
        // Destroys the banner whose acknowledge() is still under way. The task belongs to the
        // test, so it can be awaited to its end without the widget.
        sections.reset();
        await(std::move(task));
        m_home.demo().server().restart();
        // The note stands in the model after the failed write, though no widget was left to put it
        // back.
        QCOMPARE(model->files().value(QStringLiteral("vd32")).story->note, std::optional<QString>("Changed the rounding rule."));
    }

    // Two clicks on "Start" make one move: the story goes to in progress, not on to review.
    void doubleClickOnStartMovesOnce()
    {
        const auto model = m_home.demo().open(QStringLiteral("Vantoly Shop"));
        QVERIFY(model);
        const Homes::Context home = m_home.context(*model);
        Homes::Developer::Sections sections(home);
        sections.pick(QStringLiteral("vd36"));
        QTRY_COMPARE(sections.selectedId(), QStringLiteral("vd36"));
        auto *move = sections.detail()->findChild<PushButton *>(QStringLiteral("move"));
        QVERIFY(move);
        QCOMPARE(move->text(), QStringLiteral("Start"));
        // Earlier tests have logged lines of their own, so the count is taken first and only what
        // comes after it is judged.
        const qsizetype logged = TestSupport::serverActivity(model->project().id, 0).size();
        // Both clicks come before the test returns to the event loop, so the second arrives while
        // the first move is still under way.
        move->click();
        move->click();
        QTRY_COMPARE(TestSupport::serverActivity(model->project().id, logged + 1).size(), logged + 1);
        // A second move would reach the server a little after the first. Without this pause the
        // checks could pass before it showed.
        QTest::qWait(300);
        QCOMPARE(model->files().value(QStringLiteral("vd36")).story->status, QStringLiteral("in_progress"));
        QCOMPARE(serverStory(QStringLiteral("vd36"))[QLatin1String("status")].toString(), QStringLiteral("in_progress"));
        // With five lines logged before, mid(5) leaves just the new ones. There must be exactly
        // one, so a second move would show here even if the status were right.
        QCOMPARE(TestSupport::serverActivity(model->project().id, 0).mid(logged), QStringList{"moved VD-36 to In progress"});
    }

private:
    // The widths of widths_data, so there is a picture on each side of both layout changes.
    void grab(QWidget &home, const QString &name) { m_home.grab(home, name, {1000, 832, 831, 700, 600}, 2400); }

    // Outlives the models and widgets, which are locals of the tests, so the server, theme and
    // navigation they use are still there when they go.
    TestSupport::HomeFixture m_home;
};

// The class with Q_OBJECT stands in this .cpp and not in a header, so its moc output has to be
// included below, after the class is complete.
QTEST_MAIN(TestDeveloperHome)
#include "tst_developer_home.moc"
