/*
 * Checks the Planning functions that turn file rows, their versions and a JSON object of facts
 * into stories, epics, sprints, releases and forecasts. Small builders in the anonymous namespace
 * make the input in memory, and one test reads a whole project from a JSON fixture instead. Most
 * tests run from a table: the function ending in _data fills named columns, and its partner
 * fetches each row and compares the result with the expected one. Dates are fixed strings handed
 * in as arguments, so the expected landing dates do not depend on the clock. The roadmap tests
 * come after those for readiness, velocity and forecast, because a release row combines all three.
 */
#include "core/rows/json_fields.h"
#include "core/planning/planning.h"
#include "core/text/localized_compare.h"

#include <QCollator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

using FilesEdit = std::function<void(Planning::Files &, Planning::Versions &)>;
// Edits are stored as values in a test table, and QTest keeps such values by their meta-type. The
// macro specializes a Qt template, so it stands at global scope, outside the anonymous namespace
// below.
Q_DECLARE_METATYPE(FilesEdit)

namespace {

// The day from which the forecast and roadmap tests count. Their expected dates are offsets from
// it, so changing it shifts the slack of each release whose target is written out as a date, as in
// roadmapStacking_data.
const QString today = QStringLiteral("2025-03-05");

// Leaves the type, epic, release and sprint at their defaults. Tests rely on that: a row built
// from this counts as a story rather than an epic, and belongs to no sprint or release until a
// caller sets one.
StoryMeta meta(const QString &key, const QString &status = QStringLiteral("ready"), qint64 points = 0)
{
    StoryMeta result;
    result.key = key;
    result.status = status;
    result.points = points;
    return result;
}

// The id is also the base of the name, so a test can foresee the name shown when there is no
// title: id "e" gives "e.md". Passing std::nullopt as the kind builds a row without one, which is
// not the same as leaving the argument out.
FileRow file(const QString &id, const std::optional<StoryMeta> &story,
             const std::optional<QString> &kind = QStringLiteral("markdown"))
{
    FileRow row;
    row.id = id;
    row.name = id + QStringLiteral(".md");
    row.type = QStringLiteral("file");
    row.kind = kind;
    row.story = story;
    return row;
}

// Status stays "ready", the default of meta(). Tests that care about the epic's own status set it
// afterwards.
StoryMeta epicMeta(const QString &key, const std::optional<QString> &release = std::nullopt)
{
    StoryMeta result = meta(key);
    result.type = QStringLiteral("epic");
    result.release = release;
    return result;
}

// Takes the story by value and returns the changed copy, so calls can be nested as in
// inRelease(inEpic(meta(...), "E-1"), "Delta") without touching a story that the caller still
// holds.
StoryMeta inEpic(StoryMeta story, const QString &epic)
{
    story.epic = epic;
    return story;
}

// Setting an empty string still sets a release. roadmapMembership uses this to tell a release
// named "" from no release.
StoryMeta inRelease(StoryMeta story, const QString &release)
{
    story.release = release;
    return story;
}

// The version number and file id are not set here. Lists made from these versions therefore carry
// their age in their order alone, oldest first and newest last.
Version version(const QString &status, const QString &content)
{
    Version result;
    result.status = status;
    result.content = content;
    return result;
}

// Holds the heading and one bullet beneath it, enough for the readiness check to find criteria.
// The counterpart in readiness_data is "# S\n", which has neither.
const QString withCriteria = QStringLiteral("# S\n\n## Acceptance criteria\n- works\n");

//! A story file that Planning::isReady passes: estimated, criteria, approved.
void addReadyStory(Planning::Files &files, Planning::Versions &versions, const QString &id, StoryMeta story)
{
    // Only the version is fixed here. The points and status come from the caller's story, which
    // needs points other than 0 and a status that is not "blocked" for the result to be ready.
    files.insert(id, file(id, story));
    versions.insert(id, {version(QStringLiteral("approved"), withCriteria)});
}

// Text that does not parse gives an empty object rather than an error. A slip in a literal would
// thus look like a project without facts, which matters most where a test expects an empty result.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Leaves the list of recent sprints empty, since forecast() is given just the pace and the sprint
// length in these tests. Fourteen days is also the length that velocity() reports when no sprint
// has counted.
Velocity paced(double perSprint, qint64 sprintDays = 14)
{
    return {.perSprint = perSprint, .sprintDays = sprintDays};
}

// Keeps the order of the rows, so comparing the result with a literal list checks both which rows
// are present and how they are sorted. The overload for epics and namesOf() work the same way.
QStringList keysOf(const StoryRows &rows)
{
    QStringList keys;
    for (const StoryRow &row : rows)
        keys.append(row.meta.key);
    return keys;
}

QStringList keysOf(const QList<EpicRow> &rows)
{
    QStringList keys;
    for (const EpicRow &row : rows)
        keys.append(row.key);
    return keys;
}

QStringList namesOf(const QList<ReleaseRow> &rows)
{
    QStringList names;
    for (const ReleaseRow &row : rows)
        names.append(row.record.name);
    return names;
}

// Holds the four arguments that Planning::releases takes, as read from the fixture. Unlike the
// constant of the same name, today here comes from the fixture, so the two can differ.
struct Project
{
    QString today;
    Planning::Files files{};
    Planning::Versions versions{};
    QJsonObject facts{};
};

Project loadFixture()
{
    QFile source(QStringLiteral(VANTOLY_TEST_DATA "/project-fixture.json"));
    // Without the fixture no comparison would mean anything, so the run stops here. qFatal ends
    // the whole program, and the tests after this one do not run either.
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot open the project fixture");
    const QJsonObject fixture = QJsonDocument::fromJson(source.readAll()).object();
    // Designated initializers must follow the order of the members. The files and versions left
    // out between them start empty and are filled by the loops below.
    Project project{.today = fixture.value(QLatin1StringView("today")).toString(),
                    .facts = fixture.value(QLatin1StringView("facts")).toObject()};
    for (const FileRow &row : Json::decodeList<FileRow>(fixture.value(QLatin1StringView("files")).toArray()))
        project.files.insert(row.id, row);
    // The fixture holds one flat list of versions. Indexing by file id creates the list for a file
    // at its first version, so files without versions get no entry at all.
    for (const Version &row : Json::decodeList<Version>(fixture.value(QLatin1StringView("versions")).toArray()))
        project.versions[row.fileId].append(row);
    // Readers of these lists take the position as the age: the last version gives the title, and
    // the first one decides for imported drafts. The fixture need not list them in order, so each
    // list is sorted by version number once it is complete.
    for (QList<Version> &list : project.versions)
        std::sort(list.begin(), list.end(), [](const Version &a, const Version &b) { return a.v < b.v; });
    return project;
}

} // namespace

// QTest finds the private slots through the meta-object and runs them in the order declared here.
// A slot named like a test with _data added is not a test itself: it is called first to fill the
// table, and the test then runs once for each row. The two names must match exactly, or the test
// finds no data to fetch.
class TestPlanning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureProject();
    void storySelection();
    void keyOrder();
    void keyOrderMatchesCollator_data();
    void keyOrderMatchesCollator();
    void followedStories_data();
    void followedStories();
    void titles();
    void epicStatusAndPercent_data();
    void epicStatusAndPercent();
    void epicMatchesKeyWithoutCase();
    void sprints_data();
    void sprints();
    void releaseRecords();
    void activeFact_data();
    void activeFact();
    void velocity_data();
    void velocity();
    void forecast_data();
    void forecast();
    void forecastLabel_data();
    void forecastLabel();
    void readiness_data();
    void readiness();
    void roadmapEmpty();
    void roadmapOrder();
    void roadmapMembership();
    void roadmapStacking_data();
    void roadmapStacking();
    void roadmapPercent_data();
    void roadmapPercent();
};

