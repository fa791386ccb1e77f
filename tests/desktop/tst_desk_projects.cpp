// The projects home against the local server with the demo seed, driven as a user:
// the workspace, the filter and the search, the page's arrangement at given widths,
// the context menus, opening projects and the sheets.

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/overview/overview.h"
#include "desktop/account_menu.h"
#include "desktop/projects/desk_projects.h"
#include "desktop/projects/project_card.h"
#include "desktop/projects/projects_blocks.h"
#include "desktop/projects/projects_page.h"
#include "desktop/projects/workspace_row.h"
#include "platform/hosted/client.h"
#include "platform/hosted/session_storage.h"
#include "views/controls/load_failed.h"
#include "views/controls/push_button.h"
#include "views/new_project/new_workspace_form.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include "../support/coro_wait.h"
#include "../support/cut_buttons.h"
#include "../support/focus_marks.h"
#include "../support/menu_items.h"
#include "../support/server_fixture.h"
#include "../support/test_session.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <tuple>

using TestSupport::await;
using TestSupport::menuTexts;
using Filter = DeskProjects::Filter;
using HomeSheet = DeskProjects::Sheet;

// Runs the projects home inside one process against one seeded local server, which the whole run
// shares. The setup signs in once and loads one overview. After that, tests of static text and
// filter functions need only their data tables, while tests of the screen each build a new home
// over the shared account, router and theme. Qt Test runs the slots in the order the class
// declares them, so a row changed on the server stays changed for later slots unless the test puts
// it back. Screen tests act through clicks and keys, then read the result from the page's
// accessors, the router or the stored settings.
Q_DECLARE_METATYPE(QList<Role>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Keeps the order of the buttons, so a comparison with a literal list checks the arrangement as
// well as the labels.
QStringList texts(const QList<QAbstractButton *> &buttons)
{
    QStringList result;
    for (const QAbstractButton *button : buttons)
        result.append(button->text());
    return result;
}

// In page order, so callers check the sorting of the cards along with which of them are shown.
QStringList names(const QList<ProjectCard *> &cards)
{
    QStringList result;
    for (const ProjectCard *card : cards)
        result.append(card->project().name);
    return result;
}

// The first card with exactly this name, or null if the page shows none. Callers that use the
// result at once rely on the demo seed having that project in the selected workspace.
ProjectCard *card(ProjectsPage *page, const QString &name)
{
    for (ProjectCard *card : page->cards()) {
        if (card->project().name == name)
            return card;
    }
    return nullptr;
}

} // namespace

class TestDeskProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void filters_data();
    void filters();
    void search_data();
    void search();
    void searchFollowsTheLanguage_data();
    void searchFollowsTheLanguage();
    void summary_data();
    void summary();
    void greeting_data();
    void greeting();
    void workspaceRowCounts();
    void cardShowsItsSummary_data();
    void cardShowsItsSummary();
    void cardStatusFollowsItsCounts();
    void cardFacesFollowThePeople();
    void hoverLooks();
    void listPutsDividersBetweenRows();
    void homeShowsTheSelectedWorkspace();
    void widths_data();
    void widths();
    void pickingAWorkspaceResetsTheFilterAndKeepsTheSearch();
    void menusAndButtonsFollowTheWorkspaceRole();
    void needsAndCardsOpenTheirProject();
    void everyTabStopShowsTheKeyboard();
    void tabFollowsTheScreen();
    void sheetsAreKeyedByTheirId();
    void aLongDraftNoteLeavesTheHomeWhole_data();
    void aLongDraftNoteLeavesTheHomeWhole();
    void aNeedTitleTakesTwoLinesAtMost();
    void aFailedFirstLoadOffersToTryAgain();
    void aLoadThatFailsAtSignInOffersToTryAgain();
    void grabs();

private:
    std::unique_ptr<DeskProjects> makeHome(Account &account, Overview &overview);

    // Holds the settings of the run, so that the stored workspace choice starts out absent. The
    // folder is removed with the test object.
    QTemporaryDir m_settings;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    // Declared before the theme, which is given its address: members are destroyed in reverse
    // order, so the theme goes first.
    DesktopAppearance m_desktop;
    std::unique_ptr<Theme> m_theme;
    // Signed in once, in initTestCase(), and reused by the tests. A test that needs another user
    // or a different load builds its own Account or Overview.
    std::unique_ptr<Account> m_account;
    // Loaded once and not refreshed when a test changes rows on the server. Tests that change what
    // the overview should show load a local one, and one of them uses the old name kept here to
    // restore a file.
    std::unique_ptr<Overview> m_overview;
    // One router for the homes of all the tests, which is why init() has to empty it.
    Router m_router;
    // Sign-in of the demo member who is no admin, picked out while seeding and used by the test of
    // menus and roles.
    QString m_designerEmail, m_designerPassword;
};

// The order matters: the settings path comes before any QSettings is used, the server before the
// backend is pointed at it, and the backend before the account is built on its client. The
// overview comes last because it loads from a signed-in account with its projects present.
void TestDeskProjects::initTestCase()
{
    // setPath() affects only QSettings objects created after the call, so it has to be the first
    // step.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    m_theme = std::make_unique<Theme>(&m_desktop);
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    QString email, password;
    for (const auto &[address, secret] : m_server->seedDemo()) {
        // Matched by the start of the address, so the test doesn't depend on the domain the seed
        // uses. The password goes with it, through a pair that std::tie unpacks into the two
        // variables.
        if (address.startsWith(QLatin1String("maya@")))
            std::tie(email, password) = std::pair(address, secret);
        if (address.startsWith(QLatin1String("theo@")))
            std::tie(m_designerEmail, m_designerPassword) = std::pair(address, secret);
    }
    // Without this, a seed that lacks the user would show up later as a puzzling sign-in failure
    // with an empty address.
    QVERIFY(!email.isEmpty());
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    m_account = std::make_unique<Account>(Backend::db());
    // Watching starts before the sign-in, so the account is already following the session when it
    // changes. Its projects arrive through the event loop afterwards, hence the retrying check on
    // loaded() instead of a plain one.
    m_account->watch();
    await(m_account->signIn(email, password));
    QTRY_VERIFY(m_account->loaded());
    m_overview = std::make_unique<Overview>();
    await(m_overview->load(*m_account));
    QVERIFY(m_overview->loaded());
}

