/*
 * Checks ImageEncoder::encode, which writes a FormValues into a ParameterImage in place and
 * returns an empty optional on success or a problem carrying a message. Each test starts from
 * validForm, a form that encodes cleanly, and radioImage, an image whose bytes differ from one
 * another. It changes one part, encodes, and reads bytes back by ImageLayout name or by plain
 * address. setField lets the data tables name a field by a short string. The refusal rows also
 * check that a refused form leaves the image exactly as the radio had it.
 */
#include <QTest>

#include "core/image/image_encoder.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"
#include "support/form_addresses.h"

namespace L = ImageLayout;

// The form-to-image encoder: each field's place and conversion, the delivery and option bits
// over the radio's own bits, the node number against the MAC boxes, and the refusal of a
// field that gives no byte.
class TestImageEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldConversions_data();
    void fieldConversions();
    void deliveryBits_data();
    void deliveryBits();
    void optionsAndModeBytes_data();
    void optionsAndModeBytes();
    void nodeNumberAndMac_data();
    void nodeNumberAndMac();
    void keepsTheRadiosOwnBytes();
    void refusals_data();
    void refusals();
};

namespace {

// A form as the decoder leaves it after reading a typical radio.
FormValues validForm()
{
    // Every value lies inside its accepted range, so any refusal in a test comes from the one
    // field that test changes.
    FormValues v;
    v.rfChannel = QStringLiteral("16");
    v.txRetries = QStringLiteral("3");
    v.broadcastAttempts = QStringLiteral("2");
    v.systemId = QStringLiteral("0");
    v.interfaceTimeout = QStringLiteral("10");
    v.nodeNumber = QStringLiteral("5");
    v.divisor = QStringLiteral("232");
    v.rateText = QStringLiteral("9600");
    v.destAddr.fill(QStringLiteral("FF"));
    // The key sections are decimal: 18, 52, 86, 120, 154, 188 and 222 are the bytes 12 34 56 78 9A
    // BC DE checked in keepsTheRadiosOwnBytes.
    v.key = {QStringLiteral("18"),  QStringLiteral("52"),  QStringLiteral("86"),
             QStringLiteral("120"), QStringLiteral("154"), QStringLiteral("188"),
             QStringLiteral("222")};
    // Index 1 is the client entry, as the delivery rows show with role byte 2.
    v.roleIndex = 1;
    return v;
}

// A radio's image with a different byte at every address.
ParameterImage radioImage()
{
    ParameterImage image;
    // XOR with a fixed value is one-to-one on 0..255, so no two of those addresses start with the
    // same byte. A byte the encoder leaves alone can therefore be told apart from one it wrote.
    for (int a = 0; a < ParameterImage::Size; ++a)
        image.set(a, static_cast<quint8>(a ^ 0x5A));
    return image;
}

// Sets one field of the form by a short name, as the tables below spell them. Naming the node
// number turns ZN mode on and naming a MAC box shows it, since only then are they encoded.
void setField(FormValues& v, const QString& name, const QString& text)
{
    // Pointers to members let one map cover the plain text fields. The map is static, so it is
    // built once for all rows.
    static const QMap<QString, QString FormValues::*> single{
        {QStringLiteral("rfChannel"), &FormValues::rfChannel},
        {QStringLiteral("txRetries"), &FormValues::txRetries},
        {QStringLiteral("broadcastAttempts"), &FormValues::broadcastAttempts},
        {QStringLiteral("systemId"), &FormValues::systemId},
        {QStringLiteral("interfaceTimeout"), &FormValues::interfaceTimeout},
        {QStringLiteral("divisor"), &FormValues::divisor},
        {QStringLiteral("rateText"), &FormValues::rateText},
    };
    if (single.contains(name)) {
        v.*single.value(name) = text;
    } else if (name == QLatin1String("nodeNumber")) {
        // The encoder writes the node number only with ZN mode on, so a row that names it turns
        // the mode on too.
        v.znMode = true;
        v.nodeNumber = text;
    } else if (name.startsWith(QLatin1String("destAddr"))) {
        // The index follows the prefix: "destAddr3" gives 3, "key6" gives 6 and "mac1" gives 1.
        v.destAddr.at(name.mid(8).toInt()) = text;
    } else if (name.startsWith(QLatin1String("key"))) {
        v.key.at(name.mid(3).toInt()) = text;
    } else if (name.startsWith(QLatin1String("mac"))) {
        // The second member marks the box as shown; a hidden box is not encoded.
        v.mac.at(name.mid(3).toInt()) = {text, true};
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown field ") + name));
    }
}

} // namespace

