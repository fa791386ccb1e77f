// The projects home over the local server started in-process: 10 workspaces and 50
// projects of the user, each with five documents at 10 versions of about 4 KB, 100
// stories, 200 activity lines and a running sprint. Offscreen at 1320×860 with the
// account loaded: time to the first paint (placeholders), time to the paint with every
// card loaded, and the growth of the peak memory against the JSON the overview received.
// Medians of five runs.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/overview/overview.h"
#include "core/session/session.h"
#include "core/account/router.h"
#include "desktop/projects/desk_projects.h"
#include "desktop/projects/projects_page.h"
#include "platform/hosted/client.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../tests/support/coro_wait.h"
#include "../tests/support/server_fixture.h"
#include "bench_start.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QUuid>

#include <algorithm>

using Hosted::Query;

namespace {

constexpr int workspaceCount = 10;
constexpr int projectCount = 50;
constexpr int versionsPerDocument = 10;
constexpr int storyCount = 100;
constexpr int lineCount = 200;
constexpr int runs = 5;

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Fills the server in the order of reference: workspaces and the user's memberships, then each
// project with its files, versions and activity. Returns the project ids, so that receivedBytes
// can ask for the same projects.
QStringList seed(TestSupport::ServerFixture &server, const QString &userId)
{
    QJsonArray workspaces, members;
    QStringList workspaceIds;
    for (int w = 0; w < workspaceCount; ++w) {
        const QString id = uuid();
        workspaceIds.append(id);
        workspaces.append(QJsonObject{{"id", id}, {"name", QStringLiteral("Workspace %1").arg(w)},
                                      {"slug", QStringLiteral("ws-%1").arg(w)}});
        members.append(QJsonObject{{"workspace_id", id}, {"user_id", userId}, {"role", "admin"}});
    }
    server.insertRows(QStringLiteral("workspaces"), workspaces);
    server.insertRows(QStringLiteral("workspace_members"), members);

    // The sentence has 59 characters with its trailing space, and 68 of them make 4,012, all
    // ASCII, which is the 4 KB of each version.
    const QString page = QStringLiteral("A paragraph of the document, long enough to read like one. ").repeated(68);
    // Each role serves as the file's id, its doc_role and the stem of its name. The ids therefore
    // repeat from project to project and identify a file only together with project_id.
    const QStringList roles{"brief", "prd", "ux", "architecture", "research"};
    QStringList projectIds;
    for (int p = 0; p < projectCount; ++p) {
        const QString projectId = server.createProject(userId, QStringLiteral("Project %1").arg(p));
        projectIds.append(projectId);
        // Sets what createProject is not given. The remainder spreads the projects evenly: 0, 10,
        // 20, 30 and 40 share the first workspace. The sprint number in the facts must match the
        // sprint of the stories below, or the running sprint would have no stories.
        server.exec(QStringLiteral("UPDATE projects SET workspace_id = ?, key = ?, facts = ? WHERE id = ?"),
                    {workspaceIds.at(p % workspaceCount), QStringLiteral("P%1").arg(p),
                     QStringLiteral(R"({"sprint":{"number":3,"name":"Sprint 3"},"nextMilestone":{"title":"Beta","label":"May 2"}})"),
                     projectId});
        QJsonArray files, versions, records;
        for (const QString &role : roles) {
            files.append(QJsonObject{{"project_id", projectId}, {"id", role}, {"name", role + QStringLiteral(".md")},
                                     {"type", "file"}, {"kind", "markdown"}, {"doc_role", role}});
            // Only the last version of a document is a draft, so the overview's draft query
            // matches one row per document: five per project, 250 in all.
            for (int v = 1; v <= versionsPerDocument; ++v)
                versions.append(QJsonObject{{"project_id", projectId}, {"file_id", role}, {"v", v},
                                            {"status", v == versionsPerDocument ? "draft" : "approved"},
                                            {"content", page}, {"note", "Edited"}, {"author", "Vantoly"}});
        }
        // Every third story is done, from 0 to 99, which makes 34 done and 66 doing. At three
        // points each, that is 102 of the sprint's 300 points.
        for (int s = 0; s < storyCount; ++s)
            files.append(QJsonObject{{"project_id", projectId}, {"id", QStringLiteral("s-%1").arg(s)},
                                     {"name", QStringLiteral("Story %1").arg(s)}, {"type", "file"}, {"kind", "story"},
                                     {"story", QJsonObject{{"status", s % 3 ? "doing" : "done"}, {"sprint", 3}, {"points", 3}}}});
        // The value of "at" rises by 1000 with each line, so a-199 is the newest of its project.
        for (int l = 0; l < lineCount; ++l) {
            const QString id = QStringLiteral("a-%1").arg(l);
            records.append(QJsonObject{{"project_id", projectId}, {"collection", "activity"}, {"id", id},
                                       {"data", QJsonObject{{"id", id}, {"who", "Ann"}, {"text", "edited the brief"},
                                                            {"at", 1.77e12 + l * 1000.0}}}});
        }
        server.insertRows(QStringLiteral("files"), files);
        server.insertRows(QStringLiteral("file_versions"), versions);
        server.insertRows(QStringLiteral("project_records"), records);
    }
    return projectIds;
}

//! The JSON of the overview's seven queries, read again.
qint64 receivedBytes(const QStringList &ids, const QString &userId)
{
    const QString column = QStringLiteral("project_id");
    // These repeat the overview's queries by hand, so a change there must be made here too, or the
    // ratio printed at the end compares memory with the wrong JSON. The activity limit applies to
    // the whole answer, not to each project: 200 of the 10,000 seeded lines. The last query weighs
    // the most, as it asks for the text of all 2,500 versions, about 10 MB.
    const QList<Query> queries{
        Query(QStringLiteral("projects")).select(QStringLiteral("id, facts")).in(QStringLiteral("id"), ids),
        Query(QStringLiteral("files")).select(QStringLiteral("project_id, id, name, doc_role")).in(column, ids)
            .eq(QStringLiteral("kind"), QStringLiteral("markdown")),
        Query(QStringLiteral("files"))
            .select(QStringLiteral("project_id, status:story->>status, sprint:story->>sprint, points:story->>points"))
            .in(column, ids).isNot(QStringLiteral("story"), Query::Is::Null),
        Query(QStringLiteral("file_versions")).select(QStringLiteral("project_id, file_id, v, note, author"))
            .in(column, ids).eq(QStringLiteral("status"), QStringLiteral("draft")),
        Query(QStringLiteral("chat_reads")).select(QStringLiteral("project_id, unread")).eq(QStringLiteral("user_id"), userId),
        Query(QStringLiteral("project_records")).select(QStringLiteral("project_id, data")).in(column, ids)
            .eq(QStringLiteral("collection"), QStringLiteral("activity")).limit(200),
        Query(QStringLiteral("file_versions")).select(QStringLiteral("project_id, file_id, v, status, content"))
            .in(column, ids),
    };
    qint64 bytes = 0;
    for (const Query &query : queries)
        bytes += QJsonDocument(TestSupport::await(Backend::db().execute(query))).toJson(QJsonDocument::Compact).size();
    return bytes;
}

//! Counts the paints of one widget.
class PaintWatch : public QObject
{
public:
    // Only ever rises. The waits in main compare it with an earlier value instead of resetting it.
    int paints = 0;

protected:
    // Sees the event before the widget does, and returns false so that the widget still gets it
    // and really paints.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Takes a copy because sorting reorders the list, and main still needs growths.first() to be the
// first run's. Five values give the one at index 2; an even count would give the upper of the
// middle two. The list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication, since Qt picks its platform plugin from the environment while the
    // application object is built.
    BenchStart::environment();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TestSupport::ServerFixture server;
    if (!server.isRunning()) {
        out << "the local server did not start\n";
        return 1;
    }
    const QString password = QStringLiteral("a long enough password");
    const QString userId = server.createUser(QStringLiteral("bench@example.com"), password);
    const QStringList projectIds = seed(server, userId);
    Backend::configureForTesting(server.url(), server.key(), server.url());

