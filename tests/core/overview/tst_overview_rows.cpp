/*
 * Tests the step between server rows and the overview, without a server: rows built by hand go
 * through derive(), and the cards, needs and activity that come out are compared. Most tests use
 * one project, p1, in which the user "me" has a chosen role. The data tables spell out the rules
 * for phases, sprint progress and waiting drafts. The last two tests look at the JSON decoding
 * before that step, where unreadable facts are dropped but a missing required field throws.
 */
#include "core/overview/overview_rows.h"
#include "core/rows/json_fields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace OverviewRows;
using State = Overview::PhaseState;

// Custom column types have to be known to the meta type system for addColumn() and QFETCH. The
// macro must be used at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(QList<DocRow>)
Q_DECLARE_METATYPE(QList<VersionBits>)
Q_DECLARE_METATYPE(QList<StoryRow>)
Q_DECLARE_METATYPE(QList<DraftRow>)
Q_DECLARE_METATYPE(QList<Role>)
Q_DECLARE_METATYPE(QList<State>)

namespace {

const QString me = QStringLiteral("me");
const QString p1 = QStringLiteral("p1");

// Makes "me" a member even when the role list is empty, so membership and roles can be tested
// apart.
Project project(const QString &id, const QList<Role> &roles)
{
    Project project;
    project.id = id;
    project.name = id.toUpper();
    project.members = {{me, roles, false}};
    return project;
}

VersionBits version(const QString &fileId, const QString &status, const QString &content, qint64 v = 1)
{
    return {p1, fileId, status, content, v};
}

//! The states of \a card's phases, in order.
QList<State> states(const Overview::Card &card)
{
    QList<State> result;
    for (const Overview::Phase &phase : card.phases)
        result.append(phase.state);
    return result;
}

// Runs the whole derivation for p1 with the po role. value() returns a default card if derive()
// made none for p1, so a missing card shows up as wrong contents and not as a lookup error.
Overview::Card onlyCard(const Loaded &rows)
{
    return derive(rows, {project(p1, {Role::po})}, me).cards.value(p1);
}

} // namespace

class TestOverviewRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyProjectHasAllNextAndNothingElse();
    void documentPhases_data();
    void documentPhases();
    void buildAndTest_data();
    void buildAndTest();
    void sprintNumber_data();
    void sprintNumber();
    void sprintPercent_data();
    void sprintPercent();
    void phaseIndex_data();
    void phaseIndex();
    void needs_data();
    void needs();
    void activityAndLastKeepOnlyMemberProjects();
    void factsKeepWhatReads_data();
    void factsKeepWhatReads();
    void rowsFailOnMissingRequiredFields();
};

void TestOverviewRows::emptyProjectHasAllNextAndNothingElse()
{
    const Overview::Card card = onlyCard({});
    // A project without rows still gets its six phases, so the other tests can reach them by
    // index.
    QCOMPARE(states(card), QList<State>(6, State::next));
    QCOMPARE(card.phases.at(0).label, QStringLiteral("Idea"));
    QCOMPARE(card.phases.at(5).label, QStringLiteral("Release"));
    QVERIFY(!card.sprint && !card.sprintPct && !card.milestone && !card.last);
    QCOMPARE(card.unread, 0);
    QVERIFY(card.loaded);
    QCOMPARE(card.phaseIndex(), 0);
}

