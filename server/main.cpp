/*
 * Checks the command line, starts the local server, optionally fills it with demo data, prints
 * where it listens and then runs the event loop. Options are checked before anything is created,
 * so a bad one leaves the data folder untouched. Exit code 2 means a wrong option, and 1 means
 * that the start or the seeding failed.
 */
#include "database/demo_seed.h"
#include "coding/code_runner.h"
#include "site/local_agent.h"
#include "local_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <sys/resource.h>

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
    const QCommandLineOption seedDemo(QStringLiteral("seed-demo"),
                                      QStringLiteral("Fill an empty data folder with the demo data and print the demo sign-ins."));
    const QCommandLineOption seedLong(
        QStringLiteral("seed-long-texts"),
        QStringLiteral("As --seed-demo, with texts at their limits: 60-character names without a space, 150-character "
                       "notes and titles, markup, emoji and right-to-left script."));
    const QCommandLineOption agentDelay(QStringLiteral("agent-delay"),
                                        QStringLiteral("Milliseconds between the local agent's reply frames."),
                                        QStringLiteral("ms"), QStringLiteral("150"));
    const QCommandLineOption codeDelay(QStringLiteral("code-delay"),
                                       QStringLiteral("Milliseconds between the steps of a coding session."),
                                       QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption noSpeech(QStringLiteral("no-speech"),
                                      QStringLiteral("Refuse voice transcription even where the speech engine is installed."));
    const QCommandLineOption devOutbox(
        QStringLiteral("dev-outbox"),
        QStringLiteral("Serve GET /dev/outbox: every e-mail the server queued instead of sending, invitation links "
                       "included, to anyone who can reach the port. For testing only; off by default."));
    parser.addOptions({data, port, seedDemo, seedLong, printConfig, agentDelay, codeDelay, noSpeech, devOutbox});
    // This call ends the program itself for --help, an unknown option or a missing value, so the
    // code below runs only when parsing succeeded.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(data)) {
        err << "vantoly-server: --data <dir> is required.\n";
        return 2;
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // The range is checked before the cast to 16 bits: 65536 would otherwise wrap to 0 and quietly
    // pick a free port.
    if (!portOk || portNumber > 65535) {
        err << "vantoly-server: --port takes a number from 0 to 65535.\n";
        return 2;
    }

    bool delayOk = false;
    const int delay = parser.value(agentDelay).toInt(&delayOk);
    // The flag is needed as well as the range, because text that isn't a number converts to 0,
    // which is a valid delay.
    if (!delayOk || delay < 0 || delay > 10'000) {
        err << "vantoly-server: --agent-delay takes a number of milliseconds from 0 to 10000.\n";
        return 2;
    }

    const int stepDelay = parser.value(codeDelay).toInt(&delayOk);
    if (!delayOk || stepDelay < 0 || stepDelay > 60'000) {
        err << "vantoly-server: --code-delay takes a number of milliseconds from 0 to 60000.\n";
        return 2;
    }

    // The server takes up to its own limit of connections: descriptors should not run out first.
    rlimit files{};
    // A process may raise its soft limit up to the hard one without special rights. With a soft
    // limit of 1024, the default 1000 connections would leave only 24 descriptors for the
    // database, files and everything else. If the raise fails, the server starts with the limit it
    // has.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // Declared after the application object, so it is also destroyed before it.
    Server::LocalServer server;
    try {
        server.start(parser.value(data), quint16(portNumber));
    } catch (const std::exception &error) {
        err << "vantoly-server: " << error.what() << '\n';
        return 1;
    }
    // These settings must follow start(), since the agent, the runner and the web API don't exist
    // before it.
    server.agent().setFrameDelay(std::chrono::milliseconds(delay));
    server.codeRunner().setStepDelay(std::chrono::milliseconds(stepDelay));
    server.setSpeechEnabled(!parser.isSet(noSpeech));
    server.setOutboxListed(parser.isSet(devOutbox));
    // Seeding needs the started server but comes before exec(), so the main event loop begins only
    // once the demo data is in place.
    if (parser.isSet(seedDemo) || parser.isSet(seedLong)) {
        try {
            // If both seed options are given, the long texts win.
            const auto accounts = Server::DemoSeed::run(
                server, parser.isSet(seedLong) ? Server::DemoSeed::Texts::atLimits : Server::DemoSeed::Texts::demo);
            // An empty list means that nothing was seeded because accounts were already there, so
            // the output points to the stored passwords instead.
            if (accounts.isEmpty()) {
                out << "The data folder holds accounts already; demo passwords are in "
                    << server.dataDir() << "/demo-passwords\n";
            } else {
                out << "Demo sign-ins (also in " << server.dataDir() << "/demo-passwords):\n";
                for (const auto &[email, password] : accounts)
                    out << "  " << email << "  " << password << '\n';
            }
        } catch (const std::exception &error) {
            err << "vantoly-server: the demo seed failed: " << error.what() << '\n';
            return 1;
        }
    }
    // Printed only after the start and any seeding have succeeded, so a script can wait for this
    // line. With --port 0 it is also how the caller learns the port chosen.
    out << "Listening on " << server.url().toString() << '\n';
    if (parser.isSet(printConfig)) {
        // The service and site addresses are the same because one port serves both.
        out << "SupabaseURL=" << server.url().toString() << '\n'
            << "SupabaseKey=" << server.anonKey() << '\n'
            << "VantolySite=" << server.url().toString() << '\n';
    }
    // exec() doesn't return until the program quits, so without the flush these lines could stay
    // in the buffer and a program reading them through a pipe would wait.
    out.flush();
    return app.exec();
}
