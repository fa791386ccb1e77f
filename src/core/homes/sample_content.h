#pragma once

#include "core/rows/account_rows.h"

#include <QHash>
#include <QString>

class ProjectModel;

//! The built-in sample's fixed ids, and the words its texts take from the project.
namespace Homes {

//! The sample change request's document.
inline constexpr QLatin1StringView changeRequestId("cr14");

//! The sample change request as the engineering homes cite it.
inline constexpr QLatin1StringView changeRequestName("CR-14");

//! The built-in sample team the fixed texts of the engineering homes name, the same in
//! every project and never taken from the project's people.
namespace SampleTeam {
inline constexpr QLatin1StringView productOwner("Maya"); //!< first name
inline constexpr QLatin1StringView analyst("Ines"); //!< first name, asked about criteria
inline constexpr QLatin1StringView techLead("Priya"); //!< first name, flags risks
inline constexpr QLatin1StringView qaEngineer("Lena Novak"); //!< full name
//! The QA engineer's first name.
QString qaFirstName();
} // namespace SampleTeam

//! True when the project carries the sample change request, so texts may name it.
bool hasChangeRequest(const ProjectModel &model);
//! The first word of the name of the project's first product owner among \a people,
//! in member order; "the product owner" when there is none.
QString productOwnerName(const ProjectModel &model, const QHash<QString, Person> &people);

} // namespace Homes
