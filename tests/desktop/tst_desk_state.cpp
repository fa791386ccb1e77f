// The desk's state without a window: pane widths and handles, tabs, landing, uploads,
// alerts, the palette's search, the version bar's states and the tabs' draft marks.

#include "core/project/project_model.h"
#include "desktop/desk_state.h"
#include "desktop/palette_command.h"
#include "desktop/version_bar_state.h"
#include "core/project/tree.h"
#include "../support/test_session.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Files = QHash<QString, FileRow>;

// Only the fields named here are set and the rest keep their defaults. Without a parent the row
// sits at the top level. The two optionals are taken by value so that they can be moved into the
// row.
FileRow row(const QString &id, const QString &name, std::optional<QString> parent = std::nullopt,
            const QString &type = QStringLiteral("file"), std::optional<QString> kind = std::nullopt)
{
    FileRow file;
    file.id = id;
    file.name = name;
    file.parentId = std::move(parent);
    file.type = type;
    file.kind = std::move(kind);
    return file;
}

FileRow folder(const QString &id, const QString &name, std::optional<QString> parent = std::nullopt)
{
    return row(id, name, std::move(parent), QStringLiteral("folder"));
}

// The file id is fixed to "f", so a test that gives these versions to a model needs a row of that
// id. The content is the same text by default, so versions differ only in number and status unless
// a test passes more.
Version version(qint64 v, const QString &status, const QString &content = QStringLiteral("text"))
{
    Version version;
    version.fileId = QStringLiteral("f");
    version.v = v;
    version.status = status;
    version.content = content;
    return version;
}

// Keys the rows by id, so a repeated id keeps only the last row. The order of the list is lost in
// the hash, so an order that a test expects has to come from the code under test.
Files filesOf(const QList<FileRow> &rows)
{
    Files files;
    for (const FileRow &file : rows)
        files.insert(file.id, file);
    return files;
}

