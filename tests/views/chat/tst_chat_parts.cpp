// The chat's views on a store filled by hand: how a message shows its progress and
// cards, the upload card in each state, the drafts card, the composer's sending rules
// and the list that builds only the rows in view.

#include "core/models/chat_list_model.h"
#include "core/chat/recorder.h"
#include "core/chat/reply_rules.h"
#include "core/edits/chat_filing.h"
#include "core/project/project_model.h"
#include "core/text/when.h"
#include "views/chat/caret.h"
#include "views/chat/attachment_chip.h"
#include "views/chat/chat_list.h"
#include "views/chat/chat_styles.h"
#include "views/chat/chat_view.h"
#include "views/chat/composer.h"
#include "views/chat/drafts_card.h"
#include "views/chat/message_field.h"
#include "views/chat/message_view.h"
#include "views/chat/pending_chip.h"
#include "views/chat/pill_button.h"
#include "views/chat/pills.h"
#include "views/chat/upload_card.h"
#include "views/controls/square_button.h"
#include "views/controls/waveform.h"
#include "views/controls/push_button.h"
#include "views/controls/spinner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "../../support/focus_marks.h"
#include "../../support/fake_capture.h"
#include "../../support/test_session.h"

namespace {

using Kind = ReplyRules::Group::Kind;

// A time relative to now, in UTC and in the text form messages carry: at(-900) is a quarter of an
// hour ago, at(120) two minutes ahead.
QString at(qint64 secondsFromNow)
{
    return When::fractional(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow));
}

// A finished assistant message, five seconds old. A test that sets `streaming` on it gets a reply
// still well inside its running limit, unless it moves `at` back.
ChatMessage reply(const QString &id, const QString &text = {})
{
    ChatMessage message;
    message.id = id;
    message.role = QStringLiteral("assistant");
    message.text = text;
    message.at = at(-5);
    return message;
}

//! Replies m0 … m<count - 1>, each a line long: enough to scroll a list.
QList<ChatMessage> replies(int count)
{
    QList<ChatMessage> chat;
    // The id carries the index, so "m58" is messages[58] as long as nothing is put before it;
    // listStaysAtTheEnd() counts on that.
    for (int i = 0; i < count; ++i)
        chat.append(reply(QStringLiteral("m%1").arg(i), QStringLiteral("Reply %1").arg(i)));
    return chat;
}

// Builds on reply(), so it has the same age, and changes the role. The attachments are ids of
// upload records, not paths: a view finds a chip's name and size through them.
ChatMessage fromUser(const QString &id, const QString &text, const QStringList &attachments = {})
{
    ChatMessage message = reply(id, text);
    message.role = QStringLiteral("user");
    message.attachments = attachments;
    return message;
}

// Reads a flat list in pairs of kind and text: {"step", "a", "text", "b"} gives two blocks. A last
// item without a partner is dropped, and an empty list gives no blocks.
QList<ReplyBlock> blocks(const QStringList &kindsAndTexts)
{
    QList<ReplyBlock> list;
    for (qsizetype i = 0; i + 1 < kindsAndTexts.size(); i += 2)
        list.append({kindsAndTexts.at(i), kindsAndTexts.at(i + 1)});
    return list;
}

// Two answers to pick from. A reply shows them as Pills once it is over and the last message, so
// tests look for a Pills child to learn whether the view takes the reply as finished.
ChatCard choices()
{
    return ChatCard{ChatCard::Choices{{QStringLiteral("Yes"), QStringLiteral("No")}}};
}

// The name is fixed because expected sentences such as "Reading notes.pdf…" spell it out. Summary,
// node and options keep their defaults, for a test to fill in where its state needs them.
ChatUpload upload(const QString &id, const QString &status)
{
    ChatUpload record;
    record.id = id;
    record.name = QStringLiteral("notes.pdf");
    record.size = 2048;
    record.mime = QStringLiteral("application/pdf");
    record.status = status;
    return record;
}

// A parent of std::nullopt puts the row at the top level. Anything but a folder gets the kind
// "markdown", a name ending in .pdf too, so tests must not read a kind from the name.
FileRow fileRow(const QString &id, const QString &name, const std::optional<QString> &parent, const QString &type)
{
    FileRow row;
    row.id = id;
    row.name = name;
    row.parentId = parent;
    row.type = type;
    row.kind = type == QLatin1String("folder") ? QString() : QStringLiteral("markdown");
    return row;
}

// Goes by each label's own hidden flag, so it also works on a widget not yet shown; a label inside
// a hidden parent still counts. The texts come back raw, with any markup in them.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (!label->isHidden() && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Looks for a part of the raw text, so an expectation can include markup, as "/</span>." does in
// uploadCardStates_data().
bool anyLabelContains(const QWidget *widget, const QString &text)
{
    const QStringList texts = labelTexts(widget);
    return std::any_of(texts.cbegin(), texts.cend(), [&text](const QString &t) { return t.contains(text); });
}

// The text must match in full. A list is returned rather than the first hit, so that a caller can
// check both that a button is missing and that it is not there twice.
QList<QAbstractButton *> buttonsNamed(const QWidget *widget, const QString &text)
{
    QList<QAbstractButton *> found;
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
        if (button->text() == text && !button->isHidden())
            found.append(button);
    }
    return found;
}

//! Counts the children added to a widget while it lives.
class ChildCount : public QObject
{
public:
    // The filter goes on the parent: a widget gets a ChildAdded event when a child is attached to
    // it directly, so grandchildren are not counted. Destroying this object takes the filter off
    // again.
    explicit ChildCount(QWidget *widget) { widget->installEventFilter(this); }
    int added = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a ChildAdded event and 0 for any other.
        added += event->type() == QEvent::ChildAdded;
        // False passes the event on, so watching does not change how the widget behaves.
        return false;
    }
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so every
// row starts with a fresh model and an empty host. What a test puts into the model is gone before
// the next one; only the styles, the people and the upload snapshot live on in the object.
class TestChatParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void replyProgress_data();
    void replyProgress();
    void streamedFramesKeepTheGroupsThatStayed();
    void userMessage_data();
    void userMessage();
    void uploadCardStates_data();
    void uploadCardStates();
    void uploadCardFollowsItsRecord();
    void draftsCardRows();
    void draftsCardInTheNarrowestChat();
    void draftsCardCutsAStatusThatDoesNotFit();
    void hideButtonRingsOnlyForTheKeyboard();
    void sendRules_data();
    void sendRules();
    void removingAChipKeepsTheOthersInOrder();
    void fieldGrowsWithTypedText();
    void recordingFaces();
    void listBuildsOnlyRowsInView();
    void listFollowsNewContent();
    void listStaysAtTheEnd();
    void olderMessagesLeaveTheViewWhereItStands();
    void aCardThatGrowsGrowsItsRow_data();
    void aCardThatGrowsGrowsItsRow();
    void stuckReplyEndsAtItsDeadline();
    void panelHeaderAndCompose();
    void drops_data();
    void drops();

private:
    MessageView *messageView(const ChatMessage &message, const std::optional<LiveFrame> &live, bool isLast);
    void putUpload(const ChatUpload &record);

    // Tests take expected heights, paddings and colours from here instead of repeating numbers, so
    // a change of style does not break them by itself.
    ChatStyles m_styles = ChatStyles::build(Appearance::light);
    // Stays empty: no test here fills it, so the views work without knowing a single person.
    QHash<QString, Person> m_people;
    // A snapshot of the model's upload records, taken anew by each messageView() call. A record
    // put into the model after that call is not in it.
    QHash<QString, ChatUpload> m_uploads;
    std::unique_ptr<ProjectModel> m_model;
    // Parent and owner of the views messageView() makes. Declared after the model, so that it is
    // destroyed before it should cleanup() not have run.
    std::unique_ptr<QWidget> m_host;
};

