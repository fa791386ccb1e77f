/*
 * Checks how loosely or strictly JSON from the files table turns into rows. Story data is lenient:
 * a value of the wrong type falls back to a default. File rows and versions are strict about their
 * required keys and refuse the row instead. Most tests are table-driven: a slot ending in _data
 * fills the table, and Qt Test then runs the slot of the same name once per row. The file and
 * version tests pass their text through decodeBothWays, which leaves an empty optional where
 * decoding is refused.
 */
#include "core/rows/file_rows.h"

#include "row_decoding.h"

#include <limits>

// The slots share no fields, so each one builds its own input and can run alone or in any order.
class TestFileRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storyNumber_data();
    void storyNumber();
    void storyMetaIsLenient();
    void storyMetaRoundTrip();
    void fileRow_data();
    void fileRow();
    void bodyString();
    void version_data();
    void version();
};

void TestFileRows::storyNumber_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("number");

    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // Values are JSON source, not plain text, so a text case carries its own quotes: "\"3\"" is
    // the JSON string "3", while "3" is the number. Numbers and texts follow different rules: the
    // number 2.5 rounds to 3, but the text "3.9" is cut to 3.
    const struct {
        const char *name, *value;
        qint64 number;
    } rows[] = {
        {"whole number", "3", 3},
        {"whole number written with fraction", "3.0", 3},
        {"half rounds away from zero", "2.5", 3},
        {"negative half rounds away from zero", "-2.5", -3},
        {"below half rounds down", "2.4", 2},
        {"text", "\"3\"", 3},
        {"text fraction is cut", "\"3.9\"", 3},
        {"negative text fraction is cut toward zero", "\"-2.7\"", -2},
        {"text with exponent", "\"1e2\"", 100},
        {"text with space before", "\" 3\"", 0},
        {"text with space after", "\"3 \"", 0},
        {"empty text", "\"\"", 0},
        {"word", "\"five\"", 0},
        {"infinity text", "\"inf\"", 0},
        {"true", "true", 0},
        {"list", "[]", 0},
        {"object", "{}", 0},
        {"null", "null", 0},
        {"huge number saturates", "1e300", max},
        {"huge negative number saturates", "-1e300", min},
        {"huge text saturates", "\"1e300\"", max},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromUtf8(row.value) << row.number;
}

void TestFileRows::storyNumber()
{
    QFETCH(QString, value);
    QFETCH(qint64, number);
    // The leading :: is needed because the test slot has the same name and would otherwise hide
    // the function under test.
    QCOMPARE(::storyNumber(json(value.toUtf8().constData())), number);
}

void TestFileRows::storyMetaIsLenient()
{
    // Each field here breaks its type in a different way. The numeric status becomes "ready", the
    // numeric owner an empty string, the numeric epic no value, and the null sprint 0. The text
    // "2.5" is cut to 2 points, not rounded to 3 as the number would be.
    const StoryMeta meta = StoryMeta::fromJson(json(R"({"key":"SHOP-1","status":5,"owner":7,"epic":12,
        "points":"2.5","sprint":null,"note":"waiting","release":null,"extra":true})"));
    QCOMPARE(meta.key, QStringLiteral("SHOP-1"));
    QCOMPARE(meta.status, QStringLiteral("ready"));
    QCOMPARE(meta.owner, QString());
    QCOMPARE(meta.epic, std::nullopt);
    QCOMPARE(meta.points, 2);
    QCOMPARE(meta.sprint, 0);
    QCOMPARE(meta.note, QStringLiteral("waiting"));
    QCOMPARE(meta.release, std::nullopt);

    QCOMPARE(StoryMeta::fromJson(QJsonObject()), StoryMeta());
    // Leniency ends at the outer value: an empty object gives the defaults, but a bare string
    // throws.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, StoryMeta::fromJson(json("\"SHOP-1\"")));
}

void TestFileRows::storyMetaRoundTrip()
{
    StoryMeta meta;
    meta.key = QStringLiteral("SHOP-7");
    // Unset optional fields such as release and note must leave no key behind, while the plain
    // fields are written even at their defaults. The expected list is alphabetical because
    // QJsonObject returns its keys sorted.
    QCOMPARE(meta.toJson().keys(), (QStringList{"key", "owner", "points", "sprint", "status"}));
    QCOMPARE(StoryMeta::fromJson(meta.toJson()), meta);

    meta.type = QStringLiteral("epic");
    // Assigning QString() sets the optional to an empty text, which differs from leaving it unset:
    // the key is written and must read back as set.
    meta.release = QString();
    QCOMPARE(meta.toJson().value(QLatin1String("release")), QJsonValue(QString()));
    QCOMPARE(StoryMeta::fromJson(meta.toJson()), meta);
}

