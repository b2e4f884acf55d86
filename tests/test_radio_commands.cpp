#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

#include "core/files/ee_format.h"
#include "core/image/image_layout.h"
#include "core/protocol/radio_protocol.h"
#include "core/rules/rate_math.h"
#include "gui/commands/radio_commands.h"
#include "gui/form/pending_changes.h"
#include "gui/window/main_window.h"
#include "support/control_edit.h"
#include "support/form_addresses.h"
#include "support/message_recorder.h"
#include "support/radio_sim_fixture.h"
#include "support/sample_image.h"

namespace L = ImageLayout;

namespace {

// The sample radio's image holds 9600 bit/s; the PC stands at 57600, so the simulated radio is
// given the PC's rate.
const QStringList AtPcRate{QStringLiteral("--rate"), QStringLiteral("57600")};

const QString App = QStringLiteral("qdm-radio-commands-test");

const QString ReadOk = QStringLiteral("Read successful.");
const QString ReadFailed = QStringLiteral("Unable to read QDM.  Please cycle power and try again.");
const QString NoImage =
    QStringLiteral("You must fill in all of the values before programming the radio.");
const QString Confirm = QStringLiteral("Press OK to save these changes to the QDM.");
const QString Unaddressed =
    QStringLiteral("This radio is not addressed to any other radio. \r\n"
                   "Press OK to continue and save these changes to the QDM.");
const QString Corrupted =
    QStringLiteral("EEPROM corrupted! Contact technical support for assistance.");
const QString Updated = QStringLiteral("EEPROM successfully updated.  Power must be cycled on "
                                       "the QDM before changes will take effect.");

QByteArray radioBytes()
{
    return sampleImage().bytes(0, ParameterImage::Size).value_or(QByteArray());
}

// A window whose COM1 is the simulator (when one is given), activated so that the PC settings
// are applied and the exchange time-out is 3000 ms.
std::unique_ptr<MainWindow> openWindow(const RadioSimFixture* sim = nullptr)
{
    if (sim)
        sim->pointSettingsAt(App, 1);
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    return window;
}

QList<QByteArray> sentCommands(const QSignalSpy& spy)
{
    QList<QByteArray> commands;
    for (const QList<QVariant>& call : spy)
        commands.append(call.at(0).toByteArray());
    return commands;
}

bool anyWrite(const QList<QByteArray>& commands)
{
    return std::any_of(commands.begin(), commands.end(), [](const QByteArray& c) {
        return c.size() > 1 && c.at(1) == RadioProtocol::WriteBlockOp;
    });
}

} // namespace

// Read Radio and Write Radio in the window, against a simulated radio on a pseudo-terminal:
// what the user is asked and told, what reaches the radio, and what the window shows while
// a command runs.
class TestRadioCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void readShowsTheRadio();
    void readWithoutRadio();
    void failedReadDetailsTheWire_data();
    void failedReadDetailsTheWire();
    void silentRadioOnWrite();
    void writeBeforeAnyImageRefuses();
    void confirmation_data();
    void confirmation();
    void writeKeepsTheRadiosOwnBytes_data();
    void writeKeepsTheRadiosOwnBytes();
    void corruptedReadBack();
    void fieldOutOfRangeRefuses_data();
    void fieldOutOfRangeRefuses();
    void progressAndLockWhileRunning();
    void confirmationListsTheChanges_data();
    void confirmationListsTheChanges();
    void writeKeepsABackup();
    void writeKeepsBackupsPrivate();
    void readAndWriteSetTheMarksReference();
    void unwritableBackupStopsTheWrite();

private:
    [[nodiscard]] QString dataHome() const;

    QTemporaryDir m_dir;
};

void TestRadioCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // Write Radio keeps the radio's image under XDG_DATA_HOME: here, never in the home.
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    // The usual umask, which lets everyone read what the program creates unless it says
    // otherwise.
    ::umask(022);
}

QString TestRadioCommands::dataHome() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

void TestRadioCommands::init()
{
    QDir(dataHome()).removeRecursively();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
    store.clear();
    store.sync();
}