// The reader is u1, a developer; u2 is a stakeholder. drops() opens the same project as each of
// them, and as u9, who is not among the members.
void TestChatParts::init()
{
    Project project;
    project.id = QStringLiteral("p1");
    project.name = QStringLiteral("Acme");
    project.members = {Member{QStringLiteral("u1"), {Role::developer}}, Member{QStringLiteral("u2"), {Role::stakeholder}}};
    m_model = std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                             project, QStringLiteral("u1"), QStringLiteral("ada"), QStringLiteral("Ada"));
    m_host = std::make_unique<QWidget>();
}

void TestChatParts::cleanup()
{
    // The views under the host were built on the model, so they have to go before it does.
    m_host.reset();
    m_model.reset();
}

// The view belongs to m_host, so callers do not delete it. Each call adds another one to the same
// host.
MessageView *TestChatParts::messageView(const ChatMessage &message, const std::optional<LiveFrame> &live, bool isLast)
{
    m_uploads = ChatUpload::stored(*m_model);
    auto *view = new MessageView(m_styles, *m_model, m_people, m_uploads, m_host.get());
    // Content comes before size: heightForWidth() can only answer for the groups, cards and chips
    // the view already has.
    view->show(message, live, isLast, QDateTime::currentDateTimeUtc());
    view->resize(400, view->heightForWidth(400));
    return view;
}

void TestChatParts::putUpload(const ChatUpload &record)
{
    // Names the changed id and then edits the store in the callback. insert() replaces a record
    // with the same id, and the record goes in as JSON, so it passes through toJson() here and
    // back through ChatUpload::stored() in messageView().
    m_model->changeRecords(QStringLiteral("upload"), {record.id},
                           [&record](QHash<QString, QJsonValue> &records) { records.insert(record.id, record.toJson()); });
}

void TestChatParts::replyProgress_data()
{
    QTest::addColumn<ChatMessage>("message");
    QTest::addColumn<std::optional<LiveFrame>>("live");
    QTest::addColumn<bool>("isLast");
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("caret");
    QTest::addColumn<bool>("thinking");
    QTest::addColumn<bool>("pills");

    // Unfinished, yet already carrying choices: the "pills" column then tells whether the view
    // holds the answers back while the reply runs.
    ChatMessage streaming = reply(QStringLiteral("r"));
    streaming.streaming = true;
    streaming.cards = QList<ChatCard>{choices()};
    // The id matches the message above. `done` left out stays unset, which differs from a frame
    // that says true.
    const auto frame = [](const QStringList &kindsAndTexts, std::optional<bool> done = std::nullopt) {
        LiveFrame live;
        live.id = QStringLiteral("r");
        live.blocks = blocks(kindsAndTexts);
        live.done = done;
        return std::optional<LiveFrame>(live);
    };

    // One step makes one group. No text is being written, so the sign of progress is the thinking
    // line and not the caret.
    QTest::newRow("streaming steps only") << streaming << frame({"step", "Reading the brief"}) << true << 1 << false
                                          << true << false;
    // A step and a text make two groups. The text comes last, so the caret stands in it and the
    // thinking line gives way.
    QTest::newRow("streaming text last") << streaming << frame({"step", "Reading", "text", "Here is"}) << true << 2
                                         << true << false << false;
    // White space alone does not part two steps: "a" and "b" fall into a single group. Real words
    // between them, as in the next row, make three: steps, text, steps.
    QTest::newRow("step, blank text, step") << streaming << frame({"step", "a", "text", "  \n ", "step", "b"}) << true
                                            << 1 << false << true << false;
    QTest::newRow("step, words, step") << streaming << frame({"step", "a", "text", "words", "step", "b"}) << true << 3
                                       << false << true << false;
    // Nothing to draw yet, but the reply runs: no groups, and still a sign of progress.
    QTest::newRow("a frame with no blocks") << streaming << frame({}) << true << 0 << false << true << false;
    // The message itself still says it is streaming; `done` in the frame is enough to end the
    // progress and offer the answers. The row after it has the same input on an earlier message,
    // where the answers stay away.
    QTest::newRow("frame done before the final row") << streaming << frame({"text", "All done"}, true) << true << 1
                                                     << false << false << true;
    QTest::newRow("frame done, not the last message") << streaming << frame({"text", "All done"}, true) << false << 1
                                                      << false << false << false;

    // Still marked as streaming, with no frame, but 900 seconds old: the view takes it as over.
    // Its stored text "Half" makes the one group, there is no progress, and the answers are
    // offered.
    ChatMessage stuck = streaming;
    stuck.at = at(-900);
    stuck.text = QStringLiteral("Half");
    QTest::newRow("stuck for 900 s") << stuck << std::optional<LiveFrame>() << true << 1 << false << false << true;
    // With a time that cannot be read the reply's age is unknown. It counts as over, since
    // otherwise it would show progress without end.
    ChatMessage unreadable = stuck;
    unreadable.at = QStringLiteral("yesterday");
    QTest::newRow("unreadable time") << unreadable << std::optional<LiveFrame>() << true << 1 << false << false << true;
    // A time 120 seconds ahead, as when two clocks differ, counts as just begun: the reply still
    // runs, and the caret stands in the stored text "Half".
    ChatMessage future = stuck;
    future.at = at(120);
    QTest::newRow("time in the future") << future << std::optional<LiveFrame>() << true << 1 << true << false << false;

    ChatMessage stored = reply(QStringLiteral("r"), QStringLiteral("Answer"));
    // Set but empty, which is not the same as unset. The view falls back to the older fields: the
    // step "Looked" and the text "Answer" give the two groups expected.
    stored.blocks = QList<ReplyBlock>();
    stored.steps = QStringList{QStringLiteral("Looked")};
    stored.cards = QList<ChatCard>{choices()};
    QTest::newRow("stored empty blocks fall back") << stored << std::optional<LiveFrame>() << true << 2 << false
                                                   << false << true;
    QTest::newRow("choices on an earlier message") << stored << std::optional<LiveFrame>() << false << 2 << false
                                                   << false << false;
    ChatMessage other = stored;
    other.role = QStringLiteral("system");
    QTest::newRow("any other role is a reply") << other << std::optional<LiveFrame>() << true << 2 << false << false
                                               << true;
    // The stored row is finished while a frame for it lingers. The row wins: no caret although the
    // frame ends in text, and the choices are offered.
    ChatMessage finalRow = streaming;
    finalRow.streaming = false;
    finalRow.text = QStringLiteral("Final");
    QTest::newRow("final row wins over a frame") << finalRow << frame({"text", "Draft"}) << true << 1 << false << false
                                                 << true;
}

void TestChatParts::replyProgress()
{
    QFETCH(ChatMessage, message);
    QFETCH(std::optional<LiveFrame>, live);
    QFETCH(bool, isLast);
    QFETCH(int, groups);
    QFETCH(bool, caret);
    QFETCH(bool, thinking);
    QFETCH(bool, pills);

    MessageView *view = messageView(message, live, isLast);
    QCOMPARE(view->groups().size(), groups);
    QCOMPARE(view->caret() != nullptr, caret);
    QCOMPARE(view->isThinking(), thinking);
    QCOMPARE(view->findChild<Pills *>() != nullptr, pills);
    // Exactly one sign of progress while the reply is being written.
    QVERIFY(!(caret && thinking));
    // "Final" and "Draft" would each make one group, so the count above cannot tell which was
    // used; the text can.
    if (QTest::currentDataTag() == QByteArray("final row wins over a frame"))
        QCOMPARE(view->groups().first().text, QStringLiteral("Final"));
}

