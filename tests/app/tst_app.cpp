#include "app/ask_window.h"
#include "app/frameless_frame.h"
#include "app/main_window.h"
#include "desktop/projects/desk_projects.h"
#include "desktop/projects/project_card.h"
#include "desktop/projects/projects_page.h"
#include "views/new_project/start_composer.h"
#include "app/root_view.h"
#include "app/single_instance.h"
#include "app/tray.h"
#include "app/vantoly_app.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "desktop/desk_project.h"
#include "core/overview/inbox.h"
#include "desktop/palette.h"
#include "desktop/desk_state.h"
#include "../support/coro_wait.h"
#include "../support/unnamed_controls.h"
#include "local_server.h"
#include "core/session/session.h"
#include "platform/hosted/client.h"
#include "platform/hosted/realtime_channel.h"
#include "platform/hosted/session_storage.h"
#include "views/controls/push_button.h"
#include "views/forms/text_input.h"
#include "views/signin/sign_in_view.h"
#include "views/theme/styles.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"
#include "views/controls/link_button.h"
#include "views/welcome/welcome_account_group.h"
#include "views/welcome/welcome_view.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString password = QStringLiteral("lime and ink 7");

//! The id of the project whose desk \a screen is, or empty.
QString deskProjectId(const QWidget *screen)
{
    const auto *desk = qobject_cast<const DeskProject *>(screen);
    return desk ? desk->model().project().id : QString();
}

QStringList draftNames(const Inbox &inbox)
{
    QStringList names;
    for (const Inbox::Draft &draft : inbox.drafts())
        names.append(draft.name);
    return names;
}

//! Writes a markdown document with one draft version, as \a client's user.
void writeDraft(Hosted::Client &client, const QString &projectId, const QString &fileId, const QString &name)
{
    const QJsonObject file{{"project_id", projectId}, {"id", fileId}, {"name", name}, {"type", "file"},
                           {"kind", "markdown"}, {"doc_role", "doc"}, {"feeds", QJsonArray()}};
    const QJsonObject version{{"project_id", projectId}, {"file_id", fileId}, {"v", 1}, {"status", "draft"},
                              {"content", "First draft."}, {"note", "Drafted."}, {"author", "Vantoly"}};
    TestSupport::await(client.execute(Hosted::Query("files").insert(file)));
    TestSupport::await(client.execute(Hosted::Query("file_versions").insert(version)));
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void signInMapsNoMediaLibrary();
    void rootViewFollowsThePhase();
    void rootViewWelcomesUsersWithoutAWorkspace();
    void theNextUserIsNotHeldInTheWelcomeFlow();
    void composerOpensTheBriefWithTheAgentsDraft();
    void askCommandAndLinks();
    void inboxFollowsTheAccount();
    void linksFromArguments_data();
    void linksFromArguments();
    void laterLaunchesHandTheirLinksOver();
    void askWindowPlacement();
    void trayPanelPosition_data();
    void trayPanelPosition();
    void resizeEdges_data();
    void resizeEdges();
    void restartReturnsToTheSamePlace_data();
    void restartReturnsToTheSamePlace();
    void screensNameEveryControlAndToggle_data();
    void screensNameEveryControlAndToggle();
    void returnPressesAFocusedToolButton();

private:
    QTemporaryDir m_dir;
    Server::LocalServer m_server;
    QString m_ann, m_cat;
    QString m_shop, m_blog;
    Styles m_styles = Styles::build(Appearance::light);
    DesktopAppearance m_desktop;
    std::unique_ptr<Theme> m_theme;
};

void TestApp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/settings"));
    m_theme = std::make_unique<Theme>(&m_desktop);
    m_server.start(m_dir.path(), 0);
    m_ann = m_server.createUser("ann@acme.test", password, {"Ann Archer", "Ann", "AA", "lime", "Product owner"});
    m_cat = m_server.createUser("cat@nowhere.test", password, {"Cat Cole", {}, "CC", "sky", "Designer"});
    const QString acme = m_server.createWorkspace("Acme", {{m_ann, "admin"}});
    m_shop = m_server.createProject(acme, "Shop", "SH");
    m_blog = m_server.createProject(acme, "Blog", "BL");
    m_server.addProjectMember(m_shop, m_ann, {"po"}, true);
    m_server.addProjectMember(m_blog, m_ann, {"po"}, true);
    Backend::configureForTesting(m_server.url(), QString::fromLatin1(m_server.anonKey()),
                                 QUrl("https://vantoly.test"));
}

