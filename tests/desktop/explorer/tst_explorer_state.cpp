// The explorer's rules without a project on a server: badges, what a read-only member
// does not see, folding of long levels, the folder the header acts on, the name field's
// preselection, the menus offered to each member, the list model's narrow changes and
// the timeline's rows.

#include "core/account/router.h"
#include "core/project/project_model.h"
#include "core/project/tree_mark.h"
#include "desktop/desk_state.h"
#include "desktop/explorer/explorer_model.h"
#include "desktop/explorer/explorer_state.h"
#include "desktop/explorer/explorer_style.h"
#include "desktop/explorer/timeline.h"
#include "desktop/explorer/timeline_model.h"
#include "views/theme/styles.h"
#include "../../support/test_session.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// A file at the top level unless a parent is given. The kind matters to the tests: markdown files
// are judged by their versions, while text files show without any.
FileRow row(const QString &id, const QString &name, std::optional<QString> parent = std::nullopt,
            std::optional<QString> kind = QStringLiteral("markdown"))
{
    FileRow file;
    file.id = id;
    file.name = name;
    file.parentId = std::move(parent);
    file.type = QStringLiteral("file");
    file.kind = std::move(kind);
    return file;
}

// Built from a file row with the kind taken away, since the type alone makes it a folder.
FileRow folder(const QString &id, const QString &name, std::optional<QString> parent = std::nullopt)
{
    FileRow file = row(id, name, std::move(parent), std::nullopt);
    file.type = QStringLiteral("folder");
    return file;
}

Version version(const QString &fileId, qint64 v, const QString &status)
{
    Version version;
    version.fileId = fileId;
    version.v = v;
    version.status = status;
    return version;
}

// Versions are numbered from 1 in the order of the statuses, so {"approved", "draft"} gives an
// approved v1 and a draft v2, the latest.
QList<Version> versionsOf(const QString &fileId, const QStringList &statuses)
{
    QList<Version> versions;
    for (qsizetype i = 0; i < statuses.size(); ++i)
        versions.append(version(fileId, i + 1, statuses.at(i)));
    return versions;
}

//! A desk over a loaded model where "me" has \a roles (none: not a member).
struct Desk
{
    // Sets the model up in full before the desk and the explorer state are made, so both start
    // from a loaded project.
    explicit Desk(const QList<Role> &roles, const QList<FileRow> &files = {},
                  const ProjectModel::Versions &versions = {})
    {
        Project project;
        // A fresh id for each desk keeps anything stored under a project id in one test from
        // turning up in another.
        project.id = QStringLiteral("p-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        project.slug = QStringLiteral("acme");
        // An empty list of roles leaves "me" out of the project altogether instead of adding a
        // member without roles.
        if (!roles.isEmpty())
            project.members.append(Member{QStringLiteral("me"), roles, false});
        model = std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                               project, QStringLiteral("me"), QStringLiteral("Me"),
                                               QStringLiteral("Me Myself"));
        ProjectModel::Files byId;
        for (const FileRow &file : files)
            byId.insert(file.id, file);
        model->setFiles(byId);
        model->setVersions(versions);
        model->setLoaded(true);
        desk = std::make_unique<DeskState>(*model, router, nullptr, nullptr);
        state = std::make_unique<ExplorerState>(*desk);
    }

    // Keys tell what a line is: "root", "n:" and an id for a node, "r:" and an id for a node being
    // renamed, and "c" for the field that creates one.
    QStringList keys() const
    {
        QStringList keys;
        for (const ExplorerLine &line : state->lines())
            keys.append(line.key);
        return keys;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // state goes before the desk it was built on, and the desk before its model and router.
    Router router;
    std::unique_ptr<ProjectModel> model;
    std::unique_ptr<DeskState> desk;
    std::unique_ptr<ExplorerState> state;
};

// A separator becomes a dash, so the place of the groups in a menu is compared along with the
// texts.
QStringList texts(const QList<ExplorerState::MenuItem> &items)
{
    QStringList texts;
    for (const ExplorerState::MenuItem &item : items)
        texts.append(item.isSeparator() ? QStringLiteral("—") : item.text);
    return texts;
}

} // namespace

class TestExplorerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marks_data();
    void marks();
    void marksNeedAnEditor();
    void hidden_data();
    void hidden();
    void folding_data();
    void folding();
    void unfoldingIsPerLevel();
    void here_data();
    void here();
    void selectionEnd_data();
    void selectionEnd();
    void startCreateReplacesARename();
    void changedFoldersCarryTheDot();
    void menus_data();
    void menus();
    void listChangesNarrowly();
    void versionsChangeOnlyTheirMarks_data();
    void versionsChangeOnlyTheirMarks();
    void timelineRows_data();
    void timelineRows();
    void timelineHeight_data();
    void timelineHeight();
    void timelineNoteRoom();
};

// The rows go from files that take no mark to the order of precedence: a story blocked in the
// running sprint comes before a draft, and a draft or a note on a change comes after it.
void TestExplorerState::marks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("storyStatus");
    QTest::addColumn<int>("storySprint");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("running"); // 0: no sprint runs
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("help");

    const QStringList approved{"approved"};
    QTest::newRow("text file") << "text" << approved << "" << 0 << "" << 0 << "" << "";
    QTest::newRow("upload with a draft") << "blob" << QStringList{"draft"} << "" << 0 << "" << 0 << "" << "";
    // The story is blocked in the running sprint, yet a file without any version gets no mark.
    QTest::newRow("blocked without versions") << "markdown" << QStringList() << "blocked" << 3 << "" << 3 << "" << "";
    // A draft as the only version means the file is new; a draft on top of an approved version
    // means it was modified.
    QTest::newRow("one draft") << "markdown" << QStringList{"draft"} << "" << 0 << "" << 0 << "added"
                               << "New file, not approved yet";
    QTest::newRow("approved then draft") << "markdown" << QStringList{"approved", "draft"} << "" << 0 << "" << 0
                                         << "modified" << "v2 draft waiting for approval";
    QTest::newRow("approved") << "markdown" << approved << "" << 0 << "" << 0 << "" << "";
    QTest::newRow("changed note") << "markdown" << approved << "ready" << 0 << "Changed the scope" << 0
                                  << "modified" << "Changed the scope";
    // Differs from the row above only in its first letter: a note counts as a change when it
    // begins with a capital "Changed".
    QTest::newRow("lower-case note") << "markdown" << approved << "ready" << 0 << "changed the scope" << 0 << ""
                                     << "";
    // Both a draft and the block apply here, and the block wins; the note replaces the plain word
    // "Blocked" as its help.
    QTest::newRow("blocked in the running sprint") << "markdown" << QStringList{"approved", "draft"} << "blocked"
                                                   << 3 << "Waits for the API" << 3 << "blocked"
                                                   << "Waits for the API";
    QTest::newRow("blocked without a note") << "markdown" << approved << "blocked" << 3 << "" << 3 << "blocked"
                                            << "Blocked";
    // The story belongs to sprint 2 while 3 runs, so the block is passed over and the draft
    // decides.
    QTest::newRow("blocked in another sprint") << "markdown" << QStringList{"approved", "draft"} << "blocked" << 2
                                               << "" << 3 << "modified" << "v2 draft waiting for approval";
    QTest::newRow("blocked, no sprint runs") << "markdown" << QStringList{"draft"} << "blocked" << 3 << "" << 0
                                             << "added" << "New file, not approved yet";
}

void TestExplorerState::marks()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, statuses);
    QFETCH(QString, storyStatus);
    QFETCH(int, storySprint);
    QFETCH(QString, note);
    QFETCH(int, running);
    QFETCH(QString, mark);
    QFETCH(QString, help);

    FileRow file = row(QStringLiteral("f"), QStringLiteral("f.md"), std::nullopt, kind);
    // Rows without a story status stand for plain files, so the file gets no story at all instead
    // of one with an empty status.
    if (!storyStatus.isEmpty()) {
        StoryMeta story;
        story.status = storyStatus;
        story.sprint = storySprint;
        if (!note.isEmpty())
            story.note = note;
        file.story = story;
    }
    Desk desk({Role::developer}, {file}, {{file.id, versionsOf(file.id, statuses)}});
    // With 0 the facts stay empty, which is how the model looks when no sprint runs.
    if (running)
        desk.model->setFacts({{"sprint", QJsonObject{{"number", running}, {"name", "S"}, {"days", QJsonArray()},
                                                      {"today", 0}, {"doneBefore", QJsonArray()}}}});

    const std::optional<TreeMark> got = TreeMark::of(*desk.model, file);
    static const QHash<TreeMark::Kind, QString> names{{TreeMark::Kind::blocked, "blocked"},
                                                     {TreeMark::Kind::modified, "modified"},
                                                     {TreeMark::Kind::added, "added"}};
    // No mark is compared as an empty text, so one column serves both outcomes.
    QCOMPARE(got ? names.value(got->kind) : QString(), mark);
    QCOMPARE(got ? got->help : QString(), help);
}

