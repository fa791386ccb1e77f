#pragma once

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>

//! Lets \a work run in its own task; when it throws while \a owner still lives,
//! \a failed gets the sentence "<doing>: <reason>".
void runPlanningEdit(QCoro::Task<> work, QObject *owner, const QString &doing,
                     std::function<void(const QString &sentence)> failed);
