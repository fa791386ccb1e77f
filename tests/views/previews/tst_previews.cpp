/*
 * Drives WebFrame and QuickLookView with live page loads and small media files, and checks what
 * they show, refuse or hand to the desktop. The tests share one temporary directory, one style and
 * one Opener that takes the place of the desktop's URL handlers. Web tests set a source, wait for
 * its load to end and then question the page by script. Quick look tests write a file, show it and
 * check the kind or the widgets that result. The test of the absent media module has to run before
 * the others, because they load that module.
 */
#include "core/chat/recorder.h"
#include "platform/media/media_module.h"
#include "views/controls/push_button.h"
#include "views/previews/media_preview.h"
#include "views/previews/preview_style.h"
#include "views/previews/quick_look_view.h"
#include "views/previews/web_frame.h"

#include <QDataStream>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "../../support/web_engine_test.h"

#include <unistd.h>

namespace {

// Receives the addresses QDesktopServices would hand to the desktop.
class Opener : public QObject
{
    Q_OBJECT
public:
    // Grows in the order of the calls. init() empties it before each test, so sizes and positions
    // count from the start of the running test.
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to stay a slot of this name: QDesktopServices finds it at run time by the string "open"
    // given in initTestCase().
    void open(const QUrl &url) { opened.append(url); }
};

// Silence as a 16-bit mono WAV file of `seconds` at 8 kHz.
QByteArray silentWav(int seconds)
{
    const quint32 rate = 8000;
    // One channel of two-byte samples: 20 seconds take 8000 * 2 * 20 = 320000 bytes, which play
    // back as 20000 ms.
    const quint32 data = rate * 2 * seconds;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // RIFF stores its numbers little-endian while QDataStream writes big-endian by default, so
    // without this the sizes and the rate would be misread.
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData puts out just these four bytes; streaming the string with << would add a length
    // before it and a zero after it.
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then the samples. One second gives 36 + 16000 = 16036.
    out << quint32(36 + data);
    out.writeRawData("WAVEfmt ", 8);
    // In order: chunk length, PCM, one channel, samples per second, bytes per second, bytes per
    // sample frame, bits per sample. The fields have fixed widths, so the types matter; rate * 2
    // stays a quint32 and fills four bytes.
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << data;
    return wav + QByteArray(int(data), '\0');
}

// Returns the full path, or an empty string if the file can't be opened. The QFile is closed on
// return, so the content is written out before a test shows the file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return file.fileName();
}

// The browser a frame got from the media module; none before its first source.
QWebEngineView *viewOf(WebFrame &frame)
{
    return frame.findChild<QWebEngineView *>();
}

// Needs a frame that already has its view; call it after setSource().
QWebEngineProfile *profileOf(WebFrame &frame)
{
    return viewOf(frame)->page()->profile();
}

// Runs a script in the frame's page and waits for its result.
QVariant evaluate(WebFrame &frame, const QString &script)
{
    QVariant result;
    bool done = false;
    // The answer arrives later through the event loop. A script that yields undefined gives an
    // invalid QVariant, so a separate flag tells that apart from no answer yet.
    viewOf(frame)->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // Waiting here runs the event loop that delivers the callback. After ten seconds without an
    // answer the caller gets an invalid QVariant, which converts to an empty string or zero.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("The script did not answer");
    return result;
}

} // namespace

class TestPreviews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs these slots in the order of declaration, so this one stays at the top.
    void missingModuleSaysSo();
    void largeHtmlLoads();
    void htmlReachesNoLocalFile();
    void sameSourceLoadsOnce();
    void profilesArePrivate();
    void localPageLoadsNoOtherFile();
    void linkToTheWebOpensInTheBrowser();
    void scriptCannotNavigateAway();
    void rootWithSandboxShowsANote();

    void quickLookByType();
    void quickLookKeepsItsPreview();
    void soundPlaysInPlace();
    void videoShowsItsFrames();
    void unplayableSoundSaysSo();
    void mediaClock_data();
    void mediaClock();
    void cardOpensTheFile();

