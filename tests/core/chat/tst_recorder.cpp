/*
 * Drives the voice recorder from start to finished text, with a scripted capture in place of a
 * microphone. A test fills in a FakeCapture::Script and hands it to recording(), which starts the
 * recorder and waits for a first sample. The test then ends the recording and looks at the text,
 * error, state and file that are left. initTestCase runs before the tests, starts the server,
 * signs in and points Backend at it, and they share that setup. Tests that need a canned reply
 * point Backend's third address at a FixedSite and put it back before they compare.
 */
#include "core/backend/backend.h"
#include "core/chat/recorder.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/fake_capture.h"
#include "../../support/fixed_site.h"
#include "../../support/server_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using TestSupport::await;
using TestSupport::FakeCapture;

namespace {

const QString password = QStringLiteral("a long enough password");

// A file that can't be opened gives empty audio and no message, so look at the test data directory
// first when a row that uses it fails.
QByteArray speechFixture(const char *name)
{
    QFile file(QStringLiteral(VANTOLY_TEST_DATA "/speech/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void level_data();
    void level();
    void keepsTheLast48Levels();
    void noInputIsRefused();
    void captureThatWontStart();
    void shortRecordingIsNotSent_data();
    void shortRecordingIsNotSent();
    void formBody_data();
    void formBody();
    void fileIsRemoved_data();
    void fileIsRemoved();
    void transcription_data();
    void transcription();
    void replies_data();
    void replies();

private:
    //! A recorder over \a script, started and sampled at least once.
    std::unique_ptr<Recorder> recording(FakeCapture::Script &script);

    // Started once and shared by the tests that follow, so a test that turns speech off or
    // redirects Backend has to undo that before it returns.
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QString m_projectId;
};

void TestRecorder::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    const QString userId = m_server->createUser(QStringLiteral("ada@example.com"), password);
    m_projectId = m_server->createProject(userId, QStringLiteral("Acme"));
    // Has to come before the sign-in, which goes through Backend::db(). The third address is the
    // one that single tests swap for a FixedSite; the first two stay on this server so the
    // signed-in account keeps working.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
}

// The capture gets a pointer to the caller's script, so the script must outlive the recorder. The
// tests declare the script first, which makes it the last of the two to be destroyed.
std::unique_ptr<Recorder> TestRecorder::recording(FakeCapture::Script &script)
{
    auto recorder = std::make_unique<Recorder>([&script] { return std::make_unique<FakeCapture>(&script); });
    recorder->start();
    // A refused start leaves the state idle and would never sample, so the wait is skipped for it.
    // The wait runs the event loop, and running out of time warns but doesn't fail the test.
    if (recorder->state() == Recorder::State::recording && !QTest::qWaitFor([&] { return script.samples > 0; }))
        qWarning("The recorder never sampled its meter.");
    return recorder;
}

// The rows fit a straight line from -50 dB at 0 to 0 dB at 1, clamped at both ends: -25 gives (-25
// + 50) / 50 = 0.5, while -60 stays at 0 and +3 at 1.
void TestRecorder::level_data()
{
    QTest::addColumn<float>("decibels");
    QTest::addColumn<float>("level");

    QTest::newRow("-60") << -60.0f << 0.0f;
    QTest::newRow("-50") << -50.0f << 0.0f;
    QTest::newRow("-25") << -25.0f << 0.5f;
    QTest::newRow("0") << 0.0f << 1.0f;
    QTest::newRow("+3") << 3.0f << 1.0f;
}

void TestRecorder::level()
{
    QFETCH(float, decibels);
    QFETCH(float, level);
    QCOMPARE(Recorder::level(decibels), level);
}

void TestRecorder::keepsTheLast48Levels()
{
    FakeCapture::Script script;
    script.power = -50;
    std::unique_ptr<Recorder> recorder = recording(script);
    QCOMPARE(recorder->levels().first(), 0.0f);
    script.power = 0;
    // The script goes from -50 dB (level 0) to 0 dB (level 1) after the first samples. If 48
    // levels are kept, 60 samples push out at least the 12 oldest, so the list must now begin with
    // a loud one.
    QTRY_VERIFY_WITH_TIMEOUT(script.samples >= 60, 10000);
    QCOMPARE(recorder->levels().size(), Recorder::keptLevels);
    QCOMPARE(recorder->levels().first(), 1.0f); // the first samples are gone
    QCOMPARE(recorder->elapsed(), 1.0);

    recorder->cancel();
    QCOMPARE(recorder->state(), Recorder::State::idle);
    QCOMPARE(recorder->levels().size(), Recorder::keptLevels); // kept until the next start
    recorder->start();
    QVERIFY(recorder->levels().isEmpty());
}

void TestRecorder::noInputIsRefused()
{
    FakeCapture::Script script;
    script.hasInput = false;
    std::unique_ptr<Recorder> recorder = recording(script);
    QCOMPARE(recorder->state(), Recorder::State::idle);
    QCOMPARE(recorder->error(), QStringLiteral("Vantoly can't hear you. Allow the microphone in Settings."));
    // The path is still empty, so the refusal came before the capture was given a file to write.
    QVERIFY(script.path.isEmpty());
}

void TestRecorder::captureThatWontStart()
{
    FakeCapture::Script script;
    script.starts = false;
    std::unique_ptr<Recorder> recorder = recording(script);
    QCOMPARE(recorder->state(), Recorder::State::idle);
    QCOMPARE(recorder->error(), QStringLiteral("Couldn't start recording."));
}

// The limit is inclusive: 0.4 s is long enough, 0.39 s is not.
void TestRecorder::shortRecordingIsNotSent_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("sent");

    QTest::newRow("0.39 s") << 0.39 << false;
    QTest::newRow("0.4 s") << 0.4 << true;
}

void TestRecorder::shortRecordingIsNotSent()
{
    QFETCH(double, seconds);
    QFETCH(bool, sent);
    TestSupport::FixedSite site;
    // The site would answer with a text, so a missing text means that the recorder dropped the
    // recording itself.
    site.answer(200, R"({"text":"hi"})");
    Backend::configureForTesting(m_server->url(), m_server->key(), site.url());
    FakeCapture::Script script;
    script.time = seconds;
    std::unique_ptr<Recorder> recorder = recording(script);
    const std::optional<QString> text = await(recorder->finish(m_projectId));
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // Backend pointing at a site that is gone.
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    QCOMPARE(text.has_value(), sent);
    // Holds for both rows: a recording that is too short is dropped silently, without an error for
    // the user.
    QCOMPARE(recorder->error(), std::nullopt);
    QCOMPARE(recorder->state(), Recorder::State::idle);
}

void TestRecorder::formBody_data()
{
    QTest::addColumn<std::optional<QString>>("projectId");
    QTest::addColumn<QByteArray>("body");

    // Each part opens with two hyphens and the boundary, and the closing line has two more at the
    // end. The audio part comes last, after the optional project part.
    const QByteArray audioPart = "--vantoly-B\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"voice.m4a\"\r\n"
                                 "Content-Type: audio/mp4\r\n\r\nAUDIO\r\n--vantoly-B--\r\n";
    QTest::newRow("with a project")
        << std::optional<QString>("0b1c2d3e-0000-4000-8000-000000000001")
        << "--vantoly-B\r\nContent-Disposition: form-data; name=\"projectId\"\r\n\r\n0b1c2d3e-0000-4000-8000-000000000001\r\n"
               + audioPart;
    QTest::newRow("without") << std::optional<QString>() << audioPart;
    // An id with a quote or a line break could end its header or fake a boundary inside the form.
    // Such an id, like an empty one, is left out whole rather than escaped, so the body equals the
    // one without a project.
    QTest::newRow("a quote in the id") << std::optional<QString>("p\"; name=\"x") << audioPart;
    QTest::newRow("a line break in the id") << std::optional<QString>("p\r\n--vantoly-B") << audioPart;
    QTest::newRow("an empty id") << std::optional<QString>("") << audioPart;
}

void TestRecorder::formBody()
{
    QFETCH(std::optional<QString>, projectId);
    QFETCH(QByteArray, body);
    QCOMPARE(Recorder::formBody("vantoly-B", projectId, "AUDIO"), body);
}

void TestRecorder::fileIsRemoved_data()
{
    QTest::addColumn<QString>("ending");

    QTest::newRow("finish") << "finish";
    QTest::newRow("finish too short") << "short";
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("the recorder gone") << "gone";
}

void TestRecorder::fileIsRemoved()
{
    QFETCH(QString, ending);
    FakeCapture::Script script;
    if (ending == "short")
        script.time = 0.1;
    std::unique_ptr<Recorder> recorder = recording(script);
    QVERIFY(QFileInfo::exists(script.path));
    // The recording holds someone's voice, so the group can't read it and others can neither read
    // nor write it.
    QCOMPARE(QFileInfo(script.path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    // "finish" and "short" both take the last branch and differ just in the scripted time. The
    // text that finish() gives is ignored, since the file has to go whatever the outcome.
    if (ending == "cancel")
        recorder->cancel();
    else if (ending == "gone")
        recorder.reset();
    else
        await(recorder->finish(std::nullopt));
    QVERIFY(!QFileInfo::exists(script.path));

    // A new recording gets a new file.
    if (recorder) {
        // Copied, because the next start overwrites script.path.
        const QString first = script.path;
        recorder->start();
        QVERIFY(script.path != first);
        recorder->cancel();
    }
}

void TestRecorder::transcription_data()
{
    QTest::addColumn<QByteArray>("audio");
    QTest::addColumn<bool>("speechOn");
    QTest::addColumn<bool>("heard");
    QTest::addColumn<std::optional<QString>>("error");

    QTest::newRow("spoken") << speechFixture("spoken.wav") << true << true << std::optional<QString>();
    QTest::newRow("silent") << speechFixture("silent.wav") << true << false
                            << std::optional<QString>("Didn't catch anything. Try again a little closer.");
    QTest::newRow("turned off") << speechFixture("spoken.wav") << false << false
                                << std::optional<QString>("Voice messages can't be transcribed on this local server.");
}

void TestRecorder::transcription()
{
    QFETCH(QByteArray, audio);
    QFETCH(bool, speechOn);
    QFETCH(bool, heard);
    QFETCH(std::optional<QString>, error);
    // Only the rows that need the engine are skipped; the "turned off" row runs without it.
    if (speechOn && !m_server->hasSpeechEngine())
        QSKIP("The speech engine is not installed.");
    m_server->setSpeechEnabled(speechOn);
    FakeCapture::Script script;
    script.audio = audio;
    std::unique_ptr<Recorder> recorder = recording(script);
    QList<Recorder::State> states;
    // Connected after recording() has started the recorder, so the change to recording isn't in
    // the list and exactly two states are expected.
    connect(recorder.get(), &Recorder::stateChanged, this, [&](Recorder::State state) { states.append(state); });
    const std::optional<QString> text = await(recorder->finish(m_projectId));
    m_server->setSpeechEnabled(true);
    QCOMPARE(text.has_value(), heard);
    // Checks for some words, not for exact ones, so the test doesn't hang on how the engine spells
    // what it heard.
    if (text)
        QVERIFY(!text->trimmed().isEmpty());
    QCOMPARE(recorder->error(), error);
    QCOMPARE(states, (QList{Recorder::State::transcribing, Recorder::State::idle}));
}

void TestRecorder::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("error");

    using Text = std::optional<QString>;
    // The text is passed on untrimmed.
    QTest::newRow("blanks kept") << 200 << QByteArray(R"({"text":"  hi  "})") << Text("  hi  ") << Text();
    // One member that isn't a string spoils the whole reply, even with a good text beside it, and
    // the user sees the same sentence as after silence.
    QTest::newRow("a number beside the text") << 200 << QByteArray(R"({"text":"hi","n":1})") << Text()
                                              << Text("Didn't catch anything. Try again a little closer.");
    // An error sentence from the server is shown as it is. Without one, as in the next row, the
    // message is built from the status number.
    QTest::newRow("an error sentence") << 503 << QByteArray(R"({"error":"Busy."})") << Text() << Text("Busy.");
    QTest::newRow("502 without a body") << 502 << QByteArray() << Text() << Text("The server said 502.");
}

void TestRecorder::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, error);
    TestSupport::FixedSite site;
    site.answer(status, body);
    Backend::configureForTesting(m_server->url(), m_server->key(), site.url());
    FakeCapture::Script script;
    std::unique_ptr<Recorder> recorder = recording(script);
    const std::optional<QString> heard = await(recorder->finish(std::nullopt));
    Backend::configureForTesting(m_server->url(), m_server->key(), m_server->url());
    QCOMPARE(heard, text);
    QCOMPARE(recorder->error(), error);
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
