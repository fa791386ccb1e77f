// Opens the desk offscreen at 1320×860 on a generated project of 10,000 files (folders,
// markdown documents with versions, stories) kept in the snapshot cache: time from
// building the model until the desk's first paint has been processed, median of runs.

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_cache.h"
#include "core/project/project_model.h"
#include "core/account/router.h"
#include "desktop/desk_project.h"
#include "views/theme/fonts.h"
#include "views/theme/desktop_appearance.h"
#include "core/backend/image_cache.h"
#include "views/theme/theme.h"
#include "bench_start.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int folderCount = 100;
constexpr int storiesPerFolder = 9;
constexpr int documentsPerFolder = 90; // 100 folders + 100 × 99 files = 10,000
constexpr int versionsPerDocument = 3;
constexpr int runs = 9;

const QString meId = QStringLiteral("bench-user");

ProjectCache::Snapshot generate()
{
    ProjectCache::Snapshot snapshot;
    int storyNumber = 0;
    for (int f = 0; f < folderCount; ++f) {
        FileRow folder;
        folder.id = QStringLiteral("d-%1").arg(f);
        folder.name = QStringLiteral("Area %1").arg(f);
        folder.type = QStringLiteral("folder");
        snapshot.files.insert(folder.id, folder);

        for (int s = 0; s < storiesPerFolder; ++s) {
            StoryMeta meta;
            meta.key = QStringLiteral("BE-%1").arg(++storyNumber);
            meta.points = storyNumber % 8;
            meta.sprint = storyNumber % 4;
            FileRow story;
            story.id = QStringLiteral("s-%1").arg(storyNumber);
            story.parentId = folder.id;
            story.name = meta.key + QStringLiteral(" Story %1.story").arg(storyNumber);
            story.type = QStringLiteral("file");
            story.kind = QStringLiteral("story");
            story.story = meta;
            snapshot.files.insert(story.id, story);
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
                Version version;
                version.fileId = document.id;
                version.v = v;
                version.status = v < versionsPerDocument ? QStringLiteral("approved") : QStringLiteral("draft");
                version.content = QStringLiteral("# Document %1\n\nVersion %2 of a short page.\n").arg(d).arg(v).repeated(4);
                version.note = QStringLiteral("Edited");
                version.author = QStringLiteral("Ada");
                version.date = QStringLiteral("2026-03-05");
                versions.append(version);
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

    // The desk keeps its layout in the settings: keep them away from the user's own.
    const BenchStart::Offline offline;
    QCoreApplication::setOrganizationName(QStringLiteral("VantolyBench"));

    DesktopAppearance desktop;
    Theme theme(&desktop);
    QNetworkAccessManager network;
    ImageCache images(&network);
    Account account(Backend::db());
    Router router;

    Project project;
    project.id = QStringLiteral("bench-project");
    project.slug = QStringLiteral("bench");
    project.name = QStringLiteral("Bench");
    project.key = QStringLiteral("BE");
    project.members = {Member{meId, {Role::po}, true}};

    ProjectCache::owner() = meId;
    ProjectCache::snapshots().insert(project.id, generate());

    // The application prepares the fonts once its first window has painted, before any
    // project can open; the runs start from there. VANTOLY_BENCH_UNPREPARED=1 skips it.
    if (!qEnvironmentVariableIsSet("VANTOLY_BENCH_UNPREPARED"))
        Fonts::prepare();

    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        DeskProject desk(std::make_unique<ProjectModel>(project, meId, QStringLiteral("Ada"), QStringLiteral("Ada Lovelace")),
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
        out << "run " << run + 1 << ": " << QString::number(times.last(), 'f', 1) << " ms\n";
        out.flush();
    }
    std::sort(times.begin(), times.end());
    out << "desk on " << ProjectCache::snapshots().value(project.id).files.size()
        << " files: first complete paint, median of " << runs << " runs "
        << QString::number(times.at(runs / 2), 'f', 1) << " ms (goal < 150), fastest "
        << QString::number(times.first(), 'f', 1) << " ms, slowest " << QString::number(times.last(), 'f', 1) << " ms\n";
    return 0;
}
