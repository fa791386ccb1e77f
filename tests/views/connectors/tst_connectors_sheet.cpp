/*
 * Drives the connector widgets much as a user would, against a test server, and compares what they
 * show with the rows in its project_connectors table. The server, two users, a project, the
 * account and the theme are made once and shared; init() empties the table between tests. A
 * typical test inserts rows, builds a ProjectModel for chosen roles with modelAs(), shows a sheet
 * over it with sheetFor(), and waits with the QTRY macros until the reply reaches the widgets.
 * Tests that show a sheet over the model's own connectors stop the model at their end.
 */
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/connectors/add_connector.h"
#include "views/connectors/connected_row.h"
#include "views/connectors/connector_controls.h"
#include "views/connectors/connector_forms.h"
#include "views/connectors/connectors_sheet.h"
#include "views/connectors/tight_label.h"
#include "views/connectors/tool_tile.h"
#include "views/controls/push_button.h"
#include "views/forms/text_input.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/menu_items.h"
#include "../../support/server_fixture.h"
#include "../../support/url_sink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>

using TestSupport::await;

namespace {

const QString password = QStringLiteral("a long enough password");
const QString unreachable = QStringLiteral("Outside services can't be reached from the local server.");

// Keeps the order in which the sheet lists its rows, so a comparison with the result checks order
// as well as content. No rows give an empty list.
QStringList names(const QList<ConnectedRow *> &rows)
{
    QStringList result;
    for (const ConnectedRow *row : rows)
        result.append(row->connector().name);
    return result;
}

// Searches by type and object name at any depth and skips hidden matches. isVisibleTo() asks
// whether the widget would show if parent were shown, so the lookup also works while parent itself
// is off screen. The null result carries meaning: tests use it to assert that a button or label
// isn't offered.
template<typename T>
T *named(QWidget *parent, const QString &name)
{
    const QList<T *> found = parent->findChildren<T *>(name);
    for (T *widget : found) {
        if (widget->isVisibleTo(parent))
            return widget;
    }
    return nullptr;
}

} // namespace

class TestConnectorsSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void panelsByRole_data();
    void panelsByRole();
    void loadingThenRows();
    void longRowsKeepToTheSheet();
    void tokenAddEndsOnTheHonestNotice();
    void anotherMembersConnectionKeepsTheOpenForm();
    void rowControls_data();
    void rowControls();
    void rowActions();
    void removal();
    void addWithoutSignInClosesIntoTheChat();
    void toolTile();
    void footerLinkTakesTheTextColour();
    void grabs();

private:
    std::unique_ptr<ProjectModel> modelAs(const QList<Member> &members);
    std::unique_ptr<ConnectorsSheet> sheetFor(ProjectModel &model, ProjectConnectors &connectors,
                                              std::function<void()> openChat = {});

    // Members are destroyed in reverse order, so m_desktop outlives m_theme, which is given its
    // address, and the server outlives the account that was loaded from it.
    QTemporaryDir m_folder;
    DesktopAppearance m_desktop;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Account> m_account;
    // Receives the addresses the program would otherwise hand to the browser, so a test can assert
    // that no page was opened.
    TestSupport::UrlSink m_urls;
    // Ids as the server handed them out: the signed-in user, a second member and the project.
    // Inserted rows and members lists must use these to match the model built in modelAs().
    QString m_pm, m_other, m_project;
};

// The order is fixed: the users must exist before the project and the sign-in, and the sign-in
// must be done before the account loads. If the server isn't running, the QVERIFY ends this
// function and Qt Test skips the test functions.
void TestConnectorsSheet::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_pm = m_server->createUser(QStringLiteral("pm@example.com"), password);
    m_other = m_server->createUser(QStringLiteral("other@example.com"), password);
    m_project = m_server->createProject(m_pm, QStringLiteral("Shop"));
    m_server->addProjectMember(m_project, m_other, {QStringLiteral("designer")});
    // Has to come before the first Backend::db() below, so that the sign-in and what follows it go
    // to the test server.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    await(Backend::db().auth().signIn(QStringLiteral("pm@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
    await(m_account->load());
    // setPath() doesn't affect QSettings objects that already exist, so it is called before the
    // theme is made and before tests open settings of their own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_theme = std::make_unique<Theme>(&m_desktop);
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
}

