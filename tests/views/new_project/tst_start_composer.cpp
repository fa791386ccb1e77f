// The start composer: what it sends for a prompt, and a project made from it against
// the local server by a new person with a workspace of their own.

#include "core/account/account.h"
#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/backend/writes.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/client.h"
#include "views/controls/push_button.h"
#include "views/controls/waveform.h"
#include "views/new_project/chip.h"
#include "views/new_project/start_composer.h"
#include "views/theme/styles.h"

#include "../../support/coro_wait.h"
#include "../../support/fake_capture.h"
#include "../../support/fixed_site.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

// Exercises StartComposer twice over: through its static text helpers, with tables of rows, and
// through its widgets, with keys and clicks. One server, one signed-in account and one workspace
// serve the whole run, while init() clears the router and the capture script before each test. A
// widget test gets a shown composer from makeComposer(), starts a project or a recording in it,
// and reads the outcome from the router, the composer or the database. The writes end after the
// click that began them, so the tests wait for their results and don't read them at once.
Q_DECLARE_METATYPE(std::optional<QString>)

using Hosted::Query;
using TestSupport::await;
using TestSupport::FakeCapture;

class TestStartComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void nameFor_data();
    void nameFor();
    void descriptionAndAsk();
    void elapsedText_data();
    void elapsedText();
    void examplesGiveWayToTheName();
    void startsAProjectOnItsBrief();
    void aRefusalShowsTheServersSentence();
    void theProjectOpensWhenTheComposerIsGone();
    void dictationAddsToThePrompt();
    void aFailedTranscriptionKeepsThePrompt();

private:
    // A null workspaceId starts projects outside any workspace, which
    // theProjectOpensWhenTheComposerIsGone() checks.
    std::unique_ptr<StartComposer> makeComposer(std::optional<QString> workspaceId);
    QList<Project> projectsNamed(const QString &name) const;

    const Styles m_styles = Styles::build(Appearance::light);
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    // Members are destroyed in reverse order, so the account goes while the server behind it is
    // still there.
    std::unique_ptr<Account> m_account;
    Router m_router;
    // The captures hold its address, so it has to outlive the composers, which are local to each
    // test.
    FakeCapture::Script m_script;
    QString m_workspace;
};

void TestStartComposer::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_server->createUser(QStringLiteral("ada@example.com"), QStringLiteral("a long enough password"));
    // The third address is where the web API is looked for. Here it is the same server as the
    // database; dictationAddsToThePrompt() swaps that one alone.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), QStringLiteral("a long enough password")));
    // The composer's projects go into this workspace. The person has to be in it, or the server
    // refuses them, as aRefusalShowsTheServersSentence() shows.
    m_workspace = await(Writes::createWorkspace({QStringLiteral("Acme"), false}));
    m_account = std::make_unique<Account>(Backend::db());
    m_account->watch();
    // The account fills in after watch() returns. Without this wait the first composer could be
    // built on an account that knows no workspace yet.
    QVERIFY(QTest::qWaitFor([this] { return m_account->loaded() && !m_account->workspaces().isEmpty(); }));
}

void TestStartComposer::init()
{
    // A project left in the router by the test before would satisfy the next wait on
    // m_router.project() at once, before that test's own project exists.
    m_router.setProject(std::nullopt);
    m_router.setTarget(std::nullopt);
    m_script = {};
}

// QVERIFY returns without a value, which this function can't do, so a window that stays inactive
// gives a warning here and the focus checks of the caller fail later.
std::unique_ptr<StartComposer> TestStartComposer::makeComposer(std::optional<QString> workspaceId)
{
    auto composer = std::make_unique<StartComposer>(m_styles, *m_account, m_router, std::move(workspaceId),
                                                    [this] { return std::make_unique<FakeCapture>(&m_script); });
    // A fixed size keeps the chips' room the same from test to test; examplesGiveWayToTheName()
    // narrows it and comes back to it.
    composer->resize(640, 420);
    composer->show();
    composer->activateWindow();
    // Focus shows only in the active window.
    if (!QTest::qWaitForWindowActive(composer.get()))
        qWarning("the window did not become active");
    return composer;
}

QList<Project> TestStartComposer::projectsNamed(const QString &name) const
{
    QList<Project> found;
    for (const Project &project : m_account->projects()) {
        if (project.name == name)
            found.append(project);
    }
    return found;
}