void TestRadioCommands::readShowsTheRadio()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    MessageRecorder messages;

    ui.Button_Read->click();

    QCOMPARE(messages.texts(), QStringList{ReadOk});
    QVERIFY(window->image() == sampleImage());
    QCOMPARE(ui.RFChan1->text(), "20");
    QCOMPARE(ui.sys1->text(), "200");
    QCOMPARE(ui.TXRetries->text(), "5");
    QCOMPARE(ui.CS_Box2->currentText(), "Server");
    QCOMPARE(ui.Box_DestAddr_2->text(), "0A");
    QCOMPARE(ui.DES_6->text(), "222");
    QCOMPARE(ui.KV_Baud_Comb_Box->currentText(), "9600");
    QCOMPARE(ui.KV_BaudBox0->currentText(), "232");
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
}

void TestRadioCommands::readWithoutRadio()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--no-answer", "all"}, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    MessageRecorder messages;

    ui.Button_Read->click();

    QCOMPARE(messages.texts(), QStringList{ReadFailed});
    QCOMPARE(ui.RFChan1->text(), QString()); // the form is left as it was
    QVERIFY(!window->image().isSet(0));
    // The port is not kept from other programs, and the window is usable at once.
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
    QVERIFY(ui.Button_Read->isEnabled());
    QVERIFY(ui.Button_Write->isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestRadioCommands::failedReadDetailsTheWire_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("details"); // parts the message's details hold
    QTest::addColumn<bool>("hint"); // the hint at the rate and Locate Radio, in the details
                                    // and in the box itself

    const QString silentEnter = "Sent 41 54 2B 2B 2B 0D (enter configuration mode) at "
                                "57600,N,8,1; nothing came back in 3000 ms.";
    QTest::newRow("no radio answers")
        << QStringList{"--no-answer", "all"} << QStringList{silentEnter} << true;
    QTest::newRow("the radio runs at its own 9600")
        << QStringList{} << QStringList{silentEnter} << true;
    QTest::newRow("a carriage return after block 2")
        << AtPcRate + QStringList{"--trailing-cr", "read:1"}
        << QStringList{"Sent CC C0 40 40 (read block 2 of 4) at 57600,N,8,1; in 3000 ms came "
                       "back CC 40 40 ",
                       " 0D (68 bytes); expected CC 40 40 and 64 more bytes (67 bytes)."}
        << false;
}

void TestRadioCommands::failedReadDetailsTheWire()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, details);
    QFETCH(bool, hint);

    RadioSimFixture sim;
    QVERIFY2(sim.start(options, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    MessageRecorder messages;

    window->ui().Button_Read->click();

    QCOMPARE(messages.texts(), QStringList{ReadFailed});
    const QString shown = messages.shown().constFirst().details;
    for (const QString& part : details)
        QVERIFY2(shown.contains(part), qPrintable(shown));
    QCOMPARE(shown.contains("Locate Radio"), hint);
    const QString informative = messages.shown().constFirst().informative;
    QCOMPARE(informative.contains("Locate Radio"), hint);
    QCOMPARE(informative.contains("baud rate"), hint);
}

// A radio that stays silent through Write Radio: nothing is asked or written, and the box
// names the likely cause rather than only asking for a power cycle.
void TestRadioCommands::silentRadioOnWrite()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--no-answer", "all"}, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    window->image() = sampleImage();
    QVERIFY(window->decodeImage());
    MessageRecorder messages;

    window->ui().Button_Write->click();

    QCOMPARE(messages.texts(),
             QStringList{"Unable to write QDM.  Please cycle power and try again."});
    const MessageRecorder::Shown& shown = messages.shown().constFirst();
    QVERIFY2(shown.informative.contains("Locate Radio"), qPrintable(shown.informative));
    QVERIFY2(shown.details.contains("nothing came back"), qPrintable(shown.details));
    QCOMPARE(sim.eeprom(), radioBytes());
}

