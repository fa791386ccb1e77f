#pragma once

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

//! Writes that take turns by key: each waits until the one before it with the same key
//! has finished, so the server keeps the last of them.
class WriteTurns
{
public:
    //! Waits for the earlier writes of \a key; the returned promise, once finished or
    //! destroyed, lets the next one go.
    QCoro::Task<std::shared_ptr<QPromise<void>>> turn(QString key);

private:
    QHash<QString, QFuture<void>> m_writes;
};
