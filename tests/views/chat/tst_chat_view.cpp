// The chat panel against the local server, used as a member would: a question whose
// reply streams in and offers answers, and a file sent from the chat that is read,
// filed, moved and taken back through its card. Grabs of both looks are kept.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/chat/chat_upload.h"
#include "core/edits/chat_filing.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/chat/chat_list.h"
#include "views/chat/chat_styles.h"
#include "views/chat/chat_view.h"
#include "views/chat/composer.h"
#include "views/chat/message_field.h"
#include "views/chat/message_view.h"
#include "views/controls/push_button.h"
#include "views/chat/pill_button.h"
#include "views/chat/pills.h"
#include "views/chat/upload_card.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::await;

namespace {

// Used both to create the account and to sign in with it, so the two can't drift apart.
const QString password = QStringLiteral("a long enough password");

//! The button \a text of \a widget once it is laid out where a click can reach it.
QAbstractButton *buttonNamed(const QWidget *widget, const QString &text)
{
    // Takes the result of cardOf() as it is: while the list has no card for the upload this gives
    // null, and a QTRY_VERIFY around the call polls again instead of crashing.
    if (!widget)
        return nullptr;
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
        // isVisible() needs the parents shown as well, and the size stays empty until a layout has
        // placed the button. QTest aims at a widget's centre, so a button without a size can't be
        // clicked reliably.
        if (button->text() == text && button->isVisible() && !button->size().isEmpty())
            return button;
    }
    return nullptr;
}

} // namespace

// The tests run in the order they are declared and share one server, model and chat. The first
// leaves a finished conversation, the second writes the file that the third attaches, and the
// fourth stops the model for good, so that one has to stay last.
class TestChatView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void replyStreamsInAndOffersAnswers();
    void sentFileIsFiledMovedAndTakenBack();
    void grabBothLooks();
    void turnKeptWhileTheServerIsAwayOffersRetry();

private:
    //! The card of the upload \a id as the list shows it now.
    UploadCard *cardOf(ChatView &view, const QString &id) const;
    // The first stored upload called \a name, or an empty one if there is none. Callers tell the
    // two apart by the id.
    ChatUpload uploadNamed(const QString &name) const;

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Account> m_account;
    std::unique_ptr<ProjectModel> m_model;
    // Lives as long as the test object, so the file written for the upload is still there when
    // grabBothLooks() attaches it by the same path.
    QTemporaryDir m_folder;
    // Members rather than locals, since grabBothLooks() tells the looks apart by the addresses of
    // these two.
    ChatStyles m_light = ChatStyles::build(Appearance::light);
    ChatStyles m_dark = ChatStyles::build(Appearance::dark);
};

void TestChatView::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    // A failure here ends initTestCase(), and QTest then runs none of the tests, so they needn't
    // check the server themselves.
    QVERIFY(m_server->isRunning());
    const QString ada = m_server->createUser(QStringLiteral("ada@example.com"), password);
    const QString projectId = m_server->createProject(ada, QStringLiteral("Acme"));
    // The web API is the local server's too: its agent streams replies and its
    // classifier reads files.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    // Signing in comes before the two loads below, which go through the same Backend::db() and so
    // act as this user.
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
    await(m_account->load());

    // Put together by hand instead of being read from the server. Its id and the member's id are
    // the ones the server gave out above, which is what ties the model to the stored rows.
    Project project;
    project.id = projectId;
    project.name = QStringLiteral("Acme");
    project.key = QStringLiteral("AC");
    project.members = {Member{ada, {Role::po}, true}};
    // The profile's names, as the server checks authors against them.
    m_model = std::make_unique<ProjectModel>(Backend::db(), project, ada, QStringLiteral("ada"), QStringLiteral("ada"));
    m_model->listen();
    await(m_model->load());
    // A reply and an upload's progress reach the model as changes pushed by the server, so no test
    // may start before the channels listen. Without any channel all_of() is true at once, and the
    // wait ends without having waited.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(Backend::db().realtime().channels().cbegin(),
                                         Backend::db().realtime().channels().cend(),
                                         [](const Hosted::RealtimeChannel *channel) {
                                             return channel->status() == Hosted::RealtimeChannel::Status::Subscribed;
                                         }),
                             5000);
}

