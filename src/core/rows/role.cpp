/*
 * Maps roles to their wire texts and back through kWire, indexed by the enum's numeric value. The
 * table must match the enum in order and length, since allRoles also builds its list from it.
 */
#include "core/rows/role.h"

namespace {

// In the fixed role order.
constexpr const char *kWire[] = {"po", "pm", "ba", "designer", "tech-lead", "developer", "qa", "devops", "stakeholder"};

} // namespace

const QList<Role> &allRoles()
{
    static const QList<Role> roles = [] {
        QList<Role> result;
        for (int i = 0; i < int(std::size(kWire)); ++i)
            result.append(static_cast<Role>(i));
        return result;
    }();
    return roles;
}

QString wireValue(Role role)
{
    // techLead has the value 4, so it reads kWire[4], "tech-lead".
    return QString::fromLatin1(kWire[static_cast<int>(role)]);
}

std::optional<Role> roleFromWire(const QString &text)
{
    for (const Role role : allRoles()) {
        if (text == QLatin1String(kWire[static_cast<int>(role)]))
            return role;
    }
    return std::nullopt;
}

QList<Role> sortRoles(const QList<Role> &roles)
{
    QList<Role> result;
    // Walking the fixed list instead of the argument gives the order and drops duplicates.
    for (const Role role : allRoles()) {
        if (roles.contains(role))
            result.append(role);
    }
    return result;
}
