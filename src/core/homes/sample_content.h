#pragma once

#include "core/rows/account_rows.h"

#include <QHash>
#include <QString>

class ProjectModel;

//! The built-in sample's fixed ids, and the words its texts take from the project.
namespace Homes {

//! The sample change request's document.
inline constexpr QLatin1StringView changeRequestId("cr14");

//! True when the project carries the sample change request, so texts may name it.
bool hasChangeRequest(const ProjectModel &model);
//! The first word of the name of the project's first product owner among \a people,
//! in member order; "the product owner" when there is none.
QString productOwnerName(const ProjectModel &model, const QHash<QString, Person> &people);

} // namespace Homes