void TestImageEncoder::fieldConversions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("expected");

    // Only the low eight bits are kept: 300 - 256 = 44, and 256 gives 0.
    QTest::newRow("divisor 300 keeps its low eight bits") << "divisor"
                                                          << "300" << 66 << 44;
    QTest::newRow("divisor 232") << "divisor"
                                 << "232" << 66 << 232;
    QTest::newRow("divisor 256 gives 0") << "divisor"
                                         << "256" << 66 << 0;
    // Rates map to the byte at address 63 as these rows list them; validForm's 9600 gives 57.
    QTest::newRow("rate 115200 gives 255") << "rateText"
                                           << "115200" << 63 << 255;
    QTest::newRow("rate 1200 gives 0") << "rateText"
                                       << "1200" << 63 << 0;
    QTest::newRow("rate 2400 gives 252") << "rateText"
                                         << "2400" << 63 << 252;
    QTest::newRow("rate 9600 gives 57") << "rateText"
                                        << "9600" << 63 << 57;
    QTest::newRow("rate 57600 gives 3") << "rateText"
                                        << "57600" << 63 << 3;
    // Rate texts outside the list still encode, leading blank included. One below 2400 gives 0,
    // and one above 57600 gives 255.
    QTest::newRow("extra rate below 2400 gives 0") << "rateText"
                                                   << " 1476.923" << 63 << 0;
    QTest::newRow("extra rate above 57600 gives 255") << "rateText"
                                                      << " 230400" << 63 << 255;
    // Decimal reading ignores the leading zero, so "047" gives 47.
    QTest::newRow("channel with leading zero") << "rfChannel"
                                               << "047" << 64 << 47;
    QTest::newRow("transmit retries 255") << "txRetries"
                                          << "255" << 76 << 255;
    QTest::newRow("broadcast attempts 0") << "broadcastAttempts"
                                          << "0" << 77 << 0;
    QTest::newRow("interface timeout") << "interfaceTimeout"
                                       << "3" << 88 << 3;
    // Address and value are both 118 here. The radio's byte at 118 is 118 ^ 0x5A, so the compare
    // still shows that a write happened.
    QTest::newRow("system identification") << "systemId"
                                           << "118" << 118 << 118;
    QTest::newRow("key byte 0") << "key0"
                                << "0" << 208 << 0;
    QTest::newRow("key byte 6") << "key6"
                                << "200" << 214 << 200;
    // Hexadecimal reading takes lower case, and a single digit is enough.
    QTest::newRow("destination in small letters") << "destAddr0"
                                                  << "ab" << 112 << 0xAB;
    QTest::newRow("destination of one digit") << "destAddr5"
                                              << "7" << 117 << 7;
}

void TestImageEncoder::fieldConversions()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, address);
    QFETCH(int, expected);

    FormValues form = validForm();
    setField(form, field, text);
    ParameterImage image = radioImage();
    // An empty optional means encode accepted the form.
    QCOMPARE(ImageEncoder::encode(form, image), std::nullopt);
    QCOMPARE(int(image.value(address)), expected);
    // Reserved comes out 0 whatever the radio had there.
    QCOMPARE(int(image.value(L::Reserved)), 0);
}

void TestImageEncoder::deliveryBits_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("znMode");
    QTest::addColumn<bool>("multiBuild");
    QTest::addColumn<int>("radioBits"); // the radio's bytes 69 and 86 before the encode
    // The byte expected at L::Role: 1 for a server, 2 for a client, 0 for no role.
    QTest::addColumn<int>("role65");
    QTest::addColumn<int>("flagsA");
    // Traced for 0xFF: with encryption off, bit 6 of 69 clears to give 0xBF, and with RTS and full
    // duplex off, bits 2 and 1 of 86 clear to give 0xF9. A broadcasting server keeps 69 at 0xBF
    // and clears bit 4 of 86 to 0xE9. A non-broadcasting server also clears bit 1 of 69 to give
    // 0xBD.
    QTest::addColumn<int>("flagsB");

    // Encryption, RTS and full duplex are off throughout, so bits 6 of 69 and 2, 1 of 86 are
    // clear; every other bit apart from the two delivery bits is the radio's.
    QTest::newRow("server, multipoint, ZN off: broadcast")
        << 0 << false << true << 0xFF << 1 << 0xBF << 0xE9;
    // From a clear radio only the broadcast bit 0x02 comes out set.
    QTest::newRow("server, multipoint, ZN off, from clear radio")
        << 0 << false << true << 0x00 << 1 << 0x02 << 0x00;
    // Broadcast needs a server in a multipoint build with ZN mode off. This row and the next each
    // drop one condition and lose the bit.
    QTest::newRow("server, multipoint, ZN on: not broadcast")
        << 0 << true << true << 0xFF << 1 << 0xBD << 0xE9;
    QTest::newRow("server, point-to-point: not broadcast")
        << 0 << false << false << 0xFF << 1 << 0xBD << 0xE9;
    QTest::newRow("client, multipoint: addressed")
        << 1 << false << true << 0xFF << 2 << 0xBD << 0xF9;
    // Clients set bit 4 of 86 (0x10) and leave bit 1 of 69 clear, whatever the build.
    QTest::newRow("client, point-to-point, from clear radio")
        << 1 << false << false << 0x00 << 2 << 0x00 << 0x10;
    // Role index -1 writes 0 to the role byte but sets the delivery bits as a client does.
    QTest::newRow("no role: as a client") << -1 << false << true << 0x00 << 0 << 0x00 << 0x10;
}