    Session session;
    Account &account = session.account();
    account.watch();
    TestSupport::await(account.signIn(QStringLiteral("bench@example.com"), password));
    // The end of the sign-in does not yet mean that the account's data is there. Waiting here
    // keeps that load out of the timed runs. Each turn sleeps until an event arrives, then looks
    // again.
    while (!account.loaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    DesktopAppearance desktop;
    Theme theme(&desktop);
    Router router;

    QList<double> firstPaints, loadedPaints, growths;
    for (int run = 0; run < runs; ++run) {
        // The overview belongs to the session and outlives each run's window. Without clearing it,
        // later runs would start with the cards of the run before and measure no load.
        session.overview().clear();
        BenchStart::resetPeak();
        const qint64 peakBefore = BenchStart::peakKiB();
        QElapsedTimer timer;
        timer.start();
        // Built inside the timed part, so the first paint includes making the widgets. The window
        // and its watch end with each run, and the next starts from new ones.
        DeskProjects home(session, router, theme, nullptr);
        home.resize(1320, 860);
        PaintWatch watch;
        // Watches the page itself, not the window around it, and is installed before show() so
        // that the first paint cannot be missed.
        home.page()->installEventFilter(&watch);
        home.show();
        while (watch.paints == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        firstPaints.append(timer.nsecsElapsed() / 1e6);
        // The timer keeps running, so the loaded time counts from the same start and includes the
        // first paint.
        while (!session.overview().loaded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The cards may already have been painted by the time loaded() is seen, and then no
        // further paint would come to end the wait. Noting the count and asking for an update
        // ensures one more paint, begun with all the data present.
        const int before = watch.paints;
        home.page()->update();
        while (watch.paints == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        loadedPaints.append(timer.nsecsElapsed() / 1e6);
        growths.append(double(BenchStart::peakKiB() - peakBefore));
        // A run that brought fewer cards would look faster than it is, so it ends the benchmark
        // instead of entering the medians.
        if (session.overview().cards().size() != projectCount) {
            out << "the overview holds " << session.overview().cards().size() << " cards\n";
            return 1;
        }
    }
    // Read after the last run, so that this second copy of the data does not raise a measured
    // peak.
    const qint64 json = receivedBytes(projectIds, userId);
    // Growths are in KiB: a median of 20,480 for 10,485,760 bytes of JSON prints 20.0 MiB, 10.0
    // MiB and 2.00x. The first run's growth is shown apart because memory the process keeps from
    // one run can be used again by the next, which then grows less.
    out << "first paint " << QString::number(median(firstPaints), 'f', 1) << " ms (goal < 100), every card loaded "
        << QString::number(median(loadedPaints), 'f', 1) << " ms (goal < 1500); peak memory grew "
        << QString::number(median(growths) / 1024, 'f', 1) << " MiB for " << QString::number(json / 1048576.0, 'f', 1)
        << " MiB of JSON, " << QString::number(median(growths) * 1024 / double(json), 'f', 2)
        << "x (goal < 3x; the in-process server's own memory included); the first run's growth "
        << QString::number(growths.first() / 1024, 'f', 1) << " MiB. Medians of " << runs << " runs.\n";
    return 0;
}
