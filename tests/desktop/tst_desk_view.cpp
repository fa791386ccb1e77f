// The desk on screen, offscreen, against the local server: a seeded project opens and
// lands, the palette opens tabs, an approval reaches the status bar through the
// realtime echo, and pictures of the desk in both looks.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/account/project_cache.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "core/account/router.h"
#include "desktop/desk_controls.h"
#include "views/forms/alert_sheet.h"
#include "views/people/members_sheet.h"
#include "views/people/project_settings_sheet.h"
#include "views/controls/segment_button.h"
#include "desktop/desk_editor.h"
#include "desktop/desk_project.h"
#include "desktop/desk_state.h"
#include "desktop/desk_status_bar.h"
#include "desktop/desk_top_bar.h"
#include "desktop/explorer/explorer_pane.h"
#include "desktop/explorer/explorer_state.h"
#include "desktop/explorer/explorer_view.h"
#include "desktop/explorer/name_field.h"
#include "desktop/palette.h"
#include "views/connectors/connectors_sheet.h"
#include "views/controls/pane_placeholder.h"
#include "desktop/tab_strip.h"
#include "desktop/version_bar.h"
#include "views/files/file_screen.h"
#include "views/chat/chat_list.h"
#include "views/chat/chat_view.h"
#include "views/chat/composer.h"
#include "views/chat/message_field.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "desktop/desk_styles.h"
#include "views/theme/desktop_appearance.h"
#include "core/backend/image_cache.h"
#include "views/controls/push_button.h"
#include "views/theme/theme.h"
#include "views/controls/theme_picker.h"

#include "../support/coro_wait.h"
#include "../support/menu_items.h"
#include "../support/desk_fixture.h"
#include "../support/focus_marks.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QAccessible>
#include <QFocusEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

using TestSupport::await;

namespace {

// Builds one row of the "files" table in the shape the server's insertRows() takes. parent and
// kind are QJsonValue rather than QString so that a caller can pass JSON null: a null parent marks
// a row with no folder above it, and the seeded folders carry a null kind. feeds is an empty array
// in every row.
QJsonObject fileRow(const QString &projectId, const QString &id, const QString &name, const QJsonValue &parent,
                    const QString &type, const QJsonValue &kind, const QJsonValue &docRole = QJsonValue::Null)
{
    return {{"project_id", projectId}, {"id", id}, {"name", name}, {"parent_id", parent}, {"type", type},
            {"kind", kind}, {"doc_role", docRole}, {"feeds", QJsonArray()}};
}

// The text is made from v, so v = 2 gives "# Brief\n\nVersion 2." whatever the file is called.
// restoreOverADraftAsksFirst() compares with these strings character for character, so a change of
// wording here has to be made there too.
QJsonObject versionRow(const QString &projectId, const QString &fileId, int v, const QString &status)
{
    return {{"project_id", projectId}, {"file_id", fileId}, {"v", v}, {"status", status},
            {"content", QStringLiteral("# Brief\n\nVersion %1.").arg(v)}};
}

// Searches the whole tree below root, not just its direct children, and gives null when nothing of
// type T is there. Tests call it again after a change instead of keeping the result, because the
// editor may have put another page in place of the one searched.
template<typename T>
T *findIn(QWidget *root)
{
    return root->findChild<T *>();
}

//! The reason of the last focus that arrived anywhere while it lives.
class LastFocusReason : public QObject
{
public:
    // A filter on the application object sees events before the widgets they are meant for, so one
    // instance covers the whole desk. Qt drops the filter when this object is destroyed, which
    // limits the recording to its scope.
    LastFocusReason() { qApp->installEventFilter(this); }
    // Stays NoFocusReason until the first focus arrives, so a test can tell "nothing took the
    // focus" from any real reason.
    Qt::FocusReason reason = Qt::NoFocusReason;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The cast rests on the type check: Qt delivers FocusIn as a QFocusEvent. A later arrival
        // overwrites an earlier one.
        if (event->type() == QEvent::FocusIn)
            reason = static_cast<QFocusEvent *>(event)->reason();
        // False passes the event on to its receiver. Returning true would swallow the focus change
        // that is being watched.
        return false;
    }
};

} // namespace

// The tests share one fixture: server, signed-in account, router and theme. Rows that a test
// inserts or changes stay on the server for those after it, and Qt Test runs the slots in the
// order declared here. opensLandsAndApproves() approves the seeded draft of brief.md, for
// instance, so later tests that need a draft seed a file of their own. A test that sets the theme
// puts it back to "system" at its end.
class TestDeskView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test knows these two slots by name: initTestCase() runs once before the first test,
    // init() again before each one.
    void initTestCase();
    void init();
    void opensLandsAndApproves();
    void pictures();
    void newLookKeepsTheExplorer();
    void workspaceCrumbFollowsTheAccount();
    void memberCountFollowsTheAccount();
    void projectNameFollowsTheAccount();
    void refusedApproveOffersItNoMore();
    void laterUploadKeepsTheEarlierFailureOnScreen();
    void restoreOverADraftAsksFirst();
    void deskButtonsRingOnlyFromTheKeyboard();
    void tabsFromTheKeyboard();
    void homeStaysAcrossTabSwitches();
    void focusFollowsTheTabAControlOpens();
    void tabGoesRegionByRegion();
    void ctrlJGivesTheChatTheKeyboard();

private:
    std::unique_ptr<DeskProject> openDesk();

    // Made in initTestCase() and kept until the test object goes. The desks hold on to its router,
    // account and theme, so each desk is a local of its test and is destroyed well before the
    // fixture.
    std::unique_ptr<TestSupport::DeskFixture> m_fixture;
};

void TestDeskView::initTestCase()
{
    m_fixture = std::make_unique<TestSupport::DeskFixture>();
    // A failed check in initTestCase() makes Qt Test skip the tests, so a server that did not
    // start shows up once here and not as a row of timeouts.
    QVERIFY(m_fixture->server->isRunning());
    m_fixture->signIn(m_fixture->server->url(), [](Hosted::Client &client) {
        Hosted::RealtimeTimings timings;
        // Both retry values are 50 ms, so that a channel that has to try again does so many times
        // within the 10 seconds the tests allow for "Live".
        timings.retry = {{std::chrono::milliseconds(50)}, std::chrono::milliseconds(50)};
        client.realtime().setTimings(timings);
    });

    const QString projectId = m_fixture->project.id;
    // The tree the tests count on: docs holds specs and brief.md, specs holds api.md, and the
    // board lies outside both. Opening brief.md therefore expands docs alone, while opening api.md
    // expands docs and specs. The ids ("brief", "api") differ from the names, and links go by name
    // while picks go by id.
    m_fixture->server->insertRows(QStringLiteral("files"), {
        fileRow(projectId, "docs", "docs", QJsonValue::Null, "folder", QJsonValue::Null),
        fileRow(projectId, "specs", "specs", "docs", "folder", QJsonValue::Null),
        fileRow(projectId, "brief", "brief.md", "docs", "file", "markdown", "brief"),
        fileRow(projectId, "api", "api.md", "specs", "file", "markdown", "architecture"),
        fileRow(projectId, "board", "Sprint board.board", QJsonValue::Null, "file", "board"),
    });
    // Only brief v2 is a draft, which is where "1 draft open" and the single dot in the tab strip
    // come from. api has nothing but an approved version, and the board has no version row at all.
    m_fixture->server->insertRows(QStringLiteral("file_versions"), {
        versionRow(projectId, "brief", 1, "approved"),
        versionRow(projectId, "brief", 2, "draft"),
        versionRow(projectId, "api", 1, "approved"),
    });
}