// The handlers hold the address of m_urls, which dies with this object, so they are taken out
// while it still exists.
void TestConnectorsSheet::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// Runs before each test function and again before each of its data rows. All tests share one
// server and one project, so a row left over from one test would appear in the next one's sheet.
void TestConnectorsSheet::init()
{
    m_server->exec(QStringLiteral("DELETE FROM project_connectors"));
    m_urls.opened.clear();
}

void TestConnectorsSheet::cleanup()
{
    // The reloads a test's last change started end before the next test, or the program.
    QTest::qWait(200);
}

// Builds the project in memory instead of loading it, so a test can give the signed-in user the
// roles it needs. The list changes just the client's view: the membership stored on the server
// stays as initTestCase() made it. The model's user is m_pm in each case, even when members
// doesn't contain that id.
std::unique_ptr<ProjectModel> TestConnectorsSheet::modelAs(const QList<Member> &members)
{
    Project project;
    project.id = m_project;
    project.name = QStringLiteral("Shop");
    project.slug = QStringLiteral("shop");
    project.members = members;
    return std::make_unique<ProjectModel>(Backend::db(),
                                          project, m_pm, QStringLiteral("PM"), QStringLiteral("Pat Manager"));
}

// The sheet works on the caller's model and connectors, so both must outlive it. Tests get this by
// declaring the sheet after them, since locals are destroyed in reverse order. Without an openChat
// the sheet receives an empty function.
std::unique_ptr<ConnectorsSheet> TestConnectorsSheet::sheetFor(ProjectModel &model, ProjectConnectors &connectors,
                                                               std::function<void()> openChat)
{
    auto sheet = std::make_unique<ConnectorsSheet>(m_theme->styles(), model, connectors, *m_account, std::move(openChat));
    sheet->resize(ConnectorsSheet::sheetWidth, 700);
    sheet->show();
    return sheet;
}

// The signed-in user is m_pm throughout. A pm gets both panels and a product owner just the
// personal one. A stakeholder whose third field is true gets just the team panel, so that flag
// grants the team's tools without granting personal ones.
void TestConnectorsSheet::panelsByRole_data()
{
    QTest::addColumn<QList<Member>>("members");
    QTest::addColumn<bool>("teamPanel");
    QTest::addColumn<bool>("personalPanel");
    QTest::addRow("pm") << QList<Member>{Member{m_pm, {Role::pm}, false}} << true << true;
    QTest::addRow("product owner") << QList<Member>{Member{m_pm, {Role::po}, false}} << false << true;
    QTest::addRow("stakeholder-only admin") << QList<Member>{Member{m_pm, {Role::stakeholder}, true}} << true << false;
    // The list holds a pm with the flag set, but it is the other user. Neither panel may appear,
    // so this row fails if the sheet looks at somebody's roles instead of the signed-in user's.
    QTest::addRow("not a member") << QList<Member>{Member{m_other, {Role::pm}, true}} << false << false;
}

void TestConnectorsSheet::panelsByRole()
{
    QFETCH(QList<Member>, members);
    QFETCH(bool, teamPanel);
    QFETCH(bool, personalPanel);
    const std::unique_ptr<ProjectModel> model = modelAs(members);
    // A model other than the project's own is shown but never started.
    ProjectConnectors idle(Backend::db(), m_project);
    const auto sheet = sheetFor(*model, idle);
    QCOMPARE(sheet->teamPanel() != nullptr, teamPanel);
    QCOMPARE(sheet->personalPanel() != nullptr, personalPanel);
    // Who manages the team's tools, 20 in from the sheet's sides.
    auto *managers = named<QLabel>(sheet.get(), "managers");
    QCOMPARE(managers != nullptr, !teamPanel);
    // The label's position is read next, and a layout has settled its children once the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    if (managers) {
        // Moves the label's text area from the label's own coordinates into the sheet's, so that
        // both margins are measured from the sheet's sides.
        const QRect text = managers->contentsRect().translated(managers->mapTo(sheet.get(), QPoint(0, 0)));
        QCOMPARE(text.left(), 20);
        // QRect::right() is the last column inside the rectangle, hence the extra 1. In a sheet
        // 400 wide, text ending at column 379 leaves 400 - 1 - 379 = 20.
        QCOMPARE(sheet->width() - 1 - text.right(), 20);
    }
    QVERIFY(!idle.isLive());
    // Gives the event loop time to deliver a reply, so that a load started by mistake would
    // replace the loading note before the checks below.
    QTest::qWait(50);
    QCOMPARE(sheet->teamNote().value_or(QString()), "Loading\u2026");
    QVERIFY(sheet->teamRows().isEmpty());
    if (sheet->teamPanel())
        QCOMPARE(sheet->teamPanel()->shownRows().size(), 5);
    if (sheet->personalPanel())
        QCOMPARE(sheet->personalPanel()->shownRows(), QList<QStringList>{{"figma-edit"}});
}

