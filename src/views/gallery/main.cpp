/*
 * Runs a window of four tabs, each showing the same pane twice, once with light styles and once
 * with dark. The style sets, sample files and sample project are made before the panes that take
 * them, and they stay alive in main() while the event loop runs. Started normally, the window
 * stays open until it is closed; with --grab, the chosen page is saved as an image after a short
 * wait and the program quits.
 */
#include "controls_pane.h"
#include "gallery_pane.h"
#include "markdown_pane.h"
#include "stories_pane.h"

#include "core/project/project_model.h"
#include "views/markdown/markdown_styles.h"
#include "views/previews/preview_style.h"
#include "views/signin/sign_in_styles.h"
#include "views/stories/story_styles.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"
#include "views/theme/desktop_appearance.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "views/theme/theme.h"
#include "views/controls/theme_picker.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDataStream>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Sample files for the previews: a text, an image, a recording and an archive.
void writeSamples(const QDir &dir)
{
    // Each QFile is closed by its destructor, so the contents are on disk when this returns and
    // the previews can open them. A file that can't be opened is skipped, and the others are still
    // written.
    QFile notes(dir.filePath(QStringLiteral("release-notes.txt")));
    if (notes.open(QIODevice::WriteOnly))
        notes.write("Release 1.2 (checkout)\n\n- Guest checkout without an account\n- Saved cards\n"
                    "- One-page payment step\n- Receipts by e-mail\n");
    QImage hero(320, 180, QImage::Format_RGB32);
    QPainter painter(&hero);
    QLinearGradient sky(0, 0, 320, 180);
    sky.setColorAt(0, QColor(0x2f6fde));
    sky.setColorAt(1, QColor(0x9be15d));
    // A new QImage has undefined pixels; this fill covers all of them before the circle is drawn.
    painter.fillRect(hero.rect(), sky);
    painter.setBrush(QColor(0xffffff));
    painter.drawEllipse(QPoint(240, 60), 26, 26);
    painter.end();
    hero.save(dir.filePath(QStringLiteral("hero.png")));
    // A minute and a half of quiet: 8-bit mono at 8 kHz, where silence is 0x80.
    QFile wav(dir.filePath(QStringLiteral("standup.wav")));
    if (wav.open(QIODevice::WriteOnly)) {
        // One byte per sample makes the byte count the rate times the seconds: 8000 * 95 = 760000.
        const quint32 rate = 8000, bytes = rate * 95;
        QDataStream out(&wav);
        // QDataStream writes big-endian by default and WAV numbers are little-endian, so this has
        // to come before the first number.
        out.setByteOrder(QDataStream::LittleEndian);
        // writeRawData() puts down just the four characters; the << operator would write a length
        // in front of them.
        out.writeRawData("RIFF", 4);
        // The RIFF size counts what follows it: 36 bytes of remaining header plus the samples,
        // here 760036.
        out << quint32(36 + bytes);
        out.writeRawData("WAVEfmt ", 8);
        // The format block: its length of 16, PCM, one channel, the sample rate, the bytes per
        // second, the bytes per frame and the bits per sample. The rate appears twice because a
        // frame is a single byte.
        out << quint32(16) << quint16(1) << quint16(1) << rate << rate << quint16(1) << quint16(8);
        out.writeRawData("data", 4);
        out << bytes;
        wav.write(QByteArray(int(bytes), char(0x80)));
    }
    // A zip's closing record on its own, a 4-byte signature and 18 zero bytes, makes a valid
    // archive with no entries.
    QFile zip(dir.filePath(QStringLiteral("assets.zip")));
    if (zip.open(QIODevice::WriteOnly))
        zip.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, 0));
}

