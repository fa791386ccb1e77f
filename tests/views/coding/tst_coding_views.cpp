/*
 * Runs the widgets around coding sessions against a local server: the story card with its button
 * and start sheet, the session panel, the coding page and its setup. A session comes from a row
 * inserted before modelAs() loads a model, from the start sheet itself, or as a plain value handed
 * to a panel. The project, its story and its coding settings are stored once and serve the whole
 * run, while init() clears the sessions and the local settings before each test and data row. A
 * test stops its model at the end, and the model is declared before the widgets so that it
 * outlives them.
 */
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/coding/project_coding.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "platform/hosted/client.h"
#include "views/coding/coding_setup.h"
#include "views/coding/coding_view.h"
#include "views/coding/implement_button.h"
#include "views/coding/session_panel.h"
#include "views/coding/session_row.h"
#include "views/coding/start_session_sheet.h"
#include "views/coding/coding_links.h"
#include "views/controls/dot.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/files/file_screen.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/stories/story_card_view.h"
#include "views/stories/story_styles.h"
#include "views/stories/story_write_p.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../../support/coro_wait.h"
#include "../../support/menu_items.h"
#include "../../support/server_fixture.h"
#include "../../support/url_sink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using TestSupport::await;

namespace {

// Both users are created with it, and the sign-in uses it again.
const QString password = QStringLiteral("a long enough password");
// Fixed, so that the project's coding settings can name the connector's row without reading it
// back.
const QString connectorId = QStringLiteral("10000000-0000-4000-8000-000000000001");
// The heading matters to the tests: the start sheet makes its branch from it, and the hand-off's
// prompt has to go on with it.
const QString story = QStringLiteral("# SHO-7 · Tier & price editor\n\n## Story\n\nAs a shopper I want tiers.\n");

//! A session of SHO-7 as a panel is handed one, without the server.
CodeSession sessionOf(const QString &status)
{
    // Fields not set here keep their defaults, so a test adds only those it is about, such as
    // steps or a pull request.
    CodeSession session;
    session.id = QStringLiteral("s1");
    session.storyKey = QStringLiteral("SHO-7");
    session.branch = QStringLiteral("vantoly/SHO-7-tier");
    session.status = status;
    return session;
}

} // namespace

// One user is signed in for the whole run. What that user may do in a test follows from the roles
// given to modelAs(), so developer, project manager and tester are the same account.
class TestCodingViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // QTest calls init() and cleanup() around every data row too, not only once for each test.
    void init();
    void cleanup();
    void startShowsOnCardAndPageAndEndsFailed();
    void answerGoesOutAsAnAnswer();
    void sheetRetriesOnlyTheNote();
    void mainButtonStartsNothingWhileTheStoryHasASession_data();
    void mainButtonStartsNothingWhileTheStoryHasASession();
    void panelButtonsKeepThePageStill_data();
    void panelButtonsKeepThePageStill();
    void endingFollowsTheSteps_data();
    void endingFollowsTheSteps();
    void panelPartsFollowTheStatus_data();
    void panelPartsFollowTheStatus();
    void setupWidths_data();
    void setupWidths();
    void arrangementsFollowTheWidth_data();
    void arrangementsFollowTheWidth();
    void pageKeepsToItsWidth_data();
    void pageKeepsToItsWidth();
    void commitTrailerWithoutAnAddress_data();
    void commitTrailerWithoutAnAddress();
    void documentCardReachesTheCodingPage();
    void unreadSettingsOfferRetryNotAForm();
    void handoffReachesTheTool();
    void grabs();

private:
    // A loaded and listening model of the project \a id, in which \a meId is the user and \a
    // members are the members with their roles. The caller owns it and stops it.
    std::unique_ptr<ProjectModel> modelAs(const QString &id, const QList<Member> &members, const QString &meId);

    QTemporaryDir m_folder;
    // Stands before m_theme, which is given a pointer to it: members are destroyed in reverse
    // order, so the theme goes first.
    DesktopAppearance m_desktop;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<Account> m_account;
    // Takes the addresses that the widgets open, so that no browser starts and a test can compare
    // them.
    TestSupport::UrlSink m_urls;
    QString m_owner, m_dev, m_project;
};

void TestCodingViews::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_owner = m_server->createUser(QStringLiteral("owner@example.com"), password);
    m_dev = m_server->createUser(QStringLiteral("dev@example.com"), password);
    m_project = m_server->createProject(m_owner, QStringLiteral("Shop"));
    m_server->addProjectMember(m_project, m_dev, {QStringLiteral("developer")});
    // Two repositories in one string, parted by a space. The project builds in the first, and
    // handoffReachesTheTool() picks the second from the menu.
    m_server->insertRows(QStringLiteral("project_connectors"),
                         {QJsonObject{{"id", connectorId}, {"project_id", m_project}, {"provider", "github"}, {"name", "GitHub"},
                                      {"status", "connected"},
                                      {"settings", QJsonObject{{"repos", "acme/shop acme/site"}, {"account", "acme"}}}}});
    // The id "story" is what the tests look up in model->files(), and the version and session rows
    // refer to it. They dereference its story part unchecked, so this row must keep one.
    m_server->insertRows(QStringLiteral("files"),
                         {QJsonObject{{"project_id", m_project}, {"id", "story"}, {"name", "SHO-7-tier-editor.story"},
                                      {"type", "file"}, {"kind", "markdown"},
                                      {"story", QJsonObject{{"key", "SHO-7"}, {"status", "ready"}, {"owner", ""}, {"sprint", 0}}}}});
    m_server->insertRows(QStringLiteral("file_versions"),
                         {QJsonObject{{"project_id", m_project}, {"file_id", "story"}, {"v", 1}, {"status", "approved"},
                                      {"content", story}, {"note", ""}, {"author", "Owner"}, {"date", "2026-03-01"}}});
    // Coding is on with a repository chosen. documentCardReachesTheCodingPage() switches it off
    // for itself and back on, since init() doesn't restore this row.
    m_server->insertRows(QStringLiteral("project_code"),
                         {QJsonObject{{"project_id", m_project}, {"enabled", true}, {"connector_id", connectorId},
                                      {"repo", "acme/shop"}, {"box_size", "small"}, {"box_state", "off"}}});
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    // The developer signs in, not the owner who created the project, so the sessions are requested
    // and answered by an ordinary member.
    await(Backend::db().auth().signIn(QStringLiteral("dev@example.com"), password));
    m_account = std::make_unique<Account>(Backend::db());
    await(m_account->load());
    // Where native settings are files, as on Linux, they now go to the temporary folder, and the
    // clear() in init() doesn't touch the user's own. Settings objects made earlier would keep
    // their old path, so this comes before the theme.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_theme = std::make_unique<Theme>(&m_desktop);
    for (const char *scheme : {"https", "tool-cli"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_urls, "open");
}

