/*
 * Checks the figures and labels that BacklogFigures and BoardFigures work out for the backlog and
 * the board. Rows are built in memory and passed in with the locale and, for the board hint,
 * today's date, so the expected texts do not depend on the machine. Where a test has several
 * cases, its _data slot fills a table of inputs and expected results, and Qt Test runs the slot of
 * the same name once per row, where QFETCH reads the columns back.
 */
#include "core/planning/backlog_figures.h"
#include "core/planning/board_figures.h"

#include <QTest>

namespace {

// With another locale 1200 could come out as 1.200 and not as the 1,200 that backlogHint_data
// expects.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Key and title are derived from the id: vd-7 gets the key VD-7 and the title "Title of vd-7",
// which the search rows in matches_data rely on.
StoryRow story(const QString &id, const QString &status, qint64 points, const QString &owner = {})
{
    StoryRow row;
    row.id = id;
    row.title = QStringLiteral("Title of ") + id;
    row.meta.key = id.toUpper();
    row.meta.status = status;
    row.meta.points = points;
    row.meta.owner = owner;
    return row;
}

// Here today is an index into the day labels, counted from 0, not a date, and it may lie past the
// last one. No end day is set, so the labels decide unless a test adds one.
ActiveSprint running(qint64 number, qsizetype days, qint64 today)
{
    ActiveSprint sprint;
    sprint.number = number;
    sprint.name = QStringLiteral("Sprint %1").arg(number);
    for (qsizetype i = 0; i < days; ++i)
        sprint.days.append(QStringLiteral("D%1").arg(i));
    sprint.today = today;
    return sprint;
}

} // namespace

using Stories = QList<StoryRow>;
using OptionalSprint = std::optional<ActiveSprint>;

// A _data slot must keep the name of its test plus that ending, or QFETCH finds no table to read.
class TestPlanningFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backlogPercent_data();
    void backlogPercent();
    void backlogHint_data();
    void backlogHint();
    void looseStories();
    void matches_data();
    void matches();
    void tableLabels();

    void columnWidth_data();
    void columnWidth();
    void boardHeading_data();
    void boardHeading();
    void epicTitles();
    void droppedStory_data();
    void droppedStory();
    void mayMove_data();
    void mayMove();
};

void TestPlanningFigures::backlogPercent_data()
{
    QTest::addColumn<Stories>("stories");
    QTest::addColumn<qint64>("percent");
    QTest::newRow("no stories") << Stories{} << qint64(0);
    // With no points at all the stories are counted: 200 / 3 is 66.67, cut to 66 and not rounded
    // up.
    QTest::newRow("no points: 2 done of 3, truncated")
        << Stories{story("a", "done", 0), story("b", "done", 0), story("c", "ready", 0)} << qint64(66);
    QTest::newRow("points: 2 of 3 truncated") << Stories{story("a", "done", 2), story("b", "ready", 1)} << qint64(66);
    // Once a story has points, only points count: half the stories are done here, but 0 of 4
    // points are.
    QTest::newRow("points rule over story count")
        << Stories{story("a", "done", 0), story("b", "ready", 4)} << qint64(0);
    QTest::newRow("all done") << Stories{story("a", "done", 5)} << qint64(100);
    // Done and total both stop at the largest qint64, which keeps the ratio at 100. A plain sum
    // would overflow, which is undefined for signed integers.
    QTest::newRow("huge points saturate, no overflow")
        << Stories{story("a", "done", std::numeric_limits<qint64>::max()), story("b", "done", 10)} << qint64(100);
}

void TestPlanningFigures::backlogPercent()
{
    QFETCH(Stories, stories);
    QFETCH(qint64, percent);
    QCOMPARE(BacklogFigures::percent(stories), percent);
}

void TestPlanningFigures::backlogHint_data()
{
    QTest::addColumn<Stories>("stories");
    QTest::addColumn<int>("epics");
    QTest::addColumn<OptionalSprint>("sprint");
    QTest::addColumn<QString>("hint");
    QTest::newRow("empty project") << Stories{} << 0 << OptionalSprint{}
                                   << "0 stories · 0 epics · 0 of 0 points done · no sprint yet";
    QTest::newRow("singular") << Stories{story("a", "ready", 3)} << 1 << OptionalSprint{}
                              << "1 story · 1 epic · 0 of 3 points done · no sprint yet";
    QTest::newRow("running sprint, grouped digits")
        << Stories{story("a", "done", 1200), story("b", "in_review", 5)} << 2 << OptionalSprint(running(4, 10, 2))
        << "2 stories · 2 epics · 1,200 of 1,205 points done · Sprint 4 is running";
}

void TestPlanningFigures::backlogHint()
{
    QFETCH(Stories, stories);
    QFETCH(int, epics);
    QFETCH(OptionalSprint, sprint);
    QFETCH(QString, hint);
    QCOMPARE(BacklogFigures::hint(stories, epics, sprint, english), hint);
}

