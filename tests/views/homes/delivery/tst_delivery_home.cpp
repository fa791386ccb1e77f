// The delivery home: its figures and texts in tables, its controls, and the product
// owner's home of the demo projects against the local server. Set VANTOLY_GRABS to a
// folder to keep pictures of the home.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/delivery/board_summary.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/delivery/needs.h"
#include "views/homes/delivery/next_up.h"
#include "views/homes/delivery/release_hero.h"
#include "views/homes/delivery/delivery_sections.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/role_home.h"
#include "views/theme/theme.h"

#include "../../../support/coro_wait.h"
#include "../../../support/cut_buttons.h"
#include "../../../support/home_fixture.h"
#include "../../../support/test_session.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <tuple>

using TestSupport::await;

namespace {

// A story of a release: its status and points, its file's kind, whether it came from
// an outside tool, and its versions as (status, text).
struct StoryShape
{
    QString status;
    // One by default, so a table row that gives just a status counts as estimated.
    qint64 points = 1;
    // Oldest first: release() numbers them from 1 in this order.
    QList<std::pair<QString, QString>> versions{};
    QString kind = QStringLiteral("markdown");
    bool fromOutside = false;
};

// The two texts differ in the acceptance criteria section, which is what decides whether a story
// still needs criteria.
const QString withCriteria = QStringLiteral("# S\n\n## Acceptance criteria\n- works\n");
const QString withoutCriteria = QStringLiteral("# S\n\nSome text.\n");

// A model that needs no server: the client is offline and nothing is loaded. Its files and
// versions come from release(), and the user it is opened for is the project's one member.
std::unique_ptr<ProjectModel> emptyModel()
{
    Project project;
    project.id = QStringLiteral("p1");
    project.members = {Member{QStringLiteral("u1"), {Role::po}, false}};
    return std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                          project, QStringLiteral("u1"), QStringLiteral("ada"), QStringLiteral("Ada Lovelace"));
}

//! A release of `shapes` stories (keys S-1, S-2, …) and `epics` epics, the stories' files in `model`.
ReleaseRow release(ProjectModel &model, const QList<StoryShape> &shapes, int epics)
{
    // Story and file are tied by the same id, and both carry the story's data. The point totals of
    // the row are left alone here; heroFigures() below builds its own rows with totals.
    ReleaseRow row;
    row.record.name = QStringLiteral("2.0");
    for (int i = 0; i < epics; ++i) {
        EpicRow epic;
        epic.id = QStringLiteral("e%1").arg(i);
        epic.key = QStringLiteral("E-%1").arg(i);
        row.epics.append(epic);
    }
    for (int i = 0; i < shapes.size(); ++i) {
        const StoryShape &shape = shapes.at(i);
        StoryRow story;
        // Stories count from 1 and epics from 0: the first shape becomes s1 with key S-1, the
        // first epic e0 with key E-0.
        story.id = QStringLiteral("s%1").arg(i + 1);
        story.meta.key = QStringLiteral("S-%1").arg(i + 1);
        story.meta.status = shape.status;
        story.meta.points = shape.points;
        row.stories.append(story);
        FileRow file;
        file.id = story.id;
        file.name = story.meta.key + QStringLiteral(".md");
        file.type = QStringLiteral("file");
        file.kind = shape.kind;
        // A copy, so status and points have to be set before this line.
        file.story = story.meta;
        if (shape.fromOutside)
            file.source = QJsonObject{{"tool", "tracker"}};
        model.changeFiles({file.id}, [&](ProjectModel::Files &files) { files.insert(file.id, file); });
        QList<Version> versions;
        for (const auto &[status, text] : shape.versions) {
            Version version;
            version.fileId = file.id;
            // Taken before the append, so the first version gets number 1.
            version.v = versions.size() + 1;
            version.status = status;
            version.content = text;
            versions.append(version);
        }
        // A story without versions gets no entry at all, rather than an empty list.
        model.changeVersions({file.id}, [&](ProjectModel::Versions &all) {
            if (versions.isEmpty())
                all.remove(file.id);
            else
                all.insert(file.id, versions);
        });
    }
    return row;
}

// Finds the first widget of type T below root whose text matches exactly, or gives null. The root
// itself must not be null, so callers check the row before they search it.
template<typename T>
T *withText(const QWidget *root, const QString &text)
{
    for (T *widget : root->findChildren<T *>()) {
        if (widget->text() == text)
            return widget;
    }
    return nullptr;
}

//! Presses and releases the left button at \a pos of \a window, as the pointer would:
//! the press goes to whatever lies there.
void clickAt(QWidget &window, QPoint pos)
{
    // Sent to the window, not to a widget, so Qt looks up what lies under the point at that
    // moment. The double-click test depends on this, because the widget there changes between two
    // clicks.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, pos);
}

//! The double-click interval for as long as it lives.
class DoubleClickInterval
{
public:
    explicit DoubleClickInterval(int ms) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms); }
    // Runs on each way out of a test, also when a check fails and returns early, so the changed
    // interval does not leak into the next test.
    ~DoubleClickInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_old); }
    void set(int ms) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms); }

