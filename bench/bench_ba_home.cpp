// Times what the business analyst's home computes over the generated project of
// bench_planning with 10,000 stories and 50,000 versions: the requirement rows with
// their coverage (300 requirements traced to the stories), and the stories short of
// criteria (every fifth story has one criterion or none). Median CPU time of the main
// thread; the home computes these when the store changes, never on paint.
//
//   bench_ba_home [runs]

#include "planning_project.h"
#include "thread_time.h"

#include "core/homes/ba_rules.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;
    QTextStream out(stdout);

    PlanningBench::Project generated = PlanningBench::generate(10'000);
    // Every fifth story's newest version loses its criteria or keeps one.
    for (int s = 0; s < 10'000; s += 5) {
        QString &content = generated.versions[QStringLiteral("story-%1").arg(s)].last().content;
        content.replace(QStringLiteral("- second\n"), QString());
        if (s % 10 == 0)
            content.replace(QStringLiteral("- first\n"), QString());
    }
    QString prd = QStringLiteral("# PRD\n\n");
    QJsonObject trace;
    for (int r = 1; r <= 300; ++r) {
        prd += QStringLiteral("- **FR%1** Requirement number %1 with `code` in it\n").arg(r);
        QJsonArray ids;
        for (int s = 0; s < 30; ++s)
            ids.append(QStringLiteral("story-%1").arg((r * 31 + s) % 10'500));
        trace.insert(QStringLiteral("FR%1").arg(r), ids);
    }
    FileRow prdFile;
    prdFile.id = QStringLiteral("prd");
    prdFile.name = QStringLiteral("prd.md");
    prdFile.type = QStringLiteral("file");
    prdFile.kind = QStringLiteral("markdown");
    generated.files.insert(prdFile.id, prdFile);
    generated.versions.insert(prdFile.id, {Version{"prd", 1, "approved", prd, {}, {}, {}, {}},
                                           Version{"prd", 2, "draft", prd + "- **FR301** One more\n", {}, {}, {}, {}}});
    generated.facts.insert(QStringLiteral("trace"), trace);

    Project project;
    project.id = QStringLiteral("bench-project");
    ProjectModel model(*Backend::offlineClient(QCoreApplication::instance()), project,
                       QStringLiteral("bench-user"), QStringLiteral("bench"), QStringLiteral("Bench"));
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);

    qsizetype rows = 0;
    qsizetype thinRows = 0;
    const double map = medianMilliseconds(runs, [&] { rows = Homes::requirementsMap(model)->rows.size(); });
    const double thinStories = medianMilliseconds(runs, [&] { thinRows = Homes::baThinStories(model).size(); });
    const double both = medianMilliseconds(runs, [&] {
        Homes::requirementsMap(model);
        Homes::baThinStories(model);
    });

    out << "10,000 stories, 50,000 versions, " << rows << " requirements, " << thinRows
        << " thin stories; median of " << runs << " runs, CPU ms of the main thread\n"
        << "requirement rows and coverage  " << map << "\n"
        << "baThinStories                  " << thinStories << "\n"
        << "both                           " << both << "\n";
    return 0;
}
