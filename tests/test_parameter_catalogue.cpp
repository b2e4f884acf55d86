/*
 * Checks ParameterCatalogue, the table of the radio's parameters, against the sample image. shown
 * decodes the sample, sometimes with one byte changed first, and compares a row's text, its JSON
 * and the catalogue's whole JSON object. valueReachesOnlyItsBits parses a value as set takes it,
 * puts it into the decoded form and encodes. The result is compared with an encoding of the
 * unchanged form: only bits named by the row's Bits entries may differ, and the value must read
 * back in its shown form. refused checks that parse rejects bad input with the exact message.
 */
#include <QJsonArray>
#include <QTest>

#include "core/image/image_decoder.h"
#include "core/image/image_encoder.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_catalogue.h"
#include "core/image/parameter_image.h"
#include "support/sample_image.h"

namespace L = ImageLayout;

namespace {

// The same value is passed to every ImageDecoder::decode call in these tests.
constexpr int Xtal = 14745600;

// Stops the whole run with qFatal when the name is not in the catalogue, so a misspelt name in a
// table fails at once instead of dereferencing null.
const ParameterCatalogue::Row& row(const QString& name)
{
    const ParameterCatalogue::Row* found = ParameterCatalogue::find(name);
    if (!found)
        qFatal("no parameter %s", qPrintable(name));
    return *found;
}

// The image as the encoder leaves it when the form holds `values`, laid over the sample.
ParameterImage encoded(const FormValues& values)
{
    // Each call starts from a fresh sample, so bytes the form does not cover come from the sample
    // in both images compared; a refused encode is only logged, and the image is returned as it
    // stands.
    ParameterImage image = sampleImage();
    const auto problem = ImageEncoder::encode(values, image);
    if (problem)
        qWarning("%s", qPrintable(problem->message()));
    return image;
}

} // namespace

// The one table of the radio's parameters: how each value reads on every output, how set
// takes it, and that each row reaches exactly its own bits of the image.
class TestParameterCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shown_data();
    void shown();
    void valueReachesOnlyItsBits_data();
    void valueReachesOnlyItsBits();
    void refused_data();
    void refused();
};

void TestParameterCatalogue::shown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("address"); // an entry changed in the sample first; -1 none
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonValue>("json");

    // Adds one row; address and value default to -1 and 0, which leaves the sample as it is.
    const auto row = [](const char* tag, const char* name, const QString& text,
                        const QJsonValue& json, int address = -1, int value = 0) {
        QTest::newRow(tag) << QString::fromLatin1(name) << address << value << text << json;
    };
    row("channel", "rf_channel", "20", 20);
    row("role", "role", "server", "server");
    row("no role", "role", "none", "none", L::Role, 0);
    // A role byte of 3 matches no named role and is shown with its number in both outputs.
    row("invalid role", "role", "invalid (3)", "invalid (3)", L::Role, 3);
    row("destination", "destination_address", "00:11:0A:12:34:56", "00:11:0A:12:34:56");
    row("key", "key", "18,52,86,120,154,188,222", QJsonArray{18, 52, 86, 120, 154, 188, 222});
    row("standard rate", "interface_baud_rate", "9600", 9600);
    // A divisor byte of 100 gives a rate that is not a standard one, shown with three decimals and
    // as a JSON double.
    row("extra rate", "interface_baud_rate", "1476.923", 1476.923, L::BaudDivisor, 100);
    row("divisor", "interface_baud_divisor", "232", 232);
    row("mode byte on", "modem_mode", "on", true);
    row("mode byte off", "parity", "off", false);
    // A parity byte of 1, neither 227 nor 255, reads as off.
    row("mode byte neither 227 nor 255", "parity", "off", false, L::ParityEnable, 1);
    row("option bit", "full_duplex", "on", true);
    // The whole OptionsB byte is replaced by 0x02, not a single bit.
    row("option bit off", "rts_enable", "off", false, L::OptionsB, 0x02);
    row("node number", "node_number", "255", 255);
    // The trailing blanks of the firmware text are kept in both outputs.
    row("firmware", "firmware_version", "1.11    ", "1.11    ");
    row("MAC address", "mac_address", "00:11:22:33:0A:FF", "00:11:22:33:0A:FF");
    row("delivery", "rf_delivery", "addressed", "addressed");
    // The whole OptionsA byte is replaced by 0x43.
    row("delivery broadcast", "rf_delivery", "broadcast", "broadcast", L::OptionsA, 0x43);
}

void TestParameterCatalogue::shown()
{
    QFETCH(QString, name);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QJsonValue, json);

    ParameterImage image = sampleImage();
    // The int is cut to a byte; the rows only use values that fit.
    if (address >= 0)
        image.set(address, static_cast<quint8>(value));
    const auto decoded = ImageDecoder::decode(image, Xtal);
    QVERIFY(decoded);
    QCOMPARE(row(name).text(*decoded), text);
    QCOMPARE(row(name).json(*decoded), json);
    // The catalogue's object, keyed by name, must agree with the row's own json.
    QCOMPARE(ParameterCatalogue::json(*decoded).value(name), json);
}

