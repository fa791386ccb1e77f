#pragma once

#include "core/rows/file_rows.h"
#include "core/rows/planning_rows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProjectModel;

//! What the business analyst's home reads of a project: the PRD's requirements traced
//! to stories, and the stories short of acceptance criteria. Computed afresh from the
//! store's files, versions and facts; stories whose key begins with "BUG" are left out.
namespace Homes {

//! One "- **FR…** text" line of the PRD.
struct BaRequirement
{
    QString id;
    QString text;
    bool draft = false; //!< only in the PRD's pending draft
    friend bool operator==(const BaRequirement &, const BaRequirement &) = default;
};

//! The requirement lines of a markdown text, in order, duplicates kept.
QList<BaRequirement> baRequirements(const QString &markdown);

//! The PRD's versions the map reads.
struct PrdVersions
{
    Version approved;               //!< the last non-draft, else the first version
    std::optional<Version> draft{}; //!< the last version when it is a draft
};
//! None without a markdown "prd" file that has versions.
std::optional<PrdVersions> prdVersions(const ProjectModel &model);
//! The approved version's requirements, then those only the draft adds, marked draft.
QList<BaRequirement> requirementList(const PrdVersions &prd);

//! The fact "trace": requirement id → story ids; empty when missing or unreadable.
QHash<QString, QStringList> baTrace(const ProjectModel &model);

enum class Coverage {
    noStory,     //!< nothing traced
    notWritten,  //!< traced to stories none of which exists yet
    inSprint,    //!< a traced story is not done
    done,        //!< every traced story that exists is done
};
//! From the traced ids and the stories found for them (missing ids are ignored once one
//! story is found).
Coverage coverage(const QStringList &ids, const QList<StoryRow> &linked);

struct RequirementRow
{
    BaRequirement requirement;
    QList<StoryRow> linked{}; //!< the traced stories that exist, in trace order
    Coverage coverage = Coverage::noStory;
    friend bool operator==(const RequirementRow &, const RequirementRow &) = default;
};

struct RequirementsMap
{
    qint64 approvedV = 0;
    std::optional<qint64> draftV{};
    qsizetype draftAdds = 0;
    QList<RequirementRow> rows{};
    QList<StoryRow> untraced{}; //!< stories no requirement traces to, by key
    friend bool operator==(const RequirementsMap &, const RequirementsMap &) = default;
};
//! None when the PRD is missing (see prdVersions()).
std::optional<RequirementsMap> requirementsMap(const ProjectModel &model);

//! The fixed criteria offered for the sample stories, by story file id.
const QHash<QString, QStringList> &baSuggested();
//! The criteria of a story text (the "- " bullets under "## Acceptance criteria").
QStringList baCriteria(const QString &text);
//! \a text with \a criteria added as bullets after the section's last one (after its
//! heading when it has none), its placeholder line removed; a text without the section
//! gets one at the end.
QString baAddingCriteria(const QString &text, const QStringList &criteria);

//! An open story with fewer than two criteria in its current version.
struct ThinStory
{
    StoryRow row;
    qsizetype count = 0;
    std::optional<Version> draft{}; //!< its pending draft: the last of two or more versions
    QString id() const { return row.id; }
    friend bool operator==(const ThinStory &, const ThinStory &) = default;
};
//! Open stories (not done) with fewer than two criteria: those with none first, then by key.
QList<ThinStory> baThinStories(const ProjectModel &model);

} // namespace Homes
