// The Ask window's controller: sends through a store of its own to a web API that
// answers as the test tells it, and dictates with a scripted microphone.
#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/account/router.h"
#include "desktop/mac_app.h"
#include "desktop/quick_ask.h"
#include "desktop/quick_ask_view.h"
#include "views/controls/push_button.h"
#include "views/controls/spinner.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"
#include "support/coro_wait.h"
#include "support/fake_capture.h"
#include "support/fixed_site.h"
#include "support/server_fixture.h"
#include "support/test_session.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QLabel>
#include <QSettings>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::await;
using TestSupport::FakeCapture;
using Step = QuickAsk::Step;

namespace {

const QString password = QStringLiteral("a long enough password");

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase() first, and each _data slot
// supplies the rows for the test of the same name. The tests share one server, one signed-in
// session and one web API stub. The stored project also outlives a test, so a test that depends on
// it removes or sets the key first.
class TestQuickAsk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theChosenProjectIsStored();
    void send_data();
    void send();
    void anErrorOutlivesALaterSend();
    void dictation_data();
    void dictation();
    void finishOnlyWhileListening_data();
    void finishOnlyWhileListening();

    void viewChoosesTheFirstOwnProject();
    void viewLeavesTheStoredChoiceBeforeProjectsArrive();
    void viewShowsThePhase_data();
    void viewShowsThePhase();
    void viewStandsOutOverAWindow_data();
    void viewStandsOutOverAWindow();
    void viewSendsClosesAndReopens();
    void viewKeys();

private:
    // The returned controller keeps a reference to the script inside its capture factory, so the
    // script must outlive it. Each test therefore declares the script before the controller.
    std::unique_ptr<QuickAsk> makeAsk(FakeCapture::Script &script);

    // Members are destroyed in reverse order: the session goes before the site and the server it
    // was set up with, and this folder, where the settings are pointed, goes last.
    QTemporaryDir m_folder;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    TestSupport::FixedSite m_site;
    std::unique_ptr<Session> m_session;
    Account *m_account = nullptr; // the session's
    DesktopAppearance m_desktop;
    // Built on the address of m_desktop, so it must be declared after it. The tests share it, and
    // one that changes its setting has to put it back.
    std::unique_ptr<Theme> m_theme;
    Router m_router;
    // The id the server gave the project "Shop", which is what the controller stores, not the
    // name.
    QString m_shop;
};

void TestQuickAsk::initTestCase()
{
    // Must come before the first QSettings is built, because objects that already exist keep their
    // old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    const QString ann = m_server->createUser(QStringLiteral("ann@example.com"), password);
    m_shop = m_server->createProject(ann, QStringLiteral("Shop"));
    // The addresses are set before the session is made and signs in.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_site.url());
    m_session = TestSupport::makeSession();
    m_account = &m_session->account();
    m_account->watch();
    await(m_account->signIn(QStringLiteral("ann@example.com"), password));
    // The sign-in finishing is not taken to mean that the account's data is there. Later tests
    // look up "Shop" in it, so this keeps the event loop running until it has loaded.
    QTRY_VERIFY(m_account->loaded());
    m_theme = std::make_unique<Theme>(&m_desktop);
}

std::unique_ptr<QuickAsk> TestQuickAsk::makeAsk(FakeCapture::Script &script)
{
    // The factory makes a new capture on each call, all of them driven by the one script.
    return std::make_unique<QuickAsk>([&script] { return std::make_unique<FakeCapture>(&script); });
}

void TestQuickAsk::theChosenProjectIsStored()
{
    // Starts from no stored choice, whatever an earlier run or test left behind.
    QSettings().remove(QLatin1String(QuickAsk::projectKey));
    FakeCapture::Script script;
    QCOMPARE(makeAsk(script)->projectId(), QString());

    std::unique_ptr<QuickAsk> ask = makeAsk(script);
    ask->setProjectId(m_shop);
    QCOMPARE(QSettings().value(QLatin1String(QuickAsk::projectKey)).toString(), m_shop);
    // A newly made controller shares nothing with the first one except the settings, so the id can
    // only have come from there.
    QCOMPARE(makeAsk(script)->projectId(), m_shop);
    // An empty choice is written too, as empty text.
    ask->setProjectId(QString());
    // value() gives an empty string for a missing key as well, so only contains() tells an empty
    // choice from a removed one.
    QVERIFY(QSettings().contains(QLatin1String(QuickAsk::projectKey)));
    QCOMPARE(QSettings().value(QLatin1String(QuickAsk::projectKey)).toString(), QString());
}

