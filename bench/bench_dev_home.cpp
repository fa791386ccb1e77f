// Times the developer's home over the generated project of bench_planning with 5,000
// stories (every fifth one the developer's, in every status) and 1,000 risks: one story
// changed, the home refreshed and repainted in a scroll area. Reports the rows each status
// group shows, so that an empty home cannot pass for a fast one, and counts the story rows
// made anew for stories that did not change, which should be none. Median CPU time of the
// main thread, offscreen.
//
//   bench_dev_home [runs]

#include "bench_start.h"
#include "planning_project.h"
#include "thread_time.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/homes/dev_rules.h"
#include "core/project/project_model.h"
#include "views/homes/developer/story_line.h"
#include "views/homes/developer/developer_sections.h"
#include "views/homes/frame/home_context.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "../tests/support/story_project.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QHash<QString, Homes::Developer::StoryLine *> linesById(const Homes::Developer::Sections &home)
{
    QHash<QString, Homes::Developer::StoryLine *> lines;
    for (const QList<Homes::Developer::StoryLine *> &group : home.groups()) {
        for (Homes::Developer::StoryLine *line : group)
            lines.insert(line->row().id, line);
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    BenchStart::environment();
    QApplication app(argc, argv);
    const int runs = BenchStart::runs(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    DesktopAppearance desktop;
    Theme theme(&desktop);
    // The signed-in developer, ada, comes from the local server; the project is made here.
    TestSupport::StoryProject server;
    if (!server.isReady())
        return 1;
    // The account learns who is signed in from its session, which only its watch reads.
    Account &account = server.account();
    account.watch();
    QDeadlineTimer deadline(10'000);
    while (!account.me() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!account.me()) {
        out << "the signed-in developer is unknown to the account\n";
        return 1;
    }
    const QString meId = account.me()->id;

    Project project;
    project.id = QStringLiteral("bench-project");
    project.key = QStringLiteral("SHOP");
    project.members = {Member{meId, {Role::developer}, false}};
    ProjectModel model(account.client(), project, meId, QStringLiteral("dev"), QStringLiteral("Dev"));
    PlanningBench::Project generated = PlanningBench::generate(5'000);
    // Every fifth story, by number: the generator spreads them over all statuses.
    for (int s = 0; s < 5'000; s += 5)
        generated.files[QStringLiteral("story-%1").arg(s)].story->owner = meId;
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);
    ProjectModel::Records records;
    for (int i = 0; i < 1'000; ++i) {
        const QString id = QStringLiteral("risk-%1").arg(i);
        records[QStringLiteral("risk")].insert(
            id, QJsonObject{{"id", id}, {"title", QStringLiteral("Risk %1").arg(i)}, {"severity", i % 3 ? "medium" : "high"},
                            {"source", "team"}});
    }
    model.setRecords(records);

    const Homes::Context context{model, account, HomeNav(), theme, nullptr};
    // In a scroll area 1016 wide and 900 high, as the role home shows it.
    QScrollArea page;
    page.setWidgetResizable(true);
    auto *sections = new Homes::Developer::Sections(context);
    Homes::Developer::Sections &home = *sections;
    page.setWidget(sections);
    page.resize(1016, 900);
    page.show();
    QCoreApplication::processEvents();
    page.grab();

    // One of the developer's stories, moved back and forth between two groups.
    QString changed;
    for (const QList<Homes::Developer::StoryLine *> &group : home.groups()) {
        if (!group.isEmpty() && changed.isEmpty())
            changed = group.first()->row().id;
    }
    const QHash<QString, Homes::Developer::StoryLine *> before = linesById(home);
    QStringList shown;
    for (qsizetype g = 0; g < home.groups().size(); ++g)
        shown.append(QStringLiteral("%1 %2").arg(Homes::devGroups().at(g).label).arg(home.groups().at(g).size()));
    int change = 0;
    const double storyChange = medianMilliseconds(runs, [&] {
        const QString status = change++ % 2 ? QStringLiteral("in_review") : QStringLiteral("ready");
        model.changeFiles({changed}, [&](ProjectModel::Files &files) { files[changed].story->status = status; });
        QCoreApplication::processEvents();
        page.grab();
    });
    const QHash<QString, Homes::Developer::StoryLine *> after = linesById(home);
    int recreated = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != changed && after.value(it.key()) != it.value())
            ++recreated;
    }

    out << "5,000 stories, 1,000 risks; median of " << runs << " runs, CPU ms of the main thread\n"
        << "rows the home shows   " << before.size() << " (" << shown.join(QStringLiteral(", ")) << ")\n"
        << "home after a story change   " << storyChange << "\n"
        << "rows made anew for unchanged stories   " << recreated << "\n";
    return 0;
}
