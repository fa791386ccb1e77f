// Times the delivery home over the generated project of bench_planning with 10,000
// stories, 500 epics, 50,000 versions and 2,000 records: one recompute, and the
// recompute and repaint after one story changes. Median CPU time of the main thread,
// offscreen, 1016 wide in a scroll area 900 high, as the role home shows it.
//
//   bench_delivery [runs]

#include "planning_project.h"
#include "thread_time.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "core/project/project_model.h"
#include "views/homes/delivery/needs.h"
#include "views/homes/delivery/delivery_sections.h"
#include "views/homes/frame/home_context.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"
#include "bench_start.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QTextStream>

int main(int argc, char **argv)
{
    BenchStart::environment();
    QApplication app(argc, argv);
    const int runs = BenchStart::runs(argc, argv);
    QTextStream out(stdout);

    // Named, so that it lives to the end of main and outlasts the account, model and page declared
    // after it.
    const BenchStart::Offline offline;
    DesktopAppearance desktop;
    // The theme and the image cache are given pointers to the objects declared just before them.
    // Locals are destroyed in reverse order, so this order keeps those objects alive long enough.
    Theme theme(&desktop);
    Account account(Backend::db());
    QNetworkAccessManager network;
    ImageCache images(&network);

    const QString meId = QStringLiteral("bench-user");
    Project project;
    project.id = QStringLiteral("bench-project");
    project.key = QStringLiteral("SHOP");
    project.name = QStringLiteral("Bench Shop");
    project.members = {Member{meId, {Role::po, Role::pm}, true}};
    ProjectModel model(account.client(), project, meId, QStringLiteral("bench"), QStringLiteral("Bench"));
    const PlanningBench::Project generated = PlanningBench::generate(10'000);
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);
    // Works on the model itself and not on the generated data, so it runs once the setters above
    // have filled the model.
    PlanningBench::addEpicsAndRecords(model);

    const Homes::Context context{model, account, HomeNav(), theme, &images};
    QScrollArea page;
    page.setWidgetResizable(true);
    auto *home = new Homes::Delivery::Sections(context);
    // The scroll area takes ownership of the home and deletes it. The context is declared before
    // the page and therefore outlives both.
    page.setWidget(home);
    page.resize(1016, 900);
    page.show();
    QCoreApplication::processEvents();
    // A first recompute and paint outside the timing, so one-time costs do not fall into the runs
    // below.
    home->recompute();
    page.grab();

    // Neither events nor painting are included here, in contrast to the next timing.
    const double recompute = medianMilliseconds(runs, [&] { home->recompute(); });
    const QString changed = QStringLiteral("story-42");
    int change = 0;
    const double storyChange = medianMilliseconds(runs, [&] {
        // The status alternates, blocked on the first call and done on the second, so that each
        // run after the first makes a real change.
        const QString status = change++ % 2 ? QStringLiteral("done") : QStringLiteral("blocked");
        // The id must name a generated story, since its story data is written without a check.
        model.changeFiles({changed}, [&](ProjectModel::Files &files) { files[changed].story->status = status; });
        // Lets work queued by the change run before the page is painted, so both count.
        QCoreApplication::processEvents();
        page.grab();
    });

    // The needs are counted after the last run, so the number reflects the status story-42 was
    // left with: blocked after an odd number of calls, done after an even one.
    out << "10,000 stories, 500 epics, 50,000 versions, 2,000 records; median of " << runs
        << " runs, CPU ms of the main thread\n"
        << "recompute             " << recompute << "\n"
        << "after a story change  " << storyChange << "\n"
        << "needs listed          " << home->needs()->keys().size() << "\n";
    return 0;
}
