#pragma once

#include "core/rows/account_rows.h"

#include <QList>
#include <QString>

#include <optional>

class ProjectModel;

namespace Homes {

//! One thing that waits on the signed-in member.
struct HomeNeed
{
    enum class Kind { approve, blocked, assign, review, changed, draft, file };

    QString key; //!< distinct within one list
    Kind kind = Kind::approve;
    QString title;
    QString sub;
    std::optional<QString> open{}; //!< the file or story it opens
    std::optional<qint64> version{}; //!< the draft an approve need names
    friend bool operator==(const HomeNeed &, const HomeNeed &) = default;
};

//! What waits on the signed-in member, by the member's roles in the project: uploads to
//! place, drafts to approve, blocked, changed and reviewable stories, risks without an
//! owner, stories without acceptance criteria and one empty core document to write.
//! \a me (the profile, when loaded) only tells the member's own stories.
QList<HomeNeed> needs(ProjectModel &model, const std::optional<Person> &me);

} // namespace Homes
