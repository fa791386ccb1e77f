/*
 * Checks the planning values kept as JSON: story statuses, sprint records, the active sprint and
 * releases. Statuses map between raw words and enum members, and words outside the set still get a
 * readable label. The records go through fromJson, toJson and tryDecode, where a missing required
 * key or a wrong type refuses the whole record. Optional fields accept null or absence and are
 * left out when written, and round trips confirm that nothing else is lost.
 */
#include "core/rows/json_fields.h"
#include "core/rows/planning_records.h"
#include "core/planning/story_status.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Text that fails to parse gives an empty object, not an error, so a typo in a literal shows up
// later as missing keys.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Sorted so that expected lists can be written alphabetically, whatever order the object holds its
// keys in.
QStringList keys(const QJsonObject &object)
{
    QStringList result = object.keys();
    result.sort();
    return result;
}

} // namespace

class TestPlanningRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusFromRawValue_data();
    void statusFromRawValue();
    void statusLabel_data();
    void statusLabel();
    void statusOrder();
    void sprintReads_data();
    void sprintReads();
    void sprintWritesOnlyValues();
    void sprintRoundTrip();
    void activeSprintReads_data();
    void activeSprintReads();
    void activeSprintRoundTrip();
    void releaseReadsAndWrites();
};

void TestPlanningRecords::statusFromRawValue_data()
{
    QTest::addColumn<QString>("raw");
    // The column holds an int because a member cannot stand for "no status"; -1 does, and the test
    // reads member >= 0 as "should be found".
    QTest::addColumn<int>("member"); // -1: none

    QTest::newRow("ready") << "ready" << int(StoryStatus::ready);
    QTest::newRow("in_progress") << "in_progress" << int(StoryStatus::inProgress);
    QTest::newRow("blocked") << "blocked" << int(StoryStatus::blocked);
    QTest::newRow("in_review") << "in_review" << int(StoryStatus::inReview);
    QTest::newRow("done") << "done" << int(StoryStatus::done);
    // The match is exact: neither case nor separators are adjusted, although labelFor below does
    // treat such words more freely.
    QTest::newRow("capital letter") << "Done" << -1;
    QTest::newRow("space instead of underscore") << "in progress" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestPlanningRecords::statusFromRawValue()
{
    QFETCH(QString, raw);
    QFETCH(int, member);
    const std::optional<StoryStatus> status = StoryStatus::fromRawValue(raw);
    QCOMPARE(status.has_value(), member >= 0);
    if (status) {
        QCOMPARE(int(status->value()), member);
        // Going back to the raw word guards against a member that reads from one spelling and
        // writes another.
        QCOMPARE(status->rawValue(), raw);
    }
}

void TestPlanningRecords::statusLabel_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");

    QTest::newRow("ready") << "ready" << "Ready";
    QTest::newRow("in_progress") << "in_progress" << "In progress";
    QTest::newRow("blocked") << "blocked" << "Blocked";
    QTest::newRow("in_review") << "in_review" << "In review";
    QTest::newRow("done") << "done" << "Done";
    // Known statuses have fixed labels with a small second word, as in "In progress". Other words
    // are built from the raw text: underscores become spaces and each word gets a capital, so
    // "on_hold" gives "On Hold".
    QTest::newRow("unknown word") << "on_hold" << "On Hold";
    QTest::newRow("three words") << "waiting_on_client" << "Waiting On Client";
    // "DONE" is not a known raw value, so it takes the general path, which lowers the letters
    // after the first.
    QTest::newRow("capitals lowered") << "DONE" << "Done";
    QTest::newRow("spaces kept") << "  two  words" << "  Two  Words";
    QTest::newRow("empty") << "" << "";
    // U+10428 takes two UTF-16 units and its capital is U+10400. Raising the first QChar alone
    // would leave it unchanged, so the code must work on whole code points.
    QTest::newRow("letter outside the basic plane") << "\U00010428x" << "\U00010400x";
}

void TestPlanningRecords::statusLabel()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QCOMPARE(StoryStatus::labelFor(status), label);
}

void TestPlanningRecords::statusOrder()
{
    QStringList raw;
    for (const StoryStatus status : StoryStatus::allCases())
        raw.append(status.rawValue());
    // The order of allCases() is fixed here, so moving or adding a member has to be reflected in
    // this list.
    QCOMPARE(raw, (QStringList{"ready", "in_progress", "blocked", "in_review", "done"}));
}

void TestPlanningRecords::sprintReads_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");

    QTest::newRow("complete") << QByteArray(R"({"number":3,"name":"S3","goal":"g","start":"2025-03-03",
        "end":"2025-03-14","state":"closed","committed":13,"completed":8,"carried":5})") << true;
    // Start and end must be present but may be empty; the dates are not checked as dates.
    QTest::newRow("no goal, no figures") << QByteArray(R"({"number":1,"name":"S1","start":"","end":"",
        "state":"planned"})") << true;
    QTest::newRow("null goal") << QByteArray(R"({"number":1,"name":"S1","goal":null,"start":"","end":"",
        "state":"planned"})") << true;
    QTest::newRow("unknown key ignored") << QByteArray(R"({"number":1,"name":"S1","start":"","end":"",
        "state":"planned","colour":"red"})") << true;
    QTest::newRow("missing end") << QByteArray(R"({"number":1,"name":"S1","start":"","state":"planned"})")
                                 << false;
    QTest::newRow("number as text") << QByteArray(R"({"number":"1","name":"S1","start":"","end":"",
        "state":"planned"})") << false;
    // Whole numbers are required: 1.5 refuses the record instead of being rounded.
    QTest::newRow("fractional number") << QByteArray(R"({"number":1.5,"name":"S1","start":"","end":"",
        "state":"planned"})") << false;
    // An optional goal may be null or absent, but a number in its place is an error, not a missing
    // goal.
    QTest::newRow("goal of wrong type") << QByteArray(R"({"number":1,"name":"S1","goal":7,"start":"","end":"",
        "state":"planned"})") << false;
    QTest::newRow("snake case is not read") << QByteArray(R"({"number":1,"name":"S1","start":"","end":"",
        "state":"closed","completed_points":3})") << true;
}

