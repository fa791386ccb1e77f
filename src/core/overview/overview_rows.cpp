/*
 * Decodes the rows of the overview's queries and reduces them to cards, needs and activity. Each
 * fromJson turns one JSON row into a typed one; derive then sorts the rows by project into slices,
 * builds a card from each slice, picks the drafts the user may approve and collects the activity.
 * Slices and lookup tables hold pointers into the data passed in, while the result holds copies
 * and may outlive it. Several steps keep the first row they meet, so the order of drafts (highest
 * version first) and of records (newest first) matters.
 */
#include "core/overview/overview_rows.h"

#include "core/account/roles.h"
#include "core/rows/json_fields.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace OverviewRows {

namespace {

//! The fields of an optional nested object; none when absent or null.
std::optional<Json::Fields> nested(const Json::Fields &fields, const char *key, const char *what)
{
    if (fields.isMissing(key))
        return std::nullopt;
    return Json::Fields(fields.raw(key), what);
}

//! One fact made by \a make from its fields; none when absent, null or unreadable.
template<typename Make>
auto fact(const Json::Fields &facts, const char *key, const char *what, Make make)
    -> std::optional<std::invoke_result_t<Make, const Json::Fields &>>
{
    // Caught per fact, so an unreadable sprint doesn't cost the card its milestone; errors of
    // other types pass through.
    try {
        if (const std::optional<Json::Fields> fields = nested(facts, key, what))
            return make(*fields);
    } catch (const Json::DecodeError &) {
    }
    return std::nullopt;
}

QString fileKey(const QString &projectId, const QString &fileId)
{
    return projectId + QLatin1Char('/') + fileId;
}

// Whitespace alone counts as nothing: such a draft neither moves a phase nor waits for approval.
bool blank(const QString &content)
{
    return content.trimmed().isEmpty();
}

using State = Overview::PhaseState;

//! One project's rows.
struct Slice
{
    // Points into the rows given to derive, as the lists below do, so a slice must not outlive
    // them.
    const FactsRow *facts = nullptr;
    QList<const DocRow *> docs;
    QList<const VersionBits *> versions;
    QList<const StoryRow *> stories;
    std::optional<qint64> unread;
    std::optional<Activity> last;
};

//! The state of the project's first document of \a role; none without one.
std::optional<State> documentState(const Slice &slice, const QString &role)
{
    const auto doc = std::find_if(slice.docs.cbegin(), slice.docs.cend(),
                                  [&](const DocRow *row) { return row->doc_role == role; });
    if (doc == slice.docs.cend())
        return std::nullopt;
    // The versions are folded into three flags, so their order doesn't matter. An approved v1 with
    // a written draft v2 gives revising, the draft alone current, v1 alone done; a blank draft
    // alone gives next.
    bool any = false;
    bool approved = false;
    bool drafted = false;
    for (const VersionBits *version : slice.versions) {
        if (version->file_id != (*doc)->id)
            continue;
        any = true;
        approved = approved || version->status == QLatin1String("approved");
        drafted = drafted || (version->status == QLatin1String("draft") && !blank(version->content));
    }
    if (!any)
        return State::next;
    if (drafted)
        return approved ? State::revising : State::current;
    return approved ? State::done : State::next;
}

// Joins two documents into one phase and leaves a missing one out: UX done without an architecture
// is done, done with next is current, revising with done is revising, revising with current is
// current.
State designState(const std::optional<State> &ux, const std::optional<State> &architecture)
{
    QList<State> states;
    for (const std::optional<State> &state : {ux, architecture}) {
        if (state)
            states.append(*state);
    }
    const auto some = [&](std::initializer_list<State> wanted) {
        return std::any_of(states.cbegin(), states.cend(), [&](State state) {
            return std::find(wanted.begin(), wanted.end(), state) != wanted.end();
        });
    };
    if (states.isEmpty())
        return State::next;
    // all_of is true for an empty list, so the test for no states has to come first.
    if (std::all_of(states.cbegin(), states.cend(), [](State state) { return state == State::done; }))
        return State::done;
    if (some({State::revising}))
        return some({State::current, State::started, State::next}) ? State::current : State::revising;
    return some({State::done, State::current}) ? State::current : State::next;
}

Overview::Card card(const Slice &slice)
{
    const std::optional<FactsRow::Sprint> sprint = slice.facts ? slice.facts->sprint : std::nullopt;
    QList<const StoryRow *> sprintStories;
    if (sprint) {
        for (const StoryRow *story : slice.stories) {
            // The story's sprint is text, the running one a number. Text that isn't a whole number
            // gives none, which equals no number, so that story stays out; "3" and "+3" both match
            // sprint 3.
            if (story->sprint && sprintNumber(*story->sprint) == sprint->number)
                sprintStories.append(story);
        }
    }

    // Counts only when the project has no brief: a brief without versions gives next even if
    // research exists.
    const bool research = std::any_of(slice.docs.cbegin(), slice.docs.cend(), [](const DocRow *row) {
        return row->doc_role == QLatin1String("research");
    });
    // A story without a status also counts as not ready, since an empty optional differs from any
    // string.
    const bool unready = std::any_of(slice.stories.cbegin(), slice.stories.cend(), [](const StoryRow *story) {
        return story->status != QStringLiteral("ready");
    });
    const bool tested = std::any_of(slice.stories.cbegin(), slice.stories.cend(), [](const StoryRow *story) {
        return story->status == QStringLiteral("in_review") || story->status == QStringLiteral("done");
    });
    State build = State::next;
    if (unready || (sprint && !sprintStories.isEmpty()))
        build = State::current;

    Overview::Card card;
    card.phases = {
        {QStringLiteral("Idea"), documentState(slice, QStringLiteral("brief")).value_or(research ? State::current : State::next)},
        {QStringLiteral("Specs"), documentState(slice, QStringLiteral("prd")).value_or(State::next)},
        {QStringLiteral("Design"),
         designState(documentState(slice, QStringLiteral("ux")), documentState(slice, QStringLiteral("architecture")))},
        {QStringLiteral("Build"), build},
        {QStringLiteral("Test"), tested ? State::started : State::next},
        {QStringLiteral("Release"), State::next},
    };
    if (sprint) {
        // Points are summed, not stories: with stories of 3, 5 and 8 points and only the last
        // done, percent gets 8 of 16 and gives 50. Points that can't be read add 0.
        double total = 0;
        double done = 0;
        for (const StoryRow *story : std::as_const(sprintStories)) {
            const double storyPoints = points(story->points);
            total += storyPoints;
            if (story->status == QStringLiteral("done"))
                done += storyPoints;
        }
        card.sprint = sprint->name;
        card.sprintPct = percent(done, total);
    }
    if (slice.facts && slice.facts->nextMilestone)
        card.milestone = slice.facts->nextMilestone->title + QStringLiteral(" · ") + slice.facts->nextMilestone->label;
    // Clamped while still 64 bits wide, so a negative count becomes 0 and a huge one the largest
    // int instead of wrapping.
    card.unread = int(std::clamp<qint64>(slice.unread.value_or(0), 0, std::numeric_limits<int>::max()));
    card.last = slice.last;
    card.loaded = true;
    return card;
}

//! Names the folder of each need that would read like another of its project's.
void nameFolders(QList<Overview::Need> &needs, const Loaded &rows)
{
    QHash<QString, int> alike;
    // Two needs read alike when project, file name and version agree. "api.md" v3 in two folders
    // counts 2, so both get a path; "api.md" v3 and "api.md" v4 stay without one.
    const auto reading = [](const Overview::Need &need) {
        return fileKey(need.project.id, need.name + QLatin1Char('\n') + QString::number(need.v));
    };
    for (const Overview::Need &need : std::as_const(needs))
        ++alike[reading(need)];
    QHash<QString, const DocRow *> byKey;
    for (const QList<DocRow> *list : {&rows.markdown, &rows.folders}) {
        for (const DocRow &row : *list)
            byKey.insert(fileKey(row.project_id, row.id), &row);
    }
    for (Overview::Need &need : needs) {
        if (alike.value(reading(need)) < 2)
            continue;
        QStringList folders;
        QSet<QString> seen;
        const DocRow *row = byKey.value(fileKey(need.project.id, need.fileId));
        // The walk stops at a parent that is missing or already seen.
        while (row && row->parent_id && !seen.contains(*row->parent_id)) {
            // Remembering each parent ends the walk if folders contain one another, which would
            // otherwise loop forever.
            seen.insert(*row->parent_id);
            row = byKey.value(fileKey(need.project.id, *row->parent_id));
            // Parents are met from the inside out, so prepending puts the outermost first: api,
            // then specs, gives "specs/api".
            if (row)
                folders.prepend(row->name);
        }
        need.folder = folders.join(u'/');
    }
}

} // namespace

