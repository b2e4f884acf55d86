/*
 * Tests AnswerMatch's checks of a received buffer, the bytes RadioProtocol builds for each
 * command, and the text PortSettings gives for a port. Each test is table-driven: its _data slot
 * declares columns and adds named rows, and the slot with the same name fetches one row at a time
 * and makes a single comparison. The suite creates no application object, so the code under test
 * runs without one.
 */
#include <QTest>

#include "core/protocol/answer_match.h"
#include "core/protocol/port_settings.h"
#include "core/protocol/radio_protocol.h"

// Needed so that a Command can be a QTest column type in wireBytes_data and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(RadioProtocol::Command)

// The rules by which an answer is recognised, the wire bytes of every command and answer,
// and the settings text of the port.
class TestAnswerMatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void match_data();
    void match();
    void endsWithAnswer_data();
    void endsWithAnswer();
    void dataPart_data();
    void dataPart();
    void wireBytes_data();
    void wireBytes();
    void settingsText_data();
    void settingsText();
};

// The rows show that a buffer matches only when it is the prefix followed by exactly extra more
// bytes, with nothing before it. For example, abc plus "xy" is 3 + 2 = 5 bytes and matches with
// extra 2, while 4 or 6 bytes do not. The prefix is compared byte for byte, so ?, *, [ and # are
// plain characters.
void TestAnswerMatch::match_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("matches");

    const QByteArray abc("\xCC\x40\x40", 3);
    QTest::newRow("prefix and two extra bytes") << abc + "xy" << abc << 2 << true;
    QTest::newRow("one extra byte short: not yet") << abc + "x" << abc << 2 << false;
    QTest::newRow("one byte too many after") << abc + "xyz" << abc << 2 << false;
    QTest::newRow("one byte too many before") << "\r" + abc + "xy" << abc << 2 << false;
    QTest::newRow("empty buffer") << QByteArray() << abc << 0 << false;
    // The literal is split because a hex escape takes every hex digit after it: "\xCCCOM" would
    // read the C as part of the escape.
    QTest::newRow("exact prefix, no extra") << QByteArray("\xCC"
                                                          "COM")
                                            << QByteArray("\xCC"
                                                          "COM")
                                            << 0 << true;
    QTest::newRow("case matters") << QByteArray("\xCC"
                                                "com")
                                  << QByteArray("\xCC"
                                                "COM")
                                  << 0 << false;
    QTest::newRow("prefix with ? is literal")
        << QByteArray("a?b") << QByteArray("a?b") << 0 << true;
    QTest::newRow("? matches nothing else") << QByteArray("axb") << QByteArray("a?b") << 0 << false;
    QTest::newRow("* matches nothing else") << QByteArray("abb") << QByteArray("a*") << 1 << false;
    QTest::newRow("* is literal") << QByteArray("a*b") << QByteArray("a*") << 1 << true;
    QTest::newRow("[ matches nothing else")
        << QByteArray("ab]") << QByteArray("a[b]") << 0 << false;
    QTest::newRow("# matches no digit") << QByteArray("a1") << QByteArray("a#") << 0 << false;
    QTest::newRow("# is literal") << QByteArray("a#") << QByteArray("a#") << 0 << true;
    // The length is given because the literal starts with zero bytes, and the plain const char*
    // constructor stops at the first zero, which would leave both arrays empty.
    QTest::newRow("zero bytes in prefix and data")
        << QByteArray("\0\0\0\xFF", 4) << QByteArray("\0\0", 2) << 2 << true;
    QTest::newRow("empty prefix, any two bytes") << QByteArray("xy") << QByteArray() << 2 << true;
    // A negative count fails even when the buffer equals the prefix exactly.
    QTest::newRow("negative extra never matches")
        << QByteArray("ab") << QByteArray("ab") << -1 << false;
}

void TestAnswerMatch::match()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QByteArray, prefix);
    QFETCH(int, extra);
    QFETCH(bool, matches);
    QCOMPARE(AnswerMatch::matches(buffer, prefix, extra), matches);
}

// After a wait given up, the answer is taken at the end of whatever came first.
void TestAnswerMatch::endsWithAnswer_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("matches");

    // late is 65 bytes: one 0xCC followed by 64 bytes of 0x5A. It stands before the answer, so
    // only the end of the buffer can match.
    const QByteArray late = QByteArray("\xCC", 1) + QByteArray(64, '\x5A');
    QTest::newRow("the answer alone") << QByteArray("\xCC" "DAT") << 0 << true;
    QTest::newRow("a late block answer first") << late + "\xCC" "DAT" << 0 << true;
    QTest::newRow("not yet all of it") << late + "\xCC" "DA" << 0 << false;
    QTest::newRow("a byte after it") << QByteArray("\xCC" "DAT\r") << 0 << false;
    // The extra bytes are counted after the answer, at the very end of the buffer.
    QTest::newRow("extra bytes at the end") << late + "\xCC" "DATxy" << 2 << true;
    QTest::newRow("shorter than the answer") << QByteArray("AT") << 0 << false;
}

