/*
 * Checks small parts of the project views without a window: which symbol a file row gets, how
 * picks compare and hash, what an open-file callback does when it is empty, and how model changes
 * are gathered into refreshes. The icon test runs from a table of rows; the refresh test is a
 * sequence in which each step builds on the count left by the one before.
 */
#include "core/project/project_model.h"
#include "core/rows/file_rows.h"
#include "views/project/file_icon.h"
#include "views/project/project_pick.h"
#include "views/project/project_refresh.h"
#include "../../support/test_session.h"

#include <QSet>
#include <QTest>

class TestProjectPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileIcon_data();
    void fileIcon();
    void noNodeIsADocument();
    void picks();
    void openFileOutsideADesk();
    void refreshFollowsItsKindsOncePerTurn();
};

void TestProjectPieces::fileIcon_data()
{
    // The defaults describe a plain file, so a row in the table names only the fields that its
    // case is about.
    struct Node
    {
        const char *name;
        const char *type = "file";
        const char *kind = nullptr;
        bool story = false;
        const char *storyType = nullptr;
    };
    QTest::addColumn<FileRow>("node");
    QTest::addColumn<QString>("symbol");
    const auto row = [](const char *tag, Node node, const char *symbol) {
        FileRow file;
        file.id = QStringLiteral("f");
        file.name = QString::fromUtf8(node.name);
        file.type = QString::fromUtf8(node.type);
        // Kind and story are set only when the row gives them; otherwise the FileRow keeps its own
        // defaults, which is how a missing value is tested.
        if (node.kind)
            file.kind = QString::fromUtf8(node.kind);
        if (node.story) {
            file.story = StoryMeta();
            if (node.storyType)
                file.story->type = QString::fromUtf8(node.storyType);
        }
        QTest::newRow(tag) << file << QString::fromLatin1(symbol);
    };
    row("no extension", {"notes"}, "doc");
    // Together the rows fix an order: folder first, then epic, then story, then the kind, then the
    // extension, and "doc" when nothing fits. Moving a check in the symbol lookup breaks the row
    // where two of them disagree.
    row("folder wins over its extension", {"shots.png", "folder"}, "folder");
    row("folder wins over story fields", {"planning", "folder", nullptr, true, "epic"}, "folder");
    row("epic by story type", {"Payments.md", "file", "markdown", true, "epic"}, "flag");
    // The kind "markdown" alone would give "doc.text", as a row below shows, so the story fields
    // are looked at before the kind.
    row("story by story fields", {"Login.md", "file", "markdown", true, "story"}, "checklist");
    row("story fields without type", {"Login", "file", nullptr, true}, "checklist");
    row("epic extension beats story fields", {"Payments.epic", "file", nullptr, true, "story"}, "flag");
    row("story extension", {"Login.story"}, "checklist");
    row("epic extension, any case", {"Payments.Epic"}, "flag");
    row("board", {"Sprint board.board", "file", "board"}, "rectangle.split.3x1");
    // "Board" is not "board", so the kind matches nothing and the extension png decides.
    row("kind is compared exactly", {"Sprint.png", "file", "Board"}, "photo");
    row("figma", {"Checkout flow", "file", "figma"}, "square.on.square");
    row("kind before extension", {"brief.pdf", "file", "markdown"}, "doc.text");
    // The kind "blob" has no symbol of its own, so the extension decides, and its case doesn't
    // matter.
    row("pdf in capitals", {"Spec.PDF", "file", "blob"}, "doc.richtext");
    row("word", {"brief.docx"}, "doc.text.fill");
    row("sheet", {"budget.ods"}, "tablecells");
    row("slides", {"pitch.key"}, "rectangle.on.rectangle");
    row("image", {"hero.webp"}, "photo");
    row("film", {"demo.m4v"}, "film");
    row("sound", {"call.m4a"}, "waveform");
    row("page", {"index.HTML", "file", "text"}, "macwindow");
    row("archive", {"assets.zip"}, "doc.zipper");
    row("code", {"schema.sql"}, "chevron.left.forwardslash.chevron.right");
    row("unknown extension", {"data.bin"}, "doc");
    // The part after the last dot is empty and counts as no extension.
    row("dot at the end", {"draft."}, "doc");
}

void TestProjectPieces::fileIcon()
{
    QFETCH(FileRow, node);
    QFETCH(QString, symbol);
    QCOMPARE(FileIcon::symbol(&node), symbol);
}

void TestProjectPieces::noNodeIsADocument()
{
    // A null row is allowed and gets the same symbol as a file of unknown type.
    QCOMPARE(FileIcon::symbol(nullptr), QStringLiteral("doc"));
}