void TestStartComposer::nameFor_data()
{
    QTest::addColumn<QString>("prompt");
    // Null means that nobody touched the name, and the prompt supplies it. An empty string means
    // that the person cleared it, which is a different case.
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("name");

    const QString seventy = QString(70, u'n');
    // 59 letters and an "e" with a combining accent are 60 characters to a reader but 61 code
    // units. A cut at 60 code units would lose the accent.
    const QString accented = QString(59, u'a') + QStringLiteral("e\u0301xyz");
    QTest::newRow("drawn from the prompt") << "\n I want to build a habit tracker for runners.\n" << std::optional<QString>() << "Habit tracker";
    QTest::newRow("the typed name wins") << "A partner portal" << std::optional<QString>("Portal") << "Portal";
    QTest::newRow("typed name cut to 60") << "A partner portal" << std::optional(seventy) << QString(60, u'n');
    QTest::newRow("cut by user-perceived characters") << "x" << std::optional(accented) << QString(59, u'a') + "e\u0301";
    QTest::newRow("spaces and tabs trimmed") << "x" << std::optional<QString>(" \tShop\t ") << "Shop";
    QTest::newRow("line breaks stay") << "x" << std::optional<QString>("Shop\n") << "Shop\n";
    // A cleared name doesn't fall back on the prompt, though this one would yield a name; it
    // becomes "New project", and so does one of blanks alone.
    QTest::newRow("typed name emptied") << "A partner portal" << std::optional<QString>("") << "New project";
    QTest::newRow("typed blanks") << "A partner portal" << std::optional<QString>(" \t ") << "New project";
}

void TestStartComposer::nameFor()
{
    QFETCH(QString, prompt);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, name);
    QCOMPARE(StartComposer::nameFor(prompt, typed), name);
}

void TestStartComposer::descriptionAndAsk()
{
    const QString long2500 = QString(2500, u'd');
    // Trimming comes before the cut. The other way round, the line break and space in front would
    // use up two of the 2000 characters and leave 1998 letters.
    QCOMPARE(StartComposer::descriptionFor(QStringLiteral("\n ") + long2500 + QStringLiteral(" \n")), QString(2000, u'd'));
    // The accented letter is the 2000th character but ends at code unit 2001, so the limit counts
    // characters as a reader does, and just the "z" falls away.
    const QString accented = QString(1999, u'a') + QStringLiteral("e\u0301z");
    QCOMPARE(StartComposer::descriptionFor(accented), QString(1999, u'a') + QStringLiteral("e\u0301"));

    // The agent reads the whole prompt; the chat shows the user's words alone.
    const Router::Target::Ask ask = StartComposer::askFor(QStringLiteral("  ") + long2500 + QStringLiteral("\n"));
    // The limit of 2000 belongs to the description. The ask keeps all 2500 letters and loses the
    // blanks around them.
    QCOMPARE(ask.show, long2500);
    QCOMPARE(ask.message, QStringLiteral("Here's what I'm building:\n\n") + long2500
                              + QStringLiteral("\n\nDraft the brief from this, and ask me only about what's missing."));
}

void TestStartComposer::elapsedText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0.0 << "0:00";
    QTest::newRow("rounded down") << 7.4 << "0:07";
    QTest::newRow("rounded up") << 6.6 << "0:07";
    // Rounding has to come before the split into minutes and seconds: 599.6 becomes 600, which is
    // 10:00. Split first, it would read 9:60.
    QTest::newRow("rounded into a minute") << 599.6 << "10:00";
}

void TestStartComposer::elapsedText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(Waveform::elapsedText(seconds), text);
}