//! A loaded model of a project where "me" has \a roles, over \a files.
std::unique_ptr<ProjectModel> modelWith(const QList<Role> &roles, const QList<FileRow> &files, bool loaded = true)
{
    Project project;
    // A fresh id for each model, so that no two tests or data rows work on the same project.
    project.id = QStringLiteral("p-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    project.slug = QStringLiteral("acme");
    project.name = QStringLiteral("Acme");
    // An empty role list leaves "me" out of the project altogether, which is not the same as a
    // member without roles. The "no membership" rows depend on this.
    if (!roles.isEmpty())
        project.members.append(Member{QStringLiteral("me"), roles, false});
    auto model = std::make_unique<ProjectModel>(TestSupport::offlineClient(),
                                                project, QStringLiteral("me"), QStringLiteral("Me"), QStringLiteral("Me Myself"));
    // The files go in before the loaded flag, so a model is not marked loaded while its tree is
    // still empty.
    model->setFiles(filesOf(files));
    if (loaded)
        model->setLoaded(true);
    return model;
}

// Flattens picks to plain strings for comparing with a data table. The kind is dropped except for
// home, so a file and a view of one text look alike here; tests that care about the kind compare
// ProjectPick values instead.
QStringList names(const QList<ProjectPick> &picks)
{
    QStringList texts;
    for (const ProjectPick &pick : picks)
        texts.append(pick.kind() == ProjectPick::Kind::home ? QStringLiteral("home") : pick.text());
    return texts;
}

// Turns a table's text back into a pick by its first letter: "f1" becomes a file, "backlog" a
// view. File ids in such a table must therefore start with f, and view names must not.
ProjectPick pickOf(const QString &text)
{
    if (text == QLatin1String("home"))
        return ProjectPick::home();
    return text.startsWith(QLatin1String("f")) ? ProjectPick::file(text) : ProjectPick::view(text);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. Tests that need a desk declare the model, the router
// and then the desk, so the desk is destroyed first, before the objects it was built on.
class TestDeskState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitted_data();
    void fitted();
    void dragged_data();
    void dragged();
    void closeTab_data();
    void closeTab();
    void openExpandsAncestors();
    void openStopsAtACycle();
    void showAddsOneTab();
    void landByRoles_data();
    void landByRoles();
    void landTargets_data();
    void landTargets();
    void landWaitsForTheLoad();
    void dropRefused_data();
    void dropRefused();
    void approveFailureHasItsOwnTitleAndAlertsWait();
    void navChat();
    void commands();
    void paletteResults_data();
    void paletteResults();
    void paletteMatching_data();
    void paletteMatching();
    void versionBar_data();
    void versionBar();
    void fileMark_data();
    void fileMark();
};

// The expected widths leave at least 360 for the middle. What is missing is taken from the chat
// down to 320, then from the explorer down to 200, and an explorer that would get less is hidden.
void TestDeskState::fitted_data()
{
    QTest::addColumn<qreal>("window");
    QTest::addColumn<bool>("chatOpen");
    QTest::addColumn<qreal>("explorer");
    QTest::addColumn<qreal>("chat");
    QTest::newRow("wide keeps both") << 1200.0 << true << 270.0 << 420.0;
    // 1000 - 360 - 270 leaves 370 for the chat, so the explorer is not touched yet.
    QTest::newRow("chat gives way first") << 1000.0 << true << 270.0 << 370.0;
    // The chat has reached 320, so the explorer gets 900 - 360 - 320 = 220.
    QTest::newRow("then the explorer") << 900.0 << true << 220.0 << 320.0;
    // 800 - 360 - 320 would leave the explorer 120, under its minimum, so it goes to 0. The chat
    // stays at 320 and does not grow back into the freed room.
    QTest::newRow("explorer hidden, chat at its minimum") << 800.0 << true << 0.0 << 320.0;
    // 270 + 420 + 360 is exactly 1050, the smallest window in which both panes keep their chosen
    // widths.
    QTest::newRow("exactly enough room") << 1050.0 << true << 270.0 << 420.0;
    QTest::newRow("chat closed narrows the explorer") << 600.0 << false << 240.0 << 0.0;
    // 500 - 360 = 140 is under the minimum of 200, so the explorer is hidden and not squeezed
    // further.
    QTest::newRow("chat closed, explorer gone") << 500.0 << false << 0.0 << 0.0;
    // 560 - 360 = 200: a width equal to the minimum still counts as enough.
    QTest::newRow("explorer at its minimum exactly") << 560.0 << false << 200.0 << 0.0;
}

void TestDeskState::fitted()
{
    QFETCH(qreal, window);
    QFETCH(bool, chatOpen);
    QFETCH(qreal, explorer);
    QFETCH(qreal, chat);
    const auto model = modelWith({}, {});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    desk.setChatOpen(chatOpen);
    // The extra parentheses keep the macro from splitting the braced value at its comma.
    QCOMPARE(desk.fitted(window), (PaneWidths{explorer, chat}));
    // The widths the user chose are never rewritten.
    QCOMPARE(desk.explorerWidth(), 270.0);
    QCOMPARE(desk.chatWidth(), 420.0);
}

// The result is start + sign * translation, clamped to the pane's range; 270 + 300 = 570 becomes
// 440, and 270 - 100 = 170 becomes 200.
void TestDeskState::dragged_data()
{
    QTest::addColumn<qreal>("start");
    QTest::addColumn<qreal>("translation");
    QTest::addColumn<qreal>("sign");
    QTest::addColumn<qreal>("width");
    QTest::newRow("clamped above") << 270.0 << 300.0 << 1.0 << 440.0;
    // The translation counts from where the drag began, not from the last step. After going out to
    // 300 and back to 200 the sum is still 470, so the pane stays at 440 until the translation
    // falls below 170.
    QTest::newRow("back from past the limit stays at it") << 270.0 << 200.0 << 1.0 << 440.0;
    QTest::newRow("clamped below") << 270.0 << -100.0 << 1.0 << 200.0;
    QTest::newRow("inside the range") << 270.0 << 30.0 << 1.0 << 300.0;
    // The sign of -1 turns a move to the left into growth: 420 + (-1 * -50) = 470.
    QTest::newRow("trailing pane widens to the left") << 420.0 << -50.0 << -1.0 << 470.0;
}

void TestDeskState::dragged()
{
    QFETCH(qreal, start);
    QFETCH(qreal, translation);
    QFETCH(qreal, sign);
    QFETCH(qreal, width);
    // The sign also picks the limits: a positive one stands for the explorer, a negative one for
    // the chat on the trailing side. A new row has to choose its sign with that in mind.
    const qreal min = sign > 0 ? DeskState::explorerMin : DeskState::chatMin;
    const qreal max = sign > 0 ? DeskState::explorerMax : DeskState::chatMax;
    QCOMPARE(DeskState::dragged(start, translation, sign, min, max), width);
}

void TestDeskState::closeTab_data()
{
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QStringList>("tabsAfter");
    QTest::addColumn<QString>("activeAfter");
    const QStringList three{"f1", "f2", "f3"};
    // The neighbour on the left takes over when the active tab closes.
    QTest::newRow("active last goes left") << three << "f3" << "f3" << QStringList{"f1", "f2"} << "f2";
    // There is no left neighbour here, so the tab that moves into first place becomes active.
    QTest::newRow("active first goes to the new first") << three << "f1" << "f1" << QStringList{"f2", "f3"} << "f2";
    QTest::newRow("only tab goes home") << QStringList{"f1"} << "f1" << "f1" << QStringList{} << "home";
    // Closing f1 shifts f3 from the third place to the second, yet f3 stays active: the active tab
    // follows the pick, not its position.
    QTest::newRow("inactive leaves active") << three << "f3" << "f1" << QStringList{"f2", "f3"} << "f3";
    QTest::newRow("unknown changes nothing") << three << "f2" << "backlog" << three << "f2";
    QTest::newRow("a view and a file of one text differ") << QStringList{"f1", "backlog"} << "backlog" << "fbacklog"
                                                          << QStringList{"f1", "backlog"} << "backlog";
}

void TestDeskState::closeTab()
{
    QFETCH(QStringList, tabs);
    QFETCH(QString, active);
    QFETCH(QString, close);
    QFETCH(QStringList, tabsAfter);
    QFETCH(QString, activeAfter);
    // Each tab text gets a file row, views included, because open() ignores an id the model
    // doesn't have. The extra rows for views do no harm.
    QList<FileRow> rows;
    for (const QString &id : tabs)
        rows.append(row(id, id + ".md"));
    const auto model = modelWith({Role::developer}, rows);
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    for (const QString &tab : tabs) {
        if (tab.startsWith('f'))
            desk.open(tab);
        else
            desk.show(tab);
    }
    // Opening or showing a tab also activates it, so after the loop the last one is active. The
    // row's own choice has to be set after that and before the close.
    desk.setActive(pickOf(active));
    desk.closeTab(pickOf(close));
    QCOMPARE(names(desk.tabs()), tabsAfter);
    // The single pick goes through names() so that home can be written as "home" in the table.
    QCOMPARE(names({desk.active()}).first(), activeAfter);
}

// The file f lies in specs, which lies in docs, so opening it must expand both folders, not only
// the nearest one.
void TestDeskState::openExpandsAncestors()
{
    const auto model = modelWith({Role::developer},
                                 {folder("d", "docs"), folder("s", "specs", "d"), row("f", "api.md", "s"), row("g", "x.md")});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    // The spy is attached before the first open, so a count of 0 shows that an unknown id not only
    // adds no tab but also sends no signal.
    QSignalSpy tabs(&desk, &DeskState::tabsChanged);

    desk.open("missing");
    QVERIFY(desk.expanded().isEmpty());
    QVERIFY(desk.tabs().isEmpty());
    QCOMPARE(tabs.count(), 0);

    desk.open("f");
    QCOMPARE(desk.expanded(), (QSet<QString>{"d", "s"}));
    QCOMPARE(desk.active(), ProjectPick::file("f"));
    // Opening g in between makes the second open of f a real switch. The tab of f is reused in its
    // old place, so the order stays f, g.
    desk.open("g");
    desk.open("f");
    QCOMPARE(names(desk.tabs()), (QStringList{"f", "g"}));
    QCOMPARE(desk.active(), ProjectPick::file("f"));
}

// The parents of f run a, b, a and so on. Both folders must still be expanded, so the walk has to
// stop at a repeat and not give up on the chain as a whole.
void TestDeskState::openStopsAtACycle()
{
    // Folders that are each other's parent: the walk ends instead of running forever.
    const auto model = modelWith({Role::developer}, {folder("a", "a", "b"), folder("b", "b", "a"), row("f", "loop.md", "a"),
                                                     row("self", "self.md", "self")});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    desk.open("f");
    QCOMPARE(desk.expanded(), (QSet<QString>{"a", "b"}));
    // A file that names itself as its parent still opens, but its own id must not end up among the
    // expanded folders.
    desk.open("self");
    QCOMPARE(desk.active(), ProjectPick::file("self"));
    QVERIFY(!desk.expanded().contains("self"));
}

// Showing a view again activates the tab that is there. The text of a view is kept as given, so
// "Backlog" is not turned into lower case.
void TestDeskState::showAddsOneTab()
{
    const auto model = modelWith({}, {});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    desk.show("sprints");
    desk.show("sprints");
    desk.show("Backlog");
    QCOMPARE(names(desk.tabs()), (QStringList{"sprints", "Backlog"}));
    QCOMPARE(desk.active(), ProjectPick::view("Backlog"));
}

// The order of the tabs is checked as well as their presence. The last three rows expect none, so
// those users land on home alone.
void TestDeskState::landByRoles_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("product owner") << QList<Role>{Role::po} << QStringList{"backlog", "roadmap"};
    QTest::newRow("project manager") << QList<Role>{Role::pm} << QStringList{"backlog", "sprints", "roadmap"};
    QTest::newRow("tech lead") << QList<Role>{Role::techLead} << QStringList{"backlog", "sprints"};
    QTest::newRow("business analyst") << QList<Role>{Role::ba} << QStringList{"backlog"};
    QTest::newRow("developer") << QList<Role>{Role::developer} << QStringList{};
    QTest::newRow("client stakeholder") << QList<Role>{Role::stakeholder} << QStringList{};
    QTest::newRow("no membership") << QList<Role>{} << QStringList{};
}