void TestQuickAsk::send_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("status");
    QTest::addColumn<QuickAsk::Phase>("phase");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<bool>("error");

    // A default-constructed phase is the typing one. Every row that doesn't end with the question
    // handed over expects to be back here.
    const QuickAsk::Phase typing;
    // The site would accept this question, so staying in typing with the white space untouched
    // shows that the controller itself held it back.
    QTest::newRow("blank") << " \n\t " << "shop" << 202 << typing << " \n\t " << false;
    QTest::newRow("no project chosen") << "Hi" << "" << 202 << typing << "Hi" << false;
    // An id that is set but belongs to no project is treated like no choice: the text stays and no
    // error is shown.
    QTest::newRow("a project no longer there") << "Hi" << "gone" << 202 << typing << "Hi" << false;
    // The only row that clears the field. The phase carries the project's name, which the view
    // later puts in its confirmation.
    QTest::newRow("handed to the agent") << "  Shall we start?\n" << "shop" << 202 << QuickAsk::Phase::sentTo("Shop") << ""
                                         << false;
    // The field keeps the question after a failure, so it can be sent again without retyping.
    QTest::newRow("the agent could not start") << "Shall we start?" << "shop" << 500 << typing << "Shall we start?" << true;
}

void TestQuickAsk::send()
{
    QFETCH(QString, text);
    QFETCH(QString, project);
    QFETCH(int, status);
    QFETCH(QuickAsk::Phase, phase);
    QFETCH(QString, textAfter);
    QFETCH(bool, error);

    // The body has to fit the status: a job id goes with 202, an error text with anything else.
    m_site.answer(status, status == 202 ? QByteArray(R"({"jobId":"x"})") : QByteArray(R"({"error":"down"})"));
    FakeCapture::Script script;
    std::unique_ptr<QuickAsk> ask = makeAsk(script);
    // "shop" stands for the real id. Other values pass through as they are, so "" and "gone" reach
    // the controller as ids.
    ask->setProjectId(project == QLatin1String("shop") ? m_shop : project);
    ask->setText(text);
    // Made after the setters, so the first entry is the first change send() makes. The failing row
    // ends in typing like the rows that send nothing, and only this record shows that it went
    // through sending.
    QSignalSpy phases(ask.get(), &QuickAsk::phaseChanged);
    await(ask->send(*m_account));
    QCOMPARE(ask->phase(), phase);
    QCOMPARE(ask->text(), textAfter);
    QCOMPARE(ask->error().has_value(), error);
    if (error)
        QVERIFY2(ask->error()->startsWith(QStringLiteral("I couldn't start on that: ")), qPrintable(*ask->error()));
    // Sending shows while it runs, whenever something is sent.
    QCOMPARE(!phases.isEmpty() && phases.constFirst().constFirst().value<QuickAsk::Phase>().step == Step::sending,
             project == QLatin1String("shop") && !text.trimmed().isEmpty());
}

// A send that succeeds doesn't clear the error of an earlier one; listen() does. The second send
// needs no new text, since the failed one left "First" in the field.
void TestQuickAsk::anErrorOutlivesALaterSend()
{
    FakeCapture::Script script;
    std::unique_ptr<QuickAsk> ask = makeAsk(script);
    ask->setProjectId(m_shop);
    ask->setText(QStringLiteral("First"));
    m_site.answer(500, R"({"error":"down"})");
    await(ask->send(*m_account));
    // A copy, so the later comparison is with the text as it stood after the first send.
    const std::optional<QString> failure = ask->error();
    QVERIFY(failure);

    m_site.answer(202, R"({"jobId":"x"})");
    await(ask->send(*m_account));
    QCOMPARE(ask->phase(), QuickAsk::Phase::sentTo("Shop"));
    QCOMPARE(ask->error(), failure);
    // Starting to dictate clears it.
    ask->listen();
    QCOMPARE(ask->error(), std::nullopt);
    QCOMPARE(ask->phase().step, Step::listening);
    // Ends the recording that listen() began before the controller and its script go out of scope.
    ask->recorder().cancel();
}

void TestQuickAsk::dictation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("error");

    // The typed text is trimmed and joined to the transcript by one space: "  Hello \n" and
    // "there" give "Hello there".
    QTest::newRow("joined to typed text") << "  Hello \n" << 1.0 << 200 << false << "Hello there" << false;
    QTest::newRow("into an empty field") << "" << 1.0 << 200 << false << "there" << false;
    // 0.1 seconds is under the shortest recording that gets transcribed. The text keeps its outer
    // spaces, so it isn't trimmed unless there is a transcript to join, and no error is shown.
    QTest::newRow("too short keeps the text as it is") << "  Hello " << 0.1 << 200 << false << "  Hello " << false;
    QTest::newRow("transcription failed") << "Hello" << 1.0 << 500 << false << "Hello" << true;
    // Esc goes back to typing at once; the transcript still lands when it comes.
    QTest::newRow("a transcript after Esc") << "Hello" << 1.0 << 200 << true << "Hello there" << false;
}

