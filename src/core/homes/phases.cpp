/*
 * Condenses a project into six phases from idea to release, each with a state, short lines of text
 * and, where there is one, something to open. phases first gathers the documents, stories, sprint
 * and backlog figures and checklist, then appends the phases in a fixed order. The document phases
 * get their state from docState by way of phaseOf, while build and test derive theirs from the
 * stories. currentPhase works on the finished list and depends on that order to tell earlier
 * phases from later ones.
 */
#include "core/homes/phases.h"

#include "core/homes/documents.h"
#include "core/homes/sprint_figures.h"
#include "core/project/project_model.h"

#include <QRegularExpression>

#include <algorithm>

namespace Homes {

namespace {

// A missing file and an empty one both count as next, so creating a blank document does not move a
// phase forward.
PhaseState phaseOf(const ProjectModel &model, const std::optional<FileRow> &file)
{
    if (!file)
        return PhaseState::next;
    switch (docState(model, file->id)) {
    case DocState::empty:
        return PhaseState::next;
    case DocState::draft:
        return PhaseState::current;
    case DocState::approved:
        return PhaseState::done;
    case DocState::revising:
        return PhaseState::revising;
    }
    return PhaseState::next;
}

QString idOf(const std::optional<FileRow> &file)
{
    return file ? file->id : QString();
}

QString counted(qint64 n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

QStringList nonEmpty(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines) {
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

qint64 countStatus(const QList<StoryRow> &stories, QLatin1String status)
{
    return std::count_if(stories.cbegin(), stories.cend(), [&](const StoryRow &row) { return row.meta.status == status; });
}

PhaseState designState(const QList<PhaseState> &states)
{
    const auto any = [&](std::initializer_list<PhaseState> wanted) {
        return std::any_of(states.cbegin(), states.cend(), [&](PhaseState state) {
            return std::find(wanted.begin(), wanted.end(), state) != wanted.end();
        });
    };
    // Must come before the all_of test, which is true for an empty list and would report a design
    // without documents as done.
    if (states.isEmpty())
        return PhaseState::next;
    if (std::all_of(states.cbegin(), states.cend(), [](PhaseState state) { return state == PhaseState::done; }))
        return PhaseState::done;
    // Revising beside done stays revising, but beside an unfinished document it becomes current:
    // an approved UX under revision with an empty architecture gives current.
    if (any({PhaseState::revising}))
        return any({PhaseState::current, PhaseState::started, PhaseState::next}) ? PhaseState::current
                                                                                  : PhaseState::revising;
    // Done gets this far only next to something unfinished, so one approved and one empty document
    // also give current.
    if (any({PhaseState::done, PhaseState::current}))
        return PhaseState::current;
    return PhaseState::next;
}

} // namespace

QString docLine(const ProjectModel &model, const QString &label, const std::optional<FileRow> &file)
{
    if (!file)
        return label + QStringLiteral(" not started");
    const QList<Version> versions = model.versions().value(file->id);
    // The 1 is a filler that is not shown: without versions docState returns empty, and that line
    // carries no number.
    const qint64 last = versions.isEmpty() ? 1 : versions.last().v;
    // Called only for approved and revising, which both require a version that is no draft, so the
    // loop finds one.
    const auto approvedNumber = [&] {
        for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
            if (!it->isDraft())
                return it->v;
        }
        return qint64(1);
    };
    switch (docState(model, file->id)) {
    case DocState::empty:
        return label + QStringLiteral(" empty");
    case DocState::draft:
        return QStringLiteral("%1 v%2 draft").arg(label).arg(last);
    case DocState::approved:
        return QStringLiteral("%1 v%2").arg(label).arg(approvedNumber());
    case DocState::revising:
        // With versions 1 and 2 final and 3 a draft, the label PRD gives "PRD v2 → v3 draft".
        return QStringLiteral("%1 v%2 \u2192 v%3 draft").arg(label).arg(approvedNumber()).arg(last);
    }
    return {};
}

QList<HomePhase> phases(const ProjectModel &model, const QString &today)
{
    const std::optional<FileRow> brief = doc(model, QStringLiteral("brief"));
    const std::optional<FileRow> prd = doc(model, QStringLiteral("prd"));
    const std::optional<FileRow> ux = doc(model, QStringLiteral("ux"));
    const std::optional<FileRow> architecture = doc(model, QStringLiteral("architecture"));
    const std::optional<FileRow> research = doc(model, QStringLiteral("research"));
    const QList<StoryRow> stories = model.stories();
    // The story list is read once and handed on, so these figures and the counts below rest on the
    // same stories.
    const SprintStats stats = sprintStats(model, stories, today);
    const BacklogProgress backlog = backlogProgress(model, stories);
    const std::optional<ActiveSprint> sprint = runningSprint(model);
    const QList<ChecklistItem> checklist = model.checklist();
    const std::optional<NextMilestone> milestone = model.nextMilestone();

    const qint64 reviewed = countStatus(stories, QLatin1String("in_review")) + countStatus(stories, QLatin1String("done"));
    const qint64 checksDone =
        std::count_if(checklist.cbegin(), checklist.cend(), [](const ChecklistItem &item) { return item.done; });
    // While a sprint runs only its own stories are counted; otherwise the whole project's are.
    const qint64 inProgress = countStatus(sprint ? stats.stories : stories, QLatin1String("in_progress"));
    // Without a sprint the figures describe the stories in none; the count in review
    // covers every story then, as the count in progress does.
    const qint64 inReview = sprint && !stats.inReview.isEmpty() ? stats.inReview.size()
                                                                : countStatus(stories, QLatin1String("in_review"));
    // Covers the whole project even while a sprint runs, unlike the count in progress.
    const qint64 verified = countStatus(stories, QLatin1String("done"));
    // Matches anywhere in the title and in any letter case, so "Prelaunch check" qualifies as
    // well.
    static const QRegularExpression releaseWords(QStringLiteral("release|submission|launch|beta|testflight"),
                                                 QRegularExpression::CaseInsensitiveOption);
    std::optional<QString> releaseLabel;
    if (milestone && releaseWords.match(milestone->title).hasMatch())
        releaseLabel = milestone->label;

    QList<HomePhase> result;

    HomePhase idea{QStringLiteral("Idea")};
    // Once a brief file exists it decides alone: research beside an empty brief gives next, while
    // research without a brief file gives current.
    idea.state = brief ? phaseOf(model, brief) : research ? PhaseState::current : PhaseState::next;
    if (research) {
        const QList<Version> versions = model.versions().value(research->id);
        idea.lines.append(QStringLiteral("Research v%1").arg(versions.isEmpty() ? 1 : versions.last().v));
    } else {
        idea.lines.append(QStringLiteral("No research yet"));
    }
    idea.lines.append(docLine(model, QStringLiteral("Brief"), brief));
    idea.open = idOf(brief);
    result.append(idea);

    HomePhase specs{QStringLiteral("Specs")};
    specs.state = phaseOf(model, prd);
    // The second line is an empty string unless the document is approved, and nonEmpty then drops
    // it.
    specs.lines = nonEmpty({docLine(model, QStringLiteral("PRD"), prd),
                            prd && docState(model, prd->id) == DocState::approved ? QStringLiteral("Approved") : QString()});
    specs.open = idOf(prd);
    result.append(specs);

    HomePhase design{QStringLiteral("Design")};
    QList<PhaseState> designStates;
    // A document without a file adds no state, so an approved UX alone makes the phase done,
    // whereas an empty architecture file beside it holds the phase at current.
    if (ux) {
        designStates.append(phaseOf(model, ux));
        design.lines.append(docLine(model, QStringLiteral("UX"), ux));
    }
    if (architecture) {
        designStates.append(phaseOf(model, architecture));
        design.lines.append(docLine(model, QStringLiteral("Arch"), architecture));
    }
    design.state = designState(designStates);
    design.open = architecture ? architecture->id : idOf(ux);
    result.append(design);

    HomePhase build{QStringLiteral("Build")};
    // Any status but ready counts as movement, done included, so finished stories leave the phase
    // at current.
    const bool moving =
        std::any_of(stories.cbegin(), stories.cend(), [](const StoryRow &row) { return row.meta.status != QLatin1String("ready"); });
    build.state = moving || (sprint && !stats.stories.isEmpty()) ? PhaseState::current : PhaseState::next;
    if (sprint) {
        // Passing both values in one arg call keeps a "%2" inside a sprint name from being
        // replaced. The last percent sign is literal, as in "Sprint 3 · 40%".
        build.lines = {QStringLiteral("%1 \u00b7 %2%").arg(sprint->name, QString::number(stats.pct)),
                       QStringLiteral("%1 in progress").arg(inProgress)};
        build.open = boardFileId(model).value_or(QStringLiteral("backlog"));
    } else if (!stories.isEmpty()) {
        QString count = counted(stories.size(), QStringLiteral("story"), QStringLiteral("stories"));
        // Twelve stories in three epics read "12 stories in 3 epics"; without epics the text ends
        // after "stories".
        if (backlog.epics > 0)
            count += QStringLiteral(" in ") + counted(backlog.epics, QStringLiteral("epic"), QStringLiteral("epics"));
        build.lines = {QStringLiteral("Backlog \u00b7 %1% done").arg(backlog.pct), count};
        build.open = QStringLiteral("backlog");
    }
    result.append(build);

    HomePhase test{QStringLiteral("Test")};
    // Done stories count too, so the phase stays started after the last review has ended.
    test.state = reviewed > 0 ? PhaseState::started : PhaseState::next;
    test.lines = {QStringLiteral("%1 in review").arg(inReview), QStringLiteral("%1 verified").arg(verified)};
    const auto firstInReview = std::find_if(stories.cbegin(), stories.cend(), [](const StoryRow &row) {
        return row.meta.status == QLatin1String("in_review");
    });
    if (firstInReview != stories.cend())
        test.open = firstInReview->id;
    result.append(test);

    HomePhase release{QStringLiteral("Release")};
    // An empty checklist adds no line, instead of showing "0/0 checks".
    release.lines = nonEmpty({releaseLabel.value_or(QStringLiteral("Not planned")),
                              checklist.isEmpty() ? QString()
                                                  : QStringLiteral("%1/%2 checks").arg(checksDone).arg(checklist.size())});
    result.append(release);
    return result;
}

HomePhase currentPhase(const ProjectModel &model, const QString &today)
{
    const QList<HomePhase> all = phases(model, today);
    // Searches from the end, so the furthest match wins: with Specs and Build both current, Build
    // is returned.
    const auto last = [&](auto matches) -> std::optional<HomePhase> {
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (matches(it->state))
                return *it;
        }
        return std::nullopt;
    };
    if (auto found = last([](PhaseState state) { return state == PhaseState::current; }))
        return *found;
    // Tried only when no phase is current, so a current Specs beats a started Test although Test
    // comes later.
    if (auto found = last([](PhaseState state) { return state == PhaseState::revising || state == PhaseState::started; }))
        return *found;
    // Runs forward, unlike the searches above, to return the earliest phase still to begin.
    for (const HomePhase &phase : all) {
        if (phase.state == PhaseState::next)
            return phase;
    }
    // phases appends its entries unconditionally, so the list is not empty and last has an element
    // to return.
    return all.last();
}

} // namespace Homes