private:
    // The initializer runs before the constructor's body, so it still reads the interval that was
    // in force before.
    int m_old = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

// A missing row counts as one without the note, so this can be polled while the rows are being
// rebuilt.
bool showsNote(const QWidget *row, const QString &title)
{
    const QList<Homes::Delivery::IconLabel *> notes = row ? row->findChildren<Homes::Delivery::IconLabel *>() : QList<Homes::Delivery::IconLabel *>();
    return std::any_of(notes.cbegin(), notes.cend(), [&](const Homes::Delivery::IconLabel *note) { return note->title() == title; });
}

} // namespace

// The first group of tests feeds plain values to the functions behind the home and needs no
// server. The second signs in to the demo projects, opens one as a model and works the home, or a
// part of it, as the product owner would.
class TestDeliveryHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dueDates_data();
    void dueDates();
    void heroFigures_data();
    void heroFigures();
    void heroEpicsLeaveFinishedOnesOnceLive();
    void heroTexts();
    void readiness_data();
    void readiness();
    void burndownHints_data();
    void burndownHints();
    void answerAsksByFirstName_data();
    void answerAsksByFirstName();
    void rowButtonTakesClicksBetweenItsTexts();

    void productOwnerApprovesAndNudges();
    void newProjectDraftsItsEmptyDocument();
    void refusedOwnerComesBack();
    void aDoubleClickApprovesOneDocument();
    void aLongNoteLeavesTheHomeWhole_data();
    void aLongNoteLeavesTheHomeWhole();
    void approveRecoversAfterAFailure();

private:
    // Starts the demo before it signs in. A failed check in here is recorded but leaves only this
    // helper, so the tests go on to check the model they open.
    void signInAs(const QString &first);
    // Gives a separate model with each call. Tests open a second one to see what the server has
    // stored, apart from what the first model holds locally.
    std::unique_ptr<ProjectModel> open(const QString &name);
    //! With VANTOLY_GRABS set, keeps pictures of the home of \a model, its content 700
    //! wide with 20 on each side and 1016 with 32.
    void grab(ProjectModel &model, const QString &name);

    // Shared by the tests of the run. Those that compare the recorded navigation calls clear the
    // list first.
    TestSupport::HomeFixture m_home{TestSupport::HomeFixture::Pictures::loaded};
};

void TestDeliveryHome::signInAs(const QString &first)
{
    // The agent answers at the local server.
    QVERIFY(m_home.startDemo().isRunning());
    QVERIFY(m_home.demo().signInAs(first));
}

std::unique_ptr<ProjectModel> TestDeliveryHome::open(const QString &name)
{
    return m_home.demo().open(name);
}

void TestDeliveryHome::grab(ProjectModel &model, const QString &name)
{
    if (!TestSupport::HomeFixture::grabbing())
        return;
    // Reached only when pictures are wanted, so an ordinary run does not build this extra home.
    // The widths passed below are the content plus its sides: 700 + 2 * 20 = 740 and 1016 + 2 * 32
    // = 1080.
    Homes::RoleHome home(m_home.context(model));
    home.show();
    m_home.grab(home, name, {740, 1080}, 2400);
}

// Distances are whole calendar days: from Feb 22 to Mar 4, 2026, are 6 days in February and 4 in
// March, so 10 days late. The nearest days have words of their own, and one day late is singular.
void TestDeliveryHome::dueDates_data()
{
    QTest::addColumn<std::optional<QString>>("date");
    QTest::addColumn<QString>("words");
    // Today is 2026-03-04.
    QTest::newRow("ten days ago") << std::optional<QString>("2026-02-22") << "Feb 22 \u00b7 10 days late";
    QTest::newRow("yesterday") << std::optional<QString>("2026-03-03") << "Mar 3 \u00b7 1 day late";
    QTest::newRow("today") << std::optional<QString>("2026-03-04") << "Mar 4 \u00b7 today";
    QTest::newRow("tomorrow") << std::optional<QString>("2026-03-05") << "Mar 5 \u00b7 tomorrow";
    QTest::newRow("in three days") << std::optional<QString>("2026-03-07") << "Mar 7 \u00b7 in 3 days";
    // A missing date and an empty one read the same.
    QTest::newRow("no date") << std::optional<QString>() << "Rolling, no date";
    QTest::newRow("empty date") << std::optional<QString>("") << "Rolling, no date";
    QTest::newRow("no day: as stored") << std::optional<QString>("after summer") << "after summer";
}

void TestDeliveryHome::dueDates()
{
    QFETCH(std::optional<QString>, date);
    QFETCH(QString, words);
    // Today is passed in as text, so the result does not depend on the day the test runs.
    QCOMPARE(Homes::Delivery::dueWords(date, QStringLiteral("2026-03-04")), words);
}

