/*
 * Drives the screens that show a project's file, from the PDF text helper up to the whole
 * FileScreen, against a server started once for the run. A test puts its row on the server with
 * insertFile, then calls reload, because the model at hand was loaded before the row existed, and
 * builds its screen on the new model. Text typed into an editor travels the other way, through the
 * model to the server, and storedText reads it there without asking the model. Changes made with
 * changeFiles stand for edits from elsewhere. Screens are locals of the test, so they are gone
 * before cleanup drops the model.
 */
#include "core/account/account.h"
#include "core/account/roles.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/controls/pane_placeholder.h"
#include "views/controls/segment_button.h"
#include "views/files/blob_screen.h"
#include "views/files/failure_line.h"
#include "views/files/file_screen.h"
#include "views/files/file_styles.h"
#include "views/files/html_screen.h"
#include "views/files/on_the_web.h"
#include "views/files/text_file_editor.h"
#include "views/files/text_screen.h"
#include "views/planning/board_view.h"
#include "views/previews/preview_style.h"
#include "views/previews/quick_look_view.h"
#include "views/previews/web_frame.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"
#include "../../support/web_engine_test.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using Hosted::Query;
using TestSupport::await;

namespace {

// Used both to create the user and to sign in, so the two calls cannot drift apart.
const QString password = QStringLiteral("a long enough password");

} // namespace

class TestFileScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pdfText_data();
    void pdfText();
    void textEditorSavesAfterAPause();
    void textEditorShowsAFailureUntilASaveSucceeds();
    void textEditorIsReadOnly_data();
    void textEditorIsReadOnly();
    void blob_data();
    void blob();
    void blobWithoutKeySendsNoRequest();
    void htmlFileFollowsItsText();
    void screenFollowsTheKind_data();
    void screenFollowsTheKind();

private:
    QString insertFile(const QString &name, const QString &kind, const QJsonValue &body);
    QString storedText(const QString &fileId);
    void reload();

    // Declared before m_model: members are destroyed in reverse order, so the server outlives the
    // model that talks to it.
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QString m_userId;
    QString m_projectId;
    // Screens get this by reference or pointer. Reload replaces the object, so it has to run
    // before a screen is built, not while one is alive.
    std::unique_ptr<ProjectModel> m_model;
    FileStyles m_fileStyles = FileStyles::build(Appearance::light);
    Styles m_styles = Styles::build(Appearance::light);
    PreviewStyle m_previewStyle = PreviewStyle::build(Appearance::light);
    // Numbers both file ids and blob keys, and is not reset between tests, so an id is not used
    // twice in a run. A blob row takes two numbers: from 4, the key holds "blob-5" and the file
    // becomes "f6".
    int m_files = 0;
};

// Runs once, before the other slots. A failed check here makes Qt Test skip the test functions,
// which could do nothing without the server and the sign-in.
void TestFileScreens::initTestCase()
{
    // Sends QStandardPaths to test folders before anything below asks for a path, so a run leaves
    // the user's own data alone.
    QStandardPaths::setTestModeEnabled(true);
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_userId = m_server->createUser(QStringLiteral("ada@example.com"), password);
    // The backend must have the fixture's address and key before db() is used for the sign-in on
    // the next line.
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
}

// Qt Test calls this before each test function and again for each data row. The new project keeps
// rows left by one run out of the next; the user stays the same.
void TestFileScreens::init()
{
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Acme"));
    reload();
}

void TestFileScreens::cleanup()
{
    m_model.reset();
}

// Builds the project's description by hand; its id must be that of the stored project, since the
// files are looked up by it. The signed-in user is entered as a member with the product owner
// role.
void TestFileScreens::reload()
{
    Project project;
    project.id = m_projectId;
    project.key = QStringLiteral("ACM");
    project.members = {Member{m_userId, {Role::po}, true}};
    m_model = std::make_unique<ProjectModel>(Backend::db(),
                                             project, m_userId, QStringLiteral("ada"), QStringLiteral("ada"));
    // QVERIFY leaves just this helper when it fails. The failure is recorded, but the calling test
    // runs on.
    await(m_model->load());
    QVERIFY(!m_model->error());
}

// Writes the row straight to the server and returns its id; m_model does not change. Name, kind
// and body are what the tests vary, the other columns are the same for each file.
QString TestFileScreens::insertFile(const QString &name, const QString &kind, const QJsonValue &body)
{
    const QString id = QStringLiteral("f%1").arg(++m_files);
    m_server->insertRows(QStringLiteral("files"), {QJsonObject{{"project_id", m_projectId},
                                                               {"id", id},
                                                               {"parent_id", QJsonValue::Null},
                                                               {"name", name},
                                                               {"type", "file"},
                                                               {"kind", kind},
                                                               {"body", body},
                                                               {"feeds", QJsonArray()}}});
    return id;
}