void TestDeskView::init()
{
    // The cache is not tied to one desk, so without this a test could start from a project that
    // the test before it had loaded.
    ProjectCache::clear();
    // Each test opens the desk afresh, not on the tabs the last one left.
    QSettings().remove(QStringLiteral("lastPlace"));
}

std::unique_ptr<DeskProject> TestDeskView::openDesk()
{
    // pictures() compares the size of its grabbed image with this 1440 by 900, so the two must
    // change together.
    return m_fixture->openDesk(QSize(1440, 900), QStringLiteral("Ann"), QStringLiteral("Ann Smith"));
}

void TestDeskView::opensLandsAndApproves()
{
    // A link left for the project before it opened: landing opens its file.
    Router::Target target;
    // A link spells the path by file names; the landing turns it into the pick of the file whose
    // id is "brief".
    target.path = QStringList{"docs", "brief.md"};
    // Set before openDesk(), since the desk takes the target up as it lands. Landing also uses it
    // up, which the check on an empty router.target() below confirms, so it does not steer the
    // next desk.
    m_fixture->router.setTarget(target);

    const auto desk = openDesk();
    DeskState &state = desk->state();
    // Has to be read before the first waiting macro: those run the event loop, in which the
    // channel can go live and change this text.
    QCOMPARE(desk->statusBar()->liveText(), QStringLiteral("Connecting\u2026"));
    QTRY_VERIFY_WITH_TIMEOUT(desk->model().loaded(), 10000);
    QVERIFY(!m_fixture->router.target());

    QTRY_COMPARE_WITH_TIMEOUT(desk->statusBar()->liveText(), QStringLiteral("Live"), 10000);
    QCOMPARE(desk->statusBar()->membersText(), QStringLiteral("1 member"));
    QCOMPARE(desk->statusBar()->draftsText(), QStringLiteral("1 draft open"));
    QCOMPARE(desk->statusBar()->waitingText(), QStringLiteral("1 draft waiting on you"));
    // Landing expands just the folders above the file it opens. specs, which lies beside brief.md
    // in docs, stays folded.
    QCOMPARE(state.expanded(), QSet<QString>{"docs"});
    QCOMPARE(state.active(), ProjectPick::file("brief"));

    // The tab strip: Home, the product owner's views, then the file with its draft dot.
    QStringList titles;
    for (DeskTab *tab : desk->editor()->tabStrip()->tabWidgets())
        titles.append(tab->title());
    QCOMPARE(titles, (QStringList{"Home", "Backlog", "Roadmap", "brief.md"}));
    QVERIFY(desk->editor()->tabStrip()->tabWidgets().last()->hasDot());
    QCOMPARE(desk->topBar()->chips(), QStringList{"PO"});

    // Too narrow for its tabs, the strip opens on the active (last) tab and scrolls sideways
    // with an ordinary mouse wheel, down to the right and up to the left.
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    // A second strip over the desk's own DeskState, so each call on state below moves this strip
    // as well as the one in the window.
    TabStrip narrow(state, styles);
    narrow.resize(160, 40);
    narrow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&narrow));
    auto *scroll = narrow.findChild<QScrollArea *>();
    QScrollBar *sideways = scroll->horizontalScrollBar();
    // Counts a tab as in view only when the whole of it shows. In a viewport 160 wide, a tab 90
    // wide passes with its left edge at 70 (70 + 90 = 160) and fails at 71, or at -1 when its
    // start is cut off.
    const auto inView = [&](DeskTab *tab) {
        const int left = tab->mapTo(scroll->viewport(), QPoint()).x();
        return left >= 0 && left + tab->width() <= scroll->viewport()->width();
    };
    QTRY_VERIFY(inView(narrow.tabWidgets().last()));
    QVERIFY(sideways->value() > 0);
    QVERIFY(narrow.moreBefore());
    // Builds the event of a plain mouse wheel: no pixel delta, no scroll phase, and an angle delta
    // on the vertical axis alone, so the strip has to turn it sideways itself. One notch is 120.
    // sendEvent() delivers it at once, so the scroll bar can be read on the next line.
    const auto turnWheel = [&](int delta) {
        const QPointF inside(20, 10);
        QWheelEvent wheel(inside, scroll->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
    };
    // The strip stands at its right end here, so the upward turn has to come first: a turn to the
    // right from this place could not raise the value.
    const int end = sideways->value();
    turnWheel(120);
    QVERIFY(sideways->value() < end);
    QVERIFY(narrow.moreAfter());
    const int back = sideways->value();
    turnWheel(-120);
    QVERIFY(sideways->value() > back);

    // A tab made active out of sight scrolls into view; the edges fade where more tabs lie.
    state.setActive(ProjectPick::home());
    // Checked without waiting, so the strip must scroll inside the setActive() call and not in a
    // later pass of the event loop. The same holds for the checks after the next two changes of
    // tab.
    QVERIFY(inView(narrow.tabWidgets().first()));
    QVERIFY(!narrow.moreBefore());
    QVERIFY(narrow.moreAfter());
    state.setActive(ProjectPick::file("brief"));
    QVERIFY(inView(narrow.tabWidgets().last()));
    QVERIFY(narrow.moreBefore());
    // Widened until every tab fits, then narrowed again, the strip keeps the active tab in view.
    narrow.resize(800, 40);
    // Waits, unlike the checks on setActive(), because a resize reaches the tabs through the
    // layout, which may need the event loop. Both flags false means that nothing is hidden on
    // either side.
    QTRY_VERIFY(!narrow.moreBefore() && !narrow.moreAfter());
    narrow.resize(160, 40);
    QTRY_VERIFY(inView(narrow.tabWidgets().last()));
    state.show(QStringLiteral("sprints"));
    QCOMPARE(narrow.tabWidgets().last()->title(), QStringLiteral("Sprints"));
    QVERIFY(inView(narrow.tabWidgets().last()));
    QVERIFY(narrow.moreBefore());
    // Sprints is closed so that the palette can open it again later, after api.md. In that order
    // it stands to the right of api.md, and closing api.md near the end of the test really moves a
    // tab. Left open now, it would stand before api.md and nothing would move.
    state.closeTab(ProjectPick::view("sprints"));
    state.setActive(ProjectPick::file("brief"));

    // The top bar's connectors button presents the sheet over the project's own connections;
    // "Done" closes it and clears the flag.
    desk->topBar()->connectorsButton()->click();
    // The flag changes with the click itself, whereas the sheet may appear a moment later and is
    // waited for.
    QVERIFY(state.connectorsOpen());
    QTRY_VERIFY(desk->connectorsSheet() && desk->connectorsSheet()->isVisible());
    QVERIFY(desk->model().connectors().isLive());
    desk->connectorsSheet()->findChild<PushButton *>(QStringLiteral("done"))->click();
    QTRY_VERIFY(!desk->connectorsSheet());
    QVERIFY(!state.connectorsOpen());

    // The project menu presents the members sheet and the project settings sheet.
    QMenu *projectMenu = desk->topBar()->projectButton()->menu();
    // trigger() runs the menu's handler before it returns, so the sheet must be there on the next
    // line. This also means that the sheet has to open without blocking: a nested exec() would
    // hold the test inside trigger().
    TestSupport::menuItem(projectMenu, QStringLiteral("Members and roles\u2026"))->trigger();
    QVERIFY(qobject_cast<MembersSheet *>(desk->topBar()->openSheet()));
    desk->topBar()->openSheet()->reject();
    // The first sheet has to be gone before the second menu item is used, or the next check could
    // look at the old one.
    QTRY_VERIFY(!desk->topBar()->openSheet());
    TestSupport::menuItem(projectMenu, QStringLiteral("Project settings\u2026"))->trigger();
    QVERIFY(qobject_cast<ProjectSettingsSheet *>(desk->topBar()->openSheet()));
    desk->topBar()->openSheet()->reject();
    QTRY_VERIFY(!desk->topBar()->openSheet());

    // The palette opens a file by a piece of its path and closes.
    state.setPalette(true);
    QVERIFY(desk->palette());
    QCOMPARE(desk->palette()->currentTitle(), QStringLiteral("Sprint board.board"));
    // Upper case and a trailing slash on purpose: the search has to ignore case and look at the
    // path docs/specs/api.md, since the name api.md alone contains no "specs/".
    desk->palette()->field()->setText(QStringLiteral("SPECS/"));
    QCOMPARE(desk->palette()->currentTitle(), QStringLiteral("api.md"));
    desk->palette()->submit();
    QTRY_VERIFY(!desk->palette());
    QVERIFY(!state.palette());
    QCOMPARE(state.active(), ProjectPick::file("api"));
    // docs was already open from the landing. Opening api.md adds specs, so the expanded folders
    // add up and do not replace each other.
    QCOMPARE(state.expanded(), (QSet<QString>{"docs", "specs"}));

    // A command from the palette.
    state.setPalette(true);
    desk->palette()->field()->setText(QStringLiteral("sprints"));
    desk->palette()->submit();
    QTRY_VERIFY(!desk->palette());
    QCOMPARE(state.active(), ProjectPick::view("sprints"));

    // Approving the brief's draft: the bar's button goes, and the counts fall when the
    // project channel brings the approved version back.
    state.open(QStringLiteral("brief"));
    // The bar belongs to the page of the file just opened, so it can be looked up only after
    // state.open().
    auto *bar = findIn<VersionBar>(desk->editor()->page());
    QVERIFY(bar);
    // Under the bar, the file's own screen for its kind.
    const auto *screen = findIn<FileScreen>(desk->editor()->page());
    QVERIFY(screen);
    QCOMPARE(screen->kind(), FileScreen::Kind::document);
    QVERIFY(!bar->approveButton()->isHidden());
    QCOMPARE(bar->approveButton()->text(), QStringLiteral("Approve v2"));
    // Two segments while the approved v1 and the draft v2 stand side by side. Once v2 is approved
    // a single one is left, which is checked after the echo.
    QCOMPARE(bar->segments().size(), 2);
    // Keeps the widget pointers, not the titles, so that the comparison after the approval can
    // tell tabs that were updated from tabs that were made anew with the same text.
    const QList<DeskTab *> tabsBefore = desk->editor()->tabStrip()->tabWidgets();
    bar->approveButton()->click();
    // True straight after the click, while the request is still under way: no event loop has run
    // in between, so no answer can have come.
    QVERIFY(state.approving());
    QTRY_COMPARE_WITH_TIMEOUT(desk->statusBar()->draftsText(), QStringLiteral("0 drafts open"), 10000);
    // The two texts treat zero differently: the count of open drafts reads "0 drafts open", while
    // the text about waiting drafts becomes empty.
    QCOMPARE(desk->statusBar()->waitingText(), QString());
    // Waited for apart from the count, because the reply to the request and the echo on the
    // channel are two messages and this test relies on no order between them.
    QTRY_VERIFY(!state.approving());
    QVERIFY(!state.alert());
    // Looked up again because the approval may have rebuilt the page, in which case the earlier
    // pointer would no longer be valid.
    bar = findIn<VersionBar>(desk->editor()->page());
    QVERIFY(bar->approveButton()->isHidden());
    QCOMPARE(bar->segments().size(), 1);
    // The tabs are the same widgets through the change (the one under the pointer keeps
    // its hover); only the brief's dot went.
    QCOMPARE(desk->editor()->tabStrip()->tabWidgets(), tabsBefore);
    // Index 3 follows from the order at the start: Home 0, Backlog 1, Roadmap 2, brief.md 3.
    QCOMPARE(tabsBefore.at(3)->title(), QStringLiteral("brief.md"));
    QVERIFY(!tabsBefore.at(3)->hasDot());

    // With a tab closed, the tabs after it stand for the picks that moved up.
    state.closeTab(ProjectPick::file("api"));
    const QList<DeskTab *> tabs = desk->editor()->tabStrip()->tabWidgets();
    QCOMPARE(tabs.size(), 5);
    QCOMPARE(tabs.last()->title(), QStringLiteral("Sprints"));
    // mouseClick() would aim at the centre by default; the point given keeps to the left part of
    // the tab, 12 pixels in, at half its height.
    QTest::mouseClick(tabs.last(), Qt::LeftButton, {}, QPoint(12, tabs.last()->height() / 2));
    QCOMPARE(state.active(), ProjectPick::view("sprints"));
}