void TestApp::init()
{
    // Each test starts where a first start would, not where the last test left.
    QSettings settings;
    settings.remove(QStringLiteral("lastPlace"));
    settings.remove(QStringLiteral("window"));
}

// The start shows the sign-in screen without the libraries of previews, sound and video:
// the media module brings them in when one is first opened. First, before another case
// opens anything.
void TestApp::signInMapsNoMediaLibrary()
{
    Hosted::Client client(m_server.url(), QString::fromLatin1(m_server.anonKey()),
                          std::make_unique<Hosted::MemoryStorage>());
    Session session(client);
    Account &account = session.account();
    Router router;
    RootView root(session, router, *m_theme, nullptr);
    root.resize(1320, 860);
    root.show();
    account.watch();
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    // Multimedia is left out here only because this test's own server decodes sound.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt6Widgets"));
    for (const char *library : {"libQt6WebEngine", "libQt6Pdf", "libQt6Quick", "libQt6Qml", "vantoly-media"})
        QVERIFY2(!mapped.contains(library), library);

    // The application itself needs none of them to load.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(VANTOLY_APP_PROGRAM)});
    QVERIFY(ldd.waitForFinished(30000));
    const QByteArray needed = ldd.readAllStandardOutput();
    QVERIFY2(needed.contains("libQt6Widgets"), needed.constData());
    for (const char *library : {"libQt6WebEngine", "libQt6Pdf", "libQt6Multimedia", "libQt6Quick", "libQt6Qml"})
        QVERIFY2(!needed.contains(library), library);
}

void TestApp::rootViewFollowsThePhase()
{
    Hosted::Client client(m_server.url(), QString::fromLatin1(m_server.anonKey()),
                          std::make_unique<Hosted::MemoryStorage>());
    Session session(client);
    Account &account = session.account();
    Router router;
    RootView root(session, router, *m_theme, nullptr);
    root.resize(1320, 860);
    root.show();

    // Starting: the mark alone, and no sheet even with a token waiting.
    router.open(QUrl("vantoly://join/tok-1"));
    QCOMPARE(root.screen(), RootView::Screen::mark);
    QVERIFY(!root.joinSheet());

    account.watch();
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
    QVERIFY(qobject_cast<SignInView *>(root.current()));
    QVERIFY(!root.joinSheet());

    // A project link that arrives while signed out waits for the projects.
    QStringList targetPath;
    connect(&router, &Router::targetChanged, this, [&](const std::optional<Router::Target> &target) {
        if (target)
            targetPath = target->path;
    });
    router.open(QUrl("https://elsewhere.test/p/acme/shop/Docs"));
    auto *signIn = static_cast<SignInView *>(root.current());
    QTest::keyClicks(signIn->emailField(), "ann@acme.test");
    QTest::keyClicks(signIn->passwordField(), password);
    QTest::keyClick(signIn->passwordField(), Qt::Key_Return);
    QTRY_VERIFY(account.loaded());
    QCOMPARE(router.project()->id, m_shop);
    QCOMPARE(targetPath, QStringList({"Docs"}));
    QCOMPARE(root.screen(), RootView::Screen::projectDesk);
    QCOMPARE(deskProjectId(root.current()), m_shop);
    // The desk takes the target when its project has loaded.
    QTRY_VERIFY(!router.target());

    // The join sheet shows once signed in; dismissing it clears the token.
    QVERIFY(root.joinSheet());
    root.joinSheet()->reject();
    QCOMPARE(router.join(), std::nullopt);
    QVERIFY(!root.joinSheet());

    // A newer row of the same project keeps the desk; another project replaces it.
    QWidget *desk = root.current();
    Project renamed = *router.project();
    renamed.name = "Shop (renamed)";
    router.setProject(renamed);
    QCOMPARE(root.current(), desk);
    router.open(QUrl("vantoly://p/acme/blog"));
    QCOMPARE(router.project()->id, m_blog);
    QVERIFY(root.current() != desk);
    QCOMPARE(deskProjectId(root.current()), m_blog);

    router.setWelcoming(true);
    QCOMPARE(root.screen(), RootView::Screen::welcome);
    router.setWelcoming(false);
    QCOMPARE(root.screen(), RootView::Screen::projectDesk);

    // A palette command that leaves the project closes the desk the palette belongs to.
    auto *deskView = qobject_cast<DeskProject *>(root.current());
    deskView->state().setPalette(true);
    QVERIFY(deskView->palette());
    QTest::keyClicks(deskView->palette()->field(), "All projects");
    QTest::keyClick(deskView->palette()->field(), Qt::Key_Return);
    QCOMPARE(root.screen(), RootView::Screen::projectsHome);
    QTest::qWait(0);
    // The projects home shows a card for each of the workspace's projects; one opens with a click.
    auto *home = qobject_cast<DeskProjects *>(root.current());
    QVERIFY(home);
    QTRY_VERIFY(home->page());
    const QList<ProjectCard *> cards = home->page()->cards();
    QCOMPARE(cards.size(), account.projects().size());
    const auto blog = std::find_if(cards.cbegin(), cards.cend(), [](const ProjectCard *card) {
        return card->project().name == QLatin1String("Blog");
    });
    QVERIFY(blog != cards.cend());
    (*blog)->click();
    QCOMPARE(deskProjectId(root.current()), m_blog);

    // Signing out closes the project; the next sign-in starts at the projects home.
    TestSupport::await(client.auth().signOut());
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
    QCOMPARE(router.project(), std::nullopt);
    auto *again = static_cast<SignInView *>(root.current());
    QCOMPARE(again->emailField()->text(), QString());
    TestSupport::await(account.signIn("ann@acme.test", password));
    QTRY_COMPARE(root.screen(), RootView::Screen::projectsHome);
    TestSupport::await(client.auth().signOut());
    QTRY_COMPARE(account.phase(), Account::Phase::signedOut);
}

