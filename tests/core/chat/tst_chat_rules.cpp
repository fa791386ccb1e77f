/*
 * Checks the rules behind the chat: how uploads and their targets are stored, where a file may be
 * filed, how a reply is grouped into steps and text, when a reply still counts as working, what
 * the composer shows and sends, and how a draft is labelled. The rules get their inputs as
 * arguments, so the tests need no running chat. The placement tests share the small folder tree
 * built by tree(), and the timing tests share one fixed moment instead of the clock. Most tests
 * pair a _data slot that fills a table with a slot of the same name that runs once per row.
 */
#include "core/chat/chat_upload.h"
#include "core/chat/composer_rules.h"
#include "core/chat/draft_status.h"
#include "core/chat/reply_rules.h"
#include "core/chat/upload_places.h"
#include "core/rows/json_fields.h"

#include <QJsonDocument>
#include <QTest>

using Group = ReplyRules::Group;
using OptionalFrame = std::optional<LiveFrame>;
using OptionalTarget = std::optional<UploadTarget>;
using Files = UploadPlaces::Files;

// Table columns are stored through Qt's meta-type system, and this makes the type known to it. The
// macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(Group)
Q_DECLARE_METATYPE(UploadTarget)

namespace {

// The ages in the timing rows are counted from this moment: 09:29:00 is 60 s old and 09:15:00
// exactly 900 s. It is in UTC to match the "Z" in the row times; local time would shift the ages
// by the machine's offset.
const QDateTime now = QDateTime(QDate(2025, 1, 31), QTime(9, 30), Qt::UTC);

// Leaves the words empty, as text() leaves the lines empty, so a comparison fails if a group
// carries both.
Group steps(const QStringList &lines)
{
    return {Group::Kind::steps, lines, {}};
}

Group text(const QString &words)
{
    return {Group::Kind::text, {}, words};
}

QList<ReplyBlock> blocks(const QList<std::pair<QString, QString>> &pairs)
{
    QList<ReplyBlock> result;
    for (const auto &[k, t] : pairs)
        result.append({k, t});
    return result;
}

// The id matches the live frame used in the grouping rows. Blocks, steps and text stay at their
// defaults, so a row that sets none of them stands for a reply without content.
ChatMessage reply(bool streaming, const QString &at)
{
    ChatMessage message;
    message.id = "m-1";
    message.role = "assistant";
    message.streaming = streaming;
    message.at = at;
    return message;
}

// An empty parent puts the row at the top level.
FileRow row(const QString &id, const std::optional<QString> &parent, const QString &name, bool folder = true)
{
    FileRow file;
    file.id = id;
    file.parentId = parent;
    file.name = name;
    file.type = folder ? "folder" : "file";
    return file;
}

//! research/, research/interviews/, research/changes/, notes/, Design/, docs/, a file
//! plan.md in docs/ and a top-level file "calls".
Files tree()
{
    // Keyed by id, so the order of insertion does not matter. The ids "D" and "d" are two
    // different folders, and "calls" is a file at the top level, there to show that a file's name
    // does not count as a folder.
    Files files;
    for (const FileRow &file : {row("r", {}, "research"), row("i", "r", "interviews"), row("c", "r", "changes"),
                                row("n", {}, "notes"), row("D", {}, "Design"), row("d", {}, "docs"),
                                row("p", "d", "plan.md", false), row("calls", {}, "calls", false)})
        files.insert(file.id, file);
    return files;
}

} // namespace

class TestChatRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void targetCodec_data();
    void targetCodec();
    void uploadCodec_data();
    void uploadCodec();
    void uploadRoundTrip();
    void sizeLabel_data();
    void sizeLabel();

    void folderPaths_data();
    void folderPaths();
    void targets_data();
    void targets();
    void labelsAndHints_data();
    void labelsAndHints();
    void cardOptionsAddThePickedTarget();
    void foldersSortByPathInCodePointOrder();
    void filedLocation();

    void groups_data();
    void groups();
    void working_data();
    void working();
    void busyLooksAtEveryMessage();
    void nextDeadline_data();
    void nextDeadline();

    void shortName_data();
    void shortName();
    void joinTranscript_data();
    void joinTranscript();
    void canSend_data();
    void canSend();

    void draftStatus_data();
    void draftStatus();
};