void TestConnectorsSheet::loadingThenRows()
{
    // Three rows that differ in owner_id: none for the team's connection, the other user for one
    // personal connection, the signed-in user for the last. The sheet should list the first under
    // the team and the last under personal, and show "Their Figma" in neither list.
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"project_id", m_project}, {"provider", "linear"}, {"name", "Linear"}, {"auth", "oauth"},
                                      {"status", "connected"}, {"created_by", m_other}},
                          QJsonObject{{"project_id", m_project}, {"provider", "figma-edit"}, {"name", "Their Figma"},
                                      {"auth", "none"}, {"status", "pending"}, {"owner_id", m_other}},
                          QJsonObject{{"project_id", m_project}, {"provider", "figma-edit"}, {"name", "My Figma"},
                                      {"auth", "none"}, {"status", "pending"}, {"owner_id", m_pm}}});
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::po}, false}});
    const auto sheet = sheetFor(*model, model->connectors());
    // Checked before the test waits for anything, while the list is still on its way. value_or()
    // turns a missing note into an empty string, so the comparison fails with a readable message
    // instead of reading an empty optional.
    QCOMPARE(sheet->teamNote().value_or(QString()), "Loading\u2026");
    // Nothing in this test starts the connectors, unlike the idle ones in panelsByRole(), which
    // must stay as they are.
    QVERIFY(model->connectors().isLive());
    QTRY_COMPARE(names(sheet->teamRows()), QStringList{"Linear"});
    QCOMPARE(sheet->teamNote(), std::nullopt);
    QCOMPARE(names(sheet->personalRows()), QStringList{"My Figma"});
    // Not a manager: no actions on the team's row, all of them on the user's own.
    QVERIFY(!named<QToolButton>(sheet->teamRows().first(), "remove"));
    QVERIFY(named<QToolButton>(sheet->personalRows().first(), "remove"));
    // The card in the add panel follows the list too: a pending row of the user's own changes the
    // title of the card for the same provider.
    QCOMPARE(named<QWidget>(sheet->personalPanel(), "figma-edit")->findChild<TightLabel *>()->title(),
             "Added above: sign in to finish");
    model->stop();
}

void TestConnectorsSheet::longRowsKeepToTheSheet()
{
    // An unreachable team row carries a long state sentence and, for a manager, its
    // buttons: the row cuts its texts instead of widening the sheet past its edge.
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"project_id", m_project}, {"provider", "atlassian"},
                                      {"name", "Jira & Confluence with a rather long name for the team"},
                                      {"auth", "oauth"}, {"status", "unreachable"},
                                      {"error", "Outside services can't be reached from the local server."},
                                      {"created_by", m_other}}});
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
    const auto sheet = sheetFor(*model, model->connectors());
    QTRY_COMPARE(sheet->teamRows().size(), 1);
    auto *scroll = sheet->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // The row is laid out after it arrives, so the width may take another pass of the event loop
    // to settle. Content no wider than the viewport also means that nothing needs sideways
    // scrolling.
    QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    QWidget *row = sheet->teamRows().first();
    // The point at x = width lies just past the row's last column, so equality with the viewport's
    // width still means the row ends exactly at the edge.
    QVERIFY(row->mapTo(scroll->viewport(), QPoint(row->width(), 0)).x() <= scroll->viewport()->width());
    model->stop();
}

