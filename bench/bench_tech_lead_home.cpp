// Times the tech lead's home over the generated project of bench_planning with 5,000
// stories and 1,000 risks tied to them, an architecture document with a waiting draft and
// a decision log: the home's refresh and repaint after one story changes, and how many
// list rows were made again for it. Median CPU time of the main thread, offscreen.
//
//   bench_tech_lead_home [runs]

#include "bench_start.h"
#include "planning_project.h"
#include "thread_time.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "core/backend/image_cache.h"
#include "core/homes/tech_lead_rules.h"
#include "core/project/project_model.h"
#include "views/homes/frame/role_home.h"
#include "views/homes/tech_lead/tech_lead_sections.h"
#include "views/homes/tech_lead/tech_risk.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QSet>
#include <QTextStream>

namespace {

// Goes both into the project's member list, as its one tech lead, and into the model's
// constructor; the two must stay the same id.
const QString meId = QStringLiteral("bench-user");

// Makes a markdown file that has a document role and no story. Its text is added apart from it, as
// versions stored under the same id.
FileRow document(const QString &id, const QString &name, const QString &role)
{
    FileRow row;
    row.id = id;
    row.name = name;
    row.type = QStringLiteral("file");
    row.kind = QStringLiteral("markdown");
    row.docRole = role;
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to run before QApplication is built, because Qt picks its platform plugin there; set
    // later, the offscreen choice would have no effect.
    BenchStart::environment();
    QApplication app(argc, argv);
    const int runs = BenchStart::runs(argc, argv);
    QTextStream out(stdout);

    // Comes before the first Backend::db() below, as it configures the backend that the account is
    // then built on.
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
    project.members = {Member{meId, {Role::techLead}, false}};
    ProjectModel model(account.client(), project, meId, QStringLiteral("bench"), QStringLiteral("Bench"));
    PlanningBench::Project generated = PlanningBench::generate(5'000);
    QString architecture = QStringLiteral("# Architecture\n\n");
    QString decisions = QStringLiteral("# Decisions\n\n");
    // Part i and decision i share a number, so each point of the architecture names an entry of
    // the log: i = 3 gives "ADR-3: Decision 3" in one and "**ADR-3**" in the other. One arg() call
    // fills all the %1 marks of a text.
    for (int i = 1; i <= 40; ++i) {
        architecture += QStringLiteral("## %1. Part %1\n\n- Point %1\n- ADR-%1: Decision %1\n\n").arg(i);
        decisions += QStringLiteral("- **ADR-%1** \u00b7 Decision %1\n").arg(i);
    }
    generated.files.insert(QStringLiteral("arch"), document(QStringLiteral("arch"), QStringLiteral("architecture.md"), QStringLiteral("architecture")));
    // The draft is version 2 and differs from the approved version 1 by one added point and a
    // note.
    generated.versions.insert(QStringLiteral("arch"), {Version{"arch", 1, "approved", architecture, {}, {}, {}, {}},
                                                       Version{"arch", 2, "draft", architecture + "- Point 41\n", "More", {}, {}, {}}});
    generated.files.insert(QStringLiteral("decisions"), document(QStringLiteral("decisions"), QStringLiteral("decisions.md"), QStringLiteral("decisions")));
    generated.versions.insert(QStringLiteral("decisions"), {Version{"decisions", 1, "approved", decisions, {}, {}, {}, {}}});
    model.setFiles(generated.files);
    model.setVersions(generated.versions);
    model.setFacts(generated.facts);
    ProjectModel::Records records;
    // Risk i is tied to story i * 5, so the 1,000 risks reach from story-0 to story-4995, one on
    // each fifth story. Where i divides by 3 the severity is high, which makes 334 high and 666
    // medium.
    for (int i = 0; i < 1'000; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        records[QStringLiteral("risk")].insert(
            id, Risk{id, QStringLiteral("Risk %1").arg(i), i % 3 ? QStringLiteral("medium") : QStringLiteral("high"),
                     QStringLiteral("team"), {}, QStringLiteral("Mitigation %1").arg(i), {}, QStringLiteral("story-%1").arg(i * 5)}
                    .toJson());
    }
    model.setRecords(records);

    // Returns the median time with the number of risk rows remade in the last run, since each run
    // overwrites the count. A row counts as remade when its widget pointer was not in the list
    // taken before the change.
    const auto change = [&](QWidget &shown, Homes::TechLead::TechRisk *risks, const QString &story) {
        // Kept outside the timed work so that the status alternates from run to run: blocked,
        // done, blocked. Writing the same status twice would leave nothing to refresh.
        int turn = 0;
        qsizetype remade = 0;
        const double ms = medianMilliseconds(runs, [&] {
            // Listing the rows and comparing them afterwards is part of the timed work, so their
            // cost is in the figure too.
            const QList<QWidget *> before = risks->rowWidgets();
            const QString status = turn++ % 2 ? QStringLiteral("done") : QStringLiteral("blocked");
            model.changeFiles({story}, [&](ProjectModel::Files &files) { files[story].story->status = status; });
            // Lets posted updates and layout requests run before the picture is taken; grab() then
            // paints the widget into a pixmap, which puts the repaint into the measured time
            // although nothing is on a screen.
            QCoreApplication::processEvents();
            shown.grab();
            const QList<QWidget *> after = risks->rowWidgets();
            const QSet<QWidget *> kept(before.cbegin(), before.cend());
            remade = std::count_if(after.cbegin(), after.cend(), [&](QWidget *row) { return !kept.contains(row); });
        });
        return std::pair{ms, remade};
    };

    // The sections alone in a scroll area, then the whole role home (header, pulse tiles
    // and the sections); one at a time, as a hidden view still follows the store.
    const Homes::Context context{model, account, HomeNav(), theme, &images};
    // Declared outside the block, as the results must outlive the scroll area, which is destroyed
    // before the whole home is built.
    std::pair<double, qsizetype> plain;
    std::pair<double, qsizetype> risky;
    {
        QScrollArea alone;
        alone.setWidgetResizable(true);
        auto *sections = new Homes::TechLead::Sections(context);
        // Hands the sections to the scroll area, which deletes them at the end of the block.
        alone.setWidget(sections);
        alone.resize(1016, 900);
        alone.show();
        QCoreApplication::processEvents();
        alone.grab();
        // A story without a risk, and one whose risk row shows its status.
        plain = change(alone, sections->risks(), QStringLiteral("story-42"));
        // Risk r0 names story-0 (0 * 5), while 42 is no multiple of 5, so no risk names story-42.
        risky = change(alone, sections->risks(), QStringLiteral("story-0"));
    }
    Homes::RoleHome home(context);
    home.resize(1280, 900);
    home.show();
    QCoreApplication::processEvents();
    home.grab();
    // findChild() gives null when the home holds no such sections, so they must be in its widget
    // tree by now.
    const std::pair<double, qsizetype> whole = change(home, home.findChild<Homes::TechLead::Sections *>()->risks(), QStringLiteral("story-42"));
    // Times the rules alone, without widgets, on a model that stays unchanged between runs; the
    // results are dropped.
    const double rules = medianMilliseconds(runs, [&] {
        Homes::architecture(model);
        Homes::pendingRows(model, {});
        Homes::storyRisks(model);
    });

    out << "5,000 stories, 1,000 risks tied to them; median of " << runs << " runs, CPU ms of the main thread\n"
        << "sections after a story change         " << plain.first << " (risk rows made again: " << plain.second << ")\n"
        << "sections after a risky story's change " << risky.first << " (risk rows made again: " << risky.second << ")\n"
        << "whole home after a story change       " << whole.first << " (risk rows made again: " << whole.second << ")\n"
        << "architecture, pending rows, risks   " << rules << "\n";
    return 0;
}
