// Times the planning pages over the generated project of bench_planning with 10,000
// stories in 200 epics: the backlog's first complete paint and one search keystroke,
// the board's first paint with no sprint running (every story) and its repaint after
// one status change arrives, and the sprints and roadmap pages' first paint and their
// repaint after one story's points or status change. Median CPU time of the main
// thread, offscreen.
//
//   bench_planning_views [runs]

#include "planning_project.h"
#include "thread_time.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "views/planning/backlog_view.h"
#include "views/planning/board_view.h"
#include "views/planning/roadmap_view.h"
#include "views/planning/sprints_view.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"
#include "bench_start.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextStream>

namespace {

const QString meId = QStringLiteral("bench-user");

//! Runs the model's and the page's pending work, then paints the page whole.
void settleAndPaint(QWidget &page)
{
    QCoreApplication::processEvents();
    page.grab();
}

//! The median of building, showing and painting the page \a Page whole.
template<typename Page>
double firstPaint(int runs, ProjectModel &model, Account &account, Theme &theme, QSize size)
{
    return medianMilliseconds(runs, [&] {
        Page page(model, account, theme);
        page.resize(size);
        page.show();
        settleAndPaint(page);
    });
}

//! The median of one change made by \a change (given the page and the run's number)
//! until a page \a Page, alone to follow the store, has painted it.
template<typename Page, typename Change>
double repaintAfter(int runs, ProjectModel &model, Account &account, Theme &theme, QSize size, Change change)
{
    Page page(model, account, theme);
    page.resize(size);
    page.show();
    settleAndPaint(page);
    int run = 0;
    return medianMilliseconds(runs, [&] {
        change(page, run++);
        settleAndPaint(page);
    });
}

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

    Project project;
    project.id = QStringLiteral("bench-project");
    project.key = QStringLiteral("SHOP");
    project.members = {Member{meId, {Role::po}, true}};
    ProjectModel model(account.client(), project, meId, QStringLiteral("bench"), QStringLiteral("Bench"));
    const PlanningBench::Project generated = PlanningBench::generate(10'000);
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);

    const QSize size(1280, 900);
    const double backlogPaint = firstPaint<BacklogView>(runs, model, account, theme, size);

    const QStringList queries{QStringLiteral("s"), QStringLiteral("sh"), QStringLiteral("sho"), QStringLiteral("shop-1")};
    const double keystroke = repaintAfter<BacklogView>(runs, model, account, theme, size, [&](BacklogView &page, int run) {
        page.search()->setText(queries[run % queries.size()]);
    });

    // One story changes, back and forth: its status, or its points.
    const QString moved = QStringLiteral("story-42");
    const auto changeStatus = [&](QWidget &, int run) {
        const QString status = run % 2 ? QStringLiteral("done") : QStringLiteral("blocked");
        model.changeFiles({moved}, [&](ProjectModel::Files &files) { files[moved].story->status = status; });
    };
    const auto changePoints = [&](QWidget &, int run) {
        model.changeFiles({moved}, [&](ProjectModel::Files &files) { files[moved].story->points = run % 2 ? 8 : 3; });
    };

    const double boardPaint = firstPaint<BoardView>(runs, model, account, theme, size);
    const double statusChange = repaintAfter<BoardView>(runs, model, account, theme, size, changeStatus);
    const double sprintsPaint = firstPaint<SprintsView>(runs, model, account, theme, size);
    const double sprintsChange = repaintAfter<SprintsView>(runs, model, account, theme, size, changePoints);
    const double roadmapPaint = firstPaint<RoadmapView>(runs, model, account, theme, size);
    const double roadmapChange = repaintAfter<RoadmapView>(runs, model, account, theme, size, changeStatus);

    out << "10,000 stories, 200 epics; median of " << runs << " runs, CPU ms of the main thread\n"
        << "backlog first paint   " << backlogPaint << "\n"
        << "backlog keystroke     " << keystroke << "\n"
        << "board first paint     " << boardPaint << "\n"
        << "board status change   " << statusChange << "\n"
        << "sprints first paint   " << sprintsPaint << "\n"
        << "sprints points change " << sprintsChange << "\n"
        << "roadmap first paint   " << roadmapPaint << "\n"
        << "roadmap status change " << roadmapChange << "\n";
    return 0;
}
