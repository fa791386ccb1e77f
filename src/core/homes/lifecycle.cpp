/*
 * Splits the roadmap's releases into shipped and open ones; the first open row becomes next and
 * the others stay in later.
 */
#include "core/homes/lifecycle.h"

#include "core/project/project_model.h"

#include <algorithm>

namespace Homes {

namespace {

Lifecycle lifecycleOf(const ProjectModel &model, const QList<ReleaseRow> &rows)
{
    Lifecycle result;
    QList<ReleaseRow> open;
    for (const ReleaseRow &row : rows) {
        if (row.record.state == QLatin1String("released"))
            result.shipped.append(row);
        else
            open.append(row);
    }
    if (!open.isEmpty()) {
        result.next = open.takeFirst();
        result.later = open;
    }
    // Dates compare as text and a missing one counts as empty, so undated rows sink to the end;
    // the stable sort keeps roadmap order among equal dates.
    std::stable_sort(result.shipped.begin(), result.shipped.end(), [](const ReleaseRow &a, const ReleaseRow &b) {
        return b.record.date.value_or(QString()) < a.record.date.value_or(QString());
    });
    result.isLive = !result.shipped.isEmpty();
    result.usesSprints = !Planning::sprints(model.facts()).isEmpty();
    return result;
}

} // namespace

Lifecycle lifecycle(const ProjectModel &model, const QString &today)
{
    return lifecycleOf(model, model.roadmap(today).rows);
}

} // namespace Homes