// The lists are compared element by element, so the stories left over must keep their order.
void TestPlanningFigures::looseStories()
{
    const Stories stories{story("a", "ready", 1), story("b", "ready", 1), story("c", "ready", 1)};
    EpicRow epic;
    epic.stories = {stories[1]};
    QCOMPARE(BacklogFigures::loose(stories, {epic}), (Stories{stories[0], stories[2]}));
    QCOMPARE(BacklogFigures::loose(stories, {}), stories);
}

void TestPlanningFigures::matches_data()
{
    QTest::addColumn<std::optional<QString>>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("passes");
    const std::optional<QString> none;
    QTest::newRow("nothing set") << none << "" << true;
    QTest::newRow("spaces only let everything through") << none << " \t " << true;
    QTest::newRow("key, trimmed, any case") << none << "  vd-7\t" << true;
    QTest::newRow("title") << none << "TITLE OF" << true;
    QTest::newRow("owner by display name, not id") << none << "maya" << true;
    QTest::newRow("owner's id is not searched") << none << "u-maya" << false;
    // Spaces and tabs are cut from the ends of the query, a line break is not. QString::trimmed()
    // would strip it too, and this row would then pass.
    QTest::newRow("line break is not trimmed") << none << "vd-7\n" << false;
    QTest::newRow("status filter, exact") << std::optional<QString>("blocked") << "" << true;
    QTest::newRow("status filter, other case") << std::optional<QString>("Blocked") << "" << false;
    QTest::newRow("filter and search both apply") << std::optional<QString>("blocked") << "nothing" << false;
}

void TestPlanningFigures::matches()
{
    QFETCH(std::optional<QString>, filter);
    QFETCH(QString, query);
    QFETCH(bool, passes);
    StoryRow row = story("vd-7", "blocked", 3, "u-maya");
    const auto ownerName = [](const QString &owner) {
        return owner == QLatin1String("u-maya") ? QStringLiteral("Maya Chen") : owner;
    };
    QCOMPARE(BacklogFigures::matches(row, filter, query, ownerName), passes);
}

void TestPlanningFigures::tableLabels()
{
    QCOMPARE(BacklogFigures::ownerLabel(QString()), "Unassigned");
    QCOMPARE(BacklogFigures::ownerLabel(QStringLiteral("   ")), "Unassigned");
    // Leading blanks go first, then only the first word is kept.
    QCOMPARE(BacklogFigures::ownerLabel(QStringLiteral(" Maya  Chen")), "Maya");
    const OptionalSprint four = running(4, 10, 0);
    // Number 0 stands for no sprint. Only the running sprint's own number reads as In sprint, so
    // with none running even 4 is spelled out.
    QCOMPARE(BacklogFigures::sprintLabel(0, four, english), "Backlog");
    QCOMPARE(BacklogFigures::sprintLabel(4, four, english), "In sprint");
    QCOMPARE(BacklogFigures::sprintLabel(3, four, english), "Sprint 3");
    QCOMPARE(BacklogFigures::sprintLabel(4, std::nullopt, english), "Sprint 4");
    QCOMPARE(BacklogFigures::pointsLabel(0, english), "0pt");
    QCOMPARE(BacklogFigures::pointsLabel(5, english), "5pt");
}

// Below 600 there is one column, the board less 96 but at least 200: 599 - 96 = 503. From 600 on
// five columns share the board less 104, held between 196 and 300: 1200 gives 1096 / 5 = 219.2 and
// 1604 gives 1500 / 5 = 300, while 600 would give 99.2 and so gets 196.
void TestPlanningFigures::columnWidth_data()
{
    QTest::addColumn<double>("board");
    QTest::addColumn<double>("column");
    QTest::newRow("599: one wide column") << 599.0 << 503.0;
    QTest::newRow("narrow: at least 200") << 250.0 << 200.0;
    QTest::newRow("600: five, at least 196") << 600.0 << 196.0;
    QTest::newRow("1200") << 1200.0 << 219.2;
    QTest::newRow("1604: at most 300") << 1604.0 << 300.0;
    QTest::newRow("wider stays 300") << 3000.0 << 300.0;
}

void TestPlanningFigures::columnWidth()
{
    QFETCH(double, board);
    QFETCH(double, column);
    // For doubles QCOMPARE allows a tiny relative difference, which matters for 219.2, as it has
    // no exact binary form.
    QCOMPARE(BoardFigures::columnWidth(board), column);
}

