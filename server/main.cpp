#include "local_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantoly-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local stand-in for Vantoly's hosted backend."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("The data folder."), QStringLiteral("dir"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The port on 127.0.0.1 (0 picks a free one)."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption printConfig(QStringLiteral("print-config"),
                                         QStringLiteral("Print the Info.ini lines for this server once it listens."));
    parser.addOptions({data, port, printConfig});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(data)) {
        err << "vantoly-server: --data <dir> is required.\n";
        return 2;
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        err << "vantoly-server: --port takes a number from 0 to 65535.\n";
        return 2;
    }

    Server::LocalServer server;
    try {
        server.start(parser.value(data), quint16(portNumber));
    } catch (const std::exception &error) {
        err << "vantoly-server: " << error.what() << '\n';
        return 1;
    }
    out << "Listening on " << server.url().toString() << '\n';
    if (parser.isSet(printConfig)) {
        out << "SupabaseURL=" << server.url().toString() << '\n'
            << "SupabaseKey=" << server.anonKey() << '\n'
            << "VantolySite=" << server.url().toString() << '\n';
    }
    out.flush();
    return app.exec();
}