// Runs before every test function and again before every row of its data. It undoes what a home
// leaves behind: the workspace picked, and the project and target opened.
void TestDeskProjects::init()
{
    QSettings().remove(QStringLiteral("workspace"));
    m_router.setProject(std::nullopt);
    m_router.setTarget(std::nullopt);
}

// Makes a visible home at a width where the tests expect its usual arrangement. It doesn't wait
// for the window: tests that measure widgets or move the focus wait for exposure or activation
// themselves. The home gets references, so the account and overview passed in have to outlive it;
// callers declare them first.
std::unique_ptr<DeskProjects> TestDeskProjects::makeHome(Account &account, Overview &overview)
{
    auto home = std::make_unique<DeskProjects>(account, m_router, *m_theme, nullptr, overview);
    home->resize(1320, 860);
    home->show();
    return home;
}

// The second column lists every filter the roles pass. Filters left out of it are expected to
// fail, so a row states both halves.
void TestDeskProjects::filters_data()
{
    QTest::addColumn<QList<Role>>("roles");
    QTest::addColumn<QList<Filter>>("passes");
    // One project may pass several filters: a product owner who also develops counts under leading
    // and under building.
    QTest::newRow("po and developer") << QList<Role>{Role::po, Role::developer}
                                      << QList<Filter>{Filter::all, Filter::leading, Filter::building};
    QTest::newRow("stakeholder") << QList<Role>{Role::stakeholder} << QList<Filter>{Filter::all, Filter::following};
    // A stakeholder role counts as following only when it stands alone. With qa beside it the
    // project is under building and no longer under following.
    QTest::newRow("qa and stakeholder") << QList<Role>{Role::qa, Role::stakeholder}
                                        << QList<Filter>{Filter::all, Filter::building};
    QTest::newRow("pm") << QList<Role>{Role::pm} << QList<Filter>{Filter::all, Filter::leading};
    // A project where the user has no role at all is still reachable through a filter besides
    // "all": it counts as followed.
    QTest::newRow("no roles") << QList<Role>{} << QList<Filter>{Filter::all, Filter::following};
}

void TestDeskProjects::filters()
{
    QFETCH(QList<Role>, roles);
    QFETCH(QList<Filter>, passes);
    // Walks the filters the home itself offers, not the expected list, so a newly added filter is
    // tested against each row and must be listed where it passes.
    for (const Filter filter : DeskProjects::filters())
        QCOMPARE(DeskProjects::test(filter, roles), passes.contains(filter));
}

// Each row gives the raw query, what trimming leaves of it, and the names it finds.
void TestDeskProjects::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QStringList>("shown");
    // In the same order as the names search() tries, because the matches are compared as an
    // ordered list.
    const QStringList all{"Web portal", "New website", "Docs"};
    // Trimmed to "web", the query matches in any case and inside a word: "Web portal" at its
    // start, "New website" in the middle.
    QTest::newRow("spaces around") << " web\t " << "web" << QStringList{"Web portal", "New website"};
    QTest::newRow("spaces only") << "   " << "" << all;
    // Trimming takes spaces, tabs and no-break spaces off the ends but leaves a line break. The
    // query becomes "web" plus the break, which no name contains, so nothing is found.
    QTest::newRow("line break kept") << " web\n" << "web\n" << QStringList{};
    QTest::newRow("no-break space trimmed") << QStringLiteral("\u00a0docs") << "docs" << QStringList{"Docs"};
    // The word is in none of the three names. Only names are handed to the match, so a project's
    // description can't make it show.
    QTest::newRow("description words find nothing") << "storefront" << "storefront" << QStringList{};
}

// The match is given the untrimmed query on purpose: it has to trim by itself, as the search field
// keeps what was typed.
void TestDeskProjects::search()
{
    QFETCH(QString, query);
    QFETCH(QString, trimmed);
    QFETCH(QStringList, shown);
    QCOMPARE(DeskProjects::trimmedQuery(query), trimmed);
    QStringList matched;
    for (const QString &name : QStringList{"Web portal", "New website", "Docs"}) {
        if (DeskProjects::matches(name, query))
            matched.append(name);
    }
    QCOMPARE(matched, shown);
}

void TestDeskProjects::searchFollowsTheLanguage_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("Turkish dotless i") << QLocale::Turkish << "IRMAK" << QStringLiteral("\u0131rmak") << true;
    QTest::newRow("Turkish dotted capital I") << QLocale::Turkish << QStringLiteral("\u0130stanbul") << "istanbul"
                                              << true;
    QTest::newRow("English dotless i") << QLocale::English << "IRMAK" << QStringLiteral("\u0131rmak") << false;
    QTest::newRow("English any case") << QLocale::English << "Web Portal" << "PORTAL" << true;
}

void TestDeskProjects::searchFollowsTheLanguage()
{
    QFETCH(QLocale::Language, language);
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    // A default-constructed QLocale is a copy of the current default, taken before the next line
    // replaces it.
    const QLocale before;
    QLocale::setDefault(QLocale(language));
    // The default locale belongs to the whole process, and a failed QCOMPARE returns from the
    // function at once. The guard restores it on that path too, so later tests don't run in
    // Turkish.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    QCOMPARE(DeskProjects::matches(name, query), matches);
}

// The three numbers go to the sentence in this order: projects, things that need the user, new
// messages.
void TestDeskProjects::summary_data()
{
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("u");
    QTest::addColumn<QString>("sentence");
    // With no projects the other two counts are dropped, even though they are 3 and 4 here.
    QTest::newRow("none") << 0 << 3 << 4 << "You're not in any projects here yet.";
    QTest::newRow("one, nothing") << 1 << 0 << 0 << "You're in 1 project. Nothing needs you right now.";
    // Noun and verb follow each count separately: 1 gives "1 thing needs" and "1 new message",
    // while the 3 beside them still gives "projects".
    QTest::newRow("singulars") << 3 << 1 << 1 << "You're in 3 projects. 1 thing needs you, and Vantoly has 1 new message.";
    QTest::newRow("plurals") << 2 << 4 << 12 << "You're in 2 projects. 4 things need you, and Vantoly has 12 new messages.";
    // Zero things are worded as "Nothing needs you right now" and the messages are still added.
    // Zero messages, as in the row "one, nothing", leave that clause out.
    QTest::newRow("only messages") << 2 << 0 << 5
                                   << "You're in 2 projects. Nothing needs you right now, and Vantoly has 5 new messages.";
}