// Follows an add that the server accepts but can't complete, because it doesn't reach outside
// services. The connection is stored and gets its row, yet the form stays open with an error note,
// the chat isn't opened and the sheet stays visible.
void TestConnectorsSheet::tokenAddEndsOnTheHonestNotice()
{
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
    bool chatOpened = false;
    const auto sheet = sheetFor(*model, model->connectors(), [&] { chatOpened = true; });
    // This note means the list has loaded and is empty. Waiting for it keeps the first load from
    // arriving in the middle of the steps below.
    QTRY_COMPARE(sheet->teamNote().value_or(QString()), "Nothing connected for the team yet.");
    AddConnector *panel = sheet->teamPanel();
    named<PushButton>(named<QWidget>(panel, "figma"), "main")->click();
    QCOMPARE(panel->form().value_or(QString()), "figma");
    auto *form = named<ConnectorForm>(panel, "form");
    QVERIFY(form);
    auto *token = form->findChild<TextInput *>();
    QCOMPARE(token->echoMode(), QLineEdit::Password);
    // The open form takes the keyboard: what is typed next goes into its first field.
    QTRY_VERIFY(token->hasFocus());
    QTest::keyClicks(token, "figd_typed-token");
    QVERIFY(form->buttons()->primary()->isEnabled());
    form->buttons()->primary()->click();

    QTRY_COMPARE(panel->note().value_or(QString()), unreachable);
    QVERIFY(panel->noteIsError());
    QCOMPARE(panel->form().value_or(QString()), "figma");
    QVERIFY(!panel->busy());
    QVERIFY(!chatOpened);
    QVERIFY(sheet->isVisible());
    QCOMPARE(names(sheet->teamRows()), QStringList{"Figma"});
    ConnectedRow *row = sheet->teamRows().first();
    QCOMPARE(named<TightLabel>(row, "state")->title(), unreachable);
    // A token connection isn't repaired by a sign-in, so its failing row must not offer one.
    QVERIFY(!named<PushButton>(row, "signIn"));
    // The typed token is still only in its field, and in no setting.
    QSettings settings;
    for (const QString &key : settings.allKeys())
        QVERIFY(!settings.value(key).toString().contains("figd_typed-token"));
    model->stop();
}

// A change made by somebody else reloads the list while a form is half filled in. The test records
// the field, its focus, its text and the scroll position before the change, and expects the same
// ones after it.
void TestConnectorsSheet::anotherMembersConnectionKeepsTheOpenForm()
{
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
    const auto sheet = sheetFor(*model, model->connectors());
    // A low sheet makes the content taller than the viewport. Without something to scroll, the
    // position compared later would be 0 whatever happened.
    sheet->resize(ConnectorsSheet::sheetWidth, 480);
    sheet->activateWindow();
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // depend on this.
    QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
    QTRY_COMPARE(sheet->teamNote().value_or(QString()), "Nothing connected for the team yet.");
    AddConnector *panel = sheet->teamPanel();
    auto *scroll = sheet->findChild<QScrollArea *>();
    PushButton *open = named<PushButton>(named<QWidget>(panel, "figma"), "main");
    scroll->ensureWidgetVisible(open);
    QTest::mouseClick(open, Qt::LeftButton);
    // A QPointer turns null when its widget is deleted. If the reload rebuilt the form, the check
    // after it would fail cleanly instead of touching a dead field.
    QPointer<TextInput> token = named<ConnectorForm>(panel, "form")->findChild<TextInput *>();
    QVERIFY(token);
    // The form opens near the top; scroll down to its field, so a jump back to the top would show.
    scroll->verticalScrollBar()->setValue(token->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
    QTest::mouseClick(token, Qt::LeftButton);
    QTRY_VERIFY(token->hasFocus());
    // Keys go to whatever has the focus, not to the field directly, so a focus lost to another
    // widget shows up as missing text.
    QTest::keyClicks(QApplication::focusWidget(), "figd_half");
    const int scrolled = scroll->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // Another member connects Linear: its row and card follow, the form stays as it was.
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"project_id", m_project}, {"provider", "linear"}, {"name", "Linear"},
                                      {"auth", "oauth"}, {"status", "connected"}, {"created_by", m_other}}});
    QTRY_COMPARE(names(sheet->teamRows()), QStringList{"Linear"});
    QTRY_COMPARE(named<QWidget>(panel, "linear")->findChild<TightLabel *>()->title(), "Connected");
    // Leaves time for delayed deletions, layouts and focus changes set off by the reload, which
    // could otherwise land after the checks.
    QTest::qWait(50);
    QVERIFY(token && token->isVisible());
    QVERIFY(token->hasFocus());
    QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
    // Typing goes on in the field; a space presses no other card's button.
    QTest::keyClicks(QApplication::focusWidget(), " rest");
    QCOMPARE(token->text(), "figd_half rest");
    QCOMPARE(panel->form().value_or(QString()), "figma");
    QVERIFY(m_urls.opened.isEmpty());
    QVERIFY(!panel->busy());
    model->stop();
}

