// Times the role home over the generated project of bench_planning with 10,000 stories,
// 500 epics, 50,000 versions and 2,000 records: every home figure computed once, and
// the home's recompute and repaint after one story changes. Median CPU time of the
// main thread, offscreen; the figures are timed after a story change, as the store keeps
// what it can between changes.
//
//   bench_homes [runs]

#include "planning_project.h"
#include "thread_time.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "core/homes/documents.h"
#include "core/homes/lifecycle.h"
#include "core/homes/needs.h"
#include "core/homes/phases.h"
#include "core/homes/sprint_figures.h"
#include "core/project/project_model.h"
#include "views/homes/frame/role_home.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"
#include "bench_start.h"

#include <QApplication>
#include <functional>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTextStream>

namespace {

const QString meId = QStringLiteral("bench-user");

} // namespace

int main(int argc, char **argv)
{
    BenchStart::environment();
    QApplication app(argc, argv);
    const int runs = BenchStart::runs(argc, argv);
    QTextStream out(stdout);

    const BenchStart::Offline offline;
    DesktopAppearance desktop;
    Theme theme(&desktop);
    Account account(Backend::db());
    QNetworkAccessManager network;
    ImageCache images(&network);

    Project project;
    project.id = QStringLiteral("bench-project");
    project.key = QStringLiteral("SHOP");
    project.name = QStringLiteral("Bench Shop");
    project.members = {Member{meId, {Role::po, Role::pm, Role::qa}, true}};
    ProjectModel model(account.client(), project, meId, QStringLiteral("bench"), QStringLiteral("Bench"));
    const PlanningBench::Project generated = PlanningBench::generate(10'000);
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);
    PlanningBench::addEpicsAndRecords(model);

    const std::optional<Person> me = Person{meId, QStringLiteral("Bench"), QStringLiteral("bench"), {}, {}, {}, {}};
    const QList<std::pair<const char *, std::function<void()>>> figures{
        {"lifecycle", [&] { Homes::lifecycle(model); }},
        {"sprintStats", [&] { Homes::sprintStats(model); }},
        {"sprintToday", [&] { Homes::sprintToday(model); }},
        {"sprintPace", [&] { Homes::sprintPace(model); }},
        {"sprintRows", [&] { Homes::sprintRows(model); }},
        {"backlogProgress", [&] { Homes::backlogProgress(model); }},
        {"phases", [&] { Homes::phases(model); }},
        {"currentPhase", [&] { Homes::currentPhase(model); }},
        {"livingDocs", [&] { Homes::livingDocs(model); }},
        {"boardFileId", [&] { Homes::boardFileId(model); }},
        {"needs", [&] { Homes::needs(model, me); }},
    };
    // The store keeps what it can between changes, so each run follows a story change.
    const QString changed = QStringLiteral("story-42");
    int change = 0;
    const auto changeStory = [&] {
        const QString status = change++ % 2 ? QStringLiteral("done") : QStringLiteral("blocked");
        model.changeFiles({changed}, [&](ProjectModel::Files &files) { files[changed].story->status = status; });
    };
    QList<std::pair<const char *, double>> each;
    for (const auto &[name, figure] : figures)
        each.append({name, medianMilliseconds(runs, changeStory, figure)});
    const double all = medianMilliseconds(runs, changeStory, [&] {
        for (const auto &figure : figures)
            figure.second();
    });

    Homes::RoleHome home(Homes::Context{model, account, HomeNav(), theme, &images});
    home.resize(1280, 900);
    home.show();
    QCoreApplication::processEvents();
    home.grab();
    const double storyChange = medianMilliseconds(runs, [&] {
        changeStory();
        QCoreApplication::processEvents();
        // As the event loop would, once the change's events are done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home.grab();
    });

    out << "10,000 stories, 500 epics, 50,000 versions, 2,000 records; median of " << runs
        << " runs, CPU ms of the main thread\n"
        << "all home figures      " << all << "\n"
        << "home after a change   " << storyChange << "\n";
    for (const auto &[name, ms] : each)
        out << "  " << name << " " << ms << "\n";
    return 0;
}
