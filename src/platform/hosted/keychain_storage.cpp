/*
 * Keeps values in the system keyring with a copy in memory that answers every read. The keyring is
 * asked at most once per key, in a bounded wait; writes and removals change memory at once and run
 * their keyring job in the background. After a read that times out or fails for a reason other
 * than a missing entry, m_keyring turns false and later calls use memory alone.
 */
#include "platform/hosted/keychain_storage.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeychain, "app.vantoly.keychain")

namespace Hosted {

KeychainStorage::KeychainStorage(QString service)
    : m_service(std::move(service))
{
}

std::optional<QByteArray> KeychainStorage::retrieve(const QString &key)
{
    if (!m_keyring || m_read.contains(key))
        return m_memory.retrieve(key);
    // Marked before the wait, because the nested event loop can run code that calls retrieve()
    // again; that call then reads memory instead of starting a second job.
    m_read.insert(key);

    // The session is needed before the client can report its first state, so this one
    // read waits, bounded, for the keyring's answer.
    // The job deletes itself when it finishes, also after this wait gave up on it.
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    // Without this fallback QtKeychain reports an error when no keyring exists, rather than saving
    // the value unencrypted.
    job->setInsecureFallback(false);
    job->setKey(key);
    std::optional<QKeychain::Error> error;
    QString errorText;
    QByteArray data;
    QEventLoop loop;
    // The loop is the connection's context, so a job finishing after the time-out no longer
    // reaches these local variables.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        error = job->error();
        errorText = job->errorString();
        data = job->binaryData();
        loop.quit();
    });
    QTimer::singleShot(answerTimeout, &loop, &QEventLoop::quit);
    job->start();
    // If the job already finished inside start(), its quit() came before exec() and would have had
    // no effect, leaving the loop to run until the timer.
    if (!error)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!error) {
        qCWarning(lcKeychain) << "no keyring answered; the session is kept in memory only";
        m_keyring = false;
    } else if (*error == QKeychain::NoError) {
        m_memory.store(key, data);
    } else if (*error != QKeychain::EntryNotFound) {
        // A missing entry is a normal answer: it skips this branch and the keyring stays in use.
        qCWarning(lcKeychain) << "keyring unavailable; the session is kept in memory only:" << errorText;
        m_keyring = false;
    }
    return m_memory.retrieve(key);
}

void KeychainStorage::store(const QString &key, const QByteArray &value)
{
    m_memory.store(key, value);
    // Memory is now newer than the keyring, so a later retrieve() must not load the old entry over
    // it.
    m_read.insert(key);
    if (!m_keyring)
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setBinaryData(value);
    // A failed write is only logged: the value stays readable from memory, and the next store()
    // tries the keyring again.
    QObject::connect(job, &QKeychain::Job::finished, job, [](QKeychain::Job *finished) {
        if (finished->error() != QKeychain::NoError)
            qCWarning(lcKeychain) << "couldn't save the session in the keyring:" << finished->errorString();
    });
    job->start();
}

void KeychainStorage::remove(const QString &key)
{
    m_memory.remove(key);
    // Keeps a later retrieve() from bringing the entry back while the delete job is still running
    // or after it failed.
    m_read.insert(key);
    if (!m_keyring)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [](QKeychain::Job *finished) {
        if (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound)
            qCWarning(lcKeychain) << "couldn't remove the session from the keyring:" << finished->errorString();
    });
    job->start();
}

} // namespace Hosted