void TestAnswerMatch::endsWithAnswer()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, extra);
    QFETCH(bool, matches);
    QCOMPARE(AnswerMatch::endsWithAnswer(buffer, QByteArray("\xCC" "DAT"), extra), matches);
}

// start counts from 1: start 1 returns all of "abc", so start n skips n - 1 bytes, and start 0 or
// past the end returns nothing.
void TestAnswerMatch::dataPart_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("data");

    // The block holds 255 down to 192. With start 4, its bytes must come back in order and
    // unchanged, after the 3 bytes that precede them.
    QByteArray block(64, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(255 - i);
    const QByteArray answer = RadioProtocol::readBlockAnswer(0x80, block);
    QTest::newRow("block read, start 4: the 64 bytes") << answer << 4 << block;
    QTest::newRow("start 1: everything") << QByteArray("abc") << 1 << QByteArray("abc");
    QTest::newRow("start 0: nothing") << QByteArray("abc") << 0 << QByteArray();
    QTest::newRow("start past the end: nothing") << QByteArray("abc") << 4 << QByteArray();
}

void TestAnswerMatch::dataPart()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, start);
    QFETCH(QByteArray, data);
    QCOMPARE(AnswerMatch::dataPart(answer, start), data);
}

// Each row gives the bytes sent, the start of the expected answer, how many bytes follow that
// start, and where the data begins. Rows with 0 and 0 expect no data back.
void TestAnswerMatch::wireBytes_data()
{
    QTest::addColumn<RadioProtocol::Command>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("dataStart");

    const auto hex = [](const char* text) { return QByteArray::fromHex(text); };
    QTest::newRow("enter") << RadioProtocol::enterConfiguration() << hex("41542B2B2B0D")
                           << hex("CC434F4D") << 0 << 0;
    QTest::newRow("leave") << RadioProtocol::leaveConfiguration() << hex("CC41544F0D")
                           << hex("CC444154") << 0 << 0;
    QTest::newRow("read block 0") << RadioProtocol::readBlock(0) << hex("CCC00040") << hex("CC0040")
                                  << 64 << 4;
    QTest::newRow("read block 3") << RadioProtocol::readBlock(RadioProtocol::blockAddress(3))
                                  << hex("CCC0C040") << hex("CCC040") << 64 << 4;

    // The zero first byte and the 0xCC last byte must pass through unchanged: the expected bytes
    // are the 4-byte header followed by data as is.
    QByteArray data(64, char(0x5A));
    data[0] = '\0';
    data[63] = char(0xCC);
    QTest::newRow("write block 2 ending in 0xCC")
        << RadioProtocol::writeBlock(0x80, data) << hex("CCC18040") + data << hex("8040CC") << 0
        << 0;
}

void TestAnswerMatch::wireBytes()
{
    QFETCH(RadioProtocol::Command, command);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, prefix);
    QFETCH(int, extra);
    QFETCH(int, dataStart);
    // The bytes are compared as spaced hex, so a failure prints readable bytes instead of raw
    // binary.
    QCOMPARE(command.bytes.toHex(' '), bytes.toHex(' '));
    QCOMPARE(command.prefix.toHex(' '), prefix.toHex(' '));
    QCOMPARE(command.extraCount, extra);
    QCOMPARE(command.dataStart, dataStart);
}

void TestAnswerMatch::settingsText_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QChar>("parity");
    QTest::addColumn<float>("stopBits");
    QTest::addColumn<QString>("text");

    QTest::newRow("9600 none") << 9600 << QChar(u'N') << 1.0f << QStringLiteral("9600,N,8,1");
    QTest::newRow("115200 mark") << 115200 << QChar(u'M') << 1.0f << QStringLiteral("115200,M,8,1");
    QTest::newRow("one and a half stop bits")
        << 1200 << QChar(u'N') << 1.5f << QStringLiteral("1200,N,8,1.5");
}

void TestAnswerMatch::settingsText()
{
    QFETCH(int, baud);
    QFETCH(QChar, parity);
    QFETCH(float, stopBits);
    QFETCH(QString, text);
    PortSettings settings;
    settings.baudRate = baud;
    settings.parity = parity;
    settings.stopBits = stopBits;
    QCOMPARE(settings.settingsText(), text);
}

QTEST_APPLESS_MAIN(TestAnswerMatch)
#include "test_answer_match.moc"
