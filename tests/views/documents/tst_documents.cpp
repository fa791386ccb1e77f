/*
 * Runs the document views against a live test server and checks both the local model and the rows
 * the server ends up with. A typical test seeds a file with insertDoc(), builds an EditableDoc or
 * a DocScreen over the loaded ProjectModel, drives it with simulated keys and clicks, and then
 * polls until the expected state appears. The server and the signed-in user last for the whole
 * run, while the project, model and window are new for each test. insertDoc() replaces the model,
 * so it has to come before any view is built. A test that stops the server must start it again,
 * because later tests use the same one.
 */
#include "core/backend/backend.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/controls/side_scroll.h"
#include "views/documents/block_renderer.h"
#include "views/documents/diff_view.h"
#include "views/documents/doc_screen.h"
#include "views/documents/doc_styles.h"
#include "views/documents/editable_doc.h"
#include "views/layouts/lazy_column.h"
#include "views/markdown/inline_text.h"
#include "views/markdown/markdown_styles.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QAccessible>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using Hosted::Query;
using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");

// Minimal block renderer that shows the markdown source as it stands, so tests can find a block by
// its exact source, such as "# T". The second argument is ignored, so struck blocks look like the
// others. The label has no parent, and whoever calls this takes it over.
QWidget *plainBlock(const QString &markdown, bool)
{
    auto *label = new QLabel(markdown);
    // QLabel otherwise guesses the format from the text, and a block that looks like HTML would be
    // shown as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// QTest calls init() and cleanup() around each test function and around each of its data rows, so
// two rows may seed the same file id without meeting each other's versions.
class TestDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void oneWriteAfterATypingPause();
    void switchingBlocksWithinThePauseKeepsBoth();
    void finishingUnchangedWritesNothing();
    void closedMidEditIsSaved_data();
    void closedMidEditIsSaved();
    void remoteVersionIsKept();
    void ownEchoKeepsTheField();
    void startWritingCreatesVersionOne();
    void unreachableSaveIsKept();
    void screenLineSaysWhatBecameOfTheSave();
    void firstSaveRebuildingTheScreenFailsNothing_data();
    void firstSaveRebuildingTheScreenFailsNothing();
    void openBlockKeepsTheAppendRowAndTheFocus();
    void screenChoosesDiffDocumentOrEmpty();
    void blocksAndTintsReachPastTheTextColumn();
    void draftButtonWaitsForItsRequest();
    void removedBlocksAreStruckThrough();
    void blocksReadTheirText_data();
    void blocksReadTheirText();
    void longDocumentsBuildOnlyTheBlocksInView_data();
    void longDocumentsBuildOnlyTheBlocksInView();
    void wideBlocksScrollSideways_data();
    void wideBlocksScrollSideways();

private:
    void insertDoc(const QString &id, const QList<std::pair<QString, QString>> &versions);
    QList<QJsonObject> serverVersions(const QString &fileId);
    void reload();
    EditableDoc *document(const QString &fileId, bool editable = true);
    //! Types \a text at the end of block \a index, opening it.
    void typeInto(EditableDoc &doc, qsizetype index, const QString &text);

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QString m_userId;
    QString m_projectId;
    // Views are built on a reference to this model, so it has to outlive them. reload() swaps it
    // for a new one, which leaves any view built earlier without its model.
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<QWidget> m_window;
    DocStyles m_docStyles = DocStyles::build(Appearance::light);
    Styles m_styles = Styles::build(Appearance::light);
    StoryStyles m_stories = StoryStyles::build(Appearance::light);
    MarkdownStyles m_markdownStyles = MarkdownStyles::build(Appearance::light);
};

// Runs once before the tests. The backend is pointed at the fixture first, because the sign-in
// already goes through Backend::db(). If a check fails here, QTest runs none of the test
// functions.
void TestDocuments::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_userId = m_server->createUser(QStringLiteral("ada@example.com"), password);
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
}

// The new project is what separates the tests on the shared server: rows are inserted and read
// back under m_projectId.
void TestDocuments::init()
{
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Acme"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
}

// The window goes before the model, because its document views refer to the model and may still
// save an open block while being destroyed. A test that has already reset the window leaves a null
// pointer here, and resetting that does nothing.
void TestDocuments::cleanup()
{
    m_window.reset();
    m_model.reset();
}

// Builds a new model from the server's rows and waits for it to load. The Project is put together
// by hand, so the role held here is independent of the server's member row;
// screenLineSaysWhatBecameOfTheSave() uses that to get a save refused.
void TestDocuments::reload()
{
    Project project;
    project.id = m_projectId;
    project.key = QStringLiteral("ACM");
    project.members = {Member{m_userId, {Role::po}, true}};
    m_model = std::make_unique<ProjectModel>(Backend::db(),
                                             project, m_userId, QStringLiteral("ada"), QStringLiteral("ada"));
    await(m_model->load());
    QVERIFY(!m_model->error());
}

