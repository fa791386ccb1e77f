/*
 * Checks Json::Page, a reader for JSON lists of objects, against QJsonDocument as the reference.
 * Where the page reads a text, its fields must match the document's in value, type, integer
 * precision and sign of zero. Where it returns nothing, the text is either broken or valid JSON
 * that it declines, and the result does not say which. A final test covers sharedText, which hands
 * out one string for repeated equal texts.
 */
#include "core/rows/json_page.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

// To cover more input, add a row to the table that fits: the first for text the page must read
// exactly as QJsonDocument does, the second for text it must decline.
class TestJsonPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheDocumentDoes_data();
    void readsAsTheDocumentDoes();
    void leavesTheRestToTheDocument_data();
    void leavesTheRestToTheDocument();
    void sharedTextIsEachStringsText();
};

void TestJsonPage::readsAsTheDocumentDoes_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("empty row") << QByteArray("[{}]");
    QTest::newRow("space everywhere") << QByteArray(" \r\n\t[ { \"a\" : 1 , \"b\" :\"x\" } ,\n{ } ] \n");
    QTest::newRow("scalars") << QByteArray(R"([{"t":true,"f":false,"n":null,"s":"","k":"plain text"}])");
    QTest::newRow("escapes") << QByteArray(R"([{"s":"a\"b\\c\/d\be\ff\ng\rh\ti"}])");
    QTest::newRow("escaped code points") << QByteArray(R"([{"s":"\u00e9\u4E2D\u0000x\ud83d\ude00y"}])");
    // Not a raw literal, so the compiler turns each \x escape into a byte: sequences of two, three
    // and four bytes. The last is U+FFFD, a valid character in the input that must not be taken
    // for a decoding error.
    QTest::newRow("UTF-8 of every length") << QByteArray("[{\"s\":\"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xef\xbf\xbd\"}]");
    QTest::newRow("UTF-8 beside escapes") << QByteArray("[{\"s\":\"\xc3\xa9\\n\xf0\x9f\x98\x80\\t\"}]");
    // The 18-digit values lie above 2^53, where a double can no longer hold each integer, so they
    // must be kept as integers.
    QTest::newRow("integers") << QByteArray(R"([{"a":0,"b":-5,"c":123456789012345678,"d":-123456789012345678}])");
    QTest::newRow("fractions and exponents")
        << QByteArray(R"([{"a":1.5,"b":-2.5e-3,"c":1E3,"d":0.1,"e":1e+2,"f":-0.0,"g":2.2250738585072014e-308}])");
    QTest::newRow("nested values") << QByteArray(R"([{"o":{"k":[1,{"x":null}],"e":{}},"l":[],"m":["a","b"],"z":[[[]]]}])");
    // The same key in different rows is fine, in any order. A repeat within one row makes the page
    // decline.
    QTest::newRow("keys of another row repeat") << QByteArray(R"([{"id":"a","v":1},{"v":2,"id":"b"}])");
}

void TestJsonPage::readsAsTheDocumentDoes()
{
    QFETCH(QByteArray, json);

    const QJsonArray expected = QJsonDocument::fromJson(json).array();
    const std::optional<Json::Page> page = Json::Page::read(json);
    // Without this check a declined text would be dereferenced below.
    QVERIFY(page);
    QCOMPARE(page->size(), expected.size());
    for (qsizetype index = 0; index < page->size(); ++index) {
        const QJsonObject object = expected.at(index).toObject();
        // Equal counts, together with the lookup of each field by key, show that no field was lost
        // or added.
        QCOMPARE(qsizetype(page->row(index).size()), object.size());
        for (const Json::RawField &field : page->row(index)) {
            const QJsonValue value = Json::valueOf(field.value);
            QCOMPARE(value, object.value(QLatin1StringView(field.key)));
            QCOMPARE(value.type(), object.value(QLatin1StringView(field.key)).type());
            if (value.isString())
                QCOMPARE(Json::textOf(field.value), value.toString());
            if (value.isDouble()) {
                // toInteger returns -1 when the number is not a whole one, so this compares both
                // the exact integer and whether there is one: 1.5 must give -1 on both sides.
                QCOMPARE(value.toInteger(-1), object.value(QLatin1StringView(field.key)).toInteger(-1));
                // -0.0 equals 0.0 in a comparison, so the sign has to be compared separately.
                QCOMPARE(std::signbit(value.toDouble()), std::signbit(object.value(QLatin1StringView(field.key)).toDouble()));
            }
        }
    }
}

