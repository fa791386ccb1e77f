/*
 * Runs a change and then the account's reload in one coroutine, so the reload starts only once the
 * change is written; a failed change reloads nothing.
 */
#include "views/people/people_run.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"

namespace {

// The callables are taken by value to live in the coroutine's frame; the account is a reference
// and must last until the reload ends.
QCoro::Task<> change(Account &account, QPointer<QObject> sheet,
                     std::function<void(const std::optional<QString> &)> showFailure,
                     std::function<QCoro::Task<>()> action, std::function<void()> succeeded)
{
    try {
        co_await action();
    } catch (const std::exception &error) {
        if (sheet)
            showFailure(errorMessage(error));
        co_return;
    }
    if (sheet && succeeded)
        succeeded();
    co_await account.load();
}

} // namespace

void runChange(Account &account, QObject *sheet, std::function<void(const std::optional<QString> &)> showFailure,
               std::function<QCoro::Task<>()> action, std::function<void()> succeeded)
{
    showFailure(std::nullopt);
    change(account, sheet, std::move(showFailure), std::move(action), std::move(succeeded));
}
