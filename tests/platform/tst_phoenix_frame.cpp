/*
 * Checks the two wire forms of a Phoenix message: text frames, which are JSON arrays, and binary
 * broadcast frames, which have a header of lengths. Encoders are held against literal bytes where
 * the layout matters, and decoders against the value that went in. The malformed tables feed the
 * decoders frames that must give no value at all.
 */
#include "platform/hosted/phoenix_frame.h"

#include <QTest>

using namespace Hosted::Phoenix;

class TestPhoenixFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textRoundTrip()
    {
        const Message message{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("realtime:room1"),
                              QStringLiteral("phx_join"), {{QStringLiteral("a"), 1}}};
        QCOMPARE(encodeText(message), QByteArray(R"(["6","7","realtime:room1","phx_join",{"a":1}])"));
        QCOMPARE(decodeText(encodeText(message)), message);
        // A missing join ref is written as null and not left out, because the elements are known
        // by their position alone.
        const Message heartbeat{std::nullopt, QStringLiteral("8"), QStringLiteral("phoenix"),
                                QStringLiteral("heartbeat"), {}};
        QCOMPARE(encodeText(heartbeat), QByteArray(R"([null,"8","phoenix","heartbeat",{}])"));
    }

    void malformedText_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addRow("not json") << QByteArray("[null,");
        QTest::addRow("object") << QByteArray(R"({"topic":"x"})");
        QTest::addRow("four elements") << QByteArray(R"([null,null,"t","e"])");
        QTest::addRow("numeric ref") << QByteArray(R"([null,1,"t","e",{}])");
        QTest::addRow("topic not text") << QByteArray(R"([null,null,1,"e",{}])");
        QTest::addRow("payload not object") << QByteArray(R"([null,null,"t","e","x"])");
        QTest::addRow("empty") << QByteArray();
        // The length is given because the constructor would otherwise stop at the zero byte and
        // drop it.
        QTest::addRow("binary garbage") << QByteArray("\x03\xff\x00", 3);
    }
    void malformedText()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!decodeText(frame));
    }

    void extraElementsAccepted()
    {
        // Five elements are the minimum: four are refused above, while a sixth is ignored.
        QVERIFY(decodeText(R"([null,null,"t","e",{},"extra"])"));
    }

    // The seven header bytes are the kind (3), the lengths of join ref (1), ref (1), topic (14),
    // event (4) and meta (0), and an encoding byte, 1 for JSON. The fields follow without
    // separators, so "67realtime:room1ping" can be split only by those lengths.
    void binaryPushMatchesCapturedBytes()
    {
        // What the reference client sent for send({event:"ping", payload:{hello:"world"}}).
        const QByteArray captured = QByteArray("\x03\x01\x01\x0e\x04\x00\x01", 7)
            + "67realtime:room1ping" + R"({"hello":"world"})";
        BinaryBroadcast push;
        push.joinRef = QStringLiteral("6");
        push.ref = QStringLiteral("7");
        push.topic = QStringLiteral("realtime:room1");
        push.event = QStringLiteral("ping");
        push.payload = R"({"hello":"world"})";
        QCOMPARE(encodeBinary(KindBroadcastPush, push), captured);
        char kind = 0;
        QCOMPARE(decodeBinary(captured, &kind), push);
        QCOMPARE(kind, KindBroadcastPush);
    }

    void binaryBroadcastRoundTrip()
    {
        BinaryBroadcast broadcast;
        // The topic has 13 characters but 14 bytes in UTF-8, so the round trip breaks if the
        // header counts characters.
        broadcast.topic = QStringLiteral("realtime:röom");
        broadcast.event = QStringLiteral("ping");
        broadcast.meta = R"({"id":"1"})";
        broadcast.json = false;
        broadcast.payload = QByteArray("\x00\x01\xff", 3);
        const QByteArray frame = encodeBinary(KindBroadcast, broadcast);
        QCOMPARE(frame.at(0), KindBroadcast);
        QCOMPARE(decodeBinary(frame), broadcast);
    }

    void binaryFieldTooLongIsNotEncoded()
    {
        BinaryBroadcast broadcast;
        // A length has one byte in the header, so 255 is the longest field. 256 would wrap to 0;
        // the encoder returns an empty frame instead.
        broadcast.topic = QString(256, QLatin1Char('t'));
        QVERIFY(encodeBinary(KindBroadcast, broadcast).isEmpty());
    }

    void malformedBinary_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("unknown kind") << QByteArray("\x02\x00\x00\x00\x01", 5);
        // A kind 4 header has five bytes: kind, topic length, event length, meta length and
        // encoding. This frame ends after three.
        QTest::addRow("header cut") << QByteArray("\x04\x01\x01", 3);
        // The topic claims 255 bytes where five are left, so the length has to be checked before
        // the field is read.
        QTest::addRow("length past end") << QByteArray("\x04\xff\x01\x00\x01topic", 10);
        QTest::addRow("bad encoding byte") << QByteArray("\x04\x01\x01\x00\x07te{}", 9);
        // The literal is split because the "e" after \xff would otherwise be read as a further hex
        // digit.
        QTest::addRow("invalid utf-8 topic") << QByteArray("\x04\x01\x01\x00\x01\xff" "e{}", 9);
        QTest::addRow("json payload not json") << QByteArray("\x04\x01\x01\x00\x01te{", 8);
    }
    void malformedBinary()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(!decodeBinary(frame));
    }
};

QTEST_GUILESS_MAIN(TestPhoenixFrame)
#include "tst_phoenix_frame.moc"
