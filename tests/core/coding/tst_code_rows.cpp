/*
 * Checks how database rows for coding sessions and settings become typed values and back, and the
 * small texts derived from them. The tables start from one complete row and change a single key
 * each time, so a failing row points at the field whose rule broke. Decoding is strict about
 * required keys and types, tolerant of unknown keys, and lets some fields be null. The rest covers
 * status words, durations and the words and limits of a box.
 */
#include "core/coding/code_rows.h"
#include "core/rows/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Has the 19 keys a session knows plus "extra", which decoding must ignore. The second step has no
// "at", to cover a step without a time.
QJsonObject sessionRow()
{
    return QJsonDocument::fromJson(R"({"id":"s1","project_id":"p1","file_id":"vd31","story_key":"VD-31",
        "title":"Tier editor","requested_by":"u1","branch":"vantoly/VD-31-tier-editor","repo":"acme/shop",
        "status":"working","steps":[{"t":"Queued","at":"2026-03-05T09:00:00+00:00"},{"t":"Reading"}],
        "question":null,"summary":null,"pr_url":null,"pr_number":null,"cap_credits":1500,"spent_credits":20,
        "error":null,"created_at":"2026-03-05T09:00:00+00:00","finished_at":null,"extra":1})")
        .object();
}

// Works on its own copy, so the caller's row stays as it was. Undefined removes the key and Null
// stores a JSON null, which lets the tables tell a missing key from an empty one.
QJsonObject with(QJsonObject row, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        row.remove(key);
    else
        row.insert(key, value);
    return row;
}

} // namespace

class TestCodeRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionDecoding_data();
    void sessionDecoding();
    void reEncodingIsTheInverse();
    void settingsDecoding_data();
    void settingsDecoding();
    void statusWords();
    void duration_data();
    void duration();
    void box_data();
    void box();
};

void TestCodeRows::sessionDecoding_data()
{
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("complete, extra key dropped") << sessionRow() << true;
    // The list of steps may be empty but must be there: neither a missing key nor null is read as
    // an empty list.
    QTest::newRow("steps missing") << with(sessionRow(), "steps", QJsonValue::Undefined) << false;
    QTest::newRow("steps null") << with(sessionRow(), "steps", QJsonValue::Null) << false;
    QTest::newRow("steps empty") << with(sessionRow(), "steps", QJsonArray()) << true;
    // An optional number may be absent, but a value that is there must be a whole number. Text or
    // 4.5 fails the whole row instead of being dropped.
    QTest::newRow("pr_number as text") << with(sessionRow(), "pr_number", "42") << false;
    QTest::newRow("pr_number absent") << with(sessionRow(), "pr_number", QJsonValue::Undefined) << true;
    QTest::newRow("pr_number fraction") << with(sessionRow(), "pr_number", 4.5) << false;
    QTest::newRow("cap_credits null") << with(sessionRow(), "cap_credits", QJsonValue::Null) << false;
    QTest::newRow("id numeric") << with(sessionRow(), "id", 7) << false;
    // One bad step is enough to reject the session.
    QTest::newRow("step without text") << with(sessionRow(), "steps", QJsonArray{QJsonObject{{"at", "x"}}}) << false;
}

void TestCodeRows::sessionDecoding()
{
    QFETCH(QJsonObject, row);
    QFETCH(bool, decodes);
    const std::optional<CodeSession> session = Json::tryDecode<CodeSession>(row);
    QCOMPARE(session.has_value(), decodes);
}

void TestCodeRows::reEncodingIsTheInverse()
{
    const CodeSession session = CodeSession::fromJson(sessionRow());
    QCOMPARE(session.steps.size(), 2);
    QCOMPARE(session.steps.at(1).at, std::nullopt);
    const QJsonObject row = session.toRow();
    // The 20 keys of sessionRow() less "extra". Fields without a value still count, as they are
    // written as null.
    QCOMPARE(row.size(), 19);
    QVERIFY(row.value("question").isNull());
    QVERIFY(row.value("pr_number").isNull());
    // Steps differ from the columns here: a step without a time leaves the key out instead of
    // writing null.
    QVERIFY(!row.value("steps").toArray().at(1).toObject().contains("at"));
    QCOMPARE(CodeSession::fromJson(row), session);

    CodeSession numbered = session;
    numbered.prNumber = 42;
    QCOMPARE(numbered.toRow().value("pr_number"), QJsonValue(42));
}

void TestCodeRows::settingsDecoding_data()
{
    const QJsonObject row{{"project_id", "p1"}, {"enabled", true}, {"connector_id", QJsonValue::Null}, {"repo", "acme/shop"},
                          {"box_size", "small"}, {"box_seen_at", QJsonValue::Null}, {"updated_at", "2026-03-05T09:00:00+00:00"}};
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("complete") << row << true;
    // A missing switch isn't taken as off, and the text "true" isn't taken as on; both reject the
    // row.
    QTest::newRow("enabled missing") << with(row, "enabled", QJsonValue::Undefined) << false;
    QTest::newRow("enabled as text") << with(row, "enabled", "true") << false;
    QTest::newRow("updated_at null") << with(row, "updated_at", QJsonValue::Null) << false;
    QTest::newRow("repo null") << with(row, "repo", QJsonValue::Null) << true;
}