// Takes the versions oldest first, as pairs of status and content, and numbers them from 1: an
// approved text followed by a draft become v1 and v2. An empty list creates a file without any
// version, which is the starting point of the empty-state tests.
void TestDocuments::insertDoc(const QString &id, const QList<std::pair<QString, QString>> &versions)
{
    m_server->insertRows(QStringLiteral("files"), {QJsonObject{{"project_id", m_projectId},
                                                               {"id", id},
                                                               {"parent_id", QJsonValue::Null},
                                                               {"name", id + u".md"_qs},
                                                               {"type", "file"},
                                                               {"kind", "markdown"},
                                                               {"feeds", QJsonArray()}}});
    QJsonArray rows;
    for (qsizetype i = 0; i < versions.size(); ++i)
        rows.append(QJsonObject{{"project_id", m_projectId}, {"file_id", id}, {"v", i + 1},
                                {"status", versions[i].first}, {"content", versions[i].second}, {"note", "n"},
                                {"author", "ada"}, {"date", "2026-03-01"}});
    // With no versions there is nothing to insert, and the file row stands alone.
    if (!rows.isEmpty())
        m_server->insertRows(QStringLiteral("file_versions"), rows);
    // The rows were written behind the model's back, so it has to be loaded again to know them.
    reload();
}

// Asks the server directly rather than the model, which may already show a text that hasn't been
// sent. The rows are ordered by version, so last() is the newest; calling last() or first() needs
// at least one row. Inside a QTRY macro each attempt sends a new query.
QList<QJsonObject> TestDocuments::serverVersions(const QString &fileId)
{
    QList<QJsonObject> result;
    const QJsonArray rows = await(Backend::db().execute(Query(QStringLiteral("file_versions"))
                                                            .select(QStringLiteral("*"))
                                                            .eq(QStringLiteral("project_id"), m_projectId)
                                                            .eq(QStringLiteral("file_id"), fileId)
                                                            .order(QStringLiteral("v"))));
    for (const QJsonValue &row : rows)
        result.append(row.toObject());
    return result;
}

// The returned view belongs to m_window and goes with it. A file without versions has no latest(),
// so the view then starts with an empty text. The connection uses the view as its context, so it
// ends when the view is deleted, even though the model lives on.
EditableDoc *TestDocuments::document(const QString &fileId, bool editable)
{
    auto *doc = new EditableDoc(m_docStyles, *m_model, fileId, m_model->latest(fileId) ? m_model->latest(fileId)->content : QString(),
                                editable, false, plainBlock, m_window.get());
    // The caller hands the view each new text of the document, as the document screen does.
    connect(m_model.get(), &ProjectModel::versionsChanged, doc,
            [this, doc, fileId] { doc->setContent(m_model->latest(fileId)->content); });
    doc->resize(600, 400);
    m_window->show();
    doc->show();
    return doc;
}

// An index equal to the number of blocks opens a new block at the end, and an empty text only
// opens the block. The keys are delivered before this returns, so what follows runs within the
// typing pause.
void TestDocuments::typeInto(EditableDoc &doc, qsizetype index, const QString &text)
{
    doc.open(index);
    // A failed check leaves only this helper, and the calling test goes on with the failure
    // recorded. The check also keeps the lines below from using a null field.
    QVERIFY(doc.field());
    doc.field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(doc.field(), text);
}