// Runs the whole chain on one project, so the parts are checked against each other as well as
// alone. The first epic and the first release hold the same three stories, and both come to 50
// percent.
void TestPlanning::fixtureProject()
{
    const Project project = loadFixture();

    // SHOP-9 stands before SHOP-10 because the numbers in keys compare as numbers. Compared as
    // plain text, SHOP-10 would come first.
    QCOMPARE(keysOf(Planning::stories(project.files, project.versions)),
             (QStringList{"SHOP-4", "SHOP-5", "SHOP-6", "SHOP-7", "SHOP-8", "SHOP-9", "SHOP-10", "SHOP-11",
                          "SHOP-12"}));
    // The third argument keeps the stories of one sprint, here sprint 5. Without it, stories of
    // every sprint and of none are returned.
    QCOMPARE(keysOf(Planning::stories(project.files, project.versions, 5)), (QStringList{"SHOP-5", "SHOP-6"}));

    const QList<EpicRow> epics = Planning::epics(project.files, project.versions);
    QCOMPARE(keysOf(epics), (QStringList{"SHOP-1", "SHOP-2", "SHOP-3"}));
    QCOMPARE(epics[0].title, QStringLiteral("Checkout"));
    QCOMPARE(keysOf(epics[0].stories), (QStringList{"SHOP-4", "SHOP-5", "SHOP-6"}));
    QCOMPARE(epics[0].status, QStringLiteral("in_progress"));
    QCOMPARE(epics[0].pct, qint64(50));
    QCOMPARE(epics[1].points, qint64(16));
    QCOMPARE(epics[1].status, QStringLiteral("ready"));
    QCOMPARE(epics[2].title, QStringLiteral("SHOP-3 search.epic"));
    QCOMPARE(epics[2].status, QStringLiteral("blocked"));

    const QList<SprintRecord> sprints = Planning::sprints(project.facts);
    QCOMPARE(sprints.size(), 5);
    QCOMPARE(sprints.last().state, QStringLiteral("active"));

    const ReleaseRoadmap roadmap = Planning::releases(project.files, project.versions, project.facts, project.today);
    QCOMPARE(roadmap.velocity.perSprint, std::optional<double>(12.0));
    QCOMPARE(roadmap.velocity.sprintDays, qint64(12));
    QCOMPARE(roadmap.velocity.recent.size(), 3);
    // Release 0.9 comes last although its name sorts first: its forecast below is "done", and
    // released releases follow the open ones, as roadmapOrder shows.
    QCOMPARE(namesOf(roadmap.rows), (QStringList{"1.0", "1.1", "2.0", "0.9"}));

    const ReleaseRow &first = roadmap.rows[0];
    QCOMPARE(first.record.note, std::optional<QString>("Checkout first"));
    QCOMPARE(keysOf(first.epics), QStringList{"SHOP-1"});
    QCOMPARE(keysOf(first.stories), (QStringList{"SHOP-4", "SHOP-5", "SHOP-6"}));
    QCOMPARE(first.points, qint64(10));
    QCOMPARE(first.donePoints, qint64(5));
    QCOMPARE(first.pct, qint64(50));
    // All three stories count as ready, including the finished work, while readyRemaining leaves
    // out the 5 points already done: 10 - 5 = 5.
    QCOMPARE(first.ready, qint64(3));
    QCOMPARE(first.readyRemaining, qint64(5));
    // The 5 points left at 12 per sprint are 0.42 sprints, rounded to 0.4. Times 12 days that is
    // 4.8, taken up to 5 days, so a start on 5 March lands on 10 March. A slack of 22 days puts
    // the target on 1 April.
    QCOMPARE(first.forecast, (Forecast{.status = "on_track", .date = "2025-03-10", .sprintsLeft = 0.4, .slackDays = 22}));

    const ReleaseRow &second = roadmap.rows[1];
    QCOMPARE(keysOf(second.stories), (QStringList{"SHOP-7", "SHOP-8"}));
    QCOMPARE(second.ready, qint64(1));
    // Work stacks on the release before it, so 0.8 sprints covers both releases: 0.8 times 12 is
    // 9.6, taken up to 10 days after 5 March. The next open release continues in the same way,
    // with 1.5 times 12 giving 18 days and 23 March.
    QCOMPARE(second.forecast, (Forecast{.status = "on_track", .date = "2025-03-15", .sprintsLeft = 0.8, .slackDays = 61}));

    const ReleaseRow &made = roadmap.rows[2];
    // A record with just a name and the state "planned" is also what roadmapMembership gets for
    // Delta, a release that is named by a story and has no stored record.
    QCOMPARE(made.record, (ReleaseRecord{.name = "2.0", .state = "planned"}));
    QVERIFY(made.epics.isEmpty());
    QCOMPARE(made.ready, qint64(1)); // imported, drafts only, criteria in the oldest version
    QCOMPARE(made.forecast, (Forecast{.status = "no_target", .date = "2025-03-23", .sprintsLeft = 1.5}));

    QCOMPARE(roadmap.rows[3].forecast, Forecast{.status = "done"});
    QCOMPARE(keysOf(roadmap.unscheduled), QStringList{"SHOP-3"});
    QCOMPARE(keysOf(roadmap.loose), (QStringList{"SHOP-10", "SHOP-11", "SHOP-12"}));
}

// Each row differs from a plain story in one respect, and the keys run from P-1 to P-8, so a wrong
// result shows by its key which rule failed.
void TestPlanning::storySelection()
{
    StoryMeta backlog = meta("P-1");
    StoryMeta planned = meta("P-2");
    planned.sprint = 3;
    StoryMeta otherType = meta("P-3");
    otherType.type = QStringLiteral("bug");

    Planning::Files files;
    files.insert("story", file("story", backlog));
    files.insert("planned", file("planned", planned));
    files.insert("other type", file("other type", otherType));
    files.insert("epic", file("epic", epicMeta("P-4")));
    // An epic of kind "text" is still listed as an epic, while the story of the same kind in the
    // next line is left out. The kind restricts stories but not epics.
    files.insert("text epic", file("text epic", epicMeta("P-5"), QStringLiteral("text")));
    files.insert("text", file("text", meta("P-6"), QStringLiteral("text")));
    files.insert("no kind", file("no kind", meta("P-7"), std::nullopt));
    files.insert("no story", file("no story", std::nullopt));
    FileRow folder = file("folder", meta("P-8"));
    // The row type is changed and the kind stays "markdown". P-8 is expected among the stories, so
    // selection goes by the kind and the story data, not by whether the row is a file or a folder.
    folder.type = QStringLiteral("folder");
    files.insert("folder", folder);

    QCOMPARE(keysOf(Planning::stories(files, {})), (QStringList{"P-1", "P-2", "P-3", "P-8"}));
    QCOMPARE(Planning::storyCount(files), 4);
    // Passing 0 asks for the backlog, the stories with no sprint set. It is not the same as
    // leaving the argument out, which also returns P-2 from sprint 3.
    QCOMPARE(keysOf(Planning::stories(files, {}, 0)), (QStringList{"P-1", "P-3", "P-8"}));
    QCOMPARE(keysOf(Planning::stories(files, {}, 3)), QStringList{"P-2"});
    QCOMPARE(keysOf(Planning::epics(files, {})), (QStringList{"P-4", "P-5"}));
}

