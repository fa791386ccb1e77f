/*
 * Maps roles to lenses and thins a member's roles to one per lens, keeping the first that
 * sortRoles yields.
 */
#include "core/homes/lenses.h"

namespace Homes {

Lens lensOf(Role role)
{
    switch (role) {
    case Role::po:
    case Role::pm:
        return Lens::delivery;
    case Role::ba:
        return Lens::requirements;
    case Role::designer:
        return Lens::design;
    case Role::techLead:
        return Lens::engineering;
    case Role::developer:
        return Lens::myWork;
    case Role::qa:
        return Lens::quality;
    case Role::devops:
        return Lens::release;
    case Role::stakeholder:
        return Lens::summary;
    }
    return Lens::summary;
}

QList<Role> homeLenses(const QList<Role> &roles)
{
    QList<Role> result;
    QList<Lens> taken;
    for (const Role role : sortRoles(roles)) {
        if (taken.contains(lensOf(role)))
            continue;
        taken.append(lensOf(role));
        result.append(role);
    }
    // With qa and stakeholder only qa stays; a lone stakeholder is kept, so a member with roles
    // does not end up without a home.
    if (result.size() >= 2)
        result.removeAll(Role::stakeholder);
    return result;
}

} // namespace Homes