// Block 0 is the heading and block 1 is "One.", which is typed into in two bursts. Both bursts
// have to end up in one new version.
void TestDocuments::oneWriteAfterATypingPause()
{
    insertDoc(u"a"_qs, {{u"approved"_qs, u"# A\n\nOne.\n"_qs}});
    EditableDoc *doc = document(u"a"_qs);
    QSignalSpy writes(m_model.get(), &ProjectModel::versionsChanged);
    typeInto(*doc, 1, u" Two."_qs);
    // Has to stay shorter than the autosave pause, so that the second burst restarts the wait
    // instead of following a save.
    QTest::qWait(300);
    QTest::keyClicks(doc->field(), u" Three."_qs);
    QCOMPARE(writes.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(writes.size(), 1, 3000);
    // Leaves time for a surplus second write to show up before the count is checked again.
    QTest::qWait(800);
    QCOMPARE(writes.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(serverVersions(u"a"_qs).size(), 2, 3000);
    QCOMPARE(serverVersions(u"a"_qs).last().value("content").toString(), u"# A\n\nOne. Two. Three.\n"_qs);
    // The approved version isn't overwritten: the edit becomes a second version, with status
    // draft.
    QCOMPARE(serverVersions(u"a"_qs).last().value("status").toString(), u"draft"_qs);
    // An autosave leaves the block open, unlike finish().
    QCOMPARE(doc->editing(), std::optional<qsizetype>(1));
}

// Two edits follow each other faster than the autosave pause, and the first one changes how many
// blocks there are. Neither edit may be lost or land in the wrong block.
void TestDocuments::switchingBlocksWithinThePauseKeepsBoth()
{
    insertDoc(u"b"_qs, {{u"draft"_qs, u"A\n\nB\n\nC\n"_qs}});
    EditableDoc *doc = document(u"b"_qs);
    typeInto(*doc, 0, QString());
    // Two returns make a blank line, so the field of block 0 holds "A", a blank line and "A2",
    // which is two blocks of markdown.
    QTest::keyClick(doc->field(), Qt::Key_Return);
    QTest::keyClick(doc->field(), Qt::Key_Return);
    QTest::keyClicks(doc->field(), u"A2"_qs);
    // Block 2 is opened at once: the change of block 0 (one more block) is saved first.
    doc->open(2);
    // Block 2 was "C" when open(2) was called. Saving the split block 0 gives A, A2, B, C, so the
    // same block is now at index 3, and the view has to follow it there.
    QCOMPARE(doc->editing(), std::optional<qsizetype>(3));
    QCOMPARE(doc->field()->toPlainText(), u"C"_qs);
    QTest::keyClicks(doc->field(), u"!"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->latest(u"b"_qs)->content, u"A\n\nA2\n\nB\n\nC!\n"_qs, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(serverVersions(u"b"_qs).last().value("content").toString(), u"A\n\nA2\n\nB\n\nC!\n"_qs, 3000);
}

// An edit that ends with the text it began with must leave the approved version alone and not
// start a draft.
void TestDocuments::finishingUnchangedWritesNothing()
{
    insertDoc(u"c"_qs, {{u"approved"_qs, u"A\n\nB\n"_qs}});
    EditableDoc *doc = document(u"c"_qs);
    QSignalSpy writes(m_model.get(), &ProjectModel::versionsChanged);
    doc->open(1);
    QTest::keyClicks(doc->field(), u"x"_qs);
    // Takes the "x" back, so the block is "B" again by the time finish() compares it.
    QTest::keyClick(doc->field(), Qt::Key_Backspace);
    doc->finish();
    // An empty new block, finished, writes nothing either.
    doc->open(2);
    QTest::keyClick(doc->field(), Qt::Key_Escape);
    QVERIFY(!doc->editing());
    // A write put off by the autosave pause would arrive within this time; checking at once could
    // miss it.
    QTest::qWait(800);
    QCOMPARE(writes.size(), 0);
    QCOMPARE(serverVersions(u"c"_qs).size(), 1);
}

void TestDocuments::closedMidEditIsSaved_data()
{
    QTest::addColumn<bool>("wholeWindow");
    QTest::newRow("view deleted") << false;
    // The save hands the new text back while the window is in its destructor.
    QTest::newRow("window deleted") << true;
}

// The view is destroyed straight after the key press, before the typing pause is over, so the text
// can only reach the server if closing the view saves it. The model stays alive in both rows, and
// the polling below runs the event loop that lets the request finish.
void TestDocuments::closedMidEditIsSaved()
{
    QFETCH(bool, wholeWindow);
    insertDoc(u"d"_qs, {{u"draft"_qs, u"A\n"_qs}});
    EditableDoc *doc = document(u"d"_qs);
    typeInto(*doc, 0, u"!"_qs);
    if (wholeWindow)
        m_window.reset();
    else
        delete doc;
    QTRY_COMPARE_WITH_TIMEOUT(serverVersions(u"d"_qs).last().value("content").toString(), u"A!\n"_qs, 3000);
}

// The other member's change is put straight into the model, with no write to the server. The first
// half changes another block than the open one, and both changes are kept: "A (theirs)" from the
// model and "B!" from the field. The second half changes the open block itself.
void TestDocuments::remoteVersionIsKept()
{
    insertDoc(u"e"_qs, {{u"draft"_qs, u"A\n\nB\n"_qs}});
    EditableDoc *doc = document(u"e"_qs);
    typeInto(*doc, 1, u"!"_qs);
    // Another member's text arrives while the block is open.
    m_model->changeVersions({u"e"_qs}, [](ProjectModel::Versions &versions) { versions[u"e"_qs].last().content = u"A (theirs)\n\nB\n"_qs; });
    QTRY_COMPARE_WITH_TIMEOUT(m_model->latest(u"e"_qs)->content, u"A (theirs)\n\nB!\n"_qs, 3000);

    // When the block itself changed there, the edit is refused and nothing is overwritten.
    QSignalSpy failed(doc, &EditableDoc::failed);
    m_model->changeVersions({u"e"_qs}, [](ProjectModel::Versions &versions) { versions[u"e"_qs].last().content = u"A\n\nB (theirs)\n"_qs; });
    // The field was opened on a "B" that is no longer in the document, so this key leads to a save
    // that can't be applied, and failed is emitted.
    QTest::keyClicks(doc->field(), u"?"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 3000);
    QCOMPARE(m_model->latest(u"e"_qs)->content, u"A\n\nB (theirs)\n"_qs);
}

// A save comes back to the view through versionsChanged and setContent(). The view has to
// recognise its own text, because building the field again would lose the cursor and the undo
// history in the middle of typing.
void TestDocuments::ownEchoKeepsTheField()
{
    insertDoc(u"f"_qs, {{u"draft"_qs, u"A\n\nB\n"_qs}});
    EditableDoc *doc = document(u"f"_qs);
    typeInto(*doc, 1, u"xy"_qs);
    QPlainTextEdit *field = doc->field();
    QTRY_COMPARE_WITH_TIMEOUT(m_model->latest(u"f"_qs)->content, u"A\n\nBxy\n"_qs, 3000);
    // Compares the pointers: it must be the same field, not a new one with the same text.
    QCOMPARE(doc->field(), field);
    // "B" followed by "xy" is three characters, so the cursor still stands at the end.
    QCOMPARE(field->textCursor().position(), 3);
    QVERIFY(field->document()->isUndoAvailable());
}

// The file has no versions, so block 0 is a new block and the first save creates the first
// version. The saved text gets a closing newline that wasn't typed.
void TestDocuments::startWritingCreatesVersionOne()
{
    insertDoc(u"g"_qs, {});
    EditableDoc *doc = document(u"g"_qs);
    QCOMPARE(doc->appendButton()->text().endsWith(u"Start writing"_qs), true);
    typeInto(*doc, 0, u"# Notes"_qs);
    doc->finish();
    QTRY_COMPARE_WITH_TIMEOUT(serverVersions(u"g"_qs).size(), 1, 3000);
    QCOMPARE(serverVersions(u"g"_qs).first().value("content").toString(), u"# Notes\n"_qs);
    QCOMPARE(serverVersions(u"g"_qs).first().value("status").toString(), u"draft"_qs);
}

// The model takes the new text at once, while the outbox keeps the save until the server can be
// reached. An unreachable server must therefore neither emit failed nor take the typed text back.
void TestDocuments::unreachableSaveIsKept()
{
    insertDoc(u"h"_qs, {{u"draft"_qs, u"A\n"_qs}});
    EditableDoc *doc = document(u"h"_qs);
    // The server is gone when the autosave writes: the save waits, shown, and is no failure.
    m_server->stop();
    QSignalSpy failed(doc, &EditableDoc::failed);
    typeInto(*doc, 0, u"!"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(ProjectEdits::of(*m_model).outbox().pendingDocument(u"h"_qs), 3000);
    // Pending but no longer sending means that the first attempt is over. Only then does it mean
    // something that no failure was reported.
    QTRY_VERIFY_WITH_TIMEOUT(!ProjectEdits::of(*m_model).outbox().sendingDocument(u"h"_qs), 3000);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(doc->field()->toPlainText(), u"A!"_qs);
    QCOMPARE(m_model->latest(u"h"_qs)->content, u"A!\n"_qs);
    // Needed for the flush below and for the later tests, which share this server.
    m_server->restart();
    await(ProjectEdits::of(*m_model).outbox().flush());
    QCOMPARE(serverVersions(u"h"_qs).last().value("content").toString(), u"A!\n"_qs);
    QVERIFY(!ProjectEdits::of(*m_model).outbox().pendingDocument(u"h"_qs));
}

// Takes one screen through both ways a save can go wrong. With the server unreachable, notice()
// speaks of waiting and failure() stays empty; with the save refused, both give the reason. In
// each case retry() sends the kept edit and clears the line.
void TestDocuments::screenLineSaysWhatBecameOfTheSave()
{
    insertDoc(u"l"_qs, {{u"draft"_qs, u"A\n"_qs}});
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, u"l"_qs, true, plainBlock);
    screen.resize(800, 600);
    screen.show();
    QCOMPARE(screen.notice(), QString());

    m_server->stop();
    screen.document()->open(0);
    QTest::keyClicks(screen.document()->field(), u"!"_qs);
    screen.document()->finish();
    QTRY_COMPARE_WITH_TIMEOUT(screen.notice(), u"Not saved yet \u00b7 will send when back"_qs, 3000);
    QCOMPARE(screen.failure(), QString());
    m_server->restart();
    screen.retry();
    QTRY_VERIFY_WITH_TIMEOUT(!ProjectEdits::of(*m_model).outbox().pendingDocument(u"l"_qs), 3000);
    QCOMPARE(screen.notice(), QString());
    QCOMPARE(serverVersions(u"l"_qs).last().value("content").toString(), u"A!\n"_qs);

    // Refused: the line says why, in one sentence, until a later save gets through.
    await(Backend::db().execute(Query(QStringLiteral("project_members"))
                                    .update({{"roles", QJsonArray{"stakeholder"}}})
                                    .eq(QStringLiteral("project_id"), m_projectId)
                                    .eq(QStringLiteral("user_id"), m_userId)));
    // Only the server's member row has changed. The model still has the old role, so the screen
    // allows the edit and the refusal comes from the server.
    screen.document()->open(0);
    QTest::keyClicks(screen.document()->field(), u"?"_qs);
    screen.document()->finish();
    QTRY_VERIFY_WITH_TIMEOUT(screen.notice().startsWith(u"Your edit wasn't saved: "_qs), 3000);
    QCOMPARE(screen.notice(), screen.failure());
    // A refused edit is taken out of the model again, unlike one that is only waiting for the
    // server.
    QCOMPARE(m_model->latest(u"l"_qs)->content, u"A!\n"_qs);
    // Written through the fixture, because the signed-in client now has only the stakeholder role
    // in this project.
    m_server->exec(QStringLiteral("UPDATE project_members SET roles = '[\"po\"]' WHERE project_id = ?"), {m_projectId});
    screen.retry();
    // The line is empty while the retry is in flight too: wait for the save itself.
    QTRY_VERIFY_WITH_TIMEOUT(!ProjectEdits::of(*m_model).outbox().pendingDocument(u"l"_qs), 3000);
    QCOMPARE(screen.notice(), QString());
    // The "?" was gone from the model after the refusal but still held for the retry, so the text
    // ends as "A!?" without being typed again.
    QCOMPARE(serverVersions(u"l"_qs).last().value("content").toString(), u"A!?\n"_qs);
}

void TestDocuments::firstSaveRebuildingTheScreenFailsNothing_data()
{
    QTest::addColumn<bool>("approved");
    QTest::addColumn<bool>("finishes");
    QTest::addColumn<QString>("saved");
    // The first save turns the page into the diff (or the empty state into the document).
    QTest::newRow("approved, typing pause") << true << false << u"A\n\nB!\n"_qs;
    QTest::newRow("approved, block closed") << true << true << u"A\n\nB!\n"_qs;
    QTest::newRow("start writing, typing pause") << false << false << u"B!\n"_qs;
    QTest::newRow("start writing, block closed") << false << true << u"B!\n"_qs;
}

// The screen replaces its page after the first save, while that save is still being dealt with.
// The document is therefore asked for anew at each step instead of being kept in a pointer.
void TestDocuments::firstSaveRebuildingTheScreenFailsNothing()
{
    QFETCH(bool, approved);
    QFETCH(bool, finishes);
    QFETCH(QString, saved);
    // Gives each row its own file id. The tag's first character is turned into its number, so
    // "approved, block closed" gives 'a' = 97 and the id "r97f", and "start writing, typing pause"
    // gives 's' = 115 and "r115p".
    const QString id = u"r"_qs + QString::number(QTest::currentDataTag()[0]) + (finishes ? u"f"_qs : u"p"_qs);
    insertDoc(id, approved ? QList<std::pair<QString, QString>>{{u"approved"_qs, u"A\n\nB\n"_qs}}
                           : QList<std::pair<QString, QString>>{});
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, id, true, plainBlock);
    screen.resize(800, 600);
    screen.show();
    QVERIFY(screen.document());
    // For the approved text this opens "B", and for the empty file a new block. Typing "!" or "B!"
    // then leaves "B!" in the field either way.
    screen.document()->open(approved ? 1 : 0);
    QVERIFY(screen.document()->field());
    QTest::keyClicks(screen.document()->field(), approved ? u"!"_qs : u"B!"_qs);
    if (finishes)
        screen.document()->finish();
    QTRY_COMPARE_WITH_TIMEOUT(serverVersions(id).size(), approved ? 2 : 1, 3000);
    // An approved version with a draft after it is shown as a diff, while a lone draft is shown as
    // a document.
    QCOMPARE(screen.content(), approved ? DocScreen::Content::diff : DocScreen::Content::document);
    // The page built again shows its blocks.
    LazyColumn *column = approved ? screen.diff()->column() : screen.document()->column();
    QTRY_VERIFY(column->widget(0) && column->widget(0)->isVisible());
    // Lets a late failure or a second write from the replaced page arrive before the checks below.
    QTest::qWait(100);
    QCOMPARE(screen.failure(), QString());
    QCOMPARE(serverVersions(id).size(), approved ? 2 : 1);
    QCOMPARE(serverVersions(id).last().value("content").toString(), saved);
}

void TestDocuments::openBlockKeepsTheAppendRowAndTheFocus()
{
    insertDoc(u"k"_qs, {{u"draft"_qs, u"A\n\nB\n"_qs}});
    EditableDoc *doc = document(u"k"_qs);
    // A widget only gets the keyboard focus in an active window, so the focus checks below depend
    // on this.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    doc->open(0);
    QVERIFY(doc->appendButton());
    QVERIFY(doc->appendButton()->text().endsWith(u"Add a paragraph"_qs));
    // Escape closes the block; the focus stays in the document, not on the next control.
    QTRY_VERIFY(doc->field()->hasFocus());
    QTest::keyClick(doc->field(), Qt::Key_Escape);
    QVERIFY(!doc->editing());
    QTRY_VERIFY(doc->hasFocus());

    // A new block shows the hint with its markdown applied, until something is typed.
    doc->appendButton()->click();
    // The document has blocks 0 and 1, so the appended one is block 2.
    QTRY_COMPARE(doc->editing(), std::optional<qsizetype>(2));
    // The hint is a label laid over the field, since a field's own placeholder can't show bold
    // text. The placeholder has to stay empty, or both would be drawn.
    auto *hint = doc->field()->viewport()->findChild<QLabel *>();
    QVERIFY(hint);
    QVERIFY(doc->field()->placeholderText().isEmpty());
    QCOMPARE(hint->textFormat(), Qt::RichText);
    QVERIFY(hint->text().contains(u"<b>bold</b>"_qs));
    QVERIFY(hint->isVisible());
    QTest::keyClicks(doc->field(), u"C"_qs);
    QVERIFY(!hint->isVisible());
}

// Compares horizontal positions within the page, first in the diff and then in the document, so
// that text keeps the same left edge when the reader switches between them.
void TestDocuments::blocksAndTintsReachPastTheTextColumn()
{
    insertDoc(u"t"_qs, {{u"approved"_qs, u"# T\n\nOld.\n"_qs}, {u"draft"_qs, u"# T\n\nNew.\n"_qs}});
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, u"t"_qs, true, plainBlock);
    screen.resize(900, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(screen.diff());
    // The page is made anew with each content.
    QWidget *page = screen.diff()->parentWidget();
    const int column = page->layout()->contentsMargins().left();
    // Captures the page by reference, because the variable is pointed at the document's page
    // further down and the lambda has to measure against that one.
    const auto leftOf = [&page](const QWidget *widget) { return widget->mapTo(page, QPoint(0, 0)).x(); };
    // Each text starts at the column's edge; a changed block's tint 10 pt before it.
    QTRY_VERIFY(!screen.diff()->rows().isEmpty());
    for (QWidget *row : screen.diff()->rows()) {
        const QLabel *text = row->findChild<QLabel *>();
        QVERIFY(text);
        QCOMPARE(leftOf(text), column);
        // The heading is the same in both versions and has no tint; the rows for "Old." and "New."
        // are the ones that start earlier.
        if (text->text() != u"# T"_qs)
            QCOMPARE(leftOf(row), column - m_docStyles.blockInsetX);
    }
    // The same for the document's blocks.
    screen.setChoices(std::nullopt, false);
    QVERIFY(screen.document());
    page = screen.document()->parentWidget();
    QTRY_VERIFY(!screen.document()->findChildren<QLabel *>().isEmpty());
    // Counts the labels that were compared, so the loop can't pass by finding none.
    int shown = 0;
    for (const QLabel *text : screen.document()->findChildren<QLabel *>()) {
        if (text->isVisible() && (text->text() == u"# T"_qs || text->text() == u"New."_qs)) {
            QTRY_COMPARE(leftOf(text), column);
            ++shown;
        }
    }
    QCOMPARE(shown, 2);
}

// Without a choice, a draft on top of an approved version opens as a diff. The first argument of
// setChoices() picks an older version and the second switches the diff on or off; std::nullopt
// leaves the choice to the screen.
void TestDocuments::screenChoosesDiffDocumentOrEmpty()
{
    insertDoc(u"s"_qs, {{u"approved"_qs, u"# S\n\nOld.\n"_qs}, {u"draft"_qs, u"# S\n\nNew.\n"_qs}});
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, u"s"_qs, true, plainBlock);
    QCOMPARE(screen.content(), DocScreen::Content::diff);
    // The three runs are the unchanged heading, the removed "Old." and the added "New.".
    QCOMPARE(screen.diff()->runCount(), 3);
    screen.setChoices(std::nullopt, false);
    QCOMPARE(screen.content(), DocScreen::Content::document);
    QVERIFY(screen.olderLine().isEmpty());
    screen.setChoices(1, std::nullopt);
    QCOMPARE(screen.content(), DocScreen::Content::document);
    QCOMPARE(screen.olderLine(), u"You're looking at v1 from 2026-03-01. The latest is v2."_qs);
    // There is no v7, so the screen claims no older version.
    screen.setChoices(7, std::nullopt);
    QVERIFY(screen.olderLine().isEmpty());
}

// The button is disabled from the click until its request is over. The second click comes while it
// is disabled, and QAbstractButton::click() does nothing then, so the chat ends up with one
// message from the user.
void TestDocuments::draftButtonWaitsForItsRequest()
{
    insertDoc(u"n"_qs, {});
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, u"n"_qs, true, plainBlock);
    QCOMPARE(screen.content(), DocScreen::Content::empty);
    QVERIFY(screen.document());
    PushButton *draft = screen.draftButton();
    QVERIFY(draft);
    // Its sparkles lead the label.
    QVERIFY(!draft->icon().isNull());
    draft->click();
    QVERIFY(!draft->isEnabled());
    draft->click();
    QTRY_VERIFY_WITH_TIMEOUT(draft->isEnabled(), 5000);
    // One request went out.
    QCOMPARE(std::count_if(m_model->chat().cbegin(), m_model->chat().cend(),
                           [](const ChatMessage &message) { return message.role == QLatin1String("user"); }),
             1);

    // The agent's draft arrives through the store: the screen shows it as the document.
    m_model->changeVersions({u"n"_qs}, [](ProjectModel::Versions &versions) {
        Version v;
        v.fileId = u"n"_qs;
        v.v = 1;
        v.status = u"draft"_qs;
        v.content = u"# Drafted\n"_qs;
        versions[u"n"_qs] = {v};
    });
    // Checked without polling: the screen has to follow a change of the model at once.
    QCOMPARE(screen.content(), DocScreen::Content::document);
    QCOMPARE(screen.document()->content(), u"# Drafted\n"_qs);
    QVERIFY(!screen.draftButton());
}

