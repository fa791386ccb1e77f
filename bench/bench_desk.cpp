// Opens the desk offscreen at 1320×860 on a generated project of 10,000 files kept in the
// snapshot cache, once as each role: folders, markdown documents of three versions whose
// last is a draft, and stories as the app makes them (markdown files with the story role
// and story data, over every status, owner and sprint). Prints each role's time from
// building the model until the desk's first paint has been processed, then the slowest.
// The first argument sets the runs per role (default 1); with more, the median counts. The
// second, a role's wire value (po, tech-lead, …), opens that role's desk alone.
// Each line also gives the main thread's CPU time over the same span, which other work on
// a shared machine counts less in, and the process's resident memory with the role's desk open.

#include "core/account/account.h"
#include "core/account/roles.h"
#include "core/backend/backend.h"
#include "core/account/project_cache.h"
#include "core/project/project_model.h"
#include "core/account/router.h"
#include "core/text/days.h"
#include "desktop/desk_project.h"
#include "views/theme/fonts.h"
#include "views/theme/desktop_appearance.h"
#include "core/backend/image_cache.h"
#include "views/theme/theme.h"
#include "bench_start.h"
#include "thread_time.h"
#include "../tests/support/story_project.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int folderCount = 100;
constexpr int storiesPerFolder = 9;
constexpr int documentsPerFolder = 90; // 100 folders + 100 × 99 files = 10,000
constexpr int versionsPerDocument = 3;

//! The signed-in member and another: the first owns every fourth story, the other the rest.
QStringList teamIds;

QString day(int offset)
{
    return Days::iso(QDate::currentDate().addDays(offset));
}

//! Five sprints, the fourth running, and three releases, as a project in its middle has.
QJsonObject facts()
{
    QJsonArray sprints;
    for (int n = 1; n <= 5; ++n) {
        const int start = (n - 4) * 14 - 5;
        QJsonObject sprint{{"number", n}, {"name", QStringLiteral("Sprint %1").arg(n)}, {"start", day(start)},
                           {"end", day(start + 13)}, {"state", n < 4 ? "closed" : n == 4 ? "active" : "planned"}};
        if (n < 4) {
            sprint.insert("committed", 40);
            sprint.insert("completed", 36);
        }
        sprints.append(sprint);
    }
    QJsonArray releases;
    for (int r = 0; r < 3; ++r) {
        releases.append(QJsonObject{{"name", QStringLiteral("%1.0").arg(r + 1)}, {"date", day(r * 40 - 30)},
                                    {"state", r == 0 ? "released" : "planned"}});
    }
    return {{"sprints", sprints}, {"releases", releases}};
}

FileRow storyFile(const QString &folderId, int number, StoryMeta &meta)
{
    static const QStringList statuses{"ready", "in_progress", "in_review", "blocked", "done"};
    meta.key = QStringLiteral("BE-%1").arg(number);
    meta.status = statuses[number % statuses.size()];
    meta.owner = teamIds[number % 4 == 0 ? 0 : 1];
    meta.points = 1 + number % 5;
    meta.sprint = number % 6; // 0 is the backlog, 4 the running sprint
    meta.epic = QStringLiteral("Area %1").arg(number % 10);
    meta.release = QStringLiteral("%1.0").arg(1 + number % 3);
    if (meta.status == u"blocked")
        meta.note = QStringLiteral("Waiting for Ada.");
    FileRow story;
    story.id = QStringLiteral("s-%1").arg(number);
    story.parentId = folderId;
    story.name = meta.key + QStringLiteral("-story-%1.story").arg(number);
    story.type = QStringLiteral("file");
    story.kind = QStringLiteral("markdown");
    story.docRole = QStringLiteral("story");
    story.story = meta;
    return story;
}

Version version(const QString &fileId, int v, bool draft, const QString &content)
{
    Version version;
    version.fileId = fileId;
    version.v = v;
    version.status = draft ? QStringLiteral("draft") : QStringLiteral("approved");
    version.content = content;
    version.note = QStringLiteral("Edited");
    version.author = QStringLiteral("Ada");
    version.date = day(-v);
    return version;
}

ProjectCache::Snapshot generate()
{
    ProjectCache::Snapshot snapshot;
    snapshot.facts = facts();
    int storyNumber = 0;
    for (int f = 0; f < folderCount; ++f) {
        FileRow folder;
        folder.id = QStringLiteral("d-%1").arg(f);
        folder.name = QStringLiteral("Area %1").arg(f);
        folder.type = QStringLiteral("folder");
        snapshot.files.insert(folder.id, folder);

        for (int s = 0; s < storiesPerFolder; ++s) {
            StoryMeta meta;
            const FileRow story = storyFile(folder.id, ++storyNumber, meta);
            snapshot.files.insert(story.id, story);
            // Most stories have their two criteria; every seventh has one so far.
            const QString criteria = storyNumber % 7 == 0 ? QStringLiteral("- It works on mobile.\n")
                                                          : QStringLiteral("- It works on mobile.\n- It keeps the cart.\n");
            const QString body = QStringLiteral("# %1 \u00B7 Story %2\n\n**Status:** %3\n\n## Story\n\nAs a shopper I want "
                                                "story %2.\n\n## Acceptance criteria\n\n%4")
                                     .arg(meta.key)
                                     .arg(storyNumber)
                                     .arg(meta.status, criteria);
            snapshot.versions.insert(story.id, {version(story.id, 1, false, body)});
        }
        for (int d = 0; d < documentsPerFolder; ++d) {
            FileRow document;
            document.id = QStringLiteral("f-%1-%2").arg(f).arg(d);
            document.parentId = folder.id;
            document.name = QStringLiteral("Document %1.md").arg(d);
            document.type = QStringLiteral("file");
            document.kind = QStringLiteral("markdown");
            snapshot.files.insert(document.id, document);

            QList<Version> versions;
            for (int v = 1; v <= versionsPerDocument; ++v) {
                const QString content = QStringLiteral("# Document %1\n\nVersion %2 of a short page.\n").arg(d).arg(v).repeated(4);
                versions.append(version(document.id, v, v == versionsPerDocument, content));
            }
            snapshot.versions.insert(document.id, versions);
        }
    }
    return snapshot;
}