void TestOverviewRows::documentPhases_data()
{
    QTest::addColumn<QList<DocRow>>("docs");
    QTest::addColumn<QList<VersionBits>>("versions");
    QTest::addColumn<int>("phase");
    QTest::addColumn<State>("state");

    // The phase column is an index into the card's phases: 0 is Idea, 1 belongs to the PRD and 2
    // to the UX and architecture documents.
    const QList<DocRow> brief{{p1, "b", "Brief.md", QStringLiteral("brief")}};
    // Version 2 holds just whitespace and so does not count as a revision; the approved version 1
    // decides.
    QTest::newRow("approved brief, blank newer draft") << brief
        << QList<VersionBits>{version("b", "approved", "x"), version("b", "draft", " \n\t", 2)} << 0 << State::done;
    // The same two versions with real text in the draft turn done into revising.
    QTest::newRow("approved brief, written draft") << brief
        << QList<VersionBits>{version("b", "approved", "x"), version("b", "draft", "more", 2)} << 0 << State::revising;
    QTest::newRow("only a written draft") << brief << QList<VersionBits>{version("b", "draft", "x")} << 0 << State::current;
    // An opened but unwritten draft leaves the phase at next, the same as a brief with no
    // versions.
    QTest::newRow("only a blank draft") << brief << QList<VersionBits>{version("b", "draft", "  ")} << 0 << State::next;
    QTest::newRow("brief without versions") << brief << QList<VersionBits>{} << 0 << State::next;
    // The research document counts by being there, without a version, so the idea phase is under
    // way before a brief exists.
    QTest::newRow("research without brief") << QList<DocRow>{{p1, "r", "Research.md", QStringLiteral("research")}}
                                            << QList<VersionBits>{} << 0 << State::current;
    QTest::newRow("prd approved") << QList<DocRow>{{p1, "p", "PRD.md", QStringLiteral("prd")}}
                                  << QList<VersionBits>{version("p", "approved", "x")} << 1 << State::done;

    const QList<DocRow> ux{{p1, "u", "UX.md", QStringLiteral("ux")}};
    // Both documents share the design phase. One that is missing from the project is not waited
    // for, while one that is listed without versions holds the phase back.
    const QList<DocRow> both{{p1, "u", "UX.md", QStringLiteral("ux")}, {p1, "a", "Arch.md", QStringLiteral("architecture")}};
    const VersionBits uxDone = version("u", "approved", "x");
    const VersionBits uxDraft = version("u", "draft", "y", 2);
    const VersionBits archDone = version("a", "approved", "x");
    // There is no architecture document here, so the approved UX document alone completes the
    // phase.
    QTest::newRow("design: ux done alone") << ux << QList<VersionBits>{uxDone} << 2 << State::done;
    // The UX document alone would give revising, but the unstarted architecture document makes the
    // phase current, as work is still open.
    QTest::newRow("design: ux revising, architecture next") << both << QList<VersionBits>{uxDone, uxDraft} << 2 << State::current;
    // Now both have an approved version, so the newer UX draft shows as revising.
    QTest::newRow("design: ux revising, architecture done") << both << QList<VersionBits>{uxDone, uxDraft, archDone}
                                                            << 2 << State::revising;
    QTest::newRow("design: ux done, architecture next") << both << QList<VersionBits>{uxDone} << 2 << State::current;
    QTest::newRow("design: both next") << both << QList<VersionBits>{} << 2 << State::next;
    QTest::newRow("design: both done") << both << QList<VersionBits>{uxDone, archDone} << 2 << State::done;
}

void TestOverviewRows::documentPhases()
{
    QFETCH(QList<DocRow>, docs);
    QFETCH(QList<VersionBits>, versions);
    QFETCH(int, phase);
    QFETCH(State, state);
    Loaded rows;
    rows.docs = docs;
    rows.versions = versions;
    QCOMPARE(onlyCard(rows).phases.at(phase).state, state);
}

void TestOverviewRows::buildAndTest_data()
{
    QTest::addColumn<QList<StoryRow>>("stories");
    QTest::addColumn<bool>("sprint");
    QTest::addColumn<State>("build");
    QTest::addColumn<State>("test");

    // The points are fixed at "1", as these rows are about status and sprint alone.
    const auto story = [](std::optional<QString> status, std::optional<QString> sprint) {
        return StoryRow{p1, status, sprint, QStringLiteral("1")};
    };
    // A ready story starts the build phase just when its sprint is the running one, here number 4.
    // The next two rows break that link, once by the text "4.0" and once by having no running
    // sprint.
    QTest::newRow("ready story in the running sprint") << QList<StoryRow>{story("ready", "4")} << true << State::current << State::next;
    QTest::newRow("ready story, sprint text 4.0") << QList<StoryRow>{story("ready", "4.0")} << true << State::next << State::next;
    QTest::newRow("ready story, no running sprint") << QList<StoryRow>{story("ready", "4")} << false << State::next << State::next;
    // A story without a status counts as being built, even outside a sprint.
    QTest::newRow("story without status") << QList<StoryRow>{story(std::nullopt, std::nullopt)} << false << State::current
                                          << State::next;
    // A story in review touches two phases: build stays current and test has started.
    QTest::newRow("story in review") << QList<StoryRow>{story("in_review", std::nullopt)} << false << State::current
                                     << State::started;
}