void TestExplorerState::marksNeedAnEditor()
{
    const FileRow file = row(QStringLiteral("f"), QStringLiteral("f.md"));
    const ProjectModel::Versions versions{{file.id, versionsOf(file.id, {"draft"})}};
    // The temporary desk lives until the end of the whole expression, so the model is still there
    // while the mark is worked out.
    QVERIFY(!TreeMark::of(*Desk({Role::stakeholder}, {file}, versions).model, file));
    QVERIFY(!TreeMark::of(*Desk({}, {file}, versions).model, file));
    // One role that may edit is enough, even next to one that may only read.
    QVERIFY(TreeMark::of(*Desk({Role::stakeholder, Role::developer}, {file}, versions).model, file));
}

void TestExplorerState::hidden_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<QStringList>("hidden");

    // A reader misses the markdown files without an approved version: one has two drafts, the
    // other has none at all. The file with a draft over an approved v1 stays, and so does the text
    // file, which needs no version.
    QTest::newRow("stakeholder") << QList<Role>{Role::stakeholder} << QStringList{"drafted", "empty"};
    QTest::newRow("not a member") << QList<Role>() << QStringList{"drafted", "empty"};
    QTest::newRow("stakeholder and developer") << QList<Role>{Role::stakeholder, Role::developer} << QStringList();
}

void TestExplorerState::hidden()
{
    QFETCH(QList<Role>, roles);
    QFETCH(QStringList, hidden);

    Desk desk(roles,
              {folder("docs", "docs"), row("drafted", "draft.md", "docs"), row("empty", "empty.md"),
               row("ok", "ok.md"), row("notes", "notes.txt", std::nullopt, QStringLiteral("text"))},
              {{"drafted", versionsOf("drafted", {"draft", "draft"})}, {"ok", versionsOf("ok", {"approved", "draft"})}});
    QStringList got = desk.state->hidden().values();
    // The ids come from a set in no fixed order, so they are sorted before they are compared.
    got.sort();
    QCOMPARE(got, hidden);
    for (const QString &id : hidden)
        QVERIFY(!desk.keys().contains("n:" + id));
    // In these rows, the members who can edit are exactly those from whom nothing is hidden.
    QCOMPARE(desk.state->canEdit(), hidden.isEmpty());
}

void TestExplorerState::folding_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("hiddenFiles");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("button");

    // A level of 20 is still listed in full. One more folds it to 12 lines, and the button counts
    // the rest: 21 - 12 = 9.
    QTest::newRow("20") << 20 << 0 << 20 << "";
    QTest::newRow("21") << 21 << 0 << 12 << "Show 9 more";
    // Hidden files are taken out before the level is measured: 25 - 5 = 20, so nothing folds.
    QTest::newRow("25 with 5 hidden") << 25 << 5 << 20 << "";
}