void TestCodingViews::cleanupTestCase()
{
    // QDesktopServices keeps a pointer to the handler, so both schemes are released before m_urls
    // is destroyed.
    for (const char *scheme : {"https", "tool-cli"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TestCodingViews::init()
{
    // The tests count sessions and expect exactly one, so none may be left from the test or data
    // row before.
    m_server->exec(QStringLiteral("DELETE FROM code_sessions"));
    m_urls.opened.clear();
    // handoffReachesTheTool() expects no remembered mode at its start and leaves one under
    // "devTool".
    QSettings().clear();
}

void TestCodingViews::cleanup()
{
    // The loads a test's last change started end before the next test, or the program.
    QTest::qWait(200);
}

std::unique_ptr<ProjectModel> TestCodingViews::modelAs(const QString &id, const QList<Member> &members, const QString &meId)
{
    Project project;
    project.id = id;
    project.name = QStringLiteral("Shop");
    project.slug = QStringLiteral("shop");
    project.key = QStringLiteral("SHO");
    project.members = members;
    auto model = std::make_unique<ProjectModel>(Backend::db(),
                                                project, meId, QStringLiteral("Dev"), QStringLiteral("Dana Dev"));
    // The first load is complete when this returns, so rows inserted before modelAs() can be read
    // from the model at once.
    await(model->load());
    // Joining gets at most 200 turns of 25 ms, about 5 seconds, and then the model is returned
    // whether it has joined or not. For an id other than the stored project's the loop ends at
    // once, as in unreadSettingsOfferRetryNotAForm().
    model->listen();
    // The coding surfaces start their stores once the project is online.
    for (int tries = 0; tries < 200 && !model->joined() && id == m_project; ++tries)
        QTest::qWait(25);
    return model;
}

void TestCodingViews::startShowsOnCardAndPageAndEndsFailed()
{
    // Declared before the card and the page, which hold references to it and so are destroyed
    // first.
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    StoryCardView card(m_theme->styles(), m_theme->area<StoryStyles>(), *model, modelStoryWriter(*model, *m_account));
    card.setPeople(m_account->people());
    card.setAccount(m_account.get());
    card.setStory("story", *model->files().value("story").story);
    card.resize(720, 400);
    card.show();
    ImplementButton *control = card.implementButton();
    // The text follows the coding settings, which load on their own after the card is made, hence
    // the wait.
    QTRY_COMPARE(control->mainButton()->text(), "Vantoly builds it");
    QVERIFY(!card.sessionPanel()->isVisible());

    control->mainButton()->click();
    StartSessionSheet *sheet = control->sheet();
    // click() opens the sheet before it returns, so the pointer is checked without waiting.
    QVERIFY(sheet);
    QCOMPARE(sheet->sheet()->title(), "Vantoly implements SHO-7");
    // Made from the story's key and its heading, not from the file's name: "Tier & price editor"
    // becomes "tier-price-editor", with the ampersand and the spaces around it turned into a
    // single dash.
    QCOMPARE(sheet->branch(), "vantoly/SHO-7-tier-price-editor");
    QCOMPARE(sheet->startButton()->text(), "Start");
    sheet->setEmail("dana@example.com");
    QCOMPARE(sheet->coAuthorLine(), "Goes out as Dana Dev <dana@example.com>, with Vantoly as co-author.");
    // The limit is raised when the field is left, not while typing.
    sheet->capField()->setValue(42);
    // Typing 1500 passes through 1 and 15, so a limit raised at each key would spoil the number
    // halfway. A low value therefore stands until the field is left.
    QCOMPARE(sheet->capField()->value(), 42);
    // Emitted by hand in place of moving the focus away. 42 then becomes 100, the limit the panel
    // shows further down.
    Q_EMIT sheet->capField()->editingFinished();
    QCOMPARE(sheet->capField()->value(), 100);
    sheet->startButton()->click();
    // Read before the event loop runs again, so the server's answer can't have ended the busy
    // state yet.
    QVERIFY(sheet->startButton()->isBusy());

    QTRY_VERIFY(card.sessionPanel()->isVisible());
    // The control drops the sheet once the session has started, so the local pointer must not be
    // used from here on.
    QTRY_VERIFY(!control->sheet());
    QTRY_COMPARE(card.sessionPanel()->heading(), "Failed");
    QCOMPARE(card.sessionPanel()->paragraph(),
             "No dev box or repository access on the local server. What it did so far is kept, and Continue picks up from there.");
    // Nothing spent, and the limit as it was raised in the sheet: it travelled to the server and
    // back with the session.
    QCOMPARE(card.sessionPanel()->credits(), "0 / 100 credits");
    QCOMPARE(control->mainButton()->text(), "Vantoly's work");
    QCOMPARE(control->mainButton()->toolTip(), "Its session is below");

    QList<QString> opened;
    // The first function of HomeNav receives the ids of opened documents. The other two stay
    // empty, as nothing here calls for them.
    CodingView page(*model, *m_account, HomeNav([&](const QString &id) { opened.append(id); }, {}, {}), *m_theme, [] {});
    page.resize(900, 700);
    page.show();
    // A failed session counts as finished, so this is the only group, and the line of counts below
    // has 0 running.
    QTRY_COMPARE(page.groupTitles(), QStringList{"Finished (last 30 days)"});
    QCOMPARE(page.rows().size(), 1);
    QCOMPARE(page.rows().first()->statusText(), "Failed");
    QCOMPARE(page.countsLine(), "0 of 1 running · dev box off · it switches itself off when nothing runs");
    // The row opens the document of its story, not a page of its own. The id is there when
    // mouseClick() returns.
    QTest::mouseClick(page.rows().first(), Qt::LeftButton);
    QCOMPARE(opened, QList<QString>{"story"});
    // The signed-in user asked for the session, so narrowing the list to their own must keep its
    // row.
    page.mineButton()->click();
    QCOMPARE(page.rows().size(), 1);
    model->stop();
}

void TestCodingViews::answerGoesOutAsAnAnswer()
{
    // The question carries markup on purpose, to show further down that it is displayed as typed.
    // The row has to be in place before modelAs() loads.
    m_server->insertRows(QStringLiteral("code_sessions"),
                         {QJsonObject{{"project_id", m_project}, {"file_id", "story"}, {"story_key", "SHO-7"}, {"title", "Tier"},
                                      {"branch", "vantoly/SHO-7-tier"}, {"status", "asking"}, {"requested_by", m_dev},
                                      {"question", "Which tiers <b>first</b>?"}, {"cap_credits", 1500},
                                      {"steps", QJsonArray{QJsonObject{{"t", "Read the story"}}}}}});
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    // There is only a panel here, not a card or a page, so the test starts the coding store itself
    // and waits for its first load before it reads a session.
    model->coding().start(std::nullopt);
    QTRY_VERIFY(model->coding().loaded());
    SessionPanel panel(m_theme->styles(), *model);
    panel.setPeople(m_account->people());
    panel.setSession(model->coding().sessions().first());
    panel.show();
    QCOMPARE(panel.heading(), "Needs your answer");
    QCOMPARE(panel.stopButton()->text(), "Stop");
    QCOMPARE(panel.composer()->placeholderText(), "Your answer");
    // Measured while the field is empty, to compare with its height once a second line has been
    // typed.
    const int oneLine = panel.composer()->sizeHint().height();
    // An empty answer can't be sent.
    QVERIFY(!panel.sendButton()->isEnabled());
    QCOMPARE(panel.credits(), "0 / 1,500 credits");
    // Both halves count: the text must still hold its tags, and the label must be set to plain
    // text, or Qt could take the tags for formatting.
    const auto question = panel.findChildren<QLabel *>();
    QVERIFY(std::any_of(question.begin(), question.end(), [](const QLabel *label) {
        return label->text() == "Which tiers <b>first</b>?" && label->textFormat() == Qt::PlainText;
    }));
    // Shift+Return starts a line and the field grows; Return sends the text trimmed.
    QTest::keyClicks(panel.composer(), "  Gold only");
    // The two spaces typed before "Gold" and the one after "silver" fall away on sending, but the
    // line break in between has to stay.
    QTest::keyClick(panel.composer(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(panel.composer(), "then silver ");
    QVERIFY(panel.composer()->sizeHint().height() > oneLine);
    QVERIFY(panel.sendButton()->isEnabled());
    QTest::keyClick(panel.composer(), Qt::Key_Return);
    // The field empties once the answer has gone through, and the model's session is already the
    // answered one by then: the lines below read it without waiting.
    QTRY_VERIFY(panel.composer()->toPlainText().isEmpty());
    const CodeSession answered = model->coding().sessions().first();
    // An answered session has no open question left, which is a missing value and not an empty
    // text.
    QCOMPARE(answered.question, std::nullopt);
    // Step 0 is "Read the story" from the inserted row. The answer is added after it with its
    // prefix.
    QCOMPARE(answered.steps.at(1).t, "Answer: Gold only\nthen silver");
    model->stop();
}

void TestCodingViews::sheetRetriesOnlyTheNote()
{
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    model->coding().start(std::nullopt);
    QTRY_VERIFY(model->coding().loaded());
    // Made directly, without the button that usually opens it, so the test holds the sheet and can
    // see that it hides itself at the end.
    StartSessionSheet sheet(m_theme->styles(), *model, "story", "SHO-7", "Tier editor");
    sheet.show();
    // The server refuses a note this long: the session exists, the note does not.
    sheet.noteField()->setPlainText(QString(10'001, u'x'));
    // Starting takes two requests, first the session and then the note. Here the first succeeds
    // and the second fails, and the sheet has to remember that.
    sheet.startButton()->click();
    QTRY_COMPARE(sheet.failure(), "That message is too long.");
    // The sentence is read where the form is: the sheet fits it in, or scrolls to it.
    QLabel *failure = nullptr;
    // The sentence is looked up by its text among the visible labels, as the sheet gives access to
    // the text but not to its label.
    for (QLabel *label : sheet.findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == sheet.failure())
            failure = label;
    }
    QVERIFY(failure);
    // The label's rectangle is mapped to the viewport and has to lie inside it as a whole; one cut
    // off by a single pixel isn't in sight. The wait below calls this again at each poll, as the
    // sheet may lay itself out or scroll after the failure is set.
    const auto inSight = [&] {
        const QWidget *viewport = sheet.sheet()->body()->viewport();
        return viewport->rect().contains(QRect(failure->mapTo(viewport, QPoint(0, 0)), failure->size()));
    };
    QTRY_VERIFY(inSight());
    // The session was made before the note failed. It is still one after the second Start, which
    // sends the note alone.
    QCOMPARE(model->coding().sessions().size(), 1);
    sheet.noteField()->setPlainText("Keep the old endpoint");
    sheet.startButton()->click();
    QTRY_VERIFY(!sheet.isVisible());
    QCOMPARE(model->coding().sessions().size(), 1);
    // Looks through all the steps instead of at a fixed index, since the session may gain steps of
    // its own while it runs.
    const auto noted = [&] {
        const QList<CodeSession::Step> steps = model->coding().sessions().first().steps;
        return std::any_of(steps.cbegin(), steps.cend(),
                           [](const CodeSession::Step &step) { return step.t == "Instruction: Keep the old endpoint"; });
    };
    QTRY_VERIFY(noted());
    model->stop();
}

void TestCodingViews::mainButtonStartsNothingWhileTheStoryHasASession_data()
{
    // The two running states share one title and a failed session has another, but in none of them
    // may the button start a second session.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::addRow("working") << "working" << "Vantoly is on it";
    QTest::addRow("asking") << "asking" << "Vantoly is on it";
    QTest::addRow("failed") << "failed" << "Vantoly's work";
}

void TestCodingViews::mainButtonStartsNothingWhileTheStoryHasASession()
{
    QFETCH(QString, status);
    QFETCH(QString, title);
    m_server->insertRows(QStringLiteral("code_sessions"),
                         {QJsonObject{{"project_id", m_project}, {"file_id", "story"}, {"story_key", "SHO-7"}, {"title", "Tier"},
                                      {"branch", "vantoly/SHO-7-tier"}, {"status", status}, {"requested_by", m_dev},
                                      {"cap_credits", 1500}}});
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    StoryCardView card(m_theme->styles(), m_theme->area<StoryStyles>(), *model, modelStoryWriter(*model, *m_account));
    card.setPeople(m_account->people());
    card.setAccount(m_account.get());
    card.setStory("story", *model->files().value("story").story);
    card.resize(720, 400);
    card.show();
    ImplementButton *control = card.implementButton();
    // Before the sessions have loaded the control can't know of this one, so the click has to wait
    // for the title.
    QTRY_COMPARE(control->mainButton()->text(), title);
    QTest::mouseClick(control->mainButton(), Qt::LeftButton);
    QVERIFY(!control->sheet());
    // Called past the button as well: the refusal has to lie in the control itself and not only in
    // what its button does.
    control->startSession();
    QVERIFY(!control->sheet());
    model->stop();
}

void TestCodingViews::panelButtonsKeepThePageStill_data()
{
    // Names the button to press. Both rows begin with the same open question.
    QTest::addColumn<QString>("button");
    QTest::addRow("answer") << "send";
    QTest::addRow("stop") << "stop";
}

void TestCodingViews::panelButtonsKeepThePageStill()
{
    QFETCH(QString, button);
    m_server->insertRows(QStringLiteral("code_sessions"),
                         {QJsonObject{{"project_id", m_project}, {"file_id", "story"}, {"story_key", "SHO-7"}, {"title", "Tier"},
                                      {"branch", "vantoly/SHO-7-tier"}, {"status", "asking"}, {"requested_by", m_dev},
                                      {"question", "Which tiers first?"}, {"cap_credits", 1500},
                                      {"steps", QJsonArray{QJsonObject{{"t", "Read the story"}}}}}});
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    model->coding().start(std::nullopt);
    QTRY_VERIFY(model->coding().loaded());

    // A story page: room above the panel, and a field far below it.
    QScrollArea scroll;
    // setWidget() hands the page to the scroll area, and the layout makes the panel a child of the
    // page. All of it goes with the scroll area, which is declared after the model and so
    // destroyed before it.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    // In a view 400 high, 600 above and 1500 below leave room to scroll both ways, so a jump in
    // either direction would show.
    column->addSpacing(600);
    auto *panel = new SessionPanel(m_theme->styles(), *model);
    panel->setPeople(m_account->people());
    panel->setSession(model->coding().sessions().first());
    column->addWidget(panel);
    column->addSpacing(1500);
    // When the button with the focus is disabled, Qt passes the focus on, and a scroll area brings
    // the new focus widget into view. This field is where the focus could land, far enough down to
    // move the page.
    column->addWidget(new QLineEdit);
    scroll.setWidget(page);
    scroll.setWidgetResizable(true);
    scroll.resize(720, 400);
    scroll.show();
    // The focus moves as it does for a user only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&scroll));
    scroll.ensureWidgetVisible(panel->sendButton());
    // The panel begins below the 600 of space, so bringing its button into view has to scroll. A
    // zero would mean that the page never moved and that the checks below compare nothing.
    const int shown = scroll.verticalScrollBar()->value();
    QVERIFY(shown > 0);

    PushButton *pressed = button == QLatin1String("stop") ? panel->stopButton() : panel->sendButton();
    // Sending is disabled while the field is empty, so the answer needs a text first. Stop works
    // without one.
    if (pressed == panel->sendButton())
        QTest::keyClicks(panel->composer(), "Gold only");
    QTest::mouseClick(pressed, Qt::LeftButton);
    // Compared twice: right after the click, while the request is on its way, and again once the
    // buttons are enabled, when the panel has taken the new state.
    QCOMPARE(scroll.verticalScrollBar()->value(), shown);
    QTRY_VERIFY(panel->stopButton()->isEnabled());
    QCOMPARE(scroll.verticalScrollBar()->value(), shown);
    model->stop();
}

void TestCodingViews::endingFollowsTheSteps_data()
{
    QTest::addColumn<QString>("status");
    // Whether the paragraph stands below the steps. For an ended session it closes the list; for a
    // queued one it comes before it.
    QTest::addColumn<bool>("after");
    QTest::addRow("failed") << "failed" << true;
    QTest::addRow("stopped") << "stopped" << true;
    QTest::addRow("queued") << "queued" << false;
}

void TestCodingViews::endingFollowsTheSteps()
{
    QFETCH(QString, status);
    QFETCH(bool, after);
    CodeSession session = sessionOf(QStringLiteral("working"));
    // The place of the paragraph can only be told against a step, so the session needs some
    // whatever its status.
    session.steps = {CodeSession::Step{QStringLiteral("Read the story"), std::nullopt},
                     CodeSession::Step{QStringLiteral("Wrote the tiers"), std::nullopt}};
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    SessionPanel panel(m_theme->styles(), *model);
    panel.resize(560, 400);
    panel.show();
    // From a running session to the one at hand, as the panel follows its store.
    panel.setSession(session);
    // The panel has already been laid out for a working session. The change therefore has to move
    // its paragraph, not only place it correctly when first built.
    session.status = status;
    panel.setSession(session);
    QVERIFY(!panel.paragraph().isEmpty());
    QLabel *paragraph = nullptr;
    QLabel *firstStep = nullptr;
    for (QLabel *label : panel.findChildren<QLabel *>()) {
        if (label->text() == panel.paragraph())
            paragraph = label;
        // The object's name is checked along with the text, so another label that repeats the
        // sentence isn't taken for the step.
        if (label->objectName() == QLatin1String("stepText") && label->text() == QLatin1String("Read the story"))
            firstStep = label;
    }
    QVERIFY(paragraph && firstStep);
    // Positions mean something only once the layout has run, and labels just added become visible
    // a little later.
    QTRY_VERIFY(paragraph->isVisible() && firstStep->isVisible());
    // The two labels may sit in different parents, so their own y can't be compared. Both are
    // mapped to the panel first.
    const int paragraphAt = paragraph->mapTo(&panel, QPoint(0, 0)).y();
    const int stepAt = firstStep->mapTo(&panel, QPoint(0, 0)).y();
    QCOMPARE(paragraphAt > stepAt, after);
    model->stop();
}

void TestCodingViews::panelPartsFollowTheStatus_data()
{
    // An empty button text stands for the symbol alone. The dot belongs to a waiting question and
    // the link to an open pull request, so no row has both.
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("link");
    QTest::addRow("asking") << "asking" << true << "Answer" << false;
    QTest::addRow("working") << "working" << false << "" << false;
    QTest::addRow("draft open") << "pr_open" << false << "Continue" << true;
    QTest::addRow("failed") << "failed" << false << "Continue" << false;
}

void TestCodingViews::panelPartsFollowTheStatus()
{
    // The waiting dot at its full size, the Send pill's arrow inside its padding, and the
    // pull request's link with its symbol, opening the address.
    QFETCH(QString, status);
    QFETCH(bool, dot);
    QFETCH(QString, button);
    QFETCH(bool, link);
    CodeSession session = sessionOf(status);
    session.requestedBy = m_dev;
    // Set for all rows, including those that expect no link: it is the status that shows the link,
    // not the presence of an address.
    session.prUrl = QStringLiteral("https://github.example/acme/shop/pull/3");
    session.prNumber = 3;
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    SessionPanel panel(m_theme->styles(), *model);
    panel.resize(560, 400);
    panel.setSession(session);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QCOMPARE(panel.askingDot()->isVisible(), dot);
    // The size and the colour are checked for the hidden dot too, so they can't depend on the
    // status.
    QCOMPARE(panel.askingDot()->size(), QSize(9, 9));
    QCOMPARE(panel.askingDot()->color(), m_theme->styles().colors[Color::Token::stAmber]);

    PushButton *send = panel.sendButton();
    QCOMPARE(send->text(), button);
    // A button with only a symbol would have nothing to be read out, so its accessible name falls
    // back to "Send".
    QCOMPARE(send->accessibleName(), button.isEmpty() ? QStringLiteral("Send") : button);
    QCOMPARE(send->icon().isNull(), !button.isEmpty());
    if (button.isEmpty()) {
        const int padding = m_theme->styles().limeSmall.paddingX;
        // The symbol and the padding on both sides, with no gap left for the missing text.
        QCOMPARE(send->sizeHint().width(), send->iconSize().width() + 2 * padding);
    }

    QCOMPARE(panel.prLink()->isVisible(), link);
    if (link) {
        LinkButton *open = panel.prLink();
        QCOMPARE(open->text(), "Open on GitHub");
        // The symbol stands before the text: a line high, less 2, and 7 apart.
        const QFontMetrics metrics = open->fontMetrics();
        QVERIFY(open->sizeHint().width() >= metrics.horizontalAdvance(open->text()) + metrics.height() - 2 + 7);
        QTest::mouseClick(panel.prLink(), Qt::LeftButton);
        // The click goes through QDesktopServices to the handler set in initTestCase(), which has
        // the address by the time mouseClick() returns.
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl("https://github.example/acme/shop/pull/3")});
    }
    model->stop();
}

void TestCodingViews::setupWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<int>("boxColumns");
    // The rows stand on either side of each limit: at 512 the fields go side by side, at 592 the
    // box sizes go from one column to three. One pixel less keeps the arrangement before.
    QTest::newRow("511") << 511 << false << 1;
    QTest::newRow("512") << 512 << true << 1;
    QTest::newRow("591") << 591 << true << 1;
    QTest::newRow("592") << 592 << true << 3;
}

void TestCodingViews::setupWidths()
{
    QFETCH(int, width);
    const auto model = modelAs(m_project, {Member{m_dev, {Role::pm}, false}}, m_dev);
    model->coding().start(std::nullopt);
    QTRY_VERIFY(model->coding().loaded());
    // list() has no value until the connectors have been read. An empty list will do here, as only
    // the widths are looked at.
    CodingSetup setup(m_theme->styles(), *model, model->connectors().list().value_or(QList<Connector>()));
    setup.settingsButton()->click();
    setup.resize(width, 900);
    setup.show();
    QVERIFY(setup.isFormOpen());
    // A form with a larger minimum would push the window wider than asked, and the two checks
    // below would then speak of another width.
    QCOMPARE(setup.width(), width);
    QTEST(setup.fieldsSideBySide(), "sideBySide");
    QTEST(setup.boxColumns(), "boxColumns");
    model->stop();
}

void TestCodingViews::arrangementsFollowTheWidth_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("width");
    // 0 is the wide arrangement and 1 the narrow one, for all three views.
    QTest::addColumn<int>("arrangement");
    QTest::newRow("panel header on one line") << "panel" << 720 << 0;
    QTest::newRow("panel header on two lines") << "panel" << 300 << 1;
    QTest::newRow("page heading side by side") << "page" << 960 << 0;
    QTest::newRow("page heading stacked") << "page" << 560 << 1;
    QTest::newRow("session row on one line") << "row" << 720 << 0;
    QTest::newRow("session row on two lines") << "row" << 380 << 1;
}

void TestCodingViews::arrangementsFollowTheWidth()
{
    QFETCH(QString, view);
    QFETCH(int, width);
    QFETCH(int, arrangement);
    CodeSession session;
    session.id = "s1";
    session.fileId = "story";
    session.storyKey = "SHO-7";
    session.title = "Tier & price editor";
    session.branch = "vantoly/SHO-7-tier-price-editor";
    session.status = "working";
    session.capCredits = 1500;
    session.spentCredits = 140;
    session.createdAt = "2026-03-01T10:00:00Z";
    // Twelve minutes after createdAt. With a fixed clock the panel and the row show the same
    // elapsed time on each run, and so need the same width.
    const QDateTime now = QDateTime::fromString("2026-03-01T10:12:00Z", Qt::ISODate);
    const auto model = modelAs(m_project, {Member{m_dev, {Role::developer}, false}}, m_dev);
    std::unique_ptr<QWidget> shown;
    // The three views name their getters differently; this lets one wait at the end serve them
    // all. It keeps a plain pointer into the widget that shown owns, so it may be called only
    // while that widget lives.
    std::function<int()> chosen;
    if (view == "panel") {
        auto *panel = new SessionPanel(m_theme->styles(), *model);
        panel->setClock([now] { return now; });
        panel->setSession(session);
        chosen = [panel] { return panel->headerArrangement(); };
        shown.reset(panel);
    } else if (view == "page") {
        auto *page = new CodingView(*model, *m_account, HomeNav(), *m_theme, [] {});
        chosen = [page] { return page->headingArrangement(); };
        shown.reset(page);
    } else {
        auto *row = new SessionRow(m_theme->styles(), session, std::nullopt, "Dana", now);
        chosen = [row] { return row->arrangement(); };
        shown.reset(row);
    }
    shown->resize(width, 600);
    shown->show();
    // The arrangement is chosen when the widget is laid out at its width, which may come after
    // show().
    QTRY_COMPARE(chosen(), arrangement);
    model->stop();
}

void TestCodingViews::pageKeepsToItsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addRow("460") << 460;
    QTest::addRow("380") << 380;
}

void TestCodingViews::pageKeepsToItsWidth()
{
    QFETCH(int, width);
    // A page without sessions would have less to fit in. This gives it a row, and the test waits
    // for that row before it measures.
    m_server->insertRows(QStringLiteral("code_sessions"),
                         {QJsonObject{{"project_id", m_project}, {"file_id", "story"}, {"story_key", "SHO-7"}, {"title", "Tier"},
                                      {"branch", "vantoly/SHO-7-tier"}, {"status", "failed"}, {"requested_by", m_dev},
                                      {"cap_credits", 1500}}});
    const auto model = modelAs(m_project, {Member{m_dev, {Role::pm}, false}}, m_dev);
    CodingView page(*model, *m_account, HomeNav(), *m_theme, [] {});
    page.resize(width, 700);
    page.show();
    QTRY_COMPARE(page.rows().size(), 1);
    auto *scroll = page.findChild<QScrollArea *>();
    QVERIFY(scroll);
    // No page wider than its view, and the filter whole inside it.
    QTRY_VERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("page %1, view %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
    QWidget *mine = page.mineButton();
    // The point at x = width lies just past the button's last pixel, so it may equal the
    // viewport's width but not exceed it.
    QVERIFY(mine->mapTo(scroll->viewport(), QPoint(mine->width(), 0)).x() <= scroll->viewport()->width());
    // The two segments share one frame, 2 inside its border and 2 apart.
    RoundedFrame *filter = page.filter();
    QCOMPARE(filter->style().border, m_theme->styles().colors[Color::Token::line]);
    QCOMPARE(filter->style().radius, 6.0);
    QCOMPARE(page.everyoneButton()->parentWidget(), filter);
    QCOMPARE(mine->parentWidget(), filter);
    QCOMPARE(page.everyoneButton()->geometry().topLeft(), QPoint(2, 2));
    // QRect::right() is the last pixel inside, x + width - 1, so 1 leads to the edge and 2 more to
    // the next segment. A segment at 2 that is 70 wide has its right at 71, and the next one
    // starts at 74.
    QCOMPARE(mine->x(), page.everyoneButton()->geometry().right() + 1 + 2);
    QCOMPARE(filter->width(), mine->geometry().right() + 1 + 2);
    // Coding is on: the setup's summary dot is green and 8 across.
    QTRY_VERIFY(page.setup());
    // The setup appears only after the coding settings have been read, so its dot can be checked
    // as soon as the setup is there.
    QCOMPARE(page.setup()->summaryDot()->size(), QSize(8, 8));
    QCOMPARE(page.setup()->summaryDot()->color(), m_theme->styles().colors[Color::Token::stGreen]);
    // The section's title in the section style.
    QLabel *title = nullptr;
    // Found by its text, as the page has no access to this label.
    for (QLabel *label : page.findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("Sessions"))
            title = label;
    }
    QVERIFY(title);
    QCOMPARE(title->font().weight(), QFont::DemiBold);
    QCOMPARE(title->font().pixelSize(), 15);
    model->stop();
}

void TestCodingViews::commitTrailerWithoutAnAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("trailer");
    // With an address the name is followed by it in angle brackets. Without one the brackets go
    // too, so no empty pair is left in the line.
    QTest::newRow("configured") << "vantoly@example.com" << "Co-authored-by: Vantoly <vantoly@example.com>";
    QTest::newRow("unset") << "" << "Co-authored-by: Vantoly";
}

