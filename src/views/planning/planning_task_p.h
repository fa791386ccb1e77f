#pragma once

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

//! Runs a store edit for a page and shows its failure there, since the card or tile
//! that started it may be rebuilt or gone by the time the write fails.
using EditRunner = std::function<void(QCoro::Task<> work, const QString &doing)>;

//! Lets \a work run in its own task; when it ends while \a owner still lives, \a settled
//! gets none for a success or the sentence "<doing>: <reason>" for a failure.
void runPlanningEdit(QCoro::Task<> work, QObject *owner, const QString &doing,
                     std::function<void(const std::optional<QString> &failure)> settled);