void TestPlanning::keyOrder()
{
    Planning::Files files;
    for (const char *key : {"PRJ-10", "prj-3", "PRJ-2", "ABC-100", "PRJ-1a", "PRJ-1"})
        files.insert(QString::fromLatin1(key), file(QString::fromLatin1(key), meta(QString::fromLatin1(key))));
    // Equal keys apart from case go by file id, whatever order the map gives.
    files.insert("b", file("b", meta("DUP-1")));
    // The ids are the reverse of what the insertion order suggests: "a" holds the lower-case key
    // and goes in last. With the keys equal apart from case, the id decides, so "dup-1" must come
    // before "DUP-1".
    files.insert("a", file("a", meta("dup-1")));
    const QList<StoryRow> rows = Planning::stories(files, {});
    QCOMPARE(keysOf(rows), (QStringList{"ABC-100", "dup-1", "DUP-1", "PRJ-1", "PRJ-1a", "PRJ-2", "prj-3", "PRJ-10"}));

    // One story at a time is placed by the same order, and read as stories() reads it.
    const QCollator collator = localizedStandardCollator();
    // Each neighbouring pair is tried both ways round. The first check proves the order, and the
    // second proves that it is strict, which std::sort and any search for an insertion point need:
    // two rows must not both come before each other.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        QVERIFY(Planning::storyBefore(collator, rows[i], rows[i + 1]));
        QVERIFY(!Planning::storyBefore(collator, rows[i + 1], rows[i]));
        QCOMPARE(Planning::story(files, {}, rows[i].id), rows[i]);
    }
    // An id that is not among the files gives no row, so callers must check the result before they
    // use it.
    QCOMPARE(Planning::story(files, {}, QStringLiteral("gone")), std::nullopt);
}

// The lists mix case, leading zeros, prefixes and odd forms, and they hold no expected order. The
// partner test works that out with the collator, so a new row needs nothing but its keys.
void TestPlanning::keyOrderMatchesCollator_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("case and numbers") << QStringList{"SHOP-10", "shop-3", "SHOP-2", "Shop-1", "sHoP-2"};
    QTest::newRow("leading zeros") << QStringList{"SHOP-007", "SHOP-7", "SHOP-07", "SHOP-8", "SHOP-06", "SHOP-0", "SHOP-00"};
    QTest::newRow("letters that begin others") << QStringList{"AB-5", "ABC-3", "A-10", "ABCD-1", "abc-2", "a-9"};
    QTest::newRow("letters") << QStringList{"Z-1", "a-2", "M-3", "zz-1", "Zz-2", "y-1", "Y-10"};
    // Any number of 18 digits fits in a qint64, and one of 19 may not. This row stays at 18
    // significant digits, once with zeros in front that make the text longer, and the next row
    // goes one digit further. Both sides of that limit must sort as the collator does.
    QTest::newRow("long numbers") << QStringList{"X-123456789012345678", "X-99", "X-000123456789012345678", "X-0"};
    QTest::newRow("number past 18 digits") << QStringList{"X-1234567890123456789", "X-99", "X-2"};
    QTest::newRow("other forms") << QStringList{"PRJ-1a", "PRJ-1", "PRJ-10", "1-PRJ", "-5", "PRJ-", "PRJ", "PÉ-2", "PE-1"};
    QTest::newRow("one") << QStringList{"A-1"};
}

void TestPlanning::keyOrderMatchesCollator()
{
    // stories() orders as the collator compares, then by file id, whatever the keys' form.
    QFETCH(QStringList, keys);
    Planning::Files files;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Ids count down while the keys count up: with five keys the first gets f05 and the last
        // f01. Keys that compare equal must therefore end up in the reverse of the listed order,
        // which shows that the id decides. Two digits with zero fill keep the ids in number order
        // up to 99.
        const QString id = QStringLiteral("f%1").arg(keys.size() - i, 2, 10, QLatin1Char('0'));
        files.insert(id, file(id, meta(keys[i])));
    }
    QList<StoryRow> expected;
    // Each file here is a markdown story, so story() returns a row and can be dereferenced at
    // once. std::as_const keeps the loop from detaching the shared container.
    for (const FileRow &row : std::as_const(files))
        expected.append(*Planning::story(files, {}, row.id));
    const QCollator collator = localizedStandardCollator();
    // The comparison falls back on the file id, and ids differ, so no two rows are equal and just
    // one sorted order is possible. std::sort is not stable, which would otherwise make this list
    // unfit to compare with.
    std::sort(expected.begin(), expected.end(),
              [&](const StoryRow &a, const StoryRow &b) { return Planning::storyBefore(collator, a, b); });
    QCOMPARE(Planning::stories(files, {}), expected);
}

// Each row gives the ids of the changed files and an edit that makes the changes. The ids must
// name all files the edit touches, since followStories() is told about the changes through them
// alone.
void TestPlanning::followedStories_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<FilesEdit>("edit");
    QTest::newRow("new key") << QStringList{"PRJ-10"} << FilesEdit([](Planning::Files &files, Planning::Versions &) {
        // The key changes and the file id stays "PRJ-10". The old row can thus be found by its id,
        // but it has to move, from the end of the list to the front.
        files["PRJ-10"].story->key = QStringLiteral("ABC-5");
    });
    QTest::newRow("new and gone") << QStringList{"PRJ-2", "new"}
                                  << FilesEdit([](Planning::Files &files, Planning::Versions &) {
                                         files.remove("PRJ-2");
                                         files.insert("new", file("new", meta("PRJ-4")));
                                     });
    QTest::newRow("now an epic") << QStringList{"prj-3"} << FilesEdit([](Planning::Files &files, Planning::Versions &) {
        // The file remains and still carries its story data, but as an epic it no longer belongs
        // in the list. Following must drop a row whose file still exists, not just one whose file
        // is gone.
        files["prj-3"].story->type = QStringLiteral("epic");
    });
    QTest::newRow("new title") << QStringList{"PRJ-1"} << FilesEdit([](Planning::Files &, Planning::Versions &versions) {
        // Here the file row is untouched and just the versions change. The title is read from the
        // text of the version, so the row must be read again even though its place stays the same.
        versions["PRJ-1"] = {version(QStringLiteral("draft"), QStringLiteral("# PRJ-1 · Renamed\n"))};
    });
    QTest::newRow("not a story") << QStringList{"notes"} << FilesEdit([](Planning::Files &files, Planning::Versions &) {
        // A new file without story data is named as changed and must add no row.
        files.insert("notes", file("notes", std::nullopt));
    });
}

void TestPlanning::followedStories()
{
    // Following the changed files gives what stories() gives afresh.
    QFETCH(QStringList, ids);
    QFETCH(FilesEdit, edit);
    Planning::Files files;
    for (const char *key : {"PRJ-10", "prj-3", "PRJ-2", "PRJ-1"})
        files.insert(QString::fromLatin1(key), file(QString::fromLatin1(key), meta(QString::fromLatin1(key))));
    Planning::Versions versions;
    // The list has to be taken before the edit, as it stands for what a caller still holds from
    // earlier. followStories() then changes it in place, using the files and versions as they are
    // after the edit.
    QList<StoryRow> followed = Planning::stories(files, versions);
    edit(files, versions);
    Planning::followStories(followed, files, versions, QSet<QString>(ids.cbegin(), ids.cend()), localizedStandardCollator());
    QCOMPARE(followed, Planning::stories(files, versions));
}

