#pragma once

#include "core/rows/account_rows.h"
#include "core/text/days.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class ProjectModel;

//! What the delivery home writes about documents, change requests and risks.
namespace Homes {

//! Who approves a document of \a docRole: "the PO" without a loaded approver, "Ada (PO)"
//! for one, "Ada, Bo or Cy" for several, in member order; "approval" for other roles.
QString approverLabel(const std::optional<QString> &docRole, const Project &project,
                      const QHash<QString, Person> &people);

//! "Today" for \a today's day text, else the day's label, else \a text unchanged.
QString deliveryDay(const QString &text, const QString &today = Days::today());

//! The key and title of a change request from the first line of its text; the key
//! falls back to the name without ".md", the title to the whole name.
struct ChangeRequestHeading
{
    QString key;
    QString title;
};
ChangeRequestHeading changeRequestHeading(const QString &content, const QString &name);

struct ChangeRequest
{
    QString id;
    ChangeRequestHeading heading;
    QString detail;        //!< "<impact> · from <who>", else "Updated <day>"
    bool approved = false; //!< its latest version is approved: implemented
};
//! The markdown files of document role "change", names descending as a file browser
//! orders them.
QList<ChangeRequest> changeRequests(const ProjectModel &model, const QString &today = Days::today());

//! A story file's name cut to its first two "-" pieces: "ABC-12-sign-in.md" is "ABC-12".
QString storyKeyText(const QString &fileName);

} // namespace Homes