void TestOverviewRows::buildAndTest()
{
    QFETCH(QList<StoryRow>, stories);
    QFETCH(bool, sprint);
    QFETCH(State, build);
    QFETCH(State, test);
    Loaded rows;
    rows.stories = stories;
    // The flag makes sprint 4 the running one; without it the project has no facts row at all.
    if (sprint)
        rows.facts = {{p1, FactsRow::Sprint{4, "Sprint 4"}, std::nullopt}};
    const Overview::Card card = onlyCard(rows);
    QCOMPARE(card.phases.at(3).state, build);
    QCOMPARE(card.phases.at(4).state, test);
    // No story state in the table moves the release phase.
    QCOMPARE(card.phases.at(5).state, State::next);
}

void TestOverviewRows::sprintNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("number");
    QTest::newRow("digits") << "4" << std::optional<qint64>(4);
    // One leading sign is accepted, so "+4" and "4" name the same sprint.
    QTest::newRow("plus") << "+4" << std::optional<qint64>(4);
    QTest::newRow("minus") << "-4" << std::optional<qint64>(-4);
    // The whole text must be an integer. A parser that went through double would take "4.0" for 4
    // and count a story that belongs to no sprint.
    QTest::newRow("decimal") << "4.0" << std::optional<qint64>();
    QTest::newRow("empty") << "" << std::optional<qint64>();
    QTest::newRow("sign alone") << "+" << std::optional<qint64>();
    QTest::newRow("two signs") << "+-4" << std::optional<qint64>();
    // Surrounding space is not trimmed, unlike in Qt's own number parsing.
    QTest::newRow("space") << " 4" << std::optional<qint64>();
    // This is a digit in Unicode but not in ASCII, so a check with QChar::isDigit() would let it
    // through.
    QTest::newRow("non-ASCII digit") << QStringLiteral("\u0664") << std::optional<qint64>();
    QTest::newRow("largest") << "9223372036854775807" << std::optional<qint64>(std::numeric_limits<qint64>::max());
    // One more than the largest 64-bit value must give no number, not a wrapped or clamped one.
    QTest::newRow("past 64 bits") << "9223372036854775808" << std::optional<qint64>();
}

void TestOverviewRows::sprintNumber()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, number);
    QCOMPARE(OverviewRows::sprintNumber(text), number);
}

void TestOverviewRows::sprintPercent_data()
{
    QTest::addColumn<QStringList>("donePoints");
    QTest::addColumn<QStringList>("openPoints");
    QTest::addColumn<int>("pct");
    // 3 of 8 points is 37.5 percent, which rounds up to 38; 1 of 3 in the next row is 33.3 and
    // rounds down.
    QTest::newRow("3 of 8") << QStringList{"3"} << QStringList{"5"} << 38;
    QTest::newRow("1 of 3") << QStringList{"1"} << QStringList{"2"} << 33;
    // Half a point out of half a point would be 100 percent. The expected 50 comes from taking the
    // total as at least 1: 0.5 / 1.
    QTest::newRow("0.5 of 0.5") << QStringList{"0.5"} << QStringList{} << 50;
    // The lower bound of 1 for the total also keeps an empty sprint from dividing by zero.
    QTest::newRow("no stories") << QStringList{} << QStringList{} << 0;
    QTest::newRow("letters count 0") << QStringList{"abc"} << QStringList{"2"} << 0;
    QTest::newRow("nan counts 0") << QStringList{"nan"} << QStringList{"2"} << 0;
    QTest::newRow("infinity counts 0") << QStringList{"inf"} << QStringList{"-inf"} << 0;
    QTest::newRow("negative done stays at 0") << QStringList{"-3"} << QStringList{"2"} << 0;
    // Taken as they stand, 5 done points of a total of 2 would be 250 percent, so the result has
    // to stay within 0 to 100.
    QTest::newRow("negative open stays at 100") << QStringList{"5"} << QStringList{"-3"} << 100;
    QTest::newRow("all done") << QStringList{"2", "3"} << QStringList{} << 100;
}