// The sample holds plain text, a bold run and a list item, because each run has its own character
// format and the strike has to reach all of them. The pass with false shows that the strike comes
// from the flag.
void TestDocuments::removedBlocksAreStruckThrough()
{
    const MarkdownStyles styles = MarkdownStyles::build(Appearance::light);
    const BlockRenderer render = markdownRenderer(styles);
    for (const bool struck : {false, true}) {
        // The renderer returns a view without a parent, so the test has to own it.
        std::unique_ptr<QWidget> view(render(u"Some **bold** text\n\n- an item"_qs, struck));
        const QList<QTextEdit *> texts = view->findChildren<QTextEdit *>();
        QVERIFY(!texts.isEmpty());
        for (QTextEdit *text : texts) {
            for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
                for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                    QCOMPARE(fragment.fragment().charFormat().fontStrikeOut(), struck);
            }
        }
    }
}

// The names are the blocks' text without heading marks, emphasis, list dashes or code fences. An
// editable document describes its blocks as clickable, a read-only one leaves the description
// empty, and a diff describes only the changed rows, even when editing is allowed.
void TestDocuments::blocksReadTheirText_data()
{
    QTest::addColumn<bool>("changes");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("descriptions");

    const QStringList blocks{u"The plan"_qs, u"Ship vouchers first."_qs, u"cards\ncodes"_qs, u"make all"_qs};
    const QString click = u"Click to edit"_qs;
    QTest::newRow("document") << false << true << blocks << QStringList{click, click, click, click};
    QTest::newRow("read only") << false << false << blocks << QStringList{{}, {}, {}, {}};
    QTest::newRow("changes") << true << true
                             << QStringList{u"The plan"_qs, u"Ship gift cards first."_qs, u"Ship vouchers first."_qs,
                                            u"cards\ncodes"_qs, u"make all"_qs}
                             << QStringList{{}, u"Removed"_qs, u"Added"_qs, {}, {}};
}