void TestDeskState::landByRoles()
{
    QFETCH(QList<Role>, roles);
    QFETCH(QStringList, tabs);
    // Two folders are called docs: d at the top level and x inside y. Only d may be expanded, so a
    // match on the name alone would fail here.
    const auto model = modelWith(roles, {folder("x", "docs", "y"), folder("y", "other"), folder("d", "docs"), row("f", "a.md", "d")});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    desk.land();
    QCOMPARE(names(desk.tabs()), tabs);
    // The tabs for the role are opened in the background; landing without a target leaves home
    // active.
    QCOMPARE(desk.active(), ProjectPick::home());
    QCOMPARE(desk.expanded(), QSet<QString>{"d"});
}

void TestDeskState::landTargets_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("chatOpen");
    QTest::newRow("file id") << QStringList{} << "f2" << false << "f2" << false;
    QTest::newRow("file id wins over the path") << QStringList{"docs", "a.md"} << "f2" << false << "f2" << false;
    // An id that isn't found does not fall back to the path, although that path would lead to f1.
    QTest::newRow("unknown file id opens nothing") << QStringList{"docs", "a.md"} << "nope" << false << "home" << false;
    QTest::newRow("path") << QStringList{"docs", "a.md"} << "" << false << "f1" << false;
    // The folder isn't opened, but the target's wish for the chat is still carried out.
    QTest::newRow("path to a folder opens nothing") << QStringList{"docs"} << "" << true << "home" << true;
    QTest::newRow("chat only") << QStringList{} << "" << true << "home" << true;
}

