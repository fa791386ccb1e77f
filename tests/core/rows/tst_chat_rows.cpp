/*
 * Checks the decoding of chat messages, their cards, live frames and activity lines, and the way a
 * reply block is written and read back. The small builders give each table a base value, and the
 * rows then vary one aspect of it. Decoding runs through checkDecoding, where an expected value of
 * std::nullopt means that the row must be refused. The tables fix two levels of strictness: a
 * message drops a list it can't read and survives, while a live frame with a bad list fails as a
 * whole.
 */
#include "core/rows/chat_rows.h"

#include "row_decoding.h"

using OptionalMessage = std::optional<ChatMessage>;
using OptionalCard = std::optional<ChatCard>;
using OptionalFrame = std::optional<LiveFrame>;
using OptionalActivity = std::optional<Activity>;

namespace {

//! The message of {"id":"m-1","owner_id":"u1","role":"assistant","at":"2024-03-05T10:11:12.345Z"}.
ChatMessage message()
{
    // The lists of steps, blocks and cards are left without a value, which the tables tell apart
    // from lists that are present but empty.
    ChatMessage message;
    message.id = "m-1";
    message.ownerId = "u1";
    message.role = "assistant";
    message.at = "2024-03-05T10:11:12.345Z";
    return message;
}

//! That message's JSON with \a more members added.
QByteArray messageJson(const char *more = "")
{
    // The base text has no closing brace, so added members must begin with a comma: ',"text":5'
    // gives '..."at":"...","text":5}'. With no argument only the brace is added.
    return QByteArray(R"({"id":"m-1","owner_id":"u1","role":"assistant","at":"2024-03-05T10:11:12.345Z")") + more + "}";
}

// Path and kind are the same for each draft built here, so expected drafts differ only in the file
// id and v.
ChatCard::DraftRef draft(const QString &fileId, std::optional<qint64> v)
{
    ChatCard::DraftRef ref;
    ref.fileId = fileId;
    ref.path = "Docs/PRD.md";
    ref.v = v;
    ref.kind = "prd";
    return ref;
}

LiveFrame frame()
{
    // The done flag is left without a value, as opposed to false. The frame table depends on that
    // difference.
    LiveFrame frame;
    frame.id = "m-1";
    frame.seq = 4;
    frame.text = "Hel";
    return frame;
}

// The time is a double because the table includes milliseconds with a fraction, which an integer
// would cut off.
Activity activityLine(double at, std::optional<QString> fileId = std::nullopt)
{
    Activity line;
    line.id = "a-1";
    line.who = "Ana";
    line.text = "moved SHOP-1 to done";
    line.at = at;
    line.fileId = std::move(fileId);
    return line;
}

} // namespace

class TestChatRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chatMessage_data();
    void chatMessage() { checkDecoding<ChatMessage>(); }
    void chatCard_data();
    void chatCard() { checkDecoding<ChatCard>(); }
    void liveFrame_data();
    void liveFrame() { checkDecoding<LiveFrame>(); }
    void activity_data();
    void activity() { checkDecoding<Activity>(); }
    void replyBlockRoundTrip();
};

