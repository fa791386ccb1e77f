#include "app/single_instance.h"
#include "app/vantoly_app.h"

#include <QApplication>
#include <QDBusConnection>
#include <QThreadPool>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Finding the desktop's bus can take tens of milliseconds (where none is announced, the bus
    // library tries to launch one): it is looked for on a pool thread while the fonts load.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
    QApplication::setOrganizationName(QStringLiteral("Vantoly"));
    QApplication::setApplicationName(QStringLiteral("Vantoly"));
    QApplication::setDesktopFileName(QStringLiteral("vantoly"));

    const QStringList arguments = app.arguments().mid(1);
    SingleInstance instance(SingleInstance::defaultName());
    if (instance.forward(arguments))
        return 0;
    instance.listen();

    VantolyApp vantoly;
    QObject::connect(&instance, &SingleInstance::received, &vantoly,
                     [&vantoly](const QStringList &links) { vantoly.open(VantolyApp::linksFrom(links)); });
    vantoly.start(VantolyApp::linksFrom(arguments));
    return app.exec();
}