void TestDeskState::landTargets()
{
    QFETCH(QStringList, path);
    QFETCH(QString, fileId);
    QFETCH(bool, chat);
    QFETCH(QString, active);
    QFETCH(bool, chatOpen);
    const auto model = modelWith({Role::developer}, {folder("d", "docs"), row("f1", "a.md", "d"), row("f2", "b.md")});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    // A new desk has its chat open, so it is closed first; an open chat at the end can then only
    // come from the target.
    desk.setChatOpen(false);
    Router::Target target;
    target.path = path;
    if (!fileId.isEmpty())
        target.fileId = fileId;
    target.chat = chat;
    router.setTarget(target);
    desk.land();
    // Landing uses the target up, even when it opened nothing, so a later landing doesn't follow
    // it again.
    QVERIFY(!router.target());
    QCOMPARE(names({desk.active()}).first(), active);
    QCOMPARE(desk.chatOpen(), chatOpen);
}

// The model starts unloaded, so start() must leave the target with the router and open no tabs.
// Setting the loaded flag then lands within the same call, which is why the checks after it don't
// wait.
void TestDeskState::landWaitsForTheLoad()
{
    const auto model = modelWith({Role::po}, {row("f1", "a.md")}, false);
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    Router::Target target;
    target.fileId = "f1";
    router.setTarget(target);
    desk.start(false);
    QVERIFY(router.target());
    QVERIFY(desk.tabs().isEmpty());
    // A load that ends later, for instance a retry after a failure, lands at once.
    model->setLoaded(true);
    QVERIFY(!router.target());
    QCOMPARE(desk.active(), ProjectPick::file("f1"));
    // The tabs for the role come first and the target's file after them, though the file is the
    // active one.
    QCOMPARE(names(desk.tabs()), (QStringList{"backlog", "roadmap", "f1"}));
}