void TestRadioCommands::writeBeforeAnyImageRefuses()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    MessageRecorder messages;
    QSignalSpy sent(&window->exchange(), &CommandExchange::commandSent);

    window->ui().Button_Write->click();

    QCOMPARE(messages.texts(), QStringList{NoImage});
    QCOMPARE(messages.shown().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(sent.count(), 0);
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
    QCOMPARE(sim.eeprom(), radioBytes());
}

void TestRadioCommands::confirmation_data()
{
    QTest::addColumn<bool>("multiBuild");
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("dest");
    QTest::addColumn<QString>("question");

    const QStringList blank{"00", "11", "22", "FF", "FF", "FF"};
    QTest::newRow("point-to-point server, blank destination") << false << 0 << blank << Unaddressed;
    QTest::newRow("boxes 0 to 2 play no part")
        << false << 0 << QStringList{"FF", "FF", "FF", "FF", "FF", "FF"} << Unaddressed;
    QTest::newRow("point-to-multipoint server") << true << 0 << blank << Confirm;
    QTest::newRow("point-to-point client") << false << 1 << blank << Confirm;
    QTest::newRow("no role selected") << false << -1 << blank << Confirm;
    QTest::newRow("box 5 FE") << false << 0 << QStringList{"00", "11", "22", "FF", "FF", "FE"}
                              << Confirm;
    QTest::newRow("small letters ff")
        << false << 0 << QStringList{"00", "11", "22", "ff", "FF", "FF"} << Confirm;
}

void TestRadioCommands::confirmation()
{
    QFETCH(bool, multiBuild);
    QFETCH(int, role);
    QFETCH(QStringList, dest);
    QFETCH(QString, question);

    // The question comes once the radio's own image has been read again. Cancel on either
    // question: nothing is written, configuration mode is left, and nothing changes.
    const QByteArray radio = radioBytes();
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radio), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    {
        MessageRecorder read;
        ui.Button_Read->click();
    }
    window->state().multiBuild = multiBuild;
    ui.CS_Box2->setCurrentIndex(role);
    const QList<QLineEdit*> boxes{ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                                  ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(dest.at(i));
    ui.RFChan1->setText("33");
    ui.MAC_2->show();
    ui.MAC_2->setText("C4");
    window->image().set(L::RfChannel, 21); // what the image held, whatever the radio holds
    const ParameterImage before = window->image();
    MessageRecorder messages;
    messages.answerNext(QMessageBox::Cancel);
    QSignalSpy sent(&window->exchange(), &CommandExchange::commandSent);

    ui.Button_Write->click();

    QCOMPARE(messages.texts(), QStringList{question});
    QCOMPARE(messages.shown().at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
    const QList<QByteArray> commands = sentCommands(sent);
    QVERIFY(!anyWrite(commands));
    QVERIFY(!commands.isEmpty());
    QCOMPARE(commands.last(), RadioProtocol::leaveConfiguration().bytes);
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
    QCOMPARE(sim.eeprom(), radio);
    QVERIFY(window->image() == before);
    QCOMPARE(ui.RFChan1->text(), "33");
    QVERIFY(!ui.MAC_2->isHidden());
    QCOMPARE(ui.MAC_2->text(), "C4");
}

void TestRadioCommands::writeKeepsTheRadiosOwnBytes_data()
{
    QTest::addColumn<QString>("before"); // what filled the image before the write

    QTest::newRow("after Read Radio") << "read";
    QTest::newRow("after Show Defaults") << "defaults";
    QTest::newRow("after a file was loaded") << "loaded";
}

void TestRadioCommands::writeKeepsTheRadiosOwnBytes()
{
    QFETCH(QString, before);

    const QByteArray radio = radioBytes();
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radio), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    MessageRecorder messages;
    ui.Button_Read->click();
    QCOMPARE(messages.texts(), QStringList{ReadOk});
    messages.clear();

    if (before == QLatin1String("defaults")) {
        ui.Command2->click();
        QVERIFY(window->image().value(0) == 255);
    } else if (before == QLatin1String("loaded")) {
        ParameterImage loaded;
        for (int a = 0; a < ParameterImage::Size; ++a)
            loaded.set(a, static_cast<quint8>(255 - a));
        window->image() = loaded;
    }

    ui.RFChan1->setText("33");
    ui.TXRetries->setText("7");
    ui.DES_0->setText("99");
    ui.Box_DestAddr_0->setText("AB");
    ui.CS_Box2->setCurrentIndex(1);
    ui.MAC_2->show();
    ui.MAC_2->setText("C4");

    ui.Button_Write->click();

    QCOMPARE(messages.texts(), (QStringList{Confirm, Updated}));
    const QByteArray eeprom = sim.eeprom();
    QCOMPARE(eeprom.size(), ParameterImage::Size);
    QCOMPARE(quint8(eeprom.at(L::RfChannel)), 33);
    QCOMPARE(quint8(eeprom.at(L::TxRetries)), 7);
    QCOMPARE(quint8(eeprom.at(L::KeyStart)), 99);
    QCOMPARE(quint8(eeprom.at(L::DestAddrStart)), 0xAB);
    QCOMPARE(quint8(eeprom.at(L::Role)), 2);
    QCOMPARE(quint8(eeprom.at(L::NodeNumber)), 0xC4);
    QCOMPARE(quint8(eeprom.at(L::Reserved)), 0);
    const QSet<int> owned = formAddresses(true);
    for (int a = 0; a < ParameterImage::Size; ++a) {
        if (!owned.contains(a))
            QVERIFY2(eeprom.at(a) == radio.at(a), qPrintable(QStringLiteral("address %1").arg(a)));
    }
    // The other bits of the option bytes are the radio's (sample: 69 = 0x41, 86 = 0x06).
    QCOMPARE(quint8(eeprom.at(L::OptionsA)) & 0xBD, 0x01);
    QCOMPARE(quint8(eeprom.at(L::OptionsB)) & 0xE9, 0x00);
    // The image holds what was written; the MAC box was taken and put away.
    QCOMPARE(window->image().bytes(0, ParameterImage::Size), eeprom);
    QVERIFY(ui.MAC_2->isHidden());
    QCOMPARE(ui.MAC_2->text(), QString());
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
}

