#pragma once

// Shared by the app and the local server, so both decide alike who edits and who approves
// what; keep it free of anything but Qt Core.

#include <QStringList>

#include <algorithm>

namespace People {

//! The roles (wire values) of which one may approve a document of \a docRole; empty
//! when any member who may edit the project may approve it.
inline QStringList approvers(const QString &docRole)
{
    if (docRole == QLatin1String("brief") || docRole == QLatin1String("prd") || docRole == QLatin1String("story")
        || docRole == QLatin1String("epics"))
        return {QStringLiteral("po")};
    if (docRole == QLatin1String("ux"))
        return {QStringLiteral("po"), QStringLiteral("designer")};
    if (docRole == QLatin1String("architecture") || docRole == QLatin1String("readiness"))
        return {QStringLiteral("tech-lead")};
    return {};
}

//! True when one of \a roles (wire values) is not stakeholder: a member who may edit.
inline bool mayEdit(const QStringList &roles)
{
    return std::any_of(roles.cbegin(), roles.cend(), [](const QString &role) { return role != QLatin1String("stakeholder"); });
}

//! True when a member with \a roles (wire values) may approve a draft of a document of
//! \a docRole (empty: none): one of its approvers(), or any editor when it has none.
inline bool mayApprove(const QStringList &roles, const QString &docRole)
{
    const QStringList who = approvers(docRole);
    if (who.isEmpty())
        return mayEdit(roles);
    return std::any_of(who.cbegin(), who.cend(), [&roles](const QString &role) { return roles.contains(role); });
}

} // namespace People