void TestDeskState::dropRefused_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("client stakeholder") << QList<Role>{Role::stakeholder} << QStringList{"/tmp/a.md"};
    QTest::newRow("no membership") << QList<Role>{} << QStringList{"/tmp/a.md"};
    QTest::newRow("no files") << QList<Role>{Role::developer} << QStringList{};
}

// A refusal shows in the return value right away and leaves the folder dropped on as it was, so
// nothing is expanded.
void TestDeskState::dropRefused()
{
    QFETCH(QList<Role>, roles);
    QFETCH(QStringList, paths);
    const auto model = modelWith(roles, {folder("d", "docs")});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    QVERIFY(!desk.drop(paths, QStringLiteral("d")));
    QVERIFY(desk.expanded().isEmpty());
}

void TestDeskState::approveFailureHasItsOwnTitleAndAlertsWait()
{
    auto model = modelWith({Role::po}, {row("f", "brief.md", std::nullopt, "file", "markdown")});
    model->setVersions({{"f", {version(1, "approved"), version(2, "draft")}}});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    // The signal comes twice for an attempt, when it begins and when it ends. The spy is never
    // cleared, so a count of 2 means the first attempt is over and 4 means the second is.
    QSignalSpy approving(&desk, &DeskState::approvingChanged);

    // The bar showed v1 as the draft; v2 came since. v1 is not approved in its place.
    desk.approve("f", 1);
    QTRY_COMPARE(approving.count(), 2);
    QVERIFY(!desk.approving());
    QVERIFY(desk.alert());
    QCOMPARE(desk.alert()->title, QStringLiteral("Couldn't approve v1"));
    // Index 1 is v2, which must still be a draft: the failed call may not approve the newer
    // version either.
    QCOMPARE(model->versions().value("f").at(1).status, QStringLiteral("draft"));

    // A second failure waits behind the first instead of replacing it.
    desk.approve("gone", 4);
    QTRY_COMPARE(approving.count(), 4);
    QCOMPARE(desk.alert()->title, QStringLiteral("Couldn't approve v1"));
    // Dismissing brings up the next alert in the queue. Each title names the version that was
    // asked for, here v4 of a file the model doesn't have.
    desk.dismissAlert();
    QCOMPARE(desk.alert()->title, QStringLiteral("Couldn't approve v4"));
    desk.dismissAlert();
    QVERIFY(!desk.alert());
}

// The chat call tells three cases apart: no value only opens the chat, an empty string sets an
// empty text to compose, and any other text replaces the one before.
void TestDeskState::navChat()
{
    const auto model = modelWith({}, {row("f1", "a.md")});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    desk.setChatOpen(false);
    const HomeNav nav = desk.nav();
    nav.chat(std::nullopt);
    QVERIFY(desk.chatOpen());
    QVERIFY(!model->compose());
    nav.chat(QString());
    QCOMPARE(model->compose(), std::optional(QString()));
    nav.chat(QStringLiteral("Draft the PRD"));
    QCOMPARE(model->compose(), std::optional(QStringLiteral("Draft the PRD")));
    nav.open("f1");
    QCOMPARE(desk.active(), ProjectPick::file("f1"));
    nav.show("sprints");
    QCOMPARE(desk.active(), ProjectPick::view("sprints"));
}