void TestApp::rootViewWelcomesUsersWithoutAWorkspace()
{
    Hosted::Client client(m_server.url(), QString::fromLatin1(m_server.anonKey()),
                          std::make_unique<Hosted::MemoryStorage>());
    Session session(client);
    Account &account = session.account();
    Router router;
    RootView root(session, router, *m_theme, nullptr);
    account.watch();
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);

    QList<RootView::Screen> screens;
    connect(&account, &Account::phaseChanged, this, [&] { screens.append(root.screen()); });
    TestSupport::await(account.signIn("cat@nowhere.test", password));
    // Until the account is loaded the missing membership does not count.
    QTRY_VERIFY(account.loaded());
    QCOMPARE(screens, QList<RootView::Screen>({RootView::Screen::projectsHome}));
    QCOMPARE(root.screen(), RootView::Screen::welcome);
    // One flow while the reason for it changes from the missing membership to the hold.
    QPointer<QWidget> flow = qobject_cast<WelcomeView *>(root.current());
    QVERIFY(flow);
    router.setWelcoming(true);
    m_server.createWorkspace("Cats", {{m_cat, "admin"}});
    TestSupport::await(account.load());
    QCOMPARE(root.current(), flow.data());
    router.setWelcoming(false);
    QCOMPARE(root.screen(), RootView::Screen::projectsHome);
    QTRY_VERIFY(!flow);
    TestSupport::await(client.auth().signOut());
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
}