void TestOverviewRows::sprintPercent()
{
    QFETCH(QStringList, donePoints);
    QFETCH(QStringList, openPoints);
    QFETCH(int, pct);
    Loaded rows;
    // The stories below carry the sprint as the text "7", which has to match the number 7 here.
    rows.facts = {{p1, FactsRow::Sprint{7, "Sprint 7"}, FactsRow::Milestone{"Beta", "May 2"}}};
    for (const QString &points : donePoints)
        rows.stories.append({p1, QStringLiteral("done"), QStringLiteral("7"), points});
    for (const QString &points : openPoints)
        rows.stories.append({p1, QStringLiteral("doing"), QStringLiteral("7"), points});
    // Another sprint's story never counts.
    rows.stories.append({p1, QStringLiteral("done"), QStringLiteral("6"), QStringLiteral("100")});
    const Overview::Card card = onlyCard(rows);
    QCOMPARE(card.sprint, QStringLiteral("Sprint 7"));
    QCOMPARE(card.sprintPct, pct);
    // Title and label are joined with a middle dot, and the milestone does not depend on the
    // points.
    QCOMPARE(card.milestone, QStringLiteral("Beta · May 2"));
}

void TestOverviewRows::phaseIndex_data()
{
    // The expected indexes follow one order: the last current phase, else the last started one,
    // else the first next one, else the last phase. An empty list gives 0.
    QTest::addColumn<QList<State>>("phases");
    QTest::addColumn<int>("index");
    using S = State;
    QTest::newRow("current") << QList<S>{S::done, S::done, S::current, S::next, S::next, S::next} << 2;
    // The revising phase at index 1 is passed over in favour of the started one at 3.
    QTest::newRow("last started") << QList<S>{S::done, S::revising, S::done, S::started, S::next, S::next} << 3;
    // Index 1 is the later of two current phases, and it beats the started phase at 2 although
    // that lies further on.
    QTest::newRow("last current wins over later started") << QList<S>{S::current, S::current, S::started, S::next} << 1;
    // With nothing open, the index stays on the final phase instead of running past the end.
    QTest::newRow("all done") << QList<S>(6, S::done) << 5;
    QTest::newRow("all next") << QList<S>(6, S::next) << 0;
    QTest::newRow("first next after done") << QList<S>{S::done, S::next, S::next} << 1;
    QTest::newRow("no phases") << QList<S>{} << 0;
}

void TestOverviewRows::phaseIndex()
{
    QFETCH(QList<State>, phases);
    QFETCH(int, index);
    Overview::Card card;
    // Fills the card directly, not through derive(), so lists shorter than six phases can be tried
    // as well.
    for (State state : phases)
        card.phases.append({QStringLiteral("P"), state});
    QCOMPARE(card.phaseIndex(), index);
}

void TestOverviewRows::needs_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<QList<DraftRow>>("drafts");
    QTest::addColumn<QStringList>("needs");

    // Drafts are listed with the newest version of a file first, and the content defaults to real
    // text so that a row spells it out just when it matters.
    const auto draft = [](const QString &fileId, qint64 v, const QString &content = QStringLiteral("text")) {
        return DraftRow{p1, fileId, v, QStringLiteral("note"), QStringLiteral("Ann"), content};
    };
    // The result follows the order of the drafts, so Research comes before Brief, and version 1 of
    // the brief is dropped behind version 2.
    QTest::newRow("newest draft of each file")
        << QList<Role>{Role::po} << QList<DraftRow>{draft("r", 2), draft("b", 2), draft("b", 1)}
        << QStringList{"Research.md v2", "Brief.md v2"};
    // The blank version 2 still counts as the newest draft. Skipping it before picking the newest
    // would wrongly bring back version 1.
    QTest::newRow("blank newest draft hides the older one")
        << QList<Role>{Role::po} << QList<DraftRow>{draft("b", 2, " \n"), draft("b", 1)} << QStringList{};
    // The brief's version 3 is approved: its draft 2 waits for nobody.
    QTest::newRow("a newer version after the draft")
        << QList<Role>{Role::po} << QList<DraftRow>{draft("n", 2)} << QStringList{};
    QTest::newRow("any markdown file, not only the phase documents")
        << QList<Role>{Role::po} << QList<DraftRow>{draft("s", 1)} << QStringList{"Style.md v1"};
    // The same two drafts as in the stakeholder row below: a developer approves the research
    // document but not the brief.
    QTest::newRow("research draft for a developer")
        << QList<Role>{Role::developer} << QList<DraftRow>{draft("r", 2), draft("b", 2)} << QStringList{"Research.md v2"};
    QTest::newRow("a stakeholder approves nothing")
        << QList<Role>{Role::stakeholder} << QList<DraftRow>{draft("r", 2), draft("b", 2)} << QStringList{};
    // File x has a version number but no markdown row, so its draft finds no document to name.
    QTest::newRow("a file that is not markdown")
        << QList<Role>{Role::po} << QList<DraftRow>{draft("x", 1)} << QStringList{};
    QTest::newRow("a project the user is not in")
        << QList<Role>{Role::po} << QList<DraftRow>{{QStringLiteral("p9"), "b", 2, "", "", "text"}} << QStringList{};
    // The three files share name and version, so the folder path tells two of them apart. The
    // third lies at the top level and has no folder to name.
    QTest::newRow("needs that would read alike name their folders")
        << QList<Role>{Role::po} << QList<DraftRow>{draft("d1", 1), draft("d2", 1), draft("d3", 1)}
        << QStringList{"Document 1.md v1 in Specs", "Document 1.md v1 in Docs/Notes", "Document 1.md v1"};
    QTest::newRow("a need alone of its reading names no folder")
        << QList<Role>{Role::po} << QList<DraftRow>{draft("d1", 1)} << QStringList{"Document 1.md v1"};
}

