#include "views/planning/planning_refresh_p.h"

#include "core/account/account.h"
#include "core/project/project_model.h"

#include <QTimer>

void refreshAfterChanges(QTimer &timer, ProjectModel &model, Account &account, QObject *context)
{
    timer.setSingleShot(true);
    timer.setInterval(0);
    const auto later = [&timer] { timer.start(); };
    QObject::connect(&model, &ProjectModel::filesChanged, context, later);
    QObject::connect(&model, &ProjectModel::versionsChanged, context, later);
    QObject::connect(&model, &ProjectModel::factsChanged, context, later);
    QObject::connect(&account, &Account::peopleChanged, context, later);
}