void TestDeskProjects::summary()
{
    QFETCH(int, p);
    QFETCH(int, n);
    QFETCH(int, u);
    QFETCH(QString, sentence);
    QCOMPARE(ProjectsPage::summary(p, n, u), sentence);
}

// Rows are named by clock time, but only the hour is passed. They sit on both sides of each
// change: 11 and 12 for the afternoon, 17 and 18 for the evening, and 0 for the morning that
// starts at midnight.
void TestDeskProjects::greeting_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("text");
    QTest::newRow("11:59") << 11 << true << "Good morning, Maya";
    QTest::newRow("12:00") << 12 << true << "Good afternoon, Maya";
    QTest::newRow("17:59") << 17 << true << "Good afternoon, Maya";
    QTest::newRow("18:00") << 18 << true << "Good evening, Maya";
    QTest::newRow("00:30") << 0 << true << "Good morning, Maya";
    // Without a profile the name and its comma are both left out.
    QTest::newRow("no profile") << 9 << false << "Good morning";
}

void TestDeskProjects::greeting()
{
    QFETCH(int, hour);
    QFETCH(bool, known);
    QFETCH(QString, text);
    Person maya;
    // A full name, to show that the greeting takes only its first word.
    maya.name = QStringLiteral("Maya Lindqvist");
    QCOMPARE(ProjectsPage::greeting(hour, known ? std::optional<Person>(maya) : std::nullopt), text);
}

// The two counts choose singular or plural independently, and zero takes the plural.
void TestDeskProjects::workspaceRowCounts()
{
    QCOMPARE(WorkspaceRow::countLine(1, 1), QStringLiteral("1 project · 1 person"));
    QCOMPARE(WorkspaceRow::countLine(0, 2), QStringLiteral("0 projects · 2 people"));
    QCOMPARE(WorkspaceRow::countLine(0, 0), QStringLiteral("0 projects · 0 people"));
}

// Both sprint columns are optional, since a project may have no sprint, or a sprint without a
// share done. The expected fill is optional as well: empty means that no bar is drawn and the
// strip of phases stands in its place.
void TestDeskProjects::cardShowsItsSummary_data()
{
    QTest::addColumn<std::optional<QString>>("sprint");
    QTest::addColumn<std::optional<int>>("pct");
    QTest::addColumn<int>("needs");
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<std::optional<int>>("fill");
    QTest::addColumn<QString>("needsText");
    QTest::addColumn<QString>("unreadText");
    QTest::newRow("phase strip") << std::optional<QString>() << std::optional<int>() << 1 << 12
                                 << "Design phase 3 of 6 · no sprint yet" << std::optional<int>() << "1 needs you" << "12";
    // A sprint with a share gets a bar filled to that share, and the headline repeats it with the
    // current phase. An unread count of 0 gives an empty text, not "0".
    QTest::newRow("sprint bar") << std::optional<QString>("Sprint 2") << std::optional<int>(38) << 3 << 0
                                << "Sprint 2 · 38% Design phase" << std::optional<int>(38) << "3 need you" << "";
    // The headline falls back to 0%, but the bar is not shown as an empty one: the fill stays
    // unset and the phase strip is drawn.
    QTest::newRow("sprint without share") << std::optional<QString>("Sprint 2") << std::optional<int>() << 0 << 0
                                          << "Sprint 2 · 0% Design phase" << std::optional<int>() << "" << "";
}

// Builds a card by hand, apart from any page, and takes it through its three states: no summary
// yet, a loaded summary, and a summary taken away again.
void TestDeskProjects::cardShowsItsSummary()
{
    using S = Overview::PhaseState;
    QFETCH(std::optional<QString>, sprint);
    QFETCH(std::optional<int>, pct);
    QFETCH(int, needs);
    QFETCH(int, unread);
    QFETCH(QString, headline);
    QFETCH(std::optional<int>, fill);
    QFETCH(QString, needsText);
    QFETCH(QString, unreadText);

    Project project;
    project.id = QStringLiteral("p");
    project.name = QStringLiteral("Six members");
    // Up to six real people, so the card can look up names and initials in the account.
    for (const QString &id : m_account->people().keys().mid(0, 6))
        project.members.append({id, {}, false});
    // The roles on the card are the signed-in user's own, so one member has to be that user. The
    // first entry is overwritten instead of adding another.
    project.members.first().personId = m_account->meId();
    project.members.first().roles = {Role::po, Role::developer};
    // An id the account doesn't know must not upset the card. With this one the project has more
    // members than the four faces expected below.
    project.members.append({QStringLiteral("someone unknown"), {}, false});

    const ProjectsStyles styles = ProjectsStyles::build(Appearance::light);
    const Styles &shared = m_theme->styles();
    ProjectCard card({styles, shared.tile, shared.avatar, nullptr}, *m_account, project);
    QVERIFY(card.showsPlaceholder());
    Overview::Card summary;
    // Two phases done, one current, three to come: the current one is third of six, which is where
    // "phase 3 of 6" in the headline comes from.
    for (const S state : {S::done, S::done, S::current, S::next, S::next, S::next})
        summary.phases.append({QStringLiteral("Phase"), state});
    // Index 2 is the current phase, the only one whose label the headline uses.
    summary.phases[2].label = QStringLiteral("Design");
    summary.sprint = sprint;
    summary.sprintPct = pct;
    summary.milestone = QStringLiteral("Beta · May 2");
    summary.unread = unread;
    // Stamped with the present moment so that the last line ends in "now", whenever the test is
    // run.
    summary.last = Activity{"a", "Ann", "wrote the brief", double(QDateTime::currentMSecsSinceEpoch()), std::nullopt};
    summary.loaded = true;
    // The count of needs is passed beside the summary, not inside it, which is why it can outlive
    // the summary further down.
    card.setSummary(summary, needs);

    QVERIFY(!card.showsPlaceholder());
    QCOMPARE(card.headline(), headline);
    QCOMPARE(card.sprintFill(), fill);
    // The strip is checked only in the rows without a bar. Done phases have the full brand colour,
    // the current one the same colour at 0.45, and those to come the neutral active colour.
    if (!fill) {
        const QColor brand = styles.colors[Color::Token::brandText];
        const QColor active = styles.colors[Color::Token::active];
        QCOMPARE(card.segments(), (QList<QColor>{brand, brand, Color::faded(brand, 0.45), active, active, active}));
    }
    QCOMPARE(card.milestone(), QStringLiteral("Next: Beta · May 2"));
    QCOMPARE(card.needsText(), needsText);
    QCOMPARE(card.unreadText(), unreadText);
    QCOMPARE(card.faces(), 4);
    QCOMPARE(card.roleChips(), (QStringList{"PO", "Dev"}));
    QCOMPARE(card.description(), QStringLiteral("No description yet."));
    QCOMPARE(card.lastLine(), QStringLiteral("Ann wrote the brief · now"));

    // Cleared overview: placeholders again, the needs marker stays.
    card.setSummary(std::nullopt, needs);
    // Taking the summary away empties what came from it, the unread count and the last line, so no
    // old figures stand beside the placeholders.
    QVERIFY(card.showsPlaceholder());
    QCOMPARE(card.unreadText(), QString());
    QCOMPARE(card.lastLine(), QString());
    QCOMPARE(card.needsText(), needsText);
}

