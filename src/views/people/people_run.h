#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Account;

//! Runs one membership change of a sheet: clears the sheet's failure line at once, then
//! awaits \a action; on success reloads the account (the sheets read everything from it),
//! on failure shows the error's own text through \a showFailure. Returns before the
//! action runs. \a succeeded, when given, runs once the action has (before the reload).
//! Nothing touches \a sheet once it is gone; the reload still happens.
void runChange(Account &account, QObject *sheet, std::function<void(const std::optional<QString> &)> showFailure,
               std::function<QCoro::Task<>()> action, std::function<void()> succeeded = {});