// The title is read from the heading of the last version, whatever its status: the draft "New"
// wins over the approved "Old", and the key with its dot is cut off. Without versions a story has
// an empty title and keeps its name apart, while an epic uses the file name as its title.
void TestPlanning::titles()
{
    Planning::Files files;
    files.insert("s", file("s", meta("P-1")));
    files.insert("e", file("e", epicMeta("P-2")));
    files.insert("e2", file("e2", epicMeta("P-3")));
    Planning::Versions versions;
    // Covers an entry with an empty list. The story "s" has no entry at all, so both ways of
    // having no versions are tried.
    versions.insert("e", {});
    versions.insert("e2", {version("approved", "# P-3 \u00B7 Old"), version("draft", "# P-3 \u00B7 New")});

    const QList<StoryRow> stories = Planning::stories(files, versions);
    QCOMPARE(stories[0].title, QString());
    QCOMPARE(stories[0].name, QStringLiteral("s.md"));
    const QList<EpicRow> epics = Planning::epics(files, versions);
    QCOMPARE(epics[0].title, QStringLiteral("e.md"));
    QCOMPARE(epics[1].title, QStringLiteral("New"));
}

// An epic without stories keeps its own status. With stories, the status comes from them: one
// blocked story makes it "blocked", all done or all ready give that status, and any other mix is
// "in_progress". The percentage goes by points, or by the number of stories when the points add up
// to 0.
void TestPlanning::epicStatusAndPercent_data()
{
    QTest::addColumn<QString>("epicStatus");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<qint64>>("points");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("pct");
    QTest::addColumn<qint64>("donePoints");

    using P = QList<qint64>;
    QTest::newRow("no stories, own status done") << "done" << QStringList() << P() << "done" << qint64(100) << qint64(0);
    QTest::newRow("no stories, own status other") << "on_hold" << QStringList() << P() << "on_hold" << qint64(0)
                                                  << qint64(0);
    QTest::newRow("blocked wins over done") << "ready" << QStringList{"blocked", "done"} << P{1, 1} << "blocked"
                                            << qint64(50) << qint64(1);
    // With no points at all the stories are counted: one of two done gives 50 percent, while
    // donePoints stays 0.
    QTest::newRow("done and ready") << "ready" << QStringList{"done", "ready"} << P{0, 0} << "in_progress"
                                    << qint64(50) << qint64(0);
    QTest::newRow("all ready") << "done" << QStringList{"ready", "ready"} << P{2, 3} << "ready" << qint64(0)
                               << qint64(0);
    QTest::newRow("all done") << "ready" << QStringList{"done", "done"} << P{2, 3} << "done" << qint64(100)
                              << qint64(5);
    QTest::newRow("unknown status is started") << "ready" << QStringList{"ready", "on_hold"} << P{1, 1}
                                               << "in_progress" << qint64(0) << qint64(0);
    // Statuses are compared exactly, unlike keys. "Done" is an unknown status, so its point is not
    // counted as done and the epic merely counts as started.
    QTest::newRow("status case matters") << "ready" << QStringList{"Done"} << P{1} << "in_progress" << qint64(0)
                                         << qint64(0);
    QTest::newRow("one of three without points") << "ready" << QStringList{"done", "ready", "ready"} << P{0, 0, 0}
                                                  << "in_progress" << qint64(33) << qint64(0);
    QTest::newRow("3 of 8 points rounds up") << "ready" << QStringList{"done", "ready"} << P{3, 5} << "in_progress"
                                             << qint64(38) << qint64(3);
    // The exact value is 57.5, which rounds up to 58. Worked out in floating point as 23 / 40 *
    // 100, it can fall just below the half and give 57.
    QTest::newRow("23 of 40 points is 58, not 57") << "ready" << QStringList{"done", "ready"} << P{23, 17}
                                                   << "in_progress" << qint64(58) << qint64(23);
    // The total is 5 - 3 = 2 while 5 points are done. That would be 250 percent, so the result is
    // held at 100.
    QTest::newRow("negative points stay within 100") << "ready" << QStringList{"done", "ready"} << P{5, -3}
                                                     << "in_progress" << qint64(100) << qint64(5);
    // Two stories of this size already exceed a qint64. The done points and the total both stop at
    // the maximum, so the share comes to 100 percent although one story is still open.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    QTest::newRow("point sums saturate") << "ready" << QStringList{"done", "done", "ready"} << P{most, most, 1}
                                         << "in_progress" << qint64(100) << most;
}

void TestPlanning::epicStatusAndPercent()
{
    QFETCH(QString, epicStatus);
    QFETCH(QStringList, statuses);
    QFETCH(QList<qint64>, points);
    QFETCH(QString, status);
    QFETCH(qint64, pct);
    QFETCH(qint64, donePoints);

    StoryMeta epic = epicMeta("E-1");
    epic.status = epicStatus;
    Planning::Files files;
    files.insert("epic", file("epic", epic));
    qint64 total = 0;
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const QString id = QStringLiteral("S-%1").arg(i + 2);
        files.insert(id, file(id, inEpic(meta(id, statuses[i], points[i]), "E-1")));
        // Adding in 128 bits keeps the test's own sum from overflowing, which is undefined for
        // signed numbers. It is cut back to the qint64 maximum after each story, giving the
        // saturated total expected of the epic.
        total = qint64(std::min<__int128>(__int128(total) + points[i], std::numeric_limits<qint64>::max()));
    }
    const QList<EpicRow> epics = Planning::epics(files, {});
    QCOMPARE(epics.size(), 1);
    QCOMPARE(epics[0].status, status);
    QCOMPARE(epics[0].pct, pct);
    QCOMPARE(epics[0].donePoints, donePoints);
    QCOMPARE(epics[0].points, total);
    QCOMPARE(epics[0].stories.size(), statuses.size());
}

void TestPlanning::epicMatchesKeyWithoutCase()
{
    Planning::Files files;
    files.insert("epic", file("epic", epicMeta("Shop-1", "Beta")));
    files.insert("a", file("a", inEpic(meta("S-3", "done", 2), "shop-1")));
    files.insert("b", file("b", inEpic(meta("S-2", "ready", 2), "SHOP-1")));
    // SHOP-10 begins with SHOP-1 but is another key, so S-4 must not appear in the epic. Case is
    // ignored, but the whole key has to match.
    files.insert("c", file("c", inEpic(meta("S-4", "done", 2), "SHOP-10")));
    const QList<EpicRow> epics = Planning::epics(files, {});
    QCOMPARE(keysOf(epics[0].stories), (QStringList{"S-2", "S-3"}));
    QCOMPARE(epics[0].release, std::optional<QString>("Beta"));
}

