// The desk's palette offscreen: its models under the model tester, the rows a query shows,
// a keyboard-only and a pointer run, and its picture for comparing by eye.

#include "core/project/project_model.h"
#include "desktop/palette.h"
#include "desktop/palette_filter.h"
#include "desktop/palette_model.h"
#include "desktop/desk_styles.h"
#include "../support/test_session.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <memory>

namespace {

// By default a file at the top of the project without a kind; a folder is the same row with
// another type.
FileRow file(const QString &id, const QString &name, std::optional<QString> parent = std::nullopt,
             const QString &type = QStringLiteral("file"), std::optional<QString> kind = std::nullopt)
{
    FileRow row;
    row.id = id;
    row.name = name;
    row.parentId = std::move(parent);
    row.type = type;
    row.kind = std::move(kind);
    return row;
}

// A loaded project on an offline client, so the palette sees these rows and nothing from a server.
// The palette and its models take the store by reference, so the caller must keep it alive longer
// than them.
std::unique_ptr<ProjectModel> storeWith(const QList<FileRow> &rows)
{
    Project project;
    project.id = QStringLiteral("p");
    project.slug = QStringLiteral("acme");
    project.name = QStringLiteral("Acme");
    auto store = std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                                project, QStringLiteral("me"), QStringLiteral("Me"), QStringLiteral("Me Myself"));
    ProjectModel::Files files;
    for (const FileRow &row : rows)
        files.insert(row.id, row);
    store->setFiles(files);
    store->setLoaded(true);
    return store;
}

QList<FileRow> projectFiles()
{
    // api.md and brief.md lie in docs and are listed out of order, so the order a test sees comes
    // from the palette and not from here.
    return {file("d", "docs", std::nullopt, "folder"), file("brief", "brief.md", "d", "file", "markdown"),
            file("board", "Sprint board.board"), file("api", "api.md", "d", "file", "markdown")};
}

//! Commands that note their title in \a ran when run.
QList<PaletteCommand> commandsNoting(QStringList &ran)
{
    // Each command keeps a reference to the caller's list, which must outlive it, but its own copy
    // of the title, because the loop's variables are gone when it runs.
    QList<PaletteCommand> commands;
    for (const auto &[title, symbol, keywords] : {std::tuple("Home", "house", "start"),
                                                  std::tuple("Backlog", "list.bullet.indent", "stories"),
                                                  std::tuple("Board", "rectangle.split.3x1", "")})
        commands.append({title, symbol, keywords, [&ran, title = QString::fromLatin1(title)] { ran.append(title); }});
    return commands;
}

//! The palette's source and filter models over a store, each under the model tester.
struct TestedModels
{
    // Members are built in the order declared and destroyed in reverse, so each tester exists only
    // while its model does, and the filter goes before the source it reads.
    TestedModels(ProjectModel &store, QStringList &ran) : source(store, commandsNoting(ran)), filter(source) {}

