/*
 * Maps roles to their texts and answers what a set of roles may do. One table supplies the wire
 * values, labels and order; the permission questions are passed to the People functions as wire
 * values, so the rules themselves are not repeated here.
 */
#include "core/account/roles.h"

#include "core/account/approvers.h"

namespace {

struct RoleTexts
{
    Role role;
    const char *wire;
    const char *label;
    const char *shortName;
};

// In the fixed role order.
constexpr RoleTexts kRoles[] = {
    {Role::po, "po", "Product owner", "PO"},
    {Role::pm, "pm", "Project manager", "PM"},
    {Role::ba, "ba", "Business analyst", "BA"},
    {Role::designer, "designer", "Designer", "Design"},
    {Role::techLead, "tech-lead", "Tech lead", "TL"},
    {Role::developer, "developer", "Developer", "Dev"},
    {Role::qa, "qa", "QA", "QA"},
    {Role::devops, "devops", "DevOps", "Ops"},
    {Role::stakeholder, "stakeholder", "Client stakeholder", "Client"},
};

// Uses the enum value as an index, so the table must list the roles in the order of the enum,
// without gaps. A new role needs its row at the matching place.
const RoleTexts &texts(Role role)
{
    return kRoles[static_cast<int>(role)];
}

QStringList wireValues(const QList<Role> &roles)
{
    QStringList result;
    result.reserve(roles.size());
    for (const Role role : roles)
        result.append(QString::fromLatin1(texts(role).wire));
    return result;
}

} // namespace

const QList<Role> &allRoles()
{
    static const QList<Role> roles = [] {
        QList<Role> result;
        for (const RoleTexts &entry : kRoles)
            result.append(entry.role);
        return result;
    }();
    return roles;
}

QString wireValue(Role role)
{
    return QString::fromLatin1(texts(role).wire);
}

QString label(Role role)
{
    return QString::fromLatin1(texts(role).label);
}

QString shortName(Role role)
{
    return QString::fromLatin1(texts(role).shortName);
}

// Compares exactly, including case: "po" is found, "PO" is not.
std::optional<Role> roleFromWire(const QString &text)
{
    for (const RoleTexts &entry : kRoles) {
        if (text == QLatin1String(entry.wire))
            return entry.role;
    }
    return std::nullopt;
}

// Walks the fixed order rather than the input, which also drops duplicates: qa, po, qa becomes po,
// qa.
QList<Role> sortRoles(const QList<Role> &roles)
{
    QList<Role> result;
    for (const Role role : allRoles()) {
        if (roles.contains(role))
            result.append(role);
    }
    return result;
}

bool canEdit(const QList<Role> &roles)
{
    return People::mayEdit(wireValues(roles));
}

// A document without a role is passed on as a null string.
bool canApprove(const QList<Role> &roles, const std::optional<QString> &docRole)
{
    return People::mayApprove(wireValues(roles), docRole.value_or(QString()));
}

// Tries each role alone through canApprove(), so this list can't drift from the actual check.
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
    // Has no default case, so a compiler can warn when a new kind is not handled; a value outside
    // the enum is refused below.
    switch (action.kind) {
    case Action::Kind::approve:
        return canApprove(roles, action.docRole);
    }
    return false;
}