// A missing key and a null one mean the same, and both lead to the project's top level. A value of
// the wrong type makes the whole target unreadable instead of falling back to the top level.
void TestChatRules::targetCodec_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<OptionalTarget>("expected");

    QTest::newRow("folderId null") << QByteArray(R"({"folderId":null})") << OptionalTarget(UploadTarget::root());
    QTest::newRow("empty object") << QByteArray("{}") << OptionalTarget(UploadTarget::root());
    QTest::newRow("id and an extra key") << QByteArray(R"({"folderId":"f1","x":1})") << OptionalTarget(UploadTarget::folder("f1"));
    // When both keys are present, newFolder wins and the id is dropped.
    QTest::newRow("both keys") << QByteArray(R"({"newFolder":"notes","folderId":"f1"})")
                               << OptionalTarget(UploadTarget::newFolder("notes"));
    QTest::newRow("newFolder null") << QByteArray(R"({"newFolder":null})") << OptionalTarget(UploadTarget::root());
    QTest::newRow("folderId a number") << QByteArray(R"({"folderId":3})") << OptionalTarget();
    QTest::newRow("newFolder a list") << QByteArray(R"({"newFolder":[]})") << OptionalTarget();
}

void TestChatRules::targetCodec()
{
    QFETCH(QByteArray, stored);
    QFETCH(OptionalTarget, expected);
    // The stored bytes of a row must be valid JSON. Text that does not parse yields an empty
    // object, which reads as the top level and not as a failure.
    const OptionalTarget decoded = Json::tryDecode<UploadTarget>(QJsonDocument::fromJson(stored).object());
    QCOMPARE(decoded, expected);
    // Compares values and not bytes, since the written form may differ from the stored one: "{}"
    // reads as the top level, which is written with a null folderId.
    if (decoded)
        QCOMPARE(UploadTarget::fromJson(decoded->toJson()), *decoded);
}

void TestChatRules::uploadCodec_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("reads");

    // Has no braces, so each row can add its own tail before closing the object.
    const QByteArray base = R"("id":"up-1","name":"a.txt","size":3,"mime":"text/plain","status":"ask")";
    QTest::newRow("required keys only") << "{" + base + R"(,"options":[]})" << true;
    // The options key is required even though its list may be empty.
    QTest::newRow("no options") << "{" + base + "}" << false;
    QTest::newRow("size as text") << QByteArray(R"({"id":"up-1","name":"a","size":"3","mime":"m","status":"ask","options":[]})")
                                  << false;
    QTest::newRow("nulls for optionals") << "{" + base + R"(,"options":[],"summary":null,"picked":null,"auto":null})" << true;
    QTest::newRow("auto as text") << "{" + base + R"(,"options":[],"auto":"yes"})" << false;
    // One bad option, here with a number as folder id, rejects the whole upload; it is not left
    // out of the list.
    QTest::newRow("an unreadable option") << "{" + base + R"(,"options":[{"folderId":1}]})" << false;
}

void TestChatRules::uploadCodec()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, reads);
    const std::optional<ChatUpload> upload = Json::tryDecode<ChatUpload>(QJsonDocument::fromJson(stored).object());
    QCOMPARE(upload.has_value(), reads);
    if (upload) {
        // Missing keys and nulls must end up the same, so this holds for both rows that can be
        // read.
        QVERIFY(!upload->summary && !upload->suggestion && !upload->picked && !upload->automatic && !upload->nodeId);
        QVERIFY(upload->options.isEmpty());
    }
}

void TestChatRules::uploadRoundTrip()
{
    ChatUpload upload;
    upload.id = "up-1";
    upload.name = "notes.md";
    upload.size = 1536;
    upload.mime = "text/markdown";
    upload.status = "filed";
    upload.options = {UploadTarget::root(), UploadTarget::newFolder("notes")};
    upload.picked = UploadTarget::root();
    upload.automatic = true;
    upload.nodeId = "n-1";

    const QJsonObject object = upload.toJson();
    // Picking the top level is written as an object with a null folderId. That keeps it apart from
    // having picked nothing, which writes no key at all.
    QCOMPARE(object.value("picked").toObject(), QJsonObject({{"folderId", QJsonValue::Null}}));
    QCOMPARE(object.value("auto"), QJsonValue(true));
    // Unset fields are left out, not written as null.
    QVERIFY(!object.contains("summary"));
    QVERIFY(!object.contains("suggestion"));
    QVERIFY(!object.contains("blobKey"));
    QCOMPARE(ChatUpload::fromJson(object), upload);
}