void TestChatRows::chatMessage_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalMessage>("expected");

    ChatMessage full = message();
    full.text = "Done.";
    full.steps = QStringList{"Read the brief"};
    full.blocks = QList<ReplyBlock>{{"step", "Read the brief"}, {"text", "Done."}};
    // The second card is expected as Other because the JSON gives it the type "chart", which is
    // not a known one. An unknown type thus keeps its place in the list.
    full.cards = QList<ChatCard>{{ChatCard::Choices{{"Yes", "No"}}}, {ChatCard::Other{}}};
    // Only the upload ids are kept from the attachments. The "name" in the JSON is ignored.
    full.attachments = {"up-1", "up-2"};
    full.streaming = true;
    // The attachments are not set here although the JSON has an empty list for them. For that
    // field an empty list and an absent one read the same.
    ChatMessage emptyLists = message();
    emptyLists.steps = QStringList();
    emptyLists.blocks = QList<ReplyBlock>();
    emptyLists.cards = QList<ChatCard>();

    QTest::newRow("minimal: defaults, lists without value") << messageJson() << OptionalMessage(message());
    QTest::newRow("nulls read as absent")
        << messageJson(R"(,"text":null,"steps":null,"blocks":null,"cards":null,"attachments":null,"streaming":null)")
        << OptionalMessage(message());
    QTest::newRow("empty lists differ from none")
        << messageJson(R"(,"steps":[],"blocks":[],"cards":[],"attachments":[])") << OptionalMessage(emptyLists);
    QTest::newRow("full")
        << messageJson(R"(,"text":"Done.","steps":["Read the brief"],
            "blocks":[{"k":"step","t":"Read the brief"},{"k":"text","t":"Done."}],
            "cards":[{"type":"choices","options":["Yes","No"]},{"type":"chart"}],
            "attachments":[{"uploadId":"up-1"},{"uploadId":"up-2","name":"a.png"}],"streaming":true,"extra":1)")
        << OptionalMessage(full);
    // Each list is dropped on its own: steps is text, a block lacks "t", a card has a numeric type
    // and an attachment has no id. The readable attachment "up-1" goes too, because the list is
    // kept or dropped as a whole.
    QTest::newRow("unreadable lists are dropped, message kept")
        << messageJson(R"(,"steps":"Read","blocks":[{"k":"text"}],"cards":[{"type":3}],
            "attachments":[{"uploadId":"up-1"},{}])")
        << OptionalMessage(message());
    // The upload card without an id would decode as Other by itself. It is the bare "x" after it
    // that makes the card list unreadable.
    QTest::newRow("one bad element drops each list")
        << messageJson(R"(,"steps":["a",1],"blocks":[{"k":"text","t":"x"},5],"cards":[{"type":"upload"},"x"],
            "attachments":["up-1"])")
        << OptionalMessage(message());
    QTest::newRow("no id") << QByteArray(R"({"owner_id":"u1","role":"user","at":"x"})") << OptionalMessage();
    QTest::newRow("at null") << QByteArray(R"({"id":"m-1","owner_id":"u1","role":"user","at":null})") << OptionalMessage();
    // The leniency covers lists only. A text or streaming value of the wrong type fails the
    // message.
    QTest::newRow("text of wrong type") << messageJson(R"(,"text":5)") << OptionalMessage();
    QTest::newRow("streaming of wrong type") << messageJson(R"(,"streaming":"yes")") << OptionalMessage();
    QTest::newRow("not an object") << QByteArray("[]") << OptionalMessage();
}

void TestChatRows::chatCard_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalCard>("expected");

    const OptionalCard other = ChatCard{ChatCard::Other{}};
    // An empty drafts or choices card is the fallback when the type is known but its list can't be
    // read, so the card keeps its kind.
    const OptionalCard noDrafts = ChatCard{ChatCard::Drafts{}};
    const OptionalCard noChoices = ChatCard{ChatCard::Choices{}};

    // A null v leaves the field without a value and the file stays in the list.
    QTest::newRow("drafts")
        << QByteArray(R"({"type":"drafts","files":[{"fileId":"f1","path":"Docs/PRD.md","v":2,"kind":"prd"},
            {"fileId":"f2","path":"Docs/PRD.md","v":null,"kind":"prd"}]})")
        << OptionalCard(ChatCard{ChatCard::Drafts{{draft("f1", 2), draft("f2", std::nullopt)}}});
    QTest::newRow("drafts: a file without path empties the list")
        << QByteArray(R"({"type":"drafts","files":[{"fileId":"f1","kind":"prd"}]})") << noDrafts;
    // The value must be whole. 2.5 is neither rounded nor read as absent, and this one file
    // empties the whole list.
    QTest::newRow("drafts: v with a fraction empties the list")
        << QByteArray(R"({"type":"drafts","files":[{"fileId":"f1","path":"Docs/PRD.md","v":2.5,"kind":"prd"}]})")
        << noDrafts;
    QTest::newRow("drafts: no files") << QByteArray(R"({"type":"drafts"})") << noDrafts;
    // The type is matched with letter case, so "Drafts" counts as unknown even though its files
    // list is valid.
    QTest::newRow("drafts in other letter case") << QByteArray(R"({"type":"Drafts","files":[]})") << other;
    QTest::newRow("choices") << QByteArray(R"({"type":"choices","options":["Yes","No"]})")
                             << OptionalCard(ChatCard{ChatCard::Choices{{"Yes", "No"}}});
    QTest::newRow("choices: a number empties the options")
        << QByteArray(R"({"type":"choices","options":["Yes",1]})") << noChoices;
    QTest::newRow("upload") << QByteArray(R"({"type":"upload","uploadId":"up-1"})")
                            << OptionalCard(ChatCard{ChatCard::Upload{"up-1"}});
    // An upload card has no empty form to fall back on: without a readable id it becomes Other.
    QTest::newRow("upload without id") << QByteArray(R"({"type":"upload"})") << other;
    QTest::newRow("upload with id of wrong type") << QByteArray(R"({"type":"upload","uploadId":7})") << other;
    QTest::newRow("no type") << QByteArray("{}") << other;
    QTest::newRow("type null") << QByteArray(R"({"type":null,"options":["a"]})") << other;
    // A type that is missing or null gives Other, but one that isn't text fails the card. In a
    // message this failure drops the card list.
    QTest::newRow("type not text") << QByteArray(R"({"type":3})") << OptionalCard();
    QTest::newRow("not an object") << QByteArray(R"("drafts")") << OptionalCard();
}

