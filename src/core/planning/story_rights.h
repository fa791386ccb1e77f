#pragma once

#include "core/rows/account_rows.h"

#include <QString>

#include <optional>

//! Who may change what of a story.
namespace StoryRights {

//! True when \a owner names \a me: the person's id exactly, or the name or short name
//! without regard to case. An empty owner or no person is nobody's.
bool isMine(const QString &owner, const std::optional<Person> &me);

//! True when a member with \a roles plans sprints and releases: a product owner,
//! project manager or tech lead.
bool canPlan(const QList<Role> &roles);

//! True when a member with \a roles may move a story's status: a product owner,
//! project manager or tech lead any story; any other member only their own. No roles
//! (no membership, or an empty role list) moves nothing.
bool canMoveStatus(const QList<Role> &roles, bool mine);

} // namespace StoryRights