void TestQuickAsk::dictation()
{
    QFETCH(QString, typed);
    QFETCH(double, seconds);
    QFETCH(int, status);
    QFETCH(bool, escape);
    QFETCH(QString, text);
    QFETCH(bool, error);

    m_site.answer(status, status == 200 ? QByteArray(R"({"text":"there"})") : QByteArray(R"({"error":"Speech is off."})"));
    FakeCapture::Script script;
    // The length the fake microphone reports, which decides whether the recording counts as too
    // short.
    script.time = seconds;
    std::unique_ptr<QuickAsk> ask = makeAsk(script);
    ask->setProjectId(m_shop);
    ask->setText(typed);
    ask->listen();
    QCOMPARE(ask->phase().step, Step::listening);
    // Finishing before any sound has come in would test an empty recording, so this waits for the
    // first samples.
    QVERIFY(QTest::qWaitFor([&] { return script.samples > 0; }));

    // Made after listen(), so the listening phase isn't in the record and the first entry belongs
    // to finish().
    QSignalSpy phases(ask.get(), &QuickAsk::phaseChanged);
    // A QCoro task starts running at once and returns here at its first suspension. The phase can
    // therefore be checked before the transcript is awaited, and Esc can be played in between.
    QCoro::Task<> finishing = ask->finish();
    QCOMPARE(phases.constFirst().constFirst().value<QuickAsk::Phase>().step, Step::transcribing);
    // Does by hand what Esc amounts to here: the recorder is cancelled and the phase goes back to
    // typing while finish() is still under way.
    if (escape) {
        ask->recorder().cancel();
        ask->setPhase({});
    }
    await(std::move(finishing));
    // Every row ends in typing, whether it got a transcript, was too short, failed or was escaped.
    QCOMPARE(ask->phase().step, Step::typing);
    QCOMPARE(ask->text(), text);
    QCOMPARE(ask->error().has_value(), error);
}

void TestQuickAsk::finishOnlyWhileListening_data()
{
    QTest::addColumn<QuickAsk::Phase>("phase");

    QTest::newRow("typing") << QuickAsk::Phase{};
    QTest::newRow("transcribing") << QuickAsk::Phase{Step::transcribing, {}};
    QTest::newRow("sending") << QuickAsk::Phase{Step::sending, {}};
    QTest::newRow("sent") << QuickAsk::Phase::sentTo("Shop");
}

// finish() must do nothing in any phase but listening. The phase is set directly and nothing is
// recorded, so a finish() that went ahead would show as a changed phase.
void TestQuickAsk::finishOnlyWhileListening()
{
    QFETCH(QuickAsk::Phase, phase);

    FakeCapture::Script script;
    std::unique_ptr<QuickAsk> ask = makeAsk(script);
    ask->setText(QStringLiteral("Kept"));
    ask->setPhase(phase);
    await(ask->finish());
    QCOMPARE(ask->phase(), phase);
    QCOMPARE(ask->text(), QStringLiteral("Kept"));
}

void TestQuickAsk::viewChoosesTheFirstOwnProject()
{
    // With no stored project a controller alone has an empty id, as theChosenProjectIsStored()
    // checks. Here one is chosen by the time the view is shown, and it is stored too.
    QSettings().remove(QLatin1String(QuickAsk::projectKey));
    MacApp mac(*m_session, m_router);
    QuickAskView view(mac, *m_theme, {});
    view.show();
    QCOMPARE(mac.quickAsk().projectId(), m_shop);
    QCOMPARE(QSettings().value(QLatin1String(QuickAsk::projectKey)).toString(), m_shop);
    // A group's name is a heading that can't be chosen; its projects follow it.
    QComboBox *picker = view.picker();
    // One group with one project makes two rows: the heading in row 0 and "Shop" in row 1, so the
    // first row that can be chosen is 1.
    QCOMPARE(picker->count(), 2);
    const auto *model = qobject_cast<QStandardItemModel *>(picker->model());
    QVERIFY(!model->item(0)->isEnabled());
    QCOMPARE(picker->itemText(1), QStringLiteral("Shop"));
    QCOMPARE(picker->currentIndex(), 1);
    QCOMPARE(view.field()->placeholderText(), QStringLiteral("Ask Vantoly about Shop…"));

    // A stored id without a row selects none, and names nothing.
    mac.quickAsk().setProjectId(QStringLiteral("elsewhere"));
    QCOMPARE(picker->currentIndex(), -1);
    QCOMPARE(view.field()->placeholderText(), QStringLiteral("Ask Vantoly about a project…"));
}

