/*
 * Decides what a developer's home shows and permits: which stories are theirs, how they are
 * grouped, which one is open and what may be done with it. devMyStories() yields the list that
 * devGroupRows(), devSelected() and devHint() work on. For the open story, devVersions() picks the
 * versions to show and devBuiltFromOf() uses that choice to find the sources that devBuiltFrom()
 * parses. Nothing here writes to the model; status words are matched exactly, and data of the
 * wrong shape is skipped or read as empty.
 */
#include "core/homes/dev_rules.h"

#include "core/homes/sprint_figures.h"
#include "core/planning/planning.h"
#include "core/project/project_model.h"
#include "core/text/localized_compare.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Homes {

namespace {

const QString inProgress = QStringLiteral("in_progress");

} // namespace

const QList<DevGroup> &devGroups()
{
    // Built on the first call with the translation installed then, and kept for the rest of the
    // run.
    static const QList<DevGroup> groups{{QStringLiteral("ready"), QObject::tr("Ready")},
                                        {inProgress, QObject::tr("In progress")},
                                        {QStringLiteral("in_review"), QObject::tr("Review")}};
    return groups;
}

std::optional<DevStep> devNext(const QString &status)
{
    if (status == QLatin1String("ready"))
        return DevStep{inProgress, QObject::tr("Start")};
    if (status == inProgress)
        return DevStep{QStringLiteral("in_review"), QObject::tr("Send to review")};
    // Unblocking leads back to in progress, the group that already lists blocked stories. A status
    // not handled here, such as "in_review", offers no step.
    if (status == QLatin1String("blocked"))
        return DevStep{inProgress, QObject::tr("Unblock")};
    return std::nullopt;
}

QList<StoryRow> devMyStories(const ProjectModel &model, const std::optional<Person> &me)
{
    if (!me)
        return {};
    QList<StoryRow> mine;
    for (const StoryRow &row : model.stories()) {
        if (ProjectModel::isMine(row.meta.owner, me))
            mine.append(row);
    }
    return mine;
}

// The match is on the note's first word and is case-sensitive. devSelected() uses it to bring a
// changed story forward.
bool devChanged(const StoryMeta &meta)
{
    return meta.note && meta.note->startsWith(QLatin1String("Changed"));
}

QList<StoryRow> devGroupRows(const QList<StoryRow> &mine, const DevGroup &group)
{
    // Blocked has no group of its own, so without this such stories would vanish from the list.
    const bool takesBlocked = group.status == inProgress;
    QList<StoryRow> rows;
    for (const StoryRow &row : mine) {
        if (row.meta.status == group.status || (takesBlocked && row.meta.status == QLatin1String("blocked")))
            rows.append(row);
    }
    return rows;
}

std::optional<StoryRow> devSelected(const QList<StoryRow> &mine, const QString &picked)
{
    // Returns a copy of the first match in list order, so the order of the calls below is the
    // order of preference: picked, changed, in progress, then simply the first.
    const auto first = [&](const auto &test) -> std::optional<StoryRow> {
        const auto found = std::find_if(mine.cbegin(), mine.cend(), test);
        if (found == mine.cend())
            return std::nullopt;
        return *found;
    };
    if (!picked.isEmpty()) {
        // A picked id that is no longer among the stories falls through to the automatic choice.
        if (auto row = first([&](const StoryRow &row) { return row.id == picked; }))
            return row;
    }
    if (auto row = first([](const StoryRow &row) { return devChanged(row.meta); }))
        return row;
    if (auto row = first([](const StoryRow &row) { return row.meta.status == inProgress; }))
        return row;
    if (mine.isEmpty())
        return std::nullopt;
    return mine.first();
}

QString devHint(const ProjectModel &model, const QList<StoryRow> &mine, const std::optional<Lifecycle> &cycle)
{
    if (const std::optional<ActiveSprint> sprint = runningSprint(model)) {
        QString hint = QObject::tr("Sprint %1").arg(sprint->number);
        const qint64 number = sprint->number;
        // Only a sprint number above the running one adds " and next"; unplanned stories or those
        // of earlier sprints do not.
        if (std::any_of(mine.cbegin(), mine.cend(), [number](const StoryRow &row) { return row.meta.sprint > number; }))
            hint += QObject::tr(" and next");
        return hint;
    }
    // A lifecycle passed in is used even when it has no next release. It is computed from the
    // model only when the caller has none.
    if (const std::optional<ReleaseRow> next = cycle ? cycle->next : lifecycle(model).next)
        return next->record.name;
    return QObject::tr("Backlog");
}

std::optional<DevComingNext> devComingNext(const Lifecycle &cycle)
{
    // Only the first later release is considered. If it has nothing ready, the result is empty
    // even when a release after it does.
    if (cycle.later.isEmpty() || cycle.later.first().ready < 1)
        return std::nullopt;
    return DevComingNext{cycle.later.first().record.name, cycle.later.first().ready};
}

DevVersions devVersions(const QList<Version> &versions)
{
    DevVersions shown;
    if (versions.isEmpty())
        return shown;
    // Searches from the end for the newest version that is not a draft. For approved 1, draft 2
    // and draft 3, the current one is 1 and the draft is 3.
    const auto current = std::find_if(versions.crbegin(), versions.crend(), [](const Version &v) { return !v.isDraft(); });
    shown.current = current == versions.crend() ? versions.first() : *current;
    // A single draft is already shown as current, so the size test keeps it from appearing a
    // second time as the pending draft.
    if (versions.size() >= 2 && versions.last().isDraft())
        shown.draft = versions.last();
    return shown;
}