void TestFileRows::fileRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("decodes");

    QTest::newRow("minimal, at the root") << R"({"id":"f1","name":"a.md","type":"file"})" << true;
    QTest::newRow("nulls like absent") << R"({"id":"f1","name":"a.md","type":"file","parent_id":null,"kind":null,"body":null})" << true;
    QTest::newRow("story that is text is dropped") << R"({"id":"f1","name":"a.md","type":"file","story":"x"})" << true;
    QTest::newRow("feeds of numbers read as none") << R"({"id":"f1","name":"a.md","type":"file","feeds":[1,2]})" << true;
    QTest::newRow("no name") << R"({"id":"f1","type":"file"})" << false;
    // Null counts as absent for an optional key, but a present value of another type refuses the
    // whole row. Story and feeds are the exceptions, as the rows above show.
    QTest::newRow("kind that is a number") << R"({"id":"f1","name":"a.md","type":"file","kind":3})" << false;
    QTest::newRow("parent that is a number") << R"({"id":"f1","name":"a.md","type":"file","parent_id":3})" << false;
    QTest::newRow("not an object") << R"(["f1"])" << false;
}

void TestFileRows::fileRow()
{
    QFETCH(QString, row);
    QFETCH(bool, decodes);
    std::optional<FileRow> file;
    decodeBothWays<FileRow>(row.toUtf8(), file);
    // A failed check inside a helper returns from the helper alone, so without this test the slot
    // would go on with a result that is already known to be wrong.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(file.has_value(), decodes);
    // These checks serve each row marked true, so such a row needs the id f1 and must yield no
    // parent, story or feeds.
    if (decodes) {
        QCOMPARE(file->id, QStringLiteral("f1"));
        QCOMPARE(file->parentId, std::nullopt);
        QCOMPARE(file->story, std::nullopt);
        QVERIFY(file->feeds.isEmpty());
    }
}

void TestFileRows::bodyString()
{
    std::optional<FileRow> decoded;
    decodeBothWays<FileRow>(R"({"id":"f","name":"n","type":"file",
        "body":{"blobKey":"p/blob-1/a.png","text":3},"feeds":["x"],"story":{"key":"S-1","points":"3"}})", decoded);
    QVERIFY(decoded);
    const FileRow &file = *decoded;
    QCOMPARE(file.story->points, 3);
    QCOMPARE(file.bodyString(QStringLiteral("blobKey")), QStringLiteral("p/blob-1/a.png"));
    // The body holds the number 3 under this key. It is not converted to "3"; a value that is not
    // text reads like a missing key.
    QCOMPARE(file.bodyString(QStringLiteral("text")), std::nullopt);
    QCOMPARE(file.bodyString(QStringLiteral("absent")), std::nullopt);
    QCOMPARE(file.feeds, QStringList{"x"});

    // A list is accepted as a body when the row is decoded. Looking up a key in it then finds
    // nothing, even though the list contains that word.
    const FileRow listBody = FileRow::fromJson(json(R"({"id":"f","name":"n","type":"file","body":["blobKey"]})"));
    QCOMPARE(listBody.bodyString(QStringLiteral("blobKey")), std::nullopt);
}

void TestFileRows::version_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("decodes");

    QTest::newRow("texts default to empty") << R"({"file_id":"f","v":2,"status":"draft"})" << true;
    QTest::newRow("no v") << R"({"file_id":"f","status":"draft"})" << false;
    QTest::newRow("v as text") << R"({"file_id":"f","v":"2","status":"draft"})" << false;
    // Unlike story points, a version number is neither rounded nor read from text: 2.5 and "2"
    // both refuse the row.
    QTest::newRow("v with fraction") << R"({"file_id":"f","v":2.5,"status":"draft"})" << false;
    QTest::newRow("no status") << R"({"file_id":"f","v":2})" << false;
}

void TestFileRows::version()
{
    QFETCH(QString, row);
    QFETCH(bool, decodes);
    std::optional<Version> version;
    decodeBothWays<Version>(row.toUtf8(), version);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(version.has_value(), decodes);
    if (decodes) {
        QCOMPARE(version->v, 2);
        QVERIFY(version->isDraft());
        QCOMPARE(version->content, QString());
        QCOMPARE(version->builtFrom, std::nullopt);
    }
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFileRows)
#include "tst_file_rows.moc"