void TestApp::theNextUserIsNotHeldInTheWelcomeFlow()
{
    m_server.createUser("dan@nowhere.test", password, {"Dan Dale", {}, "DD", "sky", "Developer"});
    // The shared client: the creation request uses its session.
    Hosted::Client &client = Backend::db();
    Session session(client);
    Account &account = session.account();
    Router router;
    RootView root(session, router, *m_theme, nullptr);
    root.resize(1320, 860);
    root.show();
    account.watch();
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
    const auto signIn = [&](const QString &email) {
        auto *view = qobject_cast<SignInView *>(root.current());
        QVERIFY(view);
        QTest::keyClicks(view->emailField(), email);
        QTest::keyClicks(view->passwordField(), password);
        QTest::keyClick(view->passwordField(), Qt::Key_Return);
    };

    // A new user names a workspace; the flow holds on through its invite step.
    signIn("dan@nowhere.test");
    QTRY_COMPARE(root.screen(), RootView::Screen::welcome);
    auto *welcome = qobject_cast<WelcomeView *>(root.current());
    QTRY_COMPARE(welcome->step(), WelcomeStep::create);
    QTest::keyClicks(welcome->nameField(), "Dan's place");
    QTest::mouseClick(welcome->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(welcome->step(), WelcomeStep::invite);
    QVERIFY(router.welcoming());

    // "Not you?": a member of another workspace lands on their projects home.
    QTest::mouseClick(welcome->accountGroup()->notYou(), Qt::LeftButton);
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
    signIn("ann@acme.test");
    QTRY_VERIFY(account.loaded() && account.meId() == m_ann);
    QCOMPARE(root.screen(), RootView::Screen::projectsHome);
    TestSupport::await(client.auth().signOut());
    QTRY_COMPARE(account.phase(), Account::Phase::signedOut);
}

void TestApp::composerOpensTheBriefWithTheAgentsDraft()
{
    // The agent answers on this server's own site.
    Backend::configureForTesting(m_server.url(), QString::fromLatin1(m_server.anonKey()), m_server.url());
    const auto restore = qScopeGuard([this] {
        Backend::configureForTesting(m_server.url(), QString::fromLatin1(m_server.anonKey()), QUrl("https://vantoly.test"));
    });
    const QString dee = m_server.createUser("dee@acme.test", password, {"Dee Dale", "Dee", "DD", "lime", "Founder"});
    m_server.createWorkspace("Dale & Co", {{dee, "admin"}});
    // The shared client: the creation request and the desk's store use its session.
    Session session;
    Account &account = session.account();
    Router router;
    RootView root(session, router, *m_theme, nullptr);
    root.resize(1320, 860);
    root.show();
    account.watch();
    QTRY_COMPARE(root.screen(), RootView::Screen::signIn);
    TestSupport::await(account.signIn("dee@acme.test", password));

    // A workspace without projects: the home offers the composer.
    QTRY_COMPARE(root.screen(), RootView::Screen::projectsHome);
    auto *home = qobject_cast<DeskProjects *>(root.current());
    QTRY_VERIFY(home->page() && home->page()->composer());
    StartComposer *composer = home->page()->composer();
    const QString prompt = "A booking app for dog groomers";
    composer->promptField()->setPlainText(prompt);
    QTest::keyClick(composer->promptField(), Qt::Key_Return);

    // The desk replaces the home, lands on the brief with the chat open, and the agent's
    // draft of the brief arrives with the user's words in it.
    QTRY_COMPARE_WITH_TIMEOUT(root.screen(), RootView::Screen::projectDesk, 10000);
    auto *desk = qobject_cast<DeskProject *>(root.current());
    QVERIFY(desk);
    QCOMPARE(desk->model().project().name, QStringLiteral("Booking app"));
    QTRY_COMPARE(desk->state().active(), ProjectPick::file(QStringLiteral("brief")));
    QVERIFY(desk->state().chatOpen());
    const auto drafted = [desk, &prompt] {
        for (const Version &version : desk->model().versions().value(QStringLiteral("brief"))) {
            if (version.author == QLatin1String("Vantoly") && version.content.contains(prompt))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drafted(), 10000);
    TestSupport::await(Backend::db().auth().signOut());
    QTRY_COMPARE(account.phase(), Account::Phase::signedOut);
}

void TestApp::askCommandAndLinks()
{
    VantolyApp app;
    app.start({QUrl("vantoly://ask")});
    MainWindow *main = app.mainWindow();
    QVERIFY(main);
    QCOMPARE(main->size(), QSize(1320, 860));
    QCOMPARE(main->minimumSize(), QSize(900, 600));
    QVERIFY(main->windowFlags().testFlag(Qt::FramelessWindowHint));

    // Signed out: the command is shown disabled and an ask link opens nothing.
    QTRY_COMPARE(app.account().phase(), Account::Phase::signedOut);
    QCOMPARE(app.askAction()->text(), "Ask Vantoly…");
    QVERIFY(!app.askAction()->isEnabled());
    QCOMPARE(app.router().asks(), 1);
    QVERIFY(!app.askWindow());

    TestSupport::await(app.account().signIn("ann@acme.test", password));
    QTRY_VERIFY(app.askAction()->isEnabled());
    // Signing in later does not answer the earlier request.
    QVERIFY(!app.askWindow());

    app.open({QUrl("vantoly://ask")});
    QVERIFY(app.askWindow());
    QVERIFY(app.askWindow()->isVisible());
    QCOMPARE(app.askWindow()->width(), 560);
    app.askWindow()->close();
    app.askAction()->trigger();
    QVERIFY(app.askWindow()->isVisible());
    // Its keys reach it from the main window, with no tray or menu bar in sight.
    app.askWindow()->close();
    QTRY_VERIFY(!app.askWindow() || !app.askWindow()->isVisible());
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(app.askWindow() && app.askWindow()->isVisible());

    // Closing the main window ends its watch; opening it again starts another.
    main->close();
    QTRY_VERIFY(!app.mainWindow());
    app.open({QUrl("vantoly://join/tok-2")});
    QVERIFY(app.mainWindow());
    QTRY_VERIFY(app.mainWindow()->rootView()->joinSheet());

    TestSupport::await(Backend::db().auth().signOut());
    QTRY_VERIFY(!app.askAction()->isEnabled());
}

void TestApp::inboxFollowsTheAccount()
{
    VantolyApp app;
    app.start({});
    Inbox &inbox = app.mac().inbox();
    QTRY_COMPARE(app.account().phase(), Account::Phase::signedOut);
    QVERIFY(!inbox.channel());

    // Signed in, the inbox hears of the versions written in the user's projects.
    TestSupport::await(app.account().signIn("ann@acme.test", password));
    QTRY_VERIFY(inbox.channel());
    QCOMPARE(inbox.channel()->name(), "mac:inbox:" + m_ann);
    QTRY_COMPARE(inbox.channel()->status(), Hosted::RealtimeChannel::Status::Subscribed);
    writeDraft(Backend::db(), m_shop, "plan", "Plan.md");
    QTRY_COMPARE(draftNames(inbox), QStringList({"Plan.md"}));

    // A project the user joins lists its drafts as soon as the project list has it.
    const QString zine = m_server.createProject(QString(), "Zine", "ZI");
    m_server.addProjectMember(zine, m_cat, {"po"}, true);
    Hosted::Client cat(m_server.url(), QString::fromLatin1(m_server.anonKey()), std::make_unique<Hosted::MemoryStorage>());
    TestSupport::await(cat.auth().signIn("cat@nowhere.test", password));
    writeDraft(cat, zine, "issue", "Issue 1.md");
    m_server.addProjectMember(zine, m_ann, {"po"});
    TestSupport::await(app.account().load());
    QTRY_COMPARE(draftNames(inbox), QStringList({"Plan.md", "Issue 1.md"}));

    // Another user signing in gets an inbox of their own.
    TestSupport::await(Backend::db().auth().signIn("cat@nowhere.test", password));
    QTRY_COMPARE(app.account().meId(), m_cat);
    QCOMPARE(inbox.channel()->name(), "mac:inbox:" + m_cat);
    QTRY_COMPARE(draftNames(inbox), QStringList({"Issue 1.md"}));

    TestSupport::await(Backend::db().auth().signOut());
    QTRY_COMPARE(app.account().phase(), Account::Phase::signedOut);
    QCOMPARE(inbox.drafts(), QList<Inbox::Draft>());
    QVERIFY(!inbox.channel());
    QTRY_VERIFY(Backend::db().realtime().channels().isEmpty());
}

void TestApp::linksFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<QUrl>>("links");

    QTest::newRow("none") << QStringList() << QList<QUrl>();
    QTest::newRow("scheme and site links") << QStringList({"vantoly://ask", "https://vantoly.test/join/abc"})
                                           << QList<QUrl>({QUrl("vantoly://ask"), QUrl("https://vantoly.test/join/abc")});
    QTest::newRow("words and options are not links") << QStringList({"--verbose", "hello", "vantoly://p/a/b"})
                                                     << QList<QUrl>({QUrl("vantoly://p/a/b")});
}

void TestApp::linksFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<QUrl>, links);
    QCOMPARE(VantolyApp::linksFrom(arguments), links);
}