// Sizes are rounded to whole KB but never below 1: 511 bytes would round to 0, 1535 / 1024 is
// 1.499 and gives 1, and 1536 / 1024 is 1.5 and gives 2. From 1,048,576 bytes on, the label uses
// MB with one decimal.
void TestChatRules::sizeLabel_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("label");

    QTest::newRow("0") << qint64(0) << "1 KB";
    QTest::newRow("511") << qint64(511) << "1 KB";
    QTest::newRow("1,535") << qint64(1535) << "1 KB";
    QTest::newRow("1,536") << qint64(1536) << "2 KB";
    // The unit is chosen from the byte count before rounding, so this shows 1024 KB and not 1.0
    // MB.
    QTest::newRow("1,048,575") << qint64(1048575) << "1024 KB";
    QTest::newRow("1,048,576") << qint64(1048576) << "1.0 MB";
    QTest::newRow("1,572,864") << qint64(1572864) << "1.5 MB";
    QTest::newRow("10,485,760") << qint64(10485760) << "10.0 MB";
}

void TestChatRules::sizeLabel()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, label);
    ChatUpload upload;
    upload.size = bytes;
    QCOMPARE(upload.sizeLabel(), label);
}

void TestChatRules::folderPaths_data()
{
    QTest::addColumn<QString>("path");
    // The two layers of optional mean different things. An empty outer one says there is no such
    // folder; a filled outer one with an empty inner one says the top level, which has no id.
    QTest::addColumn<std::optional<std::optional<QString>>>("found");

    using Found = std::optional<std::optional<QString>>;
    QTest::newRow("empty") << "" << Found(std::optional<QString>());
    QTest::newRow("slashes only") << "//" << Found(std::optional<QString>());
    QTest::newRow("top level") << "/research/" << Found(std::optional<QString>("r"));
    QTest::newRow("nested") << "research/interviews" << Found(std::optional<QString>("i"));
    QTest::newRow("letter case counts") << "Research" << Found();
    // The path exists, but its last part is a file, so no folder is found.
    QTest::newRow("a file") << "docs/plan.md" << Found();
    QTest::newRow("missing") << "a/b" << Found();
}

void TestChatRules::folderPaths()
{
    QFETCH(QString, path);
    QFETCH(std::optional<std::optional<QString>>, found);
    QCOMPARE(UploadPlaces::folderId(tree(), path), found);
    // Goes back from the id to the path, which is written without a leading slash and with a
    // trailing one. The expected value fits two row shapes: "/research/" loses its first
    // character, and "research/interviews" gains a slash. A found path with a slash at one end
    // alone would need another conversion.
    if (found && *found)
        QCOMPARE(UploadPlaces::folderPath(tree(), **found), path.endsWith(u'/') ? path.mid(1) : path + u'/');
}

// The flag has three states: unset lets the tree decide, true asks for a new folder, and false is
// tried here with the top level.
void TestChatRules::targets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<bool>>("isNew");
    QTest::addColumn<UploadTarget>("target");

    QTest::newRow("empty") << "" << std::optional<bool>() << UploadTarget::root();
    QTest::newRow("slash, not new") << "/" << std::optional<bool>(false) << UploadTarget::root();
    // Nothing is left of the path once the slashes are gone, so the new folder gets the fallback
    // name "uploads".
    QTest::newRow("slashes, new") << "//" << std::optional<bool>(true) << UploadTarget::newFolder("uploads");
    QTest::newRow("existing") << "/research/" << std::optional<bool>() << UploadTarget::folder("r");
    // An explicit true wins over the tree: the target is a new folder by name, although "research"
    // exists.
    QTest::newRow("existing named new") << "research/" << std::optional<bool>(true) << UploadTarget::newFolder("research");
    QTest::newRow("nested, new") << "research/interviews/" << std::optional<bool>(true)
                                 << UploadTarget::newFolder("interviews");
    // Without the flag, a path that is not found becomes a new folder. Just the last part is kept,
    // so "research/b" gives "b" and the parent is dropped.
    QTest::newRow("missing nested") << "research/b" << std::optional<bool>() << UploadTarget::newFolder("b");
}

