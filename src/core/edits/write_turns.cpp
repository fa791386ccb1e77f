/*
 * Queues writes by key: each call stores its own unfinished future as the key's latest, then waits
 * for the one it replaced.
 */
#include "core/edits/write_turns.h"

#include <QCoro/QCoroFuture>

QCoro::Task<std::shared_ptr<QPromise<void>>> WriteTurns::turn(QString key)
{
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    const bool waits = m_writes.contains(key) && !m_writes.value(key).isFinished();
    const QFuture<void> before = m_writes.value(key);
    m_writes.insert(key, turn->future());
    if (waits)
        co_await before;
    co_return turn;
}