void TestDeskView::pictures()
{
    const auto desk = openDesk();
    QTRY_VERIFY_WITH_TIMEOUT(desk->model().loaded(), 10000);
    desk->state().open(QStringLiteral("api"));
    // The pictures go to the folder named by the environment variable, or to the current directory
    // when it is unset. Their names are desk-light.png, desk-dark.png and desk-gone.png.
    const QString folder = qEnvironmentVariable("VANTOLY_PICTURES", QDir::currentPath());
    for (const QString &look : {QStringLiteral("Light"), QStringLiteral("Dark")}) {
        // Chosen in the desk's own account menu, which the new look rebuilds.
        QPointer<ThemePicker> picker = desk->findChild<ThemePicker *>();
        QVERIFY(picker);
        // Choosing the look that is already on rebuilds nothing. On a system in the light look the
        // first round changes nothing, and waiting for the picker to go would only run into the
        // timeout.
        const bool changes = m_fixture->theme->appearance() != (look == QLatin1String("Dark") ? Appearance::dark : Appearance::light);
        TestSupport::menuItem(picker, look)->trigger();
        QCOMPARE(m_fixture->theme->setting(), look.toLower());
        // The wait comes before the grab, so that the picture shows the rebuilt desk and not a
        // mixture of both looks.
        if (changes)
            QTRY_VERIFY(!picker);
        const QImage picture = desk->grab().toImage();
        QCOMPARE(picture.size(), QSize(1440, 900));
        // save() returns false when it cannot write, so a folder that does not exist fails the
        // test here.
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("desk-%1.png").arg(look.toLower()))));
    }

    // The tab of a file that went away says so, in place of the file's page.
    ProjectModel::Files files = desk->model().files();
    files.remove(QStringLiteral("api"));
    desk->model().setFiles(files);
    const auto *gone = qobject_cast<PanePlaceholder *>(desk->editor()->page());
    QVERIFY(gone);
    QCOMPARE(gone->title(), QStringLiteral("This file is gone"));
    // Gives the new placeholder a pass of the event loop for its layout before it is grabbed.
    QCoreApplication::processEvents();
    QVERIFY(desk->grab().toImage().save(QDir(folder).filePath(QStringLiteral("desk-gone.png"))));
    // The theme is shared by the tests, so the choice made in the loop must not carry over to the
    // next one.
    m_fixture->theme->setSetting(QStringLiteral("system"));
}