void TestRadioCommands::corruptedReadBack()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate + QStringList{"--corrupt-readback", "100"}, radioBytes()),
             qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    MessageRecorder messages;
    window->ui().Button_Read->click();
    messages.clear();
    QSignalSpy sent(&window->exchange(), &CommandExchange::commandSent);

    window->ui().Button_Write->click();

    QCOMPARE(messages.texts(), (QStringList{Confirm, Corrupted}));
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last().at(0).toByteArray(), RadioProtocol::leaveConfiguration().bytes);
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
}

void TestRadioCommands::fieldOutOfRangeRefuses_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("znMode");
    QTest::addColumn<QString>("message");

    const QString channel =
        QStringLiteral("Channel Number has a minimum value of 16 and a maximum value of 47.");
    const QString dest =
        QStringLiteral("Destination Address sections must be set between 0 and FF.");
    const QString key = QStringLiteral("DES sections have a maximum value of 255.");
    const QString mac = QStringLiteral("MAC sections must be set between 0 and FF.");

    QTest::newRow("channel 5") << "RFChan1"
                               << "5" << false << channel;
    QTest::newRow("channel 48") << "RFChan1"
                                << "48" << false << channel;
    QTest::newRow("transmit retries 256")
        << "TXRetries"
        << "256" << false << "Transmit Retries has a maximum value of 255.";
    QTest::newRow("empty transmit retries")
        << "TXRetries"
        << "" << false << "Transmit Retries has a maximum value of 255.";
    QTest::newRow("broadcast attempts 300")
        << "BCastCount"
        << "300" << false << "Broadcast Attempts has a maximum value of 255.";
    QTest::newRow("system identification 999")
        << "sys1"
        << "999" << false << "System Identification has a maximum value of 255.";
    QTest::newRow("node number 0 in ZN mode")
        << "Text5"
        << "0" << true << "Node Number should be between 1 and 255.";
    // The radio's 9600 baud sets the minimum to 5 as the read decodes it.
    QTest::newRow("time-out below the minimum")
        << "InterfaceTimeout_Box"
        << "4" << false << "Interface Timeout must be set between 5 and 255.";
    QTest::newRow("key byte above 255") << "DES_3"
                                        << "256" << false << key;
    QTest::newRow("destination box not hexadecimal") << "Box_DestAddr_2"
                                                     << "G1" << false << dest;
    QTest::newRow("shown MAC box not hexadecimal") << "MAC_1"
                                                   << "ZZ" << false << mac;
}

