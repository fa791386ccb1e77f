#include "app/single_instance.h"
#include "app/vantoly_app.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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
