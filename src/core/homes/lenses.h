#pragma once

#include "core/account/roles.h"

#include <QList>

namespace Homes {

//! The family of roles whose home a role stands for: po and pm share one.
enum class Lens { delivery, requirements, design, engineering, myWork, quality, release, summary };

Lens lensOf(Role role);

//! The lenses of a member's roles, in role order, one per family: the first role of a
//! family stands for it. The summary lens goes when there is another one.
QList<Role> homeLenses(const QList<Role> &roles);

} // namespace Homes