// A value that escaped its box's check on leaving (here set by the program) is refused
// before anything is written, with the box's own message, and configuration mode is left.
void TestRadioCommands::fieldOutOfRangeRefuses()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, znMode);
    QFETCH(QString, message);

    const QByteArray radio = radioBytes();
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radio), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    MessageRecorder messages;
    ui.Button_Read->click();
    messages.clear();

    // An image that is not the radio's, so that the re-read shows, and a good edit beside the
    // bad one, so that a half-done encode would show.
    window->image().fill(255);
    ui.RFChan1->setText("33");
    ui.ZNMode_Check->setChecked(znMode);
    auto* field = window->findChild<QLineEdit*>(box);
    QVERIFY(field);
    field->show();
    field->setText(text);
    QSignalSpy sent(&window->exchange(), &CommandExchange::commandSent);

    ui.Button_Write->click();

    // A write that cannot be made is not asked about.
    QCOMPARE(messages.texts(), QStringList{message});
    const QList<QByteArray> commands = sentCommands(sent);
    QVERIFY(!anyWrite(commands));
    QVERIFY(!commands.isEmpty());
    QCOMPARE(commands.last(), RadioProtocol::leaveConfiguration().bytes);
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
    QCOMPARE(sim.eeprom(), radio);
    QVERIFY(window->image() == sampleImage()); // as read, untouched by the refused encode
    QCOMPARE(field->text(), text);
}

void TestRadioCommands::progressAndLockWhileRunning()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    {
        MessageRecorder messages;
        ui.Button_Read->click();
    }
    auto* status = window->findChild<QLabel*>(QStringLiteral("RadioStatus"));
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("RadioProgress"));
    auto* commands = window->findChild<RadioCommands*>();
    QVERIFY(status && bar && commands);

    struct Seen
    {
        QString status;
        int value;
        bool busyCursor;
        bool commandsEnabled;
    };
    QList<Seen> seen;
    connect(&window->transfer(), &ImageTransfer::progress, this, [&] {
        seen.append({status->text(), bar->value(), QApplication::overrideCursor() != nullptr,
                     ui.Button_Read->isEnabled() || ui.Button_Write->isEnabled() ||
                         ui.Command4_1->isEnabled() || ui.Command3_1->isEnabled() ||
                         ui.Command2->isEnabled()});
        // A second command started meanwhile is refused without a word.
        if (seen.size() == 2)
            commands->readRadio();
    });
    // Which boxes come up with the busy cursor still over them.
    QStringList boxes;
    QList<bool> busyUnderBox;
    const auto previous = Messages::setPresenter([&](QMessageBox& box) {
        boxes.append(box.text());
        busyUnderBox.append(QApplication::overrideCursor() != nullptr);
        return QMessageBox::Ok;
    });

    ui.Button_Write->click();
    Messages::setPresenter(previous);

    QCOMPARE(boxes, (QStringList{Confirm, Updated}));
    QCOMPARE(busyUnderBox, (QList<bool>{false, false}));

    QStringList statuses{"Entering configuration mode..."};
    for (const char* pass : {"read", "written", "verified"}) {
        for (int k = 1; k <= 4; ++k)
            statuses.append(QStringLiteral("Block %1 of 4 %2").arg(k).arg(QLatin1String(pass)));
    }
    statuses.append("Leaving configuration mode...");
    QStringList shownStatuses;
    for (int i = 0; i < seen.size(); ++i) {
        shownStatuses.append(seen[i].status);
        QCOMPARE(seen[i].value, i + 1);
        QVERIFY(seen[i].busyCursor);
        QVERIFY(!seen[i].commandsEnabled);
    }
    QCOMPARE(shownStatuses, statuses);
    QCOMPARE(bar->maximum(), statuses.size());

    // Over: the window is as before the command.
    QVERIFY(status->isHidden());
    QVERIFY(bar->isHidden());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(ui.Button_Read->isEnabled());
    QVERIFY(ui.Button_Write->isEnabled());
    QVERIFY(ui.Command2->isEnabled());
    QVERIFY(!window->commandLock().isHeld());
}

