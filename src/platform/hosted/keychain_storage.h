#pragma once

#include "platform/hosted/session_storage.h"

#include <QSet>
#include <QString>

#include <chrono>

namespace Hosted {

//! A session store in the desktop keyring (Secret Service through QtKeychain).
//!
//! Values live in memory and are written through to the keyring in the background.
//! The first read of a key asks the keyring and waits for its answer, at most
//! answerTimeout. When no keyring answers, the store keeps to memory for the rest of
//! its life: a session then lasts until the application quits, and nothing is ever
//! written to a clear-text file. Main thread only.
class KeychainStorage final : public SessionStorage
{
public:
    //! \a service names the application's entries in the keyring.
    explicit KeychainStorage(QString service);

    void store(const QString &key, const QByteArray &value) override;
    std::optional<QByteArray> retrieve(const QString &key) override;
    void remove(const QString &key) override;

    //! False once the keyring failed to answer.
    bool usesKeyring() const { return m_keyring; }

    static constexpr std::chrono::seconds answerTimeout{5};

private:
    QString m_service;
    bool m_keyring = true;
    QSet<QString> m_read;
    MemoryStorage m_memory;
};

} // namespace Hosted