void TestDocuments::blocksReadTheirText()
{
    QFETCH(bool, changes);
    QFETCH(bool, editable);
    QFETCH(QStringList, names);
    QFETCH(QStringList, descriptions);

    // Both versions end with the same list and code block, so only the paragraph differs and gives
    // the diff a removed and an added row.
    const QString rest = u"\n\n- cards\n- codes\n\n```\nmake all\n```\n"_qs;
    insertDoc(u"r"_qs, {{u"approved"_qs, u"# The plan\n\nShip *gift cards* first."_qs + rest},
                        {u"draft"_qs, u"# The plan\n\nShip **vouchers** first."_qs + rest}});
    const BlockRenderer render = markdownRenderer(m_markdownStyles);
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, u"r"_qs, editable, render);
    if (!changes)
        screen.setChoices(std::nullopt, false);
    screen.resize(900, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // A function rather than a stored list, because the rows are built after the screen is shown
    // and have to be asked for again on each attempt.
    const auto rows = [&] { return changes ? screen.diff()->rows() : screen.document()->blockRows(); };
    QTRY_COMPARE(rows().size(), names.size());
    // A screen reader reads each block's text, without its markup, as the block's name.
    QStringList read;
    QStringList described;
    for (QWidget *row : rows()) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(row);
        QVERIFY(face);
        read.append(face->text(QAccessible::Name));
        described.append(face->text(QAccessible::Description));
    }
    QCOMPARE(read, names);
    QCOMPARE(described, descriptions);
}