void TestJsonPage::leavesTheRestToTheDocument_data()
{
    QTest::addColumn<QByteArray>("json");

    // Not a list of rows, or not JSON at all.
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("an object") << QByteArray(R"({"a":1})");
    QTest::newRow("a list of numbers") << QByteArray("[1,2]");
    QTest::newRow("cut short") << QByteArray(R"([{"a":1})");
    QTest::newRow("cut inside a text") << QByteArray(R"([{"a":"x)");
    QTest::newRow("cut inside an escape") << QByteArray(R"([{"a":"\u00)");
    QTest::newRow("something after the list") << QByteArray(R"([{"a":1}] x)");
    QTest::newRow("trailing comma") << QByteArray(R"([{"a":1},])");
    QTest::newRow("comma before a brace") << QByteArray(R"([{"a":1,}])");
    QTest::newRow("key without quotes") << QByteArray("[{a:1}]");
    QTest::newRow("no colon") << QByteArray(R"([{"a" 1}])");
    QTest::newRow("unknown word") << QByteArray(R"([{"a":nul}])");
    QTest::newRow("leading zero") << QByteArray(R"([{"a":01}])");
    QTest::newRow("bare minus") << QByteArray(R"([{"a":-}])");
    QTest::newRow("point without digits") << QByteArray(R"([{"a":1.}])");
    QTest::newRow("exponent without digits") << QByteArray(R"([{"a":1e}])");
    QTest::newRow("unknown escape") << QByteArray(R"([{"a":"\x"}])");
    QTest::newRow("short code point") << QByteArray(R"([{"a":"\u12g4"}])");
    // The literal is not raw, so \t is a real tab byte inside the text, which JSON forbids unless
    // escaped.
    QTest::newRow("control character in a text") << QByteArray("[{\"a\":\"x\ty\"}]");
    QTest::newRow("unclosed nested list") << QByteArray(R"([{"a":[1,2}])");
    // JSON whose reading this reader leaves to QJsonDocument.
    QTest::newRow("escaped key") << QByteArray(R"([{"\u0061":1}])");
    QTest::newRow("key beyond ASCII") << QByteArray("[{\"\xc3\xa9\":1}]");
    QTest::newRow("key twice in a row") << QByteArray(R"([{"a":1,"b":2,"a":3}])");
    // This value would fit in a qint64, yet it is declined, while the 18-digit integers in the
    // other table are read.
    QTest::newRow("integer of 19 digits") << QByteArray(R"([{"a":1234567890123456789}])");
    // Declined although the fraction -0.0 is read.
    QTest::newRow("minus zero") << QByteArray(R"([{"a":-0}])");
    QTest::newRow("number out of range") << QByteArray(R"([{"a":1e400}])");
    QTest::newRow("lone high surrogate") << QByteArray(R"([{"a":"\ud83dx"}])");
    QTest::newRow("lone low surrogate") << QByteArray(R"([{"a":"\ude00"}])");
    QTest::newRow("overlong UTF-8") << QByteArray("[{\"a\":\"\xc0\x80\"}]");
    QTest::newRow("UTF-8 of a surrogate") << QByteArray("[{\"a\":\"\xed\xa0\x80\"}]");
    QTest::newRow("UTF-8 cut short") << QByteArray("[{\"a\":\"\xe4\xb8\"}]");
    QTest::newRow("UTF-8 beyond the last code point") << QByteArray("[{\"a\":\"\xf4\x90\x80\x80\"}]");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[]");
    // The brackets sit inside the outer list and its row, so the whole text nests maxDepth + 2
    // levels deep. Using the constant keeps the case valid when the limit changes.
    QTest::newRow("nesting past the limit")
        << QByteArray("[{\"a\":") + QByteArray(Json::Page::maxDepth, '[') + QByteArray(Json::Page::maxDepth, ']') + "}]";
}

void TestJsonPage::leavesTheRestToTheDocument()
{
    QFETCH(QByteArray, json);
    // An empty result is not proof of bad JSON, so a caller has to fall back to QJsonDocument
    // before reporting an error.
    QVERIFY(!Json::Page::read(json));
}

void TestJsonPage::sharedTextIsEachStringsText()
{
    // Equal JSON texts share one string; texts written otherwise still read as their value.
    const std::optional<Json::Page> page
        = Json::Page::read(R"([{"s":"draft"},{"s":"dr\u0061ft"},{"s":"draft"},{"s":"caf\u00e9"},{"s":""}])");
    QVERIFY(page);
    QStringList texts;
    // Each row has a single field, so index 0 is its text.
    for (qsizetype index = 0; index < page->size(); ++index)
        texts.append(page->sharedText(page->row(index)[0].value));
    QCOMPARE(texts, (QStringList{"draft", "draft", "draft", QStringLiteral("caf\u00e9"), ""}));
    // Comparing addresses shows that both strings use one buffer; equal contents alone would not
    // prove sharing. The escaped spelling in between is held only to the same value, not to the
    // same buffer.
    QCOMPARE(texts[0].constData(), texts[2].constData());
}

QTEST_GUILESS_MAIN(TestJsonPage)
#include "tst_json_page.moc"