void TestProjectPieces::picks()
{
    QCOMPARE(ProjectPick::home(), ProjectPick::home());
    // The same text names a file in one pick and a view in the other, so both the sort of pick and
    // its text take part in the comparison, and the text is compared with its case.
    QVERIFY(ProjectPick::file(QStringLiteral("backlog")) != ProjectPick::view(QStringLiteral("backlog")));
    QVERIFY(ProjectPick::view(QStringLiteral("Backlog")) != ProjectPick::view(QStringLiteral("backlog")));
    QCOMPARE(ProjectPick::file(QStringLiteral("f1")), ProjectPick::file(QStringLiteral("f1")));
    // The desk finds tabs by value.
    const QSet<ProjectPick> tabs{ProjectPick::home(), ProjectPick::file(QStringLiteral("f1")), ProjectPick::view(QStringLiteral("sprints"))};
    // The pick searched for is a new object. It is found only if equal picks also have equal
    // hashes, so a field added to the comparison has to fit the hash too.
    QVERIFY(tabs.contains(ProjectPick::view(QStringLiteral("sprints"))));
    QVERIFY(!tabs.contains(ProjectPick::file(QStringLiteral("sprints"))));
    QCOMPARE(tabs.size(), 3);
}

void TestProjectPieces::openFileOutsideADesk()
{
    // Built without a callback, it can still be called and does nothing.
    OpenFile nowhere;
    nowhere(QStringLiteral("f1"));
    QStringList opened;
    OpenFile desk([&opened](const QString &id) { opened.append(id); });
    desk(QStringLiteral("f2"));
    QCOMPARE(opened, QStringList{QStringLiteral("f2")});
}

void TestProjectPieces::refreshFollowsItsKindsOncePerTurn()
{
    Project project;
    project.id = QStringLiteral("p1");
    ProjectModel model(TestSupport::offlineClient(), project, QStringLiteral("ann"), QString(), QString());
    QList<FileChanges> seen;
    // Follows files and records, but of the records only the collection "risk". Each refresh adds
    // one entry to seen, so its size counts the refreshes.
    ProjectRefresh refresh(model, {ProjectChanges::Kind::Files | ProjectChanges::Kind::Records, {QStringLiteral("risk")}},
                           [&](const FileChanges &changes) { seen.append(changes); }, nullptr);
    const auto addFile = [&](const QString &id) {
        FileRow row;
        row.id = id;
        // The ids given first tell the model which files the edit touches, and they are the ids
        // that later reach the refresh.
        model.changeFiles({id}, [&](ProjectModel::Files &files) { files.insert(id, row); });
    };
    const auto addRecord = [&](const QString &collection) {
        model.changeRecords(collection, {QStringLiteral("r1")}, [](QHash<QString, QJsonValue> &rows) { rows.insert("r1", 1); });
    };

    // The first refresh counts every file.
    refresh.now();
    // now() calls back before it returns; no event loop has run yet.
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first().all);

    // Changes of one turn make one refresh, with the files they named.
    addFile(QStringLiteral("a"));
    addFile(QStringLiteral("b"));
    addRecord(QStringLiteral("risk"));
    // Three changes are made and none has been reported, because the refresh waits for the event
    // loop, which the next line runs.
    QCOMPARE(seen.size(), 1);
    QTRY_COMPARE(seen.size(), 2);
    // The record change joins the same refresh but adds no file id.
    QCOMPARE(seen.last().ids, (QSet<QString>{"a", "b"}));
    QVERIFY(!seen.last().all);

    // Kinds and collections it does not follow refresh nothing.
    addRecord(QStringLiteral("comment"));
    model.setFacts({{"sprint", 1}});
    // Gives a refresh that was wrongly queued the chance to run, so the unchanged count means
    // something.
    QCoreApplication::processEvents();
    QCOMPARE(seen.size(), 2);

    // A change dropped is forgotten.
    addFile(QStringLiteral("c"));
    // Cancels the waiting refresh together with the id it had gathered; the empty ids at the end
    // show that "c" did not carry over.
    refresh.drop();
    QCoreApplication::processEvents();
    QCOMPARE(seen.size(), 2);
    // Asks for a refresh of all files on a later turn, unlike now(), so the result has to be
    // waited for.
    refresh.later(true);
    QTRY_COMPARE(seen.size(), 3);
    QVERIFY(seen.last().all);
    QVERIFY(seen.last().ids.isEmpty());
}

// Starts only a QCoreApplication, so the tests need no display; a test that creates widgets could
// not run under it.
QTEST_GUILESS_MAIN(TestProjectPieces)
#include "tst_project_views.moc"