void TestDeskView::newLookKeepsTheExplorer()
{
    // Starts from a fixed look, so that "dark" below is a real change whatever the system's own
    // look is.
    m_fixture->theme->setSetting(QStringLiteral("light"));
    const auto desk = openDesk();
    QTRY_VERIFY_WITH_TIMEOUT(desk->model().loaded(), 10000);
    // A QPointer, so that a pane that was deleted and made again shows as null instead of as a
    // stale address that could compare equal by chance.
    const QPointer<ExplorerPane> explorer = desk->explorerPane();
    explorer->state().setSelected(QStringLiteral("brief"));
    explorer->state().startCreate(QStringLiteral("folder"), std::nullopt);
    // The field appears and takes the focus after startCreate(), so both are waited for before
    // text is put in.
    QTRY_VERIFY(explorer->nameField() && explorer->nameField()->hasFocus());
    explorer->nameField()->setText(QStringLiteral("later"));

    // The top bar is replaced with each new look, unlike the explorer. Its going tells that the
    // rebuild has happened, and the checks after it would prove nothing if they ran earlier.
    const QPointer<DeskTopBar> oldBar = desk->topBar();
    m_fixture->theme->setSetting(QStringLiteral("dark"));
    QTRY_VERIFY(!oldBar);

    // The same pane in the new look, with its selection and the name being typed.
    QCOMPARE(desk->explorerPane(), explorer.data());
    QVERIFY(explorer->isVisible());
    QCOMPARE(explorer->state().selected(), QStringLiteral("brief"));
    QVERIFY(explorer->nameField());
    QCOMPARE(explorer->nameField()->text(), QStringLiteral("later"));
    // The focus may come back later than the text, as the pane has to be shown again in the
    // rebuilt window, so this check waits.
    QTRY_VERIFY(explorer->nameField()->hasFocus());
    // Read after the change, so it is the dark look's colour. The pixel at (4, 4) checks what the
    // pane really paints near its corner, the Base role what the view inside it was told to paint.
    const QColor side = m_fixture->theme->styles().colors[Color::Token::side];
    QCOMPARE(explorer->grab().toImage().pixelColor(4, 4), side);
    QCOMPARE(explorer->view()->palette().color(QPalette::Base), side);

    // Nothing was created on the way.
    QTest::keyClick(explorer->nameField(), Qt::Key_Escape);
    QTRY_VERIFY(!explorer->state().creating());
    QCoreApplication::processEvents();
    for (const FileRow &row : desk->model().files())
        QVERIFY(row.name != QLatin1String("later"));
    m_fixture->theme->setSetting(QStringLiteral("system"));
}

