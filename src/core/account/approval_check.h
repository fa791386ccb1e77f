#pragma once

#include "core/rows/role.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

//! Whether a member with some roles may approve a draft, as canApprove() tells, decided
//! once for each document role: a pass over a project's drafts asks about a few roles
//! thousands of times.
class ApprovalCheck
{
public:
    explicit ApprovalCheck(QList<Role> roles);

    //! True when the roles may approve a draft of a document with \a docRole.
    bool allows(const std::optional<QString> &docRole);

private:
    QList<Role> m_roles;
    //! The answers so far, by document role (none as empty).
    std::vector<std::pair<QString, bool>> m_decided;
};