void TestPlanningRecords::sprintReads()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    const std::optional<SprintRecord> record = Json::tryDecode<SprintRecord>(QJsonDocument::fromJson(json).object());
    QCOMPARE(record.has_value(), reads);
    // Looks for the goal in the source bytes, spelled without spaces. A new readable row with
    // another goal would be expected to have none, so it would need this condition widened.
    if (record && !json.contains("\"goal\":\"g\""))
        QCOMPARE(record->goal, std::nullopt);
}

void TestPlanningRecords::sprintWritesOnlyValues()
{
    // The fields left out keep their defaults, and designated initializers must follow the order
    // in which the struct declares them.
    const SprintRecord sprint{.number = 2, .name = "S2", .start = "2025-03-03", .end = "2025-03-14",
                              .state = "planned"};
    QCOMPARE(keys(sprint.toJson()), (QStringList{"end", "name", "number", "start", "state"}));
}

void TestPlanningRecords::sprintRoundTrip()
{
    // 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992. The empty goal
    // and the zero are set values that must survive, and neither the unusual state nor the
    // negative figure is refused.
    const SprintRecord sprint{.number = 9007199254740993, .name = "S", .goal = "", .start = "a", .end = "b",
                              .state = "odd", .committed = 0, .completed = -2, .carried = 5};
    const QJsonObject written = sprint.toJson();
    // Nine keys means that each field was written; skipping empty or zero values would give fewer.
    QCOMPARE(keys(written).size(), 9);
    // The object goes through JSON text because comparing it in memory would not show a number
    // losing digits when printed and parsed.
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(written).toJson()).object();
    QCOMPARE(SprintRecord::fromJson(reread), sprint);
}

void TestPlanningRecords::activeSprintReads_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("reads");

    QTest::newRow("started today") << QByteArray(R"({"number":2,"name":"S2","days":["Mar 3","Mar 4"],
        "today":0,"doneBefore":[]})") << true;
    // Two shares stand beside a single day and today is 0, and still the record reads: decoding
    // does not compare the lengths of the lists.
    QTest::newRow("with shares and days") << QByteArray(R"({"number":2,"name":"S2","days":["Mar 3"],
        "today":0,"doneBefore":[0,0.25],"start":"2025-03-03","end":null})") << true;
    QTest::newRow("missing doneBefore") << QByteArray(R"({"number":2,"name":"S2","days":[],"today":0})")
                                        << false;
    // List elements are checked one by one, so a single share given as text refuses the record.
    QTest::newRow("share as text") << QByteArray(R"({"number":2,"name":"S2","days":[],"today":0,
        "doneBefore":["0.5"]})") << false;
    QTest::newRow("day label not text") << QByteArray(R"({"number":2,"name":"S2","days":[3],"today":0,
        "doneBefore":[]})") << false;
    QTest::newRow("not an object") << QByteArray(R"([1])") << false;
}

void TestPlanningRecords::activeSprintReads()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, reads);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Calling object() on a list document gives an empty object. The list must be passed as it is,
    // or the last row would test missing keys instead of a value of the wrong type.
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    QCOMPARE(Json::tryDecode<ActiveSprint>(value).has_value(), reads);
}

void TestPlanningRecords::activeSprintRoundTrip()
{
    const ActiveSprint minimal{.number = 1, .name = "S1", .days = {"Mar 3"}, .today = 0, .doneBefore = {}};
    // An empty doneBefore is still written because reading requires the key; the unset start and
    // end are left out.
    QCOMPARE(keys(minimal.toJson()), (QStringList{"days", "doneBefore", "name", "number", "today"}));
    QCOMPARE(ActiveSprint::fromJson(minimal.toJson()), minimal);

    const ActiveSprint full{.number = 1, .name = "S1", .days = {"Mar 3", "Mar 4"}, .today = 1,
                            .doneBefore = {0.5}, .start = "2025-03-03", .end = "2025-03-04"};
    // The second sprint sets the optional dates too, and 0.5 has an exact binary form, so strict
    // equality is fair.
    QCOMPARE(ActiveSprint::fromJson(full.toJson()), full);
}

void TestPlanningRecords::releaseReadsAndWrites()
{
    const ReleaseRecord minimal = ReleaseRecord::fromJson(object(R"({"name":"Beta","state":"planned","date":null})"));
    // The null date must equal a date that was never set, or the comparison with the shorter
    // initializer would fail.
    QCOMPARE(minimal, (ReleaseRecord{.name = "Beta", .state = "planned"}));
    QCOMPARE(keys(minimal.toJson()), (QStringList{"name", "state"}));

    const ReleaseRecord full{.name = "1.0", .date = "2025-06-01", .state = "released", .note = "Launch"};
    // Sets each optional field, so a key spelled differently in toJson and fromJson would show up
    // here.
    QCOMPARE(ReleaseRecord::fromJson(full.toJson()), full);

    // State has no default: a release with only a name is refused.
    QVERIFY(!Json::tryDecode<ReleaseRecord>(object(R"({"name":"Beta"})")));
    // A note of the wrong type refuses the release even though the note is optional.
    QVERIFY(!Json::tryDecode<ReleaseRecord>(object(R"({"name":"Beta","state":"planned","note":1})")));
}

QTEST_GUILESS_MAIN(TestPlanningRecords)
#include "tst_planning_records.moc"