void TestChatRules::targets()
{
    QFETCH(QString, path);
    QFETCH(std::optional<bool>, isNew);
    QFETCH(UploadTarget, target);
    QCOMPARE(UploadPlaces::target(tree(), path, isNew), target);
}

void TestChatRules::labelsAndHints_data()
{
    QTest::addColumn<UploadTarget>("target");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("hint");

    QTest::newRow("top level") << UploadTarget::root() << "/" << "the project's top level";
    // An id that is no longer in the tree is shown as the top level and does not fail.
    QTest::newRow("deleted folder") << UploadTarget::folder("gone") << "/" << "the project's top level";
    QTest::newRow("research first") << UploadTarget::folder("c") << "research/changes/" << "with the other research";
    QTest::newRow("design") << UploadTarget::folder("D") << "Design/" << "existing folder";
    QTest::newRow("other") << UploadTarget::folder("d") << "docs/" << "existing folder";
    // The label keeps the name as typed, trailing space included, while the hint still finds
    // "notes": the lookup for the hint ignores letter case and outer spaces.
    QTest::newRow("new, existing top folder") << UploadTarget::newFolder("Notes ") << "Notes /" << "existing folder";
    // For a new folder the hint looks at top-level folders. "interviews" exists, but inside
    // research, so it is still called new; the file "calls" in the next row does not count either.
    QTest::newRow("new, nested only") << UploadTarget::newFolder("interviews") << "interviews/" << "new folder";
    QTest::newRow("new, a top-level file") << UploadTarget::newFolder("calls") << "calls/" << "new folder";
}

void TestChatRules::labelsAndHints()
{
    QFETCH(UploadTarget, target);
    QFETCH(QString, label);
    QFETCH(QString, hint);
    QCOMPARE(UploadPlaces::label(tree(), target), label);
    QCOMPARE(UploadPlaces::hint(tree(), target), hint);
}

void TestChatRules::cardOptionsAddThePickedTarget()
{
    ChatUpload upload;
    upload.options = {UploadTarget::folder("r"), UploadTarget::root()};
    // A folder target without an id equals the top level, which is already among the options, so
    // it must not be added a second time.
    upload.picked = UploadTarget::folder(std::nullopt);
    QCOMPARE(UploadPlaces::cardOptions(upload), upload.options);
    // A pick that is not among the options goes at the end, leaving the offered order unchanged.
    upload.picked = UploadTarget::folder("d");
    QCOMPARE(UploadPlaces::cardOptions(upload), upload.options + QList{UploadTarget::folder("d")});
    upload.options.clear();
    upload.picked.reset();
    QVERIFY(UploadPlaces::cardOptions(upload).isEmpty());
}

void TestChatRules::foldersSortByPathInCodePointOrder()
{
    // Plain code point order puts capitals first, so "Design/" comes before "docs/". A parent's
    // path is a prefix of its children's paths and therefore sorts ahead of them.
    QStringList paths;
    for (const auto &[id, path] : UploadPlaces::folders(tree()))
        paths.append(path);
    QCOMPARE(paths, QStringList({"Design/", "docs/", "notes/", "research/", "research/changes/", "research/interviews/"}));
}

// The location is the folder that holds the filed node, not the node's own path: "plan.md" gives
// "docs/". An upload without a node, or whose node is gone from the tree, has no location, which
// differs from "/" for a file at the top level.
void TestChatRules::filedLocation()
{
    ChatUpload upload;
    QCOMPARE(UploadPlaces::filedLocation(tree(), upload), std::nullopt);
    upload.nodeId = "p";
    QCOMPARE(UploadPlaces::filedLocation(tree(), upload), QString("docs/"));
    upload.nodeId = "calls";
    QCOMPARE(UploadPlaces::filedLocation(tree(), upload), QString("/"));
    upload.nodeId = "gone";
    QCOMPARE(UploadPlaces::filedLocation(tree(), upload), std::nullopt);
}

