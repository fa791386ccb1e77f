/*
 * Picks at most one badge for a file by testing conditions in a fixed order, where the first that
 * holds wins: unsaved, blocked, the state of the newest version, then the story's note. The model
 * overload checks the member's roles, gathers the versions and the sprint number, and passes them
 * to the overload that decides. The texts come from a Helps object the caller supplies, so one
 * pass can share it.
 */
#include "core/project/tree_mark.h"

#include "core/account/roles.h"
#include "core/project/project_model.h"
#include "core/rows/planning_records.h"

#include <QCoreApplication>

TreeMark::Helps::Helps()
    : unsaved(QCoreApplication::translate("TreeMark", "Not saved yet \u00b7 will send when back"))
    , blocked(QCoreApplication::translate("TreeMark", "Blocked"))
    , added(QCoreApplication::translate("TreeMark", "New file, not approved yet"))
    , m_waiting(QCoreApplication::translate("TreeMark", "v%1 draft waiting for approval"))
{
}

const QString &TreeMark::Helps::waiting(qint64 number)
{
    // The returned reference points into m_waitingFor, and inserting another number can move its
    // entries. Copy the text before the next call, as of() does by storing it in a TreeMark.
    auto found = m_waitingFor.find(number);
    if (found == m_waitingFor.end())
        found = m_waitingFor.insert(number, m_waiting.arg(number));
    return *found;
}

std::optional<qint64> TreeMark::runningSprint(const ProjectModel &model)
{
    const std::optional<ActiveSprint> sprint = model.fact<ActiveSprint>(QStringLiteral("sprint"));
    return sprint ? std::optional<qint64>(sprint->number) : std::nullopt;
}

std::optional<TreeMark> TreeMark::of(const ProjectModel &model, const FileRow &file)
{
    const std::optional<Member> me = model.project().member(model.meId());
    if (!me || !canEdit(me->roles))
        return std::nullopt;
    Helps helps;
    return of(file, model.versions().value(file.id), runningSprint(model), false, helps);
}

std::optional<TreeMark> TreeMark::of(const FileRow &file, const QList<Version> &versions,
                                     std::optional<qint64> runningSprint, bool unsaved, Helps &helps)
{
    if (file.kind != QLatin1String("markdown") || versions.isEmpty())
        return std::nullopt;
    if (unsaved)
        return TreeMark{Kind::unsaved, helps.unsaved};
    if (file.story && file.story->status == QLatin1String("blocked") && runningSprint
        && file.story->sprint == *runningSprint)
        return TreeMark{Kind::blocked, file.story->note.value_or(helps.blocked)};
    // Relies on ascending order. A lone draft v1 gives added; an approved v1 followed by a draft
    // v2 gives modified with the text for v2.
    const Version &latest = versions.constLast();
    if (latest.isDraft()) {
        if (versions.size() == 1)
            return TreeMark{Kind::added, helps.added};
        return TreeMark{Kind::modified, helps.waiting(latest.v)};
    }
    if (file.story && file.story->note && file.story->note->startsWith(QLatin1String("Changed")))
        return TreeMark{Kind::modified, *file.story->note};
    return std::nullopt;
}