void TestDocuments::longDocumentsBuildOnlyTheBlocksInView_data()
{
    QTest::addColumn<bool>("changes");
    QTest::newRow("document") << false;
    QTest::newRow("diff") << true;
}

// Uses a document far taller than the window and checks that widgets exist only for the rows near
// the visible part, at the top and again after scrolling to the end.
void TestDocuments::longDocumentsBuildOnlyTheBlocksInView()
{
    QFETCH(bool, changes);
    QString older;
    QString newer;
    for (int i = 0; i < 2000; ++i) {
        older += QStringLiteral("Paragraph %1 of a long document.\n\n").arg(i);
        // Every hundredth paragraph differs, from 0 to 1900, which makes 20 changed blocks.
        newer += QStringLiteral("Paragraph %1 of a long document%2.\n\n").arg(i).arg(i % 100 == 0 ? u" (changed)"_qs : u""_qs);
    }
    insertDoc(u"long"_qs, {{u"approved"_qs, older}, {u"draft"_qs, newer}});
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, u"long"_qs, true, markdownRenderer(m_markdownStyles),
                     {std::nullopt, changes});
    screen.resize(1000, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(screen.content(), changes ? DocScreen::Content::diff : DocScreen::Content::document);
    LazyColumn *column = changes ? screen.diff()->column() : screen.document()->column();
    // In the diff a changed paragraph takes two rows, removed and added: 2000 + 20 = 2020. The
    // document has one row for each block and one more for adding a paragraph: 2000 + 1 = 2001.
    QCOMPARE(column->count(), changes ? 2020 : 2001);
    // A screenful of rows and their text, not one per block.
    QVERIFY(column->widgets().size() < 60);
    QVERIFY(screen.findChildren<InlineText *>().size() < 60);
    QVERIFY(column->widget(0));

    // Looks at direct children only, so that a scroll area nested inside the page can't be taken
    // for the screen's own.
    auto *scroll = screen.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(scroll);
    // Scrolled to the end (which moves as the guessed heights give way to measured ones).
    QTRY_VERIFY([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return column->widget(column->count() - 1) != nullptr;
    }());
    // Rows that leave the view are let go, so a row pointer taken before a scroll can't be relied
    // on after it.
    QVERIFY(!column->widget(0));
    QVERIFY(column->widgets().size() < 60);
}