void TestExplorerState::folding()
{
    QFETCH(int, files);
    QFETCH(int, hiddenFiles);
    QFETCH(int, listed);
    QFETCH(QString, button);

    QList<FileRow> rows;
    ProjectModel::Versions versions;
    for (int i = 0; i < files; ++i) {
        const QString id = QStringLiteral("f%1").arg(i);
        rows.append(row(id, QStringLiteral("file %1.md").arg(i)));
        // The first files get a draft only, which hides them from the stakeholder used below; the
        // others are approved.
        versions.insert(id, versionsOf(id, {i < hiddenFiles ? "draft" : "approved"}));
    }
    Desk desk({Role::stakeholder}, rows, versions);
    // Counts the lines that stand for files, leaving out the root line and the fold button.
    const auto nodes = [&desk] {
        const QList<ExplorerLine> lines = desk.state->lines();
        return std::count_if(lines.cbegin(), lines.cend(),
                             [](const ExplorerLine &line) { return line.kind == ExplorerLine::Kind::node; });
    };
    // The button is the last line when there is one; otherwise the last line is a file and the
    // text is empty.
    const auto more = [&desk] {
        const ExplorerLine last = desk.state->lines().constLast();
        return last.kind == ExplorerLine::Kind::more ? last.text : QString();
    };
    QCOMPARE(nodes(), listed);
    QCOMPARE(more(), button);
    if (button.isEmpty())
        return;
    // In order of number the twelve lines left are file 0 to file 11.
    QVERIFY(desk.keys().contains("n:f1") && !desk.keys().contains("n:f20")); // "file 1", "file 10"…, by number
    // An empty id names the top level. The second call below must bring back the short list, so
    // the two calls cancel out.
    desk.state->toggleEverything(QString());
    QCOMPARE(nodes(), files);
    QCOMPARE(more(), "Show fewer");
    desk.state->toggleEverything(QString());
    QCOMPARE(nodes(), listed);
}

// Both the top level and folder a hold more than 20 files, so each of them folds by itself.
void TestExplorerState::unfoldingIsPerLevel()
{
    QList<FileRow> rows{folder("a", "a")};
    for (int i = 0; i < 21; ++i) {
        rows.append(row(QStringLiteral("top%1").arg(i), QStringLiteral("top %1.txt").arg(i), std::nullopt, "text"));
        rows.append(row(QStringLiteral("in%1").arg(i), QStringLiteral("in %1.txt").arg(i), "a", "text"));
    }
    Desk desk({Role::developer}, rows);
    desk.state->toggle("a");
    desk.state->toggleEverything(QString());
    QVERIFY(desk.keys().contains("n:top20"));
    // Folder a is open, but only the top level was unfolded, so its own level still stops after 12
    // files.
    QVERIFY(!desk.keys().contains("n:in20"));
    desk.state->toggleEverything("a");
    // Closing and opening the folder again must not forget that its level was unfolded.
    desk.state->toggle("a");
    desk.state->toggle("a");
    QVERIFY(desk.keys().contains("n:in20"));
}

void TestExplorerState::here_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("here");

    QTest::newRow("nothing") << "" << "";
    QTest::newRow("file at the top") << "top" << "";
    QTest::newRow("file in a folder") << "inA" << "a";
    QTest::newRow("folder") << "b" << "b";
    // An id that no longer belongs to a file, as after a deletion, leads back to the top level.
    QTest::newRow("gone") << "gone" << "";
}

void TestExplorerState::here()
{
    QFETCH(QString, selected);
    QFETCH(QString, here);

    Desk desk({Role::developer}, {folder("a", "A"), folder("b", "B"), row("inA", "x.md", "a"), row("top", "t.md")});
    desk.state->setSelected(selected.isEmpty() ? std::nullopt : std::optional<QString>(selected));
    // No folder means the top level and is compared as an empty text.
    QCOMPARE(desk.state->here().value_or(QString()), here);

    // "New file" goes where here() points, and opens that folder.
    desk.state->startCreate(QStringLiteral("file"), desk.state->here());
    if (!here.isEmpty())
        QVERIFY(desk.desk->expanded().contains(here));
    const QStringList keys = desk.keys();
    const qsizetype field = keys.indexOf("c");
    // Also catches the -1 of a missing field before the line above it is read.
    QVERIFY(field > 0);
    // The field stands right under the line of the folder it creates in, or under the root line at
    // the top level.
    QCOMPARE(keys.at(field - 1), here.isEmpty() ? QStringLiteral("root") : "n:" + here);
}

void TestExplorerState::selectionEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("end");

    QTest::newRow("extension") << "brief.md" << 5;
    // The selection ends at the last dot, so only the extension stays out: "api.v2.md" has dots at
    // 3 and 6 and gives 6.
    QTest::newRow("two dots") << "api.v2.md" << 6;
    QTest::newRow("no dot") << "notes" << 5;
    // A dot at the very start does not begin an extension, so all 10 characters are selected.
    QTest::newRow("leading dot only") << ".gitignore" << 10;
    QTest::newRow("empty") << "" << 0;
}

