#include "core/planning/story_rights.h"

namespace StoryRights {

bool isMine(const QString &owner, const std::optional<Person> &me)
{
    if (owner.isEmpty() || !me)
        return false;
    if (owner == me->id)
        return true;
    const QString folded = owner.toLower();
    return folded == me->name.toLower() || folded == me->shortName.toLower();
}

bool canMoveStatus(const QList<Role> &roles, bool mine)
{
    for (const Role role : roles) {
        if (role == Role::po || role == Role::pm || role == Role::techLead)
            return true;
    }
    return mine && !roles.isEmpty();
}

} // namespace StoryRights