// set takes input loosely (leading zeros, capitals, bare hex, blanks after commas), and text is
// the canonical form the decoder then shows; for example 033 reads back as 33.
void TestParameterCatalogue::valueReachesOnlyItsBits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // as set takes it
    QTest::addColumn<QString>("text");  // as the image then shows it

    QTest::newRow("channel") << "rf_channel"
                             << "033"
                             << "33";
    QTest::newRow("role") << "role"
                          << "Client"
                          << "client";
    QTest::newRow("system") << "system_id"
                            << "42"
                            << "42";
    QTest::newRow("destination") << "destination_address"
                                 << "a0b1c2d3e4f5"
                                 << "A0:B1:C2:D3:E4:F5";
    QTest::newRow("key") << "key"
                         << "0, 1,2,3,4,5,255"
                         << "0,1,2,3,4,5,255";
    QTest::newRow("time-out") << "interface_timeout"
                              << "100"
                              << "100";
    QTest::newRow("retries") << "tx_retries"
                             << "9"
                             << "9";
    QTest::newRow("broadcasts") << "broadcast_attempts"
                                << "0"
                                << "0";
    QTest::newRow("modem mode") << "modem_mode"
                                << "OFF"
                                << "off";
    QTest::newRow("parity") << "parity"
                            << "on"
                            << "on";
    QTest::newRow("full duplex") << "full_duplex"
                                 << "off"
                                 << "off";
    QTest::newRow("RTS") << "rts_enable"
                         << "off"
                         << "off";
    QTest::newRow("encryption") << "data_encryption"
                                << "off"
                                << "off";
    QTest::newRow("ZN mode") << "zn_mode"
                             << "on"
                             << "on";
}

// A value given as set takes it changes, once encoded, only the bits its row names, and
// reads back as given.
void TestParameterCatalogue::valueReachesOnlyItsBits()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, text);

    const ParameterCatalogue::Row& parameter = row(name);
    const auto decoded = ImageDecoder::decode(sampleImage(), Xtal);
    QVERIFY(decoded);
    FormValues form = decoded->form;
    form.multiBuild = false; // a server then never broadcasts, in ZN mode or not
    // The baseline is encoded from the same form, so differences come from the value alone and not
    // from what the encoder changes in the sample.
    const ParameterImage before = encoded(form);

    QString error;
    // parse returns the row's parts, or nullopt with error set; putParts writes the parts into the
    // form.
    const auto parts = parameter.parse(value, &error);
    QVERIFY2(parts, qPrintable(error));
    parameter.putParts(form, *parts);
    const ParameterImage after = encoded(form);

    // One mask per address; several Bits entries for the same address are ORed together.
    std::array<int, ParameterImage::Size> allowed{};
    for (const ParameterCatalogue::Bits& bits : parameter.bits)
        allowed.at(bits.address) |= bits.mask;
    for (int a = 0; a < ParameterImage::Size; ++a) {
        // XOR marks each changed bit; a changed bit outside the mask fails and names the address.
        const int changed = before.value(a) ^ after.value(a);
        QVERIFY2((changed & ~allowed.at(a)) == 0, qPrintable(QStringLiteral("address %1").arg(a)));
    }
    // The value must also change something, or the check above would pass with nothing changed.
    QVERIFY(before != after);
    QCOMPARE(parameter.text(*ImageDecoder::decode(after, Xtal)), text);
}

// message is compared in full, so any change to a refusal's wording must be made here too.
void TestParameterCatalogue::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("channel below its range")
        << "rf_channel"
        << "15"
        << "Channel Number has a minimum value of 16 and a maximum value of 47.";
    QTest::newRow("retries above a byte") << "tx_retries"
                                          << "256"
                                          << "Transmit Retries has a maximum value of 255.";
    QTest::newRow("node 0") << "node_number"
                            << "0"
                            << "Node Number should be between 1 and 255.";
    // An empty value is refused with the range message, not a message of its own.
    QTest::newRow("empty system") << "system_id"
                                  << ""
                                  << "System Identification has a maximum value of 255.";
    QTest::newRow("role") << "role"
                          << "master"
                          << "role takes server or client, not \"master\".";
    QTest::newRow("option") << "parity"
                            << "yes"
                            << "parity takes on or off, not \"yes\".";
    QTest::newRow("five address bytes")
        << "destination_address"
        << "AABBCCDDEE"
        << "destination_address takes six bytes: AABBCCDDEEFF or AA:BB:CC:DD:EE:FF, not "
           "\"AABBCCDDEE\".";
    QTest::newRow("address byte not hexadecimal")
        << "destination_address"
        << "AA:BB:CC:DD:EE:GG"
        << "\"GG\" is not a number. Destination Address sections must be set between 0 and FF.";
    QTest::newRow("three key bytes")
        << "key"
        << "1,2,3"
        << "key takes seven bytes, 0 to 255 each, separated by commas, not \"1,2,3\".";
    QTest::newRow("key byte 256") << "key"
                                  << "1,2,3,4,5,6,256"
                                  << "DES sections have a maximum value of 255.";
    // A parameter that cannot be set is refused at parse, whatever the value.
    QTest::newRow("MAC address") << "mac_address"
                                 << "00:11:22:33:44:55"
                                 << "mac_address cannot be set.";
}

void TestParameterCatalogue::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, message);

    QString error;
    // Each refusal returns nullopt and leaves its message in error.
    QCOMPARE(row(name).parse(value, &error), std::nullopt);
    QCOMPARE(error, message);
}

// QTEST_GUILESS_MAIN provides a QCoreApplication without widgets.
QTEST_GUILESS_MAIN(TestParameterCatalogue)
#include "test_parameter_catalogue.moc"
