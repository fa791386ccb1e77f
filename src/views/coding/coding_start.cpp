/*
 * Starts the coding and connectors stores together, both at once on request and later from the
 * model's join signal.
 */
#include "views/coding/coding_start.h"

#include "core/coding/project_coding.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"

#include <QWidget>

namespace CodingStart {

void ifOnline(ProjectModel &model)
{
    if (!model.joined())
        return;
    model.coding().start(model.project().workspaceId);
    model.connectors().start();
}

void onJoin(QWidget *view, ProjectModel &model)
{
    // With the view as context, Qt drops the connection when it dies.
    QObject::connect(&model, &ProjectModel::joinedChanged, view, [view, &model](bool joined) {
        if (joined && view->isVisible())
            ifOnline(model);
    });
}

} // namespace CodingStart
