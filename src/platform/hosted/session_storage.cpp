/*
 * Keeps values in a hash under one mutex, held for the whole of each operation; storing under an
 * existing key replaces its value.
 */
#include "platform/hosted/session_storage.h"

namespace Hosted {

void MemoryStorage::store(const QString &key, const QByteArray &value)
{
    const QMutexLocker locker(&m_lock);
    m_items.insert(key, value);
}

std::optional<QByteArray> MemoryStorage::retrieve(const QString &key)
{
    const QMutexLocker locker(&m_lock);
    const auto it = m_items.constFind(key);
    if (it == m_items.constEnd())
        return std::nullopt;
    // The copy is made before the lock is released.
    return *it;
}

void MemoryStorage::remove(const QString &key)
{
    const QMutexLocker locker(&m_lock);
    m_items.remove(key);
}

} // namespace Hosted