void TestApp::laterLaunchesHandTheirLinksOver()
{
    const QString name = QDir(m_dir.path()).filePath("instance.socket");
    SingleInstance first(name);
    QVERIFY(!first.forward({"vantoly://ask"}, 200));
    QVERIFY(first.listen());

    QSignalSpy received(&first, &SingleInstance::received);
    SingleInstance second(name);
    QVERIFY(second.forward({"vantoly://ask", "https://vantoly.test/p/acme/shop"}));
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), QStringList({"vantoly://ask", "https://vantoly.test/p/acme/shop"}));

    // A launch without links only asks for the window.
    QVERIFY(second.forward({}));
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(1).at(0).toStringList(), QStringList());
}

void TestApp::askWindowPlacement()
{
    QCOMPARE(AskWindow::defaultPosition(QRectF(0, 25, 1440, 875), 560, 0.22), QPointF(440, 217.5));
}

void TestApp::trayPanelPosition_data()
{
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QPoint>("position");

    // A 1920 × 1080 screen with a 30-pixel bar at the top; a 360 × 440 panel, 6 apart.
    QTest::newRow("top bar: under the icon") << QRect(1700, 4, 22, 22) << QPoint(1531, 32);
    QTest::newRow("bottom bar: over it") << QRect(900, 1050, 22, 22) << QPoint(731, 604);
    QTest::newRow("kept on the screen") << QRect(1900, 4, 20, 22) << QPoint(1560, 32);
}