// The card is first laid out with no needs and no messages, then given counts. Labels that had no
// text at the first layout must be given room when the text arrives.
void TestDeskProjects::cardStatusFollowsItsCounts()
{
    Project project;
    project.id = QStringLiteral("p");
    project.name = QStringLiteral("Counts");
    project.members = {{m_account->meId(), {Role::po}, false}};
    const ProjectsStyles styles = ProjectsStyles::build(Appearance::light);
    const Styles &shared = m_theme->styles();
    ProjectCard card({styles, shared.tile, shared.avatar, nullptr}, *m_account, project);
    Overview::Card summary;
    summary.loaded = true;
    card.setSummary(summary, 0);
    // heightForWidth() gives -1 for a widget whose height doesn't depend on its width. The 300 is
    // a height to fall back on in that case.
    card.resize(420, card.heightForWidth(420) > 0 ? card.heightForWidth(420) : 300);
    card.show();
    // The checks below read visibility and real sizes, which are settled only once the window is
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // As wide as its text and not cut by the widgets around it.
    const auto whole = [&card](const QString &text) {
        // Judges the first label with exactly this text. A text that no label carries counts as a
        // failure, through the return after the loop.
        for (const QLabel *label : card.findChildren<QLabel *>()) {
            if (label->text() != text)
                continue;
            // Starts from the card's area and cuts it down by each widget between the label and
            // the card, all in the card's coordinates. What remains is the part where the label
            // can be seen, since a child is clipped by its parents.
            QRect shown = card.rect();
            for (const QWidget *up = label->parentWidget(); up != &card; up = up->parentWidget())
                shown &= QRect(up->mapTo(&card, QPoint(0, 0)), up->size());
            const QRect placed(label->mapTo(&card, QPoint(0, 0)), label->size());
            // Two ways to lose text are covered: a label narrower than its size hint, and a label
            // of full width that sticks out of a widget around it.
            return label->isVisible() && label->width() >= label->sizeHint().width() && shown.contains(placed);
        }
        return false;
    };
    // Counts that come and grow after the card shows are read whole.
    for (const int needs : {1, 12, 1}) {
        // Gives 10, 120 and 10 messages beside 1, 12 and 1 needs, so both texts grow by a digit
        // and shrink again.
        summary.unread = needs * 10;
        card.setSummary(summary, needs);
        // A changed text only posts a request for a new layout. Handling the events here lets the
        // widths catch up before they are measured.
        QCoreApplication::processEvents();
        QVERIFY2(whole(card.needsText()), qPrintable(card.needsText()));
        QVERIFY2(whole(card.unreadText()), qPrintable(card.unreadText()));
    }
}

// Changes the user's initials on the server, reloads the account and expects an open home to
// follow without being built again.
void TestDeskProjects::cardFacesFollowThePeople()
{
    const auto home = makeHome(*m_account, *m_overview);
    ProjectsPage *page = home->page();
    const QString me = m_account->meId();
    const QString initials = m_account->people().value(me).initials;
    // A card that shows the user's own face.
    ProjectCard *shown = nullptr;
    for (ProjectCard *each : page->cards()) {
        if (each->faceInitials().contains(initials))
            shown = each;
    }
    QVERIFY(shown);
    // Copied before the reload, because the page may replace its cards then; the pointer found
    // above is not used after this.
    const QString projectId = shown->project().id;
    // Writes the row directly and then loads the account. Without the load the account, and so the
    // cards, would keep the old initials.
    const auto setInitials = [&](const QString &value) {
        m_server->exec(QStringLiteral("UPDATE profiles SET initials = ? WHERE id = ?"), {value, me});
        await(m_account->load());
    };
    setInitials(QStringLiteral("ZQ"));
    // Made after the home, so it runs first on the way out, and it runs when a check fails as
    // well. Later tests then find the seeded initials in both the server and the account.
    const auto restore = qScopeGuard([&] { setInitials(initials); });
    // Finds the card anew at each call, by project id, so that a card rebuilt in the meantime is
    // found and a missing one gives null.
    const auto cardNow = [&]() -> ProjectCard * {
        for (ProjectCard *each : page->cards()) {
            if (each->project().id == projectId)
                return each;
        }
        return nullptr;
    };
    QTRY_VERIFY(cardNow() && cardNow()->faceInitials().contains(QStringLiteral("ZQ")));
    // The new face must replace the old one, not join it. This holds only while no other member on
    // the card has the same initials.
    QVERIFY(!cardNow()->faceInitials().contains(initials));
}

