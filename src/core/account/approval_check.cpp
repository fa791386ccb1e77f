/*
 * Looks a document role up among the answers already given and asks canApprove() only for a new
 * one.
 */
#include "core/account/approval_check.h"

#include "core/account/roles.h"

#include <algorithm>

ApprovalCheck::ApprovalCheck(QList<Role> roles)
    : m_roles(std::move(roles))
{
}

bool ApprovalCheck::allows(const std::optional<QString> &docRole)
{
    const QString role = docRole.value_or(QString());
    const auto decided = std::find_if(m_decided.cbegin(), m_decided.cend(),
                                      [&](const std::pair<QString, bool> &known) { return known.first == role; });
    if (decided != m_decided.cend())
        return decided->second;
    // The answer can be kept for good because m_roles is set only in the constructor.
    return m_decided.emplace_back(role, canApprove(m_roles, docRole)).second;
}