void TestPlanning::sprints_data()
{
    QTest::addColumn<QByteArray>("facts");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<QStringList>("states");

    using N = QList<qint64>;
    // The text has no outer braces, so that each row can add its own "sprint" member before
    // closing the object. The sprints are listed as 2 and then 1 to make the sorting visible.
    const QByteArray two = R"("sprints":[{"number":2,"name":"B","start":"","end":"","state":"planned"},
                                         {"number":1,"name":"A","start":"","end":"","state":"closed"}])";
    QTest::newRow("no facts") << QByteArray("{}") << N() << QStringList();
    QTest::newRow("sorted by number") << "{" + two + "}" << N{1, 2} << QStringList{"closed", "planned"};
    QTest::newRow("running sprint added")
        << "{" + two + R"(,"sprint":{"number":3,"name":"C","days":[],"today":0,"doneBefore":[]}})" << N{1, 2, 3}
        << QStringList{"closed", "planned", "active"};
    // The number decides whether a sprint is already listed. Sprint 2 keeps its stored state
    // "planned" and does not turn "active", and no second sprint 2 is added.
    QTest::newRow("running sprint already listed keeps its record")
        << "{" + two + R"(,"sprint":{"number":2,"name":"X","days":[],"today":0,"doneBefore":[]}})" << N{1, 2}
        << QStringList{"closed", "planned"};
    QTest::newRow("null running sprint") << "{" + two + R"(,"sprint":null})" << N{1, 2}
                                         << QStringList{"closed", "planned"};
    // A running sprint that lacks its other members cannot be read and is left out, while the
    // stored list is still returned.
    QTest::newRow("malformed running sprint") << "{" + two + R"(,"sprint":{"number":3}})" << N{1, 2}
                                              << QStringList{"closed", "planned"};
    // The second element lacks its name, dates and state, so even the good sprint 1 is dropped.
    // The running sprint is read separately and still appears.
    QTest::newRow("one bad element spoils the list")
        << QByteArray(R"({"sprints":[{"number":1,"name":"A","start":"","end":"","state":"closed"},{"number":2}],
                         "sprint":{"number":3,"name":"C","days":[],"today":0,"doneBefore":[]}})")
        << N{3} << QStringList{"active"};
    QTest::newRow("not a list") << QByteArray(R"({"sprints":{"number":1}})") << N() << QStringList();
}

void TestPlanning::sprints()
{
    QFETCH(QByteArray, facts);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QStringList, states);
    const QList<SprintRecord> result = Planning::sprints(QJsonDocument::fromJson(facts).object());
    QList<qint64> resultNumbers;
    QStringList resultStates;
    for (const SprintRecord &sprint : result) {
        resultNumbers.append(sprint.number);
        resultStates.append(sprint.state);
    }
    QCOMPARE(resultNumbers, numbers);
    QCOMPARE(resultStates, states);
}

// Stored records come back in their stored order, with "B" and "b" both kept. Names that differ by
// case are merged later, when the roadmap is made. As with sprints, one record without a state
// empties the whole list, and so does a value that is not a list.
void TestPlanning::releaseRecords()
{
    const QList<ReleaseRecord> stored = Planning::releases(json(R"({"releases":[
        {"name":"B","state":"planned"},{"name":"A","state":"released","date":"2025-01-01"},{"name":"b","state":"x"}]})"));
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0].name, QStringLiteral("B"));
    QCOMPARE(stored[2].name, QStringLiteral("b"));
    QVERIFY(Planning::releases(json(R"({"releases":[{"name":"B","state":"planned"},{"name":"C"}]})")).isEmpty());
    QVERIFY(Planning::releases(json(R"({"releases":"B"})")).isEmpty());
}

// The pace is the mean of the last three closed sprints that have a count, rounded to a tenth,
// while up to eight such sprints are returned as recent. Here (20 + 25 + 31) / 3 = 25.33 gives
// 25.3, and sprint 1 is listed but not averaged.
void TestPlanning::velocity_data()
{
    QTest::addColumn<QList<SprintRecord>>("sprints");
    QTest::addColumn<std::optional<double>>("perSprint");
    QTest::addColumn<qint64>("sprintDays");
    QTest::addColumn<QList<qint64>>("recent");

    // With both dates left empty a sprint says nothing about the usual length, and the result
    // falls back on 14 days. Dates that are present but unreadable are another case and count as 1
    // day, as a row below shows.
    const auto closed = [](qint64 number, std::optional<qint64> completed, const QString &start = QString(),
                           const QString &end = QString()) {
        return SprintRecord{.number = number, .name = "S", .start = start, .end = end, .state = "closed",
                            .completed = completed};
    };
    using S = QList<SprintRecord>;
    using N = QList<qint64>;
    QTest::newRow("none") << S() << std::optional<double>() << qint64(14) << N();
    QTest::newRow("mean of the last three")
        << S{closed(1, 10), closed(2, 20), closed(3, 25), closed(4, 31)} << std::optional<double>(25.3) << qint64(14)
        << N{1, 2, 3, 4};
    // The closed sprint without a count spans two months, and the open one has a count of 50. If
    // either were used, the length, the pace or the list would differ from 14, 6.0 and sprint 1.
    QTest::newRow("open sprints and closed ones without count ignored")
        << S{closed(1, 6), closed(2, std::nullopt, "2025-01-01", "2025-03-01"),
             SprintRecord{.number = 3, .name = "S", .start = "2025-01-01", .end = "2025-01-02", .state = "active",
                          .completed = 50}}
        << std::optional<double>(6.0) << qint64(14) << N{1};
    // Both the first and the last day count: 3 to 12 March is 10 days and 17 to 27 March is 11.
    // Their mean of 10.5 rounds up to 11.
    QTest::newRow("lengths 10 and 11 give 11")
        << S{closed(1, 5, "2025-03-03", "2025-03-12"), closed(2, 5, "2025-03-17", "2025-03-27")}
        << std::optional<double>(5.0) << qint64(11) << N{1, 2};
    QTest::newRow("Monday to next Friday is 12 days")
        << S{closed(1, 5, "2025-03-03", "2025-03-14")} << std::optional<double>(5.0) << qint64(12) << N{1};
    QTest::newRow("unreadable days count 1") << S{closed(1, 5, "soon", "later")} << std::optional<double>(5.0)
                                             << qint64(1) << N{1};
    QTest::newRow("end before start still at least 1") << S{closed(1, 5, "2025-03-14", "2025-03-03")}
                                                       << std::optional<double>(5.0) << qint64(1) << N{1};
    QTest::newRow("last eight") << S{closed(1, 1), closed(2, 1), closed(3, 1), closed(4, 1), closed(5, 1),
                                     closed(6, 1), closed(7, 1), closed(8, 1), closed(9, 1), closed(10, 1)}
                                << std::optional<double>(1.0) << qint64(14) << N{3, 4, 5, 6, 7, 8, 9, 10};
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // The mean of three such counts is the maximum itself. The expected pace is a tenth of it,
    // which is where a value held as whole tenths in a qint64 has to stop.
    QTest::newRow("huge counts do not overflow")
        << S{closed(1, most), closed(2, most), closed(3, most)} << std::optional<double>(double(most) / 10)
        << qint64(14) << N{1, 2, 3};
}

void TestPlanning::velocity()
{
    QFETCH(QList<SprintRecord>, sprints);
    QFETCH(std::optional<double>, perSprint);
    QFETCH(qint64, sprintDays);
    QFETCH(QList<qint64>, recent);
    const Velocity result = Planning::velocity(sprints);
    QCOMPARE(result.perSprint, perSprint);
    QCOMPARE(result.sprintDays, sprintDays);
    QList<qint64> numbers;
    for (const SprintRecord &sprint : result.recent)
        numbers.append(sprint.number);
    QCOMPARE(numbers, recent);
}