// Light and dark side by side, in a scroll area.
QWidget *sideBySide(QWidget *light, QWidget *dark, QWidget **panes)
{
    *panes = new QWidget;
    auto *layout = new QHBoxLayout(*panes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(light);
    layout->addWidget(dark);
    auto *scroll = new QScrollArea;
    // Lets the panes follow the viewport's width; otherwise they would keep the size they had when
    // they were set. The scroll area owns them, and the pointer handed out through \a panes is
    // only for use while it lives.
    scroll->setWidgetResizable(true);
    scroll->setWidget(*panes);
    return scroll;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vantoly"));
    QApplication::setApplicationName(QStringLiteral("Vantoly Gallery"));
    // Comes before the styles are built and before any widget measures text, so that the bundled
    // families can be found by then.
    Fonts::registerBundled();

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Write the window to <png> and quit."),
                            QStringLiteral("png"));
    parser.addOption(grab);
    QCommandLineOption page(QStringLiteral("page"), QStringLiteral("The page to show: 0 theme, 1 controls, 2 story cards, 3 markdown."),
                            QStringLiteral("n"), QStringLiteral("0"));
    parser.addOption(page);
    // Exits the program itself on --help or an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);

    // Locals are destroyed in reverse order, so the theme goes before the appearance it points to,
    // and the image cache before its network manager.
    PortalAppearance desktop(QApplication::palette());
    Theme theme(&desktop);
    QNetworkAccessManager network;
    ImageCache images(&network);
    const Styles light = Styles::build(Appearance::light);
    const Styles dark = Styles::build(Appearance::dark);
    const SignInStyles signInLight = SignInStyles::build(Appearance::light);
    const SignInStyles signInDark = SignInStyles::build(Appearance::dark);
    const PreviewStyle previewLight = PreviewStyle::build(Appearance::light);
    const PreviewStyle previewDark = PreviewStyle::build(Appearance::dark);
    const StoryStyles storiesLight = StoryStyles::build(Appearance::light);
    const StoryStyles storiesDark = StoryStyles::build(Appearance::dark);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vantoly gallery"));
    window.menuBar()->addMenu(QStringLiteral("View"))->addMenu(new ThemePicker(&theme, &window));

    QTemporaryDir samples;
    // Must run before the ControlsPanes are made, as they are given this folder. It is deleted
    // with `samples`, which therefore has to last as long as the event loop.
    writeSamples(QDir(samples.path()));
    // Filled by sideBySide() in tab order, so one index picks both the tab and the widget to grab.
    QWidget *pages[4];
    auto *tabs = new QTabWidget;
    tabs->addTab(sideBySide(new GalleryPane(light, signInLight.brand, &images, QStringLiteral("Light")),
                            new GalleryPane(dark, signInDark.brand, &images, QStringLiteral("Dark")), &pages[0]),
                 QStringLiteral("Theme and layouts"));
    tabs->addTab(sideBySide(new ControlsPane(light, previewLight, samples.path(), QStringLiteral("Light")),
                            new ControlsPane(dark, previewDark, samples.path(), QStringLiteral("Dark")), &pages[1]),
                 QStringLiteral("Forms, previews and stories"));
    // Both story panes read this one model, which the application owns.
    ProjectModel *sample = StoriesPane::sampleModel(*Backend::offlineClient(&app), &app);
    tabs->addTab(sideBySide(new StoriesPane(light, storiesLight, *sample, QStringLiteral("Light")),
                            new StoriesPane(dark, storiesDark, *sample, QStringLiteral("Dark")), &pages[2]),
                 QStringLiteral("Story cards"));
    const MarkdownStyles markdownLight = MarkdownStyles::build(Appearance::light);
    const MarkdownStyles markdownDark = MarkdownStyles::build(Appearance::dark);
    tabs->addTab(sideBySide(new MarkdownPane(markdownLight, QStringLiteral("Light")),
                            new MarkdownPane(markdownDark, QStringLiteral("Dark")), &pages[3]),
                 QStringLiteral("Markdown"));
    // Text that is no number gives 0, and the rest is clamped to the four pages: 7 shows page 3. A
    // new tab needs a larger bound here and a larger array.
    const int shown = qBound(0, parser.value(page).toInt(), 3);
    tabs->setCurrentIndex(shown);
    window.setCentralWidget(tabs);
    window.resize(1320, 860);

    if (parser.isSet(grab)) {
        // The panes are grabbed rather than the window, so the picture also holds what lies
        // outside the scroll area's viewport. The fixed width makes it independent of the window's
        // size.
        QWidget *panes = pages[shown];
        panes->setFixedWidth(1300);
        panes->adjustSize();
        window.show();
        // Let the image loads fail, the web page render and the layouts settle.
        QTimer::singleShot(1500, &app, [&] {
            // The captured locals still exist here, because main() is waiting in exec(). The file
            // name's suffix picks the image format.
            panes->grab().save(parser.value(grab));
            app.quit();
        });
        return app.exec();
    }
    window.show();
    return app.exec();
}