// The list is compared in full because the calls below pick commands by position: 0 is Home, 4
// Roadmap, 6 Connectors, 7 the chat and 11 All projects. A command added in between shifts these
// numbers.
void TestDeskState::commands()
{
    const auto model = modelWith({}, {});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    QStringList titles;
    for (const PaletteCommand &command : desk.commands())
        titles.append(command.title);
    QCOMPARE(titles, (QStringList{"Home", "Backlog", "Board", "Sprints", "Roadmap", "Coding", "Connectors",
                                  "Hide the chat", "Theme: Match system", "Theme: Light", "Theme: Dark", "All projects"}));

    desk.commands().at(7).run();
    QVERIFY(!desk.chatOpen());
    // The commands are fetched anew each time because the title at 7 depends on whether the chat
    // is open at that moment.
    QCOMPARE(desk.commands().at(7).title, QStringLiteral("Show the chat"));
    desk.commands().at(6).run();
    QVERIFY(desk.connectorsOpen());
    desk.commands().at(4).run();
    QCOMPARE(desk.active(), ProjectPick::view("roadmap"));
    desk.commands().at(0).run();
    QCOMPARE(desk.active(), ProjectPick::home());

    // The router gets a project first, so that the check after "All projects" can show that the
    // command cleared it.
    Project other;
    other.id = "other";
    router.setProject(other);
    desk.commands().at(11).run();
    QVERIFY(!router.project());
}

void TestDeskState::paletteResults_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("paths");
    // Capitals sort before small letters, which puts Zeta.md ahead of alpha.md. An empty query
    // stops at six files, a real one at ten.
    QTest::newRow("empty: first six in path order") << "" << QStringList{"Zeta.md", "alpha.md", "docs/a1.md", "docs/a2.md", "docs/a3.md", "docs/dark.md"};
    QTest::newRow("spaces only is empty") << " \t " << QStringList{"Zeta.md", "alpha.md", "docs/a1.md", "docs/a2.md", "docs/a3.md", "docs/dark.md"};
    // The query is matched against the whole path without regard to case, so docs2 matches too. It
    // comes last because a slash sorts before the digit 2.
    QTest::newRow("folder name matches the files below") << "DOCS" << QStringList{"docs/a1.md", "docs/a2.md", "docs/a3.md", "docs/dark.md", "docs/prd.md", "docs/z.md", "docs2/a.md"};
    QTest::newRow("across a slash") << " docs/pr " << QStringList{"docs/prd.md"};
    // The folder specs exists but has no files, and a folder is never a result itself.
    QTest::newRow("no folders") << "specs" << QStringList{};
    // Twelve paths contain an a; the cut at ten drops many/a04.md and many/a05.md.
    QTest::newRow("at most ten") << "a" << QStringList{"Zeta.md", "alpha.md", "docs/a1.md", "docs/a2.md", "docs/a3.md", "docs/dark.md", "docs2/a.md", "many/a01.md", "many/a02.md", "many/a03.md"};
}

void TestDeskState::paletteResults()
{
    QFETCH(QString, query);
    QFETCH(QStringList, paths);
    QList<FileRow> rows{folder("d", "docs"), folder("d2", "docs2"), folder("m", "many"), folder("s", "specs"),
                        row("1", "alpha.md"), row("2", "Zeta.md"), row("3", "z.md", "d"), row("4", "a.md", "d2"),
                        row("5", "prd.md", "d"), row("6", "dark.md", "d"), row("7", "a1.md", "d"), row("8", "a2.md", "d"),
                        row("9", "a3.md", "d")};
    // Adds many/a01.md to many/a05.md, which brings the total to 14 files, enough to go past both
    // limits.
    for (int i = 1; i <= 5; ++i)
        rows.append(row(QStringLiteral("m%1").arg(i), QStringLiteral("a%1.md").arg(i, 2, 10, QLatin1Char('0')), "m"));
    const Files files = filesOf(rows);
    QStringList found;
    for (const FileRow &file : PaletteSearch::results(files, query))
        found.append(Tree::path(files, file.id).join('/'));
    QCOMPARE(found, paths);
}

void TestDeskState::paletteMatching_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    // Home and All projects don't have the word in their titles, so they are found by their
    // keywords. The results keep the order of the command list; a match in the title is not moved
    // up.
    QTest::newRow("case and spaces, keywords too") << "  BOARD " << QStringList{"Home", "Board", "All projects"};
    QTest::newRow("theme") << "theme" << QStringList{"Theme: Match system", "Theme: Light", "Theme: Dark"};
    QTest::newRow("keywords") << "vantoly" << QStringList{"Coding", "Hide the chat"};
    QTest::newRow("symbols are not searched") << "house" << QStringList{};
    QTest::newRow("project") << "project" << QStringList{"All projects", "Other"};
}