// Checks the colours that the pointer brings out, on widgets built directly from the light styles.
// Enter and leave events are sent by hand, so the real pointer's position plays no part.
void TestDeskProjects::hoverLooks()
{
    const ProjectsStyles styles = ProjectsStyles::build(Appearance::light);
    const Tokens &c = styles.colors;
    const auto hover = [](QWidget *widget, bool in) {
        if (in) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            // sendEvent() returns after the widget has handled the event, so the colours can be
            // read straight away.
            QApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget, &leave);
        }
    };

    ProjectsBlocks::NewCard newCard(styles);
    QCOMPARE(newCard.ink(), c[Color::Token::muted]);
    QCOMPARE(newCard.outline(), c[Color::Token::lineStrong]);
    hover(&newCard, true);
    QCOMPARE(newCard.ink(), c[Color::Token::ink]);
    QCOMPARE(newCard.outline(), c[Color::Token::muted]);
    hover(&newCard, false);
    QCOMPARE(newCard.ink(), c[Color::Token::muted]);

    ProjectsBlocks::RowButton row(styles, {0});
    // At rest a row has a fully transparent fill, so only the alpha is compared and not the colour
    // behind it.
    QCOMPARE(row.fill().alpha(), 0);
    hover(&row, true);
    QCOMPARE(row.fill(), Color::faded(c[Color::Token::hover], 0.6));
    hover(&row, false);
    // The pointer has just left, so the fill found next comes from the press alone. A pressed row
    // looks the same as a hovered one.
    row.setDown(true);
    QCOMPARE(row.fill(), Color::faded(c[Color::Token::hover], 0.6));

    Workspace workspace;
    workspace.name = QStringLiteral("A workspace with a name far too long for the sidebar's width");
    WorkspaceRow selected(styles, m_theme->styles().tile, nullptr, workspace, true, 1, 1);
    WorkspaceRow other(styles, m_theme->styles().tile, nullptr, workspace, false, 1, 1);
    hover(&selected, true);
    hover(&other, true);
    // Selection wins over hovering: the selected row keeps its active colour under the pointer,
    // while the other row takes the hover colour and loses it again.
    QCOMPARE(selected.fill(), c[Color::Token::active]);
    QCOMPARE(other.fill(), c[Color::Token::hover]);
    hover(&other, false);
    QCOMPARE(other.fill().alpha(), 0);
}

// Dividers stand only between rows: three rows have two, one row has none, and an empty list has
// none either, where count - 1 would give -1. They must not be counted among the rows.
void TestDeskProjects::listPutsDividersBetweenRows()
{
    const ProjectsStyles styles = ProjectsStyles::build(Appearance::light);
    for (const int count : {0, 1, 3}) {
        QList<QWidget *> rows;
        for (int index = 0; index < count; ++index)
            rows.append(new QWidget);
        ProjectsBlocks::List list(styles, rows);
        QCOMPARE(list.dividers(), std::max(0, count - 1));
        QCOMPARE(list.rows().size(), count);
    }
}

// The home as it opens on the seeded data with no workspace stored. The expected names and counts
// are those of the demo seed, so a change to the seed has to be followed here.
void TestDeskProjects::homeShowsTheSelectedWorkspace()
{
    const auto home = makeHome(*m_account, *m_overview);
    ProjectsPage *page = home->page();
    QVERIFY(page);
    // Nothing stored: the first workspace, and nothing is written back.
    QCOMPARE(home->crumb(), QStringLiteral("Vantoly Demo"));
    // Falling back to the first workspace is not a choice by the user, so it must not be saved as
    // one.
    QVERIFY(!QSettings().contains(QStringLiteral("workspace")));
    const QList<WorkspaceRow *> rows = home->workspaceRows();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(0)->isSelected());
    QVERIFY(!rows.at(1)->isSelected());
    // The number of members comes from the account, so this line tests that the row passes on the
    // right counts; the next one tests the finished wording.
    QCOMPARE(rows.at(0)->count(), WorkspaceRow::countLine(2, m_account->memberCount(rows.at(0)->workspace())));
    QCOMPARE(rows.at(1)->count(), QStringLiteral("1 project · 2 people"));
    QCOMPARE(rows.at(0)->fill(), m_theme->styles().colors[Color::Token::active]);

    // Only the end is compared, because the words before it depend on the hour at which the test
    // runs.
    QVERIFY(page->greetingText().endsWith(QLatin1String(", Maya")));
    QVERIFY(page->summaryText().startsWith(QLatin1String("You're in 2 projects. ")));
    QCOMPARE(names(page->cards()), (QStringList{"Field Notes", "Vantoly Shop"}));
    ProjectCard *shop = card(page, QStringLiteral("Vantoly Shop"));
    // A project with a sprint has the bar and no phase segments. The other card shows the opposite
    // case, with six segments and no bar.
    QVERIFY(shop->sprintFill().has_value());
    QVERIFY(shop->segments().isEmpty());
    QCOMPARE(shop->unreadText(), QStringLiteral("2"));
    QCOMPARE(shop->roleChips(), QStringList{"PO"});
    ProjectCard *notes = card(page, QStringLiteral("Field Notes"));
    QVERIFY(!notes->sprintFill());
    QCOMPARE(notes->segments().size(), 6);
    QVERIFY(notes->headline().contains(QLatin1String("no sprint yet")));
    QVERIFY(page->newCard());
    QVERIFY(page->needsSection());
    // The page limits its lists: at most 5 needs and at most 9 lines of activity, however many the
    // overview holds.
    QVERIFY(page->needRows().size() <= 5);
    QVERIFY(!page->activityRows().isEmpty());
    QVERIFY(page->activityRows().size() <= 9);
    // Chip counts: Maya leads both projects.
    QCOMPARE(texts(page->chips()), (QStringList{"All 2", "Leading 2", "Building 0", "Following 0"}));
}

// The width is that of the page, not of the window. At 859 the sections are stacked and the cards
// have the full width for two columns. At 860 the page splits, leaving the cards room for one, and
// at 944 their part is wide enough for two again. So the column count doesn't simply grow with the
// width.
void TestDeskProjects::widths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<int>("columns");
    QTest::newRow("859") << 859 << false << 2;
    QTest::newRow("860") << 860 << true << 1;
    QTest::newRow("600") << 600 << false << 2;
    // Stacked, but too narrow for two cards side by side; at 600 two still fit.
    QTest::newRow("591") << 591 << false << 1;
    QTest::newRow("900") << 900 << true << 1;
    QTest::newRow("944") << 944 << true << 2;
}

void TestDeskProjects::widths()
{
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    QFETCH(int, columns);
    const auto home = makeHome(*m_account, *m_overview);
    ProjectsPage *page = home->page();
    QWidget *main = page->mainColumn();
    // Remembered from before the change of width and compared after it: a page that rebuilt its
    // cards would lose focus and hover while the window is being resized.
    ProjectCard *first = page->cards().first();
    home->setPageWidth(width);
    QCOMPARE(page->sideBySide(), sideBySide);
    QCOMPARE(page->gridColumns(), columns);
    // The same column and card widgets, only placed anew.
    QCOMPARE(page->mainColumn(), main);
    QCOMPARE(page->cards().first(), first);
}