void TestDeliveryHome::heroFigures_data()
{
    QTest::addColumn<QList<std::pair<QString, qint64>>>("stories");
    QTest::addColumn<bool>("allDone");
    QTest::addColumn<qint64>("remaining");
    // Three counts in one column: blocked, in review, without estimate.
    QTest::addColumn<QList<qsizetype>>("blockedReviewUnestimated");

    using Stories = QList<std::pair<QString, qint64>>;
    QTest::newRow("every story done") << Stories{{"done", 3}, {"done", 2}} << true << qint64(0) << QList<qsizetype>{0, 0, 0};
    // No points left, but nothing is done: not shippable.
    QTest::newRow("unestimated, none done") << Stories{{"ready", 0}, {"blocked", 0}} << false << qint64(0)
                                            << QList<qsizetype>{1, 0, 2};
    // Nothing is left here either, but a release without stories must not count as done.
    QTest::newRow("no stories") << Stories{} << false << qint64(0) << QList<qsizetype>{0, 0, 0};
    // A done story without points is not unestimated.
    QTest::newRow("done without points, one in review") << Stories{{"done", 0}, {"in_review", 2}} << false << qint64(2)
                                                        << QList<qsizetype>{0, 1, 0};
    // The stories in review are counted in full, with four of them too.
    QTest::newRow("four in review") << Stories{{"in_review", 1}, {"in_review", 1}, {"in_review", 1}, {"in_review", 1}}
                                    << false << qint64(4) << QList<qsizetype>{0, 4, 0};
}

void TestDeliveryHome::heroFigures()
{
    using Stories = QList<std::pair<QString, qint64>>;
    QFETCH(QList<qsizetype>, blockedReviewUnestimated);
    QFETCH(Stories, stories);
    ReleaseRow next;
    for (const auto &[status, points] : stories) {
        StoryRow story;
        story.meta.status = status;
        story.meta.points = points;
        next.stories.append(story);
        // The row carries its totals as well as its stories, so they are summed here. For a done
        // story of 0 points and one of 2 in review, points are 2 and done points 0, which leaves 2
        // remaining.
        next.points += points;
        next.donePoints += status == QLatin1String("done") ? points : 0;
    }
    const Homes::Delivery::HeroFigures figures = Homes::Delivery::heroFigures(next, false);
    QTEST(figures.allDone, "allDone");
    QTEST(figures.remaining, "remaining");
    // The inner parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE((QList<qsizetype>{figures.blocked.size(), figures.inReview.size(), figures.unestimated.size()}),
             blockedReviewUnestimated);
}

void TestDeliveryHome::heroEpicsLeaveFinishedOnesOnceLive()
{
    ReleaseRow next;
    // The percentage also serves as id and key, so the expected lists below read as percentages.
    for (const qint64 pct : {10, 100, 20, 30, 100, 40, 50})
        next.epics.append(EpicRow{QString::number(pct), QString::number(pct), {}, {}, {}, {}, 0, 0, pct});
    const auto keys = [](const QList<EpicRow> &epics) {
        QStringList result;
        for (const EpicRow &epic : epics)
            result.append(epic.key);
        return result;
    };
    // The list stops at five. Once live, the finished epics go before that cut: cutting first
    // would leave just 10, 20 and 30, while the expected list fills up with 40 and 50.
    QCOMPARE(keys(Homes::Delivery::heroFigures(next, false).epics), (QStringList{"10", "100", "20", "30", "100"}));
    QCOMPARE(keys(Homes::Delivery::heroFigures(next, true).epics), (QStringList{"10", "20", "30", "40", "50"}));
}

void TestDeliveryHome::heroTexts()
{
    QCOMPARE(Homes::Delivery::unestimatedText(1), QStringLiteral("1 story has no estimate"));
    QCOMPARE(Homes::Delivery::unestimatedText(2), QStringLiteral("2 stories have no estimate"));
    // Three releases, of which only the first gets a name and date: the line names that one and
    // counts the others, 3 - 1 = 2 more.
    QList<ReleaseRow> later(3);
    later[0].record = ReleaseRecord{QStringLiteral("Beta"), QStringLiteral("2026-04-02")};
    QCOMPARE(Homes::Delivery::laterLine(later), QStringLiteral("Then Beta \u00b7 Apr 2 and 2 more"));
    QCOMPARE(Homes::Delivery::laterLine(later.mid(0, 1)), QStringLiteral("Then Beta \u00b7 Apr 2"));
    // With nothing later there is no line at all, rather than a bare "Then".
    QCOMPARE(Homes::Delivery::laterLine({}), QString());
}