void TestConnectorsSheet::rowControls_data()
{
    // Each << copies the connector into its data row, so the same object can be changed step by
    // step for later rows without altering earlier ones.
    QTest::addColumn<Connector>("c");
    QTest::addColumn<bool>("manage");
    QTest::addColumn<QString>("signIn");      // empty: the menu instead
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("disabled");

    Connector oauth;
    oauth.id = "c1";
    oauth.provider = "linear";
    oauth.name = "Linear";
    oauth.auth = "oauth";
    oauth.status = "connected";
    oauth.syncStatus = "syncing";
    // No syncedAt yet, so the first entry offers the initial import instead of "Sync now". It is
    // disabled because that import is already running, and there is no background entry to switch.
    QTest::addRow("never synced, syncing") << oauth << true << "" << QStringList{"Bring in what's there", "Check the connection"}
                                           << QStringList{"Bring in what's there"};
    oauth.syncedAt = "2026-03-05T09:00:00+00:00";
    oauth.syncStatus = "queued";
    oauth.syncEnabled = false;
    // A queued sync, unlike a running one, leaves "Sync now" enabled. The background entry names
    // what it would do, so with syncing off it offers to keep in sync.
    QTest::addRow("synced, sync off, queued")
        << oauth << true << "" << QStringList{"Sync now", "Keep in sync in the background", "Check the connection"} << QStringList();
    oauth.syncEnabled = true;
    QTest::addRow("synced, sync on") << oauth << true << ""
                                     << QStringList{"Sync now", "Stop syncing in the background", "Check the connection"}
                                     << QStringList();
    Connector app = oauth;
    app.provider = "github";
    app.auth = "app";
    // Copied from a connector that has synced, yet the app kind offers no sync entries.
    QTest::addRow("app") << app << true << "" << QStringList{"Check the connection"} << QStringList();
    app.error = "No webhook";
    // The status is still "connected" here: the error alone replaces the menu with the button.
    QTest::addRow("app with error: install") << app << true << "Install" << QStringList() << QStringList();
    Connector pending = oauth;
    pending.status = "pending";
    QTest::addRow("oauth pending: sign in") << pending << true << "Sign in" << QStringList() << QStringList();
    Connector token = oauth;
    token.auth = "token";
    token.status = "unreachable";
    QTest::addRow("token, failing") << token << true << "" << QStringList{"Check the connection"} << QStringList();
    // The same connector got a sign-in button two rows up. Without the right to manage, the row
    // offers nothing at all, whatever its state.
    QTest::addRow("not managed") << pending << false << "" << QStringList() << QStringList();
}

// Builds a row on its own, without a sheet, so that each state can be set directly. A managed row
// has either the action button or the menu, and the remove button beside it in both cases; an
// unmanaged one has none of the three.
void TestConnectorsSheet::rowControls()
{
    QFETCH(Connector, c);
    QFETCH(bool, manage);
    QFETCH(QString, signIn);
    QFETCH(QStringList, items);
    QFETCH(QStringList, disabled);
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
    const ConnectorStyle style = ConnectorStyle::build(m_theme->styles());
    ConnectedRow row(style, c, manage, model->connectors(), *model, *m_account, QStringLiteral("/p//shop"));
    row.show();
    auto *button = named<PushButton>(&row, "signIn");
    QCOMPARE(button ? button->text() : QString(), signIn);
    // Its arrow leads the label.
    if (button)
        QVERIFY(!button->icon().isNull());
    auto *more = named<QToolButton>(&row, "more");
    QCOMPARE(more != nullptr, manage && signIn.isEmpty());
    QCOMPARE(named<QToolButton>(&row, "remove") != nullptr, manage);
    // Data rows without a menu have empty items and disabled columns, so there is nothing left to
    // compare.
    if (!more)
        return;
    QCOMPARE(more->accessibleName(), "More for " + c.name);
    QCOMPARE(TestSupport::menuTexts(more->menu()), items);
    QStringList off;
    for (const QAction *action : more->menu()->actions()) {
        if (!action->isEnabled())
            off.append(action->text());
    }
    QCOMPARE(off, disabled);
}