// Shows a second frame in the same view and checks that the steps, which did not change, keep
// their widget. Rebuilding every group for each frame would lose such state as a text selection
// and cost more with each word.
void TestChatParts::streamedFramesKeepTheGroupsThatStayed()
{
    ChatMessage message = reply(QStringLiteral("r"));
    message.streaming = true;
    LiveFrame live;
    live.id = message.id;
    live.blocks = blocks({"step", "Reading", "text", "Hel"});
    MessageView *view = messageView(message, live, true);
    // Direct children only, as nested widgets would match too. value(0) gives null when there are
    // none, and the contains() check below then fails instead of crashing.
    QWidget *steps = view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).value(0);

    live.blocks = blocks({"step", "Reading", "text", "Hello there"});
    view->show(message, live, true, QDateTime::currentDateTimeUtc());
    const QList<QWidget *> after = view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(after.contains(steps));
    QVERIFY(view->caret());
    QCOMPARE(view->groups().last().text, QStringLiteral("Hello there"));

    // The final row drops the caret.
    message.streaming = false;
    message.text = QStringLiteral("Hello there");
    // The same blocks as the last frame, so what ends the caret is the finished row and the
    // missing frame, not a change of content.
    message.blocks = live.blocks;
    view->show(message, std::nullopt, true, QDateTime::currentDateTimeUtc());
    QVERIFY(!view->caret());
    QVERIFY(!view->isThinking());
}

void TestChatParts::userMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<int>("chips");
    QTest::addColumn<bool>("bubble");

    // Empty text makes no bubble, only the chips. The next row's three spaces do make one: the
    // view tests for empty text, not for blank text.
    QTest::newRow("files only") << QString() << QStringList{"up-1", "up-2"} << 2 << false;
    QTest::newRow("spaces still make a bubble") << QStringLiteral("   ") << QStringList() << 0 << true;
    // No record has the id "gone". The attachment is left out without a placeholder and the text
    // shows as usual.
    QTest::newRow("an unknown upload is skipped") << QStringLiteral("Hi") << QStringList{"gone"} << 0 << true;
    QTest::newRow("a long text wraps in full")
        << QStringLiteral("A partner portal where wholesale buyers place bulk orders, track refunds and see "
                          "their invoices, with a monthly statement they can download")
        << QStringList() << 0 << true;
}

void TestChatParts::userMessage()
{
    QFETCH(QString, text);
    QFETCH(QStringList, attachments);
    QFETCH(int, chips);
    QFETCH(bool, bubble);

    // One upload is filed and one still being read; both get a chip, so the status does not decide
    // whether an attachment shows.
    putUpload(upload(QStringLiteral("up-1"), QStringLiteral("filed")));
    putUpload(upload(QStringLiteral("up-2"), QStringLiteral("reading")));
    MessageView *view = messageView(fromUser(QStringLiteral("m"), text, attachments), std::nullopt, false);
    QCOMPARE(view->findChildren<AttachmentChip *>().size(), chips);
    const QList<QLabel *> labels = view->findChildren<QLabel *>();
    const bool hasBubble = std::any_of(labels.cbegin(), labels.cend(), [&text](const QLabel *label) {
        // The bubble is the label whose text can be selected with the mouse. Text alone would not
        // do: in the row with empty text, any empty label would match.
        return label->text() == text && (label->textInteractionFlags() & Qt::TextSelectableByMouse);
    });
    QCOMPARE(hasBubble, bubble);
    // The bubble is as tall as its text at the width it was given: no line is cut off.
    view->window()->show();
    // Label sizes count only once the window is up and its layouts have run.
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    for (const QLabel *label : labels) {
        // Chips have labels as well, so the size check is kept to those with the message's own
        // text.
        if (label->text() == text && !text.isEmpty()) {
            QVERIFY(label->width() <= view->width());
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        }
    }
}

void TestChatParts::uploadCardStates_data()
{
    QTest::addColumn<ChatUpload>("record");
    QTest::addColumn<QStringList>("shown");   //!< texts of visible labels, in part
    QTest::addColumn<QStringList>("buttons"); //!< visible buttons by text
    QTest::addColumn<int>("options");

    QTest::newRow("reading") << upload("u", "reading") << QStringList{"Reading notes.pdf…"} << QStringList() << 0;
    QTest::newRow("removed") << upload("u", "removed") << QStringList{"Removed notes.pdf."} << QStringList() << 0;

    // Filed without asking: the card gives the summary, then where the file went. The folder comes
    // from the node's parent, here "research/".
    ChatUpload automatic = upload("u", "filed");
    automatic.automatic = true;
    automatic.summary = QStringLiteral("Meeting notes from the kickoff.");
    automatic.nodeId = QStringLiteral("f-notes");
    QTest::newRow("filed automatically") << automatic
                                         << QStringList{"Meeting notes from the kickoff.", "Filed it in ", "research/"}
                                         << QStringList{"Open", "Move", "Undo"} << 0;
    // One flag differs from the row above, and it turns "Filed it in " into "Put it in ".
    ChatUpload byHand = automatic;
    byHand.automatic = false;
    QTest::newRow("put by hand: no summary") << byHand << QStringList{"Put it in "} << QStringList{"Open", "Move", "Undo"}
                                             << 0;
    // The node is not among the project's files, so there is no folder to name and nothing to
    // open: the card says "the project" and drops Open, but keeps Move and Undo.
    ChatUpload gone = byHand;
    gone.nodeId = QStringLiteral("no-such-node");
    QTest::newRow("node gone") << gone << QStringList{"the project"} << QStringList{"Move", "Undo"} << 0;
    // A file without a parent lies in "/". The closing tag is part of the expected text because a
    // lone "/" would also match the slash inside any closing tag.
    ChatUpload top = byHand;
    top.nodeId = QStringLiteral("f-top");
    QTest::newRow("filed at the top level") << top << QStringList{"/</span>."} << QStringList{"Open", "Move", "Undo"}
                                            << 0;

    ChatUpload asking = upload("u", "ask");
    asking.summary = QStringLiteral("A PDF.");
    asking.options = {UploadTarget::folder(QStringLiteral("d-research")), UploadTarget::newFolder("notes")};
    asking.suggestion = asking.options.first();
    // The pick is the top level, which is neither of the two options. The card has to show it all
    // the same, so it adds a row and there are three.
    asking.picked = UploadTarget::root();
    QTest::newRow("asking with an extra pick")
        << asking << QStringList{"A PDF.", "Which folder should it go in?"} << QStringList{"Put it there"} << 3;
    ChatUpload empty = upload("u", "ask");
    QTest::newRow("asking without options") << empty << QStringList{"Which folder should it go in?"}
                                            << QStringList{"Put it there", "Another folder"} << 0;
}