void TestDeliveryHome::readiness_data()
{
    QTest::addColumn<QList<StoryShape>>("stories");
    QTest::addColumn<int>("epics");
    // One list for each story, in the order of the stories; an empty list means the story is
    // ready.
    QTest::addColumn<QList<QStringList>>("missing");
    QTest::addColumn<qint64>("pct");
    QTest::addColumn<QString>("line");

    // Version shapes for the rows below. With the text and the status varied apart, a story can
    // lack its criteria, its approval or both.
    const std::pair<QString, QString> approved{"approved", withCriteria};
    const std::pair<QString, QString> approvedBare{"approved", withoutCriteria};
    const std::pair<QString, QString> draftBare{"draft", withoutCriteria};
    // The done story needs nothing, the second lacks points, and the blocked one has a bare draft.
    // One of three is ready, so 33 percent. The line says "1 answer" where the story's own list
    // says "an answer".
    QTest::newRow("two epics, each need once")
        << QList<StoryShape>{{"done"}, {"ready", 0, {approved}}, {"blocked", 3, {draftBare}}} << 2
        << QList<QStringList>{{}, {"estimate"}, {"criteria", "approval", "an answer"}} << qint64(33)
        << "2 epics \u00b7 1 of 3 stories ready \u00b7 still needs 1 estimate, 1 criteria, 1 approval, 1 answer";
    // Each story lists the estimate before the criteria, but the line sorts by how often a need
    // occurs: 5 criteria come before 1 estimate.
    QTest::newRow("the most wanted first")
        << QList<StoryShape>{{"ready", 1, {approvedBare}}, {"ready", 1, {approvedBare}}, {"ready", 1, {approvedBare}},
                            {"ready", 1, {approvedBare}}, {"ready", 0, {approvedBare}}}
        << 0 << QList<QStringList>{{"criteria"}, {"criteria"}, {"criteria"}, {"criteria"}, {"estimate", "criteria"}}
        << qint64(0) << "0 of 5 stories ready \u00b7 still needs 5 criteria, 1 estimate";
    QTest::newRow("one epic, one story ready") << QList<StoryShape>{{"ready", 2, {approved}}} << 1 << QList<QStringList>{{}}
                                               << qint64(100) << "1 epic \u00b7 1 of 1 story ready";
    // Once a story is in review, neither its zero points nor its missing versions hold it back.
    QTest::newRow("in review without points is ready") << QList<StoryShape>{{"in_review", 0}, {"ready", 1, {approved}}}
                                                       << 0 << QList<QStringList>{{}, {}} << qint64(100)
                                                       << "2 of 2 stories ready";
    // Two of three is 66.7, rounded to 67 and not cut to 66. The third story has no version, so it
    // lacks both criteria and approval.
    QTest::newRow("two of three: 67")
        << QList<StoryShape>{{"done"}, {"in_progress"}, {"ready", 1, {}}} << 0
        << QList<QStringList>{{}, {}, {"criteria", "approval"}} << qint64(67)
        << "2 of 3 stories ready \u00b7 still needs 1 criteria, 1 approval";
    // The version is a draft, yet no approval is asked for when the file has an outside source.
    // The criteria still count.
    QTest::newRow("from an outside tool: no approval")
        << QList<StoryShape>{{"ready", 1, {draftBare}, "markdown", true}} << 0 << QList<QStringList>{{"criteria"}}
        << qint64(0) << "0 of 1 story ready \u00b7 still needs 1 criteria";
    // Criteria and approval are read from markdown documents, so another kind of file is not asked
    // for them.
    QTest::newRow("not markdown: estimate and answer only")
        << QList<StoryShape>{{"blocked", 0, {}, "file"}} << 0 << QList<QStringList>{{"estimate", "an answer"}}
        << qint64(0) << "0 of 1 story ready \u00b7 still needs 1 estimate, 1 answer";
    QTest::newRow("blocked with all else: an answer")
        << QList<StoryShape>{{"blocked", 2, {approved}}} << 0 << QList<QStringList>{{"an answer"}} << qint64(0)
        << "0 of 1 story ready \u00b7 still needs 1 answer";
    // Without stories the line is an invitation, and the three epics are not mentioned. The
    // percentage is 0, so the empty case must not divide by the number of stories.
    QTest::newRow("nothing in it") << QList<StoryShape>{} << 3 << QList<QStringList>{} << qint64(0)
                                   << "Tell Vantoly what belongs in it and it drafts the epics and asks what it needs.";
}

void TestDeliveryHome::readiness()
{
    QFETCH(QList<StoryShape>, stories);
    QFETCH(int, epics);
    QFETCH(QList<QStringList>, missing);
    const auto model = emptyModel();
    const ReleaseRow row = release(*model, stories, epics);
    QList<QStringList> needs;
    // Asked story by story against the model, where release() put the files and versions; the
    // story row alone does not have them.
    for (const StoryRow &story : row.stories)
        needs.append(Homes::Delivery::missing(*model, story));
    QCOMPARE(needs, missing);
    const Homes::Delivery::Readiness figures = Homes::Delivery::readiness(*model, row);
    QTEST(figures.pct, "pct");
    QTEST(Homes::Delivery::readinessLine(row, figures), "line");
}

void TestDeliveryHome::burndownHints_data()
{
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QString>("pace");
    QTest::addColumn<QString>("hint");
    const QStringList days{"Mar 3", "Mar 4", "Mar 14"};
    // The hint uses the first and the last day; Mar 4 in between does not show up.
    QTest::newRow("on pace") << days << "on_track" << "Sprint 4 \u00b7 Mar 3 to Mar 14 \u00b7 on pace";
    QTest::newRow("at risk") << days << "at_risk" << "Sprint 4 \u00b7 Mar 3 to Mar 14 \u00b7 slightly behind";
    QTest::newRow("behind") << days << "behind" << "Sprint 4 \u00b7 Mar 3 to Mar 14 \u00b7 behind";
    // A status the function does not know reads as behind.
    QTest::newRow("other status") << days << "late" << "Sprint 4 \u00b7 Mar 3 to Mar 14 \u00b7 behind";
    QTest::newRow("no stories: no pace") << days << QString() << "Sprint 4 \u00b7 Mar 3 to Mar 14";
    // With no labels both ends are empty, which leaves two spaces before "to". The function must
    // not reach for a first or last element here.
    QTest::newRow("no day labels") << QStringList{} << QString() << "Sprint 4 \u00b7  to ";
}

