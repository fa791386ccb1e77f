#pragma once

#include "core/rows/role.h"

#include <QList>
#include <QString>

#include <optional>

//! The display name, such as "Product owner".
QString label(Role role);
//! The compact name for chips and badges, such as "PO".
QString shortName(Role role);
//! True when one of \a roles is not stakeholder.
bool canEdit(const QList<Role> &roles);
//! True when one of \a roles may approve a draft of a document with \a docRole.
bool canApprove(const QList<Role> &roles, const std::optional<QString> &docRole);
//! The roles, in the fixed order, that may approve a document with \a docRole.
QList<Role> approverRoles(const std::optional<QString> &docRole);

//! Something a member may or may not do, depending on the member's roles.
struct Action
{
    enum class Kind { approve };

    //! Approving a draft of a document with \a docRole.
    static Action approve(std::optional<QString> docRole) { return {Kind::approve, std::move(docRole)}; }

    Kind kind;
    std::optional<QString> docRole;
};

//! True when one of \a roles may perform \a action.
bool can(const QList<Role> &roles, const Action &action);
