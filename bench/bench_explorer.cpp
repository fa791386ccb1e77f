// The explorer pane offscreen at 270×860 on a generated project of 10,000 files: 500
// folders, all expanded, one of them holding 2,000 files, and 3,000 documents whose
// latest version is a draft. Times the first paint of a new pane, and the refresh of the
// list after one realtime version change of a document in view until it has painted
// again; medians of runs.

#include "core/account/router.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "desktop/desk_state.h"
#include "desktop/explorer/explorer_model.h"
#include "desktop/explorer/explorer_pane.h"
#include "desktop/explorer/explorer_view.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/fonts.h"
#include "views/theme/theme.h"
#include "bench_start.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int folderCount = 500;
// The first 2,000 documents go into folder d-0. The other 7,500 are spread over the remaining 499
// folders, about 15 in each.
constexpr int bigFolder = 2000;
// Counts folders as well: 500 folders and 9,500 documents.
constexpr int fileCount = 10000;
// Every second document gets a draft until this number is reached, so the drafts are the odd
// documents from 1 to 5,999, and 1,000 of them lie in the big folder.
constexpr int draftCount = 3000;
// An odd number, so that the median is a time that was really measured.
constexpr int runs = 9;

const QString meId = QStringLiteral("bench-user");

Version version(const QString &fileId, qint64 v, const QString &status)
{
    Version version;
    version.fileId = fileId;
    version.v = v;
    version.status = status;
    version.content = QStringLiteral("# Page\n\nVersion %1.\n").arg(v);
    version.note = QStringLiteral("Edited");
    version.author = QStringLiteral("Ada");
    version.date = QStringLiteral("2026-03-05");
    return version;
}

void generate(ProjectModel &model)
{
    ProjectModel::Files files;
    ProjectModel::Versions versions;
    // A number divisible by ten starts a new chain at the top level, and any other folder goes
    // under the one before it: d-10 has no parent and d-19 lies nine levels below it. That makes
    // 50 chains.
    for (int f = 0; f < folderCount; ++f) {
        FileRow folder;
        folder.id = QStringLiteral("d-%1").arg(f);
        folder.name = QStringLiteral("Area %1").arg(f);
        folder.type = QStringLiteral("folder");
        // Folders nest ten deep in chains, so changes have ancestors to mark.
        if (f % 10)
            folder.parentId = QStringLiteral("d-%1").arg(f - 1);
        files.insert(folder.id, folder);
    }
    int drafts = 0;
    for (int i = 0; i < fileCount - folderCount; ++i) {
        FileRow file;
        file.id = QStringLiteral("f-%1").arg(i);
        // The remainder runs from 0 to 498 and the 1 added skips d-0, which keeps the big folder
        // at its exact size. Document 2,000 has the remainder 4 and goes into d-5.
        file.parentId = i < bigFolder ? QStringLiteral("d-0") : QStringLiteral("d-%1").arg(1 + i % (folderCount - 1));
        file.name = QStringLiteral("Document %1.md").arg(i);
        file.type = QStringLiteral("file");
        file.kind = QStringLiteral("markdown");
        files.insert(file.id, file);
        // Every document has an approved version, and a draft is added behind it, so last() on the
        // list is the latest version, which the timed change relies on.
        QList<Version> list{version(file.id, 1, QStringLiteral("approved"))};
        if (i % 2 && drafts < draftCount) {
            list.append(version(file.id, 2, QStringLiteral("draft")));
            ++drafts;
        }
        versions.insert(file.id, list);
    }
    model.setFiles(files);
    model.setVersions(versions);
    model.setLoaded(true);
}

//! Notes that its watched widget received a paint event.
class PaintWatch : public QObject
{
public:
    // Stays true until the caller clears it, which has to happen before each new wait.
    bool painted = false;