void TestDeliveryHome::burndownHints()
{
    QFETCH(QStringList, days);
    QFETCH(QString, pace);
    ActiveSprint sprint;
    sprint.name = QStringLiteral("Sprint 4");
    sprint.days = days;
    // A null string in the table stands for a sprint without figures. A row for that case has to
    // use QString() and not "", which is empty but not null.
    const std::optional<Homes::SprintPace> figures =
        pace.isNull() ? std::nullopt : std::optional(Homes::SprintPace{0, 0, pace});
    QTEST(Homes::Delivery::burndownHint(sprint, figures), "hint");
}

void TestDeliveryHome::answerAsksByFirstName_data()
{
    QTest::addColumn<std::optional<QString>>("note");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("asks");
    QTest::newRow("named") << std::optional<QString>("Waiting for Maya to decide.") << "Maya" << true;
    QTest::newRow("letter case counts") << std::optional<QString>("Waiting for maya.") << "Maya" << false;
    QTest::newRow("no note") << std::optional<QString>() << "Maya" << false;
    // Each text contains the empty string, so a plain search would say yes here. An empty name has
    // to be ruled out on its own.
    QTest::newRow("an empty first name asks nobody") << std::optional<QString>("Waiting.") << "" << false;
}

void TestDeliveryHome::answerAsksByFirstName()
{
    QFETCH(std::optional<QString>, note);
    QFETCH(QString, first);
    QTEST(Homes::Delivery::asksMe(note, first), "asks");
}

void TestDeliveryHome::rowButtonTakesClicksBetweenItsTexts()
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    QList<Homes::Delivery::RowButton *> rows;
    for (int i = 0; i < 2; ++i) {
        auto *label = new QWidget;
        auto *line = new QHBoxLayout(label);
        line->addWidget(new QLabel(QStringLiteral("Key")));
        // The stretch pushes the two texts apart and leaves the middle of the row empty.
        line->addStretch(1);
        line->addWidget(new QLabel(QStringLiteral("Title")));
        rows.append(new Homes::Delivery::RowButton(label));
        column->addWidget(rows.last());
        column->addWidget(inThemeColor(new Rule({}), m_home.theme(), Color::Token::line));
    }
    host.resize(400, 120);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    int clicks = 0;
    connect(rows.first(), &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
    // The centre lies on that empty stretch between "Key" and "Title", which has to be part of the
    // button as well.
    QTest::mouseClick(rows.first(), Qt::LeftButton, {}, QPoint(rows.first()->width() / 2, rows.first()->height() / 2));
    QCOMPARE(clicks, 1);
    // The line between the rows keeps its height of 1 and spans the full row, although the host is
    // taller than its contents need.
    QCOMPARE(host.findChild<Rule *>()->height(), 1);
    QCOMPARE(host.findChild<Rule *>()->width(), rows.first()->width());
}

