// The explorer on screen, offscreen, against the local server, signed in as a product
// owner: creating, renaming, moving by drops, deleting and taking it back, uploads
// dropped on a row, downloads, what a stakeholder sees, and pictures in both looks.

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "desktop/desk_state.h"
#include "desktop/explorer/delete_toast.h"
#include "desktop/explorer/explorer_delegate.h"
#include "desktop/explorer/explorer_model.h"
#include "desktop/explorer/explorer_pane.h"
#include "desktop/explorer/explorer_state.h"
#include "desktop/explorer/explorer_style.h"
#include "desktop/explorer/explorer_view.h"
#include "desktop/explorer/name_field.h"
#include "desktop/explorer/timeline.h"
#include "desktop/explorer/timeline_model.h"
#include "desktop/explorer/tree_drop.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../../support/activity_rows.h"
#include "../../support/coro_wait.h"
#include "../../support/focus_marks.h"
#include "../../support/menu_items.h"
#include "../../support/server_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QToolTip>
#include <QHelpEvent>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>

#include <chrono>
#include <memory>

using TestSupport::await;
using namespace std::chrono_literals;

namespace {

// Both createUser() calls and the sign-in use this one value; if they differed, the sign-in in
// initTestCase() would fail before any test ran.
const QString password = QStringLiteral("a long enough password");

// Builds one row for the "files" table. A null parent puts the node in the top level, a folder
// passes a null kind, and a body is given only for a text file whose content sits in the row
// itself.
QJsonObject fileRow(const QString &projectId, const QString &id, const QString &name, const QJsonValue &parent,
                    const QString &type, const QJsonValue &kind, const QJsonValue &body = QJsonValue::Null)
{
    return {{"project_id", projectId}, {"id", id},     {"name", name}, {"parent_id", parent},
            {"type", type},            {"kind", kind}, {"body", body}, {"feeds", QJsonArray()}};
}

// The content is built from the file id and the number, so version 2 of plan reads "plan version
// 2". download() compares those exact words to tell which version was written.
QJsonObject versionRow(const QString &projectId, const QString &fileId, int v, const QString &status)
{
    return {{"project_id", projectId}, {"file_id", fileId}, {"v", v}, {"status", status},
            {"content", QStringLiteral("%1 version %2").arg(fileId).arg(v)}, {"note", "Note"}, {"author", "Ann Smith"},
            {"date", "2026-01-05"}};
}

//! One open explorer over its own project.
struct Open
{
    // The order of these four matters. The desk is built on the model and the pane on the desk,
    // and members are destroyed from the last to the first, so each goes before what it refers to.
    // Returning an Open by value moves only the pointers; the objects stay where they are and the
    // references between them hold.
    std::unique_ptr<ProjectModel> model;
    std::unique_ptr<DeskState> desk;
    std::unique_ptr<ExplorerPane> pane;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // These three go through the pane, so they must not be called once it has been reset, as
    // tasksOutliveThePane() does. They give non-const access from a const Open, which lets the
    // tests hold it as const and still act on it.
    ExplorerState &state() const { return pane->state(); }
    ExplorerModel &list() const { return pane->listModel(); }
    ExplorerView *view() const { return pane->view(); }

    // Finds a node by its shown name, for nodes the explorer creates under ids the test can't know
    // beforehand. The first match wins, so it suits only names that occur once in the project; no
    // match gives nullopt, which is what the QTRY_VERIFY calls wait on.
    std::optional<FileRow> named(const QString &name) const
    {
        for (const FileRow &row : model->files())
            if (row.name == name)
                return row;
        return std::nullopt;
    }
    //! The centre of the line with \a key in the list's viewport.
    QPoint at(const QString &key) const
    {
        // Item views put off their layout until the event loop runs. Laying out now makes
        // visualRect() reflect rows that were folded or added a moment ago.
        view()->doItemsLayout();
        const int row = list().rowOf(key);
        // A key that isn't listed, such as a file in a folded folder, gives (-1, -1), a point
        // outside the viewport. Nodes have the key "n:" plus their id; the field for a new node
        // has "c".
        return row < 0 ? QPoint(-1, -1) : view()->visualRect(list().index(row)).center();
    }
    //! The listed lines: each node's name, indented two spaces per level.
    QStringList shown() const
    {
        // Lines of other kinds, such as the project's own line or an open name field, are left
        // out. With docs unfolded, brief.md has depth 1 and reads "  brief.md", while docs has
        // depth 0 and no indent.
        QStringList names;
        for (const ExplorerLine &line : list().rows())
            if (line.kind == ExplorerLine::Kind::node)
                names.append(QString(line.depth * 2, u' ') + line.text);
        return names;
    }
    //! Drags \a mime over the line with \a key (none: below the last line) and drops it
    //! there, then deletes it; without \a release it stays over the line, and the caller
    //! keeps \a mime.
    bool drop(QMimeData *mime, const QString &key = QString(), bool release = true) const
    {
        // Takes the mime data only when the drag is released, so both the refused return and the
        // normal one delete it. Without release this holds null, and the data must outlive the
        // drag that is still over the list.
        const std::unique_ptr<QMimeData> owned(release ? mime : nullptr);
        QWidget *viewport = view()->viewport();
        // With no key the point lies 5 pixels above the viewport's lower edge, which is below the
        // last line only while the lines leave room there, as the few rows in a 600 pixel pane do.
        const QPoint pos = key.isEmpty() ? QPoint(20, viewport->height() - 5) : at(key);
        QDragEnterEvent enter(pos, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // A refused enter ends the drag, as it would on a real screen, and neither a move nor a
        // drop follows. A true result therefore says only that the pane took the drag, not that
        // the drop changed anything.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(pos, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // sendEvent() delivers at once, so whatever the pane does directly in its handlers can be
        // checked as soon as this returns; work that goes to the server has to be waited for.
        if (release) {
            QDropEvent drop(pos, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
        }
        return true;
    }
};

} // namespace

// Qt Test runs the slots in the order they are declared. They share one server, one signed-in
// session and one theme, so a test that needs files makes its own project, and a test that changes
// something shared has to put it back, as pictures() does with the look and the last test does
// with the stopped server.
class TestExplorerView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createWithReturnThenRenameByDoubleClick();
    void createDispatch_data();
    void createDispatch();
    void moveByDropAndTheRefusedMoves();
    void deleteThenUndo();
    void keyboardWalksTheTree();
    void toolbarRingsOnlyForTheKeyboard();
    void toasts();
    void toastComesInFromTheBottom();
    void toastUndoRingsOnlyForTheKeyboard();
    void placeholdersPulseWhileLoading();
    void listScrollsPastItsLastLine();
    void scrollBarSettlesWhereOnlyTheRoomOverflows_data();
    void scrollBarSettlesWhereOnlyTheRoomOverflows();
    void filesDroppedOnAFileRowGoIntoItsFolder();
    void stakeholderSeesAReadOnlyPane();
    void deleteReadsAsDestructive();
    void download();
    void timelineShowsAVersion();
    void tasksOutliveThePane();
    void pictures();
    void newFileKeptWhileTheServerIsAway();

private:
    Project newProject();
    Open open(const Project &project, const QString &me);