void TestStartComposer::examplesGiveWayToTheName()
{
    const auto composer = makeComposer(m_workspace);
    QVERIFY(composer->promptField()->hasFocus());
    QCOMPARE(composer->chips().size(), 3);
    QVERIFY(composer->chips().first()->isVisible());
    // A chip with room shows its example whole; a narrower one, its start and an ellipsis.
    const auto checkChips = [&composer] {
        for (const Chip *chip : composer->chips()) {
            const QString shown = chip->shownText();
            // At its size hint's width a chip has room for its whole text, so that width decides
            // which of the two checks applies.
            if (chip->width() >= chip->sizeHint().width()) {
                QCOMPARE(shown, chip->text());
                continue;
            }
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // Without its last character, the ellipsis, what is shown must be the beginning of the
            // full text.
            QVERIFY2(chip->text().startsWith(shown.chopped(1)), qPrintable(shown));
        }
    };
    checkChips();
    composer->resize(360, 420);
    QTRY_VERIFY(composer->chips().first()->width() < composer->chips().first()->sizeHint().width());
    checkChips();
    composer->resize(640, 420);
    // With no prompt there is nothing to draw a name from, so the field stays hidden until there
    // is one.
    QVERIFY(!composer->nameField()->isVisible());
    QVERIFY(!composer->startButton()->isEnabled());
    // Its arrow leads the label.
    QVERIFY(!composer->startButton()->icon().isNull());

    // Blanks and line breaks start nothing, by button or Return.
    composer->promptField()->setPlainText(QStringLiteral(" \n\t "));
    QVERIFY(!composer->startButton()->isEnabled());
    QTest::keyClick(composer->promptField(), Qt::Key_Return);
    QVERIFY(!composer->isBusy());
    QVERIFY(composer->chips().first()->isVisible());

    QTest::mouseClick(composer->chips().first(), Qt::LeftButton);
    QCOMPARE(composer->text(), StartComposer::examples().first());
    QVERIFY(composer->promptField()->hasFocus());
    QVERIFY(!composer->chips().first()->isVisible());
    QVERIFY(composer->nameField()->isVisible());
    // The name was drawn from the example. It goes on following the prompt until the person edits
    // it.
    QCOMPARE(composer->nameField()->text(), QStringLiteral("Partner portal"));
    QVERIFY(composer->startButton()->isEnabled());

    // Once edited, the typed name stays through changes of the prompt and its hiding.
    QTest::keyClicks(composer->nameField(), QStringLiteral("!"));
    composer->promptField()->setPlainText(QString());
    composer->promptField()->setPlainText(QStringLiteral("Budget app"));
    QCOMPARE(composer->nameField()->text(), QStringLiteral("Partner portal!"));
}

void TestStartComposer::startsAProjectOnItsBrief()
{
    const auto composer = makeComposer(m_workspace);
    const QString prompt = QStringLiteral("A field log where crews record the day's work");
    composer->promptField()->setPlainText(prompt);
    QTest::keyClick(composer->promptField(), Qt::Key_Return);
    // Checked before any event is processed, so the composer has to turn busy within the key press
    // itself, not when the server answers.
    QVERIFY(composer->isBusy());
    QVERIFY(composer->startButton()->isBusy());
    QVERIFY(!composer->promptField()->isEnabled());
    QVERIFY(QTest::qWaitFor([this] { return m_router.project().has_value(); }));
    // It stays busy until the desk replaces it.
    QVERIFY(composer->isBusy());

    const Project project = *m_router.project();
    // The article in front is dropped, and the name ends before "where": "A field log where
    // crews…" gives "Field log".
    QCOMPARE(project.name, QStringLiteral("Field log"));
    QCOMPARE(project.description, prompt);
    QCOMPARE(project.workspaceId, m_workspace);
    // The person who starts a project is its one member, holds both the PO and the PM role, and is
    // its admin.
    QCOMPARE(project.members, (QList<Member>{{m_account->meId(), {Role::po, Role::pm}, true}}));
    const std::optional<Router::Target> target = m_router.target();
    QVERIFY(target);
    QCOMPARE(target->fileId, QStringLiteral("brief"));
    QVERIFY(target->chat);
    QCOMPARE(target->ask, StartComposer::askFor(prompt));
    // The starter seed: the brief is there to land on.
    const QJsonArray brief = await(Backend::db().execute(Query(QStringLiteral("files"))
                                                             .select(QStringLiteral("id"))
                                                             .eq(QStringLiteral("project_id"), project.id)
                                                             .eq(QStringLiteral("id"), QStringLiteral("brief"))));
    QCOMPARE(brief.size(), 1);
}

void TestStartComposer::aRefusalShowsTheServersSentence()
{
    // A workspace the person is not in.
    const auto composer = makeComposer(QStringLiteral("00000000-0000-4000-8000-000000000000"));
    composer->promptField()->setPlainText(QStringLiteral("Refused app"));
    QTest::mouseClick(composer->startButton(), Qt::LeftButton);
    // The click turns the composer busy before it returns, so this waits for the server's answer
    // and can't pass too early.
    QVERIFY(QTest::qWaitFor([&] { return !composer->isBusy(); }));
    // The composer supplies the words up to the colon and the server the sentence after it.
    QCOMPARE(composer->errorText(), QStringLiteral("Couldn't start the project: You can only start projects in your own workspaces."));
    QVERIFY(composer->startButton()->isEnabled());
    QVERIFY(composer->promptField()->isEnabled());
    // The prompt stays and the controls come back, so the person can try again without typing it
    // anew.
    QCOMPARE(composer->text(), QStringLiteral("Refused app"));
    QVERIFY(!m_router.project());
    QVERIFY(!m_router.target());
}