void TestExplorerState::selectionEnd()
{
    QFETCH(QString, name);
    QFETCH(int, end);
    QCOMPARE(ExplorerState::selectionEnd(name), end);
}

void TestExplorerState::startCreateReplacesARename()
{
    Desk desk({Role::developer}, {row("brief", "brief.md")});
    // Renaming starts from the present name and swaps the node's own line for a field.
    desk.state->startRename("brief");
    QCOMPARE(desk.state->newName(), "brief.md");
    QVERIFY(desk.keys().contains("r:brief"));
    desk.state->startCreate(QStringLiteral("folder"), std::nullopt);
    QVERIFY(!desk.state->renaming());
    QCOMPARE(desk.state->newName(), QString());
    // One name is edited at a time: the rename field has turned back into the plain line, and its
    // text has not leaked into the new field.
    QCOMPARE(desk.keys(), (QStringList{"root", "c", "n:brief"}));
    const ExplorerLine field = desk.state->lines().at(1);
    QCOMPARE(field.symbol, "folder");
    QCOMPARE(field.text, "folder name");
    desk.state->cancelCreate();
    QCOMPARE(desk.keys(), (QStringList{"root", "n:brief"}));
}

void TestExplorerState::changedFoldersCarryTheDot()
{
    // The draft lies two folders down, in b inside a, while the tree under c holds approved files
    // only.
    Desk desk({Role::developer},
              {folder("a", "a"), folder("b", "b", "a"), row("deep", "deep.md", "b"), folder("c", "c"),
               folder("d", "d", "c"), row("plain", "plain.md", "d"), folder("empty", "empty")},
              {{"deep", versionsOf("deep", {"approved", "draft"})}, {"plain", versionsOf("plain", {"approved"})}});
    QHash<QString, bool> changed;
    for (const ExplorerLine &line : desk.state->lines())
        if (line.isFolder())
            changed.insert(line.node.id, line.changed);
    // Only the top folders are listed because all are closed, so a has to show the dot for a
    // change its reader can't see yet.
    QCOMPARE(changed, (QHash<QString, bool>{{"a", true}, {"c", false}, {"empty", false}}));
}

void TestExplorerState::menus_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("items");

    const QList<Role> editor{Role::developer};
    const QList<Role> reader{Role::stakeholder};
    // Commands that change the project are offered to editors only, and so are the separator and
    // the group after it.
    QTest::newRow("editor, folder")
        << editor << "docs"
        << QStringList{"New file", "New folder", "New story", "New epic", "Upload files here…", "Expand", "Copy path",
                       "—", "Rename", "Delete"};
    QTest::newRow("editor, file") << editor << "brief"
                                  << QStringList{"Open", "Ask Vantoly about it", "Download…", "Copy path", "—",
                                                 "Rename", "Delete"};
    // For a folder the first entry only tells the reader why commands are missing; a file's menu
    // opens with a command of its own.
    QTest::newRow("reader, folder") << reader << "docs" << QStringList{"Read-only access", "Expand", "Copy path"};
    QTest::newRow("reader, file") << reader << "brief"
                                  << QStringList{"Open", "Ask Vantoly about it", "Download…", "Copy path"};
}

void TestExplorerState::menus()
{
    QFETCH(QList<Role>, roles);
    QFETCH(QString, node);
    QFETCH(QStringList, items);

    Desk desk(roles, {folder("docs", "docs"), row("brief", "brief.md", "docs")},
              {{"brief", versionsOf("brief", {"approved"})}});
    const QList<ExplorerState::MenuItem> menu = desk.state->menu(node);
    QCOMPARE(texts(menu), items);
    if (!desk.state->canEdit()) {
        // The note on a reader's folder is text without an action, so it must have nothing to run.
        QVERIFY(!menu.first().run || node != "docs");
        desk.state->setSelected(node);
        // Leaving "Delete" out of the menu is not enough: the call itself must do nothing for a
        // reader.
        desk.state->removeSelected();
        QVERIFY(desk.model->files().contains(node));
    }
}