namespace {

// The sample radio as a write would leave it when nothing is edited: the bit time of its rate,
// the reserved byte 0 and the time-out the window chooses for its rate.
ParameterImage settledImage()
{
    ParameterImage image = sampleImage();
    image.set(L::BitTime, 57);
    image.set(L::Reserved, 0);
    image.set(
        L::InterfaceTimeout,
        static_cast<quint8>(RateMath::chooseRate(RateMath::DefaultXtal, "9600").minimumTimeout));
    return image;
}

QByteArray bytesOf(const ParameterImage& image)
{
    return image.bytes(0, ParameterImage::Size).value_or(QByteArray());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestRadioCommands::confirmationListsTheChanges_data()
{
    QTest::addColumn<QList<int>>("radioAddresses"); // what the radio changed since it was read
    QTest::addColumn<QList<int>>("radioValues");
    QTest::addColumn<QStringList>("edits"); // box=text
    QTest::addColumn<QStringList>("details");

    const QString nothing =
        QStringLiteral("Nothing changes: the radio already holds these values.");
    QTest::newRow("nothing edited")
        << QList<int>{} << QList<int>{} << QStringList{} << QStringList{nothing};
    QTest::newRow("one field") << QList<int>{} << QList<int>{} << QStringList{"RFChan1=33"}
                               << QStringList{"Channel Number: 20 \u2192 33"};
    QTest::newRow("edited back") << QList<int>{} << QList<int>{}
                                 << QStringList{"RFChan1=33", "RFChan1=20"} << QStringList{nothing};
    QTest::newRow("several, in the window's order")
        << QList<int>{} << QList<int>{} << QStringList{"DES_0=99", "sys1=42", "RFChan1=33"}
        << QStringList{"Channel Number: 20 \u2192 33", "System Identification: 200 \u2192 42",
                       "Data Encryption Key: 18 52 86 120 154 188 222 \u2192 "
                       "99 52 86 120 154 188 222"};
    QTest::newRow("address box, check box and list")
        << QList<int>{} << QList<int>{}
        << QStringList{"Box_DestAddr_5=FE", "ModemMode_Check=off", "CS_Box2=1"}
        << QStringList{"Destination Address(hex): 00 11 0A 12 34 56 \u2192 00 11 0A 12 34 FE",
                       "Client/Server: Server \u2192 Client", "Modem Mode: on \u2192 off"};
    QTest::newRow("MAC entry box")
        << QList<int>{} << QList<int>{} << QStringList{"MAC_2=07"}
        << QStringList{"Node Number: 255 \u2192 7",
                       "MAC Address: 00 11 22 33 0A FF \u2192 00 11 22 33 0A 07"};
    // The form still shows what was read; the write puts it back, and says so.
    QTest::newRow("the radio changed since it was read")
        << QList<int>{L::SystemId} << QList<int>{99} << QStringList{"RFChan1=33"}
        << QStringList{"Channel Number: 20 \u2192 33", "System Identification: 99 \u2192 200"};
    QTest::newRow("the radio changed to what the form shows")
        << QList<int>{L::SystemId} << QList<int>{42} << QStringList{"sys1=42"}
        << QStringList{nothing};
    QTest::newRow("the radio changed a byte the form does not show")
        << QList<int>{L::Reserved} << QList<int>{5} << QStringList{}
        << QStringList{"Address 67: 05 \u2192 00"};
}

// The confirmation's details: one line per parameter the write will change, from the radio's
// image as just read again to what the form lays over it.
void TestRadioCommands::confirmationListsTheChanges()
{
    QFETCH(QList<int>, radioAddresses);
    QFETCH(QList<int>, radioValues);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, details);

    ParameterImage radio = settledImage();
    for (int i = 0; i < radioAddresses.size(); ++i)
        radio.set(radioAddresses.at(i), static_cast<quint8>(radioValues.at(i)));
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, bytesOf(radio)), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    // The radio as it was read earlier; point-to-point, so the server's delivery stays.
    window->state().multiBuild = false;
    window->image() = settledImage();
    QVERIFY(window->decodeImage());
    for (const QString& edit : edits) {
        const QString name = edit.section(QLatin1Char('='), 0, 0);
        const QString value = edit.section(QLatin1Char('='), 1);
        QWidget* widget = window->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        setControl(widget, value);
    }
    MessageRecorder messages;
    messages.answerNext(QMessageBox::Cancel);