// Compares whole texts, so a reworded criterion counts as added. Criteria the draft drops are not
// reported.
QStringList devAdded(const QStringList &criteria, const QStringList &draft)
{
    QStringList added;
    for (const QString &criterion : draft) {
        if (!criteria.contains(criterion))
            added.append(criterion);
    }
    return added;
}

QString devStatement(const QString &markdown)
{
    static const QRegularExpression heading(QStringLiteral("^## Story\\s*$"), QRegularExpression::MultilineOption);
    // The space after "##" keeps "###" subheadings inside the statement; only the next heading of
    // the same level ends it.
    static const QRegularExpression next(QStringLiteral("^## "), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = heading.match(markdown);
    if (!found.hasMatch())
        return {};
    const QString rest = markdown.mid(found.capturedEnd());
    const QRegularExpressionMatch end = next.match(rest);
    return (end.hasMatch() ? rest.left(end.capturedStart()) : rest).trimmed();
}

QString devPlace(const StoryMeta &meta)
{
    // A sprint takes precedence over a release, so a story with both shows its sprint.
    if (meta.sprint >= 1)
        return QObject::tr("Sprint %1").arg(meta.sprint);
    if (meta.release)
        return *meta.release;
    return QObject::tr("Backlog");
}

bool devMayMove(const ProjectModel &model, const std::optional<Person> &me, const StoryMeta &meta)
{
    // Membership comes first: someone who is not a member, or who has no role, may not move even a
    // story they own.
    const std::optional<Member> member = model.project().member(model.meId());
    if (!member || member->roles.isEmpty())
        return false;
    return ProjectModel::isMine(meta.owner, me) || member->roles.contains(Role::po) || member->roles.contains(Role::pm)
        || member->roles.contains(Role::techLead);
}

QList<DevBuiltFrom> devBuiltFrom(const QJsonValue &builtFrom)
{
    QList<DevBuiltFrom> entries;
    for (const QJsonValue &element : builtFrom.toArray()) {
        const QJsonValue id = element.toObject().value(QLatin1String("id"));
        // Elements without a text id are skipped, while a missing or non-numeric "v" keeps the
        // entry with number 0.
        if (!element.isObject() || !id.isString())
            continue;
        const QJsonValue v = element.toObject().value(QLatin1String("v"));
        qint64 number = 0;
        if (v.isDouble()) {
            // Cut toward zero and kept within the 64-bit range; NaN and infinities read 0.
            const double cut = std::trunc(v.toDouble());
            // Converting a double outside the 64-bit range is undefined, so the limits are tested
            // first. The largest qint64 has no exact double, hence the comparison with 2 to the
            // 63rd. In range, 3.9 gives 3 and -2.7 gives -2.
            if (std::isfinite(cut))
                number = cut >= 0x1p63 ? std::numeric_limits<qint64>::max()
                                       : cut <= -0x1p63 ? std::numeric_limits<qint64>::min() : qint64(cut);
        }
        entries.append({id.toString(), number});
    }
    return entries;
}

QJsonValue devBuiltFromOf(const QList<Version> &versions, const DevVersions &shown)
{
    // The newest version is asked first, draft or not. One that records no sources falls back to
    // the current version, and the null value returned at the end parses to an empty list.
    if (!versions.isEmpty() && versions.last().builtFrom)
        return *versions.last().builtFrom;
    if (shown.current && shown.current->builtFrom)
        return *shown.current->builtFrom;
    return {};
}

QStringList devTrace(const QJsonObject &facts, const QString &storyId)
{
    const QJsonValue trace = facts.value(QLatin1String("trace"));
    if (!trace.isObject())
        return {};
    QStringList ids;
    const QJsonObject map = trace.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // One malformed entry empties the whole result, even after matches were found. For that
        // reason the inner loop checks the remaining stories instead of stopping at a hit.
        if (!it.value().isArray())
            return {};
        bool listed = false;
        for (const QJsonValue &story : it.value().toArray()) {
            if (!story.isString())
                return {};
            listed = listed || story.toString() == storyId;
        }
        // Added once per requirement, however often its list repeats the story.
        if (listed)
            ids.append(it.key());
    }
    // The JSON object iterates in plain key order, which puts "FR10" before "FR2"; this sort
    // replaces it with localizedStandardCompare's order.
    std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) { return localizedStandardCompare(a, b) < 0; });
    return ids;
}

QString devArchSection(const QString &storyId)
{
    static const QHash<QString, QString> sections{
        {QStringLiteral("vd31"), QStringLiteral("Stack")},
        {QStringLiteral("vd32"), QStringLiteral("Discount logic")},
        {QStringLiteral("vd33"), QStringLiteral("Discount logic")},
        {QStringLiteral("vd34"), QStringLiteral("Storefront")},
        {QStringLiteral("vd35"), QStringLiteral("Stack")},
        {QStringLiteral("vd36"), QStringLiteral("Stack")},
        {QStringLiteral("vd37"), QStringLiteral("Discount logic")},
        {QStringLiteral("vd41"), QStringLiteral("Discount logic \u00b7 Storefront")},
    };
    // An id outside the table gives an empty string.
    return sections.value(storyId);
}

DevQa devQa(const QList<TestCase> &cases)
{
    DevQa qa;
    qa.total = cases.size();
    // Other statuses count toward the total only, so passed and failed need not add up to it: five
    // cases with two passes and one failure leave two undecided.
    for (const TestCase &testCase : cases) {
        if (testCase.status == QLatin1String("pass"))
            ++qa.passed;
        else if (testCase.status == QLatin1String("fail"))
            ++qa.failed;
    }
    return qa;
}

} // namespace Homes