void TestChatParts::uploadCardStates()
{
    QFETCH(ChatUpload, record);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, buttons);
    QFETCH(int, options);

    // The folder, a file in it and a file at the top level are all the nodes there are;
    // "no-such-node" is absent on purpose for the row whose file is gone.
    m_model->setFiles({{"d-research", fileRow("d-research", "research", std::nullopt, "folder")},
                       {"f-notes", fileRow("f-notes", "notes.pdf", QStringLiteral("d-research"), "file")},
                       {"f-top", fileRow("f-top", "top.pdf", std::nullopt, "file")}});
    UploadCard card(m_styles, *m_model, record);
    card.resize(380, card.sizeHint().height());
    card.show();
    for (const QString &text : shown)
        QVERIFY2(anyLabelContains(&card, text), qPrintable(labelTexts(&card).join(" | ")));
    // Goes through all four titles, not just the expected ones: a listed button must appear
    // exactly once, and one that is not listed must not appear at all.
    for (const QString &title : {QStringLiteral("Open"), QStringLiteral("Move"), QStringLiteral("Undo"),
                                 QStringLiteral("Put it there")}) {
        QCOMPARE(buttonsNamed(&card, title).size(), buttons.contains(title) ? 1 : 0);
    }
    QStringList optionLabels;
    for (QAbstractButton *button : card.findChildren<QAbstractButton *>()) {
        // Option rows are told from other buttons by their exact class name, so renaming that
        // class would leave this list empty.
        if (button->metaObject()->className() == QByteArray("PaintedButton") && !button->text().isEmpty())
            optionLabels.append(button->text());
    }
    QCOMPARE(optionLabels.size(), options);
    // The suggestions keep their order and the extra pick comes last.
    if (options == 3)
        QCOMPARE(optionLabels, QStringList({"research/", "notes/", "/"}));
}

// Takes one card from reading to asking to filed with setUpload(), as happens when the record
// changes while the card is on screen.
void TestChatParts::uploadCardFollowsItsRecord()
{
    ChatUpload record = upload("u", "reading");
    UploadCard card(m_styles, *m_model, record);
    QVERIFY(card.findChild<Spinner *>());
    record.status = QStringLiteral("ask");
    card.setUpload(record);
    // Either way of ending the spinner will do, deleted or hidden. The card was not shown, so
    // isVisibleTo() is asked: it tells whether the spinner would be visible if the card were.
    QVERIFY(!card.findChild<Spinner *>() || !card.findChild<Spinner *>()->isVisibleTo(&card));
    QCOMPARE(buttonsNamed(&card, QStringLiteral("Put it there")).size(), 1);

    // A sentence an action returned shows until the status changes.
    card.finishAction(QStringLiteral("Attach the file again to file it."));
    QCOMPARE(card.note(), QStringLiteral("Attach the file again to file it."));
    // A change to the summary alone leaves the status at "ask", so the note must outlast this
    // setUpload().
    record.summary = QStringLiteral("changed");
    card.setUpload(record);
    QCOMPARE(card.note(), QStringLiteral("Attach the file again to file it."));
    record.status = QStringLiteral("filed");
    card.setUpload(record);
    QVERIFY(card.note().isEmpty());
}

// One draft has a file in the project and one does not. Both get a row, but only the first can be
// opened.
void TestChatParts::draftsCardRows()
{
    m_model->setFiles({{"f-brief", fileRow("f-brief", "brief.md", std::nullopt, "file")}});
    const QList<ChatCard::DraftRef> drafts{
        {QStringLiteral("f-brief"), QStringLiteral("brief.md"), 2, QStringLiteral("copy")},
        {QStringLiteral("f-gone"), QStringLiteral("docs/very/long/path/to/a/document/that/does/not/fit.md"), std::nullopt,
         QString()}};
    DraftsCard card(m_styles.drafts, *m_model, m_people, drafts);
    QSignalSpy opened(&card, &DraftsCard::opened);
    card.resize(360, card.heightForWidth(360));
    card.show();
    const QList<QAbstractButton *> rows = card.findChildren<QAbstractButton *>();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(0)->isEnabled());
    QVERIFY(!rows.at(1)->isEnabled()); // its file is gone
    // Version 2 and "copy" from the reference become words in the row's name. The second reference
    // has neither, and its missing file makes it read "removed".
    QVERIFY(rows.at(0)->accessibleName().contains(QStringLiteral("v2 draft")));
    QVERIFY(rows.at(0)->accessibleName().contains(QStringLiteral("edited copy")));
    QVERIFY(rows.at(1)->accessibleName().contains(QStringLiteral("removed")));
    // A path that fits takes one 30 px line; a long one two lines.
    QCOMPARE(rows.at(0)->heightForWidth(352), m_styles.drafts.wideHeight);
    QVERIFY(rows.at(1)->heightForWidth(352) > m_styles.drafts.wideHeight);
    QTest::mouseClick(rows.at(0), Qt::LeftButton);
    // A click on the disabled row must do nothing, so the spy below holds just the one signal from
    // the first row.
    QTest::mouseClick(rows.at(1), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), QStringLiteral("f-brief"));
}

void TestChatParts::draftsCardInTheNarrowestChat()
{
    // With the window at its 900 minimum the chat is at its narrowest, 320: a reply is as
    // wide as that less the list's padding, and a long path takes two lines.
    const int width = 320 - m_styles.panel.listPadding.left() - m_styles.panel.listPadding.right();
    m_model->setFiles({{"f-flow", fileRow("f-flow", "checkout-flow.md", std::nullopt, "file")},
                       {"f-brief", fileRow("f-brief", "brief.md", std::nullopt, "file")}});
    const QList<ChatCard::DraftRef> drafts{
        {QStringLiteral("f-flow"), QStringLiteral("docs/specs/checkout-flow.md"), 3, QStringLiteral("copy")},
        {QStringLiteral("f-brief"), QStringLiteral("brief.md"), 2, QStringLiteral("copy")}};
    // Laid out in a column, as a reply's cards are.
    QWidget reply;
    auto *cards = new QVBoxLayout(&reply);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->addWidget(new DraftsCard(m_styles.drafts, *m_model, m_people, drafts));
    // The column asks the card for its height at this width, so the reply is made exactly as tall
    // as its content and the rows have no spare room to hide a wrong height in.
    reply.resize(width, reply.heightForWidth(width));
    reply.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reply));
    const QList<QAbstractButton *> rows = reply.findChildren<QAbstractButton *>();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(0)->heightForWidth(rows.at(0)->width()) > m_styles.drafts.wideHeight);
    QCOMPARE(rows.at(1)->heightForWidth(rows.at(1)->width()), m_styles.drafts.wideHeight);
    // Each row gets the height its lines need, the second line of the long one too.
    for (const QAbstractButton *row : rows)
        QCOMPARE(row->height(), row->heightForWidth(row->width()));
    // QRect::bottom() is the last pixel row inside the rectangle, so one more is the first below
    // it: the rows touch with neither a gap nor an overlap.
    QCOMPARE(rows.at(1)->geometry().top(), rows.at(0)->geometry().bottom() + 1);
}

void TestChatParts::draftsCardCutsAStatusThatDoesNotFit()
{
    m_model->setFiles({{"f-brief", fileRow("f-brief", "brief.md", std::nullopt, "file")}});
    const QList<ChatCard::DraftRef> drafts{{QStringLiteral("f-brief"), QStringLiteral("brief.md"), 12, QStringLiteral("copy")}};
    DraftsCard card(m_styles.drafts, *m_model, m_people, drafts);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    auto *row = card.findChild<QAbstractButton *>();
    QVERIFY(row);
    // In logical pixels, while the grabbed image has device pixels; the scan below multiplies by
    // the device pixel ratio, so 10 of padding would be 20 columns at a ratio of 2.
    const int padding = m_styles.drafts.paddingX;
    // No text drawn in the row's right padding: the text ends with "…" before it.
    const auto paddingIsBlank = [&] {
        const QImage image = row->grab().toImage();
        // The top right corner stands for the bare background, as no text reaches it.
        const QColor blank = image.pixelColor(image.width() - 1, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() - padding * int(image.devicePixelRatio()); x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Adds up the differences in red, green and blue, at most 765 in all. Up to 48
                // passes as background, which leaves room for slight shading but not for the dark
                // strokes of text.
                if (std::abs(pixel.red() - blank.red()) + std::abs(pixel.green() - blank.green())
                        + std::abs(pixel.blue() - blank.blue()) > 48)
                    return false;
            }
        }
        return true;
    };
    // So narrow that "v12 draft · edited copy" takes more than its line.
    card.resize(150, card.heightForWidth(150));
    // The row takes its width from the card's layout, which may run later than resize(), so this
    // waits for the new width before any pixel is read.
    QTRY_COMPARE(row->width(), 150 - 2 * m_styles.drafts.padding);
    QVERIFY(paddingIsBlank());
    // The whole of it in the tool tip and for screen readers.
    QVERIFY2(row->toolTip().contains(QStringLiteral("edited copy")), qPrintable(row->toolTip()));
    QVERIFY(row->accessibleName().contains(QStringLiteral("edited copy")));

    // Wide enough, nothing is cut and no tool tip repeats the row.
    card.resize(360, card.heightForWidth(360));
    QTRY_COMPARE(row->width(), 360 - 2 * m_styles.drafts.padding);
    QVERIFY(paddingIsBlank());
    // The tool tip set at the narrow width must be cleared again, not just left unset.
    QCOMPARE(row->toolTip(), QString());
}