void TestApp::trayPanelPosition()
{
    QFETCH(QRect, icon);
    QFETCH(QPoint, position);
    QCOMPARE(Tray::panelPosition(icon, QSize(360, 440), QRect(0, 30, 1920, 1050), 6), position);
}

void TestApp::resizeEdges_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Qt::Edges>("edges");

    QTest::newRow("inside") << QPoint(500, 400) << Qt::Edges();
    QTest::newRow("left") << QPoint(2, 400) << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("bottom right") << QPoint(998, 798) << (Qt::RightEdge | Qt::BottomEdge);
    QTest::newRow("top") << QPoint(500, 0) << Qt::Edges(Qt::TopEdge);
    QTest::newRow("outside") << QPoint(1200, 400) << Qt::Edges();
}

void TestApp::resizeEdges()
{
    QFETCH(QPoint, point);
    QFETCH(Qt::Edges, edges);
    QCOMPARE(FramelessFrame::edgesAt(QRect(0, 0, 1000, 800), point, 6), edges);
}

void TestApp::restartReturnsToTheSamePlace_data()
{
    QTest::addColumn<QRect>("place");
    QTest::newRow("inside the screen") << QRect(120, 90, 1100, 700);
    // Frameless: no room is kept above it for a title bar.
    QTest::newRow("at the screen's top") << QRect(0, 0, 1100, 700);
}

void TestApp::restartReturnsToTheSamePlace()
{
    QFETCH(QRect, place);
    {
        VantolyApp app;
        app.start({});
        QTRY_COMPARE(app.account().phase(), Account::Phase::signedOut);
        TestSupport::await(app.account().signIn("ann@acme.test", password));
        QTRY_VERIFY(app.account().loaded());
        RootView *root = app.mainWindow()->rootView();
        QCOMPARE(root->screen(), RootView::Screen::projectsHome);
        app.mainWindow()->setGeometry(place);
        app.router().open(QUrl("vantoly://p/acme/shop"));
        QTRY_COMPARE(deskProjectId(root->current()), m_shop);
        auto *desk = qobject_cast<DeskProject *>(root->current());
        QTRY_VERIFY(desk->model().loaded());
        desk->state().show(QStringLiteral("sprints"));
        desk->state().show(QStringLiteral("coding"));
        desk->state().setActive(ProjectPick::view(QStringLiteral("sprints")));
    }

    // The next start: the same window place, project, tabs and active tab, with no click.
    VantolyApp app;
    app.start({});
    QTRY_VERIFY(app.account().loaded());
    QCOMPARE(app.mainWindow()->geometry(), place);
    RootView *root = app.mainWindow()->rootView();
    QTRY_COMPARE(deskProjectId(root->current()), m_shop);
    auto *desk = qobject_cast<DeskProject *>(root->current());
    QTRY_VERIFY(desk->model().loaded());
    QTRY_COMPARE(desk->state().active(), ProjectPick::view(QStringLiteral("sprints")));
    QVERIFY(desk->state().tabs().contains(ProjectPick::view(QStringLiteral("coding"))));

    // Leaving for the projects home is remembered too.
    app.router().setProject(std::nullopt);
    QCOMPARE(root->screen(), RootView::Screen::projectsHome);
    TestSupport::await(Backend::db().auth().signOut());
    QTRY_COMPARE(app.account().phase(), Account::Phase::signedOut);
    QCOMPARE(QSettings().value("lastPlace/" + m_ann + "/project"), QVariant());
}

