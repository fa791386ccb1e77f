#pragma once

#include <QList>
#include <QString>

#include <optional>

//! A project member's role. The declaration order is the fixed role order.
enum class Role { po, pm, ba, designer, techLead, developer, qa, devops, stakeholder };

//! Every role in the fixed order.
const QList<Role> &allRoles();

//! The text that stands for \a role in JSON and backend columns ("tech-lead" for techLead).
QString wireValue(Role role);
//! The role whose wire value is exactly \a text (letter case counts), or no value.
std::optional<Role> roleFromWire(const QString &text);

//! Each role of \a roles once, in the fixed order.
QList<Role> sortRoles(const QList<Role> &roles);
