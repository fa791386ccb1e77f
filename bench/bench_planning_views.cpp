// Times the planning pages over the generated project of bench_planning with 10,000
// stories in 200 epics: the backlog's first complete paint and one search keystroke,
// the board's first paint with no sprint running (every story) and its repaint after
// one status change arrives. Median CPU time of the main thread, offscreen.
//
//   bench_planning_views [runs]

#include "planning_project.h"
#include "thread_time.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "views/planning/backlog_view.h"
#include "views/planning/board_view.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QString meId = QStringLiteral("bench-user");

//! Runs the model's and the page's pending work, then paints the page whole.
void settleAndPaint(QWidget &page)
{
    QCoreApplication::processEvents();
    page.grab();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("VANTOLY_UNDER_TEST", "1");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;
    QTextStream out(stdout);

    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Nothing here talks to a server; a closed address keeps Info.ini out of it.
    Backend::configureForTesting(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("bench"),
                                 QUrl(QStringLiteral("http://127.0.0.1:9")));
    DesktopAppearance desktop;
    Theme theme(&desktop);
    Account account(Backend::db());

    Project project;
    project.id = QStringLiteral("bench-project");
    project.key = QStringLiteral("SHOP");
    project.members = {Member{meId, {Role::po}, true}};
    ProjectModel model(project, meId, QStringLiteral("bench"), QStringLiteral("Bench"));
    const PlanningBench::Project generated = PlanningBench::generate(10'000);
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);

    const QSize size(1280, 900);
    const double backlogPaint = medianMilliseconds(runs, [&] {
        BacklogView view(model, account, theme);
        view.resize(size);
        view.show();
        settleAndPaint(view);
    });

    BacklogView backlog(model, account, theme);
    backlog.resize(size);
    backlog.show();
    settleAndPaint(backlog);
    const QStringList queries{QStringLiteral("s"), QStringLiteral("sh"), QStringLiteral("sho"), QStringLiteral("shop-1")};
    int typed = 0;
    const double keystroke = medianMilliseconds(runs, [&] {
        backlog.search()->setText(queries[typed++ % queries.size()]);
        settleAndPaint(backlog);
    });

    const double boardPaint = medianMilliseconds(runs, [&] {
        BoardView view(model, account, theme);
        view.resize(size);
        view.show();
        settleAndPaint(view);
    });

    BoardView board(model, account, theme);
    board.resize(size);
    board.show();
    settleAndPaint(board);
    const QString moved = QStringLiteral("story-42");
    int change = 0;
    const double statusChange = medianMilliseconds(runs, [&] {
        const QString status = change++ % 2 ? QStringLiteral("done") : QStringLiteral("blocked");
        model.changeFiles({moved}, [&](ProjectModel::Files &files) { files[moved].story->status = status; });
        settleAndPaint(board);
    });

    out << "10,000 stories, 200 epics; median of " << runs << " runs, CPU ms of the main thread\n"
        << "backlog first paint   " << backlogPaint << "\n"
        << "backlog keystroke     " << keystroke << "\n"
        << "board first paint     " << boardPaint << "\n"
        << "board status change   " << statusChange << "\n";
    return 0;
}