// Gives an empty string both when the row is missing and when its body has no text, so a
// comparison with real text also proves that the row is there.
QString TestFileScreens::storedText(const QString &fileId)
{
    const QJsonArray rows = await(Backend::db().execute(
        Query(QStringLiteral("files")).select(QStringLiteral("body")).eq(QStringLiteral("project_id"), m_projectId)
            .eq(QStringLiteral("id"), fileId)));
    return rows.isEmpty() ? QString() : rows.first()[QLatin1String("body")][QLatin1String("text")].toString();
}

void TestFileScreens::pdfText_data()
{
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("pages joined by a blank line")
        << QJsonValue(QJsonObject{{"pages", QJsonArray{"One", "Two", "Three"}}}) << u"One\n\nTwo\n\nThree"_qs;
    // The number and the object leave no empty page behind: One and Two end up with a single blank
    // line between them.
    QTest::newRow("other elements skipped")
        << QJsonValue(QJsonObject{{"pages", QJsonArray{"One", 2, QJsonObject(), "Two"}}}) << u"One\n\nTwo"_qs;
    // The last three rows expect empty text for a body of the wrong shape. QCOMPARE treats a null
    // and an empty QString as equal, so they do not tell the two apart.
    QTest::newRow("pages not a list") << QJsonValue(QJsonObject{{"pages", "One"}}) << QString();
    QTest::newRow("body not an object") << QJsonValue(QJsonArray{"One"}) << QString();
    QTest::newRow("no pages") << QJsonValue(QJsonObject{}) << QString();
}

void TestFileScreens::pdfText()
{
    QFETCH(QJsonValue, body);
    QFETCH(QString, text);

    QCOMPARE(FileScreen::pdfText(body), text);
    // A file without a body at all. This does not depend on the data row and is simply repeated
    // with each.
    QCOMPARE(FileScreen::pdfText(std::nullopt), QString());
}

// Takes one editor through idle, typing, saving and idle again, and changes the file from
// elsewhere once while a save waits and once after it.
void TestFileScreens::textEditorSavesAfterAPause()
{
    const QString id = insertFile(QStringLiteral("todo.txt"), QStringLiteral("text"), QJsonObject{{"text", "a"}});
    reload();
    TextFileEditor editor(m_fileStyles, *m_model, id, true);
    QCOMPARE(editor.editor()->toPlainText(), u"a"_qs);
    // Filling the editor from the file must not count as an edit, or opening a file would write
    // it.
    QVERIFY(!editor.isPending());

    // Without this the typing would start before the "a" and give "bca".
    editor.editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.editor(), u"bc"_qs);
    QVERIFY(editor.isPending());
    // A change from elsewhere while a save waits is ignored; the local text wins.
    m_model->changeFiles({id}, [&](ProjectModel::Files &files) { files[id].body = QJsonObject{{"text", "remote"}}; });
    QCOMPARE(editor.editor()->toPlainText(), u"abc"_qs);
    // The pause and the reply both need the event loop, which the waiting macro runs. The five
    // seconds have to cover the two together.
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isPending(), 5000);
    // The stored text is the typed one, so the ignored "remote" did not slip into the save either.
    QCOMPARE(storedText(id), u"abc"_qs);

    // Idle, a change from elsewhere replaces the text and is not written back.
    m_model->changeFiles({id}, [&](ProjectModel::Files &files) { files[id].body = QJsonObject{{"text", "theirs"}}; });
    QCOMPARE(editor.editor()->toPlainText(), u"theirs"_qs);
    // Text taken over from the model must not look like typing, or the editor would send it back
    // to the server.
    QVERIFY(!editor.isPending());
    QCOMPARE(editor.failure(), QString());
}

