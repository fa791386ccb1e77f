#pragma once

#include "core/text/days.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class ProjectModel;

namespace Hosted {
class Client;
}

//! What the designer's home reads of a project: the files its feedback covers, the UX
//! document's headings and days, and the sample change request's state.
namespace Homes {

//! The design folder's fixed id.
inline constexpr QLatin1StringView designFolderId("f-design");

//! The ids of the files (never folders) anywhere under the design folder, and "ux"
//! when it exists, in ascending order.
QStringList designFileIds(ProjectModel &model);
//! The titles of the "## " headings of a markdown text, in order, with a leading
//! section number ("2. ") removed.
QStringList designHeadings(const QString &markdown);
//! "Today" for \a today, "Mar 5" for a day of another date, anything else unchanged.
QString designDay(const QString &day, const QString &today = Days::today());

//! The word under "crState" in the project row's state, as stored; "approved_now" when
//! the read fails or the word is missing or not text.
QCoro::Task<QString> designCrState(Hosted::Client &client, QString projectId);

} // namespace Homes
