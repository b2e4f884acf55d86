/*
 * Tests MainWindow::decodeImage, which fills the form from window.image(). Each test builds a
 * window, puts sampleImage() or a changed copy of it into the image, decodes, and checks the
 * controls, the messages caught by MessageRecorder and window.state(). formState and
 * changedControls snapshot every named control before and after, so a test can assert exactly
 * which ones a decode touched. Settings are redirected to a temporary directory and cleared before
 * every test, so each window starts from the same stored state. Data-driven cases cover the
 * divisor-to-rate match, option bits, the delivery caption, decodes that stop part way, unset
 * entries and over-long values.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "gui/form/form_reader.h"
#include "core/image/image_encoder.h"
#include "core/image/image_layout.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"
#include "support/sample_image.h"

using namespace ImageLayout;

namespace {

// The exact message texts the decoder is expected to show; comparisons against them are character
// for character.
const QString InvalidValues = QStringLiteral(
    "Some variables in the radio have invalid values.\r\nPlease contact technical support.");
const QString UnableBaud = QStringLiteral("Unable to calculate selected baud rate.");

// What every control of the window shows, by name: texts, check states, list selections.
QMap<QString, QString> formState(MainWindow& window)
{
    QMap<QString, QString> state;
    // Line edits with no name, or with a name starting with qt_, are left out, which excludes Qt's
    // own internal children from the snapshot.
    for (const QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->objectName().isEmpty() && !box->objectName().startsWith(QLatin1String("qt_")))
            state.insert(box->objectName(), box->text());
    }
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        state.insert(box->objectName(), box->isChecked() ? "1" : "0");
    // A combo box is recorded as index|current text|all items, so adding, replacing or removing an
    // entry counts as a change just as a new selection does.
    for (const QComboBox* list : window.findChildren<QComboBox*>()) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        state.insert(list->objectName(), QStringLiteral("%1|%2|%3")
                                             .arg(list->currentIndex())
                                             .arg(list->currentText(), items.join(',')));
    }
    for (const QLabel* label : window.findChildren<QLabel*>())
        state.insert(label->objectName(), label->text());
    return state;
}

QStringList changedControls(const QMap<QString, QString>& before,
                            const QMap<QString, QString>& after)
{
    QStringList changed;
    // Only keys present after the decode are walked. A key missing before reads as an empty string
    // and so counts as changed unless its value is empty too.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.append(it.key());
    }
    // Sorted so the result can be compared with the sorted expected lists.
    changed.sort();
    return changed;
}

} // namespace

// Showing an image in the window: every field, the rate match with its extra entry, the
// captions, and the guarded failure path.
class TestDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void sampleImageFillsTheForm();
    void baudDivisor_data();
    void baudDivisor();
    void extraEntryIsReplacedNotAdded();
    void optionBoxes_data();
    void optionBoxes();
    void delivery_data();
    void delivery();
    void noRoleKeepsDeliveryCaption();
    void failedStepLeavesItAndLaterStepsAlone_data();
    void failedStepLeavesItAndLaterStepsAlone();
    void unsetCopiedEntriesShowEmpty();
    void valueLongerThanItsBox_data();
    void valueLongerThanItsBox();

private:
    QTemporaryDir m_dir;
};

void TestDecoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TestDecoder::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                    AppSettings::executableBaseName());
    // Clearing the store before each test keeps a setting written by one test from shaping the
    // next window.
    store.clear();
    store.sync();
}

void TestDecoder::sampleImageFillsTheForm()
{
    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    // The image is set before the snapshot, so the snapshot shows the form as built, not yet
    // decoded.
    window.image() = sampleImage();
    const auto before = formState(window);

    // A successful decode returns true and shows no message at all.
    QVERIFY(window.decodeImage());
    QCOMPARE(messages.texts(), QStringList());

    QCOMPARE(ui.CS_Box2->currentText(), "Server");
    QVERIFY(ui.DES_Check->isChecked());
    // The captions keep their trailing spaces and are compared exactly.
    QCOMPARE(ui.Firmware_Label->text(), "&Firmware Version:  1.11    ");
    QCOMPARE(ui.MAC_Label->text(), "&MAC Address:  00 11 22 33 0A FF ");
    QCOMPARE(ui.KV_Baud_Comb_Box->currentText(), "9600");
    // A new selection sets the minimum for 9600; the radio's 77 is above it and stays.
    QCOMPARE(ui.InterfaceTimeout_Box->text(), "77");
    // 5 is the minimum for 9600, and the radio's 77 lies above it.
    QCOMPARE(window.state().timeoutMinimum, 5);
    QCOMPARE(ui.RFChan1->text(), "20");
    QCOMPARE(ui.sys1->text(), "200");
    const QStringList key{"18", "52", "86", "120", "154", "188", "222"};
    const QList<QLineEdit*> keyBoxes{ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3,
                                     ui.DES_4, ui.DES_5, ui.DES_6};
    for (int i = 0; i < keyBoxes.size(); ++i)
        QCOMPARE(keyBoxes[i]->text(), key[i]);
    QVERIFY(!ui.ZNMode_Check->isChecked());
    QCOMPARE(ui.Text5->text(), "255"); // the last MAC byte, in decimal
    QCOMPARE(ui.TXRetries->text(), "5");
    QCOMPARE(ui.BCastCount->text(), "3");
    QVERIFY(ui.RTSEnabled_Check->isChecked());
    QVERIFY(ui.FullDuplex_Check->isChecked());
    QVERIFY(ui.ModemMode_Check->isChecked());
    QVERIFY(!ui.ParityEnable_Check->isChecked());
    QCOMPARE(ui.KV_BaudBox0->currentText(), "232");
    // Destination bytes are shown as two hex digits, while the key boxes above show decimal.
    const QStringList dest{"00", "11", "0A", "12", "34", "56"};
    const QList<QLineEdit*> destBoxes{ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                                      ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5};
    for (int i = 0; i < destBoxes.size(); ++i)
        QCOMPARE(destBoxes[i]->text(), dest[i]);
    QCOMPARE(ui.Delivery_Label->text(), "RF Delivery: Addressed");

    // The decoder reads the image and leaves the controls outside the parameters alone.
    QCOMPARE(window.image(), sampleImage());
    const auto after = formState(window);
    // These controls lie outside the parameters; their texts, states and lists must match the
    // snapshot taken before decoding.
    for (const char* name : {"Combo2", "Text1", "Text2", "Text3", "Text4", "Text6", "MAC_0",
                             "MAC_1", "MAC_2", "Settings_Port_Box2", "Settings_Baud_Box2"})
        QCOMPARE(after.value(name), before.value(name));

    // Decoding the same rate again selects nothing new, so the radio's time-out stays.
    QVERIFY(window.decodeImage());
    QCOMPARE(ui.InterfaceTimeout_Box->text(), "77");
    // The divisor list still shows the radio's byte after the second decode.
    QCOMPARE(ui.KV_BaudBox0->currentText(), "232");
}

void TestDecoder::baudDivisor_data()
{
    QTest::addColumn<int>("xtal");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("radioTimeout");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<bool>("unable");

    // The crystal for most rows. Every rate here equals xtal / (64 × (256 − divisor)): 14745600 /
    // (64 × 192) = 1200 for 64, and 14745600 / (64 × 156) = 1476.923 for 100.
    const int x = 14745600;
    // A radio time-out of 1 is below every rate's minimum: the field shows the minimum.
    QTest::newRow("64 is 1200") << x << 64 << 0 << "1200" << 1 << "34" << false;
    QTest::newRow("160 is 2400") << x << 160 << 1 << "2400" << 1 << "18" << false;
    QTest::newRow("208 is 4800") << x << 208 << 2 << "4800" << 1 << "9" << false;
    QTest::newRow("232 is 9600") << x << 232 << 3 << "9600" << 1 << "5" << false;
    QTest::newRow("240 is 14400") << x << 240 << 4 << "14400" << 1 << "4" << false;
    QTest::newRow("244 is 19200") << x << 244 << 5 << "19200" << 1 << "3" << false;
    QTest::newRow("248 is 28800") << x << 248 << 6 << "28800" << 1 << "2" << false;
    QTest::newRow("250 is 38400") << x << 250 << 7 << "38400" << 1 << "2" << false;
    QTest::newRow("252 is 57600") << x << 252 << 8 << "57600" << 1 << "2" << false;
    QTest::newRow("254 is 115200") << x << 254 << 9 << "115200" << 1 << "2" << false;
    // 1476.923 is not a listed rate, so an entry with a leading space is appended at index 10,
    // making 11 entries.
    QTest::newRow("100 adds 1476.923") << x << 100 << 10 << " 1476.923" << 1 << "28" << false;
    // No divisor gives these back: the message, and the time-out stays the radio's, low as
    // it is, since there is no minimum to raise it to.
    QTest::newRow("0 adds 900, unreachable") << x << 0 << 10 << " 900" << 1 << "1" << true;
    QTest::newRow("255 adds 230400, unreachable")
        << x << 255 << 10 << " 230400" << 1 << "1" << true;
    // A time-out at or above the rate's minimum is the radio's and stays.
    QTest::newRow("64 is 1200, the radio's 40 stays")
        << x << 64 << 0 << "1200" << 40 << "40" << false;
    QTest::newRow("64 is 1200, the radio's 34 stays")
        << x << 64 << 0 << "1200" << 34 << "34" << false;
    // 33 is one below 1200's minimum of 34, so it is raised; 34 itself stays.
    QTest::newRow("64 is 1200, the radio's 33 is raised")
        << x << 64 << 0 << "1200" << 33 << "34" << false;
    // 3 % off is measured on the radio's rate: 9888 still selects 9600.
    QTest::newRow("rate 3 % above 9600") << 15187968 << 232 << 3 << "9600" << 1 << "5" << false;
}

void TestDecoder::baudDivisor()
{
    QFETCH(int, xtal);
    QFETCH(int, divisor);
    QFETCH(int, index);
    QFETCH(QString, entry);
    QFETCH(int, radioTimeout);
    QFETCH(QString, timeout);
    QFETCH(bool, unable);

    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    // The crystal is set in the window state before decoding; the rows show that the rate chosen
    // depends on it.
    window.state().xtal = xtal;
    window.image() = sampleImage();
    // Only these two entries differ from the sample.
    window.image().set(BaudDivisor, static_cast<quint8>(divisor));
    window.image().set(InterfaceTimeout, static_cast<quint8>(radioTimeout));

    QVERIFY(window.decodeImage());
    QCOMPARE(ui.KV_Baud_Comb_Box->currentIndex(), index);
    QCOMPARE(ui.KV_Baud_Comb_Box->currentText(), entry);
    // The list has its extra eleventh entry only when the rate is not a listed one.
    QCOMPARE(ui.KV_Baud_Comb_Box->count(), index == 10 ? 11 : 10);
    QCOMPARE(ui.InterfaceTimeout_Box->text(), timeout);
    // The divisor list always shows the radio's byte, whether or not its rate is listed.
    QCOMPARE(ui.KV_BaudBox0->currentText(), QString::number(divisor));
    QCOMPARE(messages.texts(), unable ? QStringList{UnableBaud} : QStringList());
}

void TestDecoder::extraEntryIsReplacedNotAdded()
{
    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    // At this crystal 115200 is out of reach, so a stray run of the selection handling on
    // the last standard entry would show its message.
    window.state().xtal = 7372800;
    // Divisor 100 at this crystal gives 7372800 / (64 × 156) = 738.4615.
    window.image() = sampleImage();

    window.image().set(BaudDivisor, 100);
    QVERIFY(window.decodeImage());
    // Decoding twice with the same unlisted rate must replace entry 10, not add a twelfth.
    QVERIFY(window.decodeImage());
    QCOMPARE(ui.KV_Baud_Comb_Box->count(), 11);
    QCOMPARE(ui.KV_Baud_Comb_Box->itemText(10), " 738.4615");
    QCOMPARE(ui.KV_Baud_Comb_Box->currentIndex(), 10);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(ui.KV_BaudBox0->currentText(), "100");
    // The minimum for 738.4615 is 55, and the radio's 77 is above it.
    QCOMPARE(window.state().timeoutMinimum, 55);
    QCOMPARE(ui.InterfaceTimeout_Box->text(), "77"); // the radio's, above the minimum

    // Divisor 0 gives 7372800 / 16384 = 450, an unreachable rate, so entry 10 becomes " 450" and
    // the message is shown.
    window.image().set(BaudDivisor, 0);
    QVERIFY(window.decodeImage());
    QCOMPARE(ui.KV_Baud_Comb_Box->count(), 11);
    QCOMPARE(ui.KV_Baud_Comb_Box->itemText(10), " 450");
    QCOMPARE(messages.texts(), QStringList{UnableBaud});
    QCOMPARE(ui.KV_BaudBox0->currentText(), "0");

    // A listed rate again: the extra entry goes.
    window.image().set(BaudDivisor, 244);
    QVERIFY(window.decodeImage());
    // 7372800 / (64 × 12) = 9600, a listed rate, so the list is back to its 10 entries.
    QCOMPARE(ui.KV_Baud_Comb_Box->count(), 10);
    QCOMPARE(ui.KV_Baud_Comb_Box->currentText(), "9600");
    QCOMPARE(ui.KV_BaudBox0->currentText(), "244");
    QCOMPARE(window.state().timeoutMinimum, 5);
    QCOMPARE(ui.InterfaceTimeout_Box->text(), "77");
    // This is still the one message from divisor 0; selecting a listed rate adds none.
    QCOMPARE(messages.texts(), QStringList{UnableBaud});
}

void TestDecoder::optionBoxes_data()
{
    QTest::addColumn<int>("flagsA");
    QTest::addColumn<int>("flagsB");
    QTest::addColumn<int>("modem");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("zn");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QList<bool>>("encryptionChanges");

    // 0x40 in OptionsA, 0x06 in OptionsB and 227 in each mode byte tick all six boxes.
    QTest::newRow("all on") << 0x40 << 0x06 << 227 << 227 << 227 << true << QList<bool>{true};
    // Encryption is ticked first on every decode, then set from the radio.
    QTest::newRow("all off, only the option bits clear")
        << 0xBF << 0xF9 << 0xE2 << 0 << 255 << false << QList<bool>{true, false};
    // The previous row set every bit except 0x40 and 0x06, and still left the boxes clear. Here
    // 226, 228 and 0xE2 (226) show that only exactly 227 ticks a mode box.
    QTest::newRow("mode bytes near 227 are off")
        << 0x00 << 0x00 << 226 << 228 << 0xE2 << false << QList<bool>{true, false};
}

void TestDecoder::optionBoxes()
{
    QFETCH(int, flagsA);
    QFETCH(int, flagsB);
    QFETCH(int, modem);
    QFETCH(int, parity);
    QFETCH(int, zn);
    QFETCH(bool, on);
    QFETCH(QList<bool>, encryptionChanges);

    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    window.image() = sampleImage();
    window.image().set(OptionsA, static_cast<quint8>(flagsA));
    window.image().set(OptionsB, static_cast<quint8>(flagsB));
    window.image().set(ModemMode, static_cast<quint8>(modem));
    window.image().set(ParityEnable, static_cast<quint8>(parity));
    window.image().set(ZnMode, static_cast<quint8>(zn));
    // Records each toggled signal of the encryption box during the decode, so the sequence of
    // states it passed through can be compared.
    QSignalSpy toggles(ui.DES_Check, &QCheckBox::toggled);

    QVERIFY(window.decodeImage());
    QList<bool> seen;
    for (const auto& args : toggles)
        seen.append(args.at(0).toBool());
    // "all on" sees a single true because the box starts unticked and then stays ticked. The off
    // rows see it ticked, then cleared.
    QCOMPARE(seen, encryptionChanges);
    for (QCheckBox* box : {ui.DES_Check, ui.RTSEnabled_Check, ui.FullDuplex_Check,
                           ui.ModemMode_Check, ui.ParityEnable_Check, ui.ZNMode_Check})
        QVERIFY2(box->isChecked() == on, qPrintable(box->objectName()));
}

void TestDecoder::delivery_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("flagsA");
    QTest::addColumn<int>("flagsB");
    QTest::addColumn<QByteArray>("dest");
    QTest::addColumn<QString>("listText");
    QTest::addColumn<QString>("caption");

    // Three FF bytes, written later over the destination bytes from DestAddrStart + 3 onward.
    const QByteArray blank = QByteArray::fromHex("FFFFFF");
    // Role 1 selects Server and role 2 selects Client. For the server, flags A 0x02 reads
    // Broadcast; with it clear, OptionsB 0x10 and FF FF FE give Addressed, and neither gives Not
    // Configured. For the client, OptionsB 0x10 alone decides Addressed or Broadcast.
    QTest::newRow("server broadcasting") << 1 << 0x02 << 0x10 << blank << "Server"
                                         << "RF Delivery: Broadcast";
    QTest::newRow("server, destination FF FF FE")
        << 1 << 0x00 << 0x10 << QByteArray::fromHex("FFFFFE") << "Server"
        << "RF Delivery: Addressed";
    QTest::newRow("server, destination FF FF FF") << 1 << 0x00 << 0x00 << blank << "Server"
                                                  << "RF Delivery: Not Configured";
    QTest::newRow("client, addressed bit") << 2 << 0x02 << 0x10 << blank << "Client"
                                           << "RF Delivery: Addressed";
    QTest::newRow("client, broadcast bit") << 2 << 0x02 << 0x00 << blank << "Client"
                                           << "RF Delivery: Broadcast";
}

void TestDecoder::delivery()
{
    QFETCH(int, role);
    QFETCH(int, flagsA);
    QFETCH(int, flagsB);
    QFETCH(QByteArray, dest);
    QFETCH(QString, listText);
    QFETCH(QString, caption);

    MessageRecorder messages;
    MainWindow window;
    window.image() = sampleImage();
    window.image().set(Role, static_cast<quint8>(role));
    window.image().set(OptionsA, static_cast<quint8>(flagsA));
    window.image().set(OptionsB, static_cast<quint8>(flagsB));
    window.image().setBytes(DestAddrStart + 3, dest);

    QVERIFY(window.decodeImage());
    QCOMPARE(window.ui().CS_Box2->currentText(), listText);
    QCOMPARE(window.ui().Delivery_Label->text(), caption);
}

void TestDecoder::noRoleKeepsDeliveryCaption()
{
    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    QCOMPARE(ui.Delivery_Label->text(), "RF Delivery: ");

    window.image() = sampleImage();
    // Role 0 clears the list selection without failing and leaves the caption alone.
    window.image().set(Role, 0);
    QVERIFY(window.decodeImage());
    QCOMPARE(ui.CS_Box2->currentIndex(), -1);
    QCOMPARE(ui.Delivery_Label->text(), "RF Delivery: ");

    window.image().set(Role, 2);
    QVERIFY(window.decodeImage());
    QCOMPARE(ui.Delivery_Label->text(), "RF Delivery: Addressed");
    // After role 2 set "Addressed", role 0 again clears the selection but keeps that caption.
    window.image().set(Role, 0);
    QVERIFY(window.decodeImage());
    QCOMPARE(ui.CS_Box2->currentIndex(), -1);
    QCOMPARE(ui.Delivery_Label->text(), "RF Delivery: Addressed");
    QCOMPARE(messages.texts(), QStringList());
}

void TestDecoder::failedStepLeavesItAndLaterStepsAlone_data()
{
    QTest::addColumn<int>("address"); // entry made invalid
    QTest::addColumn<int>("value");   // its value, or -1 for unset
    QTest::addColumn<QStringList>("changed");

    // The expected lists give the decode order: role, encryption tick, firmware caption, then MAC
    // caption and interface time-out, then the rate with the channel, key and other fields. An
    // unset entry stops the decode just before the control it feeds.
    const QStringList upToFirmware{"CS_Box2", "DES_Check", "Firmware_Label"};
    const QStringList upToRate = upToFirmware + QStringList{"InterfaceTimeout_Box", "MAC_Label"};
    const QStringList upToDivisor = upToRate + QStringList{"BCastCount",
                                                           "DES_0",
                                                           "DES_1",
                                                           "DES_2",
                                                           "DES_3",
                                                           "DES_4",
                                                           "DES_5",
                                                           "DES_6",
                                                           "FullDuplex_Check",
                                                           "KV_BaudBox0",
                                                           "KV_Baud_Comb_Box",
                                                           "ModemMode_Check",
                                                           "RFChan1",
                                                           "RTSEnabled_Check",
                                                           "TXRetries",
                                                           "Text5",
                                                           "sys1"};
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };

    // Roles 3 and 255 fail before any control changes, as an unset role does.
    QTest::newRow("role 3 changes nothing") << int(Role) << 3 << QStringList();
    QTest::newRow("role 255 changes nothing") << int(Role) << 255 << QStringList();
    QTest::newRow("unset role changes nothing") << int(Role) << -1 << QStringList();
    QTest::newRow("unset flags A stops after the role")
        << int(OptionsA) << -1 << QStringList{"CS_Box2"};
    QTest::newRow("unset firmware byte stops before the caption")
        << FirmwareStart + 7 << -1 << sorted({"CS_Box2", "DES_Check"});
    QTest::newRow("unset MAC byte stops before the MAC caption")
        << MacStart + 2 << -1 << sorted(upToFirmware);
    QTest::newRow("unset divisor stops before the rate")
        << int(BaudDivisor) << -1 << sorted(upToRate);
    QTest::newRow("unset destination byte stops before the address")
        << DestAddrStart + 1 << -1 << sorted(upToDivisor);
}

void TestDecoder::failedStepLeavesItAndLaterStepsAlone()
{
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QStringList, changed);

    MessageRecorder messages;
    MainWindow window;
    ParameterImage image = sampleImage();
    // A value of 0 or more overwrites the entry. For -1, a new image is built with every address
    // but this one copied, so that entry stays unset.
    if (value >= 0) {
        image.set(address, static_cast<quint8>(value));
    } else {
        ParameterImage partial;
        for (int a = 0; a < ParameterImage::Size; ++a) {
            if (a != address)
                partial.set(a, image.value(a));
        }
        image = partial;
    }
    window.image() = image;
    const auto before = formState(window);

    // A failed decode returns false and shows exactly one message box, with this text and title
    // and only an Ok button.
    QVERIFY(!window.decodeImage());
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().at(0).text, InvalidValues);
    QCOMPARE(messages.shown().at(0).title, "QDM Data Utility");
    QCOMPARE(messages.shown().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Only the controls of steps before the failure may differ from the snapshot.
    QCOMPARE(changedControls(before, formState(window)), changed);
    // A failed decode leaves the image unchanged.
    QCOMPARE(window.image(), image);
}

void TestDecoder::unsetCopiedEntriesShowEmpty()
{
    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    // These entries stay unset and every other entry is copied from the sample: three of the key
    // bytes, plus the channel, system id, retries, broadcast count and interface time-out.
    const QList<int> copied{RfChannel, SystemId,     TxRetries,    BroadcastAttempts,
                            KeyStart,  KeyStart + 3, KeyStart + 6, InterfaceTimeout};
    const ParameterImage full = sampleImage();
    ParameterImage image;
    for (int a = 0; a < ParameterImage::Size; ++a) {
        if (!copied.contains(a))
            image.set(a, full.value(a));
    }
    window.image() = image;
    // Fields that held something before must end up empty, not keep it.
    for (QLineEdit* box :
         {ui.RFChan1, ui.sys1, ui.TXRetries, ui.BCastCount, ui.DES_0, ui.DES_3, ui.DES_6})
        box->setText(QStringLiteral("9"));

    // Unset entries are not a failure: the decode succeeds and shows no message.
    QVERIFY(window.decodeImage());
    QCOMPARE(messages.texts(), QStringList());
    for (QLineEdit* box :
         {ui.RFChan1, ui.sys1, ui.TXRetries, ui.BCastCount, ui.DES_0, ui.DES_3, ui.DES_6})
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    // KeyStart + 1 was copied, so DES_1 still gets the sample's 52.
    QCOMPARE(ui.DES_1->text(), "52");
    // The rate selection still put its minimum over the empty time-out.
    QCOMPARE(ui.InterfaceTimeout_Box->text(), "5");
}

void TestDecoder::valueLongerThanItsBox_data()
{
    QTest::addColumn<int>("channel");

    // The channel box takes two digits from the keyboard; the radio may hold any byte.
    QTest::newRow("channel 100") << 100;
    QTest::newRow("channel 243") << 243;
    QTest::newRow("channel 255") << 255;
}

// A radio value with more digits than its box lets the user type is shown whole, and a write
// of the form gives the radio that same byte back, not its first digits.
void TestDecoder::valueLongerThanItsBox()
{
    QFETCH(int, channel);
    MessageRecorder messages;
    MainWindow window;
    auto& ui = window.ui();
    ParameterImage image = sampleImage();
    image.set(RfChannel, static_cast<quint8>(channel));
    window.image() = image;

    QVERIFY(window.decodeImage());
    QCOMPARE(ui.RFChan1->text(), QString::number(channel));
    ParameterImage written = image;
    // FormReader reads the form back and ImageEncoder writes it over a copy of the image. nullopt
    // means no error, and the channel byte must come back whole.
    QCOMPARE(ImageEncoder::encode(FormReader::read(ui, window.state().multiBuild), written),
             std::nullopt);
    QCOMPARE(written.value(RfChannel), channel);

    // The keyboard still gets two digits only.
    window.show();
    // The window must be exposed before key clicks can reach the focused box.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui.RFChan1->setFocus(Qt::OtherFocusReason);
    ui.RFChan1->selectAll();
    // Typing "345" stops at two characters, showing the box's length of 2 still applies to the
    // keyboard.
    QTest::keyClicks(ui.RFChan1, QStringLiteral("345"));
    QCOMPARE(ui.RFChan1->text(), QStringLiteral("34"));

    // A channel that fits gives the box its own length back.
    image.set(RfChannel, 20);
    window.image() = image;
    QVERIFY(window.decodeImage());
    QCOMPARE(ui.RFChan1->text(), QStringLiteral("20"));
    // After decoding a two-digit value, the box's maximum length is 2 again.
    QCOMPARE(ui.RFChan1->maxLength(), 2);
    QCOMPARE(messages.texts(), QStringList());
}

// QTEST_MAIN creates a QApplication, which the windows built in these tests need.
QTEST_MAIN(TestDecoder)
#include "test_decoder.moc"