// The rows reuse the same message and frame and change them in between. Each row copies the values
// when it is added, so moving a row changes what it tests.
void TestChatRules::groups_data()
{
    QTest::addColumn<ChatMessage>("message");
    QTest::addColumn<OptionalFrame>("live");
    QTest::addColumn<QList<Group>>("groups");

    ChatMessage stored = reply(false, "2025-01-31T09:29:00.000Z");
    // The text between the steps is only white space and is dropped, so the steps around it join
    // into one group.
    stored.blocks = blocks({{"step", "Read"}, {"text", "  \n"}, {"step", "Wrote"}});
    QTest::newRow("step, blank, step") << stored << OptionalFrame() << QList{steps({"Read", "Wrote"})};

    // Real text is trimmed and splits the steps into two groups.
    stored.blocks = blocks({{"step", "Read"}, {"text", " Found it. "}, {"step", "Wrote"}});
    QTest::newRow("step, text, step") << stored << OptionalFrame()
                                      << QList{steps({"Read"}), text("Found it."), steps({"Wrote"})};

    stored.blocks = blocks({{"note", "Any kind is text"}});
    QTest::newRow("other kinds are text") << stored << OptionalFrame() << QList{text("Any kind is text")};

    // For a stored message an empty block list counts as none, and the groups come from steps and
    // text, in that order.
    stored.blocks = QList<ReplyBlock>();
    stored.steps = QStringList{"Looked"};
    stored.text = "Done.";
    QTest::newRow("empty blocks fall back") << stored << OptionalFrame() << QList{steps({"Looked"}), text("Done.")};

    LiveFrame frame;
    frame.id = "m-1";
    frame.text = "Partial";
    // A list that is set but empty; assigning {} would leave the optional unset. In a live frame
    // this is final: no groups result, although both the frame and the stored row have text.
    frame.blocks = QList<ReplyBlock>();
    ChatMessage streaming = reply(true, "2025-01-31T09:29:00.000Z");
    streaming.text = "Stored";
    QTest::newRow("live frame, empty blocks") << streaming << OptionalFrame(frame) << QList<Group>();

    // With the blocks unset, the frame's own steps and text are used, and the stored text is still
    // ignored.
    frame.blocks.reset();
    frame.steps = QStringList{"Step"};
    QTest::newRow("live frame, steps and text") << streaming << OptionalFrame(frame) << QList{steps({"Step"}), text("Partial")};
    // A row that no longer streams ignores the frame, so this reply without content gives no
    // groups despite the frame's step and text.
    QTest::newRow("final row beats the frame") << reply(false, "2025-01-31T09:29:00.000Z") << OptionalFrame(frame)
                                               << QList<Group>();
}

void TestChatRules::groups()
{
    QFETCH(ChatMessage, message);
    QFETCH(OptionalFrame, live);
    QFETCH(QList<Group>, groups);
    QCOMPARE(ReplyRules::groups(message, live), groups);
}

// A reply is working while its row streams, no frame reports it done, and it is less than 900 s
// old. The limit itself is outside: 09:15:01 is 899 s old and works, 09:15:00 does not. A time in
// the future counts as young, and an unreadable one as not working.
void TestChatRules::working_data()
{
    QTest::addColumn<ChatMessage>("message");
    QTest::addColumn<OptionalFrame>("live");
    QTest::addColumn<bool>("working");

    LiveFrame done;
    done.done = true;
    LiveFrame going;
    going.done = false;
    QTest::newRow("streaming, a minute old") << reply(true, "2025-01-31T09:29:00.000Z") << OptionalFrame() << true;
    QTest::newRow("frame not done") << reply(true, "2025-01-31T09:29:00.000Z") << OptionalFrame(going) << true;
    QTest::newRow("frame done") << reply(true, "2025-01-31T09:29:00.000Z") << OptionalFrame(done) << false;
    QTest::newRow("not streaming") << reply(false, "2025-01-31T09:29:00.000Z") << OptionalFrame() << false;
    QTest::newRow("899 s old") << reply(true, "2025-01-31T09:15:01.000Z") << OptionalFrame() << true;
    QTest::newRow("900 s old") << reply(true, "2025-01-31T09:15:00.000Z") << OptionalFrame() << false;
    QTest::newRow("in the future") << reply(true, "2025-02-01T00:00:00.000Z") << OptionalFrame() << true;
    QTest::newRow("unreadable time") << reply(true, "yesterday") << OptionalFrame() << false;
}

