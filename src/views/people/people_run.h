#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <algorithm>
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

//! \a kept as the account holds it now: the row of \a rows with its id, or \a kept itself
//! while there is none.
template<typename Row>
Row latest(const QList<Row> &rows, const Row &kept)
{
    const auto found = std::find_if(rows.cbegin(), rows.cend(), [&kept](const Row &row) { return row.id == kept.id; });
    return found == rows.cend() ? kept : *found;
}