// Works through the home of an open release from top to bottom: the links, the release with its
// epics, the approval of a draft and a nudge. The approval is checked in this model and again in a
// freshly opened one.
void TestDeliveryHome::productOwnerApprovesAndNudges()
{
    // The nudge may follow the approval at once.
    DoubleClickInterval interval(0);
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    model->listen();
    // Waits for the join before acting, so the model is already listening when the first change is
    // made.
    QTRY_VERIFY(model->joined());
    // The list is compared as a whole after each click, so it has to be empty beforehand.
    m_home.nav.calls.clear();
    const Homes::Context home = m_home.context(*model);
    Homes::Delivery::Sections sections(home);
    sections.resize(1016, 1600);
    sections.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sections));

    // An open release: no phase tracker, the hero shows it.
    QVERIFY(sections.lifecycle().next);
    // The check above guards this access: the next release is optional.
    QCOMPARE(sections.lifecycle().next->record.name, QStringLiteral("1.1"));
    QVERIFY(sections.hero()->showsRelease());
    QStringList links;
    for (const Homes::Delivery::ViewLink *link : sections.links())
        links.append(link->text());
    QCOMPARE(links, (QStringList{"Backlog", "Sprints", "Roadmap"}));
    QTest::mouseClick(sections.links().at(1), Qt::LeftButton);
    QCOMPARE(m_home.nav.calls, QStringList{"show sprints"});

    // The hero shows the release's stories by status and its open epics; an epic row opens its epic.
    QVERIFY(sections.hero()->findChild<Homes::Delivery::StatusBar *>(QStringLiteral("releaseStatuses")));
    // The same function that the hero's figures come from gives the expected epics, so the test
    // does not depend on which epics the demo holds.
    const QList<EpicRow> epics = Homes::Delivery::heroFigures(*sections.lifecycle().next, sections.lifecycle().isLive).epics;
    QVERIFY(!epics.isEmpty());
    auto *epicList = sections.hero()->findChild<QWidget *>(QStringLiteral("releaseEpics"));
    QVERIFY(epicList);
    const QList<Homes::Delivery::RowButton *> epicRows = epicList->findChildren<Homes::Delivery::RowButton *>();
    QCOMPARE(epicRows.size(), epics.size());
    m_home.nav.calls.clear();
    // As in the home's scroll area, the sections get their full height.
    sections.resize(1016, std::max(sections.heightForWidth(1016), sections.sizeHint().height()));
    // The new size takes effect with a later layout, and a row without height could not be
    // clicked.
    QTRY_VERIFY(epicRows.first()->height() > 0);
    QTest::mouseClick(epicRows.first(), Qt::LeftButton);
    QCOMPARE(m_home.nav.calls, QStringList{QStringLiteral("open ") + epics.first().id});

    // The draft of the PRD waits on the product owner; a double click approves it once.
    Homes::Delivery::Needs *needs = sections.needs();
    QVERIFY2(needs->keys().contains(QStringLiteral("prd")), qPrintable(needs->keys().join(u',')));
    // A QPointer, because the row may be rebuilt and the button deleted while the approval runs;
    // it then turns null instead of dangling.
    QPointer<PushButton> approve = withText<PushButton>(needs->row(QStringLiteral("prd")), QStringLiteral("Approve"));
    QVERIFY(approve);
    QTest::mouseClick(approve, Qt::LeftButton);
    // Checked right after the click, with no event in between: the button has to lock itself in
    // the click, or the next one could start a second approval.
    QVERIFY(!approve->isEnabled());
    QTest::mouseDClick(approve, Qt::LeftButton);
    // The row leaves the list when the approval has gone through. If it stays, the message prints
    // the failure, or "-" when there is none.
    QTRY_VERIFY2_WITH_TIMEOUT(!needs->keys().contains(QStringLiteral("prd")), qPrintable(needs->failure().value_or("-")), 10000);
    QVERIFY(!needs->failure());
    const QString line = QStringLiteral("approved prd.md v2");
    // Counts the log entries with this text. Exactly one, here and in the fresh model, shows that
    // the extra clicks did not approve again.
    const auto logged = [&](const QList<Activity> &activity) {
        return std::count_if(activity.cbegin(), activity.cend(), [&](const Activity &each) { return each.text.contains(line); });
    };
    // Waits, because the entry may reach the log later than the row leaves the list.
    QTRY_COMPARE(logged(model->activity()), 1);
    const auto fresh = open(QStringLiteral("Vantoly Shop"));
    QCOMPARE(logged(fresh->activity()), 1);
    // The last version in the list is the current one, and the fresh model takes its status from
    // the server.
    QCOMPARE(fresh->versions().value(QStringLiteral("prd")).last().status, QStringLiteral("approved"));

    // VD-33 waits on the payment provider, not on Maya: she nudges herself as the product owner.
    const QString blocked = QStringLiteral("b-vd33");
    QVERIFY(needs->row(blocked));
    auto *nudge = withText<PushButton>(needs->row(blocked), QStringLiteral("Nudge Maya"));
    QVERIFY(nudge);
    QTest::mouseClick(nudge, Qt::LeftButton);
    QTRY_VERIFY(showsNote(needs->row(blocked), QStringLiteral("Nudged Maya")));
    // The newest activity comes first.
    QCOMPARE(model->activity().first().text, QStringLiteral("nudged Maya about VD-33"));
    // The nudge outlives a recompute.
    sections.recompute();
    QVERIFY(showsNote(needs->row(blocked), QStringLiteral("Nudged Maya")));
    model->stop();
    grab(*model, QStringLiteral("vantoly-shop"));
}

// Starts from a project with nothing planned and lets the agent write its first document. The
// entry for the empty document has the key "e-prd"; once there is a draft, "prd" takes its place.
void TestDeliveryHome::newProjectDraftsItsEmptyDocument()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Field Notes"));
    QVERIFY(model);
    model->listen();
    QTRY_VERIFY(model->joined());
    m_home.nav.calls.clear();
    const Homes::Context home = m_home.context(*model);
    Homes::Delivery::Sections sections(home);
    sections.resize(1016, 1400);
    sections.show();

    // Nothing planned or shipped: the plan card, and no next-up strip.
    QVERIFY(!sections.lifecycle().next);
    QVERIFY(!sections.hero()->showsRelease());
    QVERIFY(sections.nextUp()->isHidden());
    QCOMPARE(sections.links().last()->detail(), QStringLiteral("0 upcoming"));

    Homes::Delivery::Needs *needs = sections.needs();
    QWidget *row = needs->row(QStringLiteral("e-prd"));
    QVERIFY2(row, qPrintable(needs->keys().join(u',')));
    auto *draft = withText<PushButton>(row, QStringLiteral("Draft with Vantoly"));
    QVERIFY(draft);
    QTest::mouseClick(draft, Qt::LeftButton);
    // The document opens with the click itself, before the draft is there, so this is checked
    // without waiting.
    QCOMPARE(m_home.nav.calls, QStringList{"open prd"});
    // The longest wait in these tests, as the agent has to write the draft first.
    QTRY_VERIFY_WITH_TIMEOUT(needs->keys().contains(QStringLiteral("prd")), 20000);
    QVERIFY(withText<PushButton>(needs->row(QStringLiteral("prd")), QStringLiteral("Approve")));
    // The old entry must go when the new one comes, or the same document would be listed twice.
    QVERIFY(!needs->keys().contains(QStringLiteral("e-prd")));
    model->stop();
    grab(*model, QStringLiteral("field-notes"));
}