void TestApp::screensNameEveryControlAndToggle_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"sign-in", "projects home", "desk", "backlog", "coding", "ask"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void TestApp::screensNameEveryControlAndToggle()
{
    QFETCH(QString, screen);
    VantolyApp app;
    app.start({});
    QTRY_COMPARE(app.account().phase(), Account::Phase::signedOut);
    const auto signOut = qScopeGuard([] { TestSupport::await(Backend::db().auth().signOut()); });
    QWidget *window = app.mainWindow();
    RootView *root = app.mainWindow()->rootView();
    if (screen != QLatin1String("sign-in")) {
        TestSupport::await(app.account().signIn("ann@acme.test", password));
        QTRY_VERIFY(app.account().loaded());
        QTRY_COMPARE(root->screen(), RootView::Screen::projectsHome);
    }
    if (screen == QLatin1String("desk")) {
        app.router().open(QUrl("vantoly://p/acme/shop/Docs"));
        QTRY_COMPARE(deskProjectId(root->current()), m_shop);
        QTRY_VERIFY(qobject_cast<DeskProject *>(root->current())->model().loaded());
    } else if (screen == QLatin1String("backlog") || screen == QLatin1String("coding")) {
        // Views with toggles: the backlog's status filters, the coding setup's switch.
        app.router().open(QUrl("vantoly://p/acme/shop"));
        QTRY_COMPARE(deskProjectId(root->current()), m_shop);
        auto *desk = qobject_cast<DeskProject *>(root->current());
        QTRY_VERIFY(desk->model().loaded());
        desk->state().show(screen);
        desk->state().setActive(ProjectPick::view(screen));
    } else if (screen == QLatin1String("ask")) {
        app.open({QUrl("vantoly://ask")});
        window = app.askWindow();
        QVERIFY(window);
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(100); // what the screen builds from its first loads
    const QStringList unnamed = TestSupport::unnamedControls(window);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    const QStringList stateless = TestSupport::statelessToggles(window);
    QVERIFY2(stateless.isEmpty(), qPrintable(stateless.join(QLatin1Char('\n'))));
}

void TestApp::returnPressesAFocusedToolButton()
{
    // Qt's tool buttons (the coding page's segments, a sprint's chevron, a connector's menu)
    // take Return and Enter as Space, in the app: never the dialog's, nor nothing.
    VantolyApp app;
    QDialog dialog;
    auto *row = new QHBoxLayout(&dialog);
    auto *mine = new QToolButton;
    mine->setText(QStringLiteral("Mine"));
    mine->setCheckable(true);
    row->addWidget(mine);
    row->addWidget(new QToolButton);
    QSignalSpy clicked(mine, &QAbstractButton::clicked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    mine->setFocus(Qt::TabFocusReason);
    QTest::keyClick(mine, Qt::Key_Return);
    QTRY_COMPARE(clicked.size(), 1);
    QVERIFY(mine->isChecked());
    QTest::keyClick(mine, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(clicked.size(), 2);
    QVERIFY(!mine->isChecked());
    // With a modifier, Return is someone else's.
    QTest::keyClick(mine, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!mine->isDown()); // a press shows at once; its click follows
    QCOMPARE(clicked.size(), 2);
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