void TestExplorerState::listChangesNarrowly()
{
    QList<FileRow> rows{folder("docs", "docs"), row("a", "a.md", "docs"), row("b", "b.md", "docs"), row("c", "c.md")};
    Desk desk({Role::developer}, rows, {{"a", versionsOf("a", {"approved"})}});
    desk.desk->setExpanded({"docs"});
    ExplorerModel list(*desk.state);
    // Watches each signal of the model and fails the test when rows are announced wrongly, for
    // example when an insertion does not match the row count.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto keys = [&list] {
        QStringList keys;
        for (const ExplorerLine &line : list.rows())
            keys.append(line.key);
        return keys;
    };
    // Positions matter below: docs is row 1 and a.md is row 2.
    QCOMPARE(keys(), (QStringList{"root", "n:docs", "n:a", "n:b", "n:c"}));
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    // Returns the signals since the last call and clears them, so each step is judged alone. The
    // resets are not cleared, which lets the last check cover the whole test.
    const auto counts = [&] {
        const QList<qsizetype> counts{inserted.size(), removed.size(), changed.size(), reset.size()};
        inserted.clear();
        removed.clear();
        changed.clear();
        return counts;
    };

    // A draft of a.md: its row and its folder's (the dot), nothing else.
    desk.model->changeVersions({"a"}, [](ProjectModel::Versions &versions) {
        versions["a"].append(version("a", 2, "draft"));
    });
    // Signals are counted, not rows: docs and a.md are neighbours, so one signal covers both.
    QCOMPARE(counts(), (QList<qsizetype>{0, 0, 1, 0}));
    QVERIFY(list.line(1).changed && list.line(2).mark);

    // A new file comes in at its place.
    desk.model->changeFiles({"ab"}, [](ProjectModel::Files &files) { files.insert("ab", row("ab", "ab.md", "docs")); });
    // The new file is approved by nobody and has no version, so its folder, already dotted, needs
    // no new signal.
    QCOMPARE(counts(), (QList<qsizetype>{1, 0, 0, 0}));
    QCOMPARE(keys(), (QStringList{"root", "n:docs", "n:a", "n:ab", "n:b", "n:c"}));

    // A rename that moves a row: out and back in at its new place, and no more.
    desk.model->changeFiles({"a"}, [](ProjectModel::Files &files) { files["a"].name = QStringLiteral("z.md"); });
    // As z.md the row sorts after b.md. Its key stays "n:a", because keys follow the id and not
    // the name.
    QCOMPARE(counts(), (QList<qsizetype>{1, 1, 0, 0}));
    QCOMPARE(keys(), (QStringList{"root", "n:docs", "n:ab", "n:b", "n:a", "n:c"}));

    // Closing the folder takes its rows out in one run and turns its chevron; the
    // selection changes one row.
    desk.desk->setExpanded({});
    // Three rows leave with one signal, and one change is left for the folder's own line.
    QCOMPARE(counts(), (QList<qsizetype>{0, 1, 1, 0}));
    desk.state->setSelected(QStringLiteral("c"));
    QCOMPARE(counts(), (QList<qsizetype>{0, 0, 1, 0}));
    QCOMPARE(keys(), (QStringList{"root", "n:docs", "n:c"}));
    // A reset would make a view lose its place in the list, so none may have happened in any step.
    QCOMPARE(reset.size(), 0);
}