void TestConnectorsSheet::rowActions()
{
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"project_id", m_project}, {"provider", "linear"}, {"name", "Linear"}, {"auth", "oauth"},
                                      {"status", "unreachable"}, {"error", unreachable}}});
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
    const auto sheet = sheetFor(*model, model->connectors());
    QTRY_COMPARE(sheet->teamRows().size(), 1);
    ConnectedRow *row = sheet->teamRows().first();
    // Awaiting the action itself, instead of clicking its button, means the note is final when it
    // is compared.
    await(row->reconnect());
    QCOMPARE(row->note().value_or(QString()), "Couldn't start the sign-in: Signing in to outside tools isn't possible on the local server.");
    QVERIFY(row->noteIsError());
    await(row->check());
    // The note of the check replaces the one left by the sign-in, and joins the connector's name
    // with the error the server reported.
    QCOMPARE(row->note().value_or(QString()), "Linear isn't working: " + unreachable);
    QVERIFY(row->noteIsError());
    QVERIFY(m_urls.opened.isEmpty());
    model->stop();
}

void TestConnectorsSheet::removal()
{
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"project_id", m_project}, {"provider", "notion"}, {"name", "Notion"}, {"auth", "oauth"},
                                      {"status", "connected"}}});
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
    const auto sheet = sheetFor(*model, model->connectors());
    QTRY_COMPARE(sheet->teamRows().size(), 1);
    ConnectedRow *row = sheet->teamRows().first();
    // The first click merely asks. The row is deleted by the confirming button, which appears a
    // little later, and named() skips it while it is hidden.
    named<QToolButton>(row, "remove")->click();
    QTRY_VERIFY(row->isConfirming());
    QTRY_VERIFY(named<PushButton>(row, "confirmRemove"));
    named<PushButton>(row, "confirmRemove")->click();
    // After the confirming click the test looks at the sheet and no longer at row, because the
    // row's widget goes with its connection.
    QTRY_COMPARE(sheet->teamNote().value_or(QString()), "Nothing connected for the team yet.");
    QVERIFY(sheet->teamRows().isEmpty());
    model->stop();
}

void TestConnectorsSheet::addWithoutSignInClosesIntoTheChat()
{
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
    int chatOpened = 0;
    const auto sheet = sheetFor(*model, model->connectors(), [&] { ++chatOpened; });
    // The first load has to be in before the trigger and the click, so that the new connection is
    // the one change the sheet sees.
    QTRY_VERIFY(model->connectors().list());
    // The server records the personal one as waiting: a finished connection.
    m_server->exec(QStringLiteral("CREATE TRIGGER pending AFTER INSERT ON project_connectors BEGIN "
                                  "UPDATE project_connectors SET status = 'pending' WHERE id = NEW.id; END"));
    // Drops the trigger even when a failed check returns early. Left behind, it would turn the
    // "connected" rows that later tests insert into pending ones, since init() deletes rows but
    // not triggers.
    const auto dropTrigger = qScopeGuard([this] { m_server->exec(QStringLiteral("DROP TRIGGER pending")); });
    named<PushButton>(named<QWidget>(sheet->personalPanel(), "figma-edit"), "main")->click();
    QTRY_COMPARE(chatOpened, 1);
    QVERIFY(!sheet->isVisible());
    model->stop();
}