// Assigns a risk once with success and once while the server refuses, and checks that the model
// ends up with the last owner the server accepted.
void TestDeliveryHome::refusedOwnerComesBack()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    // Reads the owner from the model on each call. A missing risk and one without an owner both
    // give an empty string.
    const auto owner = [&] {
        const QList<Risk> risks = model->risks();
        const auto risk = std::find_if(risks.cbegin(), risks.cend(), [](const Risk &each) { return each.id == QLatin1String("r1"); });
        return risk == risks.cend() ? QString() : risk->owner.value_or(QString());
    };
    const QString before = owner();
    // Also proves that the risk r1 exists, which the search in the function below takes for
    // granted.
    QVERIFY(!before.isEmpty());
    const Homes::Context home = m_home.context(*model);
    QString failure;
    // Kept outside the function below, so the picker is still alive when the server's reply comes.
    // The next choice replaces it.
    std::unique_ptr<Homes::Delivery::OwnerPicker> picker;
    const auto choose = [&](const QString &name) {
        const QList<Risk> risks = model->risks();
        picker = std::make_unique<Homes::Delivery::OwnerPicker>(
            home, *std::find_if(risks.cbegin(), risks.cend(), [](const Risk &each) { return each.id == QLatin1String("r1"); }));
        // A success reports no message, which clears the failure of an earlier try.
        picker->reportOutcomes(this, [&failure](const std::optional<QString> &message) { failure = message.value_or(QString()); });
        QStringList items;
        QAction *chosen = nullptr;
        for (QAction *action : picker->ownerMenu()->actions()) {
            items.append(action->text());
            // The present owner is checked.
            QCOMPARE(action->isChecked(), action->text() == owner());
            if (action->text() == name)
                chosen = action;
        }
        // The first entry is a heading and not a person.
        QCOMPARE(items.first(), QStringLiteral("Owner, from this project"));
        QVERIFY(!items.contains(QStringLiteral("Clara Moreau")));
        QVERIFY2(chosen, qPrintable(items.join(u',')));
        chosen->trigger();
    };
    const QString maya = m_home.demo().account().me()->name;
    choose(maya);
    QTRY_VERIFY(model->activity().first().text.startsWith(QStringLiteral("assigned the risk \u201cPayment provider late\u201d to Maya")));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(owner(), maya);

    // Her roles taken away meanwhile, the server refuses and the stored owner comes back.
    const QVariantList member{m_home.demo().account().me()->id, model->project().id};
    // Changed directly in the database. This model is not listening, so it goes on offering the
    // choice and the refusal has to come from the server.
    m_home.demo().server().exec(QStringLiteral("UPDATE project_members SET roles = '[]', is_admin = 0 WHERE user_id = ? AND project_id = ?"),
                   member);
    choose(before);
    QTRY_VERIFY(!failure.isEmpty());
    // The roles are given back before the checks below, since a failed check would leave the test
    // at once.
    m_home.demo().server().exec(QStringLiteral("UPDATE project_members SET roles = '[\"po\"]', is_admin = 1 WHERE user_id = ? AND project_id = ?"),
                   member);
    QVERIFY2(failure.startsWith(QStringLiteral("Couldn't assign it: ")), qPrintable(failure));
    // Back to the owner of the first assignment, not to the one chosen in the refused try.
    QCOMPARE(owner(), maya);
}

// Approving a draft moves the next one up to the same place on the screen. The test keeps one
// fixed point, presses it again within the double-click interval, and then once more after it.
void TestDeliveryHome::aDoubleClickApprovesOneDocument()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    model->listen();
    QTRY_VERIFY(model->joined());
    // Tall enough to show the needs without scrolling.
    Homes::RoleHome home(m_home.context(*model));
    home.resize(1320, 2400);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    auto *needs = home.findChild<Homes::Delivery::Needs *>();
    QVERIFY(needs);
    // Looks the button up anew each time, since the rows change after an approval, and gives null
    // when the row or its button is missing.
    const auto approveOf = [&](const QString &key) {
        return needs->row(key) ? withText<PushButton>(needs->row(key), QStringLiteral("Approve")) : nullptr;
    };
    // Two drafts one above the other.
    QString first, second;
    const QStringList keys = needs->keys();
    // Stops at the first pair of neighbours that both have an "Approve". Testing i + 1 against the
    // size keeps the second lookup in range and skips the loop for an empty list.
    for (qsizetype i = 0; i + 1 < keys.size() && first.isEmpty(); ++i) {
        if (approveOf(keys.at(i)) && approveOf(keys.at(i + 1)))
            std::tie(first, second) = std::pair(keys.at(i), keys.at(i + 1));
    }
    QVERIFY2(!first.isEmpty(), qPrintable(keys.join(u',')));
    QCoreApplication::processEvents();
    // Taken once, in the coordinates of the home. It stays put while the rows below it move.
    const QPoint pos = approveOf(first)->mapTo(&home, approveOf(first)->rect().center());
    // Makes sure that the button is what lies at this point, with nothing on top of it.
    QCOMPARE(home.childAt(pos), approveOf(first));

    DoubleClickInterval interval(0);
    clickAt(home, pos);
    // However long the approval takes, the second press comes within the interval.
    interval.set(3600 * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!needs->keys().contains(first), 10000);
    QVERIFY(!needs->failure());
    QCoreApplication::processEvents();
    // The next draft's "Approve" has slid under the pointer; the second press leaves it.
    QCOMPARE(home.childAt(pos), approveOf(second));
    clickAt(home, pos);
    // Checked at once and again after the events have run, in case the approval would start with a
    // delay.
    QVERIFY(!approveOf(second)->isBusy());
    QCoreApplication::processEvents();
    QVERIFY(approveOf(second) && !approveOf(second)->isBusy());
    // The server agrees: the second document is still a draft.
    QCOMPARE(open(QStringLiteral("Vantoly Shop"))->versions().value(second).last().status, QStringLiteral("draft"));

    // Past the interval a press approves it.
    interval.set(0);
    clickAt(home, pos);
    QTRY_VERIFY_WITH_TIMEOUT(!needs->keys().contains(second), 10000);
    model->stop();
}