void TestChatRules::working()
{
    QFETCH(ChatMessage, message);
    QFETCH(OptionalFrame, live);
    QFETCH(bool, working);
    QCOMPARE(ReplyRules::working(message, live, now), working);
    // The busy check is given no live frames, so it can agree with the single-message result only
    // in rows without one. The finished reply in front makes sure that the check goes on to later
    // messages.
    if (!live)
        QCOMPARE(ReplyRules::busy({reply(false, "2025-01-31T09:29:00.000Z"), message}, now), working);
}

void TestChatRules::busyLooksAtEveryMessage()
{
    QVERIFY(!ReplyRules::busy({}, now));
    // The other way round: the streaming reply comes first and a finished one after it, so looking
    // at the last message alone would fail.
    QVERIFY(ReplyRules::busy({reply(true, "2025-01-31T09:29:00.000Z"), reply(false, "2025-01-31T09:29:30.000Z")}, now));
}

// The deadline is the moment at which the next streaming reply reaches 900 s. No streaming reply,
// or an unreadable time, means no deadline.
void TestChatRules::nextDeadline_data()
{
    QTest::addColumn<QList<ChatMessage>>("chat");
    QTest::addColumn<QString>("deadline");

    const ChatMessage minuteOld = reply(true, "2025-01-31T09:29:00.000Z");
    // Reaches the limit at 09:30:00.250, a quarter of a second after the fixed moment. Dropping
    // the milliseconds would put the deadline at that moment and not ahead of it.
    const ChatMessage almostOld = reply(true, "2025-01-31T09:15:00.250Z");
    QTest::newRow("none streams") << QList<ChatMessage>{reply(false, "2025-01-31T09:29:00.000Z")} << QString();
    QTest::newRow("the earliest of two") << QList<ChatMessage>{minuteOld, almostOld} << "2025-01-31T09:30:00.250Z";
    // The first reply's deadline is exactly now and is passed over, leaving the second one's 09:29
    // plus 15 minutes.
    QTest::newRow("one already past the limit") << QList<ChatMessage>{reply(true, "2025-01-31T09:15:00.000Z"), minuteOld}
                                                << "2025-01-31T09:44:00.000Z";
    QTest::newRow("in the future") << QList<ChatMessage>{reply(true, "2025-02-01T00:00:00.000Z")}
                                   << "2025-02-01T00:15:00.000Z";
    QTest::newRow("unreadable time") << QList<ChatMessage>{reply(true, "yesterday")} << QString();
}

void TestChatRules::nextDeadline()
{
    QFETCH(QList<ChatMessage>, chat);
    QFETCH(QString, deadline);
    const std::optional<QDateTime> next = ReplyRules::nextDeadline(chat, now);
    QCOMPARE(next.has_value(), !deadline.isEmpty());
    if (next)
        QCOMPARE(*next, QDateTime::fromString(deadline, Qt::ISODateWithMs));
}

void TestChatRules::shortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("28 characters") << "abcdefghijklmnopqrstuvwxyz12" << "abcdefghijklmnopqrstuvwxyz12";
    // Up to 28 characters stay whole. A longer name keeps its first 13 and last 13 around the
    // ellipsis, so here "nop" is cut out.
    QTest::newRow("29 characters") << "abcdefghijklmnopqrstuvwxyz123" << "abcdefghijklm…qrstuvwxyz123";
    // Each flag is one character of two code points, each accent one of two.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const QString e = QStringLiteral("e\u0301");
    // Counts visible characters and not QChars: 28 flags take 112 UTF-16 units and are still not
    // shortened. In the next row the cut must not part a letter from its accent.
    QTest::newRow("28 flags") << flag.repeated(28) << flag.repeated(28);
    QTest::newRow("29 accented") << e.repeated(29) << e.repeated(13) + u'…' + e.repeated(13);
}

void TestChatRules::shortName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(ComposerRules::shortName(name), shown);
}

// Spaces and tabs at the end of the draft give way to a single space before the transcript, and a
// blank draft adds no space in front.
void TestChatRules::joinTranscript_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QString>("joined");

    QTest::newRow("trailing spaces") << "Hello  \t" << "world" << "Hello world";
    QTest::newRow("empty draft") << "" << "world" << "world";
    QTest::newRow("blank draft") << " \t " << "world" << "world";
    // A line break at the end is kept, and the joining space follows it.
    QTest::newRow("line break stays") << "Hello\n" << "world" << "Hello\n world";
    QTest::newRow("empty transcript") << " Hello " << "" << "Hello";
}