FactsRow FactsRow::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "project facts");
    FactsRow row;
    row.id = fields.text("id");
    // Facts are free-form: one that doesn't read leaves the card without it, as the
    // project's own planning reads them, rather than failing every project's card.
    std::optional<Json::Fields> facts;
    try {
        facts = nested(fields, "facts", "facts");
    } catch (const Json::DecodeError &) {
        return row;
    }
    if (!facts)
        return row;
    row.sprint = fact(*facts, "sprint", "running sprint",
                      [](const Json::Fields &sprint) { return Sprint{sprint.integer("number"), sprint.text("name")}; });
    row.nextMilestone = fact(*facts, "nextMilestone", "next milestone", [](const Json::Fields &milestone) {
        return Milestone{milestone.text("title"), milestone.text("label")};
    });
    return row;
}

// One type serves three queries with different columns: doc_role is optional because the folder
// query doesn't select it, parent_id because the query for the phase documents doesn't.
DocRow DocRow::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "document");
    return {fields.text("project_id"), fields.text("id"), fields.text("name"), fields.optionalText("doc_role"),
            fields.optionalText("parent_id")};
}

StoryRow StoryRow::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "story");
    return {fields.text("project_id"), fields.optionalText("status"), fields.optionalText("sprint"),
            fields.optionalText("points")};
}