void TestChatParts::hideButtonRingsOnlyForTheKeyboard()
{
    // The last argument asks for the hide button; drops() passes false and finds none.
    ChatView view(m_styles, *m_model, m_people, true);
    view.resize(360, 500);
    view.show();
    // A widget shows keyboard focus only in the active window, so being exposed is not enough
    // here.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    PushButton *hide = view.hideButton();
    QVERIFY(hide);
    // Tab puts the ring on it, where a faint fill was hard to see; a click puts nothing.
    QCOMPARE(TestSupport::focusLooks({hide}, Qt::TabFocusReason, false), QStringList());
    // Reads the middle of the top edge, clear of any rounded corners. Comparing names leaves
    // transparency out, as they have the form #rrggbb.
    QCOMPARE(QColor(hide->grab().toImage().pixel(hide->width() / 2, 0)).name(), m_styles.hover.focusRing.name());
    QCOMPARE(TestSupport::focusLooks({hide}, Qt::MouseFocusReason, true), QStringList());
}

void TestChatParts::sendRules_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<bool>("files");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("sends");

    // The rule behind the rows: something must be there to send, blank text counts as nothing, and
    // while a reply is running text has to wait but files on their own may go.
    QTest::newRow("nothing") << QString() << false << false << false;
    QTest::newRow("white space only") << QStringLiteral("  \n ") << false << false << false;
    QTest::newRow("text") << QStringLiteral(" Hi ") << false << false << true;
    QTest::newRow("text while busy") << QStringLiteral("Hi") << false << true << false;
    QTest::newRow("files while busy") << QString() << true << true << true;
    // The text holds the files back with it. Sending just the files would split what the user put
    // together.
    QTest::newRow("text and files while busy") << QStringLiteral("Hi") << true << true << false;
}

void TestChatParts::sendRules()
{
    QFETCH(QString, draft);
    QFETCH(bool, files);
    QFETCH(bool, busy);
    QFETCH(bool, sends);

    // The composer works on this very recorder, so it is declared first and outlives the composer.
    Recorder recorder;
    Composer composer(m_styles, recorder, QStringLiteral("p1"));
    composer.show();
    QSignalSpy sent(&composer, &Composer::sent);
    composer.setBusy(busy);
    if (files)
        composer.attach({QStringLiteral("/tmp/a.txt")});
    composer.field()->setPlainText(draft);
    // The button and the Return key are two ways to the same rule and must agree, so each row
    // checks both.
    QCOMPARE(composer.sendButton()->isEnabled(), sends);
    QTest::keyClick(composer.field(), Qt::Key_Return);
    QCOMPARE(sent.size(), sends ? 1 : 0);
    if (sends) {
        // The message goes out trimmed, " Hi " as "Hi". A draft that is not sent keeps its spaces,
        // as the other branch checks.
        QCOMPARE(sent.first().at(0).toString(), draft.trimmed());
        QCOMPARE(sent.first().at(1).toStringList(), files ? QStringList{"/tmp/a.txt"} : QStringList());
        QVERIFY(composer.draft().isEmpty());
        QVERIFY(composer.pending().isEmpty());
    } else {
        // What was typed and attached stays.
        QCOMPARE(composer.draft(), draft);
        QCOMPARE(composer.pending().size(), files ? 1 : 0);
    }
}

void TestChatParts::fieldGrowsWithTypedText()
{
    Recorder recorder;
    Composer composer(m_styles, recorder, QStringLiteral("p1"));
    // Narrow enough for the sentence typed below to wrap; at a much greater width the check for
    // more than two lines would fail.
    composer.resize(300, composer.sizeHint().height());
    composer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composer));
    MessageField *field = composer.field();
    const int lineSpacing = field->fontMetrics().lineSpacing();
    // Typed key by key, wrapped lines make the field taller up to eight lines, then it scrolls.
    QTest::keyClicks(field, QStringLiteral("Can you explain how the discount tiers interact with the pricing service and the storefront cache?"));
    QVERIFY2(field->visualLines() > 2, "the text wraps onto more than two lines");
    // The field may need a turn of the event loop to take its new height, and until then the
    // scroll bar can show for a moment.
    QTRY_VERIFY(!field->verticalScrollBar()->isVisible());
    QVERIFY(field->viewport()->height() >= field->visualLines() * lineSpacing);
    // Twelve times 27 characters on top of the first sentence, enough to pass eight lines at this
    // width.
    for (int line = 0; line < 12; ++line)
        QTest::keyClicks(field, QStringLiteral(" and one more line of words"));
    QVERIFY(field->visualLines() > 8);
    QVERIFY(field->viewport()->height() >= 8 * lineSpacing);
    // Up to a line of slack is allowed for margins, but a ninth full line must not fit.
    QVERIFY(field->viewport()->height() < 9 * lineSpacing);
    QVERIFY(field->verticalScrollBar()->isVisible());
}

void TestChatParts::removingAChipKeepsTheOthersInOrder()
{
    Recorder recorder;
    Composer composer(m_styles, recorder, QStringLiteral("p1"));
    composer.show();
    // a.txt is given twice. It is kept once, in its first place, so three files are pending and
    // not four.
    composer.attach({"/tmp/a.txt", "/tmp/b.txt", "/tmp/a.txt", "/tmp/c.txt"});
    QCOMPARE(composer.pending(), QStringList({"/tmp/a.txt", "/tmp/b.txt", "/tmp/c.txt"}));
    SquareButton *remove = nullptr;
    for (PendingChip *chip : composer.findChildren<PendingChip *>()) {
        // The chip is found by its path, because the test is about the one in the middle: taking
        // out the first or last could not show whether the others keep their order.
        if (chip->path() == QLatin1String("/tmp/b.txt"))
            remove = chip->findChild<SquareButton *>();
    }
    QVERIFY(remove);
    QCOMPARE(remove->accessibleName(), QStringLiteral("Remove b.txt"));
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(composer.pending(), QStringList({"/tmp/a.txt", "/tmp/c.txt"}));
    // pending() changes at once, but the chip's widget may be deleted only when the event loop
    // runs, hence the wait.
    QTRY_COMPARE(composer.findChildren<PendingChip *>().size(), 2);
}