void TestQuickAsk::viewLeavesTheStoredChoiceBeforeProjectsArrive()
{
    QSettings().setValue(QLatin1String(QuickAsk::projectKey), QStringLiteral("stored"));
    // Nothing signs this session in, so it has no projects. An id that matches none of them must
    // then be kept, because the projects may still arrive.
    Session starting;
    MacApp mac(starting, m_router);
    QuickAskView view(mac, *m_theme, {});
    view.show();
    QCOMPARE(mac.quickAsk().projectId(), QStringLiteral("stored"));
    QCOMPARE(QSettings().value(QLatin1String(QuickAsk::projectKey)).toString(), QStringLiteral("stored"));
}

void TestQuickAsk::viewShowsThePhase_data()
{
    QTest::addColumn<QuickAsk::Phase>("phase");
    QTest::addColumn<bool>("mic");
    QTest::addColumn<bool>("field");
    QTest::addColumn<bool>("dictation");
    QTest::addColumn<bool>("sent");

    QTest::newRow("typing") << QuickAsk::Phase{} << true << true << false << false;
    // The field stays visible while sending but is disabled, with the spinner beside it in place
    // of the microphone.
    QTest::newRow("sending") << QuickAsk::Phase{Step::sending, {}} << false << true << false << false;
    QTest::newRow("listening") << QuickAsk::Phase{Step::listening, {}} << false << false << true << false;
    QTest::newRow("transcribing") << QuickAsk::Phase{Step::transcribing, {}} << false << false << true << false;
    QTest::newRow("sent") << QuickAsk::Phase::sentTo("Shop") << false << false << false << true;
}

void TestQuickAsk::viewShowsThePhase()
{
    QFETCH(QuickAsk::Phase, phase);
    QFETCH(bool, mic);
    QFETCH(bool, field);
    QFETCH(bool, dictation);
    QFETCH(bool, sent);

    MacApp mac(*m_session, m_router);
    QuickAskView view(mac, *m_theme, {});
    // isVisible() is true only when the whole chain of parents is shown, so the view has to be
    // shown before these checks mean anything.
    view.show();
    // Set after the view is built and shown, so this checks that the view follows a change and not
    // only that it starts out right.
    mac.quickAsk().setPhase(phase);
    QCOMPARE(view.micButton()->isVisible(), mic);
    QCOMPARE(view.field()->isVisible(), field);
    QCOMPARE(view.field()->isEnabled(), phase.step != Step::sending);
    QCOMPARE(view.sendingSpinner()->isVisible(), phase.step == Step::sending);
    QCOMPARE(view.levels()->isVisible(), dictation);
    QCOMPARE(view.doneButton()->isVisible(), phase.step == Step::listening);
    QCOMPARE(view.sentLabel()->isVisible(), sent);
    if (dictation)
        QCOMPARE(view.statusLabel()->text(), phase.step == Step::listening ? "Listening" : "Writing it down…");
    if (sent)
        QCOMPARE(view.sentLabel()->text(), "Sent to Vantoly in Shop. You'll get a notification when it answers.");
    // Bars of level 0 and 1 are 3 and 30 high.
    QCOMPARE(LevelStrip::bar(0, 0, 34).height(), 3.0);
    QCOMPARE(LevelStrip::bar(1, 1, 34).height(), 30.0);
}