    PaletteModel source;
    // In this mode a signal or index that breaks the model rules fails the running test instead of
    // only being logged.
    QAbstractItemModelTester sourceTester{&source, QAbstractItemModelTester::FailureReportingMode::QtTest};
    PaletteFilter filter;
    QAbstractItemModelTester filterTester{&filter, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

class TestPalette : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rows_data();
    void rows();
    void filesChangeUnderAnOpenPalette();
    void oneFileChangeTouchesItsRow_data();
    void oneFileChangeTouchesItsRow();
    void keyboard_data();
    void keyboard();
    void escapeCloses();
    void currentRowScrollsIntoView();
    void pointer();
    void picture();
};

void TestPalette::rows_data()
{
    // The queries are typed into one filter in turn, and only the rows after the last are
    // compared.
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("empty: files by path, then every command")
        << QStringList{""} << QStringList{"Files", "Sprint board.board", "api.md", "brief.md", "Go to", "Home", "Backlog", "Board"};
    // The "b" is in "Sprint board.board" and "brief.md" but not in "docs/api.md", so api.md drops
    // out, and Home does too.
    QTest::newRow("files and commands")
        << QStringList{"b"} << QStringList{"Files", "Sprint board.board", "brief.md", "Go to", "Backlog", "Board"};
    // The query is matched against the path, not just the name shown: neither row text contains
    // "docs/".
    QTest::newRow("only files: no command heading") << QStringList{"docs/"} << QStringList{"Files", "api.md", "brief.md"};
    // Found through the keyword "stories" of Backlog, although its title does not contain the
    // query.
    QTest::newRow("only commands by keyword: no file heading") << QStringList{"stor"} << QStringList{"Go to", "Backlog"};
    // The message is a row of the model itself, so it is read like the others.
    QTest::newRow("nothing") << QStringList{"zzz"} << QStringList{"Nothing matches."};
    // Ends on the empty query and so must give the rows of the first case, whatever the queries
    // before it hid.
    QTest::newRow("narrowed, widened, emptied and back")
        << QStringList{"b", "bo", "zzz", "o", ""}
        << QStringList{"Files", "Sprint board.board", "api.md", "brief.md", "Go to", "Home", "Backlog", "Board"};
}

void TestPalette::rows()
{
    QFETCH(QStringList, queries);
    QFETCH(QStringList, texts);
    const auto store = storeWith(projectFiles());
    QStringList ran;
    TestedModels models(*store, ran);
    PaletteFilter &filter = models.filter;
    for (const QString &query : queries)
        filter.setQuery(query);
    QStringList shown;
    // Headings and the message count as rows here, so their presence and position are checked with
    // the rest.
    for (int row = 0; row < filter.rowCount(); ++row)
        shown.append(filter.index(row, 0).data().toString());
    QCOMPARE(shown, texts);
}

void TestPalette::filesChangeUnderAnOpenPalette()
{
    const auto store = storeWith(projectFiles());
    QStringList ran;
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    Palette palette(*store, commandsNoting(ran), [](const QString &) {}, styles);
    // Watches the model the palette's list really shows while files change beneath it.
    QAbstractItemModelTester tester(palette.list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // No command has "md" in its title or keywords, so only the file section is left.
    palette.field()->setText(QStringLiteral("md"));
    QCOMPARE(palette.rowTexts(), (QStringList{"Files", "api.md", "brief.md"}));

    ProjectModel::Files files = store->files();
    files.remove(QStringLiteral("api"));
    files.insert(QStringLiteral("a"), file("a", "aa.md"));
    store->setFiles(files);
    QCOMPARE(palette.rowTexts(), (QStringList{"Files", "aa.md", "brief.md"}));
    // api.md was the first match and current. With it gone, the first file row that remains takes
    // over, here aa.md.
    QCOMPARE(palette.currentTitle(), QStringLiteral("aa.md"));

    // The current row stays while other files come and go.
    QTest::keyClick(palette.field(), Qt::Key_Down);
    files.insert(QStringLiteral("0"), file("0", "0.md"));
    files.remove(QStringLiteral("a"));
    store->setFiles(files);
    QCOMPARE(palette.rowTexts(), (QStringList{"Files", "0.md", "brief.md"}));
    // The file above it was replaced by another, but the current row still stands for the same
    // file.
    QCOMPARE(palette.currentTitle(), QStringLiteral("brief.md"));
}

void TestPalette::oneFileChangeTouchesItsRow_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("removal");
    // The fields of a file row as a change from the database brings them, parent_id included.
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QStringList>("announced"); //!< of the source model, sorted

    const auto brief = [](const QString &name) {
        return QJsonObject{{"id", "brief"}, {"name", name}, {"parent_id", "d"}, {"type", "file"}, {"kind", "markdown"}};
    };
    const QString md = QStringLiteral("md");
    QTest::newRow("renamed") << md << false << brief("plan.md") << QStringList{"changed plan.md"};
    // A write that changes nothing visible must not make the list repaint or move.
    QTest::newRow("written back as shown") << md << false << brief("brief.md") << QStringList{};
    QTest::newRow("new") << md << false << QJsonObject{{"id", "new"}, {"name", "new.md"}, {"type", "file"}}
                         << QStringList{"inserted new.md"};
    // A removal is described by its id alone; the text "api.md" has to come from the row still in
    // the model.
    QTest::newRow("deleted") << md << true << QJsonObject{{"id", "api"}} << QStringList{"removed api.md"};
    // The names of api.md and brief.md stay, but the folder is part of their paths, so both rows
    // have to be announced.
    QTest::newRow("folder renamed: the paths below") << md << false << QJsonObject{{"id", "d"}, {"name", "papers"}, {"type", "folder"}}
                                                     << QStringList{"changed api.md", "changed brief.md"};
    // The files below a deleted folder stay in the store and only lose that part of their path, so
    // they change and are not removed.
    QTest::newRow("folder deleted: the paths below") << md << true << QJsonObject{{"id", "d"}}
                                                     << QStringList{"changed api.md", "changed brief.md"};
    // Folders have no row of their own, and an empty one alters no path, so the source stays
    // silent.
    QTest::newRow("new folder") << md << false << QJsonObject{{"id", "e"}, {"name", "empty"}, {"type", "folder"}} << QStringList{};
    // Before this file nothing matches "txt" and the filter shows its message. The source
    // announces one plain insert, and the heading is checked in the final comparison with a new
    // filter.
    QTest::newRow("the first match: its heading comes")
        << QStringLiteral("txt") << false << QJsonObject{{"id", "n"}, {"name", "notes.txt"}, {"type", "file"}}
        << QStringList{"inserted notes.txt"};
}

void TestPalette::oneFileChangeTouchesItsRow()
{
    QFETCH(QString, query);
    QFETCH(bool, removal);
    QFETCH(QJsonObject, row);
    QFETCH(QStringList, announced);
    const auto store = storeWith(projectFiles());
    QStringList ran;
    TestedModels models(*store, ran);
    PaletteModel &source = models.source;
    PaletteFilter &filter = models.filter;
    filter.setQuery(query);

    QStringList seen;
    const auto note = [&](const char *what, int first, int last) {
        // A signal may cover a range, so each row in it is noted on its own, as "changed api.md"
        // and "changed brief.md" for a renamed folder.
        for (int at = first; at <= last; ++at)
            seen.append(QLatin1String(what) + QLatin1Char(' ') + source.index(at).data().toString());
    };
    connect(&source, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { note("inserted", first, last); });
    // The signal before the removal is used because afterwards the rows can no longer be asked for
    // their text.
    connect(&source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&](const QModelIndex &, int first, int last) { note("removed", first, last); });
    connect(&source, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &from, const QModelIndex &to) { note("changed", from.row(), to.row()); });
    // No expected list contains "reset", so rebuilding the whole model for one file fails every
    // case.
    connect(&source, &QAbstractItemModel::modelReset, this, [&] { seen.append(QStringLiteral("reset")); });

    Hosted::PostgresChange change;
    // New files arrive as an Update here too, so an id the store does not know has to be added and
    // not ignored.
    change.type = removal ? Hosted::PostgresChange::Type::Delete : Hosted::PostgresChange::Type::Update;
    (removal ? change.oldRecord : change.record) = row;
    store->onFile(change);
    // The order in which rows are announced is left open; both lists are compared sorted.
    seen.sort();
    QCOMPARE(seen, announced);

    // The filtered rows are those of a palette opened now.
    PaletteModel fresh(*store, commandsNoting(ran));
    PaletteFilter freshFilter(fresh);
    freshFilter.setQuery(query);
    // The detail is compared along with the text, since after a folder change the names alone
    // would look right even with an old path behind them.
    const auto rows = [](const QAbstractItemModel &model) {
        QStringList texts;
        for (int at = 0; at < model.rowCount(); ++at) {
            const QModelIndex index = model.index(at, 0);
            texts.append(index.data().toString() + QLatin1Char(' ') + index.data(PaletteModel::DetailRole).toString());
        }
        return texts;
    };
    // Changes applied one at a time must end in the same rows as a model built from the store as
    // it is now, headings included.
    QCOMPARE(rows(filter), rows(freshFilter));
}

