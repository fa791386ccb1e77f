#pragma once

#include "core/planning/planning.h"

#include <QList>

#include <optional>

class ProjectModel;

namespace Homes {

//! Where a project stands with its releases.
struct Lifecycle
{
    bool isLive = false;              //!< a release has shipped
    bool usesSprints = false;         //!< there is a sprint record, or a running sprint
    std::optional<ReleaseRow> next{}; //!< the first open release
    QList<ReleaseRow> later{};        //!< the other open releases, in roadmap order
    QList<ReleaseRow> shipped{};      //!< the released ones, newest date first, undated last
    friend bool operator==(const Lifecycle &, const Lifecycle &) = default;
};

//! Computed from the store's files, versions and facts; "released" is matched exactly.
Lifecycle lifecycle(const ProjectModel &model, const QString &today = Days::today());

} // namespace Homes