    ui.Button_Write->click();

    QCOMPARE(messages.texts(), QStringList{Confirm});
    QCOMPARE(messages.shown().at(0).details.split(QLatin1Char('\n')), details);
    QCOMPARE(sim.eeprom(), bytesOf(radio));
}

// Before the first block is written, the radio's image as read again goes into the backup
// folder; the outcome's details name the file.
void TestRadioCommands::writeKeepsABackup()
{
    ParameterImage radio = sampleImage();
    radio.set(L::SystemId, 99); // changed since the read: the backup holds it
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, bytesOf(radio)), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    window->image() = sampleImage();
    QVERIFY(window->decodeImage());
    ui.RFChan1->setText("33");
    MessageRecorder messages;

    ui.Button_Write->click();

    QCOMPARE(messages.texts(), (QStringList{Confirm, Updated}));
    const QDir folder(dataHome() + QStringLiteral("/QDM/backups/001122330AFF"));
    const QStringList files = folder.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.ee$"))
                 .match(files.first())
                 .hasMatch(),
             qPrintable(files.first()));
    const QString path = folder.filePath(files.first());
    QCOMPARE(fileBytes(path), EeFormat::serialise(radio).value());
    // Named in the box itself, not only behind its details.
    QVERIFY2(messages.shown().at(1).informative.contains(QDir::toNativeSeparators(path)),
             qPrintable(messages.shown().at(1).informative));
    QCOMPARE(quint8(sim.eeprom().at(L::RfChannel)), 33);
}

// Every backup holds the radio's encryption key. Under a umask of 022 a backups folder that
// others could open, left by an earlier version, is closed to them at the next Write Radio,
// whose details say so; the backup and its folder are the user's alone. The next write has
// nothing more to say about it.
void TestRadioCommands::writeKeepsBackupsPrivate()
{
    const QString home = m_dir.filePath(QStringLiteral("private"));
    const QString root = home + QStringLiteral("/QDM/backups");
    const QString folder = root + QStringLiteral("/001122330AFF");
    QVERIFY(QDir().mkpath(root) && ::chmod(QFile::encodeName(root).constData(), 0755) == 0);
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    const auto restore =
        qScopeGuard([this] { qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit()); });
    const auto modeOf = [](const QString& path) {
        struct stat status
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0
                   ? int(status.st_mode & 07777)
                   : -1;
    };
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    window->image() = sampleImage();
    QVERIFY(window->decodeImage());
    MessageRecorder messages;

    const QString told =
        QStringLiteral("could open the backup folder %1;").arg(QDir::toNativeSeparators(root));
    for (const bool firstWrite : {true, false}) {
        messages.clear();
        window->ui().RFChan1->setText(firstWrite ? QStringLiteral("33") : QStringLiteral("34"));
        window->ui().Button_Write->click();
        QCOMPARE(messages.texts(), (QStringList{Confirm, Updated}));
        const QString details = messages.shown().at(1).details;
        QVERIFY2(details.count(told) == (firstWrite ? 1 : 0), qPrintable(details));
    }
    QCOMPARE(modeOf(root), 0700);
    QCOMPARE(modeOf(folder), 0700);
    const QStringList kept = QDir(folder).entryList(QDir::Files);
    QVERIFY2(kept.size() == 2, qPrintable(kept.join(QLatin1Char(' '))));
    for (const QString& name : kept)
        QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600);
}