// Both samples are wider than the text column and can't be wrapped: the word has 39 characters, so
// the table's header row holds 156 and the code line, with the word eight times, 312.
void TestDocuments::wideBlocksScrollSideways_data()
{
    const QString word = u"unbreakable_identifier_that_keeps_going"_qs;
    const QString table = u"| %1 | %1 | %1 | %1 |\n|---|---|---|---|\n| a | b | c | d |\n"_qs.arg(word);
    const QString code = u"```\n%1\n```\n"_qs.arg(word.repeated(8));
    QTest::addColumn<QString>("wide");
    QTest::addColumn<bool>("changes");
    QTest::newRow("table in a diff") << table << true;
    QTest::newRow("code in a diff") << code << true;
    QTest::newRow("table in the document") << table << false;
    QTest::newRow("code in the document") << code << false;
}

void TestDocuments::wideBlocksScrollSideways()
{
    QFETCH(QString, wide);
    QFETCH(bool, changes);
    // The wide block stays, and comes again as an added one.
    insertDoc(u"wide"_qs, {{u"approved"_qs, u"# W\n\n"_qs + wide + u"\nOld.\n"_qs},
                            {u"draft"_qs, u"# W\n\n"_qs + wide + u"\nNew.\n\n"_qs + wide}});
    DocScreen screen(m_styles, m_stories, m_docStyles, *m_model, nullptr, u"wide"_qs, true, markdownRenderer(m_markdownStyles),
                     {std::nullopt, changes});
    // Much wider than the text column, so there is a margin beside it into which a block could
    // wrongly spill.
    screen.resize(1400, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(screen.content(), changes ? DocScreen::Content::diff : DocScreen::Content::document);

    auto *scroll = screen.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    // QScrollArea::setWidget() turns on autoFillBackground for the widget it is given, so the page
    // has to switch it off after that call for the check below to hold.
    QWidget *page = scroll->widget();
    // The two views are of different classes, so one branch is cast to QWidget to give the
    // expression a common type.
    QWidget *content = changes ? static_cast<QWidget *>(screen.diff()) : screen.document();
    // The text column is at most 820 wide; rows reach 10 into its margins, no further.
    QTRY_COMPARE(page->width(), scroll->viewport()->width());
    // The page lets the screen's background through.
    QVERIFY(!page->autoFillBackground());
    QVERIFY(content->width() <= 820);
    const QList<SideScroll *> scrollers = content->findChildren<SideScroll *>();
    // The draft holds the wide block twice. In the diff these are the unchanged block and the
    // added one, and in the document they are two ordinary blocks.
    QCOMPARE(scrollers.size(), 2);
    for (SideScroll *sideways : scrollers) {
        const QRect onPage(sideways->mapTo(page, QPoint(0, 0)), sideways->size());
        QVERIFY2(onPage.right() <= content->mapTo(page, QPoint(content->width(), 0)).x() + m_docStyles.blockInsetX,
                 qPrintable(u"%1 past the column"_qs.arg(onPage.right())));
        // A range above zero shows that the content really is wider than its frame and wasn't cut
        // off or squeezed. Nothing has been scrolled yet, so more() has to be true as well.
        QVERIFY(sideways->horizontalScrollBar()->maximum() > 0);
        QVERIFY(sideways->more());
        // A filled background would hide the tint of an added block behind it.
        QVERIFY(!sideways->widget()->autoFillBackground());
    }
}

// The class is declared in a .cpp file, so the code moc generates for it has to be included at the
// end of this same file.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