void TestExplorerState::versionsChangeOnlyTheirMarks_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QList<qsizetype>>("signals"); // rows inserted, removed, changed

    const QList<Role> editor{Role::developer};
    // Folder b is closed and takes the dot for the file inside it. Folder a already has one from
    // other.md, so just one row changes.
    QTest::newRow("draft in a closed folder dots it") << editor << "deep" << QStringList{"approved", "draft"}
                                                      << QList<qsizetype>{0, 0, 1};
    // The file loses its mark and folder a its dot. Row b stands between them, so the two changes
    // come as two signals.
    QTest::newRow("last draft approved clears the dot") << editor << "other" << QStringList{"approved", "approved"}
                                                        << QList<qsizetype>{0, 0, 2};
    // The mark turns from modified to added, but folder a keeps its dot, so only the file's row
    // changes.
    QTest::newRow("one mark for another") << editor << "other" << QStringList{"draft"} << QList<qsizetype>{0, 0, 1};
    QTest::newRow("versions gone") << editor << "other" << QStringList{} << QList<qsizetype>{0, 0, 2};
    QTest::newRow("no mark before or after") << editor << "deep" << QStringList{"approved", "approved"}
                                             << QList<qsizetype>{0, 0, 0};
    // The file was visible through its approved v1. Once only a draft is left the reader loses the
    // row, and no folder changes since readers see no dots.
    QTest::newRow("reader: a file only drafted goes") << QList<Role>{Role::stakeholder} << "other"
                                                      << QStringList{"draft"} << QList<qsizetype>{0, 1, 0};
}

void TestExplorerState::versionsChangeOnlyTheirMarks()
{
    QFETCH(QList<Role>, roles);
    QFETCH(QString, file);
    QFETCH(QStringList, statuses);
    QFETCH(QList<qsizetype>, signals);

    Desk desk(roles, {folder("a", "a"), folder("b", "b", "a"), row("deep", "deep.md", "b"), row("other", "other.md", "a")},
              {{"deep", versionsOf("deep", {"approved"})}, {"other", versionsOf("other", {"approved", "draft"})}});
    // Only a is opened, so the rows are root, a, b and other.md, and deep.md stays out of sight
    // inside b.
    desk.desk->setExpanded({"a"});
    ExplorerModel list(*desk.state);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

    desk.model->changeVersions({file}, [&](ProjectModel::Versions &versions) {
        // The entry is removed altogether here, the case of a file the model holds no versions
        // for.
        if (statuses.isEmpty())
            versions.remove(file);
        else
            versions[file] = versionsOf(file, statuses);
    });
    QCOMPARE((QList<qsizetype>{inserted.size(), removed.size(), changed.size()}), signals);
    // The lines are those a new pane over the same desk makes.
    const ExplorerState fresh(*desk.desk);
    // Narrow updates can go wrong without a sign, with the right number of signals but a stale
    // line, so the result is compared with lines built from scratch.
    QCOMPARE(list.rows(), fresh.lines());
}

void TestExplorerState::timelineRows_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("shown"); // 0: no entry
    QTest::addColumn<QStringList>("rows"); // label, mark, shown
    QTest::addColumn<bool>("unsaved");

    // Each expected row joins label, mark and "shown" with bars, the newest version first.
    QTest::newRow("one draft") << QStringList{"draft"} << 0 << QStringList{"v1 draft|draft|shown"} << false;
    // Only the newest approved version is marked as such: v2 here, while v1, approved as well,
    // falls back to other.
    QTest::newRow("two approved, a draft")
        << QStringList{"approved", "approved", "draft"} << 0
        << QStringList{"v3 draft|draft|shown", "v2|approved|", "v1|other|"} << false;
    // Choosing a version moves "shown" to it and leaves the marks alone.
    QTest::newRow("v1 chosen") << QStringList{"approved", "approved", "draft"} << 1
                               << QStringList{"v3 draft|draft|", "v2|approved|", "v1|other|shown"} << false;
    // Version 9 does not exist, and the latest is not put in its place: no row counts as shown.
    QTest::newRow("a missing version chosen") << QStringList{"approved", "draft"} << 9
                                              << QStringList{"v2 draft|draft|", "v1|approved|"} << false;
    QTest::newRow("an unknown status counts as approved")
        << QStringList{"approved", "odd"} << 0 << QStringList{"v2|approved|shown", "v1|other|"} << false;
    // The wording replaces "draft" in the label only; the mark is still that of a draft.
    QTest::newRow("the latest not saved yet")
        << QStringList{"approved", "draft"} << 0 << QStringList{"v2 \u00b7 not saved yet|draft|shown", "v1|approved|"} << true;
}

