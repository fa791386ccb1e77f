#include "gallery_pane.h"

#include "views/style/fonts.h"
#include "views/style/styles.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/image_cache.h"
#include "views/theme/theme.h"
#include "views/theme/theme_picker.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vantoly"));
    QApplication::setApplicationName(QStringLiteral("Vantoly Gallery"));
    Fonts::registerBundled();

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Write the window to <png> and quit."),
                            QStringLiteral("png"));
    parser.addOption(grab);
    parser.process(app);

    PortalAppearance desktop(QApplication::palette());
    Theme theme(&desktop);
    QNetworkAccessManager network;
    ImageCache images(&network);
    const Styles light = Styles::build(Appearance::light);
    const Styles dark = Styles::build(Appearance::dark);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vantoly gallery"));
    window.menuBar()->addMenu(QStringLiteral("View"))->addMenu(new ThemePicker(&theme, &window));

    auto *panes = new QWidget;
    auto *layout = new QHBoxLayout(panes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new GalleryPane(light, &images, QStringLiteral("Light")));
    layout->addWidget(new GalleryPane(dark, &images, QStringLiteral("Dark")));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(panes);
    window.setCentralWidget(scroll);
    window.resize(1320, 860);

    if (parser.isSet(grab)) {
        panes->setFixedWidth(1300);
        panes->adjustSize();
        window.show();
        // Let the image loads fail and the layouts settle before the picture.
        QTimer::singleShot(400, &app, [&] {
            panes->grab().save(parser.value(grab));
            app.quit();
        });
        return app.exec();
    }
    window.show();
    return app.exec();
}