void TestFileScreens::textEditorShowsAFailureUntilASaveSucceeds()
{
    const QString id = insertFile(QStringLiteral("data.csv"), QStringLiteral("csv"), QJsonObject{{"text", "a,b"}});
    reload();
    TextFileEditor editor(m_fileStyles, *m_model, id, true);
    // Shown because isVisible is false for a child of a hidden window, and the failure line is
    // checked that way below.
    editor.show();
    // The row goes from the server behind the model's back, so the write changes nothing.
    await(Backend::db().execute(Query(QStringLiteral("files"))
                                    .remove()
                                    .eq(QStringLiteral("project_id"), m_projectId)
                                    .eq(QStringLiteral("id"), id)));
    editor.editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(editor.editor(), Qt::Key_Return);
    QTest::keyClicks(editor.editor(), u"1,2"_qs);
    // A failed save ends the pending state too; the failure text is what tells it from a
    // successful one.
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isPending(), 5000);
    QVERIFY(editor.failure().startsWith(u"Couldn't save: "_qs));
    QVERIFY(editor.findChild<FailureLine *>()->isVisible());
    // The failure does not roll the editor back: what was typed stays for the next try.
    QCOMPARE(editor.editor()->toPlainText(), u"a,b\n1,2"_qs);

    // Puts the row back under the same id, so the next write finds it. It holds the old "a,b", so
    // the text read at the end can come from the save alone.
    m_server->insertRows(QStringLiteral("files"), {QJsonObject{{"project_id", m_projectId},
                                                               {"id", id},
                                                               {"parent_id", QJsonValue::Null},
                                                               {"name", "data.csv"},
                                                               {"type", "file"},
                                                               {"kind", "csv"},
                                                               {"body", QJsonObject{{"text", "a,b"}}},
                                                               {"feeds", QJsonArray()}}});
    // One more key starts the next save. That save carries the whole text, not just the "!", as
    // the final comparison shows.
    QTest::keyClicks(editor.editor(), u"!"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isPending(), 5000);
    QCOMPARE(editor.failure(), QString());
    QVERIFY(!editor.findChild<FailureLine *>()->isVisible());
    QCOMPARE(storedText(id), u"a,b\n1,2!"_qs);
}

// Two things make the editor read-only: the user may not edit, or the body is not an object with a
// text. The last two rows keep editable true to show that the body alone is enough.
void TestFileScreens::textEditorIsReadOnly_data()
{
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("member who may edit") << QJsonValue(QJsonObject{{"text", "x"}}) << true << false;
    QTest::newRow("member who may not") << QJsonValue(QJsonObject{{"text", "x"}}) << false << true;
    QTest::newRow("body is a list") << QJsonValue(QJsonArray{"x"}) << true << true;
    QTest::newRow("no body") << QJsonValue(QJsonValue::Null) << true << true;
}

void TestFileScreens::textEditorIsReadOnly()
{
    QFETCH(QJsonValue, body);
    QFETCH(bool, editable);
    QFETCH(bool, readOnly);

    const QString id = insertFile(QStringLiteral("notes.txt"), QStringLiteral("text"), body);
    reload();
    TextFileEditor editor(m_fileStyles, *m_model, id, editable);
    QCOMPARE(editor.editor()->isReadOnly(), readOnly);
    editor.show();
    QTest::keyClicks(editor.editor(), u"typed"_qs);
    // Typing leads to a pending save exactly when the editor takes it, so a read-only editor must
    // stay idle.
    QCOMPARE(editor.isPending(), !readOnly);
}

void TestFileScreens::blob_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BlobScreen::Stage>("stage");

    // The picture is encoded in memory, so the test needs no image file. The bytes must be
    // complete before the row below copies them.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTest::newRow("png") << u"shot.png"_qs << png << BlobScreen::Stage::preview;
    QTest::newRow("html, any case of the extension")
        << u"Report.HTML"_qs << QByteArray("<h1>Caf\xc3\xa9</h1>") << BlobScreen::Stage::html;
    // A lone E9 byte opens a three-byte sequence in UTF-8, and the "<" after it cannot continue
    // one. The screen is expected to fail rather than show replacement characters.
    QTest::newRow("html that is not UTF-8") << u"old.htm"_qs << QByteArray("<h1>Caf\xe9</h1>") << BlobScreen::Stage::failed;
}

void TestFileScreens::blob()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(BlobScreen::Stage, stage);

    // Stored as an upload keeps it, whatever its kind (an upload of UTF-8 HTML becomes a text file).
    const QString key = m_projectId + u"/blob-"_qs + QString::number(++m_files) + u"/"_qs + name;
    // The bytes are stored under the key before the row that names it is inserted, so the screen
    // finds them when it asks.
    await(Backend::db().storage().upload(QStringLiteral("project-files"), key, bytes));
    const QString id = insertFile(name, QStringLiteral("blob"), QJsonObject{{"blobKey", key}, {"size", bytes.size()}});
    reload();
    const auto found = m_model->files().constFind(id);
    BlobScreen screen(m_styles, m_previewStyle, m_fileStyles, *m_model, *found);
    // No event has run since the constructor, so no reply can have been handled yet.
    QCOMPARE(screen.stage(), BlobScreen::Stage::opening);
    QTRY_COMPARE_WITH_TIMEOUT(screen.stage(), stage, 5000);
    switch (stage) {
    case BlobScreen::Stage::preview:
        QCOMPARE(qobject_cast<QuickLookView *>(screen.content())->kind(), QuickLookView::Kind::image);
        break;
    case BlobScreen::Stage::html: {
        auto *html = qobject_cast<HtmlScreen *>(screen.content());
        QCOMPARE(html->frame()->loaded(), WebFrame::Source::html(QString::fromUtf8(bytes)));
        // The source view is read after this click, which is what brings it up.
        html->sourceButton()->click();
        // An upload's source is read-only text, not an editor.
        auto *source = qobject_cast<TextScreen *>(html->sourceView());
        QVERIFY(source);
        QCOMPARE(source->view()->toPlainText(), QString::fromUtf8(bytes));
        break;
    }
    case BlobScreen::Stage::failed:
        QCOMPARE(qobject_cast<PanePlaceholder *>(screen.content())->title(), u"Couldn't open "_qs + name);
        break;
    // No data row expects to stay at opening; the case just names the value for the switch.
    case BlobScreen::Stage::opening:
        break;
    }
}