void TestCodingViews::commitTrailerWithoutAnAddress()
{
    QFETCH(QString, address);
    const auto model = modelAs(m_project, {Member{m_dev, {Role::pm}, false}}, m_dev);
    model->coding().start(std::nullopt);
    QTRY_VERIFY(model->coding().loaded());
    CodingSetup setup(m_theme->styles(), *model, model->connectors().list().value_or(QList<Connector>()));
    // The third link is the address of the co-author. It is set before the form opens, so the note
    // is built with it.
    setup.setLinks({{}, {}, address});
    setup.settingsButton()->click();
    // The trailer is the second line of the note. value(1) gives an empty text if there is no such
    // line, so the comparison fails instead of reading past the end.
    QTEST(setup.commitsNote().split('\n').value(1), "trailer");
    model->stop();
}

void TestCodingViews::documentCardReachesTheCodingPage()
{
    // With coding off, a project manager's story card offers to switch it on: in a
    // document on the desk that goes to the desk's Coding page.
    m_server->exec(QStringLiteral("UPDATE project_code SET enabled = 0"));
    // A failing QVERIFY returns from the test at once. The guard switches coding on again on that
    // way out too, which the tests after this one count on.
    const auto restore = qScopeGuard([this] { m_server->exec(QStringLiteral("UPDATE project_code SET enabled = 1")); });
    const auto model = modelAs(m_project, {Member{m_dev, {Role::pm}, false}}, m_dev);
    model->connectors().start();
    model->coding().start(std::nullopt);
    // Both stores have to be read first: the menu's offer depends on what they hold.
    QTRY_VERIFY(model->connectors().list().has_value() && model->coding().loaded());
    QStringList shown;
    FileScreen screen(*m_theme, *model, m_account.get(), "story", true);
    // The second function of HomeNav is the one that receives the names of pages; the first,
    // unlike in startShowsOnCardAndPageAndEndsFailed(), stays empty.
    screen.setNav(HomeNav({}, [&](const QString &name) { shown.append(name); }, {}));
    screen.resize(900, 700);
    screen.show();
    ImplementButton *control = nullptr;
    // The screen builds the story card after it is shown, so the control is searched for until it
    // exists. The assignment is part of the polled condition.
    QTRY_VERIFY((control = screen.findChild<ImplementButton *>()));
    QAction *switchOn = nullptr;
    // Taken from the menu anew at each poll, since the entry is there only once the settings have
    // reached the control.
    QTRY_VERIFY((switchOn = TestSupport::menuItem(control->menu(), "Let Vantoly build stories…")));
    switchOn->trigger();
    QCOMPARE(shown, QStringList{"coding"});
    model->stop();
}