void TestImageEncoder::deliveryBits()
{
    QFETCH(int, role);
    QFETCH(bool, znMode);
    QFETCH(bool, multiBuild);
    QFETCH(int, radioBits);
    QFETCH(int, role65);
    QFETCH(int, flagsA);
    QFETCH(int, flagsB);

    FormValues form = validForm();
    form.roleIndex = role;
    form.znMode = znMode;
    form.multiBuild = multiBuild;
    ParameterImage image = radioImage();
    // Both option bytes start from the same value, so one column sets up either byte.
    image.set(L::OptionsA, static_cast<quint8>(radioBits));
    image.set(L::OptionsB, static_cast<quint8>(radioBits));

    QCOMPARE(ImageEncoder::encode(form, image), std::nullopt);
    QCOMPARE(int(image.value(L::Role)), role65);
    QCOMPARE(int(image.value(L::OptionsA)), flagsA);
    QCOMPARE(int(image.value(L::OptionsB)), flagsB);
}

void TestImageEncoder::optionsAndModeBytes_data()
{
    QTest::addColumn<bool>("on"); // every option box checked, or every one clear
    QTest::addColumn<int>("radioBits");
    QTest::addColumn<int>("radioMode"); // the radio's bytes 110, 111 and 119
    QTest::addColumn<int>("flagsA");
    QTest::addColumn<int>("flagsB");
    // Over clear bits, all on gives 0x40 in 69 from encryption. In 86 it gives 0x16: 0x04 and 0x02
    // from RTS and full duplex, plus the client's 0x10.
    QTest::addColumn<int>("mode");

    // A client throughout: bit 1 of 69 clear, bit 4 of 86 set.
    QTest::newRow("all on over clear radio bits") << true << 0x00 << 0x00 << 0x40 << 0x16 << 227;
    // Over 0xFF the option bits are already set, and only bit 1 of 69 clears for a client, giving
    // 0xFD.
    QTest::newRow("all on over set radio bits") << true << 0xFF << 0xE2 << 0xFD << 0xFF << 227;
    // Off clears 0x40 from 69 and 0x06 from 86, and bit 1 of 69 clears as for any client: 0xBD and
    // 0xF9.
    QTest::newRow("all off over set radio bits") << false << 0xFF << 0xE3 << 0xBD << 0xF9 << 255;
    // The mode bytes come out 227 when on and 255 when off, whatever the radio held before: 0xE2,
    // 0xE3 or 0.
    QTest::newRow("all off, radio mode byte 0") << false << 0x00 << 0x00 << 0x00 << 0x10 << 255;
}

void TestImageEncoder::optionsAndModeBytes()
{
    QFETCH(bool, on);
    QFETCH(int, radioBits);
    QFETCH(int, radioMode);
    QFETCH(int, flagsA);
    QFETCH(int, flagsB);
    QFETCH(int, mode);

    FormValues form = validForm();
    // Chained assignment turns all six boxes on together, or all off.
    form.encryption = form.rtsEnabled = form.fullDuplex = on;
    form.modemMode = form.parityEnable = form.znMode = on;
    ParameterImage image = radioImage();
    for (int address : {L::OptionsA, L::OptionsB})
        image.set(address, static_cast<quint8>(radioBits));
    for (int address : {L::ModemMode, L::ParityEnable, L::ZnMode})
        image.set(address, static_cast<quint8>(radioMode));

    QCOMPARE(ImageEncoder::encode(form, image), std::nullopt);
    QCOMPARE(int(image.value(L::OptionsA)), flagsA);
    QCOMPARE(int(image.value(L::OptionsB)), flagsB);
    QCOMPARE(int(image.value(L::ModemMode)), mode);
    QCOMPARE(int(image.value(L::ParityEnable)), mode);
    QCOMPARE(int(image.value(L::ZnMode)), mode);
}

