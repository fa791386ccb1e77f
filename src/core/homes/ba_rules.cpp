/*
 * Works out how far the requirements in the document "prd" are covered by stories, and which
 * stories have few acceptance criteria. requirementsMap() is the main path: prdVersions() picks
 * the approved and draft texts, requirementList() merges the requirements parsed from them, and
 * baTrace() supplies the story ids that coverage() judges. baThinStories() is separate and counts
 * criteria in story texts, while baAddingCriteria() returns such a text with more criteria in it.
 * The model is only read.
 */
#include "core/homes/ba_rules.h"

#include "core/homes/documents.h"
#include "core/planning/planning.h"
#include "core/planning/stories.h"
#include "core/project/project_model.h"
#include "core/text/texts_p.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace Homes {

namespace {

bool isBug(const StoryRow &story)
{
    return story.meta.key.startsWith(QLatin1String("BUG"));
}

const QLatin1StringView placeholder("*No acceptance criteria yet.*");

} // namespace

// Takes one requirement per matching line: "- **FR1.2** Export orders" gives the id "FR1.2" and
// the text "Export orders". The pattern is anchored, so indented bullets and other list marks are
// passed over.
QList<BaRequirement> baRequirements(const QString &markdown)
{
    static const QRegularExpression line(QStringLiteral(R"(^- \*\*(FR[\d.]+)\*\*\s*(.*)$)"));
    QList<BaRequirement> result;
    for (const QStringView text : QStringView(markdown).tokenize(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            result.append({match.captured(1), match.captured(2), false});
    }
    return result;
}

std::optional<PrdVersions> prdVersions(const ProjectModel &model)
{
    const QString prd = QStringLiteral("prd");
    const auto file = model.files().constFind(prd);
    if (file == model.files().cend() || file->kind != QLatin1String("markdown"))
        return std::nullopt;
    const std::optional<Version> approved = current(model, prd);
    if (!approved)
        return std::nullopt;
    const Version last = model.versions().value(prd).last();
    // A draft is reported only while it is the newest version: with version 3 approved and 4 a
    // draft both are returned, with 3 the newest there is no draft.
    return PrdVersions{*approved, last.isDraft() ? std::optional(last) : std::nullopt};
}

// Approved requirements come first and win over the draft. Approved FR1 and FR2 with a draft of
// FR1 and FR3 give FR1, FR2 and FR3, only FR3 marked as draft; rewording FR1 or dropping FR2 in
// the draft does not show.
QList<BaRequirement> requirementList(const PrdVersions &prd)
{
    QList<BaRequirement> result = baRequirements(prd.approved.content);
    if (!prd.draft)
        return result;
    QSet<QString> approvedIds;
    for (const BaRequirement &requirement : std::as_const(result))
        approvedIds.insert(requirement.id);
    for (BaRequirement requirement : baRequirements(prd.draft->content)) {
        if (approvedIds.contains(requirement.id))
            continue;
        requirement.draft = true;
        result.append(requirement);
    }
    return result;
}

// Expects an object of arrays of strings, such as {"FR1": ["a", "b"]}. It is all or nothing: one
// entry of another shape yields an empty trace rather than a partial one.
QHash<QString, QStringList> baTrace(const ProjectModel &model)
{
    const QJsonValue fact = model.facts().value(QLatin1String("trace"));
    if (!fact.isObject())
        return {};
    QHash<QString, QStringList> trace;
    const QJsonObject object = fact.toObject();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        if (!entry->isArray())
            return {};
        QStringList ids;
        for (const QJsonValue &id : entry->toArray()) {
            if (!id.isString())
                return {};
            ids.append(id.toString());
        }
        trace.insert(entry.key(), ids);
    }
    return trace;
}

// `ids` are the stories the trace names, `linked` those that exist. No ids means noStory; ids
// without an existing story mean notWritten. One done and one open story give inSprint, as done
// needs all of them done.
Coverage coverage(const QStringList &ids, const QList<StoryRow> &linked)
{
    if (linked.isEmpty())
        return ids.isEmpty() ? Coverage::noStory : Coverage::notWritten;
    const bool open = std::any_of(linked.cbegin(), linked.cend(),
                                  [](const StoryRow &story) { return story.meta.status != QLatin1String("done"); });
    return open ? Coverage::inSprint : Coverage::done;
}

std::optional<RequirementsMap> requirementsMap(const ProjectModel &model)
{
    const std::optional<PrdVersions> prd = prdVersions(model);
    if (!prd)
        return std::nullopt;
    RequirementsMap map;
    map.approvedV = prd->approved.v;
    if (prd->draft)
        map.draftV = prd->draft->v;
    const QList<BaRequirement> requirements = requirementList(*prd);

    const QList<StoryRow> stories = model.stories();
    // The pointers refer into `stories`, which is const and lives to the end of the function.
    QHash<QString, const StoryRow *> byId;
    byId.reserve(stories.size());
    for (const StoryRow &story : stories)
        byId.insert(story.id, &story);
    const QHash<QString, QStringList> trace = baTrace(model);
    // Built from the whole trace, including entries for requirements no longer listed, so a story
    // named by any entry is not reported as untraced.
    QSet<QString> traced;
    for (const QStringList &ids : trace)
        traced.unite(QSet<QString>(ids.cbegin(), ids.cend()));

    map.rows.reserve(requirements.size());
    for (const BaRequirement &requirement : requirements) {
        if (requirement.draft)
            ++map.draftAdds;
        RequirementRow row{requirement};
        const QStringList ids = trace.value(requirement.id);
        row.linked.reserve(ids.size());
        for (const QString &id : ids) {
            if (const StoryRow *story = byId.value(id))
                row.linked.append(*story);
        }
        row.coverage = coverage(ids, row.linked);
        map.rows.append(std::move(row));
    }
    for (const StoryRow &story : stories) {
        if (!traced.contains(story.id) && !isBug(story))
            map.untraced.append(story);
    }
    return map;
}