void TestPalette::keyboard_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("ran");
    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    QTest::newRow("the first row") << "b" << QList<int>{} << "Sprint board.board" << "board" << QStringList{};
    // The rows for "b" are Files 0, Sprint board.board 1, brief.md 2, Go to 3, Backlog 4 and Board
    // 5. The keys go from 1 to 2, to 4 and back to 2.
    QTest::newRow("down, down, up") << "b" << QList<int>{down, down, up} << "brief.md" << "brief" << QStringList{};
    // From row 1 to 2, and then to 4: heading 3 can never be current, so one key press passes it.
    QTest::newRow("over the heading to a command") << "b" << QList<int>{down, down} << "Backlog" << "" << QStringList{"Backlog"};
    QTest::newRow("up at the top stays") << "b" << QList<int>{up, up} << "Sprint board.board" << "board" << QStringList{};
    // Three presses reach Board at row 5, and the other three change nothing: the selection does
    // not wrap round.
    QTest::newRow("down at the bottom stays")
        << "b" << QList<int>{down, down, down, down, down, down} << "Board" << "" << QStringList{"Board"};
    QTest::newRow("up over the heading") << "b" << QList<int>{down, down, down, up, up} << "brief.md" << "brief" << QStringList{};
    // With no current row Return has nothing to act on, and the palette stays open.
    QTest::newRow("nothing to run") << "zzz" << QList<int>{down, up} << "" << "" << QStringList{};
}

void TestPalette::keyboard()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, keys);
    QFETCH(QString, current);
    QFETCH(QString, opened);
    QFETCH(QStringList, ran);
    const auto store = storeWith(projectFiles());
    QStringList commandsRan;
    QString fileOpened;
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    Palette palette(*store, commandsNoting(commandsRan), [&fileOpened](const QString &id) { fileOpened = id; }, styles);
    palette.show();
    // The focus widget is only known in an active window, and the keys below are sent to it.
    QVERIFY(QTest::qWaitForWindowActive(&palette));
    QCOMPARE(QApplication::focusWidget(), palette.field());

    QTest::keyClicks(QApplication::focusWidget(), query);
    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The arrows move the row in the list but leave focus and text with the field, so typing can
    // go on at once.
    QCOMPARE(QApplication::focusWidget(), palette.field());
    QCOMPARE(palette.field()->text(), query);
    QCOMPARE(palette.currentTitle(), current);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(fileOpened, opened);
    QCOMPARE(commandsRan, ran);
    // Running a row closes the palette. It is still open just where there was no current row.
    QCOMPARE(palette.isVisible(), current.isEmpty());
}