void TestStartComposer::theProjectOpensWhenTheComposerIsGone()
{
    auto composer = makeComposer(std::nullopt);
    composer->promptField()->setPlainText(QStringLiteral("Orphan tracker"));
    composer->start();
    // No event has been processed since start(), so the composer goes while its request is under
    // way. What follows can rest on the router and the account alone.
    composer.reset();
    QVERIFY(QTest::qWaitFor([this] { return m_router.project().has_value(); }));
    QCOMPARE(m_router.project()->name, QStringLiteral("Orphan tracker"));
    QCOMPARE(m_router.project()->workspaceId, std::nullopt);
}

void TestStartComposer::dictationAddsToThePrompt()
{
    TestSupport::FixedSite site;
    site.answer(200, R"({"text":"and a mobile app"})");
    Backend::configureForTesting(m_server->url(), m_server->key(), site.url());
    // The guard also runs when a check returns early. It is declared after the site, so the
    // address is put back before the site goes.
    const auto restore = qScopeGuard([this] { Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url()); });

    const auto composer = makeComposer(m_workspace);
    // The trailing space is deliberate: the transcript must join with one space, not two.
    composer->promptField()->setPlainText(QStringLiteral("Budget tracker "));
    QTest::mouseClick(composer->micButton(), Qt::LeftButton);
    QCOMPARE(composer->recorder().state(), Recorder::State::recording);
    // Long enough to be written down once the meter has sampled it.
    QTRY_VERIFY(composer->recorder().elapsed() >= Recorder::minDuration);
    QVERIFY(composer->recordingRow()->isVisible());
    QVERIFY(!composer->promptField()->isVisible());
    QVERIFY(!composer->startButton()->isVisible());
    QVERIFY(composer->doneButton()->isEnabled());
    QTest::mouseClick(composer->doneButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return composer->text() == QStringLiteral("Budget tracker and a mobile app"); }));
    QVERIFY(composer->promptField()->isVisible());
    QVERIFY(composer->promptField()->hasFocus());

    // Into an empty prompt the transcript alone; a cancelled one changes nothing.
    composer->promptField()->setPlainText(QString());
    QTest::mouseClick(composer->micButton(), Qt::LeftButton);
    // Cancelled straight away, the recording is dropped and the recorder is idle at once, with no
    // transcript to wait for.
    QTest::mouseClick(composer->cancelButton(), Qt::LeftButton);
    QCOMPARE(composer->recorder().state(), Recorder::State::idle);
    QCOMPARE(composer->text(), QString());
    QTest::mouseClick(composer->micButton(), Qt::LeftButton);
    QTRY_VERIFY(composer->recorder().elapsed() >= Recorder::minDuration);
    composer->finishRecording();
    QVERIFY(QTest::qWaitFor([&] { return composer->text() == QStringLiteral("and a mobile app"); }));
}

void TestStartComposer::aFailedTranscriptionKeepsThePrompt()
{
    // The refusal comes from the server, so the recording itself runs its normal course and fails
    // at the transcription.
    m_server->setSpeechEnabled(false);
    const auto restore = qScopeGuard([this] { m_server->setSpeechEnabled(true); });
    const auto composer = makeComposer(m_workspace);
    composer->promptField()->setPlainText(QStringLiteral("Budget tracker"));
    QTest::mouseClick(composer->micButton(), Qt::LeftButton);
    QTRY_VERIFY(composer->recorder().elapsed() >= Recorder::minDuration);
    QTest::mouseClick(composer->doneButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return composer->recorder().state() == Recorder::State::idle; }));
    QCOMPARE(composer->text(), QStringLiteral("Budget tracker"));
    QCOMPARE(composer->errorText(), QStringLiteral("Voice messages can't be transcribed on this local server."));
}

QTEST_MAIN(TestStartComposer)
#include "tst_start_composer.moc"