void TestCodeRows::settingsDecoding()
{
    QFETCH(QJsonObject, row);
    QFETCH(bool, decodes);
    QCOMPARE(Json::tryDecode<CodeSettings>(row).has_value(), decodes);
}

void TestCodeRows::statusWords()
{
    QCOMPARE(CodeSession::statusLabel("pr_open"), "Draft PR open");
    QCOMPARE(CodeSession::statusLabel("queued"), "Waiting for a slot");
    // An unknown status is shown as its raw word and, as the list below checks, doesn't count as
    // live.
    QCOMPARE(CodeSession::statusLabel("rebasing"), "rebasing");
    for (const char *live : {"queued", "starting", "preparing", "working", "asking", "pushing"})
        QVERIFY2(CodeSession::isLive(live), live);
    for (const char *finished : {"pr_open", "failed", "stopped", "merged", "closed", "rebasing"})
        QVERIFY2(!CodeSession::isLive(finished), finished);
}

// Minutes are rounded to the nearest, halves up: 89 s is 1.48 and gives 1, 90 s is 1.5 and gives
// 2. A negative span gives 0, and from an hour on the minutes are what is left over, so 61 min
// becomes 1 h 1 min.
void TestCodeRows::duration_data()
{
    QTest::addColumn<qint64>("secondsBefore");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<QString>("expected");
    QTest::newRow("29 s") << 29LL << QString() << "0 min";
    QTest::newRow("30 s rounds up") << 30LL << QString() << "1 min";
    QTest::newRow("89 s") << 89LL << QString() << "1 min";
    QTest::newRow("90 s") << 90LL << QString() << "2 min";
    QTest::newRow("in the future") << -300LL << QString() << "0 min";
    QTest::newRow("61 min") << 61 * 60LL << QString() << "1 h 1 min";
    QTest::newRow("120 min") << 120 * 60LL << QString() << "2 h 0 min";
    // The clock stands ten hours on, yet the end time wins: 09:00:00 to 09:45:00.5 is 45 min. The
    // fraction of a second has to be readable too.
    QTest::newRow("finished ignores now") << 10 * 3600LL << "2026-03-05T09:45:00.5+00:00" << "45 min";
    // An end that can't be read gives 0 min. It doesn't fall back to the clock, which would give
    // 10 min here.
    QTest::newRow("unreadable end") << 600LL << "soon" << "0 min";
}

void TestCodeRows::duration()
{
    QFETCH(qint64, secondsBefore);
    QFETCH(QString, finished);
    QFETCH(QString, expected);
    // The same instant as createdAt below, so secondsBefore is exactly the age of the session.
    const QDateTime created = QDateTime::fromString("2026-03-05T09:00:00Z", Qt::ISODate);
    CodeSession session = CodeSession::fromJson(sessionRow());
    session.createdAt = "2026-03-05T09:00:00+00:00";
    if (!finished.isEmpty())
        session.finishedAt = finished;
    QCOMPARE(session.duration(created.addSecs(secondsBefore)), expected);
}

// One table serves three functions, chosen by the first column, so the concurrency numbers are
// compared as text.
void TestCodeRows::box_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    QTest::newRow("label medium") << "label" << "medium" << "Medium";
    // Each word gets a capital and the rest of it is lowered, so LARGE becomes Large.
    QTest::newRow("label two words") << "label" << "extra LARGE box" << "Extra Large Box";
    QTest::newRow("no plan") << "concurrency" << QString() << "1";
    QTest::newRow("team") << "concurrency" << "team" << "2";
    QTest::newRow("internal") << "concurrency" << "internal" << "5";
    // An unknown plan gets the same single slot as no plan, just as an unknown host below gets the
    // default name.
    QTest::newRow("unknown plan") << "concurrency" << "gold" << "1";
    QTest::newRow("no host") << "host" << QString() << "GitHub";
    QTest::newRow("unknown host") << "host" << "bitbucket" << "GitHub";
    QTest::newRow("gitlab") << "host" << "gitlab" << "GitLab";
    QTest::newRow("azdo") << "host" << "azdo" << "Azure DevOps";
}

void TestCodeRows::box()
{
    QFETCH(QString, what);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    // A null string in the table stands for no value at all.
    const std::optional<QString> given = word.isNull() ? std::nullopt : std::optional(word);
    if (what == "label")
        QCOMPARE(CodeBox::label(word), expected);
    else if (what == "concurrency")
        QCOMPARE(QString::number(CodeBox::concurrency(given)), expected);
    else
        QCOMPARE(CodeBox::hostName(given), expected);
}

QTEST_GUILESS_MAIN(TestCodeRows)
#include "tst_code_rows.moc"