void TestChatRules::joinTranscript()
{
    QFETCH(QString, draft);
    QFETCH(QString, transcript);
    QFETCH(QString, joined);
    QCOMPARE(ComposerRules::joinTranscript(draft, transcript), joined);
}

void TestChatRules::canSend_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("nothing") << "" << false << false << false;
    QTest::newRow("white space only") << " \n\t" << false << false << false;
    QTest::newRow("text") << "Hi" << false << false << true;
    QTest::newRow("text while busy") << "Hi" << false << true << false;
    // While a reply is running, typed text blocks sending even if files are waiting; the files can
    // go when the draft is blank, as in the next row.
    QTest::newRow("text and files while busy") << "Hi" << true << true << false;
    QTest::newRow("files while busy") << "  " << true << true << true;
}

void TestChatRules::canSend()
{
    QFETCH(QString, draft);
    QFETCH(bool, pending);
    QFETCH(bool, busy);
    QFETCH(bool, enabled);
    QCOMPARE(ComposerRules::canSend(draft, pending, busy), enabled);
}

// A missing file decides first, whatever the other columns say. A draft then shows whom it waits
// for, chosen by the document's role: a brief waits for the PO and an architecture document for
// the tech lead. Once approved, the label follows the kind of the draft.
void TestChatRules::draftStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("latestStatus");
    QTest::addColumn<QString>("docRole");
    QTest::addColumn<bool>("withProfiles");
    QTest::addColumn<QString>("status");

    QTest::newRow("gone") << "copy" << false << "draft" << "brief" << true << "removed";
    QTest::newRow("brief, no profiles") << "new" << true << "draft" << "brief" << false << "waiting for PO";
    QTest::newRow("architecture, no profiles") << "new" << true << "draft" << "architecture" << false << "waiting for TL";
    QTest::newRow("architecture, the lead's name") << "new" << true << "draft" << "architecture" << true << "waiting for Tom";
    QTest::newRow("brief, the owner's name") << "new" << true << "draft" << "brief" << true << "waiting for Ada";
    QTest::newRow("approved copy") << "copy" << true << "approved" << "brief" << true << "edited copy";
    QTest::newRow("approved update") << "updated-draft" << true << "approved" << "brief" << true << "updated";
    QTest::newRow("approved, empty kind") << "" << true << "approved" << "brief" << true << "new file";
}

void TestChatRules::draftStatus()
{
    QFETCH(QString, kind);
    QFETCH(bool, exists);
    QFETCH(QString, latestStatus);
    QFETCH(QString, docRole);
    QFETCH(bool, withProfiles);
    QFETCH(QString, status);

    ChatCard::DraftRef draft;
    draft.fileId = "n";
    draft.kind = kind;
    FileRow file = row("n", {}, "doc.md", false);
    file.docRole = docRole;
    Version latest;
    latest.status = latestStatus;
    Project project;
    // The developer comes first on purpose of the lookup: taking the first member instead of
    // matching the role would show the wrong name.
    project.members = {Member{"u-dev", {Role::developer}, false}, Member{"u-tl", {Role::techLead}, false},
                       Member{"u-po", {Role::po}, true}};
    QHash<QString, Person> people;
    // With no profiles the map stays empty, and the label has to fall back to the initials of the
    // role, "PO" or "TL".
    if (withProfiles) {
        people.insert("u-dev", Person{"u-dev", "Dev Person", "", "", "", "", std::nullopt});
        people.insert("u-tl", Person{"u-tl", "Tom Lead", "", "", "", "", std::nullopt});
        people.insert("u-po", Person{"u-po", "Ada Lovelace", "Ada", "", "", "", std::nullopt});
    }
    const std::optional<FileRow> maybeFile = exists ? std::optional(file) : std::nullopt;
    QCOMPARE(DraftStatus::text(draft, maybeFile, latest, project, people), status);
}

// This macro defines main, as the one in the other test source does, so the two have to be built
// as separate executables.
QTEST_GUILESS_MAIN(TestChatRules)
#include "tst_chat_rules.moc"