// Filter and search work together, but only the filter belongs to a workspace. Picking another one
// sets it back to "all" and leaves the typed text alone.
void TestDeskProjects::pickingAWorkspaceResetsTheFilterAndKeepsTheSearch()
{
    const auto home = makeHome(*m_account, *m_overview);
    ProjectsPage *page = home->page();
    QTest::keyClicks(home->searchField(), QStringLiteral("  shop "));
    QCOMPARE(names(page->cards()), QStringList{"Vantoly Shop"});
    // The chips count without the search.
    QCOMPARE(texts(page->chips()).first(), QStringLiteral("All 2"));
    // The chips stand in the order of the Filter values, so the value serves as the index.
    page->chips().at(int(Filter::following))->click();
    QCOMPARE(home->filter(), Filter::following);
    // The user follows no project here, so the filter alone leaves nothing; the notice takes the
    // place of the cards and the card for a new project is hidden.
    QVERIFY(page->empty());
    QCOMPARE(page->empty()->text(), QStringLiteral("No projects match."));
    QVERIFY(!page->newCard()->isVisible());

    WorkspaceRow *studio = home->workspaceRows().at(1);
    // Copied before the click, since picking a workspace may rebuild the rows. For the same reason
    // the rows are asked for again below.
    const QString studioId = studio->workspace().id;
    QTest::mouseClick(studio, Qt::LeftButton);
    QCOMPARE(home->filter(), Filter::all);
    // The query is kept as typed, spaces included; only the matching trims it.
    QCOMPARE(home->query(), QStringLiteral("  shop "));
    QCOMPARE(QSettings().value(QStringLiteral("workspace")).toString(), studioId);
    QCOMPARE(home->crumb(), QStringLiteral("Side Studio"));
    QVERIFY(home->workspaceRows().at(1)->isSelected());
    // The search for "shop" is still in force and finds nothing in this workspace. Clearing the
    // field brings its only project back.
    QVERIFY(page->empty());
    home->searchField()->clear();
    QCOMPARE(names(page->cards()), QStringList{"Studio Site"});
    // The first 25 characters take in the count and the start of "Nothing", so the test doesn't
    // depend on whether new messages follow.
    QCOMPARE(page->summaryText().left(25), QStringLiteral("You're in 1 project. Noth"));
}

// Opens the same workspace as two users. The admin may invite, so both the menu and the header
// offer it. The other member gets a menu without it, and a "People" button in place of "Settings"
// and "Invite".
void TestDeskProjects::menusAndButtonsFollowTheWorkspaceRole()
{
    const auto home = makeHome(*m_account, *m_overview);
    const Workspace demo = home->workspaceRows().at(0)->workspace();
    // The home is the menu's parent, yet the pointer may own it too: it is declared after the home
    // and so deletes the menu first, and a deleted QObject takes itself off its parent's list.
    std::unique_ptr<QMenu> admin(home->workspaceMenu(demo, home.get()));
    QCOMPARE(menuTexts(admin.get()), (QStringList{"Workspace settings…", "Invite people…"}));
    QCOMPARE(texts(home->page()->headerButtons()), (QStringList{"Settings", "Invite", "New project"}));

    // A member who is no admin: the designer.
    Hosted::Client client(m_server->url(), m_server->key(), std::make_unique<Hosted::MemoryStorage>());
    Account designer(client);
    designer.watch();
    await(designer.signIn(m_designerEmail, m_designerPassword));
    QTRY_VERIFY(designer.loaded());
    // Left unloaded on purpose, to see the placeholders. It is declared before the home that
    // refers to it.
    Overview empty;
    const auto theirs = makeHome(designer, empty);
    std::unique_ptr<QMenu> member(theirs->workspaceMenu(demo, theirs.get()));
    QCOMPARE(menuTexts(member.get()), QStringList{"Workspace settings…"});
    const QList<QAbstractButton *> buttons = theirs->page()->headerButtons();
    QCOMPARE(texts(buttons), (QStringList{"People", "New project"}));
    QCOMPARE(qobject_cast<ProjectsBlocks::OutlineButton *>(buttons.first())->symbol(), QStringLiteral("person.2"));
    // Not loaded: placeholders stand in the cards, the summary and the activity.
    QVERIFY(theirs->page()->cards().first()->showsPlaceholder());
    QCOMPARE(theirs->page()->summaryText(), QString());
    QVERIFY(theirs->page()->activityPlaceholder());
    // "People" opens the same sheet as the settings, keyed by the workspace.
    buttons.first()->click();
    QCOMPARE(theirs->sheet()->id(), QStringLiteral("settings-") + demo.id);
    // The sheet is closed before the sign-out, while the account behind it is still signed in.
    theirs->setSheet(std::nullopt);
    await(client.auth().signOut());
}

void TestDeskProjects::everyTabStopShowsTheKeyboard()
{
    // Each control of the home the Tab key stops at looks different once the keyboard is
    // on it: the workspaces, the header's buttons, the needs, the filters, the cards.
    const auto home = makeHome(*m_account, *m_overview);
    // A widget shows the keyboard focus only in the active window, so the test can't start before
    // the window is active.
    QVERIFY(QTest::qWaitForWindowActive(home.get()));
    const QList<QWidget *> stops = TestSupport::tabStops(home.get());
    // An empty list of stops would pass the check below without testing anything.
    QVERIFY(stops.size() > 10);
    const QStringList unmarked = TestSupport::focusLooks(stops, Qt::TabFocusReason, false);
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(u'\n')));
}