//! Notes that its watched widget received a paint event.
class PaintWatch : public QObject
{
public:
    bool painted = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    BenchStart::environment();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = BenchStart::runs(argc, argv, 1);
    QList<Role> roles = allRoles();
    if (argc > 2) {
        const std::optional<Role> role = roleFromWire(QString::fromLocal8Bit(argv[2]));
        if (!role) {
            out << "no role " << argv[2] << "; one of";
            for (const Role each : allRoles())
                out << ' ' << wireValue(each);
            out << '\n';
            return 1;
        }
        roles = {*role};
    }

    // The desk keeps its layout in the settings: keep them away from the user's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("VantolyBench"));

    DesktopAppearance desktop;
    Theme theme(&desktop);
    QNetworkAccessManager network;
    ImageCache images(&network);
    Router router;
    // The signed-in member, ada, and omar come from the local server, so that the homes
    // know whose stories are whose; the project itself is only in the snapshot cache.
    TestSupport::StoryProject server;
    if (!server.isReady()) {
        out << "the local server did not start\n";
        return 1;
    }
    Account &account = server.account();
    const QString meId = server.ada();
    teamIds = {meId, server.omar()};

    Project project;
    project.id = QStringLiteral("bench-project");
    project.slug = QStringLiteral("bench");
    project.name = QStringLiteral("Bench");
    project.key = QStringLiteral("BE");

    ProjectCache::owner() = meId;
    ProjectCache::snapshots().insert(project.id, generate());
    const qsizetype fileCount = ProjectCache::snapshots().value(project.id).files.size();

    // The application prepares the fonts once its first window has painted, before any
    // project can open; the runs start from there. VANTOLY_BENCH_UNPREPARED=1 skips it.
    if (!qEnvironmentVariableIsSet("VANTOLY_BENCH_UNPREPARED"))
        Fonts::prepare();

    // The process holds the generated snapshot and the local server too: the desk's own
    // memory is what each role's line adds to this.
    const qint64 baseKiB = BenchStart::residentKiB();
    out << "resident before any desk: " << baseKiB / 1024 << " MiB\n";

    QString slowestRole;
    double slowest = -1;
    for (const Role role : std::as_const(roles)) {
        project.members = {Member{meId, {role}, true}, Member{server.omar(), {Role::developer}, false}};
        QList<double> times;
        QList<double> cpuTimes;
        qint64 residentKiB = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadMilliseconds();
            DeskProject desk(std::make_unique<ProjectModel>(account.client(), project, meId, QStringLiteral("Ada"),
                                                            QStringLiteral("Ada Lovelace")),
                             false, router, account, theme, &images);
            if (!desk.model().loaded()) {
                out << "the model did not start from the snapshot\n";
                return 1;
            }
            PaintWatch watch;
            desk.installEventFilter(&watch);
            desk.resize(1320, 860);
            desk.show();
            // The desk paints first and its children within the same pass, so the pass is
            // complete once processEvents() returns.
            while (!watch.painted)
                QCoreApplication::processEvents();
            times.append(timer.nsecsElapsed() / 1e6);
            cpuTimes.append(threadMilliseconds() - cpuStart);
            residentKiB = std::max(residentKiB, BenchStart::residentKiB());
        }
        std::sort(times.begin(), times.end());
        std::sort(cpuTimes.begin(), cpuTimes.end());
        const double median = times.at(times.size() / 2);
        out << label(role) << ": desk on " << fileCount << " files, first complete paint "
            << QString::number(median, 'f', 1) << " ms";
        if (runs > 1)
            out << " (median of " << runs << " runs, fastest " << QString::number(times.first(), 'f', 1) << ", slowest "
                << QString::number(times.last(), 'f', 1) << ")";
        out << ", main thread CPU " << QString::number(cpuTimes.at(cpuTimes.size() / 2), 'f', 1) << " ms";
        out << ", resident " << residentKiB / 1024 << " MiB (desk " << (residentKiB - baseKiB) / 1024 << " MiB)\n";
        out.flush();
        if (median > slowest) {
            slowest = median;
            slowestRole = label(role);
        }
    }
    out << "slowest role: " << slowestRole << ", " << QString::number(slowest, 'f', 1) << " ms (goal < 150)\n";
    return 0;
}