    // Sees the event before the watched widget does. The base class returns false, so the widget
    // still gets it and paints; by the time processEvents() returns to the waiting loop, that
    // paint is done.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Sorts its own copy and takes the middle, index 4 of 9. The list must not be empty.
double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    BenchStart::environment();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const BenchStart::Offline offline;
    // QSettings made without arguments find their place by this name, so those of the bench stay
    // apart from settings kept under another organization.
    QCoreApplication::setOrganizationName(QStringLiteral("VantolyBench"));
    DesktopAppearance desktop;
    Theme theme(&desktop);
    Router router;
    // Done before the first timer starts, so that its cost does not land in the first run.
    Fonts::prepare();

    Project project;
    project.id = QStringLiteral("bench-project");
    project.slug = QStringLiteral("bench");
    project.members = {Member{meId, {Role::developer}, false}};
    ProjectModel model(*Backend::offlineClient(QCoreApplication::instance()), project,
                       meId, QStringLiteral("Ada"), QStringLiteral("Ada Lovelace"));
    generate(model);
    DeskState desk(model, router, nullptr, nullptr);
    QSet<QString> expanded;
    for (int f = 0; f < folderCount; ++f)
        expanded.insert(QStringLiteral("d-%1").arg(f));
    // Set before any pane exists, so the first paint already has to deal with the whole expanded
    // tree.
    desk.setExpanded(expanded);

    QList<double> firstPaint;
    QList<double> refresh;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        // Starts ahead of the constructor, so building the pane and filling its list count towards
        // the first paint. This is elapsed time, not CPU time.
        timer.start();
        ExplorerPane pane(desk, theme.styles());
        PaintWatch watch;
        // An item view paints in its viewport, so a filter on the view itself would miss these
        // paint events.
        pane.view()->viewport()->installEventFilter(&watch);
        pane.resize(270, 860);
        pane.show();
        // Only a paint event ends this loop, so the pane must have been shown by now.
        while (!watch.painted)
            QCoreApplication::processEvents();
        firstPaint.append(timer.nsecsElapsed() / 1e6);

        // One realtime change: the draft of a document in view is approved.
        QString id;
        // Takes the first marked node line whose rectangle meets the viewport. A line scrolled out
        // of view might cause no paint when it changes, and the wait below would then not end.
        for (int row = 0; row < pane.listModel().rowCount() && id.isEmpty(); ++row) {
            const ExplorerLine &line = pane.listModel().line(row);
            if (line.kind == ExplorerLine::Kind::node && line.mark && pane.view()->viewport()->rect().intersects(
                    pane.view()->visualRect(pane.listModel().index(row))))
                id = line.node.id;
        }
        // An empty id must not go further: looking it up below would insert an empty version list,
        // on which last() is invalid.
        if (id.isEmpty()) {
            out << "no document with a draft in view\n";
            return 1;
        }
        // Still true from the first paint; left so, the next wait would end at once and time
        // nothing but the change.
        watch.painted = false;
        timer.restart();
        model.changeVersions({id}, [&id](ProjectModel::Versions &versions) {
            versions[id].last().status = QStringLiteral("approved");
        });
        while (!watch.painted)
            QCoreApplication::processEvents();
        refresh.append(timer.nsecsElapsed() / 1e6);
        // A draft again for the next run, untimed.
        model.changeVersions({id}, [&id](ProjectModel::Versions &versions) {
            versions[id].last().status = QStringLiteral("draft");
        });
        out << "run " << run + 1 << ": first paint " << QString::number(firstPaint.last(), 'f', 1)
            << " ms, refresh " << QString::number(refresh.last(), 'f', 1) << " ms\n";
        // The stream is buffered, so without this the lines of finished runs might not show until
        // much later.
        out.flush();
    }
    out << "explorer on " << model.files().size() << " files (" << folderCount << " folders expanded, one of "
        << bigFolder << " files, " << draftCount << " drafts), medians of " << runs << " runs: first paint "
        << QString::number(median(firstPaint), 'f', 1) << " ms (goal < 50), refresh after one version change "
        << QString::number(median(refresh), 'f', 1) << " ms (goal < 16)\n";
    return 0;
}