void TestDeskView::workspaceCrumbFollowsTheAccount()
{
    // A project in a workspace of Ann's, made past the web API.
    const QString workspaceId = await(Backend::db().rpc(QStringLiteral("create_workspace"),
                                                        {{"ws_name", "Northwind"}, {"join_by_domain", false}}))
                                    .toString();
    QVERIFY(!workspaceId.isEmpty());
    m_fixture->server->insertRows(QStringLiteral("projects"), {QJsonObject{{"id", "in-ws"}, {"slug", "harbour"}, {"name", "Harbour"},
                                                                  {"key", "HB"}, {"workspace_id", workspaceId}}});
    m_fixture->server->insertRows(QStringLiteral("project_members"),
                         {QJsonObject{{"project_id", "in-ws"}, {"user_id", m_fixture->ann}, {"roles", QJsonArray{"po"}}, {"is_admin", true}}});
    // Rows put straight into the server are unknown to the account until it loads again. Without
    // this the search below would not find the project.
    await(m_fixture->account->load());
    const auto project = std::find_if(m_fixture->account->projects().cbegin(), m_fixture->account->projects().cend(),
                                      [](const Project &each) { return each.id == QLatin1String("in-ws"); });
    QVERIFY(project != m_fixture->account->projects().cend());

    auto model = std::make_unique<ProjectModel>(m_fixture->session->client(),
                                                *project, m_fixture->ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith"));
    // Built by hand rather than through openDesk(), which opens the fixture's own project. The
    // desk is never shown: its top bar exists as soon as the constructor is done.
    DeskProject desk(std::move(model), false, m_fixture->router, *m_fixture->account, *m_fixture->theme, m_fixture->images.get());
    QVERIFY(desk.topBar()->workspaceButton());
    QCOMPARE(desk.topBar()->workspaceButton()->accessibleName(), QStringLiteral("Northwind's projects"));

    await(Backend::db().execute(Hosted::Query(QStringLiteral("workspaces"))
                                    .update({{"name", "Northwind Labs"}})
                                    .eq(QStringLiteral("id"), workspaceId)));
    // The rename went past the account, so the crumb can learn of it only from this load.
    await(m_fixture->account->load());
    // Asks the top bar for its button on every try, so the check holds whether the button was
    // updated or replaced.
    QTRY_COMPARE(desk.topBar()->workspaceButton()->accessibleName(), QStringLiteral("Northwind Labs's projects"));
}

void TestDeskView::memberCountFollowsTheAccount()
{
    // A second user who is not yet a member of anything here; the id is needed for the membership
    // row added later.
    const QString bo = m_fixture->server->createUser(QStringLiteral("bo@example.com"), TestSupport::DeskFixture::password);
    m_fixture->server->insertRows(QStringLiteral("projects"), {QJsonObject{{"id", "counted"}, {"slug", "counted"}, {"name", "Counted"}}});
    m_fixture->server->insertRows(QStringLiteral("project_members"),
                         {QJsonObject{{"project_id", "counted"}, {"user_id", m_fixture->ann}, {"roles", QJsonArray{"po"}}, {"is_admin", true}}});
    await(m_fixture->account->load());
    // A copy of the list, so that the iterator into it stays valid through the later loads of the
    // account.
    const QList<Project> projects = m_fixture->account->projects();
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [](const Project &each) { return each.id == QLatin1String("counted"); });
    QVERIFY(project != projects.cend());

    DeskProject desk(std::make_unique<ProjectModel>(m_fixture->session->client(),
                                                    *project, m_fixture->ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith")),
                     false, m_fixture->router, *m_fixture->account, *m_fixture->theme, m_fixture->images.get());
    // The test itself never loads this model, and the number is already right: it comes from the
    // project as the account knows it.
    QCOMPARE(desk.statusBar()->membersText(), QStringLiteral("1 member"));

    // Bo joins; the next load of the account brings the count up.
    m_fixture->server->insertRows(QStringLiteral("project_members"),
                         {QJsonObject{{"project_id", "counted"}, {"user_id", bo}, {"roles", QJsonArray{"dev"}}, {"is_admin", false}}});
    await(m_fixture->account->load());
    // No waiting macro: by the time the awaited load is over, the status bar must already show the
    // new count.
    QCOMPARE(desk.statusBar()->membersText(), QStringLiteral("2 members"));
}

void TestDeskView::projectNameFollowsTheAccount()
{
    m_fixture->server->insertRows(QStringLiteral("projects"), {QJsonObject{{"id", "renamed"}, {"slug", "renamed"}, {"name", "Before"}}});
    m_fixture->server->insertRows(QStringLiteral("project_members"),
                         {QJsonObject{{"project_id", "renamed"}, {"user_id", m_fixture->ann}, {"roles", QJsonArray{"po"}}, {"is_admin", true}}});
    await(m_fixture->account->load());
    const QList<Project> projects = m_fixture->account->projects();
    const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                      [](const Project &each) { return each.id == QLatin1String("renamed"); });
    QVERIFY(project != projects.cend());
    DeskProject desk(std::make_unique<ProjectModel>(m_fixture->session->client(),
                                                    *project, m_fixture->ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith")),
                     false, m_fixture->router, *m_fixture->account, *m_fixture->theme, m_fixture->images.get());
    desk.resize(1320, 860);
    desk.show();
    // Needs a window on screen, unlike the two tests before it, because the width of the button is
    // checked below and widths settle only once the layout is active.
    QVERIFY(QTest::qWaitForWindowExposed(&desk));
    // The same pointer is used after the rename, so the button has to be updated in place: a top
    // bar rebuilt for a new name would leave this one invalid.
    DeskLayoutButton *crumb = desk.topBar()->projectButton();
    QCOMPARE(crumb->accessibleName(), QStringLiteral("Before"));

    // Renamed in the project's settings: the open window reads the new name, whole.
    m_fixture->server->exec(QStringLiteral("UPDATE projects SET name = ? WHERE id = ?"), {QStringLiteral("After the rename"), QStringLiteral("renamed")});
    await(m_fixture->account->load());
    QCOMPARE(crumb->accessibleName(), QStringLiteral("After the rename"));
    // The accessible name and the text on screen are set separately, so the label inside the
    // button is checked on its own.
    const QList<QLabel *> labels = crumb->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [](const QLabel *label) { return label->text() == QLatin1String("After the rename"); }));
    // "After the rename" is longer than "Before". The button has to grow to what its layout asks
    // for, or the end of the name would be cut off.
    QTRY_VERIFY(crumb->width() >= crumb->layout()->sizeHint().width());
    QMenu *menu = crumb->menu();
    // The signal is sent by hand so that the menu brings its entries up to date without popping
    // up, which would grab the input. The project's name is its first entry.
    Q_EMIT menu->aboutToShow();
    QVERIFY(!menu->actions().isEmpty());
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("After the rename"));
}

void TestDeskView::refusedApproveOffersItNoMore()
{
    // A file of its own with an approved v1 and a draft v2, because the draft of brief.md was used
    // up by the first test.
    m_fixture->server->insertRows(QStringLiteral("files"),
                         {fileRow(m_fixture->project.id, "memo", "memo.md", QJsonValue::Null, "file", "markdown", "brief")});
    m_fixture->server->insertRows(QStringLiteral("file_versions"),
                         {versionRow(m_fixture->project.id, "memo", 1, "approved"), versionRow(m_fixture->project.id, "memo", 2, "draft")});
    DeskProject desk(std::make_unique<ProjectModel>(m_fixture->session->client(),
                                                    m_fixture->project, m_fixture->ann, QStringLiteral("Ann"), QStringLiteral("Ann Smith")),
                     false, m_fixture->router, *m_fixture->account, *m_fixture->theme, m_fixture->images.get());
    // Loaded by hand and never shown. What the desk knows from here on is this one reading, in
    // which v2 is a draft.
    await(desk.model().load());
    desk.state().open(QStringLiteral("memo"));
    auto *bar = findIn<VersionBar>(desk.editor()->page());
    QVERIFY(bar);
    QCOMPARE(bar->approveButton()->text(), QStringLiteral("Approve v2"));

    // Approved elsewhere while this desk heard nothing of it.
    await(Backend::db().execute(Hosted::Query(QStringLiteral("file_versions"))
                                    .update({{"status", "approved"}})
                                    .eq(QStringLiteral("project_id"), m_fixture->project.id)
                                    .eq(QStringLiteral("file_id"), QStringLiteral("memo"))
                                    .eq(QStringLiteral("v"), QStringLiteral("2"))));
    bar->approveButton()->click();
    // The approval is refused since v2 is already approved. The refusal has to surface as an alert
    // rather than pass in silence.
    QTRY_VERIFY_WITH_TIMEOUT(desk.state().alert(), 5000);
    QCOMPARE(desk.state().alert()->title, QStringLiteral("Couldn't approve v2"));
    QTRY_VERIFY(!desk.state().approving());
    bar = findIn<VersionBar>(desk.editor()->page());
    // After the refusal the desk must also take in that v2 is approved. With the button still
    // there, each further click would be refused in the same way.
    QVERIFY(bar->approveButton()->isHidden());
    // The same seen from the model: memo has to be off the list of drafts, so that the counts in
    // the status bar do not keep it either.
    const QList<std::pair<FileRow, Version>> waiting = desk.model().drafts(true);
    QVERIFY(std::none_of(waiting.cbegin(), waiting.cend(), [](const auto &draft) { return draft.first.id == "memo"; }));
}