void TestPlanningFigures::boardHeading_data()
{
    QTest::addColumn<OptionalSprint>("sprint");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::newRow("no sprint") << OptionalSprint{} << "All work"
                               << "No sprint is running, so the board shows every story";
    // Without an end day the labels after today are counted: 14 - 1 - 10 = 3. An index past the
    // last label, as in the row with 20, is held at 0 and does not go negative.
    QTest::newRow("14 labels, today 10") << OptionalSprint(running(7, 14, 10)) << "Sprint 7"
                                         << "5 of 13 points done · 3 days left";
    QTest::newRow("today on the last label") << OptionalSprint(running(7, 14, 13)) << "Sprint 7"
                                             << "5 of 13 points done · 0 days left";
    QTest::newRow("today past the end") << OptionalSprint(running(7, 14, 20)) << "Sprint 7"
                                        << "5 of 13 points done · 0 days left";
    // With an end day the calendar counts, as on the homes, whatever the labels say.
    ActiveSprint ending = running(7, 14, 10);
    ending.end = QStringLiteral("2026-03-13");
    // boardHeading passes 2026-03-05 as today, so the 13th is 8 days away, though the labels alone
    // would give 3.
    QTest::newRow("ends in 8 days") << OptionalSprint(ending) << "Sprint 7" << "5 of 13 points done · 8 days left";
    ending.end = QStringLiteral("2026-03-01");
    QTest::newRow("ended") << OptionalSprint(ending) << "Sprint 7" << "5 of 13 points done · 0 days left";
}

void TestPlanningFigures::boardHeading()
{
    QFETCH(OptionalSprint, sprint);
    QFETCH(QString, title);
    QFETCH(QString, hint);
    // A status outside the five still counts in the total.
    const Stories shown{story("a", "done", 5), story("b", "Blocked", 8)};
    QCOMPARE(BoardFigures::title(sprint), title);
    QCOMPARE(BoardFigures::hint(shown, sprint, QStringLiteral("2026-03-05"), english), hint);
}

// Keys are folded to lower case, so the two epics share one entry and the first keeps its title. A
// lookup has to use the lower-case key.
void TestPlanningFigures::epicTitles()
{
    EpicRow first;
    first.key = QStringLiteral("VD-1");
    first.title = QStringLiteral("First");
    EpicRow second = first;
    second.key = QStringLiteral("vd-1");
    second.title = QStringLiteral("Second");
    const QHash<QString, QString> titles = BoardFigures::epicTitles({first, second});
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.value(QStringLiteral("vd-1")), "First");
}

// A drop is accepted only if the first text has the card prefix, the id after it is among the
// files and that file has story metadata. A valid card in second place is not looked for.
void TestPlanningFigures::droppedStory_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<std::optional<QString>>("story");
    const std::optional<QString> refused;
    QTest::newRow("a card") << QStringList{"vantoly-story:s1"} << std::optional<QString>("s1");
    QTest::newRow("only the first item counts") << QStringList{"hello", "vantoly-story:s1"} << refused;
    QTest::newRow("no items") << QStringList{} << refused;
    QTest::newRow("plain text") << QStringList{"s1"} << refused;
    QTest::newRow("file gone") << QStringList{"vantoly-story:gone"} << refused;
    QTest::newRow("file without story metadata") << QStringList{"vantoly-story:doc"} << refused;
}

void TestPlanningFigures::droppedStory()
{
    QFETCH(QStringList, texts);
    QFETCH(std::optional<QString>, story);
    QHash<QString, FileRow> files;
    // On a QHash operator[] adds the missing entry, so s1 and doc exist afterwards and gone does
    // not. A default StoryMeta is enough to make s1 a story.
    files[QStringLiteral("s1")].id = QStringLiteral("s1");
    files[QStringLiteral("s1")].story = StoryMeta{};
    files[QStringLiteral("doc")].id = QStringLiteral("doc");
    QCOMPARE(BoardFigures::droppedStory(texts, files), story);
}

// Product owners and tech leads may move any story, even one without an owner. A developer may
// move only their own, recognised by id or by full name in any case. Owning a story is not enough:
// without a role the answer is no.
void TestPlanningFigures::mayMove_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("product owner, anyone's") << QList<Role>{Role::po} << true << "Jonas" << true;
    QTest::newRow("tech lead, anyone's") << QList<Role>{Role::techLead} << true << "" << true;
    QTest::newRow("developer, own by id") << QList<Role>{Role::developer} << true << "u-maya" << true;
    QTest::newRow("developer, own by name") << QList<Role>{Role::developer} << true << "maya chen" << true;
    QTest::newRow("developer, someone else's") << QList<Role>{Role::developer} << true << "Jonas" << false;
    QTest::newRow("member without roles, own") << QList<Role>{} << true << "u-maya" << false;
    QTest::newRow("not a member, own") << QList<Role>{} << false << "u-maya" << false;
}

void TestPlanningFigures::mayMove()
{
    QFETCH(QList<Role>, roles);
    QFETCH(bool, member);
    QFETCH(QString, owner);
    QFETCH(bool, allowed);
    Person maya;
    maya.id = QStringLiteral("u-maya");
    maya.name = QStringLiteral("Maya Chen");
    maya.shortName = QStringLiteral("Maya");
    // Left unset for somebody who is not a member, which differs from a member whose list of roles
    // is empty.
    std::optional<Member> record;
    if (member)
        record = Member{.personId = maya.id, .roles = roles};
    QCOMPARE(BoardFigures::mayMove(record, owner, maya), allowed);
}

// Runs on a QCoreApplication, so no display is needed. The include after it is required because a
// class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestPlanningFigures)
#include "tst_planning_figures.moc"