private:
    bool waitForLoad(WebFrame &frame);

    // A member, so it outlives the views that the tests build with it as locals.
    const PreviewStyle m_style = PreviewStyle::build(Appearance::light);
    Opener m_opener;
    // Shared by the tests and removed with this object. Each test uses file names of its own, so
    // none finds what another left.
    QTemporaryDir m_dir;
};

void TestPreviews::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, which could not write their files.
    QVERIFY(m_dir.isValid());
    // With these three schemes taken over, an opened link or file lands in m_opener and starts no
    // program.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opener, "open");
}

void TestPreviews::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestPreviews::init()
{
    m_opener.opened.clear();
}

// Waits for the end of the current load, however it ended.
bool TestPreviews::waitForLoad(WebFrame &frame)
{
    // The spy sees only signals sent after it is made. Call this straight after setSource(), with
    // no event loop run in between, or the end of the load may already have passed and the wait
    // lasts the full minute.
    QSignalSpy finished(viewOf(frame)->page(), &QWebEnginePage::loadFinished);
    return finished.wait(60000); // generous: sanitizer builds on a busy machine are slow
}

// Clicks the page at `point` as the user would.
static void click(WebFrame &frame, QPoint point)
{
    // The web view receives mouse input through a child widget that it names as its focus proxy; a
    // click sent to the view itself would not reach the page.
    QWidget *input = viewOf(frame)->focusProxy();
    QVERIFY(input);
    QTest::mouseClick(input, Qt::LeftButton, {}, point);
}

// First, before anything loads the module: without it each preview says why in one
// sentence, and nothing starts.
void TestPreviews::missingModuleSaysSo()
{
    QTemporaryDir empty;
    Media::setModuleDirectory(empty.path());
    // The directory is set for the whole process. The guard puts the default back even when a
    // check below returns early, so later tests still find the module.
    const auto restore = qScopeGuard([] { Media::setModuleDirectory({}); });
    // A file that isn't the module is named with the loader's reason.
    QFile broken(empty.filePath(QFileInfo(QStringLiteral(VANTOLY_MEDIA_MODULE)).fileName()));
    // The text sits under the module's own file name, so the loader finds a file there and fails
    // on its content.
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a library") > 0);
    broken.close();
    QVERIFY(!Media::module());
    QVERIFY2(Media::moduleError().contains(QStringLiteral("couldn't be loaded from")), qPrintable(Media::moduleError()));
    QVERIFY(broken.remove());

    // Asked again with the directory now empty, the lookup has to give a single sentence that
    // names the directory: it ends with a full stop and has no other stop followed by a space.
    QVERIFY(!Media::module());
    const QString error = Media::moduleError();
    QVERIFY2(error.contains(empty.path()) && error.endsWith(u'.') && !error.contains(QLatin1String(". ")), qPrintable(error));

    WebFrame frame;
    frame.setSource(WebFrame::Source::html(QStringLiteral("<p>Checkout</p>")));
    QCOMPARE(frame.note(), error);
    QVERIFY(!viewOf(frame));

    const QString pdf = m_dir.filePath(QStringLiteral("missing.pdf"));
    {
        QPdfWriter writer(pdf);
        // The temporary painter ends with this statement and completes the page; the braces then
        // destroy the writer, so the PDF is finished before it is shown.
        QPainter(&writer).drawText(100, 100, QStringLiteral("Brief"));
    }
    const QString wav = writeFile(m_dir, QStringLiteral("missing.wav"), silentWav(1));
    QuickLookView view(m_style);
    // Both types need the module for their preview, so both fall back to the card. Its button
    // stays enabled because the files exist and another program can open them.
    for (const QString &path : {pdf, wav}) {
        view.setUrl(QUrl::fromLocalFile(path));
        QCOMPARE(view.kind(), QuickLookView::Kind::card);
        QVERIFY(view.openButton()->isEnabled());
        bool said = false;
        for (const QLabel *label : view.findChildren<QLabel *>())
            said = said || label->text() == error;
        QVERIFY2(said, qPrintable(path));
    }

    Recorder recorder;
    // Recording depends on the same module. The failure is known as soon as start() returns, with
    // no event loop run, and leaves the recorder idle.
    recorder.start();
    QCOMPARE(recorder.error(), std::optional<QString>(error));
    QCOMPARE(recorder.state(), Recorder::State::idle);

    // Put back, the module loads from the build tree beside this program.
    Media::setModuleDirectory({});
    QVERIFY2(Media::module(), qPrintable(Media::moduleError()));
    QVERIFY(Media::moduleError().isEmpty());
    // The loop above ended on the sound file, so this call repeats the path already shown and the
    // next one changes it. The PDF must then get its real preview and not the card it had before.
    view.setUrl(QUrl::fromLocalFile(wav));
    view.setUrl(QUrl::fromLocalFile(pdf));
    QCOMPARE(view.kind(), QuickLookView::Kind::pdf);
}

