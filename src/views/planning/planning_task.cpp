#include "views/planning/planning_task_p.h"

#include "core/backend/error_text.h"

#include <QPointer>

namespace {

QCoro::Task<> guarded(QCoro::Task<> work, QPointer<QObject> owner, QString doing,
                      std::function<void(const QString &)> failed)
{
    QString sentence;
    try {
        co_await std::move(work);
        co_return;
    } catch (const std::exception &error) {
        sentence = doing + QStringLiteral(": ") + errorMessage(error);
    }
    if (owner)
        failed(sentence);
}

} // namespace

void runPlanningEdit(QCoro::Task<> work, QObject *owner, const QString &doing,
                     std::function<void(const QString &sentence)> failed)
{
    guarded(std::move(work), owner, doing, std::move(failed));
}