// The sprints left are rounded to a tenth first, and the days are worked out from that and taken
// up to a whole day. For 20 points at 7.5 per sprint, 2.67 becomes 2.7, and 2.7 times 14 is 37.8,
// so the landing is day 38. Slack is the target day minus the landing day, negative when late.
void TestPlanning::forecast_data()
{
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<std::optional<QString>>("target");
    QTest::addColumn<Velocity>("velocity");
    QTest::addColumn<Forecast>("forecast");

    const auto day = [](qint64 offset) { return Days::add(today, offset); };
    const std::optional<QString> none;
    const Velocity twentyPerSprint = paced(7.5);
    QTest::newRow("nothing remains") << qint64(0) << none << twentyPerSprint << Forecast{.status = "done"};
    QTest::newRow("negative remains") << qint64(-3) << none << twentyPerSprint << Forecast{.status = "done"};
    // Without a pace, or with a pace of 0, there is nothing to divide by. The result carries a
    // status alone, with no date and no sprints left.
    QTest::newRow("no velocity") << qint64(5) << none << Velocity() << Forecast{.status = "no_data"};
    QTest::newRow("zero velocity") << qint64(5) << none << paced(0) << Forecast{.status = "no_data"};
    QTest::newRow("no target") << qint64(20) << none << twentyPerSprint
                               << Forecast{.status = "no_target", .date = day(38), .sprintsLeft = 2.7};
    QTest::newRow("empty target") << qint64(20) << std::optional<QString>("") << twentyPerSprint
                                  << Forecast{.status = "no_target", .date = day(38), .sprintsLeft = 2.7};
    QTest::newRow("on the target day") << qint64(20) << std::optional<QString>(day(38)) << twentyPerSprint
                                       << Forecast{.status = "on_track", .date = day(38), .sprintsLeft = 2.7,
                                                   .slackDays = 0};
    // Seven days is half of a 14-day sprint, and this much delay is still "at_risk". The next row
    // is one day later and turns "behind", so the two rows fix the limit from both sides.
    QTest::newRow("7 days late at risk") << qint64(20) << std::optional<QString>(day(31)) << twentyPerSprint
                                         << Forecast{.status = "at_risk", .date = day(38), .sprintsLeft = 2.7,
                                                     .slackDays = -7};
    QTest::newRow("8 days late behind") << qint64(20) << std::optional<QString>(day(30)) << twentyPerSprint
                                        << Forecast{.status = "behind", .date = day(38), .sprintsLeft = 2.7,
                                                    .slackDays = -8};
    QTest::newRow("45 days late behind") << qint64(20) << std::optional<QString>(day(-7)) << twentyPerSprint
                                         << Forecast{.status = "behind", .date = day(38), .sprintsLeft = 2.7,
                                                     .slackDays = -45};
    // Half of 15 days is 7.5, so a limit rounded up to 8 would wrongly call this row "at_risk".
    // The landing also shows that the rounded sprints are used: 2.7 times 15 is 40.5, taken up to
    // 41, while 2.67 times 15 would give 40.
    QTest::newRow("15-day sprints, 8 days late behind")
        << qint64(20) << std::optional<QString>(day(33)) << paced(7.5, 15)
        << Forecast{.status = "behind", .date = day(41), .sprintsLeft = 2.7, .slackDays = -8};
    // Text that is no date still counts as a target, unlike an empty one. The slack is then 0 and
    // the status "on_track", and the landing date is given as usual.
    QTest::newRow("target that is no day") << qint64(20) << std::optional<QString>("June") << twentyPerSprint
                                           << Forecast{.status = "on_track", .date = day(38), .sprintsLeft = 2.7,
                                                       .slackDays = 0};
    // The product 2.2 times 25 is exactly 55, but in floating point it can come out slightly
    // above, and rounding that up would give 56.
    QTest::newRow("25 days times 2.2 sprints is 55 days")
        << qint64(22) << none << paced(10, 25) << Forecast{.status = "no_target", .date = day(55), .sprintsLeft = 2.2};
    // The share 7 / 25.3 is 0.277, rounded to 0.3, and 0.3 times 14 is 4.2, taken up to 5 days.
    // Without the first rounding, 3.87 would give 4.
    QTest::newRow("sprints left from exact tenths")
        << qint64(7) << none << paced(25.3) << Forecast{.status = "no_target", .date = day(5), .sprintsLeft = 0.3};
    // The number of tenths and the number of days both stop at the qint64 maximum. No calendar
    // date can be given for that, so the date stays unset, while the slack is still worked out as
    // 10 minus the maximum.
    QTest::newRow("landing beyond the calendar")
        << std::numeric_limits<qint64>::max() << std::optional<QString>(day(10)) << paced(0.1)
        << Forecast{.status = "behind", .sprintsLeft = double(std::numeric_limits<qint64>::max()) / 10,
                    .slackDays = 10 - std::numeric_limits<qint64>::max()};
}

void TestPlanning::forecast()
{
    QFETCH(qint64, remaining);
    QFETCH(std::optional<QString>, target);
    QFETCH(Velocity, velocity);
    QFETCH(Forecast, forecast);
    QCOMPARE(Planning::forecast(remaining, target, velocity, today), forecast);
}

void TestPlanning::forecastLabel_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");

    QTest::newRow("done") << "done" << "Done";
    QTest::newRow("on_track") << "on_track" << "On track";
    QTest::newRow("at_risk") << "at_risk" << "At risk";
    QTest::newRow("behind") << "behind" << "Behind";
    QTest::newRow("no_target") << "no_target" << "Forecast";
    QTest::newRow("no_data") << "no_data" << "No forecast yet";
    QTest::newRow("empty") << "empty" << "Nothing in it yet";
    QTest::newRow("shaping") << "shaping" << "Still shaping";
    // The comparison is exact, so a capital letter makes the status unknown. Unknown statuses
    // share the label of "shaping" instead of giving an empty text.
    QTest::newRow("unlisted") << "On_track" << "Still shaping";
}

void TestPlanning::forecastLabel()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QCOMPARE(Forecast{.status = status}.label(), label);
}

// Stories in review, in progress or done are ready without further checks, and blocked ones are
// not ready. Any other status needs points other than 0 and criteria in the version that counts.
// That is the newest approved version or, for an imported file with nothing but drafts, the oldest
// one.
void TestPlanning::readiness_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QList<Version>>("versions");
    QTest::addColumn<bool>("ready");

    const Version approved = version("approved", withCriteria);
    const Version draft = version("draft", withCriteria);
    const Version noCriteria = version("approved", "# S\n");
    const Version draftNoCriteria = version("draft", "# S\n");
    using V = QList<Version>;
    QTest::newRow("in review without points") << "in_review" << qint64(0) << false << V() << true;
    QTest::newRow("in progress") << "in_progress" << qint64(0) << false << V() << true;
    QTest::newRow("done") << "done" << qint64(0) << false << V() << true;
    QTest::newRow("ready without points") << "ready" << qint64(0) << false << V{approved} << false;
    // The check is for points other than 0, not for points above it, so -1 counts as estimated.
    QTest::newRow("negative points pass") << "ready" << qint64(-1) << false << V{approved} << true;
    QTest::newRow("blocked") << "blocked" << qint64(3) << false << V{approved} << false;
    QTest::newRow("approved with criteria") << "ready" << qint64(3) << false << V{approved} << true;
    QTest::newRow("unknown status like ready") << "on_hold" << qint64(3) << false << V{approved} << true;
    QTest::newRow("drafts only") << "ready" << qint64(3) << false << V{draft, draft} << false;
    QTest::newRow("no versions") << "ready" << qint64(3) << false << V() << false;
    // The versions run from oldest to newest. The second is the newest approved one and lacks
    // criteria, so neither the older approved version nor the later draft can make the story
    // ready.
    QTest::newRow("criteria from the newest approved, not the draft after it")
        << "ready" << qint64(3) << false << V{approved, noCriteria, draft} << false;
    QTest::newRow("approved criteria under a newer draft") << "ready" << qint64(3) << false
                                                           << V{noCriteria, approved, draftNoCriteria} << true;
    QTest::newRow("imported drafts, oldest has criteria") << "ready" << qint64(3) << true << V{draft, draftNoCriteria}
                                                          << true;
    QTest::newRow("imported drafts, oldest without criteria")
        << "ready" << qint64(3) << true << V{draftNoCriteria, draft} << false;
    QTest::newRow("imported without versions") << "ready" << qint64(3) << true << V() << false;
}

