#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace Hosted {

//! Where the authentication client keeps its session between launches.
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;
    virtual void store(const QString &key, const QByteArray &value) = 0;
    virtual std::optional<QByteArray> retrieve(const QString &key) = 0;
    virtual void remove(const QString &key) = 0;
};

//! A session store that lives in memory only; used under test and when no keyring
//! answers. Safe to call from any thread.
class MemoryStorage final : public SessionStorage
{
public:
    void store(const QString &key, const QByteArray &value) override;
    std::optional<QByteArray> retrieve(const QString &key) override;
    void remove(const QString &key) override;

private:
    QMutex m_lock;
    QHash<QString, QByteArray> m_items;
};

} // namespace Hosted
