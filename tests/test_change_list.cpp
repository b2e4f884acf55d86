/*
 * Tests ChangeList::between and ChangeList::text. between compares a parameter image before and
 * after a write at a given crystal frequency. text either joins the resulting lines or, when
 * nothing differs, gives a fixed sentence. Each row of lines starts from sampleImage, sets chosen
 * bytes in a copy and compares every Change's line() and the joined text with the expected list.
 * Parameters appear in the catalogue's order under the window's captions. Bytes that change but
 * map to no shown parameter appear as "Address N" lines with hexadecimal values. Two incomplete
 * images give no changes in either direction.
 */
#include <QTest>

#include "core/image/change_list.h"
#include "core/image/image_layout.h"
#include "support/sample_image.h"

namespace L = ImageLayout;

namespace {

// Crystal passed to every between call. Rate lines depend on it: the "rate and divisor" row
// expects divisor 232 to read as 9600 and divisor 244 as 19200 at this frequency.
constexpr int Xtal = 14745600;

} // namespace

// What a write changes, as Write Radio's confirmation and qdm-cli list it: one line per
// parameter in the window's words, and every other byte that changes by its address.
class TestChangeList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void nothingChanges();
    void incompleteImage();
};

void TestChangeList::lines_data()
{
    // The addresses and values lists run in parallel: addresses[i] is set to values[i] in the
    // copy.
    QTest::addColumn<QList<int>>("addresses"); // set in the image to write...
    QTest::addColumn<QList<int>>("values");    // ...to these bytes
    QTest::addColumn<QStringList>("lines");

    // The sample image holds channel 20, hence the left-hand value.
    QTest::newRow("channel") << QList<int>{L::RfChannel} << QList<int>{33}
                             << QStringList{"Channel Number: 20 \u2192 33"};
    // System id is edited first, yet the channel line comes first.
    QTest::newRow("the catalogue's order, not the order of the edits")
        << QList<int>{L::SystemId, L::RfChannel} << QList<int>{42, 33}
        << QStringList{"Channel Number: 20 \u2192 33", "System Identification: 200 \u2192 42"};
    // A change to one byte of the address still prints the whole six-byte address on both sides.
    QTest::newRow("one destination byte")
        << QList<int>{L::DestAddrStart} << QList<int>{0xAB}
        << QStringList{"Destination Address(hex): 00:11:0A:12:34:56 \u2192 AB:11:0A:12:34:56"};
    // The key is shown as seven decimal bytes; only its last byte, 222 before, becomes 7.
    QTest::newRow("key byte") << QList<int>{L::KeyStart + 6} << QList<int>{7}
                              << QStringList{"Data Encryption Key: 18,52,86,120,154,188,222 "
                                             "\u2192 18,52,86,120,154,188,7"};
    // The sample's byte at this address is 0x41, as the last row shows; 0x01 clears its 0x40 bit,
    // which is shown as encryption going off.
    QTest::newRow("check box") << QList<int>{L::OptionsA} << QList<int>{0x01}
                               << QStringList{"Data Encryption: on \u2192 off"};
    QTest::newRow("mode byte") << QList<int>{L::ParityEnable} << QList<int>{L::ModeOn}
                               << QStringList{"Parity: off \u2192 on"};
    // Role byte 2 is shown as client; the sample is a server.
    QTest::newRow("role") << QList<int>{L::Role} << QList<int>{2}
                          << QStringList{"Client/Server: server \u2192 client"};
    // A client is addressed by its own bit; the role's line accounts for setting it.
    QTest::newRow("role with its delivery bit")
        << QList<int>{L::Role, L::OptionsB} << QList<int>{2, 0x16}
        << QStringList{"Client/Server: server \u2192 client"};
    // One byte, two lines: the divisor and the rate it gives at Xtal both change.
    QTest::newRow("rate and divisor") << QList<int>{L::BaudDivisor} << QList<int>{244}
                                      << QStringList{"Interface Baud Rate: 9600 \u2192 19200",
                                                     "Interface Baud Divisor: 232 \u2192 244"};
    QTest::newRow("time-out") << QList<int>{L::InterfaceTimeout} << QList<int>{10}
                              << QStringList{"Interface Timeout: 77 \u2192 10"};
    // The node number byte is also the MAC's last byte, so both captions report the one change.
    QTest::newRow("node number is the last MAC byte")
        << QList<int>{L::NodeNumber} << QList<int>{7}
        << QStringList{"Node Number: 255 \u2192 7",
                       "MAC Address: 00:11:22:33:0A:FF \u2192 00:11:22:33:0A:07"};
    // 0x43 adds bit 0x02 to the sample's 0x41; only the delivery line reports it.
    QTest::newRow("broadcast bit changes the delivery")
        << QList<int>{L::OptionsA} << QList<int>{0x43}
        << QStringList{"RF Delivery: addressed \u2192 broadcast"};
    // A server's delivery does not follow the addressed bit; the byte still changes.
    QTest::newRow("delivery bit the caption does not show")
        << QList<int>{L::OptionsB} << QList<int>{0x16} << QStringList{"Address 86: 06 \u2192 16"};
    // Neither byte has a caption, so each is listed by address and in hexadecimal. The lines
    // follow address order, 63 then 67, although the row edits Reserved first; 57 is shown as 39.
    QTest::newRow("reserved byte and bit time")
        << QList<int>{L::Reserved, L::BitTime} << QList<int>{0, 57}
        << QStringList{"Address 63: BC \u2192 39", "Address 67: D8 \u2192 00"};
    // 0x40 clears only bit 0x01 of 0x41, a bit no parameter shows, so the byte appears by address
    // instead of under the encryption caption.
    QTest::newRow("a bit beside a parameter's bit")
        << QList<int>{L::OptionsA} << QList<int>{0x40} << QStringList{"Address 69: 41 \u2192 40"};
}

void TestChangeList::lines()
{
    QFETCH(QList<int>, addresses);
    QFETCH(QList<int>, values);
    QFETCH(QStringList, lines);

    // Both images come from sampleImage, so only the bytes set in the loop below can differ.
    const ParameterImage before = sampleImage();
    ParameterImage after = before;
    for (int i = 0; i < addresses.size(); ++i)
        after.set(addresses.at(i), static_cast<quint8>(values.at(i)));

    const QList<ChangeList::Change> changes = ChangeList::between(before, after, Xtal);
    QStringList shown;
    for (const ChangeList::Change& change : changes)
        shown.append(change.line());
    QCOMPARE(shown, lines);
    // text() joins the same lines with single newlines and no trailing newline.
    QCOMPARE(ChangeList::text(changes), lines.join(QLatin1Char('\n')));
}

void TestChangeList::nothingChanges()
{
    // Two equal images give no Change; text() then gives the sentence below instead of an empty
    // string.
    const QList<ChangeList::Change> changes =
        ChangeList::between(sampleImage(), sampleImage(), Xtal);
    QVERIFY(changes.isEmpty());
    QCOMPARE(ChangeList::text(changes),
             QStringLiteral("Nothing changes: the radio already holds these values."));
}

void TestChangeList::incompleteImage()
{
    // Only the first 64 bytes are set, so this image is incomplete.
    ParameterImage partial;
    partial.setBytes(0, QByteArray(64, '\x01'));
    // An incomplete image on either side gives an empty list, not a line for every byte that
    // differs.
    QVERIFY(ChangeList::between(partial, sampleImage(), Xtal).isEmpty());
    QVERIFY(ChangeList::between(sampleImage(), partial, Xtal).isEmpty());
}

// No widgets are used, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestChangeList)
#include "test_change_list.moc"