void TestPlanning::readiness()
{
    QFETCH(QString, status);
    QFETCH(qint64, points);
    QFETCH(bool, imported);
    QFETCH(QList<Version>, versions);
    QFETCH(bool, ready);

    const StoryMeta story = meta("S-1", status, points);
    FileRow row = file("s", story);
    // A source on the file row is what marks a story as imported. The fields inside it play no
    // part in the expected results.
    if (imported)
        row.source = QJsonValue(QJsonObject{{"tool", "tracker"}});
    QCOMPARE(Planning::isReady(&row, story, versions), ready);
    // The file row may be null, and the story is then judged as one that was not imported. The
    // imported rows are left out here because the null pointer would take away their source.
    if (!imported)
        QCOMPARE(Planning::isReady(nullptr, story, versions), ready);
}

void TestPlanning::roadmapEmpty()
{
    const ReleaseRoadmap roadmap = Planning::releases({}, {}, {}, today);
    QVERIFY(roadmap.rows.isEmpty());
    QVERIFY(roadmap.unscheduled.isEmpty());
    QVERIFY(roadmap.loose.isEmpty());
    QCOMPARE(roadmap.velocity, Velocity());
    QCOMPARE(roadmap.velocity.sprintDays, qint64(14));
}

// Open releases with a date come first, earliest date first, even when the date has passed. Open
// ones without a date follow in code-point order, so "Zeta" precedes "alpha", and the released
// ones come last. "MARCH" repeats "March" in other case and is dropped: had its date of 1 January
// been used, the release would stand before "January".
void TestPlanning::roadmapOrder()
{
    const QJsonObject facts = json(R"({"releases":[
        {"name":"shipped","state":"released","date":"2024-01-01"},
        {"name":"March","state":"planned","date":"2025-03-20"},
        {"name":"alpha","state":"planned"},
        {"name":"January","state":"planned","date":"2025-01-10"},
        {"name":"Zeta","state":"planned"},
        {"name":"MARCH","state":"planned","date":"2025-01-01"},
        {"name":"Same day","state":"planned","date":"2025-03-20"},
        {"name":"undated shipped","state":"released"}]})");
    const ReleaseRoadmap roadmap = Planning::releases({}, {}, facts, today);
    QCOMPARE(namesOf(roadmap.rows), (QStringList{"January", "March", "Same day", "Zeta", "alpha", "shipped",
                                                 "undated shipped"}));
}

// A story's own release comes first, and without one it takes the release of its epic. S-1 joins
// Beta through its epic, while S-2 names Delta itself and leaves Beta although its epic belongs
// there. Stories that reach no release are loose, and epics without one are unscheduled.
void TestPlanning::roadmapMembership()
{
    Planning::Files files;
    Planning::Versions versions;
    files.insert("e1", file("e1", epicMeta("E-1", "Beta")));
    files.insert("e2", file("e2", epicMeta("E-2")));
    files.insert("e3", file("e3", epicMeta("e-1", "Gamma"))); // same key in other case: the first epic wins
    addReadyStory(files, versions, "s1", inEpic(meta("S-1", "ready", 3), "e-1"));
    addReadyStory(files, versions, "s2", inRelease(inEpic(meta("S-2", "ready", 2), "E-1"), "Delta"));
    addReadyStory(files, versions, "s3", inEpic(meta("S-3", "ready", 1), "E-2"));
    // No epic has the key E-9. The story is not lost or reported as an error: it ends up among the
    // loose ones, like S-3, whose epic exists but has no release.
    addReadyStory(files, versions, "s4", inEpic(meta("S-4", "ready", 1), "E-9"));
    addReadyStory(files, versions, "s5", meta("S-5", "ready", 1));
    addReadyStory(files, versions, "s6", inRelease(meta("S-6", "ready", 1), "beta"));
    addReadyStory(files, versions, "s7", inRelease(meta("S-7", "ready", 1), ""));

    // Both records match the name Beta. The first one wins, so the row is shown as "BETA" with its
    // date and stays open instead of counting as released.
    const QJsonObject facts = json(R"({"releases":[
        {"name":"BETA","state":"planned","date":"2025-06-01"},{"name":"beta","state":"released"}]})");
    const ReleaseRoadmap roadmap = Planning::releases(files, versions, facts, today);

    // Undated releases in code-point order: "" < "Delta" < "Gamma".
    QCOMPARE(namesOf(roadmap.rows), (QStringList{"BETA", "", "Delta", "Gamma"}));
    QCOMPARE(keysOf(roadmap.rows[0].stories), (QStringList{"S-1", "S-6"}));
    QCOMPARE(keysOf(roadmap.rows[0].epics), QStringList{"E-1"});
    QCOMPARE(keysOf(roadmap.rows[1].stories), QStringList{"S-7"});
    QCOMPARE(keysOf(roadmap.rows[2].stories), QStringList{"S-2"});
    QCOMPARE(roadmap.rows[2].record, (ReleaseRecord{.name = "Delta", .state = "planned"}));
    QVERIFY(roadmap.rows[3].stories.isEmpty());
    QCOMPARE(keysOf(roadmap.rows[3].epics), QStringList{"e-1"});
    // The epic e-1 is in this release, but its stories went to the release of the first epic with
    // that key. With no stories to count, the forecast is "empty" rather than "done".
    QCOMPARE(roadmap.rows[3].forecast, Forecast{.status = "empty"});
    QCOMPARE(keysOf(roadmap.unscheduled), QStringList{"E-2"});
    QCOMPARE(keysOf(roadmap.loose), (QStringList{"S-3", "S-4", "S-5"}));

    // Made from the stories they make themselves or from the caller's, the rows are the same,
    // and two epics with one key both hold its stories.
    const QList<StoryRow> stories = Planning::stories(files, versions);
    QCOMPARE(Planning::releases(files, versions, facts, stories, today), roadmap);
    const QList<EpicRow> epics = Planning::epics(files, versions);
    QCOMPARE(epics, Planning::epics(files, versions, stories));
    QCOMPARE(keysOf(epics[0].stories), (QStringList{"S-1", "S-2"}));
    QCOMPARE(keysOf(epics[1].stories), (QStringList{"S-1", "S-2"}));
}

