/*
 * Checks the pure helpers behind the window's image captions, so it runs without an application
 * object. Each *_data slot fills a table, and its partner slot fetches one row at a time, calls
 * ImageText or DeliveryRule and compares the result. The delivery rows pack a role, two option
 * bytes and three destination bytes into DeliveryRule::Inputs, and an expected value of -1 stands
 * for an empty optional. captions maps each Delivery value to its label text.
 */
#include <QTest>

#include "core/rules/delivery_rule.h"
#include "core/image/image_text.h"

// The texts the window shows for image bytes: hexadecimal bytes, firmware, MAC and RF delivery.
class TestImageCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexByte_data();
    void hexByte();
    void firmwareText_data();
    void firmwareText();
    void macText_data();
    void macText();
    void delivery_data();
    void delivery();
    void captions();
};

void TestImageCaptions::hexByte_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // Each byte gives exactly two upper-case digits, so 10 becomes "0A" and not "A".
    QTest::newRow("zero keeps its leading zero") << 0 << "00";
    QTest::newRow("below sixteen gets a leading zero") << 10 << "0A";
    QTest::newRow("upper-case letters") << 0xAB << "AB";
    QTest::newRow("largest") << 255 << "FF";
}

void TestImageCaptions::hexByte()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    // The cast turns the int column into the byte the helper takes; every row lies in 0..255, so
    // nothing wraps.
    QCOMPARE(ImageText::hexByte(static_cast<quint8>(value)), text);
}

void TestImageCaptions::firmwareText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("version with trailing blanks") << QByteArray("1.11    ") << "1.11    ";
    // Each byte maps to the character with the same code, so 0xE9 and 0xFF come out as é and ÿ and
    // not as UTF-8 sequences or replacement characters.
    QTest::newRow("codes above 127 as Latin-1")
        << QByteArray::fromHex("56E9FF4141414141") << QStringLiteral("V\u00E9\u00FFAAAAA");
    // The literal is split so the 2 is not read into the \0 escape. The length 8 is passed so
    // fromLatin1 keeps the zero characters instead of stopping at the first one.
    QTest::newRow("a zero byte stays a character") << QByteArray::fromHex("3100320000000000")
                                                   << QString::fromLatin1("1\0"
                                                                          "2\0\0\0\0\0",
                                                                          8);
}

void TestImageCaptions::firmwareText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(ImageText::firmwareText(bytes), text);
    // Eight bytes in give eight characters out in every row: no trimming of blanks and no cut at a
    // zero byte.
    QCOMPARE(ImageText::firmwareText(bytes).size(), 8);
}

void TestImageCaptions::macText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Each byte becomes two digits and a blank, so six bytes give 18 characters ending in a blank.
    QTest::newRow("every group followed by a blank")
        << QByteArray::fromHex("001122330AFF") << "00 11 22 33 0A FF ";
    QTest::newRow("all unprogrammed")
        << QByteArray::fromHex("FFFFFFFFFFFF") << "FF FF FF FF FF FF ";
}

void TestImageCaptions::macText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(ImageText::macText(bytes), text);
}

void TestImageCaptions::delivery_data()
{
    using DeliveryRule::Delivery;
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("optionsA");
    QTest::addColumn<int>("optionsB");
    QTest::addColumn<QByteArray>("dest");
    QTest::addColumn<int>("expected"); // -1: no caption
    // The two destinations differ only in their last byte, so the rows show that only all three
    // bytes at FF count as blank.
    const QByteArray blank = QByteArray::fromHex("FFFFFF");
    const QByteArray named = QByteArray::fromHex("FFFFFE");

    // Server rows look at bit 0x02 of the first options byte. Client rows look first at bit 0x10
    // of the second byte, then at 0x02.
    QTest::newRow("server, broadcast bit")
        << 1 << 0x02 << 0x00 << named << int(Delivery::Broadcast);
    QTest::newRow("server, broadcast bit beats a blank destination")
        << 1 << 0x02 << 0x00 << blank << int(Delivery::Broadcast);
    // 0xFD sets every bit but 0x02, and 0xFF sets the client's 0x10 bit, yet a server with a blank
    // destination still comes out not configured.
    QTest::newRow("server, blank destination")
        << 1 << 0xFD << 0xFF << blank << int(Delivery::NotConfigured);
    QTest::newRow("server, FF FF FE is a destination")
        << 1 << 0x00 << 0x00 << named << int(Delivery::Addressed);
    QTest::newRow("server ignores the addressed bit")
        << 1 << 0x00 << 0x10 << blank << int(Delivery::NotConfigured);
    QTest::newRow("client, addressed bit beats everything")
        << 2 << 0xFF << 0x10 << blank << int(Delivery::Addressed);
    // 0xEF clears only bit 0x10, so this client falls through to the broadcast bit.
    QTest::newRow("client, broadcast bit")
        << 2 << 0x02 << 0xEF << named << int(Delivery::Broadcast);
    QTest::newRow("client, blank destination")
        << 2 << 0x00 << 0x00 << blank << int(Delivery::NotConfigured);
    QTest::newRow("client, destination")
        << 2 << 0x00 << 0x00 << QByteArray::fromHex("00FFFF") << int(Delivery::Addressed);
    // Roles 0 and 3 give no result whatever the bits and the destination.
    QTest::newRow("no role") << 0 << 0x02 << 0x10 << named << -1;
    QTest::newRow("unknown role") << 3 << 0x02 << 0x10 << named << -1;
}

void TestImageCaptions::delivery()
{
    QFETCH(int, role);
    QFETCH(int, optionsA);
    QFETCH(int, optionsB);
    QFETCH(QByteArray, dest);
    QFETCH(int, expected);
    // Fields follow the order role, first options byte, second options byte, then the three
    // destination bytes. Every dest column holds three bytes, so at(0..2) stays in range.
    const DeliveryRule::Inputs in{role,
                                  static_cast<quint8>(optionsA),
                                  static_cast<quint8>(optionsB),
                                  static_cast<quint8>(dest.at(0)),
                                  static_cast<quint8>(dest.at(1)),
                                  static_cast<quint8>(dest.at(2))};
    const auto result = DeliveryRule::delivery(in);
    // A negative expectation means the rule must return an empty optional.
    if (expected < 0) {
        QVERIFY(!result.has_value());
    } else {
        QVERIFY(result.has_value());
        QCOMPARE(int(*result), expected);
    }
}

void TestImageCaptions::captions()
{
    using DeliveryRule::Delivery;
    // All three captions start with "RF Delivery: ", the same text the main window inventory
    // expects on Delivery_Label.
    QCOMPARE(DeliveryRule::caption(Delivery::Broadcast), "RF Delivery: Broadcast");
    QCOMPARE(DeliveryRule::caption(Delivery::Addressed), "RF Delivery: Addressed");
    QCOMPARE(DeliveryRule::caption(Delivery::NotConfigured), "RF Delivery: Not Configured");
}

// Nothing here creates widgets, so the test runs without a QApplication.
QTEST_APPLESS_MAIN(TestImageCaptions)
#include "test_image_captions.moc"