void TestCodingViews::unreadSettingsOfferRetryNotAForm()
{
    // The backend refuses the project's queries: nothing is known of the settings.
    const auto model = modelAs(QStringLiteral("not-a-project"), {Member{m_dev, {Role::pm}, false}}, m_dev);
    model->coding().start(std::nullopt);
    CodingView page(*model, *m_account, HomeNav(), *m_theme, [] {});
    page.show();
    // loaded() turns true after a refused read as well: it says that the attempt is over, not that
    // settings were found. That is why the page needs a state of its own, "unread", beside it.
    QTRY_VERIFY(model->coding().loaded());
    QTRY_COMPARE(page.setupState(), "unread");
    // A form here would show defaults as though they were the project's settings, and saving it
    // could overwrite what is really stored.
    QVERIFY(!page.setup());
    const auto labels = page.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](const QLabel *label) { return label->text() == "Couldn't load the coding settings."; }));
    model->stop();
}

void TestCodingViews::handoffReachesTheTool()
{
    const auto model = modelAs(m_project, {Member{m_dev, {Role::qa}, false}}, m_dev);
    model->connectors().start();
    QTRY_VERIFY(model->connectors().list().has_value());
    ImplementButton control(m_theme->styles(), *model, "story", *model->files().value("story").story);
    control.show();
    // A tester isn't offered the project's own builder, and init() has cleared the remembered
    // mode, so there is nothing yet for the main button to do.
    QVERIFY(!control.mainButton()->isVisible());
    // Alone, the menu reads "Implement" between the code icon and its chevron.
    PushButton *menu = control.menuButton();
    QCOMPARE(menu->text(), "Implement");
    QVERIFY(!menu->icon().isNull());
    // Code icon (11), text and chevron (9), 6 apart, inside 10 on each side.
    QCOMPARE(menu->sizeHint().width(), 11 + 6 + menu->fontMetrics().horizontalAdvance("Implement") + 6 + 9 + 2 * 10);
    // Without an address there is nowhere to go, so the entry is listed but disabled until
    // setLinks() supplies one.
    QVERIFY(!TestSupport::menuItem(control.menu(), "Claude Code on the web")->isEnabled());
    control.setLinks({QUrl("https://tool.example/code"), QUrl("tool-cli://open"), {}});
    // Looked up again after setLinks(), and once more after a repository is picked, because either
    // may rebuild the menu and delete its old actions.
    QAction *web = TestSupport::menuItem(control.menu(), "Claude Code on the web");
    QVERIFY(web->isEnabled());
    // Picking a repository opens nothing by itself: the count below is still one after both
    // entries. It replaces the project's own "acme/shop" in the address.
    TestSupport::menuItem(control.menu(), "acme/site")->trigger();
    TestSupport::menuItem(control.menu(), "Claude Code on the web")->trigger();
    QCOMPARE(m_urls.opened.size(), 1);
    const QUrlQuery query(m_urls.opened.first());
    // A sentence naming the story and the project, an empty line, then the story's own text.
    // Decoding in full turns the escaped line breaks, quotes and ampersand back, so the comparison
    // is made with plain text.
    QVERIFY(query.queryItemValue("prompt", QUrl::FullyDecoded)
                .startsWith("Implement SHO-7 from the Vantoly project \"Shop\".\n\n# SHO-7 · Tier & price editor"));
    QCOMPARE(query.queryItemValue("repositories", QUrl::FullyDecoded), "acme/site");
    // Stored when the mode is used. The main button and the menu's "default" mark checked below
    // follow from it.
    QCOMPARE(QSettings().value("devTool").toString(), "web");
    // The mode used last is the main button's now, and the menu's default.
    QTRY_VERIFY(control.mainButton()->isVisible());
    QCOMPARE(control.mainButton()->text(), "Implement");
    // Beside the main button, the menu is its chevron alone.
    QCOMPARE(menu->text(), "");
    // The text is gone but the symbol has to stay, or the narrow button would be blank.
    QCOMPARE(menu->symbol(), "chevron.down");
    QCOMPARE(menu->width(), 26);
    QVERIFY(TestSupport::menuItem(control.menu(), "Claude Code on the web · default"));
    // The footer follows the coding settings, which may still be on their way.
    QTRY_VERIFY(TestSupport::menuItem(control.menu(),
                                      "Vantoly can build stories itself once the tech lead or the PM switches on coding."));
    // The main button repeats the remembered mode without the menu, which makes a second opened
    // address.
    control.mainButton()->click();
    QCOMPARE(m_urls.opened.size(), 2);

    // The menu's heading shows whole, on as many lines as it takes.
    control.menu()->popup(control.mapToGlobal(QPoint(0, control.height())));
    // A menu is laid out when it pops up, so the heading's geometry can be read only from here on.
    QTRY_VERIFY(control.menu()->isVisible());
    auto *heading = control.menu()->findChild<QLabel *>("menuHeader");
    QVERIFY(heading && heading->isVisible());
    QCOMPARE(heading->text(), "Or open SHO-7 in Claude Code on your own account. Nothing runs until you press send.");
    // A wrapped label needs more height the narrower it is. Less than heightForWidth() for its
    // real width would cut off the last line.
    QVERIFY(heading->height() >= heading->heightForWidth(heading->width()));
    QVERIFY(control.menu()->rect().contains(heading->geometry()));
    control.menu()->hide();
    model->stop();
}