void TestPalette::escapeCloses()
{
    const auto store = storeWith(projectFiles());
    QStringList ran;
    QString opened;
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    Palette palette(*store, commandsNoting(ran), [&opened](const QString &id) { opened = id; }, styles);
    palette.show();
    QVERIFY(QTest::qWaitForWindowActive(&palette));
    // The query matches the Home command, so an Escape that ran the current row would show up in
    // the list.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("home"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!palette.isVisible());
    QCOMPARE(palette.result(), int(QDialog::Rejected));
    QVERIFY(ran.isEmpty());
    QVERIFY(opened.isEmpty());
}

void TestPalette::currentRowScrollsIntoView()
{
    QList<FileRow> files;
    // Two digits, as in "note 01.md" and "note 12.md", make the order by text the same as the
    // order by number.
    for (int i = 1; i <= 12; ++i)
        files.append(file(QString::number(i), QStringLiteral("note %1.md").arg(i, 2, 10, QLatin1Char('0'))));
    const auto store = storeWith(files);
    QStringList ran;
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    Palette palette(*store, commandsNoting(ran), [](const QString &) {}, styles);
    palette.show();
    QVERIFY(QTest::qWaitForWindowActive(&palette));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("o"));
    QListView *list = palette.list();
    // The whole rectangle of the current row has to lie in the viewport; a row cut off at the edge
    // counts as hidden.
    const auto shown = [list] { return list->viewport()->rect().contains(list->visualRect(list->currentIndex())); };
    // Ten steps from "note 01.md" are expected to end on Home, which means that ten of the twelve
    // notes are listed: nine steps reach the tenth note, and the last one passes the heading.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(palette.currentTitle(), QStringLiteral("Home"));
    QVERIFY(shown());
    // Pictures go to the folder named in the environment, or else to the current directory.
    const QString folder = qEnvironmentVariable("VANTOLY_PICTURES", QDir::currentPath());
    QVERIFY(palette.grab().toImage().save(QDir(folder).filePath(QStringLiteral("palette-scrolled.png"))));
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(palette.currentTitle(), QStringLiteral("note 01.md"));
    QVERIFY(shown());
}

void TestPalette::pointer()
{
    const auto store = storeWith(projectFiles());
    QStringList ran;
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    Palette palette(*store, commandsNoting(ran), [](const QString &) {}, styles);
    palette.show();
    // Mouse events are sent straight to the viewport, so the window has to be shown but need not
    // be active.
    QVERIFY(QTest::qWaitForWindowExposed(&palette));
    QListView *list = palette.list();
    const auto centre = [list](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };

    // Over a heading nothing changes; over a row it becomes current.
    QTest::mouseMove(list->viewport(), centre(4));
    // Row 4 of the unfiltered list is the heading Go to: after Files, the three files come at 1 to
    // 3, then the commands at 5 to 7.
    QCOMPARE(palette.currentTitle(), QStringLiteral("Sprint board.board"));
    QTest::mouseMove(list->viewport(), centre(6));
    QCOMPARE(palette.currentTitle(), QStringLiteral("Backlog"));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(4));
    // A click on a heading neither runs anything nor closes the palette.
    QVERIFY(palette.isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(7));
    QCOMPARE(ran, QStringList{"Board"});
    QVERIFY(!palette.isVisible());
    // The result tells a run, which accepts, from Escape, which rejects.
    QCOMPARE(palette.result(), int(QDialog::Accepted));
}

void TestPalette::picture()
{
    QList<FileRow> files = projectFiles();
    // Shows how a row copes with a name and a path that compete for its width.
    files.append(file("long", "a very long name that goes on and on and on.md", "d", "file", "markdown"));
    const auto store = storeWith(files);
    QStringList ran;
    const QList<PaletteCommand> commands = commandsNoting(ran);
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    const QString folder = qEnvironmentVariable("VANTOLY_PICTURES", QDir::currentPath());
    // One picture of the full list and one of the message, each from a new palette:
    // palette-all.png and palette-zzz.png.
    for (const QString &query : {QString(), QStringLiteral("zzz")}) {
        Palette palette(*store, commands, [](const QString &) {}, styles);
        palette.field()->setText(query);
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        const QString name = QStringLiteral("palette-%1.png").arg(query.isEmpty() ? QStringLiteral("all") : query);
        QVERIFY(palette.grab().toImage().save(QDir(folder).filePath(name)));
    }
}

// With Qt Widgets in use this creates a QApplication, which the palette needs as a widget.
QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