void TestOverviewRows::needs()
{
    QFETCH(QList<Role>, roles);
    QFETCH(QList<DraftRow>, drafts);
    QFETCH(QStringList, needs);
    Loaded rows;
    // Most files carry a document role, which decides who may approve them; the ones without a
    // role still make needs for the po.
    rows.markdown = {{p1, "b", "Brief.md", QStringLiteral("brief")},
                     {p1, "r", "Research.md", QStringLiteral("research")},
                     {p1, "n", "Notes.md", QStringLiteral("prd")},
                     {p1, "s", "Style.md", std::nullopt},
                     // Alike in three places: two folders and the top level.
                     {p1, "d1", "Document 1.md", std::nullopt, QStringLiteral("specs")},
                     {p1, "d2", "Document 1.md", std::nullopt, QStringLiteral("notes")},
                     {p1, "d3", "Document 1.md", std::nullopt, std::nullopt}};
    // The last field is the parent folder: notes lies in docs, which gives the path "Docs/Notes".
    rows.folders = {{p1, "specs", "Specs", std::nullopt, std::nullopt},
                    {p1, "notes", "Notes", std::nullopt, QStringLiteral("docs")},
                    {p1, "docs", "Docs", std::nullopt, std::nullopt}};
    // Every version number of a file, whatever its status. File n has a 3 after its draft 2, so
    // that draft is out of date and makes no need.
    rows.numbers = {{p1, "b", 1}, {p1, "b", 2}, {p1, "r", 2}, {p1, "n", 2}, {p1, "n", 3}, {p1, "s", 1}, {p1, "x", 1},
                    {p1, "d1", 1}, {p1, "d2", 1}, {p1, "d3", 1}};
    rows.drafts = drafts;
    Project other = project(QStringLiteral("p9"), {Role::po});
    // Clearing the members leaves p9 in the list passed to derive() but takes "me" out of it.
    other.members.clear();
    QStringList names;
    for (const Overview::Need &need : derive(rows, {project(p1, roles), other}, me).needs) {
        // Writes a need as one line, such as "Document 1.md v1 in Docs/Notes", and leaves out the
        // folder part when it is empty.
        names.append(need.name + QStringLiteral(" v") + QString::number(need.v)
                     + (need.folder.isEmpty() ? QString() : QStringLiteral(" in ") + need.folder));
        QCOMPARE(need.project.id, p1);
        QCOMPARE(need.author, QStringLiteral("Ann"));
    }
    QCOMPARE(names, needs);
}

