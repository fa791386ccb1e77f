/*
 * Runs the in-memory store and the keychain store through the same cycle, in which an unknown key
 * gives no value, a stored one comes back and a removed one is gone, the keychain store having no
 * keyring to reach.
 */
#include "platform/hosted/keychain_storage.h"
#include "platform/hosted/session_storage.h"

#include <QTest>

class TestSessionStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memoryStorage();
    void keychainWithoutKeyringKeepsToMemory();
};

void TestSessionStorage::memoryStorage()
{
    Hosted::MemoryStorage storage;
    QCOMPARE(storage.retrieve(QStringLiteral("session")), std::nullopt);

    storage.store(QStringLiteral("session"), "first");
    storage.store(QStringLiteral("session"), "second");
    QCOMPARE(storage.retrieve(QStringLiteral("session")), QByteArray("second"));

    // Removing a key that was never stored has to pass quietly, and the stored one must still go
    // afterwards.
    storage.remove(QStringLiteral("absent"));
    storage.remove(QStringLiteral("session"));
    QCOMPARE(storage.retrieve(QStringLiteral("session")), std::nullopt);
}

void TestSessionStorage::keychainWithoutKeyringKeepsToMemory()
{
    // A session bus nobody listens on: no keyring can answer, and a developer's real
    // keyring stays untouched.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantoly-test-bus");
    // Built after the bus address is replaced, so it can't reach a real keyring first.
    Hosted::KeychainStorage storage(QStringLiteral("VantolyTest"));
    QCOMPARE(storage.retrieve(QStringLiteral("session")), std::nullopt);
    // Without this check the cycle below could pass through a keyring.
    QVERIFY(!storage.usesKeyring());

    storage.store(QStringLiteral("session"), "token");
    QCOMPARE(storage.retrieve(QStringLiteral("session")), QByteArray("token"));
    storage.remove(QStringLiteral("session"));
    QCOMPARE(storage.retrieve(QStringLiteral("session")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSessionStorage)
#include "tst_session_storage.moc"