DraftRow DraftRow::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "draft version");
    return {fields.text("project_id"), fields.text("file_id"), fields.integer("v"), fields.text("note"),
            fields.text("author"), fields.text("content")};
}

VersionNumber VersionNumber::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "version number");
    return {fields.text("project_id"), fields.text("file_id"), fields.integer("v")};
}

ReadRow ReadRow::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "chat read");
    return {fields.text("project_id"), fields.integer("unread")};
}

RecordRow RecordRow::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "activity record");
    if (fields.isMissing("data"))
        fields.fail("data", "is missing");
    return {fields.text("project_id"), Activity::fromJson(fields.raw("data"))};
}

VersionBits VersionBits::fromJson(const Json::Source &source)
{
    const Json::Fields fields(source, "document version");
    return {fields.text("project_id"), fields.text("file_id"), fields.text("status"), fields.text("content"),
            fields.integer("v")};
}

// Accepts an optional sign followed by digits only. toLongLong alone would also take surrounding
// spaces, so " 3" is rejected here, while "-3" gives -3. A number beyond 64 bits gives none.
std::optional<qint64> sprintNumber(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (qsizetype index = digitsFrom; index < text.size(); ++index) {
        if (text.at(index) < QLatin1Char('0') || text.at(index) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

double points(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

int percent(double done, double total)
{
    // The floor of 1 avoids a division by zero: a sprint without points gives 0 / 1, so 0.
    const double share = done / std::max(total, 1.0) * 100;
    // Finite points can still add up to infinity, and infinity over infinity is not a number.
    if (!std::isfinite(share))
        return 0;
    // 5 of 8 points is 62.5, rounded to 63. Negative points can push the share outside 0 to 100,
    // hence the clamp.
    return int(std::round(std::clamp(share, 0.0, 100.0)));
}

Derived derive(const Loaded &rows, const QList<Project> &members, const QString &meId)
{
    QHash<QString, Slice> slices;
    slices.reserve(members.size());
    // Only members get a slice, so sliceOf gives null for rows of other projects and they are
    // dropped. No slice is added later, which keeps the pointers it returns valid.
    for (const Project &project : members)
        slices.insert(project.id, {});
    const auto sliceOf = [&](const QString &projectId) -> Slice * {
        const auto found = slices.find(projectId);
        return found == slices.end() ? nullptr : &*found;
    };
    for (const FactsRow &row : rows.facts) {
        if (Slice *slice = sliceOf(row.id); slice && !slice->facts)
            slice->facts = &row;
    }
    for (const DocRow &row : rows.docs) {
        if (Slice *slice = sliceOf(row.project_id))
            slice->docs.append(&row);
    }
    for (const VersionBits &row : rows.versions) {
        if (Slice *slice = sliceOf(row.project_id))
            slice->versions.append(&row);
    }
    for (const StoryRow &row : rows.stories) {
        if (Slice *slice = sliceOf(row.project_id))
            slice->stories.append(&row);
    }
    for (const ReadRow &row : rows.reads) {
        if (Slice *slice = sliceOf(row.project_id); slice && !slice->unread)
            slice->unread = row.unread;
    }
    // Records come newest first, so the first one met for a project is its latest activity.
    for (const RecordRow &row : rows.records) {
        if (Slice *slice = sliceOf(row.project_id); slice && !slice->last)
            slice->last = row.data;
    }

    Derived derived;
    QHash<QString, const Project *> projectById;
    for (const Project &project : members) {
        derived.cards.insert(project.id, card(slices.value(project.id)));
        if (!projectById.contains(project.id))
            projectById.insert(project.id, &project);
    }

    QHash<QString, const DocRow *> fileByKey;
    for (const DocRow &row : rows.markdown) {
        const QString key = fileKey(row.project_id, row.id);
        if (!fileByKey.contains(key))
            fileByKey.insert(key, &row);
    }
    QHash<QString, qint64> newest;
    for (const VersionNumber &row : rows.numbers) {
        qint64 &v = newest[fileKey(row.project_id, row.file_id)];
        v = std::max(v, row.v);
    }
    QSet<QString> seen;
    for (const DraftRow &draft : rows.drafts) {
        const QString key = fileKey(draft.project_id, draft.file_id);
        // Taken before the tests: only a file's highest draft is ever considered.
        if (seen.contains(key))
            continue;
        // A blank v3 above a written v2 takes the file's place, so v2 isn't offered instead.
        seen.insert(key);
        const Project *project = projectById.value(draft.project_id);
        if (!project)
            continue;
        const std::optional<Member> me = project->member(meId);
        // Null for a file that isn't among the markdown documents; its draft is passed over. A
        // file without any version number read counts its draft as the newest.
        const DocRow *file = fileByKey.value(key);
        // A draft with a newer version after it waits for nobody.
        if (!me || !file || blank(draft.content) || newest.value(key, draft.v) != draft.v
            || !canApprove(me->roles, file->doc_role))
            continue;
        derived.needs.append({*project, draft.file_id, file->name, int(draft.v), draft.author, draft.note, {}});
    }
    // Runs on the finished list, since which needs read alike is known only once all are
    // collected.
    nameFolders(derived.needs, rows);

    // Keeps the order of the records, so the projects' activity stays mixed and newest first.
    for (const RecordRow &record : rows.records) {
        if (const Project *project = projectById.value(record.project_id))
            derived.activity.append({*project, record.data});
    }
    return derived;
}

} // namespace OverviewRows