void TestConnectorsSheet::toolTile()
{
    ToolTile known(QStringLiteral("github"), 32);
    ToolTile unknown(QStringLiteral("nothing"), 40);
    QVERIFY(known.hasMark());
    QVERIFY(!unknown.hasMark());
    QCOMPARE(unknown.size(), QSize(40, 40));
    for (const QString brand : {"atlassian", "jira", "confluence", "azuredevops", "linear", "notion", "sentry", "github",
                                "gitlab", "figma", "mcp"})
        QVERIFY2(ToolTile(brand, 32).hasMark(), qPrintable(brand));
    // White in either appearance, the border inside the edge.
    const QImage image = known.grab().toImage();
    // rgb() carries the alpha in its top byte, and the mask removes it so that just red, green and
    // blue are compared. Column 16 is the middle of the 32 wide tile and row 2 lies inside its
    // border.
    QCOMPARE(image.pixelColor(16, 2).rgb() & 0xFFFFFF, 0xFFFFFFu);
}

void TestConnectorsSheet::footerLinkTakesTheTextColour()
{
    const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::po}, false}});
    ProjectConnectors idle(Backend::db(), m_project);
    const auto sheet = sheetFor(*model, idle);
    auto *footer = named<QLabel>(sheet.get(), "footer");
    QVERIFY(footer);
    // Parses the label's HTML again to reach the format of each piece of text, which QLabel
    // doesn't expose.
    QTextDocument document;
    document.setHtml(footer->text());
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextCharFormat format = part.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            links.append(part.fragment().text());
            QCOMPARE(format.foreground().color(), footer->palette().color(QPalette::WindowText));
            QVERIFY(format.fontUnderline());
        }
    }
    // Also guards the loop: had it met no link, its colour and underline checks would have passed
    // without running.
    QCOMPARE(links, QStringList{"All connector guides"});
}

// Renders the sheet in both themes, once for a manager and once for a designer. With the
// environment variable naming an existing folder the pictures are saved there; without it the test
// still checks the row counts and the width. It is the last slot, so the dark theme it leaves in
// the shared m_theme reaches no later test.
void TestConnectorsSheet::grabs()
{
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"project_id", m_project}, {"provider", "github"}, {"name", "GitHub"}, {"auth", "app"},
                                      {"status", "connected"}, {"settings", QJsonObject{{"account", "acme"}}}, {"created_by", m_other}},
                          QJsonObject{{"project_id", m_project}, {"provider", "atlassian"}, {"name", "Jira & Confluence"},
                                      {"auth", "oauth"}, {"status", "unreachable"}, {"error", unreachable}},
                          QJsonObject{{"project_id", m_project}, {"provider", "figma-edit"}, {"name", "My Figma"},
                                      {"auth", "none"}, {"status", "pending"}, {"owner_id", m_pm}}});
    const QString folder = qEnvironmentVariable("VANTOLY_GRABS");
    for (const QString theme : {"light", "dark"}) {
        m_theme->setSetting(theme);
        const std::unique_ptr<ProjectModel> model = modelAs({Member{m_pm, {Role::pm}, false}});
        const auto sheet = sheetFor(*model, model->connectors());
        // Two rather than three: the figma-edit row has an owner and belongs to the personal list.
        QTRY_COMPARE(sheet->teamRows().size(), 2);
        sheet->teamPanel()->openForm(QStringLiteral("gitlab"));
        sheet->resize(ConnectorsSheet::sheetWidth, 780);
        QTest::qWait(50);
        const QImage image = sheet->grab().toImage();
        QCOMPARE(image.width(), ConnectorsSheet::sheetWidth);
        if (!folder.isEmpty())
            image.save(QDir(folder).filePath("connectors-" + theme + ".png"));
        // Stopped before the second model for the same project is made, so one live list at a time
        // talks to the server.
        model->stop();
        // A member who doesn't manage the team's connections reads who does.
        const std::unique_ptr<ProjectModel> reader = modelAs({Member{m_pm, {Role::designer}, false}});
        const auto readers = sheetFor(*reader, reader->connectors());
        QTRY_COMPARE(readers->teamRows().size(), 2);
        readers->resize(ConnectorsSheet::sheetWidth, 780);
        QTest::qWait(50);
        if (!folder.isEmpty())
            readers->grab().save(QDir(folder).filePath("connectors-reader-" + theme + ".png"));
        reader->stop();
    }
}

QTEST_MAIN(TestConnectorsSheet)
#include "tst_connectors_sheet.moc"