void TestChatRows::liveFrame_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalFrame>("expected");

    LiveFrame finished = frame();
    finished.steps = QStringList{"Think"};
    finished.blocks = QList<ReplyBlock>{{"text", "Hel"}};
    // False is set explicitly because it must differ from the null in the minimal row, which
    // leaves done without a value.
    finished.done = false;

    QTest::newRow("minimal: done has no value") << QByteArray(R"({"id":"m-1","seq":4,"text":"Hel","done":null})")
                                                << OptionalFrame(frame());
    QTest::newRow("full; done false is a value")
        << QByteArray(R"({"id":"m-1","seq":4,"text":"Hel","steps":["Think"],"blocks":[{"k":"text","t":"Hel"}],
            "done":false})")
        << OptionalFrame(finished);
    // A message drops its blocks for the same fault, while the frame is refused altogether.
    QTest::newRow("block without t fails the frame")
        << QByteArray(R"({"id":"m-1","seq":4,"text":"Hel","blocks":[{"k":"text"}]})") << OptionalFrame();
    QTest::newRow("step that is a number") << QByteArray(R"({"id":"m-1","seq":4,"text":"Hel","steps":[1]})")
                                           << OptionalFrame();
    QTest::newRow("seq as text") << QByteArray(R"({"id":"m-1","seq":"4","text":"Hel"})") << OptionalFrame();
    // The sequence number must be a whole JSON number. Neither 4.5 nor the text "4" is converted.
    QTest::newRow("seq with a fraction") << QByteArray(R"({"id":"m-1","seq":4.5,"text":"Hel"})") << OptionalFrame();
    QTest::newRow("no text") << QByteArray(R"({"id":"m-1","seq":4})") << OptionalFrame();
    QTest::newRow("done as text") << QByteArray(R"({"id":"m-1","seq":4,"text":"Hel","done":"yes"})")
                                  << OptionalFrame();
}

void TestChatRows::activity_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<OptionalActivity>("expected");

    QTest::newRow("whole milliseconds, no file")
        << QByteArray(R"({"id":"a-1","who":"Ana","text":"moved SHOP-1 to done","at":1709633472123})")
        << OptionalActivity(activityLine(1709633472123.0));
    // A double holds 1709633472123.5 exactly: the whole part needs 41 of its 53 bits and the half
    // needs one more. The exact comparison is therefore sound.
    QTest::newRow("milliseconds with a fraction, file")
        << QByteArray(R"({"id":"a-1","who":"Ana","text":"moved SHOP-1 to done","at":1709633472123.5,"fileId":"f1"})")
        << OptionalActivity(activityLine(1709633472123.5, "f1"));
    QTest::newRow("at as text")
        << QByteArray(R"({"id":"a-1","who":"Ana","text":"moved SHOP-1 to done","at":"1709633472123"})")
        << OptionalActivity();
    QTest::newRow("at null") << QByteArray(R"({"id":"a-1","who":"Ana","text":"moved SHOP-1 to done","at":null})")
                             << OptionalActivity();
    // The file id may be absent, but a number in its place fails the line and is not read as no
    // file.
    QTest::newRow("file id of wrong type")
        << QByteArray(R"({"id":"a-1","who":"Ana","text":"moved SHOP-1 to done","at":1,"fileId":3})")
        << OptionalActivity();
}

void TestChatRows::replyBlockRoundTrip()
{
    const ReplyBlock block{"text", "Done."};
    // The parentheses round the object are needed because the preprocessor doesn't treat braces as
    // grouping and would split the macro arguments at their commas.
    QCOMPARE(block.toJson(), (QJsonObject{{"k", "text"}, {"t", "Done."}}));
    // Checking the written keys "k" and "t" first matters: a round trip alone would also pass if
    // writer and reader agreed on wrong keys.
    QCOMPARE(ReplyBlock::fromJson(block.toJson()), block);
}

QTEST_GUILESS_MAIN(TestChatRows)
#include "tst_chat_rows.moc"
