/*
 * Checks three helpers of Backend that turn plain values into text: reading a configuration value,
 * the message for a missing one, and the sentence for a failed site reply. Each gets its input as
 * an argument, so no server, sign-in or configuration is needed. The expected sentences are
 * compared in full, so a change of wording has to be made here as well.
 */
#include "core/backend/backend.h"

#include <QTest>

class TestBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void usableInfo_data();
    void usableInfo();
    void missingMessageNamesKeyAndFiles();
    void siteError_data();
    void siteError();
};

void TestBackend::usableInfo_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("usable");

    QTest::newRow("address") << QVariant(QStringLiteral("http://127.0.0.1:54321")) << true;
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("empty") << QVariant(QString()) << false;
    // A value still in the form "$(NAME)" was never filled in and counts as missing. The next row
    // shows that a dollar sign alone doesn't make it so.
    QTest::newRow("unexpanded placeholder") << QVariant(QStringLiteral("$(SUPABASE_URL)")) << false;
    QTest::newRow("dollar without parenthesis") << QVariant(QStringLiteral("$secret")) << true;
    // Two entries matter here: QVariant would convert a list with exactly one entry to text.
    QTest::newRow("list, not text") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}) << false;
}

void TestBackend::usableInfo()
{
    QFETCH(QVariant, value);
    QFETCH(bool, usable);
    const std::optional<QString> result = Backend::usableInfo(value);
    QCOMPARE(result.has_value(), usable);
    // The value is only read where one is expected, since dereferencing an empty optional is
    // undefined.
    if (usable)
        QCOMPARE(*result, value.toString());
}

void TestBackend::missingMessageNamesKeyAndFiles()
{
    QCOMPARE(Backend::missingMessage(QStringLiteral("SupabaseKey")),
             QStringLiteral("SupabaseKey is missing. Copy config/Local.example.ini to config/Local.ini and fill it in."));
}

void TestBackend::siteError_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sentence");

    QTest::newRow("error text") << QByteArray(R"({"error":"No such job."})") << 404 << QStringLiteral("No such job.");
    QTest::newRow("error with other text members") << QByteArray(R"({"error":"Nope","detail":"x"})") << 500 << QStringLiteral("Nope");
    // An empty error is still text, so it wins over the status sentence. QString() compares equal
    // to "".
    QTest::newRow("empty error kept") << QByteArray(R"({"error":""})") << 400 << QString();
    // One member that isn't text makes the whole object unusable, although its error is fine.
    QTest::newRow("error beside a number") << QByteArray(R"({"error":"Nope","code":3})") << 502 << QStringLiteral("The server said 502.");
    QTest::newRow("error that is not text") << QByteArray(R"({"error":5})") << 400 << QStringLiteral("The server said 400.");
    QTest::newRow("no error key") << QByteArray(R"({"message":"x"})") << 403 << QStringLiteral("The server said 403.");
    QTest::newRow("not json") << QByteArray("<html>Bad gateway</html>") << 502 << QStringLiteral("The server said 502.");
    QTest::newRow("array") << QByteArray(R"(["error"])") << 500 << QStringLiteral("The server said 500.");
    // Status 0 goes into the sentence like any other number.
    QTest::newRow("empty body, no reply") << QByteArray() << 0 << QStringLiteral("The server said 0.");
}

void TestBackend::siteError()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, sentence);
    QCOMPARE(Backend::siteError(body, status), sentence);
}

QTEST_GUILESS_MAIN(TestBackend)
#include "tst_backend.moc"