void TestChatParts::recordingFaces()
{
    // Captures get a pointer to this script and not a copy, so setting `starts` further down
    // changes how the next recording goes.
    TestSupport::FakeCapture::Script script;
    script.time = 7.4;
    // The recorder makes its captures through this function, which keeps the test away from a real
    // microphone.
    Recorder recorder([&script] { return std::make_unique<TestSupport::FakeCapture>(&script); });
    Composer composer(m_styles, recorder, QStringLiteral("p1"));
    composer.setCanAttach(true);
    composer.show();
    composer.field()->setPlainText(QStringLiteral("Half a thought "));
    // The names of the buttons in view, in the fixed order of this list and not by position.
    // Comparing the whole list catches a button that should have gone as well as one that is
    // missing.
    const auto shown = [&composer] {
        QStringList names;
        for (SquareButton *button : {composer.attachButton(), composer.micButton(), composer.sendButton(),
                                     composer.cancelButton(), composer.doneButton()}) {
            if (button->isVisible())
                names.append(button->accessibleName());
        }
        return names;
    };
    QCOMPARE(shown(), QStringList({"Attach files", "Speak instead of typing", "Send"}));

    QTest::mouseClick(composer.micButton(), Qt::LeftButton);
    QCOMPARE(recorder.state(), Recorder::State::recording);
    QVERIFY(composer.waveform()->isVisible());
    QVERIFY(!composer.field()->isVisible());
    QCOMPARE(shown(), QStringList({"Cancel recording", "Done, turn it into text"}));
    // The recorder takes the time over while it runs, not at the click, so this waits for the
    // script's 7.4 seconds to arrive.
    QTRY_COMPARE(recorder.elapsed(), 7.4);
    // Part seconds are cut off, 7.4 to "0:07", and 75 seconds carry over into a minute.
    QCOMPARE(Waveform::elapsedText(recorder.elapsed()), QStringLiteral("0:07"));
    QCOMPARE(Waveform::elapsedText(75), QStringLiteral("1:15"));

    // Cancelling brings the field back with the draft as it was.
    QTest::mouseClick(composer.cancelButton(), Qt::LeftButton);
    QCOMPARE(recorder.state(), Recorder::State::idle);
    QVERIFY(composer.field()->isVisible());
    QCOMPARE(composer.draft(), QStringLiteral("Half a thought "));

    // A transcript joins the draft with one space; none leaves it.
    composer.takeTranscript(std::nullopt);
    // With no transcript the draft must stay exact, down to the space at its end.
    QCOMPARE(composer.draft(), QStringLiteral("Half a thought "));
    composer.takeTranscript(QStringLiteral("ship it"));
    // The draft already ends in a space, so none is added: one space between them, not two.
    QCOMPARE(composer.draft(), QStringLiteral("Half a thought ship it"));

    // A microphone that fails says why above the box.
    script.starts = false;
    // The factory now hands out a capture that does not start. The recorder falls back to idle
    // instead of staying in a recording that is not running.
    QTest::mouseClick(composer.micButton(), Qt::LeftButton);
    QCOMPARE(recorder.state(), Recorder::State::idle);
    QVERIFY(composer.errorLine()->isVisible());
    QVERIFY(!composer.errorLine()->text().isEmpty());
}

void TestChatParts::listBuildsOnlyRowsInView()
{
    QList<ChatMessage> chat;
    for (int i = 0; i < 400; ++i) {
        // Odd numbers are replies and even ones questions, so the last row, m399, is a reply and
        // m398 above it has the user's bubble that is looked at below.
        chat.append(i % 2 ? reply(QStringLiteral("m%1").arg(i), QStringLiteral("Reply number %1 with **bold** words.").arg(i))
                          : fromUser(QStringLiteral("m%1").arg(i), QStringLiteral("Question %1").arg(i)));
    }
    m_model->setChat(chat);
    ChatListModel model(*m_model);
    ChatList list(m_styles, *m_model, m_people, model);
    list.resize(400, 600);
    list.show();
    list.scrollToEnd();
    // The gaps of 20 px alone let about 30 rows into 600 px, so 40 leaves room for rows just
    // outside the view but is far from all 400.
    QVERIFY(list.rowViews().size() < 40);
    QVERIFY(list.rowView(QStringLiteral("m399")));
    QVERIFY(!list.rowView(QStringLiteral("m0")));
    QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());

    // Rows stand one below the other, 20 px apart, none overlapping.
    const QList<MessageView *> views = list.rowViews();
    for (qsizetype i = 1; i < views.size(); ++i)
        QCOMPARE(views.at(i)->y(), views.at(i - 1)->geometry().bottom() + 1 + m_styles.panel.rowSpacing);

    // Labels in the rows draw in their own colours, not the scroll area's text colour.
    const QLabel *bubble = list.rowView(QStringLiteral("m398"))->findChild<QLabel *>();
    QVERIFY(bubble);
    // Asks for the colour through the label's own foreground role, which is the one it paints its
    // text with.
    QCOMPARE(bubble->palette().color(bubble->foregroundRole()), m_styles.message.bubbleText);

    // A jump across the whole list has to build the first rows and let the last ones go; otherwise
    // the number of views would grow with every scroll.
    list.verticalScrollBar()->setValue(0);
    QVERIFY(list.rowView(QStringLiteral("m0")));
    // Row positions count from the top of the viewport, so at scroll value 0 the first row stands
    // right below the padding.
    QCOMPARE(list.rowView(QStringLiteral("m0"))->y(), m_styles.panel.listPadding.top());
    QVERIFY(!list.rowView(QStringLiteral("m399")));
    QVERIFY(list.rowViews().size() < 40);
}

void TestChatParts::listFollowsNewContent()
{
    const QList<ChatMessage> chat = replies(60);
    m_model->setChat(chat);
    ChatListModel model(*m_model);
    ChatList list(m_styles, *m_model, m_people, model);
    list.resize(400, 500);
    list.show();
    list.verticalScrollBar()->setValue(0);

    // A new message brings the end into view even when scrolled up, easing there.
    ChatMessage streaming = reply(QStringLiteral("new"));
    streaming.streaming = true;
    m_model->changeChat({streaming.id}, [&streaming](QList<ChatMessage> &messages) { messages.append(streaming); });
    // Read straight after the change: the list is on its way and not there yet, which tells easing
    // from a jump.
    QVERIFY(list.verticalScrollBar()->value() < list.verticalScrollBar()->maximum());
    // Collects the different values the bar takes on the way. A jump would give one; more than two
    // prove that it moved in steps.
    QSet<int> passed;
    connect(list.verticalScrollBar(), &QScrollBar::valueChanged, &list, [&passed](int value) { passed.insert(value); });
    QTRY_COMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    QVERIFY(passed.size() > 2);
    QVERIFY(list.rowView(QStringLiteral("new")));

    // So does each frame, growing the row.
    const int before = list.rowView(QStringLiteral("new"))->height();
    LiveFrame frame;
    frame.id = streaming.id;
    frame.seq = 1;
    frame.text = QStringLiteral("A longer reply\n\nwith a second paragraph\n\nand a third one");
    m_model->setLive({{streaming.id, frame}});
    MessageView *view = list.rowView(QStringLiteral("new"));
    QVERIFY(view->height() > before);
    QVERIFY(view->caret());
    // Checked without waiting: as a frame grows the row the list keeps to the end at once, with no
    // easing as for a new message.
    QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    QCOMPARE(view->geometry().bottom() + 1 + m_styles.panel.listPadding.bottom() + 1, list.viewport()->height());

    // A frame that grows the row well past its guess builds no other row on the way.
    ChildCount built(list.viewport());
    frame.seq = 2;
    // Eighty table rows make the message far taller than the 500 px list, so a layout that guessed
    // a small height would have to correct itself by a lot.
    frame.text += QStringLiteral("\n\n|x|y|\n|-|-|\n") + QStringLiteral("|a|b|\n").repeated(80);
    m_model->setLive({{streaming.id, frame}});
    // Building rows for a passing position and dropping them again would show here as added
    // children. The check after it makes sure that the row itself was kept and not replaced.
    QCOMPARE(built.added, 0);
    QCOMPARE(list.rowView(QStringLiteral("new")), view);
    QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
}