void TestDeskState::paletteMatching()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    const auto model = modelWith({}, {});
    Router router;
    DeskState desk(*model, router, nullptr, nullptr);
    QList<PaletteCommand> commands = desk.commands();
    // The title lacks "project", so this command can only be found through its third field. Its
    // action is left empty because nothing here runs it.
    commands.append({"Other", "folder", "project", {}});
    QStringList found;
    for (const PaletteCommand &command : PaletteSearch::matching(commands, query))
        found.append(command.title);
    QCOMPARE(found, titles);
}

using Segments = QList<VersionBarState::Segment>;
using OptionalChanges = std::optional<VersionBarState::Changes>;
using OptionalV = std::optional<qint64>;
// These let addColumn and QFETCH carry the types as test data, so they have to stand before the
// functions that use them.
Q_DECLARE_METATYPE(OptionalChanges)
Q_DECLARE_METATYPE(OptionalV)
Q_DECLARE_METATYPE(std::optional<bool>)

void TestDeskState::versionBar_data()
{
    // An empty "shown" means the user has chosen no version, and an empty "toggle" that the
    // changes switch was not touched. In a segment, the first flag marks the version on show and
    // the second a draft.
    QTest::addColumn<QList<Version>>("versions");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<OptionalV>("shown");
    QTest::addColumn<std::optional<bool>>("toggle");
    QTest::addColumn<Segments>("segments");
    QTest::addColumn<OptionalChanges>("changes");
    QTest::addColumn<OptionalV>("restore");
    QTest::addColumn<OptionalV>("replaces");
    QTest::addColumn<OptionalV>("approve");
    QTest::addColumn<bool>("unsaved");

    const QList<Version> brief{version(1, "approved"), version(2, "draft")};
    const QList<Role> po{Role::po};
    const OptionalV none;
    QTest::newRow("only an approved v1") << QList<Version>{version(1, "approved")} << "markdown" << po << none << std::optional<bool>()
                                         << Segments{{"v1", 1, true, false}} << OptionalChanges() << none << none << none << false;
    // With nothing chosen the draft, as the latest version, is on show. The changes are on by
    // default, so their label offers to hide them.
    QTest::newRow("brief with a draft") << brief << "markdown" << po << none << std::optional<bool>()
                                        << Segments{{"v1", 1, false, false}, {"v2 draft", 2, true, true}}
                                        << OptionalChanges({true, "Hide what changed"}) << none << none << OptionalV(2) << false;
    // Approve still points to v2 while v1 is on show, because it concerns the latest draft and not
    // the version being read.
    QTest::newRow("v1 chosen: restore asks to replace the draft")
        << brief << "markdown" << po << OptionalV(1) << std::optional<bool>()
        << Segments{{"v1", 1, true, false}, {"v2 draft", 2, false, true}} << OptionalChanges() << OptionalV(1) << OptionalV(2)
        << OptionalV(2) << false;
    // The versions and the choice are those of the row before, so only the role takes away restore
    // and approve; the segments stay.
    QTest::newRow("client stakeholder") << brief << "markdown" << QList<Role>{Role::stakeholder} << OptionalV(1) << std::optional<bool>()
                                        << Segments{{"v1", 1, true, false}, {"v2 draft", 2, false, true}} << OptionalChanges()
                                        << none << none << none << false;
    // Only the latest draft gets a segment, so v1 has none. It still serves as the base for the
    // changes, as the label in the next row shows.
    QTest::newRow("two drafts") << QList<Version>{version(1, "draft"), version(2, "draft")} << "markdown" << po << none
                                << std::optional<bool>() << Segments{{"v2 draft", 2, true, true}}
                                << OptionalChanges({true, "Hide what changed"}) << none << none << OptionalV(2) << false;
    QTest::newRow("toggle off") << QList<Version>{version(1, "draft"), version(2, "draft")} << "markdown" << po << none
                                << std::optional<bool>(false) << Segments{{"v2 draft", 2, true, true}}
                                << OptionalChanges({false, "Show what changed since v1"}) << none << none << OptionalV(2) << false;
    // Only v2 has a segment, as the latest approved version, so none is marked while v1 is on
    // show. With no draft at the end, restoring replaces nothing.
    QTest::newRow("restore over an approved latest asks nothing")
        << QList<Version>{version(1, "approved"), version(2, "approved")} << "markdown" << po << OptionalV(1) << std::optional<bool>()
        << Segments{{"v2", 2, false, false}} << OptionalChanges() << OptionalV(1) << none << none << false;
    // The number is not checked against the list: no segment is marked, and restore still carries
    // 7.
    QTest::newRow("shown version the file lacks") << brief << "markdown" << po << OptionalV(7) << std::optional<bool>()
                                                  << Segments{{"v1", 1, false, false}, {"v2 draft", 2, false, true}}
                                                  << OptionalChanges() << OptionalV(7) << OptionalV(2) << OptionalV(2) << false;
    QTest::newRow("not markdown") << brief << "board" << po << none << std::optional<bool>() << Segments{} << OptionalChanges()
                                  << none << none << none << false;
    // The status is compared with its letter case, so "Draft" gets a plain label and can't be
    // approved.
    QTest::newRow("Draft is no draft") << QList<Version>{version(1, "Draft")} << "markdown" << po << none << std::optional<bool>()
                                       << Segments{{"v1", 1, true, false}} << OptionalChanges() << none << none << none << false;
    // Same input as the brief with a draft except for the unsaved flag, which changes the label
    // and takes approve away.
    QTest::newRow("draft not saved yet: nothing to approve")
        << brief << "markdown" << po << none << std::optional<bool>()
        << Segments{{"v1", 1, false, false}, {"v2 \u00b7 not saved yet", 2, true, true}}
        << OptionalChanges({true, "Hide what changed"}) << none << none << none << true;
}

