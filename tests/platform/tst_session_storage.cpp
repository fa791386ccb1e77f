#include "platform/hosted/session_storage.h"

#include <QTest>

class TestSessionStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void memoryStorage();
};

void TestSessionStorage::memoryStorage()
{
    Hosted::MemoryStorage storage;
    QCOMPARE(storage.retrieve(QStringLiteral("session")), std::nullopt);

    storage.store(QStringLiteral("session"), "first");
    storage.store(QStringLiteral("session"), "second");
    QCOMPARE(storage.retrieve(QStringLiteral("session")), QByteArray("second"));

    storage.remove(QStringLiteral("absent"));
    storage.remove(QStringLiteral("session"));
    QCOMPARE(storage.retrieve(QStringLiteral("session")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSessionStorage)
#include "tst_session_storage.moc"