void TestDeskView::laterUploadKeepsTheEarlierFailureOnScreen()
{
    QTemporaryDir dir;
    QFile notes(dir.filePath(QStringLiteral("notes.md")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("# Notes\n");
    // Closing writes the buffered text to disk, so the upload that reads the file by its path
    // finds the whole of it.
    notes.close();
    DeskProject desk(std::make_unique<ProjectModel>(m_fixture->session->client(),
                                                    m_fixture->project, m_fixture->ann, QStringLiteral("ann"), QStringLiteral("ann")),
                     false, m_fixture->router, *m_fixture->account, *m_fixture->theme, m_fixture->images.get());
    // The test asks whether the alert sheet is visible, and a child of a window that is not shown
    // never is.
    desk.show();
    await(desk.model().load());

    // No file of this name was made in the folder, so reading it must fail. drop() still returns
    // true: it says that the drop was taken up, and the failure follows later as an alert.
    QVERIFY(desk.state().drop({dir.filePath(QStringLiteral("missing.md"))}, std::nullopt));
    AlertSheet *shown = nullptr;
    // The assignment sits inside the condition because the macro evaluates it again on each try,
    // until a sheet exists and is on screen. shown then holds the sheet that was found.
    QTRY_VERIFY_WITH_TIMEOUT((shown = desk.findChild<AlertSheet *>()) && shown->isVisible(), 5000);
    QCOMPARE(shown->windowTitle(), QStringLiteral("Couldn't add everything"));
    const QString failure = shown->text();
    QVERIFY(failure.startsWith(QStringLiteral("missing.md: ")));

    // The next drop stores its file; the failure stays on screen until dismissed.
    const qsizetype before = desk.model().files().size();
    QVERIFY(desk.state().drop({notes.fileName()}, std::nullopt));
    QTRY_COMPARE_WITH_TIMEOUT(desk.model().files().size(), before + 1, 5000);
    // Guards the very sheet that was found above. The checks after it ask for the same object with
    // the same text, not for a new sheet that looks alike.
    QPointer<AlertSheet> box(shown);
    QCoreApplication::processEvents();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->text(), failure);
    // One sheet in all: the second drop neither laid another over the first nor replaced it.
    QCOMPARE(desk.findChildren<AlertSheet *>().size(), 1);
    QCOMPARE(desk.state().alert()->message, failure);
    // Dismissing the sheet must clear the state as well. An alert left in the state could bring
    // the sheet back.
    box->okButton()->click();
    QTRY_VERIFY(!box);
    QVERIFY(!desk.state().alert());
}

void TestDeskView::restoreOverADraftAsksFirst()
{
    m_fixture->server->insertRows(QStringLiteral("files"),
                         {fileRow(m_fixture->project.id, "plan", "plan.md", QJsonValue::Null, "file", "markdown", "brief")});
    m_fixture->server->insertRows(QStringLiteral("file_versions"),
                         {versionRow(m_fixture->project.id, "plan", 1, "approved"), versionRow(m_fixture->project.id, "plan", 2, "draft")});
    DeskProject desk(std::make_unique<ProjectModel>(m_fixture->session->client(),
                                                    m_fixture->project, m_fixture->ann, QStringLiteral("ann"), QStringLiteral("ann")),
                     false, m_fixture->router, *m_fixture->account, *m_fixture->theme, m_fixture->images.get());
    desk.show();
    await(desk.model().load());
    desk.state().open(QStringLiteral("plan"));
    // Shows the approved v1 while the draft v2 exists. That is what makes a restore dangerous:
    // v1's text would go over the draft.
    desk.state().setShown(QStringLiteral("plan"), 1);
    // The draft as the desk's model has it. Its counterpart below reads the row from the server,
    // so the test can tell a change on screen from one that was stored.
    const auto draftText = [&] { return desk.model().latest(QStringLiteral("plan"))->content; };
    const auto storedDraft = [&] {
        return await(Backend::db().single(Hosted::Query(QStringLiteral("file_versions"))
                                              .select(QStringLiteral("content"))
                                              .eq(QStringLiteral("project_id"), m_fixture->project.id)
                                              .eq(QStringLiteral("file_id"), QStringLiteral("plan"))
                                              .eq(QStringLiteral("v"), QStringLiteral("2"))))[QStringLiteral("content")]
            .toString();
    };
    // The text versionRow() makes for v = 2; the restored text further down is the one for v = 1.
    const QString draft = QStringLiteral("# Brief\n\nVersion 2.");
    QCOMPARE(draftText(), draft);

    // Restore asks in the app's own sheet before it overwrites the draft; cancelling
    // changes nothing.
    const auto ask = [&] {
        findIn<VersionBar>(desk.editor()->page())->restoreButton()->click();
        return desk.findChild<AlertSheet *>(QStringLiteral("restoreConfirm"));
    };
    AlertSheet *question = ask();
    QVERIFY(question);
    QVERIFY(question->isVisible());
    QCOMPARE(question->title(), QStringLiteral("Replace the draft v2?"));
    QCOMPARE(question->text(), QStringLiteral("The text of v1 takes the place of the draft v2, and the draft's text is lost."));
    QCOMPARE(question->okButton()->text(), QStringLiteral("Replace the draft"));
    // The draft's text would be lost: Return keeps it.
    QCOMPARE(question->defaultButton(), question->cancelButton());
    QCOMPARE(draftText(), draft);
    // Cancelling deletes the sheet. Waiting for that keeps the second ask() from finding the old
    // sheet under the same name.
    QPointer<AlertSheet> cancelled(question);
    question->cancelButton()->click();
    QTRY_VERIFY(!cancelled);
    QCOMPARE(draftText(), draft);
    // Cancelling must leave both copies alone: the text in the model and the row on the server.
    QCOMPARE(storedDraft(), draft);

    // Confirmed, the draft takes v1's text.
    question = ask();
    QVERIFY(question);
    question->okButton()->click();
    const QString restored = QStringLiteral("# Brief\n\nVersion 1.");
    // The query asks for v2, so the old text has to arrive in the draft's own row. The model is
    // compared after the server, and no alert may have come up on the way.
    QTRY_COMPARE_WITH_TIMEOUT(storedDraft(), restored, 5000);
    QCOMPARE(draftText(), restored);
    QVERIFY(!desk.state().alert());
}

void TestDeskView::deskButtonsRingOnlyFromTheKeyboard()
{
    const DeskStyles styles = DeskStyles::build(Appearance::light);
    // A bare window with one button of each kind and no desk around it, so that nothing else can
    // take the focus or paint over the edges.
    QWidget window;
    auto *web = new PushButton(styles.barButton, QString(), &window);
    web->setSymbol(QStringLiteral("safari"));
    auto *choice = new SegmentButton(styles.segment, QStringLiteral("v1"), false, false, &window);
    auto *plus = new DeskLayoutButton(styles, Color::Token::hover, &window);
    plus->addSymbol(QStringLiteral("plus"), styles.colors[Color::Token::muted], 14);
    QMenu menu;
    menu.addAction(QStringLiteral("Backlog"));
    plus->setMenu(&menu);
    // Placed by hand, without a layout, so that the sizes are fixed and the pixel probed below
    // surely lies on the button's edge.
    web->setGeometry(0, 0, 120, 28);
    choice->setGeometry(0, 40, 60, 28);
    plus->setGeometry(0, 80, 28, 28);
    window.show();
    // Widgets receive the focus only in the active window, so merely being exposed would not be
    // enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QColor ring = styles.button.focusRing;
    for (const auto &[button, other] :
         {std::pair<QWidget *, QWidget *>{web, choice}, {choice, web}, {plus, web}}) {
        // The middle of the top edge, one pixel down, clear of the rounded corners: for the button
        // 120 wide that is (60, 1).
        const QPoint edge(button->width() / 2, 1);
        button->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(button->grab().toImage().pixelColor(edge) != ring);
        // The focus has to leave and come back. setFocus() on a widget that already has it sends
        // no new FocusIn, so the button would never learn of the Tab reason.
        other->setFocus(Qt::TabFocusReason);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(button->grab().toImage().pixelColor(edge), ring);
    }

    // A desk button with a menu pops it below itself on a click or on Space.
    QTest::mouseClick(plus, Qt::LeftButton);
    QTRY_VERIFY(menu.isVisible());
    // The menu's top has to meet the button's lower edge, which is the button's own height of 28
    // below its top, in screen coordinates.
    QCOMPARE(menu.geometry().top(), plus->mapToGlobal(QPoint(0, plus->height())).y());
    menu.hide();
    plus->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plus, Qt::Key_Space);
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
    menu.setEnabled(false);
    QTest::mouseClick(plus, Qt::LeftButton);
    // That nothing opens cannot be waited for with a condition, so the test gives the menu 50 ms
    // in which it could have appeared.
    QTest::qWait(50);
    QVERIFY(!menu.isVisible());
}

