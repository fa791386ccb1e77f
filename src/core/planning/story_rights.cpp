/*
 * Decides from the passed values alone, with canMoveStatus building on canPlan so that planners
 * pass whoever owns the story.
 */
#include "core/planning/story_rights.h"

#include <algorithm>

namespace StoryRights {

bool isMine(const QString &owner, const std::optional<Person> &me)
{
    // Checked first, since an empty owner would otherwise match an empty name or short name.
    if (owner.isEmpty() || !me)
        return false;
    return owner == me->id || owner.compare(me->name, Qt::CaseInsensitive) == 0
        || owner.compare(me->shortName, Qt::CaseInsensitive) == 0;
}

bool canPlan(const QList<Role> &roles)
{
    return std::any_of(roles.cbegin(), roles.cend(),
                       [](Role role) { return role == Role::po || role == Role::pm || role == Role::techLead; });
}

bool canMoveStatus(const QList<Role> &roles, bool mine)
{
    return canPlan(roles) || (mine && !roles.isEmpty());
}

} // namespace StoryRights