// Writes down the expected ring of stops from the page's own widgets, walks it once in each
// direction with real key presses, and compares the two as text.
void TestDeskProjects::tabFollowsTheScreen()
{
    // Tab reads the home as laid out: the top bar, the workspaces and the link under them,
    // then the page from its header down, and round; Shift+Tab the other way.
    const auto home = makeHome(*m_account, *m_overview);
    QVERIFY(QTest::qWaitForWindowActive(home.get()));
    ProjectsPage *page = home->page();
    QList<QWidget *> expected{home->searchField(), home->findChild<AccountMenu *>()};
    for (WorkspaceRow *row : home->workspaceRows())
        expected.append(row);
    expected.append(home->createLink());
    for (const QList<QAbstractButton *> &buttons : {page->headerButtons(), page->needRows(), page->chips()}) {
        for (QAbstractButton *button : buttons)
            expected.append(button);
    }
    for (ProjectCard *card : page->cards())
        expected.append(card);
    expected.append(page->newCard());
    for (QAbstractButton *row : page->activityRows())
        expected.append(row);
    // If either list were empty, its place in the order would go untested.
    QVERIFY(!page->needRows().isEmpty() && !page->activityRows().isEmpty());

    // Class and accessible name, or the object name where there is none, so that a failure tells
    // which stops are out of place. Pointers would be compared just as well but say nothing.
    const auto label = [](const QWidget *widget) {
        return QString::fromLatin1(widget->metaObject()->className()) + u' '
               + (widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName());
    };
    // Starts on the first stop and presses Tab as many times as there are stops. The last press
    // must therefore come back to the first, which proves that the ring closes without extra
    // stops.
    const auto walk = [&](Qt::KeyboardModifiers modifiers) {
        QStringList order;
        expected.first()->setFocus(Qt::OtherFocusReason);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            order.append(label(QApplication::focusWidget()));
        }
        return order;
    };
    QStringList forward;
    // Starts from the second stop and wraps round: with stops A, B, C, D the walk forward should
    // read B, C, D, A.
    for (qsizetype i = 1; i <= expected.size(); ++i)
        forward.append(label(expected.at(i % expected.size())));
    QCOMPARE(walk(Qt::NoModifier), forward);
    // Reversed, B, C, D, A would begin with the starting stop A. Skipping it gives D, C, B, and A
    // is put at the end, where the walk backwards arrives.
    QStringList backward(forward.crbegin() + 1, forward.crend());
    backward.append(forward.last());
    QCOMPARE(walk(Qt::ShiftModifier), backward);
}

void TestDeskProjects::needsAndCardsOpenTheirProject()
{
    const auto home = makeHome(*m_account, *m_overview);
    ProjectsPage *page = home->page();
    QVERIFY(!page->needRows().isEmpty());
    // A copy, taken before the click. The first row on the page stands for the first need of the
    // overview, so both must keep the same order.
    const Overview::Need need = m_overview->needs().first();
    page->needRows().first()->click();
    QCOMPARE(m_router.project()->id, need.project.id);
    QVERIFY(m_router.target());
    QCOMPARE(m_router.target()->fileId, need.fileId);
    // A need leads to its document only: no path and no chat are asked for.
    QVERIFY(m_router.target()->path.isEmpty());
    QVERIFY(!m_router.target()->chat);

    // A target left over is cleared by a card.
    m_router.setProject(std::nullopt);
    // Only the project was reset before this click. The target of the need is still set, which is
    // what lets the test see the card clear it.
    card(page, QStringLiteral("Field Notes"))->click();
    QCOMPARE(m_router.project()->name, QStringLiteral("Field Notes"));
    QCOMPARE(m_router.target(), std::nullopt);
}

// A sheet's id is its kind and, where it has one, its workspace. Sheets for two workspaces
// therefore differ and are not mistaken for the same open sheet. The rest follows one sheet being
// replaced by another and then dismissed.
void TestDeskProjects::sheetsAreKeyedByTheirId()
{
    const auto home = makeHome(*m_account, *m_overview);
    const Workspace demo = home->workspaceRows().at(0)->workspace();
    const Workspace studio = home->workspaceRows().at(1)->workspace();
    QCOMPARE(HomeSheet({HomeSheet::Kind::invite, demo}).id(), QStringLiteral("invite-") + demo.id);
    QVERIFY(HomeSheet({HomeSheet::Kind::settings, demo}).id() != HomeSheet({HomeSheet::Kind::settings, studio}).id());

    home->createLink()->click();
    QCOMPARE(home->sheet()->id(), QStringLiteral("workspace"));
    // A QPointer becomes null when the dialog is deleted, which is what the test waits for after
    // the next sheet has opened.
    QPointer<QDialog> first = home->sheetDialog();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->windowModality(), Qt::WindowModal);
    // A created workspace becomes the selected one.
    auto *form = qobject_cast<NewWorkspaceForm *>(first.data());
    QVERIFY(form);
    // Emitted by hand with the id of a workspace that exists already, so the home's answer is
    // tested without creating anything on the server.
    Q_EMIT form->created(studio.id);
    QCOMPARE(QSettings().value(QStringLiteral("workspace")).toString(), studio.id);
    QCOMPARE(home->crumb(), studio.name);
    home->page()->headerButtons().last()->click();
    QCOMPARE(home->sheet()->id(), QStringLiteral("project"));
    QVERIFY(home->sheetDialog() != first);
    // The old dialog may be deleted later, from the event loop, so its end is waited for and not
    // checked at once.
    QTRY_VERIFY(!first);
    home->sheetDialog()->reject();
    // Dismissing the dialog must clear the sheet as well, or the home would go on believing that
    // it is open.
    QCOMPARE(home->sheet(), std::nullopt);
    QVERIFY(!home->sheetDialog());
}

void TestDeskProjects::aLongDraftNoteLeavesTheHomeWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("900") << 900;
    QTest::newRow("1320") << 1320;
}

// A long text in one row must not push the page wider than the window. Every button of the home is
// checked for being cut, at a narrow and at a wide size.
void TestDeskProjects::aLongDraftNoteLeavesTheHomeWhole()
{
    QFETCH(int, width);
    // The phrase has 65 characters; twice gives 130, cut to 110. The next line makes sure that a
    // change to the wording still fills this length.
    const QString note = QStringLiteral("Tightened the checkout flow and the refund wording after review, ").repeated(2).left(110);
    QCOMPARE(note.size(), 110);
    // Sets the note of every draft. It is not put back, so the slots that follow run with these
    // notes too.
    m_server->exec(QStringLiteral("UPDATE file_versions SET note = ? WHERE status = 'draft'"), {note});
    // The shared overview was loaded before the note changed, so a new one has to be loaded to
    // show it.
    Overview overview;
    await(overview.load(*m_account));
    QVERIFY(overview.loaded());
    QVERIFY(!overview.needs().isEmpty());
    auto home = std::make_unique<DeskProjects>(*m_account, m_router, *m_theme, nullptr, overview);
    home->resize(width, 860);
    home->show();
    QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    QCoreApplication::processEvents();
    QVERIFY(!home->page()->needRows().isEmpty());
    const QStringList cut = TestSupport::cutButtons(*home);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void TestDeskProjects::aNeedTitleTakesTwoLinesAtMost()
{
    // 56 characters four times and the ending make 227, far more than two lines of a need can
    // hold.
    const QString name = QStringLiteral("A very long name for a document that waits for approval ").repeated(4)
                         + QStringLiteral(".md");
    const QString id = m_overview->needs().first().fileId;
    m_server->exec(QStringLiteral("UPDATE files SET name = ? WHERE id = ?"), {name, id});
    // Uses the name that the shared overview still holds from before the change. That works only
    // as long as nothing loads m_overview again between here and the end of the test.
    const auto restore = qScopeGuard([&] {
        m_server->exec(QStringLiteral("UPDATE files SET name = ? WHERE id = ?"), {m_overview->needs().first().name, id});
    });
    Overview overview;
    await(overview.load(*m_account));
    auto home = std::make_unique<DeskProjects>(*m_account, m_router, *m_theme, nullptr, overview);
    home->resize(900, 860);
    home->show();
    QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    QCoreApplication::processEvents();
    const QLabel *title = nullptr;
    for (QAbstractButton *row : home->page()->needRows()) {
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            // The title may have other words around the name, so it is searched for and not
            // compared.
            if (label->text().contains(name))
                title = label;
        }
    }
    QVERIFY(title);
    // The text on one line would be more than twice as wide as the label, so it can't fit in two
    // lines. Only then does a height of exactly two lines prove that the title was limited.
    QVERIFY(title->width() < title->fontMetrics().horizontalAdvance(title->text()) / 2);
    QCOMPARE(title->height(), 2 * title->fontMetrics().lineSpacing());
}