void TestChatParts::listStaysAtTheEnd()
{
    const QList<ChatMessage> chat = replies(60);
    m_model->setChat(chat);
    ChatListModel model(*m_model);
    ChatList list(m_styles, *m_model, m_people, model);
    list.resize(400, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar *bar = list.verticalScrollBar();
    // It opens at the newest message.
    QVERIFY(bar->maximum() > 0);
    // No test code has scrolled yet, so the list itself went to the end when it was shown.
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(list.rowView(QStringLiteral("m59")));

    // Rows in view that grow after the jump, with no new message, keep the end in view.
    m_model->changeChat({QStringLiteral("m58")}, [](QList<ChatMessage> &messages) {
        // Changes a message that exists, the last but one. It stands above the last row, so its
        // growth would push that row out of view if the list kept its scroll value.
        messages[58].text = QStringLiteral("A reply that came out longer than guessed.\n\n").repeated(6);
    });
    QCOMPARE(bar->value(), bar->maximum());
    // So does a narrower list, its rows taller.
    list.resize(260, 500);
    // Lets layout work posted by the resize run before the position is read.
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), bar->maximum());
    const MessageView *last = list.rowView(QStringLiteral("m59"));
    QVERIFY(last);
    // The end is checked by the row as well as by the bar: a wrong maximum could match the bar's
    // value and still leave the last row cut off or floating.
    QCOMPARE(last->geometry().bottom() + 1 + m_styles.panel.listPadding.bottom() + 1, list.viewport()->height());
}

void TestChatParts::olderMessagesLeaveTheViewWhereItStands()
{
    const QList<ChatMessage> chat = replies(60);
    m_model->setChat(chat);
    ChatListModel model(*m_model);
    ChatList list(m_styles, *m_model, m_people, model);
    list.resize(400, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar *bar = list.verticalScrollBar();
    // Halfway, so that neither the start nor the end can hold the view in place by itself.
    bar->setValue(bar->maximum() / 2);
    // The first row whose top is in view, and where it stands.
    QString id;
    for (const ChatMessage &message : std::as_const(chat)) {
        // rowView() gives null for a row that is not built, and a negative y means that its top is
        // above the view. The first to pass both checks is the row a reader would be looking at.
        if (const MessageView *view = list.rowView(message.id); view && view->y() >= 0) {
            id = message.id;
            break;
        }
    }
    QVERIFY(!id.isEmpty());
    const MessageView *shown = list.rowView(id);
    const int y = shown->y();

    // 200 older messages come live, above everything.
    QStringList older;
    for (int i = 0; i < 200; ++i)
        older.append(QStringLiteral("old%1").arg(i));
    m_model->changeChat(older, [&older](QList<ChatMessage> &messages) {
        for (qsizetype i = 0; i < older.size(); ++i) {
            ChatMessage message = reply(older.at(i), QStringLiteral("Older %1").arg(i));
            // 100000 seconds are almost 28 hours, so all of these are older than the replies in
            // the list, which are five seconds old.
            message.at = at(-100000 + i);
            messages.prepend(message);
        }
    });
    QCoreApplication::processEvents();
    QVERIFY(list.rowView(id));
    // The same y means that the scroll value grew by just the height that came in above.
    QCOMPARE(list.rowView(id)->y(), y);
    // New messages at the end pull the list down, as listFollowsNewContent() shows; these must
    // not.
    QVERIFY(bar->value() < bar->maximum());
}

void TestChatParts::aCardThatGrowsGrowsItsRow_data()
{
    // The chat's width: its narrowest (the window at its 900 minimum), a usual one, its widest.
    QTest::addColumn<int>("chat");
    QTest::newRow("narrowest") << 320;
    QTest::newRow("usual") << 420;
    QTest::newRow("widest") << 720;
}

void TestChatParts::aCardThatGrowsGrowsItsRow()
{
    QFETCH(int, chat);
    m_model->setFiles({{"d-research", fileRow("d-research", "research", std::nullopt, "folder")}});
    ChatUpload asking = upload(QStringLiteral("up-g"), QStringLiteral("ask"));
    asking.summary = QStringLiteral("Research notes, 52 bytes: \u201cInterview 3\u201d (sorted by local rules)");
    asking.options = {UploadTarget::folder(QStringLiteral("d-research")), UploadTarget::newFolder("interviews")};
    // The pick is one of the two options, so the card adds no third row, and exactly two are
    // expected below.
    asking.suggestion = asking.options.first();
    asking.picked = asking.options.first();
    // The record goes in before the chat, since the message's card holds only the upload's id and
    // needs the record when its row is built.
    putUpload(asking);
    ChatMessage card = reply(QStringLiteral("card"));
    card.cards = QList<ChatCard>{ChatCard{ChatCard::Upload{QStringLiteral("up-g")}}};
    m_model->setChat({fromUser(QStringLiteral("q"), QStringLiteral("Here it is")), card});
    ChatListModel model(*m_model);
    ChatList list(m_styles, *m_model, m_people, model);
    list.resize(chat, 700);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    MessageView *row = list.rowView(QStringLiteral("card"));
    QVERIFY(row);
    // From here on this name hides the upload() helper within the function.
    auto *upload = row->findChild<UploadCard *>();
    QVERIFY(upload);
    const int before = row->height();

    // An action's sentence comes under the card: the row grows to hold it, every
    // option row keeping the height its two lines need, inside the card and apart.
    upload->finishAction(QStringLiteral("Attach the file again to file it."));
    QTRY_VERIFY(row->height() > before);
    // Growing is not enough: the row must have exactly the height its content asks for at this
    // width, neither cut off nor with a gap below.
    QCOMPARE(row->height(), row->heightForWidth(row->width()));
    QList<QAbstractButton *> options;
    for (QAbstractButton *button : upload->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->metaObject()->className() == QByteArray("PaintedButton")
            && !button->text().isEmpty())
            options.append(button);
    }
    QCOMPARE(options.size(), 2);
    const QFontMetrics label(m_styles.upload.optionLabel);
    const QFontMetrics hint(m_styles.upload.hint);
    // The padding above and below, the label's line, one pixel between, and the hint's line. With
    // a padding of 8 and lines of 17 and 14 that is 16 + 17 + 1 + 14 = 48.
    const int needed = 2 * m_styles.upload.optionPaddingY + label.height() + 1 + hint.height();
    for (const QAbstractButton *option : std::as_const(options)) {
        QVERIFY2(option->height() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(option->height()).arg(needed)));
        // An option's own position counts from its parent, which need not be the card, so it is
        // mapped to the card before the two are compared.
        const QRect inCard(option->mapTo(upload, QPoint(0, 0)), option->size());
        QVERIFY(upload->rect().contains(inCard));
    }
    QVERIFY(options.at(0)->geometry().bottom() < options.at(1)->geometry().top());
    // "Put it there" spans the card, as the option rows do.
    const QList<QAbstractButton *> put = buttonsNamed(upload, QStringLiteral("Put it there"));
    QCOMPARE(put.size(), 1);
    QCOMPARE(put.first()->geometry().left(), options.first()->geometry().left());
    QCOMPARE(put.first()->width(), options.first()->width());
}