void TestDeskState::versionBar()
{
    QFETCH(QList<Version>, versions);
    QFETCH(QString, kind);
    QFETCH(QList<Role>, roles);
    QFETCH(OptionalV, shown);
    QFETCH(std::optional<bool>, toggle);
    const Files files = filesOf({folder("d", "docs"), folder("s", "specs", "d"), row("f", "api.md", "s", "file", kind)});
    // A copy, so the role set on it next does not reach the row inside files.
    FileRow file = files.value("f");
    file.docRole = QStringLiteral("brief");
    QFETCH(bool, unsaved);
    const VersionBarState state = VersionBarState::of(file, versions, "acme", files, shown, toggle, roles, unsaved);
    // The chain starts with the project's slug, then the folders from the outermost inwards, then
    // the file. It is the same for every row, even where the bar has no segments.
    QCOMPARE(state.chain, (QStringList{"acme", "docs", "specs", "api.md"}));
    // QTEST reads the expected value from the named column itself, which is why these columns have
    // no QFETCH above.
    QTEST(state.segments, "segments");
    QTEST(state.changes, "changes");
    QTEST(state.restore, "restore");
    QTEST(state.restoreReplaces, "replaces");
    QTEST(state.approve, "approve");
}

void TestDeskState::fileMark_data()
{
    QTest::addColumn<QList<Version>>("versions");
    QTest::addColumn<int>("mark"); // -1: none
    QTest::newRow("no versions") << QList<Version>{} << -1;
    QTest::newRow("only drafts") << QList<Version>{version(1, "draft"), version(2, "draft")} << int(FileMark::unapproved);
    QTest::newRow("draft after approved") << QList<Version>{version(1, "approved"), version(2, "draft")} << int(FileMark::redraft);
    // Only the latest version decides whether there is a mark; the older draft no longer counts.
    QTest::newRow("latest approved") << QList<Version>{version(1, "draft"), version(2, "approved")} << -1;
    QTest::newRow("letter case counts") << QList<Version>{version(1, "DRAFT")} << -1;
}

void TestDeskState::fileMark()
{
    QFETCH(QList<Version>, versions);
    QFETCH(int, mark);
    // The leading colons are needed: inside this class the plain name would find the test slot and
    // not the function under test.
    const std::optional<FileMark> found = ::fileMark(versions);
    QCOMPARE(found ? int(*found) : -1, mark);
}

// Supplies main(), which runs the slots above. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDeskState)
#include "tst_desk_state.moc"