void TestFileScreens::blobWithoutKeySendsNoRequest()
{
    const QString id = insertFile(QStringLiteral("lost.png"), QStringLiteral("blob"), QJsonObject{{"size", 3}});
    reload();
    // The failure is there before any event is processed: no request went out.
    BlobScreen screen(m_styles, m_previewStyle, m_fileStyles, *m_model, m_model->files().value(id));
    // Keep this a plain comparison: a waiting one would also pass if a request went out and failed
    // later.
    QCOMPARE(screen.stage(), BlobScreen::Stage::failed);
    QCOMPARE(qobject_cast<PanePlaceholder *>(screen.content())->title(), u"Couldn't open lost.png"_qs);
}

// Unlike the upload in blob(), this screen is given the model and a file id, so its page follows
// the file and its source is an editor.
void TestFileScreens::htmlFileFollowsItsText()
{
    const QString id = insertFile(QStringLiteral("landing.html"), QStringLiteral("text"), QJsonObject{{"text", "<p>1</p>"}});
    reload();
    HtmlScreen screen(m_fileStyles, u"<p>1</p>"_qs, m_model.get(), id, true);
    QCOMPARE(screen.frame()->loaded(), WebFrame::Source::html(u"<p>1</p>"_qs));
    m_model->changeFiles({id}, [&](ProjectModel::Files &files) { files[id].body = QJsonObject{{"text", "<p>2</p>"}}; });
    // Checked without waiting: the page has to change within the changeFiles call.
    QCOMPARE(screen.frame()->loaded(), WebFrame::Source::html(u"<p>2</p>"_qs));
    screen.sourceButton()->click();
    QVERIFY(screen.showsSource());
    auto *editor = qobject_cast<TextFileEditor *>(screen.sourceView());
    QVERIFY(editor);
    QVERIFY(!editor->editor()->isReadOnly());
    QCOMPARE(editor->editor()->toPlainText(), u"<p>2</p>"_qs);
}

void TestFileScreens::screenFollowsTheKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FileScreen::Kind>("screen");
    QTest::addColumn<QString>("shown");

    QTest::newRow("markdown") << "notes.md" << "markdown" << FileScreen::Kind::document << "DocScreen";
    QTest::newRow("board") << "Sprint board" << "board" << FileScreen::Kind::board << "BoardView";
    QTest::newRow("csv") << "prices.csv" << "csv" << FileScreen::Kind::text << "TextFileEditor";
    QTest::newRow("pdf") << "brief.pdf" << "pdf" << FileScreen::Kind::pdf << "TextScreen";
    // A kind without a screen of its own falls back to the web page screen.
    QTest::newRow("another kind") << "mock.fig" << "fig" << FileScreen::Kind::web << "OnTheWeb";
}

void TestFileScreens::screenFollowsTheKind()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(FileScreen::Kind, screen);
    QFETCH(QString, shown);
    // The body is an empty object for each kind, so the kind alone decides which screen appears.
    const QString id = insertFile(name, kind, QJsonObject());
    reload();
    // The order matters: locals go in reverse, so the screen is destroyed before the account, the
    // theme and the desktop appearance it was built from.
    DesktopAppearance desktop;
    Theme theme(&desktop);
    Account account(Backend::db());
    FileScreen file(theme, *m_model, &account, id, true);
    QCOMPARE(file.kind(), screen);
    QCOMPARE(file.content()->metaObject()->className(), shown);

    // The board's requests to open a story go out of the screen.
    if (auto *board = qobject_cast<BoardView *>(file.content())) {
        QSignalSpy opened(&file, &FileScreen::openRequested);
        // The signal is emitted by hand, so no story with this id has to exist.
        Q_EMIT board->openRequested(u"story"_qs);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), u"story"_qs);
    }
}

// QTEST_MAIN would create the application itself and leave no place ahead of it, where
// prepareWebEngine has to run here.
int main(int argc, char *argv[])
{
    prepareWebEngine();
    QApplication app(argc, argv);
    TestFileScreens test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_file_screens.moc"