// After Read Radio an edited field is marked with the radio's value; editing it back, or a
// successful Write Radio, clears the mark. A cancelled write leaves the marks as they were.
void TestRadioCommands::readAndWriteSetTheMarksReference()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, bytesOf(settledImage())), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    PendingChanges& pending = window->pendingChanges();
    auto* status = window->findChild<QLabel*>(QStringLiteral("PendingStatus"));
    QVERIFY(status);
    MessageRecorder messages;
    ui.Button_Read->click();
    QCOMPARE(messages.texts(), QStringList{ReadOk});
    QCOMPARE(pending.differing(), 0);
    QCOMPARE(status->text(), "No parameter differs from the radio.");

    ui.RFChan1->setText("33");
    QVERIFY(pending.isMarked(ui.RFChan1));
    QVERIFY(ui.RFChan1->font().bold());
    QCOMPARE(ui.RFChan1->toolTip(), "range: 16 - 47\nOn the radio: 20");
    QCOMPARE(status->text(), "1 parameter differs from the radio.");
    ui.RFChan1->setText("20");
    QVERIFY(!pending.isMarked(ui.RFChan1));
    QVERIFY(!ui.RFChan1->font().bold());
    QCOMPARE(ui.RFChan1->toolTip(), "range: 16 - 47");
    QCOMPARE(pending.differing(), 0);

    ui.RFChan1->setText("33");
    ui.ZNMode_Check->setChecked(true);
    messages.clear();
    messages.answerNext(QMessageBox::Cancel);
    ui.Button_Write->click();
    QCOMPARE(messages.texts(), QStringList{Confirm});
    QCOMPARE(pending.differing(), 2);
    QCOMPARE(ui.ZNMode_Check->toolTip(), "On the radio: off");

    messages.clear();
    ui.Button_Write->click();
    QCOMPARE(messages.texts(), (QStringList{Confirm, Updated}));
    QCOMPARE(pending.differing(), 0);
    QVERIFY(!pending.isMarked(ui.RFChan1) && !pending.isMarked(ui.ZNMode_Check));
    QCOMPARE(status->text(), "No parameter differs from the radio.");
}

// A backup that cannot be saved stops the write before any block is sent, and says why.
void TestRadioCommands::unwritableBackupStopsTheWrite()
{
    const QByteArray radio = radioBytes();
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, radio), qPrintable(sim.failure()));
    auto window = openWindow(&sim);
    auto& ui = window->ui();
    MessageRecorder messages;
    ui.Button_Read->click();
    messages.clear();
    ui.RFChan1->setText("33");
    // A file where the radio's backup folder belongs.
    const QString blocked = dataHome() + QStringLiteral("/QDM/backups/001122330AFF");
    QVERIFY(QDir().mkpath(QFileInfo(blocked).path()));
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy sent(&window->exchange(), &CommandExchange::commandSent);

    ui.Button_Write->click();

    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(messages.texts().at(0), Confirm);
    const QString told = messages.texts().at(1);
    QVERIFY2(told.startsWith(QStringLiteral("Nothing was written to the QDM: its present "
                                            "configuration could not be saved first, in ")),
             qPrintable(told));
    QVERIFY2(told.contains(QDir::toNativeSeparators(blocked)), qPrintable(told));
    const QList<QByteArray> commands = sentCommands(sent);
    QVERIFY(!anyWrite(commands));
    QCOMPARE(commands.last(), RadioProtocol::leaveConfiguration().bytes);
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
    QCOMPARE(sim.eeprom(), radio);
}

QTEST_MAIN(TestRadioCommands)
#include "test_radio_commands.moc"