void TestChatParts::stuckReplyEndsAtItsDeadline()
{
    // A reply left streaming, a fifth of a second before the limit on the panel's clock.
    QDateTime now = QDateTime::currentDateTimeUtc();
    ChatMessage stuck = reply(QStringLiteral("r"));
    stuck.streaming = true;
    stuck.cards = QList<ChatCard>{choices()};
    // As old as the limit less 200 ms, so the reply has a fifth of a second left on this clock.
    stuck.at = When::fractional(now.addMSecs(-(ReplyRules::runningLimitSeconds * 1000 - 200)));
    m_model->setChat({fromUser(QStringLiteral("q"), QStringLiteral("Ship?")), stuck});
    m_model->setLoaded(true);
    ChatView view(m_styles, *m_model, m_people, false);
    // Set before the view is shown, so that the rows are first drawn by the test's time and not by
    // the real one.
    view.setClock([&now] { return now; });
    view.resize(400, 600);
    view.show();
    // With text in the field, a running reply is the one thing left that keeps canSend() false.
    view.composer()->field()->setPlainText(QStringLiteral("And then?"));
    MessageView *row = view.list()->rowView(QStringLiteral("r"));
    QVERIFY(row);
    QVERIFY(row->isThinking());
    QVERIFY(!view.composer()->canSend());

    // Past the moment it was due, on a clock that stands still, nothing ends.
    QTest::qWait(400);
    // A timer set for the deadline has had time to fire by now. When it does, the view must ask
    // its clock again rather than take the reply as over.
    QVERIFY(row->isThinking());
    QVERIFY(!view.composer()->canSend());

    // Once the clock passes the limit, with no change in the store, the reply is over:
    // no progress, its answers offered, the composer free.
    now = now.addSecs(1);
    // Asks for the row anew each time, because the pointer from before may no longer be the view
    // on screen.
    QTRY_VERIFY(!view.list()->rowView(QStringLiteral("r"))->isThinking());
    QVERIFY(view.list()->rowView(QStringLiteral("r"))->findChild<Pills *>());
    QVERIFY(view.composer()->canSend());
}

void TestChatParts::panelHeaderAndCompose()
{
    // The ids give the length of the names: 25 letters and ".md" make 28 characters, 26 make 29.
    // These are the two sides of the limit for a name in the placeholder.
    m_model->setFiles({{"f-28", fileRow("f-28", QStringLiteral("a").repeated(25) + ".md", std::nullopt, "file")},
                       {"f-29", fileRow("f-29", QStringLiteral("b").repeated(26) + ".md", std::nullopt, "file")}});
    ChatView view(m_styles, *m_model, m_people, true);
    view.resize(380, 600);
    view.show();
    QCOMPARE(view.subtitle()->text(), QStringLiteral("· whole project"));
    QCOMPARE(view.composer()->field()->placeholderText(), QStringLiteral("Ask anything about the project"));
    // An id with no file behind it counts as no focus, so the panel goes on speaking of the whole
    // project.
    view.setFocusFile(QStringLiteral("no-such-file"));
    QCOMPARE(view.subtitle()->text(), QStringLiteral("· whole project"));
    view.setFocusFile(QStringLiteral("f-28"));
    QCOMPARE(view.composer()->field()->placeholderText(), QStringLiteral("Ask about ") + QStringLiteral("a").repeated(25) + ".md");
    view.setFocusFile(QStringLiteral("f-29"));
    // One character over the limit, and the middle is cut: 13 characters, "…", then the last 13
    // with the ending, 27 in all. A cut at the end would lose the file type.
    QCOMPARE(view.composer()->field()->placeholderText(),
             QStringLiteral("Ask about ") + QStringLiteral("b").repeated(13) + QStringLiteral("…") +
                 QStringLiteral("b").repeated(10) + ".md");

    QVERIFY(view.hideButton());
    QCOMPARE(view.hideButton()->accessibleName(), QStringLiteral("Hide chat"));
    // Only the start is compared; what stands in the brackets is left open.
    QVERIFY(view.hideButton()->toolTip().startsWith(QStringLiteral("Hide chat (")));
    QSignalSpy closed(&view, &ChatView::closed);
    QTest::mouseClick(view.hideButton(), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);

    // Text handed to the chat replaces a half-typed draft and is taken once.
    view.composer()->field()->setPlainText(QStringLiteral("half typed"));
    m_model->setCompose(QStringLiteral("Plan the next sprint"));
    QCOMPARE(view.composer()->draft(), QStringLiteral("Plan the next sprint"));
    // Taking the text empties it in the model. Left there, it could be put into the field again
    // over what the user typed since.
    QCOMPARE(m_model->compose(), std::nullopt);

    // Loading shows the placeholder; a loaded empty chat the intro line.
    QVERIFY(view.list()->lead());
    QCOMPARE(view.list()->lead()->accessibleName(), QStringLiteral("Loading"));
    m_model->setLoaded(true);
    // The cast gives null for the loading placeholder unless that is a label too, so it also
    // checks that the lead was exchanged.
    auto *intro = qobject_cast<QLabel *>(view.list()->lead());
    QVERIFY(intro);
    QCOMPARE(intro->text(), QStringLiteral("Ask Vantoly anything about Acme: draft a doc, plan a sprint, check a design "
                                           "against the stories."));
    m_model->setChat({reply(QStringLiteral("r"), QStringLiteral("Hello"))});
    // The first message takes the lead away; it must not stay above the chat.
    QVERIFY(!view.list()->lead());
}

void TestChatParts::drops_data()
{
    QTest::addColumn<QString>("me");
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("pending");

    // A web address and a second a.txt are mixed in. Neither may reach the composer: only local
    // files are attached, each once and in the order they came.
    const QList<QUrl> files{QUrl::fromLocalFile("/tmp/a.txt"), QUrl(QStringLiteral("https://example.com/x")),
                            QUrl::fromLocalFile("/tmp/b.txt"), QUrl::fromLocalFile("/tmp/a.txt")};
    QTest::newRow("editor") << "u1" << files << true << QStringList{"/tmp/a.txt", "/tmp/b.txt"};
    // Taken although nothing is left to attach: whether a drop is accepted depends on who the
    // reader is, not on what the addresses are.
    QTest::newRow("editor, a web link only") << "u1" << QList<QUrl>{QUrl(QStringLiteral("https://example.com"))} << true
                                             << QStringList();
    QTest::newRow("stakeholder") << "u2" << files << false << QStringList();
    QTest::newRow("not a member") << "u9" << files << false << QStringList();
}

void TestChatParts::drops()
{
    QFETCH(QString, me);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, accepted);
    QFETCH(QStringList, pending);

    // The same project as in init() but read as another person, which is why this test needs a
    // model of its own. It is declared before the view, so it outlives it.
    ProjectModel model(TestSupport::offlineClient(),
                       m_model->project(), me, QStringLiteral("me"), QStringLiteral("Me"));
    ChatView view(m_styles, model, m_people, false);
    view.resize(380, 600);
    view.show();
    QVERIFY(!view.hideButton());
    // The attach button follows the same right as the drop, so one expected value serves both.
    QCOMPARE(view.composer()->attachButton()->isVisible(), accepted);

    QMimeData data;
    data.setUrls(urls);
    const QPoint point = view.rect().center();
    // The events are made by hand and sent straight to the view, with no real drag. The data stays
    // on the stack and has to live until the drop has been handled.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    QCOMPARE(view.isDropping(), accepted);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    // The sign for dropping must be gone after the drop, whether it was taken or refused; no leave
    // event follows a drop to clear it.
    QVERIFY(!view.isDropping());
    QCOMPARE(view.composer()->pending(), pending);
}

// Makes the application object before the test object. That order matters: styles, widgets and
// TestSupport::offlineClient(), which is handed the application instance, all come after it.
QTEST_MAIN(TestChatParts)
#include "tst_chat_parts.moc"