    QTemporaryDir m_settings;
    // Shared by the tests that read or write files on disk, so each uses its own file names.
    // tasksOutliveThePane() waits for late.md to exist and would pass at once if another test had
    // written it.
    QTemporaryDir m_files;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    // Declared before the theme that is built on its address, so it is destroyed after it.
    DesktopAppearance m_desktop;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Account> m_account;
    Router m_router;
    // The user ids the server gave out. They serve as project members and as the person an
    // explorer is opened for.
    QString m_ann;
    QString m_sam;
};

void TestExplorerView::initTestCase()
{
    // Keeps settings in a temporary folder, away from those of whoever runs the tests. It comes
    // before the theme is made because a changed path has no effect on QSettings objects that
    // exist already.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("VantolyTest"));
    m_theme = std::make_unique<Theme>(&m_desktop);
    m_server = std::make_unique<TestSupport::ServerFixture>();
    // A failed check here ends initTestCase(), and Qt Test then runs none of the tests, so they
    // needn't check for the server again.
    QVERIFY(m_server->isRunning());
    m_ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    m_sam = m_server->createUser(QStringLiteral("sam@example.com"), password);
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    // Ann's is the only sign-in. The stakeholder test uses the same session and differs in the
    // user id it hands to open().
    await(Backend::db().auth().signIn(QStringLiteral("ann@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
}

Project TestExplorerView::newProject()
{
    // Counts over the whole run, giving "Acme 1", "Acme 2" and so on. The file ids below repeat
    // from project to project, so a row is told apart by its project_id together with its id.
    static int count = 0;
    Project project;
    project.name = QStringLiteral("Acme %1").arg(++count);
    project.id = m_server->createProject(m_ann, project.name);
    project.slug = QStringLiteral("acme");
    project.key = QStringLiteral("AC");
    // The Project here is put together by hand rather than read back, so the roles are given
    // twice, once to the server and once in members. The two must agree.
    m_server->addProjectMember(project.id, m_sam, {QStringLiteral("stakeholder")});
    project.members = {Member{m_ann, {Role::po}, true}, Member{m_sam, {Role::stakeholder}, false}};
    const QString id = project.id;
    // The tree the tests count on: docs holds brief, plan and readiness, research holds the folder
    // deep, and three files lie in the top level. Those three differ on purpose: notes has a text
    // body, empty has none, and photo is a blob with nothing stored, and download() needs each
    // case.
    m_server->insertRows(QStringLiteral("files"),
                         {
                             fileRow(id, "docs", "docs", QJsonValue::Null, "folder", QJsonValue::Null),
                             fileRow(id, "research", "research", QJsonValue::Null, "folder", QJsonValue::Null),
                             fileRow(id, "deep", "deep", "research", "folder", QJsonValue::Null),
                             fileRow(id, "brief", "brief.md", "docs", "file", "markdown"),
                             fileRow(id, "plan", "plan.md", "docs", "file", "markdown"),
                             fileRow(id, "readiness", "readiness.md", "docs", "file", "markdown"),
                             fileRow(id, "notes", "notes.txt", QJsonValue::Null, "file", "text",
                                     QJsonObject{{"text", "Some notes"}}),
                             fileRow(id, "empty", "empty.txt", QJsonValue::Null, "file", "text"),
                             fileRow(id, "photo", "photo.png", QJsonValue::Null, "file", "blob"),
                         });
    // The states matter to several tests. brief and plan each have an approved version and a later
    // draft, while readiness has only a draft, which is why it is missing from the stakeholder's
    // list. The timeline test needs plan's three versions.
    m_server->insertRows(QStringLiteral("file_versions"),
                         {versionRow(id, "brief", 1, "approved"), versionRow(id, "brief", 2, "draft"),
                          versionRow(id, "plan", 1, "approved"), versionRow(id, "plan", 2, "approved"),
                          versionRow(id, "plan", 3, "draft"), versionRow(id, "readiness", 1, "draft")});
    return project;
}

Open TestExplorerView::open(const Project &project, const QString &me)
{
    Open open;
    open.model = std::make_unique<ProjectModel>(Backend::db(),
                                                project, me, QStringLiteral("ann"), QStringLiteral("ann"));
    // Loading first means the pane opens with its real lines. placeholdersPulseWhileLoading()
    // needs the state before that and so builds its own objects instead of calling this.
    await(open.model->load());
    open.desk = std::make_unique<DeskState>(*open.model, m_router, m_account.get(), nullptr);
    open.pane = std::make_unique<ExplorerPane>(*open.desk, m_theme->styles());
    // Watches the list model for as long as the Open lives. If the model announces an insertion or
    // removal that doesn't match its rows, the running test fails, even when the test itself never
    // looks at that row.
    open.tester = std::make_unique<QAbstractItemModelTester>(&open.pane->listModel(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
    open.pane->resize(270, 600);
    open.pane->show();
    // Widgets hold the keyboard focus only in an active window, and many tests check hasFocus().
    QApplication::setActiveWindow(open.pane.get());
    // Only a warning, since tests that don't depend on focus can still run; those that do will
    // fail at their own checks.
    if (!QTest::qWaitForWindowActive(open.pane.get()))
        qWarning("The explorer's window did not become active");
    QCoreApplication::processEvents();
    return open;
}

void TestExplorerView::createWithReturnThenRenameByDoubleClick()
{
    const Project project = newProject();
    const Open o = open(project, m_ann);
    QCOMPARE(o.shown(), (QStringList{"docs", "research", "empty.txt", "notes.txt", "photo.png"}));

    // "New folder" with nothing selected: the field comes first in the top level.
    o.pane->headerButtons().at(1)->click();
    // The field may appear only after the event loop has run, so this polls instead of checking
    // once. The same goes for the other QTRY checks on the field.
    QTRY_VERIFY(o.pane->nameField());
    QCOMPARE(o.list().rowOf("c"), 1);
    QCOMPARE(o.pane->nameField()->placeholderText(), "folder name");
    QTRY_VERIFY(o.pane->nameField()->hasFocus());
    QTest::keyClicks(o.pane->nameField(), "notes");
    QTest::keyClick(o.pane->nameField(), Qt::Key_Return);
    QTRY_VERIFY(o.named("notes"));
    QVERIFY(o.view()->hasFocus()); // the keyboard stays in the tree
    // The id is made during creation, so it is looked up by name once the folder is in the model.
    const QString id = o.named("notes")->id;
    QTRY_COMPARE(o.state().selected(), id);
    QVERIFY(!o.desk->expanded().contains(id)); // a new folder is only selected
    QCOMPARE(o.list().rowOf("c"), -1);
    // Folders come before files, each group by name, so the new folder lands between docs and
    // research and not beside notes.txt.
    QCOMPARE(o.shown(), (QStringList{"docs", "notes", "research", "empty.txt", "notes.txt", "photo.png"}));

    // A double click renames, and never also acts as a single click.
    QTest::mouseDClick(o.view()->viewport(), Qt::LeftButton, {}, o.at("n:" + id));
    QTRY_VERIFY(o.pane->nameField());
    NameField *field = o.pane->nameField();
    QCOMPARE(field->text(), "notes");
    QTRY_COMPARE(field->selectedText(), "notes");
    QTest::keyClicks(field, "ideas");
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(o.model->files().value(id).name, "ideas");
    // A single click acts only after the double-click time. Waiting that long and 50 ms more gives
    // a click left over from the double click the chance to unfold the folder, which the next line
    // would catch.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QVERIFY(!o.desk->expanded().contains(id));

    // A single click folds a folder, after the double-click time.
    QTest::mouseClick(o.view()->viewport(), Qt::LeftButton, {}, o.at("n:docs"));
    // Right after the click the folder is still folded, which shows that the action waits to see
    // whether a second click follows.
    QVERIFY(!o.desk->expanded().contains("docs"));
    QTRY_VERIFY(o.desk->expanded().contains("docs"));
    QCOMPARE(o.state().selected(), "docs");

    // A file's name preselects up to its extension; Escape leaves it as it was.
    QTest::mouseDClick(o.view()->viewport(), Qt::LeftButton, {}, o.at("n:brief"));
    QTRY_VERIFY(o.pane->nameField() && o.pane->nameField() != field);
    QTRY_COMPARE(o.pane->nameField()->selectedText(), "brief");
    QTest::keyClick(o.pane->nameField(), Qt::Key_Escape);
    QTRY_VERIFY(!o.state().renaming());
    QVERIFY(o.view()->hasFocus());

    // Compares the first two entries, the oldest first. A folder's creation is logged with a slash
    // after its name, the rename without one.
    QCOMPARE(TestSupport::serverActivity(project.id, 2).mid(0, 2),
             (QStringList{"created notes/", "renamed notes to ideas"}));
}

// Every row starts from a field opened in docs. A folder column other than docs therefore means
// the node was placed by its type, and the planning folders, which newProject() doesn't make, had
// to be created along the way.
void TestExplorerView::createDispatch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder"); // the created node's folder path
    QTest::addColumn<QString>("created"); // its name, or a part of it for stories and epics
    QTest::addColumn<bool>("opens");

    // The typed extension decides over the kind of the field: a "file" called Login.story becomes
    // a story. The expected part starts with a dash because something the test doesn't fix comes
    // before it, so only the end of the name is compared.
    QTest::newRow("story typed as a file") << "file" << "Login.story" << "planning/stories" << "-login.story" << true;
    // The extension counts in any case, and the stored name is in lower case: Plan.EPIC ends as
    // "-plan.epic".
    QTest::newRow("epic typed as a file") << "file" << "Plan.EPIC" << "planning/epics" << "-plan.epic" << true;
    QTest::newRow("blank folder") << "folder" << "" << "docs" << "new-folder" << false;
    // Two spaces count as blank, just like no name at all.
    QTest::newRow("blank file") << "file" << "  " << "docs" << "untitled.md" << true;
    QTest::newRow("blank story") << "story" << "" << "planning/stories" << "-new-story.story" << true;
    QTest::newRow("blank epic") << "epic" << "" << "planning/epics" << "-new-epic.epic" << true;
    QTest::newRow("file without extension") << "file" << "outline" << "docs" << "outline.md" << true;
}

void TestExplorerView::createDispatch()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, created);
    QFETCH(bool, opens);

    const Open o = open(newProject(), m_ann);
    o.state().startCreate(kind, QStringLiteral("docs"));
    o.state().setNewName(name);
    o.state().commitCreate();
    // The field closes at once, without waiting for the server, and this is what leaves the second
    // commit with nothing to create.
    QVERIFY(!o.state().creating());
    o.state().commitCreate(); // a second commit of the same field does nothing
    // Nothing was selected when the pane opened, so a selection tells that the new node is there,
    // and gives its id.
    QTRY_VERIFY(o.state().selected());
    const QString id = *o.state().selected();
    const FileRow row = o.model->files().value(id);
    QVERIFY2(row.name.endsWith(created), qPrintable(row.name));
    // The path runs from the top level to the node itself. Without its last name it is the folder:
    // docs/outline.md leaves "docs".
    QStringList path = Tree::path(o.model->files(), id);
    path.removeLast();
    QCOMPARE(path.join(u'/'), folder);
    // Compares two truth values, so for a folder this also checks that it did not become the
    // active pick.
    QCOMPARE(o.desk->active() == ProjectPick::file(id), opens);
    if (opens)
        QCOMPARE(o.list().line(o.list().rowOf("n:" + id)).active, true);
}

void TestExplorerView::moveByDropAndTheRefusedMoves()
{
    const Project project = newProject();
    const Open o = open(project, m_ann);
    o.desk->setExpanded({"docs"});

    // brief.md dropped on research moves there; research opens.
    QVERIFY(o.drop(TreeDrop::payload(project.id, "brief"), "n:research"));
    // The target is cleared while the drop is handled, so there is nothing to wait for here,
    // unlike the move itself, which goes to the server.
    QCOMPARE(o.state().target(), std::nullopt);
    QTRY_VERIFY(o.desk->expanded().contains("research"));
    QTRY_COMPARE(o.model->files().value("brief").parentId, "research");
    QCOMPARE(TestSupport::serverActivity(project.id, 1), QStringList{"moved brief.md to research/"});

    // Dropped on a file, a node goes into that file's folder.
    QVERIFY(o.drop(TreeDrop::payload(project.id, "plan"), "n:brief"));
    // brief lies in research by now, so its line stands for that folder and plan follows it there.
    QTRY_COMPARE(o.model->files().value("plan").parentId, "research");

    // Below the last line: the top level.
    QVERIFY(o.drop(TreeDrop::payload(project.id, "deep")));
    // A node in the top level has no parent, which the model gives as nullopt.
    QTRY_COMPARE(o.model->files().value("deep").parentId, std::nullopt);

    // Refused: a folder on itself, a folder into its own subfolder, a node from another
    // project's tree with an id this project has too, and text that is no node.
    const ProjectModel::Files before = o.model->files();
    // drop() is true for the refused moves too, since the pane accepts the drag as it enters.
    // Whether a move was refused shows only in the files compared below.
    QVERIFY(o.drop(TreeDrop::payload(project.id, "docs"), "n:docs"));
    // brief must be listed to be dropped on, and it is in research since the first move. Its line
    // stands for research, so this asks the folder to go into itself by way of a file's line.
    o.desk->setExpanded({"research"});
    QVERIFY(o.drop(TreeDrop::payload(project.id, "research"), "n:brief"));
    // This project has a node called notes too, so only the project id in the payload keeps the
    // drop from moving the wrong file.
    QVERIFY(o.drop(TreeDrop::payload(QStringLiteral("another-project"), "notes"), "n:research"));
    auto *words = new QMimeData;
    words->setText(QStringLiteral("hello"));
    QVERIFY(o.drop(words, "n:research"));
    // That nothing happens can't be polled for, so a move made by mistake gets 300 ms to reach the
    // model before the files are compared.
    QTest::qWait(300);
    QCOMPARE(o.model->files(), before);
    QCOMPARE(o.state().target(), std::nullopt);
    // One entry for each of the three accepted moves above and none for the refused ones.
    QCOMPARE(TestSupport::serverActivity(project.id, 3).size(), 3);

    // The highlight follows the pointer from row to row and is the folder's for a file row.
    auto *mime = TreeDrop::payload(project.id, "notes");
    // Without a release the drag stays over the line, and this test keeps the mime data until the
    // end.
    QVERIFY(o.drop(mime, "n:brief", false));
    QCOMPARE(o.state().target(), std::optional<FolderId>("research"));
    QVERIFY(o.list().line(o.list().rowOf("n:research")).target);
    // Sent directly, because drop() would begin a new drag with another enter event, and this is
    // about moving within one.
    QDragMoveEvent move(o.at("n:notes"), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(o.view()->viewport(), &move);
    // The two levels of optional mean different things: an empty target is no highlight at all,
    // while a target holding an empty FolderId is the top level.
    QCOMPARE(o.state().target(), std::optional<FolderId>(FolderId()));
    // The project's own line stands for the top level and is the one lit up when the drop would go
    // there.
    QVERIFY(o.list().line(0).target);
    QDragLeaveEvent leave;
    QApplication::sendEvent(o.view()->viewport(), &leave);
    QCOMPARE(o.state().target(), std::nullopt);
    delete mime;
}

void TestExplorerView::deleteThenUndo()
{
    const Project project = newProject();
    const Open o = open(project, m_ann);
    // With research unfolded, deep is listed as well, so the delete takes away more than the
    // selected line.
    o.desk->setExpanded({"research"});
    o.state().setSelected(QStringLiteral("research"));
    o.view()->setFocus();
    QTest::keyClick(o.view(), Qt::Key_Delete);
    QTRY_VERIFY(!o.model->files().contains("research"));
    // Needs no waiting: the folder and what it holds leave the model together.
    QVERIFY(!o.model->files().contains("deep"));
    QTRY_VERIFY(o.pane->toast()->isVisible());
    QCOMPARE(o.pane->toast()->text(), "Deleted research");

    o.pane->toast()->undoButton()->click();
    // The record of the deletion is cleared by the click itself. The toast still has to move out
    // and the files have to come back, so the next two checks wait.
    QVERIFY(!o.state().deleted());
    QTRY_VERIFY(!o.pane->toast()->isVisible());
    QTRY_VERIFY(o.model->files().contains("research") && o.model->files().contains("deep"));
    QCOMPARE(o.model->files().value("deep").parentId, "research");
    // Undoing is one entry of its own, however many nodes come back; it doesn't read as creating
    // them again.
    QCOMPARE(TestSupport::serverActivity(project.id, 2), (QStringList{"deleted research", "undid a delete"}));

    // A document comes back with its versions.
    o.state().remove(QStringLiteral("plan"));
    QTRY_VERIFY(!o.model->versions().contains("plan"));
    // undo() works from the recorded deletion, so the test waits for that record and not just for
    // the versions to go.
    QTRY_VERIFY(o.state().deleted());
    o.state().undo();
    QTRY_COMPARE(o.model->versions().value("plan").size(), 3);
}

void TestExplorerView::toolbarRingsOnlyForTheKeyboard()
{
    const Project project = newProject();
    const Open o = open(project, m_ann);
    // focusLooks() takes plain widgets, so the buttons are copied into a list of that type.
    QList<QWidget *> buttons;
    for (PushButton *button : o.pane->headerButtons())
        buttons.append(button);
    // A product owner gets all five; stakeholderSeesAReadOnlyPane() expects one.
    QCOMPARE(buttons.size(), 5);
    // Each toolbar button marks keyboard focus with a ring, where a faint fill was hard to see,
    QCOMPARE(TestSupport::focusLooks(buttons, Qt::TabFocusReason, false), QStringList());
    const QColor ring = ExplorerStyle::build(m_theme->styles()).focusRing;
    for (QWidget *button : std::as_const(buttons)) {
        button->setFocus(Qt::TabFocusReason);
        const QImage ringed = button->grab().toImage();
        // Looks at the middle of the top edge, where the ring is a straight line, well away from
        // the rounded corners. name() gives red, green and blue, so alpha plays no part in the
        // comparison.
        QCOMPARE(QColor(ringed.pixel(ringed.width() / 2, 0)).name(), ring.name());
    }
    // and a click leaves none.
    QCOMPARE(TestSupport::focusLooks(buttons, Qt::MouseFocusReason, true), QStringList());
}

void TestExplorerView::keyboardWalksTheTree()
{
    const Project project = newProject();
    const Open o = open(project, m_ann);
    ExplorerView *view = o.view();
    // The key of the line the keyboard is on, read afresh at each call. It names the node and not
    // a row number, so it stays comparable when lines are folded in and out.
    const auto current = [&] { return o.list().line(view->currentIndex().row()).key; };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(view, k, modifiers); };

    // Tab lands on the project's line with a ring; a click takes the ring away.
    view->setFocus(Qt::TabFocusReason);
    QVERIFY(view->hasFocus());
    QCOMPARE(current(), o.list().line(0).key);
    QVERIFY(view->showsFocus());

    // Down moves and selects; Right unfolds, then steps in; Left steps out, then folds.
    key(Qt::Key_Down);
    QCOMPARE(current(), "n:docs");
    // The arrow keys select as they move, so Delete and F2 further down act on the line reached
    // this way.
    QCOMPARE(o.state().selected(), "docs");
    key(Qt::Key_Right);
    QVERIFY(o.desk->expanded().contains("docs"));
    // The first Right only unfolds and the keyboard stays on docs; it takes the second to reach
    // brief.
    QCOMPARE(current(), "n:docs");
    key(Qt::Key_Right);
    QCOMPARE(current(), "n:brief");
    QCOMPARE(o.state().selected(), "brief");
    // Three steps back: from brief out to docs, then docs folds, then from the folded docs up to
    // the project's line.
    key(Qt::Key_Left);
    QCOMPARE(current(), "n:docs");
    key(Qt::Key_Left);
    QVERIFY(!o.desk->expanded().contains("docs"));
    key(Qt::Key_Left);
    QCOMPARE(current(), o.list().line(0).key);

    // Return folds a folder or opens a file, at once.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(current(), "n:research");
    key(Qt::Key_Return);
    QVERIFY(o.desk->expanded().contains("research"));
    // research is unfolded now, so the first Down goes to deep and the second leaves the folder
    // for empty.txt, the first file of the top level.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(current(), "n:empty");
    // The Enter key of the number pad must do the same as Return.
    key(Qt::Key_Enter);
    QCOMPARE(o.state().activeFile(), "empty");

    // F2 renames; Escape gives the keyboard back to the list.
    key(Qt::Key_F2);
    QTRY_VERIFY(o.pane->nameField());
    QCOMPARE(o.state().renaming(), "empty");
    QTRY_VERIFY(o.pane->nameField()->hasFocus());
    QTest::keyClick(o.pane->nameField(), Qt::Key_Escape);
    QTRY_VERIFY(view->hasFocus());
    QCOMPARE(current(), "n:empty");

    // Delete removes the line the keyboard is on.
    QCOMPARE(o.state().selected(), "empty");
    key(Qt::Key_Delete);
    QTRY_VERIFY(!o.model->files().contains("empty"));
    // The line that had the keyboard is gone, yet the list must keep the focus so that the next
    // key still reaches it.
    QTRY_VERIFY(view->hasFocus());

    // The Menu key and Shift+F10 open the line's menu.
    for (const auto &[k, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                       std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        key(k, modifiers);
        QTRY_VERIFY(o.pane->menu() && o.pane->menu()->isVisible());
        QVERIFY(TestSupport::menuTexts(o.pane->menu()).contains("Rename"));
        o.pane->menu()->close();
        // Waiting for the menu to be gone keeps the second round from finding the first round's
        // menu and passing without one of its own.
        QTRY_VERIFY(!o.pane->menu());
    }

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, o.at("n:notes"));
    QVERIFY(!view->showsFocus());
}

void TestExplorerView::toasts()
{
    const Open o = open(newProject(), m_ann);
    // Short enough to wait out, and long enough that the waits below fall clearly before or after
    // it. They are reckoned from this value and have to change with it.
    o.state().setToastTime(600ms);

    // Two deletions apart: the toast shows the second until its own time is up.
    o.state().remove(QStringLiteral("notes"));
    QTRY_VERIFY(o.state().deleted());
    QTest::qWait(300);
    o.state().remove(QStringLiteral("empty"));
    QTRY_COMPARE(o.state().deleted()->record.name, "empty.txt");
    // The second deletion comes about 300 ms after the first, so this ends near 700 ms: past the
    // first one's 600, before the second one's 900. A timer still running for the first would have
    // cleared the toast by now.
    QTest::qWait(400); // past the first deletion's time
    QVERIFY(o.state().deleted());
    QCOMPARE(o.pane->toast()->text(), "Deleted empty.txt");
    QTRY_VERIFY(!o.state().deleted());
    QTRY_VERIFY(!o.pane->toast()->isVisible());

    // Deleted, taken back and deleted again: the first timer leaves the new toast alone.
    o.state().remove(QStringLiteral("photo"));
    QTRY_VERIFY(o.state().deleted());
    QTest::qWait(200);
    o.state().undo();
    QTRY_VERIFY(o.model->files().contains("photo"));
    o.state().remove(QStringLiteral("photo"));
    QTRY_VERIFY(o.state().deleted());
    // The first deletion's time ends at 600 ms. The second begins after 200 at the earliest, so
    // this ends at 650 or later while the second still has about 150 ms left.
    QTest::qWait(450); // past the first deletion's time, within the second's
    QVERIFY(o.state().deleted());
    QTRY_VERIFY(!o.state().deleted());
}

void TestExplorerView::toastComesInFromTheBottom()
{
    const ExplorerStyle style = ExplorerStyle::build(m_theme->styles());
    // The height the toast should reach: its panel with the margin above and below.
    const int full = style.toastHeight + 2 * style.toastMargin;
    QWidget pane;
    // The toast stands alone in a bare column, without an explorer. The stretch takes all the room
    // left over and holds the toast at the lower edge, and the margins are zero so that it can
    // touch that edge.
    auto *column = new QVBoxLayout(&pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    auto *toast = new DeleteToast(style, &pane);
    column->addWidget(toast);
    pane.resize(270, 300);
    pane.show();

    // It starts with no height and grows to its panel's from the bottom edge, fading in.
    toast->present(QStringLiteral("a.md"));
    QVERIFY(toast->isVisible());
    // Visible but without height: a toast that appeared at full size would push up what is above
    // it in one jump.
    QCOMPARE(toast->height(), 0);
    QTRY_COMPARE(toast->shown(), 1.0);
    QTRY_COMPARE(toast->height(), full);
    // QRect::bottom() is the last row inside the rectangle, so in a pane 300 high it is 299.
    QCOMPARE(toast->geometry().bottom(), pane.height() - 1);
    QCOMPARE(toast->text(), "Deleted a.md");

    // Going out and called back before it is gone: it comes back in from where it was.
    toast->present(std::nullopt);
    // Waits until the way out has begun; calling it back while shown() was still 1 would not test
    // the turn.
    QTRY_VERIFY(toast->shown() < 1);
    toast->present(QStringLiteral("b.md"));
    QTRY_COMPARE(toast->shown(), 1.0);
    // One full run of the animation. If the end of the way out were still pending, it would have
    // hidden the toast by then.
    QTest::qWait(style.toastMs);
    QVERIFY(toast->isVisible());
    QTRY_COMPARE(toast->height(), full);
    QCOMPARE(toast->text(), "Deleted b.md");

    toast->present(std::nullopt);
    QTRY_VERIFY(!toast->isVisible());
    QCOMPARE(toast->shown(), 0.0);
}

void TestExplorerView::toastUndoRingsOnlyForTheKeyboard()
{
    const ExplorerStyle style = ExplorerStyle::build(m_theme->styles());
    QWidget pane;
    auto *column = new QVBoxLayout(&pane);
    column->addStretch(1);
    auto *toast = new DeleteToast(style, &pane);
    column->addWidget(toast);
    pane.resize(270, 200);
    pane.show();
    toast->present(QStringLiteral("a.md"));
    QTRY_COMPARE(toast->shown(), 1.0);
    PushButton *undo = toast->undoButton();

    // Tab puts the explorer's ring on "Undo" and leaves its face as it was, where a hover
    // fill read as a stray patch,
    pane.setFocus(Qt::OtherFocusReason);
    // The face without focus, taken while the focus is on the pane itself, to compare the focused
    // one with.
    const QImage plain = undo->grab().toImage();
    undo->setFocus(Qt::TabFocusReason);
    const QImage ringed = undo->grab().toImage();
    QCOMPARE(QColor(ringed.pixel(ringed.width() / 2, 0)).name(), style.focusRing.name());
    // Past the ring and its rounded corners.
    const int band = qCeil(style.undoButton.radius);
    // Leaves out a band as wide as the corner radius on every side and compares what is inside,
    // pixel by pixel. A radius of 4.5 would make the band 5, so that no part of a corner counts.
    QCOMPARE(ringed.copy(band, band, ringed.width() - 2 * band, ringed.height() - 2 * band),
             plain.copy(band, band, plain.width() - 2 * band, plain.height() - 2 * band));
    // and focus that did not come from the keyboard shows nothing.
    QCOMPARE(TestSupport::focusLooks({undo}, Qt::MouseFocusReason, true), QStringList());
    // The focus also comes back when the window is activated again, and no ring may show then
    // either.
    QCOMPARE(TestSupport::focusLooks({undo}, Qt::ActiveWindowFocusReason, true), QStringList());
}

void TestExplorerView::placeholdersPulseWhileLoading()
{
    const Project project = newProject();
    // The model is not loaded yet, so the pane opens with nothing to list. It is declared before
    // the desk and the pane, which are built on it and go first.
    ProjectModel model(Backend::db(), project, m_ann, QStringLiteral("ann"), QStringLiteral("ann"));
    DeskState desk(model, m_router, m_account.get(), nullptr);
    ExplorerPane pane(desk, m_theme->styles());
    pane.resize(270, 600);
    QVERIFY(!pane.view()->isPulsing());
    pane.show();
    // Counts the placeholder lines anew at each call, since loading replaces the rows.
    const auto placeholders = [&pane] {
        const QList<ExplorerLine> &rows = pane.listModel().rows();
        return std::count_if(rows.cbegin(), rows.cend(),
                             [](const ExplorerLine &line) { return line.kind == ExplorerLine::Kind::skeleton; });
    };
    QCOMPARE(placeholders(), 9);
    QVERIFY(pane.view()->isPulsing());
    // The placeholders are still listed while the pane is hidden; the pulse depends on being
    // visible as well as on having them.
    pane.hide();
    QVERIFY(!pane.view()->isPulsing());
    pane.show();
    QVERIFY(pane.view()->isPulsing());

    await(model.load());
    // await() returns once loading is done, and by then the real lines have taken the place of
    // every placeholder.
    QCOMPARE(placeholders(), 0);
    QVERIFY(!pane.view()->isPulsing());
}

void TestExplorerView::listScrollsPastItsLastLine()
{
    const Open o = open(newProject(), m_ann);
    // Unfolding both folders lists all nine nodes, to have more lines than the low pane can show.
    o.desk->setExpanded({"docs", "research"});
    o.pane->resize(270, 220);
    QCoreApplication::processEvents();
    const ExplorerStyle style = ExplorerStyle::build(m_theme->styles());
    // Makes sure that the lines alone overflow. If they fitted, the check below would say nothing
    // about scrolling past a long list.
    QVERIFY(o.list().rowCount() * style.rowHeight > o.view()->viewport()->height());

    o.view()->verticalScrollBar()->setValue(o.view()->verticalScrollBar()->maximum());
    const QRect last = o.view()->visualRect(o.list().index(o.list().rowCount() - 1));
    // bottom() is the last row inside the line, so one more is the first free one. In a viewport
    // 200 high with the last line ending at 175, the room is 200 - 176 = 24.
    QCOMPARE(o.view()->viewport()->height() - (last.bottom() + 1), style.bottomSpace);
}

void TestExplorerView::scrollBarSettlesWhereOnlyTheRoomOverflows_data()
{
    // How much of the room past the last line the pane leaves out: the lines fit, the
    // room does not, so the list scrolls by that much.
    QTest::addColumn<int>("cut");
    QTest::newRow("one pixel") << 1;
    // Reads the theme, which is possible because initTestCase() has run before any data function
    // is called.
    QTest::newRow("half the room") << ExplorerStyle::build(m_theme->styles()).bottomSpace / 2;
    QTest::newRow("all of the room") << ExplorerStyle::build(m_theme->styles()).bottomSpace;
}

void TestExplorerView::scrollBarSettlesWhereOnlyTheRoomOverflows()
{
    QFETCH(int, cut);
    const Open o = open(newProject(), m_ann);
    o.desk->setExpanded({"docs", "research"});
    QCoreApplication::processEvents();
    const ExplorerStyle style = ExplorerStyle::build(m_theme->styles());
    const int lines = o.list().rowCount() * style.rowHeight;
    // What the pane's other parts take from its height. Adding it back lets the test choose the
    // viewport's height through the pane's.
    const int around = o.pane->height() - o.view()->viewport()->height();
    // With lines of 280 in all, a room of 24 and a cut of 12, the viewport gets 292. The lines
    // fit, but lines and room make 304, so the list must scroll by 12, which is the cut.
    o.pane->resize(270, around + lines + style.bottomSpace - cut);

    // Counts the scroll bar's showing and hiding; it must come to rest.
    QScrollBar *bar = o.view()->verticalScrollBar();
    int toggles = 0;
    // Returns false from the filter, so the bar still gets each event and behaves as it would
    // without being watched.
    struct Counter : QObject
    {
        int &count;
        explicit Counter(int &count) : count(count) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                ++count;
            return false;
        }
    } counter(toggles);
    bar->installEventFilter(&counter);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The bar may come and go while the new size is worked out, so the count so far is taken as it
    // is. What must not happen is a further change during the next twenty rounds.
    const int settled = toggles;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    bar->removeEventFilter(&counter);
    QCOMPARE(toggles, settled);
    // Checks the set-up: if another part of the pane had changed height, the list would not be in
    // the narrow case this test is about.
    QCOMPARE(o.view()->viewport()->height(), lines + style.bottomSpace - cut);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), cut);

    bar->setValue(bar->maximum());
    const QRect last = o.view()->visualRect(o.list().index(o.list().rowCount() - 1));
    QCOMPARE(o.view()->viewport()->height() - (last.bottom() + 1), style.bottomSpace);
}

void TestExplorerView::filesDroppedOnAFileRowGoIntoItsFolder()
{
    const Open o = open(newProject(), m_ann);
    o.desk->setExpanded({"docs"});
    const QString first = m_files.filePath("first.txt");
    const QString second = m_files.filePath("second.csv");
    for (const QString &path : {first, second}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a,b\n");
    }
    auto *mime = new QMimeData;
    // The middle address is not a local file. It must be passed over without stopping the file
    // after it from being uploaded.
    mime->setUrls({QUrl::fromLocalFile(first), QUrl(QStringLiteral("https://example.com/away.png")),
                   QUrl::fromLocalFile(second)});
    mime->setText(TreeDrop::prefix + QStringLiteral("notes")); // files win over text
    QVERIFY(o.drop(mime, "n:brief"));
    // drop() has already deleted the mime data while the uploads go on, so they can't rely on it
    // any more.
    QTRY_VERIFY(o.named("first.txt") && o.named("second.csv"));
    QCOMPARE(o.named("first.txt")->parentId, "docs");
    QCOMPARE(o.named("second.csv")->parentId, "docs");
    QVERIFY(!o.named("away.png"));
    // The text was a valid payload naming notes. Had it been used, notes would now lie in docs.
    QCOMPARE(o.model->files().value("notes").parentId, std::nullopt);
    // Passing over the remote address is not a failure and raises no alert.
    QVERIFY(!o.desk->alert());
    QCOMPARE(o.state().target(), std::nullopt);
}

void TestExplorerView::stakeholderSeesAReadOnlyPane()
{
    const Project project = newProject();
    const Open o = open(project, m_sam);
    o.desk->setExpanded({"docs"});
    // readiness.md is not listed for him, as its only version is a draft, while brief.md and
    // plan.md have an approved one. Files with no versions at all are listed, and deep is out of
    // sight only because research is folded.
    QCOMPARE(o.shown(), (QStringList{"docs", "  brief.md", "  plan.md", "research", "empty.txt", "notes.txt",
                                     "photo.png"}));
    // Ann's list marks brief because of its draft; a stakeholder gets no such hint that newer work
    // exists.
    for (const ExplorerLine &line : o.list().rows())
        QVERIFY(!line.mark && !line.changed);
    QCOMPARE(o.pane->headerButtons().size(), 1);
    QCOMPARE(o.pane->headerButtons().first()->toolTip(), "Collapse folders");

    // A point below the last line, so this is the menu of the empty space and not that of a node.
    o.pane->showMenu(QPoint(20, o.view()->viewport()->height() - 5));
    QTRY_VERIFY(o.pane->menu());
    QCOMPARE(TestSupport::menuTexts(o.pane->menu()), QStringList{"Read-only access"});
    QVERIFY(!o.pane->menu()->actions().first()->isEnabled());
    o.pane->menu()->close();

    // No delete, no rename, no drops.
    o.state().setSelected(QStringLiteral("notes"));
    o.view()->setFocus();
    QTest::keyClick(o.view(), Qt::Key_Delete);
    QTest::mouseDClick(o.view()->viewport(), Qt::LeftButton, {}, o.at("n:notes"));
    // The two actions above must lead to nothing, which can't be polled for. The wait lets a wrong
    // deletion or a rename field turn up.
    QTest::qWait(200);
    QVERIFY(o.model->files().contains("notes"));
    QVERIFY(!o.state().renaming());
    auto *mime = TreeDrop::payload(project.id, "notes");
    // Here the drag is refused as it enters, so drop() is false. For a product owner even a move
    // that will be refused gets past this point.
    QVERIFY(!o.drop(mime, "n:docs"));
    QCOMPARE(o.state().target(), std::nullopt);
}

void TestExplorerView::deleteReadsAsDestructive()
{
    const Open o = open(newProject(), m_ann);
    o.pane->showMenu(o.at(QStringLiteral("n:notes")));
    QTRY_VERIFY(o.pane->menu() && o.pane->menu()->isVisible());
    QMenu *menu = o.pane->menu();
    // One picture serves all three checks; the geometry of each item then picks out its part.
    const QImage shown = menu->grab().toImage();
    const QColor red = ExplorerStyle::build(m_theme->styles()).colors[Color::Token::stRed];
    // Whether some pixel of the item titled \a text is drawn in (close to) red.
    const auto inRed = [&](const QString &text) {
        const QRect item = menu->actionGeometry(TestSupport::menuItem(menu, text));
        for (int y = item.top(); y <= item.bottom(); ++y) {
            for (int x = item.left(); x <= item.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // Adds up how far the three channels are off. Smooth text edges blend into the
                // background, so an exact match would be too strict: for a red of (200, 40, 40) a
                // pixel of (210, 60, 55) is off by 10 + 20 + 15 = 45 and counts as red.
                if (std::abs(pixel.red() - red.red()) + std::abs(pixel.green() - red.green())
                        + std::abs(pixel.blue() - red.blue()) < 60)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(inRed(QStringLiteral("Delete")));
    // The two other items show that red belongs to Delete alone and that the test doesn't see red
    // everywhere.
    QVERIFY(!inRed(QStringLiteral("Rename")));
    QVERIFY(!inRed(QStringLiteral("Copy path")));
    menu->close();
}

void TestExplorerView::download()
{
    const Open o = open(newProject(), m_ann);
    const QString path = m_files.filePath("copy.md");
    // A missing file reads as "(none)", so that it can't be mistaken for the empty file the
    // download of empty.txt should write.
    const auto written = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };

    // A download takes the version chosen in the desk, not always the latest.
    o.desk->setShown(QStringLiteral("plan"), 2);
    o.state().download(QStringLiteral("plan"), path);
    QTRY_COMPARE(written(), "plan version 2");
    o.desk->setShown(QStringLiteral("plan"), std::nullopt);
    o.state().download(QStringLiteral("plan"), path);
    QTRY_COMPARE(written(), "plan version 3");
    o.desk->setShown(QStringLiteral("plan"), 7); // no such version: the latest
    o.state().download(QStringLiteral("plan"), path);
    QTRY_COMPARE(written(), "plan version 3");
    o.state().download(QStringLiteral("notes"), path);
    QTRY_COMPARE(written(), "Some notes");
    o.state().download(QStringLiteral("empty"), path);
    // A file without a body is still written, with a length of zero.
    QTRY_COMPARE(written(), QByteArray());

    // A blob with nothing stored: the alert, and the file already there stays whole.
    o.state().download(QStringLiteral("notes"), path);
    // Puts known text in the file first, so that the failed download below has something it could
    // spoil.
    QTRY_COMPARE(written(), "Some notes");
    o.state().download(QStringLiteral("photo"), path);
    QTRY_VERIFY(o.pane->failureBox());
    QVERIFY2(o.pane->failureBox()->text().startsWith("Couldn't save photo.png: "), qPrintable(o.pane->failureBox()->text()));
    QCOMPARE(o.pane->failureBox()->windowTitle(), "Couldn't do that");
    QCOMPARE(written(), "Some notes");
    o.pane->failureBox()->reject();
    // Closing the box must also clear the failure in the state, or it would still stand when the
    // next one comes.
    QTRY_VERIFY(!o.state().failure());

    // "Download…" asks where to save, proposing the file's name.
    o.state().menu(QStringLiteral("plan")).at(2).run();
    // The entry is taken by its place in the menu, the third, so a change in the order of the menu
    // has to be followed here.
    QTRY_VERIFY(o.pane->fileDialog());
    QCOMPARE(o.pane->fileDialog()->acceptMode(), QFileDialog::AcceptSave);
    // Dismissed without a choice; the test only needs to know that the dialog was opened for
    // saving.
    o.pane->fileDialog()->reject();

    // "Copy path": the names from the top level.
    o.state().copyPath(QStringLiteral("plan"));
    QCOMPARE(QGuiApplication::clipboard()->text(), "docs/plan.md");
}

void TestExplorerView::timelineShowsAVersion()
{
    const Open o = open(newProject(), m_ann);
    QVERIFY(!o.pane->timeline()->isVisible());
    o.state().click(QStringLiteral("plan"));
    QCOMPARE(o.desk->active(), ProjectPick::file("plan"));
    QTRY_VERIFY(o.pane->timeline()->isVisible());
    QCOMPARE(o.pane->timeline()->model().rowCount(), 3);
    // Each version takes 28 pixels, so the three of plan make a list 84 high with nothing left to
    // scroll.
    QCOMPARE(o.pane->timeline()->list()->height(), 3 * 28);
    QTest::mouseClick(o.pane->timeline()->list()->viewport(), Qt::LeftButton, {},
                      o.pane->timeline()->list()->visualRect(o.pane->timeline()->model().index(2)).center());
    // The newest version is at the top, so rows 0, 1 and 2 are versions 3, 2 and 1, and the click
    // on row 2 picks version 1.
    QCOMPARE(o.desk->shown().value("plan"), 1);

    // A realtime version reaches the timeline and the badge of its row.
    o.desk->setExpanded({"docs"});
    // The badge's help shows over the badge, not over the name.
    const std::optional<TreeMark> mark = o.list().line(o.list().rowOf("n:brief")).mark;
    QVERIFY(mark);
    const QRect line = o.view()->visualRect(o.list().index(o.list().rowOf("n:brief")));
    // Asks the delegate where it places the badge instead of repeating its measures here.
    const QRect badge = ExplorerDelegate::badgeRect(ExplorerStyle::build(m_theme->styles()), line);
    o.view()->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.view()->window()));
    // Sends the help request directly, so no pointer has to rest there. The old tip is hidden
    // first so that the answer belongs to this point, and an empty string means that no tip came
    // up.
    const auto helpAt = [&](const QPoint &point) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, point, o.view()->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(o.view()->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // A third of the way across is over the name, where no help may show.
    QCOMPARE(helpAt(QPoint(line.left() + line.width() / 3, line.center().y())), QString());
    QTRY_COMPARE(helpAt(badge.center()), mark->help);
    QToolTip::hideText();
    // Index 1 is version 2, brief's only draft. With it approved nothing is left to mark, and the
    // badge is gone as soon as the change returns.
    o.model->changeVersions({"brief"}, [](ProjectModel::Versions &versions) {
        versions["brief"][1].status = QStringLiteral("approved");
    });
    QVERIFY(!o.list().line(o.list().rowOf("n:brief")).mark);
}

void TestExplorerView::tasksOutliveThePane()
{
    const Project project = newProject();
    // Not const, unlike in the other tests, because the pane is taken away below.
    Open o = open(project, m_ann);
    o.state().startCreate(QStringLiteral("folder"), std::nullopt);
    o.state().setNewName(QStringLiteral("late"));
    o.state().commitCreate();
    o.state().remove(QStringLiteral("notes"));
    const QString path = m_files.filePath("late.md");
    o.state().download(QStringLiteral("plan"), path);
    // The event loop has not been run since the three tasks were started, so their waiting parts
    // finish after the pane is gone. From here on only the model and the desk may be used.
    o.pane.reset();

    // Each finishes its work; none touches the pane that went.
    QTRY_VERIFY(o.named("late"));
    QTRY_VERIFY(!o.model->files().contains("notes"));
    QTRY_VERIFY(QFile::exists(path));
    QStringList activity = TestSupport::serverActivity(project.id, 2);
    // The tasks run side by side and may reach the server in either order, so the entries are
    // sorted before comparing.
    activity.sort();
    QCOMPARE(activity, (QStringList{"created late/", "deleted notes.txt"}));
}

void TestExplorerView::pictures()
{
    // The pictures go to the folder named in the environment, or to the current one if it isn't
    // set.
    const QString folder = qEnvironmentVariable("VANTOLY_PICTURES", QDir::currentPath());
    for (const Appearance look : {Appearance::light, Appearance::dark}) {
        // Set before the explorer is opened, because the pane is given the theme's styles when it
        // is built.
        m_theme->setSetting(look == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const Open o = open(newProject(), m_ann);
        o.desk->setExpanded({"docs", "research"});
        o.state().click(QStringLiteral("plan"));
        // An open name field, a timeline and a toast together, so that one picture per look shows
        // them all.
        o.state().startCreate(QStringLiteral("file"), QStringLiteral("research"));
        QTRY_VERIFY(o.pane->nameField());
        o.state().remove(QStringLiteral("notes"));
        QTRY_VERIFY(o.pane->toast()->isVisible());
        // Gives the toast time to finish coming in, so the picture doesn't catch it half way.
        QTest::qWait(300);
        const QImage picture = o.pane->grab().toImage();
        QVERIFY(picture.save(
            QDir(folder).filePath(QStringLiteral("explorer-%1.png").arg(look == Appearance::dark ? "dark" : "light"))));
    }
    // The theme is shared with the tests that follow, so the dark look must not stay on.
    m_theme->setSetting(QStringLiteral("system"));
}

void TestExplorerView::newFileKeptWhileTheServerIsAway()
{
    const Open o = open(newProject(), m_ann);
    // Stopped only now, since open() has to load the project from the server first.
    m_server->stop();
    o.state().startCreate(QStringLiteral("file"), QStringLiteral("docs"));
    o.state().setNewName(QStringLiteral("offline"));
    o.state().commitCreate();

    // Kept: listed, and the sheet says so and offers to send it now.
    QTRY_VERIFY(o.pane->failureBox());
    AlertSheet *sheet = o.pane->failureBox();
    QCOMPARE(sheet->title(), QStringLiteral("Not saved yet"));
    // Compared with the message of the outbox itself, so a change of wording there needs no change
    // here.
    QCOMPARE(sheet->text(), Outbox::Kept().message());
    QCOMPARE(sheet->okButton()->text(), QStringLiteral("Retry"));
    // The node is in the model under its full name, .md added, although the server has not
    // received it.
    QVERIFY(o.named(QStringLiteral("offline.md")));

    // The server has to be back before Retry is pressed, or the same file would stay waiting.
    m_server->restart();
    sheet->okButton()->click();
    // An empty outbox means that the kept edit has been sent and nothing else is still waiting.
    QTRY_VERIFY(ProjectEdits::of(*o.model).outbox().pending().isEmpty());
    QTRY_VERIFY(!o.state().failure());
    // Asks the server itself, because the model listed the file even while it was unsent. Exactly
    // one row shows that the first try and the retry together stored it once.
    const QJsonArray stored = await(Backend::db().execute(Hosted::Query(QStringLiteral("files"))
                                                              .select(QStringLiteral("id"))
                                                              .eq(QStringLiteral("project_id"), o.model->project().id)
                                                              .eq(QStringLiteral("name"), QStringLiteral("offline.md"))));
    QCOMPARE(stored.size(), 1);
}

// Makes the main function with a QApplication, which widgets need. The include after it is there
// because the test class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_MAIN(TestExplorerView)
#include "tst_explorer_view.moc"