void TestOverviewRows::activityAndLastKeepOnlyMemberProjects()
{
    const auto line = [](const QString &id, double at) { return Activity{id, "Ann", "wrote", at, std::nullopt}; };
    Loaded rows;
    // The records come newest first, as the times 5 to 2 show, and p9 is not among the projects
    // passed in.
    rows.records = {{"p9", line("x", 5)}, {p1, line("a", 4)}, {"p2", line("b", 3)}, {p1, line("c", 2)}};
    // p1 has two read rows; the first, 3, is used, and they are neither added up to 12 nor
    // replaced by the 9.
    rows.reads = {{"p9", 7}, {p1, 3}, {p1, 9}};
    // The role lists are empty, so being a member is enough to see activity and unread counts.
    const Derived derived = derive(rows, {project(p1, {}), project(QStringLiteral("p2"), {})}, me);
    QStringList ids;
    for (const Overview::ActivityEntry &entry : derived.activity)
        ids.append(entry.first.id + QLatin1Char(':') + entry.second.id);
    // Dropping the p9 record keeps the order of the others, with the projects still mixed.
    QCOMPARE(ids, (QStringList{"p1:a", "p2:b", "p1:c"}));
    // The last activity is the first record of the project, time 4, not the one at the end of the
    // list.
    QCOMPARE(derived.cards.value(p1).last->id, QStringLiteral("a"));
    QCOMPARE(derived.cards.value(p1).unread, 3);
    // A project without a read row counts as having nothing unread.
    QCOMPARE(derived.cards.value("p2").unread, 0);
    QVERIFY(!derived.cards.contains("p9"));
}

void TestOverviewRows::factsKeepWhatReads_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("sprint");
    QTest::addColumn<bool>("milestone");
    QTest::newRow("both") << QByteArray(R"({"id":"p","facts":{"sprint":{"number":4,"name":"S"},"nextMilestone":{"title":"T","label":"L"}}})") << true << true;
    // Sprint and milestone are read apart from each other, so a sprint without its number is
    // dropped while the milestone stays.
    QTest::newRow("sprint without number") << QByteArray(R"({"id":"p","facts":{"sprint":{"name":"S"},"nextMilestone":{"title":"T","label":"L"}}})") << false << true;
    QTest::newRow("sprint a number") << QByteArray(R"({"id":"p","facts":{"sprint":4,"nextMilestone":{"title":"T","label":"L"}}})") << false << true;
    QTest::newRow("milestone without label") << QByteArray(R"({"id":"p","facts":{"sprint":{"number":4,"name":"S"},"nextMilestone":{"title":"T"}}})") << true << false;
    // Facts of the wrong shape count as empty facts; the row itself still decodes.
    QTest::newRow("facts a list") << QByteArray(R"({"id":"p","facts":[1,2]})") << false << false;
    QTest::newRow("other facts ignored") << QByteArray(R"({"id":"p","facts":{"phase":3,"sprint":null}})") << false << false;
    QTest::newRow("null facts") << QByteArray(R"({"id":"p","facts":null})") << false << false;
}

void TestOverviewRows::factsKeepWhatReads()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, sprint);
    QFETCH(bool, milestone);
    const FactsRow row = FactsRow::fromJson(QJsonDocument::fromJson(json).object());
    // The id is read even when none of the facts are, so the row keeps its link to the project.
    QCOMPARE(row.id, QStringLiteral("p"));
    QCOMPARE(row.sprint.has_value(), sprint);
    QCOMPARE(row.nextMilestone.has_value(), milestone);
}

void TestOverviewRows::rowsFailOnMissingRequiredFields()
{
    // The facts are well formed here, but the row has no id. Unlike a bad fact, that throws, as
    // the row could not be matched to a project.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, FactsRow::fromJson(QJsonDocument::fromJson(
        R"({"facts":{"sprint":{"number":4,"name":"S"}}})").object()));
    // The draft has no content, so nobody could tell whether it is blank.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, DraftRow::fromJson(QJsonDocument::fromJson(
        R"({"project_id":"p","file_id":"f","v":1,"note":null,"author":"A"})").object()));
    // The time is missing inside data, the same gap that makes a whole load fail in the server
    // test.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, RecordRow::fromJson(QJsonDocument::fromJson(
        R"({"project_id":"p","data":{"id":"a","who":"A","text":"t"}})").object()));
}

// Runs on QCoreApplication, so no display is needed. The moc include follows because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestOverviewRows)
#include "tst_overview_rows.moc"