const QHash<QString, QStringList> &baSuggested()
{
    static const QHash<QString, QStringList> suggested{
        {QStringLiteral("vd29"),
         {QStringLiteral("Given no discounts, when I open the app, then I see an empty state with a Create discount button.")}},
        {QStringLiteral("vd30"),
         {QStringLiteral("Given a free-shipping tier, when the cart drops below it, then shipping is charged again.")}},
        {QStringLiteral("vd32"),
         {QStringLiteral("Given a 200-line cart, when the discount function runs, then it finishes inside the "
                         "storefront's limits for checkout functions.")}},
        {QStringLiteral("vd34"),
         {QStringLiteral("Given a theme without app block support, when I add the block, then the app says which themes work.")}},
        {QStringLiteral("vd35"),
         {QStringLiteral("Given the Pro plan, when I cancel, then Pro features stay until the end of the billing period.")}},
        {QStringLiteral("vd36"),
         {QStringLiteral("Given a live discount, when I open analytics, then I see how many orders used each tier in the last 30 days."),
          QStringLiteral("Given no orders yet, when I open analytics, then I see an empty state that explains what will show.")}},
        {QStringLiteral("vd37"),
         {QStringLiteral("Given a code that doesn't combine, when both apply, then the shopper gets the better of the two.")}},
    };
    return suggested;
}

QStringList baCriteria(const QString &text)
{
    return Stories::criteria(text);
}

QString baAddingCriteria(const QString &text, const QStringList &criteria)
{
    static const QRegularExpression heading(QStringLiteral(R"(^## Acceptance criteria\s*$)"));
    QStringList bullets;
    for (const QString &criterion : criteria)
        bullets.append(QStringLiteral("- ") + criterion);
    QStringList lines = text.split(u'\n');
    const auto headingLine = std::find_if(lines.cbegin(), lines.cend(),
                                          [](const QString &line) { return heading.match(line).hasMatch(); });
    // Without the heading, a new section with the bullets goes at the end of the text.
    if (headingLine == lines.cend())
        return text + QStringLiteral("\n## Acceptance criteria\n") + bullets.join(u'\n') + u'\n';

    const qsizetype k = headingLine - lines.cbegin();
    qsizetype end = k + 1;
    // The section runs to the next line starting with "## " or to the end of the text; a "### "
    // line does not end it.
    while (end < lines.size() && !lines.at(end).startsWith(QLatin1String("## ")))
        ++end;
    // New bullets go after the section's last bullet, or right below the heading if it has none.
    // With the heading at 3, bullets at 4 and 5 and a blank at 6, `insertAt` ends as 6, ahead of
    // the blank.
    qsizetype insertAt = k + 1;
    for (qsizetype i = k + 1; i < end;) {
        if (Texts::trimmedOfSpacesAndTabs(lines.at(i)) == placeholder) {
            // Removal moves the following lines up, so `end` shrinks and `i` stays. `insertAt` is
            // never beyond `i` and remains correct.
            lines.removeAt(i);
            --end;
            continue;
        }
        if (lines.at(i).startsWith(QLatin1String("- ")))
            insertAt = i + 1;
        ++i;
    }
    for (qsizetype i = 0; i < bullets.size(); ++i)
        lines.insert(insertAt + i, bullets.at(i));
    return lines.join(u'\n');
}

QList<ThinStory> baThinStories(const ProjectModel &model)
{
    QList<ThinStory> result;
    for (const StoryRow &story : model.stories()) {
        if (story.meta.status == QLatin1String("done") || isBug(story))
            continue;
        const auto found = model.versions().constFind(story.id);
        ThinStory thin{story};
        if (found != model.versions().cend() && !found->isEmpty()) {
            const QList<Version> &versions = *found;
            // Counts the newest version that is not a draft, or the first version when all are
            // drafts. A lone draft is thus counted but not also reported as `draft`, which needs
            // at least two versions.
            const auto current = std::find_if(versions.crbegin(), versions.crend(),
                                              [](const Version &version) { return !version.isDraft(); });
            thin.count = baCriteria(current == versions.crend() ? versions.first().content : current->content).size();
            if (versions.size() >= 2 && versions.last().isDraft())
                thin.draft = versions.last();
        }
        if (thin.count < 2)
            result.append(thin);
    }
    // Stories with the fewest criteria come first; equal counts keep the model's order.
    std::stable_sort(result.begin(), result.end(),
                     [](const ThinStory &a, const ThinStory &b) { return a.count < b.count; });
    return result;
}

} // namespace Homes