void TestImageEncoder::nodeNumberAndMac_data()
{
    QTest::addColumn<bool>("znMode");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("macTexts");
    QTest::addColumn<QString>("shown");        // which MAC boxes are shown, e.g. "--x"
    QTest::addColumn<QList<int>>("expected");  // bytes 131..133 after the encode
    QTest::addColumn<QStringList>("macAfter"); // what the boxes should then hold

    const QStringList none{QString(), QString(), QString()};
    const QStringList typed{QStringLiteral("A1"), QStringLiteral("b2"), QStringLiteral("C3")};
    // The bytes placed at 131..133 before the encode, so rows can say which ones stayed.
    const QList<int> radio{0x11, 0x22, 0x33};

    // With ZN mode off the node number is neither written nor checked, even when it is out of
    // range.
    QTest::newRow("ZN off: node number not written")
        << false << "99" << none << "---" << radio << none;
    QTest::newRow("ZN off: unreadable node number ignored")
        << false << "300" << none << "---" << radio << none;
    QTest::newRow("ZN on: node number written")
        << true << "99" << none << "---" << QList<int>{0x11, 0x22, 99} << none;
    // Only the leading digits count: "12abc" gives 12, and text with no leading digits, or empty
    // text, gives 0.
    QTest::newRow("ZN on: leading number of the text")
        << true << "12abc" << none << "---" << QList<int>{0x11, 0x22, 12} << none;
    QTest::newRow("ZN on: no leading number gives 0")
        << true << "abc" << none << "---" << QList<int>{0x11, 0x22, 0} << none;
    QTest::newRow("ZN on: empty gives 0")
        << true << "" << none << "---" << QList<int>{0x11, 0x22, 0} << none;
    // The node number and MAC box 2 both aim at byte 133, as the expected lists show, and the
    // shown box's byte is the one kept.
    QTest::newRow("ZN on: shown MAC box 2 wins over node number")
        << true << "99" << QStringList{QString(), QString(), QStringLiteral("C4")} << "--x"
        << QList<int>{0x11, 0x22, 0xC4} << none;
    // Hidden boxes neither write a byte nor lose their text.
    QTest::newRow("hidden MAC boxes contribute nothing")
        << false << "" << typed << "---" << radio << typed;
    QTest::newRow("shown MAC boxes are taken")
        << false << "" << typed << "xxx" << QList<int>{0xA1, 0xB2, 0xC3} << none;
    // A shown box with empty text is skipped, so byte 132 keeps the radio's 0x22.
    QTest::newRow("shown but empty MAC box keeps the radio's byte")
        << false << "" << QStringList{QStringLiteral("A1"), QString(), QStringLiteral("C3")}
        << "xxx" << QList<int>{0xA1, 0x22, 0xC3} << none;
    QTest::newRow("only the shown box is taken")
        << false << "" << typed << "-x-" << QList<int>{0x11, 0xB2, 0x33}
        << QStringList{QStringLiteral("A1"), QString(), QStringLiteral("C3")};
}

void TestImageEncoder::nodeNumberAndMac()
{
    QFETCH(bool, znMode);
    QFETCH(QString, node);
    QFETCH(QStringList, macTexts);
    QFETCH(QString, shown);
    QFETCH(QList<int>, expected);
    QFETCH(QStringList, macAfter);

    FormValues form = validForm();
    form.znMode = znMode;
    form.nodeNumber = node;
    // An 'x' in the shown string marks that box as shown, and '-' hides it.
    for (int k = 0; k < 3; ++k)
        form.mac.at(k) = {macTexts.at(k), shown.at(k) == QLatin1Char('x')};
    ParameterImage image = radioImage();
    // Seeds 131..133 with known bytes so rows can state which ones the encode left alone.
    image.setBytes(L::MacEntryStart, QByteArray("\x11\x22\x33"));
    const ParameterImage radio = image;

    QCOMPARE(ImageEncoder::encode(form, image), std::nullopt);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(int(image.value(L::MacEntryStart + k)), expected.at(k));
        // The window empties exactly the boxes the encoder took.
        const bool taken = ImageEncoder::takesMacEntry(form.mac.at(k));
        QCOMPARE(taken ? QString() : form.mac.at(k).text, macAfter.at(k));
    }
    // Addresses from MacStart up to the entry bytes must stay as the radio had them.
    for (int a = L::MacStart; a < L::MacEntryStart; ++a)
        QCOMPARE(image.value(a), radio.value(a));
    // The ZN mode byte is 227 when on and 255 when off, as in optionsAndModeBytes.
    QCOMPARE(int(image.value(L::ZnMode)), znMode ? 227 : 255);
}