void TestPreviews::largeHtmlLoads()
{
    // Beyond what a data: address may carry.
    const QString body(3 << 20, QLatin1Char('x'));
    WebFrame frame;
    // The accented letter in the title checks that text outside ASCII survives the way into the
    // page.
    frame.setSource(WebFrame::Source::html(QStringLiteral("<title>big \u00e9</title><p>") + body));
    QVERIFY(waitForLoad(frame));
    QCOMPARE(evaluate(frame, QStringLiteral("document.title")).toString(), QStringLiteral("big \u00e9"));
    // All 3 * 1048576 = 3145728 characters have to arrive; a shortened page would give a smaller
    // length.
    QCOMPARE(evaluate(frame, QStringLiteral("document.querySelector('p').textContent.length")).toInt(), body.size());
}

void TestPreviews::htmlReachesNoLocalFile()
{
    // The picture is real and readable, so a refusal below can't come from a missing or broken
    // file.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString png = m_dir.filePath(QStringLiteral("local.png"));
    QVERIFY(image.save(png));

    WebFrame frame;
    frame.setSource(WebFrame::Source::html(QStringLiteral("<title>first</title>")));
    QVERIFY(waitForLoad(frame));
    // Read before the second source replaces the first page. It fills %2 in the script below and
    // the picture's address fills %1; one arg() call places both, so a percent sign in either
    // address is not taken for a marker.
    const QString first = viewOf(frame)->url().toString();
    // A picture and a fetch of a local file, and a fetch of the page shown before.
    frame.setSource(WebFrame::Source::html(QStringLiteral(R"(<title>second</title>
<img src="%1" onload="window.picture = 'loaded'" onerror="window.picture = 'refused'">
<script>
fetch('%1').then(() => { window.file = 'fetched'; }, () => { window.file = 'refused'; });
fetch('%2').then(() => { window.before = 'fetched'; }, () => { window.before = 'refused'; });
</script>)").arg(QUrl::fromLocalFile(png).toString(), first)));
    QVERIFY(waitForLoad(frame));
    // The three outcomes may settle after the load has ended. Until then join() leaves gaps, such
    // as "refused,,refused", so the comparison is repeated. One "loaded" or "fetched" would never
    // match and runs into the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(frame, QStringLiteral("[window.picture, window.file, window.before].join()")).toString(),
                              QStringLiteral("refused,refused,refused"), 10000);
}

void TestPreviews::sameSourceLoadsOnce()
{
    WebFrame frame;
    const auto html = WebFrame::Source::html(QStringLiteral("<p>Checkout</p>"));
    frame.setSource(html);
    QVERIFY(waitForLoad(frame));
    // Made after the first load, so it counts only what the later calls start.
    QSignalSpy started(viewOf(frame)->page(), &QWebEnginePage::loadStarted);
    frame.setSource(html);
    QCOMPARE(started.count(), 0);

    // One character more is another source.
    frame.setSource(WebFrame::Source::html(QStringLiteral("<p>Checkout!</p>")));
    QVERIFY(waitForLoad(frame));
    // One start in total. Had the repeated source begun a load after the check above, it would be
    // counted here as a second.
    QCOMPARE(started.count(), 1);
    QCOMPARE(frame.loaded(), WebFrame::Source::html(QStringLiteral("<p>Checkout!</p>")));
}

void TestPreviews::profilesArePrivate()
{
    // Both frames live until the end of the test, so two different profile pointers do mean two
    // profiles.
    WebFrame first;
    WebFrame second;
    for (WebFrame *frame : {&first, &second})
        frame->setSource(WebFrame::Source::html(QStringLiteral("<p>Checkout</p>")));
    // No load is awaited: the view and its profile exist once setSource() has returned. Off the
    // record means the profile keeps its data in memory and not on disk.
    QVERIFY(profileOf(first)->isOffTheRecord());
    QVERIFY(profileOf(first) != profileOf(second));
    QVERIFY(profileOf(first) != QWebEngineProfile::defaultProfile());
}

void TestPreviews::localPageLoadsNoOtherFile()
{
    // This file has to exist, or a failed fetch would prove nothing about the rule.
    const QString other = writeFile(m_dir, QStringLiteral("other.html"), "<title>other</title>secret");
    // The page tries every road to the file beside it: a frame, a fetch and a jump.
    const QString page = writeFile(m_dir, QStringLiteral("page.html"), R"(<title>page</title>
<iframe id="f" src="other.html"></iframe>
<script>
fetch('other.html').then(r => r.text()).then(t => { window.fetched = t; }, () => { window.fetched = 'refused'; });
window.onload = () => { location.href = 'other.html'; };
</script>)");
    QVERIFY(!other.isEmpty() && !page.isEmpty());

    WebFrame frame;
    // Connected before the source is set, because the inner frame may be refused while the page is
    // still loading.
    QSignalSpy refused(&frame, &WebFrame::navigationRefused);
    frame.setSource(WebFrame::Source::url(QUrl::fromLocalFile(page)));
    QVERIFY(waitForLoad(frame));
    // window.fetched is undefined, read here as an empty string, until the fetch settles. If the
    // fetch got through, it would hold the file's text and never match.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(frame, QStringLiteral("window.fetched")).toString() == QLatin1String("refused"),
                             10000);
    // The frame and the jump were both refused; the page is still the one given.
    QTRY_VERIFY_WITH_TIMEOUT(refused.count() >= 2, 10000);
    QCOMPARE(evaluate(frame, QStringLiteral("document.title")).toString(), QStringLiteral("page"));
    QCOMPARE(viewOf(frame)->url(), QUrl::fromLocalFile(page));
    // The file scheme is handled by m_opener as well, so a refused jump passed on to the desktop
    // would show up here.
    QVERIFY(m_opener.opened.isEmpty());
}