void TestChatView::cleanupTestCase()
{
    // QTest calls this even after a failed initTestCase(), when the model may not have been made
    // yet.
    if (m_model)
        m_model->stop();
    // Both go while the server is still up: it is a member, destroyed only with the test object.
    m_model.reset();
    m_account.reset();
}

UploadCard *TestChatView::cardOf(ChatView &view, const QString &id) const
{
    // Only rows that have a view now are searched. Callers look the card up again for every step
    // instead of keeping the pointer, which would dangle once the list replaced the row.
    for (MessageView *row : view.list()->rowViews()) {
        for (UploadCard *card : row->findChildren<UploadCard *>()) {
            if (card->upload().id == id)
                return card;
        }
    }
    return nullptr;
}

ChatUpload TestChatView::uploadNamed(const QString &name) const
{
    // Reads the model anew on each call, so a QTRY macro around it sees the status change. If two
    // uploads shared a name the first would win, which is why the tests send this file only once.
    for (const ChatUpload &upload : ChatUpload::stored(*m_model)) {
        if (upload.name == name)
            return upload;
    }
    return {};
}

void TestChatView::replyStreamsInAndOffersAnswers()
{
    ChatView view(m_light, *m_model, m_account->people(), true);
    view.resize(420, 720);
    view.show();

    // Each frame shows in the reply's row with one sign of progress.
    int framesWithProgress = 0;
    int frames = 0;
    // The view is the connection's context: the model outlives this test, and the lambda, which
    // holds references to locals, must not be called once the view is gone.
    connect(m_model.get(), &ProjectModel::liveChanged, &view, [&] {
        const QList<ChatMessage> &chat = m_model->chat();
        // Changes that bring no live text for the last message aren't counted as frames.
        if (chat.isEmpty() || !m_model->live().contains(chat.last().id))
            return;
        ++frames;
        // The row may not be there yet for an early frame. The || is worked out before the +=, so
        // a frame adds 0 or 1, and still 1 if caret and thinking showed together.
        if (MessageView *row = view.list()->rowView(chat.last().id))
            framesWithProgress += row->caret() || row->isThinking();
    });

    QTest::keyClicks(view.composer()->field(), QStringLiteral("Shall we ship?"));
    QTest::keyClick(view.composer()->field(), Qt::Key_Return);
    // Checked without waiting: the composer empties on Return itself, not when the server answers.
    QVERIFY(view.composer()->draft().isEmpty());
    // The question and the reply. The reply has its message, and so its id, from the start and
    // fills up while it streams.
    QTRY_COMPARE(m_model->chat().size(), 2);
    QCOMPARE(m_model->chat().first().text, QStringLiteral("Shall we ship?"));
    const QString replyId = m_model->chat().last().id;
    // While the reply runs, typed text waits.
    QTest::keyClicks(view.composer()->field(), QStringLiteral("And then?"));
    // The field isn't empty, so it is the running reply that holds sending back. The same text
    // stays there, and canSend() turns true further down without another key press.
    QVERIFY(!view.composer()->canSend());

    QTRY_VERIFY_WITH_TIMEOUT(!m_model->chat().last().streaming, 10000);
    // How many frames arrive depends on timing, so the two counts are only held to be above zero,
    // not equal.
    QVERIFY(frames > 0);
    QVERIFY(framesWithProgress > 0);
    MessageView *row = view.list()->rowView(replyId);
    QVERIFY(row);
    QVERIFY(!row->caret());
    QVERIFY(!row->isThinking());
    QVERIFY(row->groups().last().text.contains(QStringLiteral("local stand-in agent")));
    QTRY_VERIFY(view.composer()->canSend());
    // The open chat reads what the agent wrote.
    QTRY_COMPARE(m_model->unread(), 0);
    Pills *pills = row->findChild<Pills *>();
    QVERIFY(pills);
    // Two options, of which the first is "Yes", as the text sent below shows.
    QCOMPARE(pills->findChildren<PillButton *>().size(), 2);

    // Picking an answer sends it; the earlier reply's pills go.
    QTest::mouseClick(pills->findChildren<PillButton *>().first(), Qt::LeftButton);
    // Question, reply, picked answer and the reply to it make four, which puts the answer at index
    // 2.
    QTRY_COMPARE(m_model->chat().size(), 4);
    QCOMPARE(m_model->chat().at(2).text, QStringLiteral("Yes"));
    // Passes too if the list no longer keeps a view for the earlier reply. The row is looked up
    // again at each poll.
    QTRY_VERIFY(!view.list()->rowView(replyId) || !view.list()->rowView(replyId)->findChild<Pills *>());
    // The next test uses the same chat, so the second reply has to end here.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->chat().last().streaming, 10000);
    // "And then?" was typed but never sent.
    view.composer()->field()->clear();
}