void TestDeskView::tabsFromTheKeyboard()
{
    Router::Target target;
    target.path = QStringList{"docs", "brief.md"};
    m_fixture->router.setTarget(target);
    const auto desk = openDesk();
    QVERIFY(QTest::qWaitForWindowActive(desk.get()));
    DeskState &state = desk->state();
    QTRY_COMPARE_WITH_TIMEOUT(state.active(), ProjectPick::file("brief"), 10000);
    const auto titles = [&] {
        QStringList shown;
        for (DeskTab *tab : desk->editor()->tabStrip()->tabWidgets())
            shown.append(tab->title());
        return shown;
    };
    QCOMPARE(titles(), (QStringList{"Home", "Backlog", "Roadmap", "brief.md"}));
    // Sends the key to the widget that has the focus, as a real keyboard would, and to the window
    // when none has it. The shortcuts must therefore work wherever the focus happens to be.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : desk.get(), Qt::Key(key), modifiers);
    };

    // Switching goes round the strip both ways, with either pair of keys.
    struct Step
    {
        // Qt::Key values are held as int and cast back in press().
        int key;
        Qt::KeyboardModifiers modifiers;
        ProjectPick active;
    };
    // Traced from brief.md, the last of four tabs: Ctrl+Tab wraps round to Home, Page Down goes on
    // to Backlog, Shift with Tab goes back to Home, and Page Up wraps to brief.md again. Qt
    // reports Shift+Tab as Key_Backtab, hence that key in the third step.
    const QList<Step> steps{
        {Qt::Key_Tab, Qt::ControlModifier, ProjectPick::home()},
        {Qt::Key_PageDown, Qt::ControlModifier, ProjectPick::view("backlog")},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, ProjectPick::home()},
        {Qt::Key_PageUp, Qt::ControlModifier, ProjectPick::file("brief")},
    };
    for (const Step &step : steps) {
        press(step.key, step.modifiers);
        QCOMPARE(state.active(), step.active);
    }

    // Ctrl+W and Ctrl+F4 close the open tab, never the window; Home stays.
    press(Qt::Key_W, Qt::ControlModifier);
    // Closing the last tab makes its left neighbour active: brief.md gives way to Roadmap, and
    // Roadmap to Backlog.
    QCOMPARE(state.active(), ProjectPick::view("roadmap"));
    press(Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(state.active(), ProjectPick::view("backlog"));
    QCOMPARE(titles(), (QStringList{"Home", "Backlog"}));
    state.setActive(ProjectPick::home());
    press(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(titles(), (QStringList{"Home", "Backlog"}));
    QVERIFY(desk->isVisible());

    // The strip is one Tab stop, at the open tab; Left and Right move along it and
    // Return opens the focused one.
    const QList<DeskTab *> tabs = desk->editor()->tabStrip()->tabWidgets();
    // Only the active tab takes part in the Tab order; the others carry NoFocus and are reached
    // with the arrows. Should every tab be a stop, Tab would have to pass them all to get to the
    // page.
    QCOMPARE(tabs.at(0)->focusPolicy(), Qt::TabFocus);
    QCOMPARE(tabs.at(1)->focusPolicy(), Qt::NoFocus);
    tabs.at(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs.at(0), Qt::Key_Right);
    QVERIFY(tabs.at(1)->hasFocus());
    // Moving along the strip changes the focus alone. The page stays until Return is pressed.
    QCOMPARE(state.active(), ProjectPick::home());
    QTest::keyClick(tabs.at(1), Qt::Key_Return);
    QCOMPARE(state.active(), ProjectPick::view("backlog"));
    QTest::keyClick(tabs.at(1), Qt::Key_Left);
    QVERIFY(tabs.at(0)->hasFocus());
}

void TestDeskView::homeStaysAcrossTabSwitches()
{
    const auto desk = openDesk();
    DeskState &state = desk->state();
    QTRY_VERIFY_WITH_TIMEOUT(desk->model().loaded(), 10000);
    QCOMPARE(state.active(), ProjectPick::home());
    // A QPointer, so that a page that is thrown away and made again is told apart from one that is
    // kept.
    QPointer<QWidget> home = desk->editor()->page();
    QVERIFY(home);
    const QList<DeskTab *> tabs = desk->editor()->tabStrip()->tabWidgets();
    QCOMPARE(tabs.at(1)->title(), QStringLiteral("Backlog"));

    // Away and back: the same page, with whatever it had under way.
    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    QCOMPARE(state.active(), ProjectPick::view("backlog"));
    // A page dropped with deleteLater() would still be alive here. Delivering the deferred deletes
    // now makes such a page really go, so the check on home means something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(home);
    QVERIFY(!home->isVisible());
    QTest::mouseClick(tabs.at(0), Qt::LeftButton);
    QCOMPARE(state.active(), ProjectPick::home());
    QCOMPARE(desk->editor()->page(), home.data());
    QVERIFY(home->isVisible());
}

void TestDeskView::focusFollowsTheTabAControlOpens()
{
    // A control of the page that opens another tab (a tile, an activity line) goes with its
    // page: the focus goes to the page that comes, not on through the desk to the logo.
    const auto desk = openDesk();
    DeskState &state = desk->state();
    QVERIFY(QTest::qWaitForWindowActive(desk.get()));
    QTRY_VERIFY_WITH_TIMEOUT(desk->model().loaded(), 10000);
    QWidget *home = desk->editor()->page();
    QWidget *control = nullptr;
    // Takes the first visible child of the page that a click can focus, trying again until the
    // page has filled. ClickFocus is a single bit that StrongFocus contains too, so buttons with
    // either policy count.
    QTRY_VERIFY_WITH_TIMEOUT((control = [&]() -> QWidget * {
        for (QWidget *widget : home->findChildren<QWidget *>()) {
            if (widget->isVisible() && (widget->focusPolicy() & Qt::ClickFocus))
                return widget;
        }
        return nullptr;
    }()), 5000);
    control->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);

    state.open(QStringLiteral("api"));
    QWidget *page = desk->editor()->page();
    QVERIFY(page != home);
    // Checked with no wait, so the focus has to move within state.open(). On failure the message
    // names the class of the widget that got it instead.
    QVERIFY2(page->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == page,
             QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

    // Back on the Home tab from there, the same.
    state.setActive(ProjectPick::home());
    QCOMPARE(desk->editor()->page(), home);
    // Home is kept across the switch, but the focus goes to the page itself and not back to the
    // control that had it before.
    QCOMPARE(QApplication::focusWidget(), home);
}

void TestDeskView::tabGoesRegionByRegion()
{
    // A reply with a drafts card and answers: the chat's messages have stops of their own.
    const QJsonArray cards{QJsonObject{{"type", "drafts"},
                                       {"files", QJsonArray{QJsonObject{{"fileId", "brief"}, {"path", "docs/brief.md"},
                                                                        {"v", 2}, {"kind", "updated-draft"}}}}},
                           QJsonObject{{"type", "choices"}, {"options", QJsonArray{"Yes", "No"}}}};
    // The cards go in as compact JSON text, not as a nested array. The time is in microseconds:
    // milliseconds since the epoch times 1000.
    m_fixture->server->insertRows(QStringLiteral("chat_messages"),
                                  {QJsonObject{{"project_id", m_fixture->project.id},
                                               {"id", "m-tab-order"},
                                               {"owner_id", m_fixture->ann},
                                               {"role", "assistant"},
                                               {"text", "One draft is waiting."},
                                               {"cards", QString::fromUtf8(QJsonDocument(cards).toJson(QJsonDocument::Compact))},
                                               {"at", QDateTime::currentMSecsSinceEpoch() * 1000}}});
    Router::Target target;
    target.path = QStringList{"docs", "brief.md"};
    m_fixture->router.setTarget(target);
    const auto desk = openDesk();
    QVERIFY(QTest::qWaitForWindowActive(desk.get()));
    QTRY_COMPARE_WITH_TIMEOUT(desk->state().active(), ProjectPick::file("brief"), 10000);
    // The file's screen is up once its version bar takes focus.
    const auto editorStop = [&] {
        const QList<QWidget *> widgets = desk->editor()->findChildren<QWidget *>();
        return std::any_of(widgets.cbegin(), widgets.cend(), [&](const QWidget *widget) {
            return widget->isVisible() && !desk->editor()->tabStrip()->isAncestorOf(widget)
                && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(editorStop(), 5000);

    // The regions in reading order, the chat's read top to bottom (its composer was made
    // before its header and messages); each focus lands in one of them, in turn.
    auto *chat = desk->findChild<ChatView *>();
    // Without a loaded message the chat list would have no stop of its own, and the check that
    // each region is visited would fail for region 5.
    QTRY_VERIFY_WITH_TIMEOUT(!chat->list()->rowViews().isEmpty(), 5000);
    // The order counts twice: it is the order in which Tab must reach the regions, and regionOf()
    // takes the first match. The tab strip lies inside the editor, so it has to come before it, or
    // its tabs would count as region 3.
    const QList<QWidget *> regions{desk->topBar(), desk->findChild<ExplorerPane *>(), desk->editor()->tabStrip(),
                                   desk->editor(), chat->hideButton(), chat->list(), chat->composer()};
    const auto regionOf = [&](const QWidget *widget) {
        for (qsizetype i = 0; i < regions.size(); ++i) {
            if (regions.at(i)->isAncestorOf(widget))
                return int(i);
        }
        // A stop outside all the regions gives -1, which is smaller than any region before it and
        // so fails the check on order.
        return -1;
    };
    QWidget *first = TestSupport::tabStops(desk->topBar()).value(0);
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    // visited and path grow side by side: visited[i] is the region of the stop path[i], which lets
    // the later checks go from a region to its widget.
    QList<int> visited{0};
    QList<QWidget *> path{first};
    // Tab is pressed until the focus is back where it began. The size condition lets the first
    // press happen, as the focus starts on that very widget, and 200 steps bound the walk in case
    // it never comes round.
    for (int i = 0; i < 200 && (visited.size() < 2 || QApplication::focusWidget() != first); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        path.append(QApplication::focusWidget());
        visited.append(regionOf(QApplication::focusWidget()));
    }
    QCOMPARE(QApplication::focusWidget(), first);
    // The last step came back to the first stop, in region 0. Left in, it would end a walk such as
    // 0, 1, 2, 3, 4, 5, 6 with another 0 and break the order.
    visited.removeLast();
    path.removeLast();
    QVERIFY2(std::is_sorted(visited.cbegin(), visited.cend()), qPrintable(QDebug::toString(visited)));
    for (int region = 0; region < regions.size(); ++region)
        QVERIFY2(visited.contains(region), qPrintable(QStringLiteral("no stop in region %1").arg(region)));
    // In the strip, the "+" follows the tabs; every stop has a name.
    QCOMPARE(path.at(visited.lastIndexOf(2))->accessibleName(), QStringLiteral("Open a view"));
    for (QWidget *stop : path) {
        QVERIFY2(!QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).isEmpty(),
                 qPrintable(QDebug::toString(stop) + QDebug::toString(stop->parentWidget())));
    }

    // Shift+Tab walks the same way back.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), path.at(i));
    }

    // A focused control that goes leaves the keyboard near it, with no ring: focus
    // moved by the app arrives for another reason than Tab.
    QWidget *going = path.at(visited.indexOf(3));
    going->setFocus(Qt::TabFocusReason);
    // Made after the Tab focus just given, so that it records only the focus change that hiding
    // the widget causes.
    LastFocusReason reason;
    going->hide();
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != going);
    QVERIFY2(desk->editor()->isAncestorOf(QApplication::focusWidget()),
             QApplication::focusWidget()->metaObject()->className());
    QCOMPARE(reason.reason, Qt::OtherFocusReason);
}

void TestDeskView::ctrlJGivesTheChatTheKeyboard()
{
    const auto desk = openDesk();
    QVERIFY(QTest::qWaitForWindowActive(desk.get()));
    const auto press = [&] {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : desk.get(), Qt::Key_J, Qt::ControlModifier);
    };
    QVERIFY(desk->state().chatOpen());
    press();
    QVERIFY(!desk->state().chatOpen());
    // Opened again from the keyboard, the chat's message field has the keyboard.
    press();
    QVERIFY(desk->state().chatOpen());
    auto *chat = desk->findChild<ChatView *>();
    QVERIFY(chat && chat->isVisible());
    // The cast gives both sides the type QWidget *, which QCOMPARE needs. The wait allows for a
    // focus that arrives after the chat is shown.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(chat->composer()->field()));
    // Live, so the desk closes with no subscription still on its way.
    const auto live = [&] {
        // Searches the labels of the whole desk on each try, so it does not matter which of them
        // carries the word.
        const QList<QLabel *> labels = desk->findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(),
                           [](const QLabel *label) { return label->isVisible() && label->text() == u"Live"; });
    };
    QTRY_VERIFY(live());
}

QTEST_MAIN(TestDeskView)
#include "tst_desk_view.moc"