void TestPreviews::linkToTheWebOpensInTheBrowser()
{
    WebFrame frame;
    // Clicks go to fixed points, so the layout has to be known. Four links of 50 pixels without
    // margin fill y from 0 to 200, and y = 25, 75, 125 and 175 are their middles, all inside the
    // height of 300.
    frame.resize(400, 300);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.setSource(WebFrame::Source::html(QStringLiteral(
        "<title>links</title><style>body{margin:0} a{display:block;height:50px}</style>"
        "<a href='https://example.com/docs'>docs</a>"
        "<a target='_blank' href='https://example.com/new'>new</a>"
        "<a href='file:///etc/hostname'>file</a>"
        "<a href='https://example.com/after'>after</a>")));
    QVERIFY(waitForLoad(frame));

    click(frame, {20, 25});
    // The click travels to the page and back before anything opens, so the result has to be waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(m_opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/docs"))}, 10000);
    // A link that asks for a new window goes to the browser as well.
    click(frame, {20, 75});
    QTRY_COMPARE_WITH_TIMEOUT(m_opener.opened.size(), 2, 10000);
    QCOMPARE(m_opener.opened.last(), QUrl(QStringLiteral("https://example.com/new")));

    // Only web addresses go to the browser: the file link opens nothing, the link
    // after it does, and the frame stays on its page.
    click(frame, {20, 125});
    click(frame, {20, 175});
    // The last click also marks the end of the wait for the file link. Had that link opened
    // something, it would be the third entry and last() would not be the address expected below.
    QTRY_COMPARE_WITH_TIMEOUT(m_opener.opened.size(), 3, 10000);
    QCOMPARE(m_opener.opened.last(), QUrl(QStringLiteral("https://example.com/after")));
    QCOMPARE(evaluate(frame, QStringLiteral("document.title")).toString(), QStringLiteral("links"));
}