void TestChatView::sentFileIsFiledMovedAndTakenBack()
{
    const QString path = m_folder.filePath(QStringLiteral("kickoff-minutes.md"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Kickoff minutes\n\nAttendees: Ada, Omar.\n\nWe agreed to ship the checkout first.\n");
    file.close();

    ChatView view(m_light, *m_model, m_account->people(), true);
    view.resize(420, 720);
    view.show();

    // The two events only point to this data and don't own it, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(view.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(view.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event goes first, as in a real drag. sendEvent() returns after the view has
    // handled the event, so isAccepted() and pending() can be read straight away.
    QCoreApplication::sendEvent(&view, &enter);
    QCoreApplication::sendEvent(&view, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(view.composer()->pending(), QStringList{path});
    // Files alone may be sent.
    QTest::keyClick(view.composer()->field(), Qt::Key_Return);
    QVERIFY(view.composer()->pending().isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(!uploadNamed(QStringLiteral("kickoff-minutes.md")).id.isEmpty(), 5000);
    // Taken only once the upload is stored. From here on cards are found by this id, not by the
    // file's name.
    const QString id = uploadNamed(QStringLiteral("kickoff-minutes.md")).id;
    QTRY_VERIFY(cardOf(view, id));
    // Whatever follows "reading" ends the wait. The classifier may have chosen a folder ("filed")
    // or not ("ask"), and the branch below brings both to "ask".
    QTRY_VERIFY_WITH_TIMEOUT(uploadNamed(QStringLiteral("kickoff-minutes.md")).status != QLatin1String("reading"), 10000);

    // Asked for a folder, or filed at once: either way it ends up filed by hand.
    if (uploadNamed(QStringLiteral("kickoff-minutes.md")).status == QLatin1String("filed")) {
        QTRY_VERIFY(buttonNamed(cardOf(view, id), QStringLiteral("Move")));
        QTest::mouseClick(buttonNamed(cardOf(view, id), QStringLiteral("Move")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(uploadNamed(QStringLiteral("kickoff-minutes.md")).status, QStringLiteral("ask"), 5000);
    }
    // The status changes in the model, the button in the card, so a new status doesn't yet mean
    // that the button can be clicked. Each click here waits for its button first.
    QTRY_VERIFY(buttonNamed(cardOf(view, id), QStringLiteral("Put it there")));
    QTest::mouseClick(buttonNamed(cardOf(view, id), QStringLiteral("Put it there")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(uploadNamed(QStringLiteral("kickoff-minutes.md")).status, QStringLiteral("filed"), 5000);
    // A copy from before Undo. Its node id is still needed after the file is taken back, whatever
    // the stored upload holds by then.
    const ChatUpload filed = uploadNamed(QStringLiteral("kickoff-minutes.md"));
    // The id is optional and is dereferenced on the next lines, so it is checked first.
    QVERIFY(filed.nodeId);
    QVERIFY(m_model->files().contains(*filed.nodeId));
    QTRY_VERIFY(buttonNamed(cardOf(view, id), QStringLiteral("Open")));
    // Connected before the click: the signal comes during mouseClick(), and the count is compared
    // without waiting.
    QSignalSpy opened(&view, &ChatView::opened);
    QTest::mouseClick(buttonNamed(cardOf(view, id), QStringLiteral("Open")), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), *filed.nodeId);
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel *label : cardOf(view, id)->findChildren<QLabel *>())
            all.append(label->text());
        return all;
    }();
    // The texts are joined with a space, so the phrase with its trailing space is found whether
    // the folder's name stands in the same label or in the next one.
    QVERIFY(texts.join(u' ').contains(QStringLiteral("Put it in ")));

    QTRY_VERIFY(buttonNamed(cardOf(view, id), QStringLiteral("Undo")));
    QTest::mouseClick(buttonNamed(cardOf(view, id), QStringLiteral("Undo")), Qt::LeftButton);
    // Undo keeps the upload's record, with the status "removed", and takes away only the file it
    // had been filed as.
    QTRY_COMPARE_WITH_TIMEOUT(uploadNamed(QStringLiteral("kickoff-minutes.md")).status, QStringLiteral("removed"), 5000);
    QTRY_VERIFY(!m_model->files().contains(*filed.nodeId));
    // The card's action ends, and the activity lines it logged reach the server.
    QTRY_VERIFY(cardOf(view, id) && !cardOf(view, id)->isBusy());
    // Asks the server on every call. QTRY_COMPARE evaluates it again at each poll, and so waits
    // until the stored lines have caught up with the model's.
    const auto storedLines = [this] {
        return await(Backend::db().execute(Hosted::Query(QStringLiteral("project_records"))
                                               .select(QStringLiteral("id"))
                                               .eq(QStringLiteral("project_id"), m_model->project().id)
                                               .eq(QStringLiteral("collection"), QStringLiteral("activity"))))
            .size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedLines(), m_model->activity().size(), 5000);
}

void TestChatView::grabBothLooks()
{
    const QString folder = QStringLiteral("/work/grabs/i18-views");
    // mkpath() also succeeds if the folder exists. Where it can't be made the test is skipped, not
    // failed.
    if (!QDir().mkpath(folder))
        QSKIP("No folder for the grabs.");
    for (const ChatStyles *styles : {&m_light, &m_dark}) {
        ChatView view(*styles, *m_model, m_account->people(), true);
        view.resize(420, 760);
        // The file comes from sentFileIsFiledMovedAndTakenBack(). It is attached but not sent, so
        // the grab shows the composer with an attachment and the chat stays as it was.
        view.composer()->attach({m_folder.filePath(QStringLiteral("kickoff-minutes.md"))});
        view.show();
        view.list()->scrollToEnd();
        const QString name = styles == &m_light ? "chat-light.png" : "chat-dark.png";
        QVERIFY(view.grab().save(folder + u'/' + name));
    }
}

void TestChatView::turnKeptWhileTheServerIsAwayOffersRetry()
{
    ChatView view(m_light, *m_model, m_account->people(), true);
    view.resize(420, 720);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(m_model->chat().isEmpty() || !m_model->chat().last().streaming, 10000);
    // The store stops listening, so that no reload after the outage is still running at the end.
    m_model->stop();
    // Stopped only after the wait above, since the composer sends nothing while a reply is
    // running.
    m_server->stop();
    QTest::keyClicks(view.composer()->field(), QStringLiteral("Anyone there?"));
    QVERIFY(view.composer()->canSend());
    QTest::keyClick(view.composer()->field(), Qt::Key_Return);

    // Kept: the reply says so, with Retry under it.
    QTRY_COMPARE(m_model->chat().last().text, Outbox::Kept().message());
    // The message in the chat alone wouldn't prove that the turn can be sent later; the outbox has
    // to hold it.
    QVERIFY(!ProjectEdits::of(*m_model).outbox().pending().isEmpty());
    const QString replyId = m_model->chat().last().id;
    MessageView *row = nullptr;
    // The assignment sits inside the polled condition, so the row is fetched anew each time. After
    // the wait, row is the view whose button was seen.
    QTRY_VERIFY((row = view.list()->rowView(replyId)) && row->retryButton() && row->retryButton()->isVisibleTo(row));

    // Back: Retry sends the turn, and goes.
    m_server->restart();
    // The backend isn't configured again after the restart, so the retry relies on the server
    // answering at its earlier address with the same key.
    row->retryButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(ProjectEdits::of(*m_model).outbox().pending().isEmpty(), 10000);
    // Fetched again, as the sent turn may have replaced the row or dropped it. A missing row, a
    // missing button and a hidden one all count as gone.
    row = view.list()->rowView(replyId);
    QVERIFY(!row || !row->retryButton() || !row->retryButton()->isVisibleTo(row));
}

// Makes a QApplication, which widgets need. The moc file is included after it because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestChatView)
#include "tst_chat_view.moc"