void TestCodingViews::grabs()
{
    // The folder comes from the environment, so an ordinary run skips this test and writes no
    // pictures.
    const QString folder = qEnvironmentVariable("VANTOLY_GRABS");
    if (folder.isEmpty())
        QSKIP("Set VANTOLY_GRABS to a folder to keep the grabs.");
    // Inserted once, before the loop: init() doesn't run between the two looks, so both show the
    // same session.
    m_server->insertRows(QStringLiteral("code_sessions"),
                         {QJsonObject{{"project_id", m_project}, {"file_id", "story"}, {"story_key", "SHO-7"},
                                      {"title", "Tier & price editor"}, {"branch", "vantoly/SHO-7-tier-price-editor"},
                                      {"repo", "acme/shop"}, {"status", "asking"}, {"requested_by", m_dev},
                                      {"question", "Should a tier apply to sale items too?"}, {"cap_credits", 1500},
                                      {"spent_credits", 140},
                                      {"steps", QJsonArray{QJsonObject{{"t", "Queued"}}, QJsonObject{{"t", "Read the story"}},
                                                           QJsonObject{{"t", "Sketched the tier table"}}}}}});
    for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // Set before the widgets are made, as they are handed the theme's styles when constructed.
        m_theme->setSetting(look);
        // Both roles at once, so that the same user has the session on the card and the settings
        // form on the page.
        const auto model = modelAs(m_project, {Member{m_dev, {Role::developer, Role::pm}, false}}, m_dev);
        StoryCardView card(m_theme->styles(), m_theme->area<StoryStyles>(), *model, modelStoryWriter(*model, *m_account));
        card.setPeople(m_account->people());
        card.setStory("story", *model->files().value("story").story);
        card.resize(720, 520);
        card.show();
        QTRY_VERIFY(card.sessionPanel()->isVisible());
        // Nothing signals that the last layout and paint are done, so a short pause stands in
        // before the picture is taken.
        QTest::qWait(100);
        card.grab().save(folder + "/card-" + look + ".png");
        card.sessionPanel()->grab().save(folder + "/panel-" + look + ".png");
        CodingView page(*model, *m_account, HomeNav(), *m_theme, [] {});
        page.resize(960, 900);
        page.show();
        QTRY_VERIFY(page.setup());
        QTest::qWait(100);
        page.grab().save(folder + "/page-" + look + ".png");
        page.setup()->settingsButton()->click();
        QTest::qWait(200);
        page.grab().save(folder + "/form-" + look + ".png");
        model->stop();
        // cleanup() pauses only after the whole test. The loads of this round's model need their
        // own time to end before the next look begins.
        QTest::qWait(200);
    }
}

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in this source file, so
// its moc output has to be included here as well.
QTEST_MAIN(TestCodingViews)
#include "tst_coding_views.moc"