// The account is already loaded and only the overview fails, so the page knows the projects and
// shows their cards as placeholders under the notice.
void TestDeskProjects::aFailedFirstLoadOffersToTryAgain()
{
    Overview overview;
    m_server->stop();
    // The load ends normally even with the server gone. The overview keeps the failure for the
    // page to read.
    await(overview.load(*m_account));
    QVERIFY(overview.failure());
    const auto home = makeHome(*m_account, overview);
    ProjectsPage *page = home->page();
    QVERIFY(page->loadFailed());
    QCOMPARE(page->loadFailed()->title(), QStringLiteral("Couldn't load your projects"));
    QVERIFY(page->cards().first()->showsPlaceholder());

    m_server->restart();
    // The button loads the same overview again, so the open page recovers in place: the notice
    // goes and the cards fill in.
    page->loadFailed()->retryButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(overview.loaded(), 10000);
    QVERIFY(!page->loadFailed());
    QVERIFY(!page->cards().first()->showsPlaceholder());
}

// Covers the failure that happens when the overview is loaded by the home itself during sign-in,
// not beforehand by the test. One bad record makes that load fail while the account's own load
// succeeds.
void TestDeskProjects::aLoadThatFailsAtSignInOffersToTryAgain()
{
    // An activity line without its time fails every load of the overview.
    const QList<Project> projects = m_account->projects();
    const auto shop = std::find_if(projects.cbegin(), projects.cend(),
                                   [](const Project &project) { return project.name == QLatin1String("Vantoly Shop"); });
    QVERIFY(shop != projects.cend());
    m_server->exec(QStringLiteral("INSERT INTO project_records (project_id, collection, id, data, at, written_by) "
                                  "VALUES (?, 'activity', 'no-time', ?, 0, ?)"),
                   {shop->id, QStringLiteral(R"({"id":"no-time","who":"Maya","text":"wrote it"})"), m_account->meId()});

    // The home shows, with the session's overview, as soon as the user is signed in: while
    // the account still loads its projects.
    const std::unique_ptr<Session> session = TestSupport::makeSession();
    Account &account = session->account();
    std::unique_ptr<DeskProjects> home;
    // Connected before watch() is called, so that the change of phase can't be missed.
    connect(&account, &Account::phaseChanged, &account, [&](Account::Phase phase) {
        // Later changes of phase, or a second report of this one, must not replace the home under
        // test.
        if (phase != Account::Phase::signedIn || home)
            return;
        // Makes sure the home really is built early. A failure here returns only from the lambda
        // and leaves the home unset, which the check after the wait then reports.
        QVERIFY(!account.loaded());
        home = std::make_unique<DeskProjects>(*session, m_router, *m_theme, nullptr);
        home->resize(1320, 860);
        home->show();
    });
    account.watch();
    QTRY_VERIFY_WITH_TIMEOUT(account.loaded(), 10000);
    QVERIFY(home);
    // The page may not exist while the projects are still loading, so it is tested before it is
    // used.
    QTRY_VERIFY_WITH_TIMEOUT(home->page() && home->page()->loadFailed(), 10000);
    QCOMPARE(home->page()->loadFailed()->title(), QStringLiteral("Couldn't load your projects"));
    QVERIFY(!session->overview().loaded());

    // With the record gone the retry can succeed. Removing it also keeps later tests from failing
    // on it.
    m_server->exec(QStringLiteral("DELETE FROM project_records WHERE id = 'no-time'"));
    QTest::mouseClick(home->page()->loadFailed()->retryButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(session->overview().loaded(), 10000);
    QVERIFY(!home->page()->loadFailed());
    QVERIFY(!home->page()->cards().first()->showsPlaceholder());
    account.cancelWatch();
    // Taken down explicitly once the watching has ended, while the session it was built on is
    // still there.
    home.reset();
}

// Builds the application object and runs the class's slots. It needs only the class declaration
// above, so a slot may be defined after it.
QTEST_MAIN(TestDeskProjects)
void TestDeskProjects::grabs()
{
    // Pictures for a person to look at: VANTOLY_GRABS names the folder.
    const QString folder = qEnvironmentVariable("VANTOLY_GRABS");
    // Skipped and not failed, so an ordinary run needs no folder and leaves no pictures.
    if (folder.isEmpty())
        QSKIP("VANTOLY_GRABS is not set");
    const auto home = makeHome(*m_account, *m_overview);
    for (const QString &setting : {QStringLiteral("light"), QStringLiteral("dark")}) {
        m_theme->setSetting(setting);
        // Two looks at two widths give four pictures, named like "projects-light-1000.png".
        for (const int width : {1000, 1320}) {
            home->resize(width, 860);
            // The new look is built from the event loop; the layouts settle after it.
            QTest::qWait(600);
            const QString name = QStringLiteral("projects-%1-%2.png").arg(setting).arg(width);
            // save() gives false when the file can't be written, for instance when the folder
            // doesn't exist, and the test fails there.
            QVERIFY(home->grab().save(QDir(folder).filePath(name)));
        }
    }
    // The theme is shared by the whole run, so it goes back to following the system.
    m_theme->setSetting(QStringLiteral("system"));
}

#include "tst_desk_projects.moc"
