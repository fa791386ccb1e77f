#include "core/account/roles.h"

#include "core/account/approvers.h"

namespace {

struct RoleTexts
{
    const char *label;
    const char *shortName;
};

// In the fixed role order.
constexpr RoleTexts kRoles[] = {
    {"Product owner", "PO"}, {"Project manager", "PM"}, {"Business analyst", "BA"}, {"Designer", "Design"},
    {"Tech lead", "TL"}, {"Developer", "Dev"}, {"QA", "QA"}, {"DevOps", "Ops"}, {"Client stakeholder", "Client"},
};

const RoleTexts &texts(Role role)
{
    return kRoles[static_cast<int>(role)];
}

QStringList wireValues(const QList<Role> &roles)
{
    QStringList result;
    result.reserve(roles.size());
    for (const Role role : roles)
        result.append(wireValue(role));
    return result;
}

} // namespace

QString label(Role role)
{
    return QString::fromLatin1(texts(role).label);
}

QString shortName(Role role)
{
    return QString::fromLatin1(texts(role).shortName);
}

bool canEdit(const QList<Role> &roles)
{
    return People::mayEdit(wireValues(roles));
}

bool canApprove(const QList<Role> &roles, const std::optional<QString> &docRole)
{
    return People::mayApprove(wireValues(roles), docRole.value_or(QString()));
}

QList<Role> approverRoles(const std::optional<QString> &docRole)
{
    QList<Role> result;
    for (const Role role : allRoles()) {
        if (canApprove({role}, docRole))
            result.append(role);
    }
    return result;
}

bool can(const QList<Role> &roles, const Action &action)
{
    switch (action.kind) {
    case Action::Kind::approve:
        return canApprove(roles, action.docRole);
    }
    return false;
}