void TestPreviews::scriptCannotNavigateAway()
{
    WebFrame frame;
    // Has to be connected before the source is set, since the script's timer may fire around the
    // end of the load.
    QSignalSpy refused(&frame, &WebFrame::navigationRefused);
    frame.setSource(WebFrame::Source::html(QStringLiteral(
        "<title>stay</title><script>setTimeout(() => { location.href = 'https://example.com/away'; }, 0)</script>")));
    QVERIFY(waitForLoad(frame));
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 10000);
    // The signal's first argument is the address that was refused.
    QCOMPARE(refused.constFirst().constFirst().toUrl(), QUrl(QStringLiteral("https://example.com/away")));
    // A script's jump is not the user's click: nothing opens.
    QVERIFY(m_opener.opened.isEmpty());
    QCOMPARE(evaluate(frame, QStringLiteral("document.title")).toString(), QStringLiteral("stay"));
}

void TestPreviews::rootWithSandboxShowsANote()
{
    // The case depends on the effective user, so for other users the test is skipped and not
    // passed.
    if (geteuid() != 0)
        QSKIP("Only a process running as root is refused by the browser.");
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The environment belongs to the whole process, and the tests after this one start browsers.
    // The guard puts both values back even if a check returns early.
    const auto restore = qScopeGuard([&] {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", disabled);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    });
    // Either variable may have turned the sandbox off for this run. Both are reset so that
    // canStart() meets a root process with the sandbox on.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QVERIFY(!WebFrame::canStart());
    {
        // The browser would end the process here; the frame says why instead.
        WebFrame frame;
        QVERIFY(frame.note().contains(QStringLiteral("as root")));
        frame.setSource(WebFrame::Source::html(QStringLiteral("<p>Checkout</p>")));
        // The source is remembered although no browser was made for it.
        QCOMPARE(frame.loaded(), WebFrame::Source::html(QStringLiteral("<p>Checkout</p>")));
        QVERIFY(!viewOf(frame));
    }
    // With the sandbox off, root is accepted. The answer follows the environment at the time of
    // the call and is not kept from the earlier one.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QVERIFY(WebFrame::canStart());
}

void TestPreviews::quickLookByType()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString png = m_dir.filePath(QStringLiteral("mock.png"));
    QVERIFY(image.save(png));
    const QString text = writeFile(m_dir, QStringLiteral("notes.txt"), "Release notes\n");
    const QString zip = writeFile(m_dir, QStringLiteral("assets.zip"), QByteArray("PK\x03\x04", 4) + QByteArray(60, 0));
    const QString broken = writeFile(m_dir, QStringLiteral("broken.png"), "not an image");
    const QString wav = writeFile(m_dir, QStringLiteral("jingle.wav"), silentWav(1));
    const QString pdf = m_dir.filePath(QStringLiteral("brief.pdf"));
    {
        QPdfWriter writer(pdf);
        // Declared after the writer and so destroyed before it, which lets the painter finish the
        // page while its device still exists.
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Brief"));
    }

    // One view goes through all the files, so each step also checks that the former preview gives
    // way to the next.
    QuickLookView view(m_style);
    view.setUrl(QUrl::fromLocalFile(png));
    QCOMPARE(view.kind(), QuickLookView::Kind::image);
    view.setUrl(QUrl::fromLocalFile(text));
    QCOMPARE(view.kind(), QuickLookView::Kind::text);
    view.setUrl(QUrl::fromLocalFile(pdf));
    QCOMPARE(view.kind(), QuickLookView::Kind::pdf);
    view.setUrl(QUrl::fromLocalFile(wav));
    QCOMPARE(view.kind(), QuickLookView::Kind::media);
    view.setUrl(QUrl::fromLocalFile(zip));
    QCOMPARE(view.kind(), QuickLookView::Kind::card);
    QVERIFY(view.openButton()->isEnabled());
    // A file that does not read as its type falls back to the card.
    view.setUrl(QUrl::fromLocalFile(broken));
    QCOMPARE(view.kind(), QuickLookView::Kind::card);
    // These names would call for a PDF or media preview, but no such files exist. The card is
    // shown, and its button is disabled because there is nothing to open.
    for (const char *gone : {"gone.pdf", "gone.mp4"}) {
        view.setUrl(QUrl::fromLocalFile(m_dir.filePath(QString::fromLatin1(gone))));
        QCOMPARE(view.kind(), QuickLookView::Kind::card);
    }
    QVERIFY(!view.openButton()->isEnabled());
}

void TestPreviews::quickLookKeepsItsPreview()
{
    const QString text = writeFile(m_dir, QStringLiteral("keep.txt"), "kept");
    QuickLookView view(m_style);
    view.setUrl(QUrl::fromLocalFile(text));
    const QList<QWidget *> before = view.findChildren<QWidget *>();
    view.setUrl(QUrl::fromLocalFile(text));
    // The lists hold pointers, so equality means the same widgets in the same order; a preview
    // built again would be a different object.
    QCOMPARE(view.findChildren<QWidget *>(), before);
}

void TestPreviews::soundPlaysInPlace()
{
    // Twenty seconds leave time for the checks and clicks below while the sound is still playing.
    const QString wav = writeFile(m_dir, QStringLiteral("voice.wav"), silentWav(20));
    QuickLookView view(m_style);
    view.setUrl(QUrl::fromLocalFile(wav));
    auto *media = view.findChild<MediaPreview *>();
    QVERIFY(media);
    QCOMPARE(media->playback()->source(), QUrl::fromLocalFile(wav));
    // The duration is known only after the file has been opened in the background; up to then it
    // differs from 20000.
    QTRY_COMPARE_WITH_TIMEOUT(media->playback()->duration(), 20000, 10000);
    // The position in front of the slash moves during playback, so only the total is compared.
    QVERIFY(media->timeText().endsWith(QStringLiteral(" / 0:20")));
    QCOMPARE(media->slider()->maximum(), 20000);
    QVERIFY(media->failure().isEmpty());

    // Showing the same file again keeps its player, so playback goes on.
    const Media::Playback *playback = media->playback();
    view.setUrl(QUrl::fromLocalFile(wav));
    QCOMPARE(view.findChild<MediaPreview *>()->playback(), playback);

    // The button pauses what plays and plays what is paused.
    QTRY_COMPARE_WITH_TIMEOUT(media->playback()->state(), Media::Playback::State::playing, 10000);
    QTest::mouseClick(media->playButton(), Qt::LeftButton);
    QCOMPARE(media->playback()->state(), Media::Playback::State::paused);
    // The tip names what the next click will do, so a paused sound offers "Play".
    QCOMPARE(media->playButton()->toolTip(), QStringLiteral("Play"));
    QTest::mouseClick(media->playButton(), Qt::LeftButton);
    QCOMPARE(media->playButton()->toolTip(), QStringLiteral("Pause"));
}

void TestPreviews::videoShowsItsFrames()
{
    // One second of green, 64 × 48.
    const QUrl clip = QUrl::fromLocalFile(QStringLiteral(VANTOLY_TEST_DATA "/clip.mp4"));
    QuickLookView view(m_style);
    // Much larger than the clip, so the size check below shows that frame() keeps the video's own
    // 64 × 48 and is not scaled to the view.
    view.resize(320, 240);
    view.setUrl(clip);
    QCOMPARE(view.kind(), QuickLookView::Kind::media);
    auto *media = view.findChild<MediaPreview *>();
    QVERIFY(media);
    QTRY_VERIFY_WITH_TIMEOUT(!media->frame().isNull(), 10000);
    QCOMPARE(media->frame().size(), QSize(64, 48));
    // The centre pixel, at 64 / 2 and 48 / 2. Video coding shifts colours a little, so the check
    // takes wide limits and not an exact green.
    const QColor middle = media->frame().pixelColor(32, 24);
    QVERIFY2(middle.green() > 100 && middle.red() < 80 && middle.blue() < 80, qPrintable(middle.name()));
    // Stopped, the last picture stays.
    media->playback()->stop();
    // Runs the event loop for a moment, so that anything stop() sets off has arrived before the
    // frame is looked at again.
    QTest::qWait(100);
    QCOMPARE(media->frame().size(), QSize(64, 48));
}

void TestPreviews::unplayableSoundSaysSo()
{
    // Name and first four bytes say sound, but no format or samples follow. Unlike the broken
    // picture, which becomes a card, this file keeps its media preview and the failure is told
    // inside it.
    const QString wav = writeFile(m_dir, QStringLiteral("noise.wav"), QByteArray("RIFF") + QByteArray(200, 'z'));
    QuickLookView view(m_style);
    view.setUrl(QUrl::fromLocalFile(wav));
    auto *media = view.findChild<MediaPreview *>();
    QVERIFY(media);
    QTRY_COMPARE_WITH_TIMEOUT(media->failure(), QStringLiteral("This file can't be played here."), 10000);
    QVERIFY(!media->playButton()->isEnabled());
}

void TestPreviews::mediaClock_data()
{
    // The column names have to match the variables that mediaClock() fetches, which runs once for
    // each row.
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start") << qint64(0) << QStringLiteral("0:00");
    // Parts of a second are cut off, not rounded: 999 ms still reads 0:00.
    QTest::newRow("below a second") << qint64(999) << QStringLiteral("0:00");
    QTest::newRow("seconds") << qint64(5000) << QStringLiteral("0:05");
    QTest::newRow("minutes") << qint64(65000) << QStringLiteral("1:05");
    QTest::newRow("an hour") << qint64(3600000) << QStringLiteral("1:00:00");
    // 3723 seconds are 3600 + 2 * 60 + 3. Once there is an hour the minutes get two digits, while
    // 65 seconds read 1:05.
    QTest::newRow("hours") << qint64(3723000) << QStringLiteral("1:02:03");
    // A negative length, used while the duration isn't known, reads as zero.
    QTest::newRow("unknown") << qint64(-1) << QStringLiteral("0:00");
}

void TestPreviews::mediaClock()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, shown);
    QCOMPARE(MediaPreview::clock(milliseconds), shown);
}

void TestPreviews::cardOpensTheFile()
{
    const QString zip = writeFile(m_dir, QStringLiteral("bundle.zip"), QByteArray("PK\x03\x04", 4));
    QuickLookView view(m_style);
    view.setUrl(QUrl::fromLocalFile(zip));
    QCOMPARE(view.openButton()->text(), QStringLiteral("Open with…"));
    QTest::mouseClick(view.openButton(), Qt::LeftButton);
    // The handler is called directly during the click, so no wait is needed. Comparing the whole
    // list also shows that the file was opened just once.
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl::fromLocalFile(zip)});
}

int main(int argc, char *argv[])
{
    // Some settings of Qt WebEngine count only if made before the application object exists, so
    // this call stays first.
    prepareWebEngine();
    QApplication app(argc, argv);
    TestPreviews test;
    // The number of failed tests becomes the exit code, so zero means success.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previews.moc"