void TestQuickAsk::viewStandsOutOverAWindow_data()
{
    QTest::addColumn<QString>("look");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TestQuickAsk::viewStandsOutOverAWindow()
{
    // The panel is drawn in a window's own colours: only its edge tells it from a window
    // behind it, a light one above all.
    QFETCH(QString, look);
    m_theme->setSetting(look);
    // A failed QCOMPARE returns from the test at once. The guard still puts the shared theme back,
    // so later tests don't run in this row's look.
    const auto restore = qScopeGuard([this] { m_theme->setSetting(QStringLiteral("system")); });
    MacApp mac(*m_session, m_router);
    QuickAskView view(mac, *m_theme, {});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage face = view.grab().toImage();
    const Tokens colors(m_theme->appearance());
    // The light colours are needed in the dark row as well, since the window behind may be a light
    // one whatever the panel's own look.
    const Tokens light(Appearance::light);
    const int middle = face.height() / 2;
    // Eight pixels in from the left is past the edge line and on the panel's own surface.
    QCOMPARE(face.pixelColor(8, middle), colors[Color::Token::panel]);
    for (const QPoint edge : {QPoint(0, middle), QPoint(face.width() - 1, middle), QPoint(face.width() / 2, 0),
                              QPoint(face.width() / 2, face.height() - 1)}) {
        const QColor shown = face.pixelColor(edge);
        QCOMPARE(shown, colors[Color::Token::lineStrong]);
        QVERIFY(shown != light[Color::Token::bg] && shown != light[Color::Token::panel]);
    }
    // The picture is written only when this variable names a folder, as ask-light.png or
    // ask-dark.png.
    const QString folder = qEnvironmentVariable("VANTOLY_GRABS");
    if (!folder.isEmpty())
        face.save(folder + "/ask-" + look + ".png");
}

void TestQuickAsk::viewSendsClosesAndReopens()
{
    m_site.answer(202, R"({"jobId":"x"})");
    MacApp mac(*m_session, m_router);
    mac.quickAsk().setProjectId(m_shop);
    int closes = 0;
    // Held by pointer so that it can be replaced below while the controller in mac lives on. The
    // callback only counts, so the view stays usable after it asks to close.
    auto view = std::make_unique<QuickAskView>(mac, *m_theme, [&] { ++closes; });
    view->show();
    view->field()->setFocus();
    QTest::keyClicks(view->field(), QStringLiteral("Shall we"));
    // Shift+Return breaks the line; Return sends.
    QTest::keyClick(view->field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view->field(), QStringLiteral("start?"));
    QCOMPARE(mac.quickAsk().text(), QStringLiteral("Shall we\nstart?"));
    QTest::keyClick(view->field(), Qt::Key_Return);
    QTRY_COMPARE(mac.quickAsk().phase(), QuickAsk::Phase::sentTo("Shop"));
    QCOMPARE(view->field()->toPlainText(), QString());
    // The confirmation has to be seen first, so reaching the sent phase doesn't close the window
    // by itself; that comes a moment later.
    QCOMPARE(closes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 3000);

    // Reopened: still the confirmation, and no closing by itself.
    view = std::make_unique<QuickAskView>(mac, *m_theme, [&] { ++closes; });
    // The phase belongs to the controller and not to the view, so a new view opens on the
    // confirmation the old one left.
    view->show();
    QVERIFY(view->sentLabel()->isVisible());
    QVERIFY(!view->field()->isVisible());
    // Waits 300 ms beyond the auto-close time, so a close that was wrongly scheduled would have
    // been counted by now.
    QTest::qWait(int(QuickAskView::autoClose.count()) + 300);
    QCOMPARE(closes, 1);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QCOMPARE(closes, 2);
    // Esc on the confirmation also resets the phase, so the field is back for the next question.
    QCOMPARE(mac.quickAsk().phase(), QuickAsk::Phase{});
    QVERIFY(view->field()->isVisible());
}

void TestQuickAsk::viewKeys()
{
    MacApp mac(*m_session, m_router);
    int closes = 0;
    QuickAskView view(mac, *m_theme, [&] { ++closes; });
    view.show();
    // Return on a blank question does nothing.
    QTest::keyClick(view.field(), Qt::Key_Return);
    QCOMPARE(mac.quickAsk().phase(), QuickAsk::Phase{});

    // Return while listening presses Done.
    mac.quickAsk().setPhase({Step::listening, {}});
    // Made after the listening phase is set, so the first entry is what Return caused.
    QSignalSpy phases(&mac.quickAsk(), &QuickAsk::phaseChanged);
    // Sent to the view itself, because the field is hidden while listening.
    QTest::keyClick(&view, Qt::Key_Return);
    QVERIFY(!phases.isEmpty());
    QCOMPARE(phases.constFirst().constFirst().value<QuickAsk::Phase>().step, Step::transcribing);
    // Only the phase was set and no recording was begun, so finishing has nothing to transcribe
    // and falls back to typing without closing.
    QTRY_COMPARE(mac.quickAsk().phase().step, Step::typing);
    QCOMPARE(closes, 0);
    // Esc while sent before the auto-close: typing at once, closed once.
    mac.quickAsk().setPhase(QuickAsk::Phase::sentTo("Shop"));
    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(closes, 1);
    // Waits past the auto-close time: the close by Esc must leave no second one pending.
    QTest::qWait(int(QuickAskView::autoClose.count()) + 300);
    QCOMPARE(closes, 1);
}

QTEST_MAIN(TestQuickAsk)
#include "tst_quick_ask.moc"
