/*
 * Awaits an edit in a detached coroutine and reports how it ended, unless the owner is gone by
 * then.
 */
#include "views/planning/planning_task_p.h"

#include "core/backend/error_text.h"

#include <QPointer>

namespace {

// Parameters are taken by value because the coroutine outlives its caller's frame, where
// references would dangle after the first suspension.
QCoro::Task<> guarded(QCoro::Task<> work, QPointer<QObject> owner, QString doing,
                      std::function<void(const std::optional<QString> &)> settled)
{
    std::optional<QString> failure;
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        failure = doing + QStringLiteral(": ") + errorMessage(error);
    }
    if (owner)
        settled(failure);
}

} // namespace

void runPlanningEdit(QCoro::Task<> work, QObject *owner, const QString &doing,
                     std::function<void(const std::optional<QString> &failure)> settled)
{
    guarded(std::move(work), owner, doing, std::move(settled));
}