void TestImageEncoder::keepsTheRadiosOwnBytes()
{
    // The addresses the form may write; every other address must come out as the radio had it.
    const QSet<int> owned = formAddresses(false);

    const ParameterImage radio = radioImage();
    ParameterImage image = radio;
    QCOMPARE(ImageEncoder::encode(validForm(), image), std::nullopt);
    QVERIFY(image.isComplete());
    for (int a = 0; a < ParameterImage::Size; ++a) {
        if (!owned.contains(a))
            QCOMPARE(image.value(a), radio.value(a));
    }
    // fromHex skips the blank, so these are the seven key bytes 12 34 56 78 9A BC DE from
    // validForm's decimal texts.
    QCOMPARE(image.bytes(L::KeyStart, L::KeyLength), QByteArray::fromHex("12345678 9abcde"));
    // validForm fills every destination box with "FF".
    QCOMPARE(image.bytes(L::DestAddrStart, L::DestAddrLength), QByteArray(6, '\xFF'));
}

void TestImageEncoder::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // One message covers empty, too large and overflowing text, so no row depends on how the parse
    // fails.
    const QString retries = QStringLiteral("Max Transmit Retries must be a number from 0 to 255.");
    QTest::newRow("empty transmit retries") << "txRetries"
                                            << "" << retries;
    QTest::newRow("transmit retries 256") << "txRetries"
                                          << "256" << retries;
    QTest::newRow("transmit retries far too long") << "txRetries"
                                                   << "99999999999999999999999" << retries;
    QTest::newRow("broadcast attempts not a number")
        << "broadcastAttempts"
        << "1x"
        << "Broadcast Attempts must be a number from 0 to 255.";
    QTest::newRow("negative channel") << "rfChannel"
                                      << "-1"
                                      << "Channel Number must be a number from 0 to 255.";
    // A leading blank is refused here, unlike the rate text, which accepts one.
    QTest::newRow("system identification with a blank")
        << "systemId"
        << " 5"
        << "System Identification must be a number from 0 to 255.";
    QTest::newRow("empty interface timeout") << "interfaceTimeout"
                                             << ""
                                             << "Interface Timeout must be a number from 0 to 255.";
    // Messages count sections from 1, so key index 3 is section 4; the destination and MAC
    // messages count the same way.
    QTest::newRow("key byte 4 of 1000")
        << "key3"
        << "1000"
        << "Data Encryption Key section 4 must be a number from 0 to 255.";
    // Only a divisor that is not a whole number is refused. An out-of-byte value such as 300 was
    // accepted in fieldConversions.
    QTest::newRow("empty divisor") << "divisor"
                                   << ""
                                   << "The interface baud rate divisor must be a whole number.";
    QTest::newRow("rate not a number") << "rateText"
                                       << "fast"
                                       << "Interface Baud Rate must be a number.";
    QTest::newRow("destination of three digits")
        << "destAddr3"
        << "ABC"
        << "Destination Address section 4 must be two hexadecimal digits from 00 to FF.";
    QTest::newRow("destination not hexadecimal")
        << "destAddr0"
        << "G1"
        << "Destination Address section 1 must be two hexadecimal digits from 00 to FF.";
    QTest::newRow("empty destination")
        << "destAddr5"
        << ""
        << "Destination Address section 6 must be two hexadecimal digits from 00 to FF.";
    QTest::newRow("shown MAC box not hexadecimal")
        << "mac1"
        << "ZZ"
        << "MAC Address section 2 must be two hexadecimal digits from 00 to FF.";
    // setField turns ZN mode on, and with it a leading number above 255 is refused; with ZN off
    // the same text is ignored.
    QTest::newRow("node number above 255 with ZN on")
        << "nodeNumber"
        << "300"
        << "Node Number must begin with a number from 0 to 255.";
}

void TestImageEncoder::refusals()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    FormValues form = validForm();
    form.mac.at(0) = {QStringLiteral("A1"), true}; // a taken box must stay untouched too
    setField(form, field, text);
    const ParameterImage radio = radioImage();
    ParameterImage image = radio;

    const auto problem = ImageEncoder::encode(form, image);
    QVERIFY(problem.has_value());
    QCOMPARE(problem->message(), message);
    // A refusal leaves the whole image unchanged, including the byte the shown MAC box would have
    // taken.
    QVERIFY(image == radio);
}

// No widgets are needed, so only a core application is created.
QTEST_GUILESS_MAIN(TestImageEncoder)
#include "test_image_encoder.moc"