void TestDeliveryHome::aLongNoteLeavesTheHomeWhole_data()
{
    // Checked at two widths, because a long note that fits at one may push buttons out of view at
    // the other.
    QTest::addColumn<int>("width");
    QTest::newRow("900") << 900;
    QTest::newRow("1320") << 1320;
}

void TestDeliveryHome::aLongNoteLeavesTheHomeWhole()
{
    QFETCH(int, width);
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    // VD-33 is blocked in the next release: its chip shows the note.
    const QString note = QStringLiteral("Waiting on the payment provider's sandbox keys, ").repeated(4).left(150);
    // One piece of the note has 48 characters, so four make 192, cut to 150. The check makes sure
    // the text was long enough to be cut.
    QCOMPARE(note.size(), 150);
    // The change below writes through the optional story, so it has to be there.
    QVERIFY(model->files().value(QStringLiteral("vd33")).story);
    model->changeFiles({QStringLiteral("vd33")},
                       [&](ProjectModel::Files &files) { files[QStringLiteral("vd33")].story->note = note; });
    Homes::RoleHome home(m_home.context(*model));
    home.resize(width, 860);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QCoreApplication::processEvents();
    // Without this widget the note would not be on the screen, and finding no cut buttons would
    // prove nothing.
    QVERIFY(home.findChild<QWidget *>(QStringLiteral("holdUps")));
    const QStringList cut = TestSupport::cutButtons(home);
    // The message lists the buttons that were cut, one on each line.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

// Approves a draft while the server is down, then again after a restart, and checks that the
// button and the failure text recover in between.
void TestDeliveryHome::approveRecoversAfterAFailure()
{
    signInAs(QStringLiteral("maya"));
    const auto model = open(QStringLiteral("Vantoly Shop"));
    QVERIFY(model);
    Homes::RoleHome home(m_home.context(*model));
    home.resize(1320, 860);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    auto *needs = home.findChild<Homes::Delivery::Needs *>();
    QVERIFY(needs);
    const auto approveOf = [&](const QString &key) {
        return needs->row(key) ? withText<PushButton>(needs->row(key), QStringLiteral("Approve")) : nullptr;
    };
    const QStringList keys = needs->keys();
    // The first entry with an "Approve" will do; the test does not care which document it is.
    const auto draft = std::find_if(keys.cbegin(), keys.cend(), [&](const QString &key) { return approveOf(key); });
    QVERIFY2(draft != keys.cend(), qPrintable(keys.join(u',')));
    // A copy, since the row is looked up by this key again and again while the list changes.
    const QString key = *draft;

    // A retry may come at once.
    DoubleClickInterval interval(0);
    // The home was loaded before this, so the rows are there and the approval is the request that
    // fails.
    m_home.demo().server().stop();
    QTest::mouseClick(approveOf(key), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(needs->failure(), 10000);
    QVERIFY2(needs->failure()->startsWith(QStringLiteral("Couldn't approve it: ")), qPrintable(*needs->failure()));
    // The button is back, and takes the next try.
    QTRY_VERIFY(approveOf(key) && approveOf(key)->isEnabled() && !approveOf(key)->isBusy());
    m_home.demo().server().restart();
    QTest::mouseClick(approveOf(key), Qt::LeftButton);
    // The last try's failure goes with the click, not with the reply.
    QCOMPARE(needs->failure(), std::nullopt);
    // Opens a new model at each attempt, so each one asks the server again instead of looking at
    // the same loaded state.
    QTRY_COMPARE_WITH_TIMEOUT(open(QStringLiteral("Vantoly Shop"))->versions().value(key).last().status,
                              QStringLiteral("approved"), 10000);
    // Checked again after the reply, which must not bring a failure back.
    QCOMPARE(needs->failure(), std::nullopt);
}

QTEST_MAIN(TestDeliveryHome)
#include "tst_delivery_home.moc"