// The first release is forecast on all its remaining points, and each later one on its ready
// points added to the work before it. In the first table row, A has 13 / 6.5 = 2.0 sprints, or 28
// days. B adds 3 ready points: 16 / 6.5 = 2.46, rounded to 2.5, or 35 days, which is 9 April and 6
// days past its target.
void TestPlanning::roadmapStacking_data()
{
    QTest::addColumn<QByteArray>("releases");
    QTest::addColumn<QList<Forecast>>("forecasts");

    // Release A: 5 and 8 points, none done, all ready. B: 3 ready of 10. C: nothing ready.
    // perSprint 6.5, 14-day sprints.
    const auto day = [](qint64 offset) { return std::optional<QString>(Days::add(today, offset)); };
    QTest::newRow("first on all, later ones on ready work stacked")
        << QByteArray(R"([{"name":"A","state":"planned","date":"2025-04-02"},
                          {"name":"B","state":"planned","date":"2025-04-03"},
                          {"name":"C","state":"planned","date":"2025-04-04"}])")
        << QList<Forecast>{{.status = "on_track", .date = day(28), .sprintsLeft = 2.0, .slackDays = 0},
                           {.status = "at_risk", .date = day(35), .sprintsLeft = 2.5, .slackDays = -6},
                           {.status = "shaping"}};
    // A is released, so it moves to the end and its work is not stacked. B is now the first open
    // release and counts all 10 points: 10 / 6.5 rounds to 1.5 sprints, or 21 days.
    QTest::newRow("released releases stay done and keep the first open one")
        << QByteArray(R"([{"name":"A","state":"released","date":"2025-01-01"},
                          {"name":"B","state":"planned","date":"2025-04-03"},
                          {"name":"C","state":"planned","date":"2025-04-04"}])")
        << QList<Forecast>{{.status = "on_track", .date = day(21), .sprintsLeft = 1.5, .slackDays = 8},
                           {.status = "shaping"},
                           {.status = "done"}};
    // The empty release takes the first place, so B counts just its 3 ready points: 3 / 6.5 rounds
    // to 0.5 sprints, or 7 days. A then stacks its 13 on those 3, which gives 2.5 sprints again.
    QTest::newRow("empty first release passes the flag on")
        << QByteArray(R"([{"name":"Empty","state":"planned","date":"2025-03-30"},
                          {"name":"B","state":"planned","date":"2025-04-03"},
                          {"name":"A","state":"planned","date":"2025-04-04"},
                          {"name":"C","state":"planned","date":"2025-04-05"}])")
        << QList<Forecast>{{.status = "empty"},
                           {.status = "on_track", .date = day(7), .sprintsLeft = 0.5, .slackDays = 22},
                           {.status = "at_risk", .date = day(35), .sprintsLeft = 2.5, .slackDays = -5},
                           {.status = "shaping"}};
}

void TestPlanning::roadmapStacking()
{
    QFETCH(QByteArray, releases);
    QFETCH(QList<Forecast>, forecasts);

    Planning::Files files;
    Planning::Versions versions;
    addReadyStory(files, versions, "a1", inRelease(meta("A-1", "ready", 5), "A"));
    addReadyStory(files, versions, "a2", inRelease(meta("A-2", "ready", 8), "A"));
    addReadyStory(files, versions, "b1", inRelease(meta("B-1", "ready", 3), "B"));
    // These two stories have points but no version, so they are not ready. That leaves B with 3
    // ready points of 10 and C with none, which is why C is "shaping" whatever its date.
    files.insert("b2", file("b2", inRelease(meta("B-2", "ready", 7), "B")));
    files.insert("c1", file("c1", inRelease(meta("C-1", "ready", 4), "C")));

    // The two sprints complete 6 and 7 points, a mean of 6.5, and each lasts 14 days with both
    // ends counted. The expected dates in the table rest on these numbers.
    QJsonObject facts = json(R"({"sprints":[
        {"number":1,"name":"S1","start":"2025-02-03","end":"2025-02-16","state":"closed","completed":6},
        {"number":2,"name":"S2","start":"2025-02-17","end":"2025-03-02","state":"closed","completed":7}]})");
    facts.insert("releases", QJsonDocument::fromJson(releases).array());
    const ReleaseRoadmap roadmap = Planning::releases(files, versions, facts, today);
    QCOMPARE(roadmap.velocity.perSprint, std::optional<double>(6.5));
    QList<Forecast> result;
    for (const ReleaseRow &row : roadmap.rows)
        result.append(row.forecast);
    QCOMPARE(result, forecasts);
}

void TestPlanning::roadmapPercent_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<qint64>>("points");
    QTest::addColumn<qint64>("pct");
    QTest::addColumn<QString>("forecast");

    using P = QList<qint64>;
    QTest::newRow("no points, all done") << QStringList{"done", "done"} << P{0, 0} << qint64(100) << "done";
    // Unlike an epic, a release without points does not count its stories: one of two done gives 0
    // percent, not 50. The forecast is still "done", because no points remain.
    QTest::newRow("no points, one not done") << QStringList{"done", "ready"} << P{0, 0} << qint64(0) << "done";
    // The 17 points left need a pace, and the test passes no facts, so the forecast is "no_data".
    QTest::newRow("23 of 40") << QStringList{"done", "in_progress"} << P{23, 17} << qint64(58) << "no_data";
    QTest::newRow("all done with points") << QStringList{"done", "done"} << P{2, 3} << qint64(100) << "done";
}

void TestPlanning::roadmapPercent()
{
    QFETCH(QStringList, statuses);
    QFETCH(QList<qint64>, points);
    QFETCH(qint64, pct);
    QFETCH(QString, forecast);

    Planning::Files files;
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const QString id = QStringLiteral("S-%1").arg(i);
        files.insert(id, file(id, inRelease(meta(id, statuses[i], points[i]), "R")));
    }
    const ReleaseRoadmap roadmap = Planning::releases(files, {}, {}, today);
    QCOMPARE(roadmap.rows.size(), 1);
    QCOMPARE(roadmap.rows[0].pct, pct);
    QCOMPARE(roadmap.rows[0].forecast.status, forecast);
}

// The index is the place of today in the list of days, starting at 0, so 5 March is 2 in a sprint
// that begins on 3 March. It is kept within the list: 0 before the sprint, 11 after one of 12
// days, and 0 when there are no days.
void TestPlanning::activeFact_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<qint64>("index");

    QTest::newRow("during") << "2025-03-03" << "2025-03-14" << "2025-03-05" << 12 << qint64(2);
    QTest::newRow("before it begins") << "2025-03-03" << "2025-03-14" << "2025-02-20" << 12 << qint64(0);
    QTest::newRow("after it ended") << "2025-03-03" << "2025-03-14" << "2025-04-20" << 12 << qint64(11);
    QTest::newRow("days that do not read") << "soon" << "later" << "2025-03-05" << 0 << qint64(0);
    // The list stops at 60 days, so the index stops at 59 even though 1 June lies well beyond
    // that.
    QTest::newRow("longer than 60 days") << "2025-01-01" << "2025-12-31" << "2025-06-01" << 60 << qint64(59);
}

void TestPlanning::activeFact()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    // Hides the constant of the same name, so the rows choose their own day.
    QFETCH(QString, today);
    QFETCH(int, days);
    QFETCH(qint64, index);

    const SprintRecord sprint{.number = 4, .name = "Sprint 4", .goal = "Ship", .start = start, .end = end,
                              .state = "planned", .committed = 10};
    const ActiveSprint fact = Planning::activeFact(sprint, today);
    QCOMPARE(fact.number, qint64(4));
    QCOMPARE(fact.name, QStringLiteral("Sprint 4"));
    QCOMPARE(fact.days.size(), days);
    QCOMPARE(fact.today, index);
    QVERIFY(fact.doneBefore.isEmpty());
    // The dates are passed on as they were written, even "soon" and "later", from which no list of
    // days could be made.
    QCOMPARE(fact.start, std::optional<QString>(start));
    QCOMPARE(fact.end, std::optional<QString>(end));
    // Checked for the shortened list alone. Counting from 1 January, January and February take 31
    // + 28 = 59 days, so the sixtieth day is 1 March.
    if (days == 60)
        QCOMPARE(fact.days.last(), QStringLiteral("Mar 1"));
}

// Runs the tests with a core application and no window system, which suffices because nothing here
// draws. The generated include after it is needed because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestPlanning)
#include "tst_planning.moc"
