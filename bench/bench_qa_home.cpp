// Times the QA home over the generated project of bench_planning with 5,000 stories and
// 20,000 test cases (four per story): one refresh, and the refresh and repaint after one
// case changes its verdict. Median CPU time of the main thread, offscreen, 1016 wide in
// a scroll area 900 high, as the role home shows it.
//
//   bench_qa_home [runs]

#include "bench_start.h"
#include "planning_project.h"
#include "thread_time.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/qa/qa_sections.h"
#include "views/homes/qa/verify.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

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

    // Named so that it lasts until main returns; an unnamed temporary would end on this line.
    const BenchStart::Offline offline;
    DesktopAppearance desktop;
    Theme theme(&desktop);
    Account account(Backend::db());
    QNetworkAccessManager network;
    ImageCache images(&network);

    const QString meId = QStringLiteral("bench-user");
    Project project;
    project.id = QStringLiteral("bench-project");
    project.key = QStringLiteral("SHOP");
    // The member must have the same id as the user given to the model below, or the QA role would
    // belong to someone else.
    project.members = {Member{meId, {Role::qa}, false}};
    ProjectModel model(account.client(), project, meId, QStringLiteral("bench"), QStringLiteral("Bench"));
    const int stories = 5'000;
    const PlanningBench::Project generated = PlanningBench::generate(stories);
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);
    // Indexed by (s + c) % 4 below, so each story gets all four entries, only shifted: story 1 has
    // pass, fail, untested, pass. Every story thus starts with two passes, one failure and one
    // untested case.
    const QStringList verdicts{"pass", "pass", "fail", "untested"};
    // The model is told these ids before the callback inserts rows under recordId(), so both must
    // spell the same key, such as "story-7:tc-2".
    QStringList ids;
    for (int s = 0; s < stories; ++s) {
        for (int c = 0; c < 4; ++c)
            ids.append(QStringLiteral("story-%1:tc-%2").arg(s).arg(c));
    }
    model.changeRecords(QStringLiteral("test_case"), ids, [&](QHash<QString, QJsonValue> &rows) {
        for (int s = 0; s < stories; ++s) {
            for (int c = 0; c < 4; ++c) {
                const TestCase testCase{QStringLiteral("tc-%1").arg(c), c % 2, QStringLiteral("Check: case %1").arg(c),
                                        verdicts[(s + c) % 4], QStringLiteral("story-%1").arg(s)};
                rows.insert(testCase.recordId(), testCase.toJson());
            }
        }
    });

    const Homes::Context context{model, account, HomeNav(), theme, &images};
    QScrollArea page;
    page.setWidgetResizable(true);
    // Made without a parent because setWidget() hands it to the scroll area, which deletes it. The
    // context's objects are declared before the area and so outlive the sections that refer to
    // them.
    auto *home = new Homes::Qa::Sections(context);
    page.setWidget(home);
    page.resize(1016, 900);
    page.show();
    // One layout and paint before any timing keeps the one-off cost of the first showing out of
    // both medians.
    QCoreApplication::processEvents();
    page.grab();

    // Times the call alone; no events are processed and nothing is painted in between.
    const double refresh = medianMilliseconds(runs, [&] { home->refresh(); });
    // A case of a story in review, so that its line and the pane show the change.
    const QString story = home->verify() ? home->verify()->row().id : QStringLiteral("story-0");
    // A copy taken before the changes, so each run starts from the same case and only its verdict
    // differs. first() needs a case to be there; each story was given four.
    const QList<TestCase> cases = model.testCases(story);
    int change = 0;
    const double caseChange = medianMilliseconds(runs, [&] {
        TestCase changed = cases.first();
        // Even runs write fail and odd runs pass, so no run repeats the verdict of the one before
        // and leaves nothing to update.
        changed.status = change++ % 2 ? QStringLiteral("pass") : QStringLiteral("fail");
        model.changeRecords(QStringLiteral("test_case"), {changed.recordId()},
                            [&](QHash<QString, QJsonValue> &rows) { rows.insert(changed.recordId(), changed.toJson()); });
        // Lets work queued by the record change run first, so that the grab paints the new state
        // and the median covers change, refresh and paint together.
        QCoreApplication::processEvents();
        page.grab();
    });

    // The two counts are read after the last change, so they include the verdict it left behind.
    out << "5,000 stories, 20,000 test cases, " << home->inReviewCount() << " in review, "
        << home->verifiedCount() << " verified; median of " << runs << " runs, CPU ms of the main thread\n"
        << "refresh              " << refresh << "\n"
        << "after a case change  " << caseChange << "\n";
    return 0;
}