void TestExplorerState::timelineRows()
{
    QFETCH(QStringList, statuses);
    QFETCH(int, shown);
    QFETCH(QStringList, rows);
    QFETCH(bool, unsaved);

    QList<Version> versions = versionsOf("f", statuses);
    versions.first().date = QStringLiteral("2026-03-05");
    // With a single version first and last are the same one, so this date overwrites the one set
    // just above.
    versions.last().date = QStringLiteral("2026-03-09");
    // An empty note leaves the help starting with the dot that separates it from the author.
    versions.last().note = QString();
    versions.last().author = QStringLiteral("Ann");
    // A 0 in the data becomes no choice at all, and then the latest version is the one shown.
    const QList<TimelineRow> got = TimelineModel::rowsOf(versions, shown ? std::optional<qint64>(shown) : std::nullopt,
                                                         QStringLiteral("2026-03-09"), unsaved);
    static const QHash<TimelineRow::Mark, QString> marks{{TimelineRow::Mark::draft, "draft"},
                                                        {TimelineRow::Mark::approved, "approved"},
                                                        {TimelineRow::Mark::other, "other"}};
    QStringList texts;
    for (const TimelineRow &row : got)
        texts.append(row.label + u'|' + marks.value(row.mark) + u'|' + (row.shown ? "shown" : ""));
    QCOMPARE(texts, rows);
    QCOMPARE(got.first().day, "Today");
    QCOMPARE(got.first().help, " \u00B7 Ann");
    // The oldest row has the day 5 March, except when it is the only row and so carries today's
    // date.
    QCOMPARE(got.last().day, got.size() > 1 ? "Mar 5" : "Today");
}

void TestExplorerState::timelineHeight_data()
{
    QTest::addColumn<int>("versions");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");

    // The list grows with its rows up to a limit: 196 is 7 times 28, while eight such rows would
    // need 224 and get 220, so the last one has to be scrolled to.
    QTest::newRow("7") << 7 << 196 << false;
    QTest::newRow("8") << 8 << 220 << true;
}

void TestExplorerState::timelineHeight()
{
    QFETCH(int, versions);
    QFETCH(int, height);
    QFETCH(bool, scrolls);

    // The list constructor repeats one status, so every version is approved and the rows differ by
    // number only.
    Desk desk({Role::developer}, {row("f", "f.md")}, {{"f", versionsOf("f", QStringList(versions, QStringLiteral("approved")))}});
    const ExplorerStyle style = ExplorerStyle::build(Styles::build(Appearance::light));
    Timeline timeline(*desk.desk, style);
    // No file is open yet, so there is no history to show.
    QVERIFY(timeline.isHidden());
    desk.desk->open(QStringLiteral("f"));
    timeline.resize(270, 400);
    timeline.show();
    QCOMPARE(timeline.list()->height(), height);
    // The range of the scroll bar is settled by pending layout events, so they have to run before
    // it is read.
    QCoreApplication::processEvents();
    QCOMPARE(timeline.list()->verticalScrollBar()->maximum() > 0, scrolls);

    timeline.list()->viewport()->grab(); // lays the rows out
    // The newest version comes first, so the second row is one below it: with 7 versions a click
    // there shows v6.
    const QRect second = timeline.list()->visualRect(timeline.model().index(1));
    QTest::mouseClick(timeline.list()->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(desk.desk->shown().value("f"), versions - 1);
}

void TestExplorerState::timelineNoteRoom()
{
    const ExplorerStyle style = ExplorerStyle::build(Styles::build(Appearance::light));
    // The row's fixed parts: insets, mark, label and three gaps, then the day.
    const int fixed = 2 * style.timelineInset + style.mark + style.labelWidth + 3 * style.timelineGap;
    // What is left after the fixed parts and a day of 40 goes to the note, down to a least width
    // of 48; one pixel less and it is dropped instead of squeezed.
    QCOMPARE(TimelineDelegate::noteWidth(style, fixed + 40 + 48, 40), 48);
    QCOMPARE(TimelineDelegate::noteWidth(style, fixed + 40 + 47, 40), 0);
    // Of 100 a day of 40 leaves 60 before the fixed parts are taken off, so the note gets 0 here
    // too.
    QCOMPARE(TimelineDelegate::noteWidth(style, 100, 40), 0);
}

// The timeline is a real widget, so this test needs a full application object and not the one
// without a user interface.
QTEST_MAIN(TestExplorerState)
#include "tst_explorer_state.moc"
