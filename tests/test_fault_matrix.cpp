#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/image/image_encoder.h"
#include "core/protocol/radio_protocol.h"
#include "gui/form/form_reader.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"
#include "support/radio_sim_fixture.h"
#include "support/sample_image.h"

namespace {

// The sample radio's image holds 9600 bit/s; the PC stands at 57600, so the simulated radio is
// given the PC's rate.
const QStringList AtPcRate{QStringLiteral("--rate"), QStringLiteral("57600")};

const QString App = QStringLiteral("qdm-fault-matrix-test");

const QString ReadOk = QStringLiteral("Read successful.");
const QString ReadFailed = QStringLiteral("Unable to read QDM.  Please cycle power and try again.");
const QString Confirm = QStringLiteral("Press OK to save these changes to the QDM.");
const QString WriteFailed =
    QStringLiteral("Unable to write QDM.  Please cycle power and try again.");
const QString Corrupted =
    QStringLiteral("EEPROM corrupted! Contact technical support for assistance.");
const QString Updated = QStringLiteral("EEPROM successfully updated.  Power must be cycled on "
                                       "the QDM before changes will take effect.");
const QString PortNotOpen = QStringLiteral("Port not open.  Check the PC Settings page.");

constexpr int Blocks = RadioProtocol::BlockCount;
constexpr int BlockLength = RadioProtocol::BlockLength;

// Where each answer starts among the bytes the radio sends, for a hang-up in its middle.
constexpr int EnterAnswer = 4;              // 0xCC "COM"
constexpr int ReadAnswer = 3 + BlockLength; // CC A 40 and the data
constexpr int WriteAnswer = 3;              // A 40 and the last byte
constexpr int ReadPassEnd = EnterAnswer + Blocks * ReadAnswer;
constexpr int WritePassEnd = ReadPassEnd + Blocks * WriteAnswer;

QStringList hangUpAt(int answerStart, int answerLength)
{
    return {QStringLiteral("--hangup-after"), QString::number(answerStart + answerLength / 2)};
}

QStringList hangUpInRead(int block)
{
    return hangUpAt(EnterAnswer + block * ReadAnswer, ReadAnswer);
}

QStringList hangUpInWrite(int block)
{
    return hangUpAt(ReadPassEnd + block * WriteAnswer, WriteAnswer);
}

QStringList hangUpInVerify(int block)
{
    return hangUpAt(WritePassEnd + block * ReadAnswer, ReadAnswer);
}

// The radio at the start of every row.
QByteArray radioBytes()
{
    return sampleImage().bytes(0, ParameterImage::Size).value_or(QByteArray());
}

// What the window held before Write Radio: an image that is not the radio's (a loaded file),
// so that what the re-read replaced shows.
ParameterImage loadedImage()
{
    ParameterImage image;
    for (int a = 0; a < ParameterImage::Size; ++a)
        image.set(a, static_cast<quint8>(255 - a));
    return image;
}

// `first` blocks of `taken`, the rest of `rest`.
ParameterImage blocksOf(const ParameterImage& taken, int first, const ParameterImage& rest)
{
    ParameterImage image = rest;
    for (int a = 0; a < first * BlockLength; ++a) {
        if (taken.isSet(a))
            image.set(a, taken.value(a));
    }
    return image;
}

QByteArray bytesOf(const ParameterImage& image)
{
    return image.bytes(0, ParameterImage::Size).value_or(QByteArray());
}

// What the parameter form shows: texts, check states, list entries and selections, captions.
QMap<QString, QString> formState(MainWindow& window)
{
    auto* form = window.findChild<QGroupBox*>(QStringLiteral("Frame19"));
    if (!form)
        return {};
    QMap<QString, QString> state;
    for (const QLineEdit* box : form->findChildren<QLineEdit*>())
        state.insert(box->objectName(), box->text());
    for (const QCheckBox* box : form->findChildren<QCheckBox*>())
        state.insert(box->objectName(), box->isChecked() ? "checked" : "");
    for (const QComboBox* list : form->findChildren<QComboBox*>()) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        state.insert(list->objectName(), QStringLiteral("%1|%2|%3")
                                             .arg(list->currentIndex())
                                             .arg(list->currentText(), items.join(',')));
    }
    for (const QLabel* label : form->findChildren<QLabel*>())
        state.insert(label->objectName(), label->text());
    return state;
}

// A window whose COM1 is the simulator, activated so that the exchange time-out is 3000 ms.
std::unique_ptr<MainWindow> openWindow(const RadioSimFixture& sim)
{
    sim.pointSettingsAt(App, 1);
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    return window;
}

enum class Command
{
    Read,
    Write
};

} // namespace

Q_DECLARE_METATYPE(Command)

// Read Radio and Write Radio through the window against every fault the simulated radio can
// play: what the user is told, that the port is let go, what the image and the form hold, and
// what the radio holds afterwards. Nothing may reach the radio beyond what the command sent,
// and a line that vanishes ends the command at once, not at the time-out.
class TestFaultMatrix : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void commandUnderFault_data();
    void commandUnderFault();

private:
    QTemporaryDir m_dir;
};

void TestFaultMatrix::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // Write Radio keeps the radio's image under XDG_DATA_HOME: here, never in the home.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
}

void TestFaultMatrix::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
    store.clear();
    store.sync();
}

void TestFaultMatrix::commandUnderFault_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("faults");   // the simulator's options
    QTest::addColumn<QStringList>("messages"); // what the user is shown, in order
    QTest::addColumn<bool>("portLost");        // a message's details say the port was lost
    QTest::addColumn<int>("timeOuts");         // how often Timer3 ran out
    QTest::addColumn<int>("blocksRead");       // blocks of the radio the image took
    QTest::addColumn<int>("blocksWritten");    // blocks of the new image the radio took

    const auto read = [](const char* name, const QStringList& faults, const QStringList& messages,
                         bool portLost, int timeOuts, int blocksRead) {
        QTest::newRow(name) << Command::Read << faults << messages << portLost << timeOuts
                            << blocksRead << 0;
    };
    const auto write = [](const char* name, const QStringList& faults, const QStringList& messages,
                          bool portLost, int timeOuts, int blocksRead, int blocksWritten) {
        QTest::newRow(name) << Command::Write << faults << messages << portLost << timeOuts
                            << blocksRead << blocksWritten;
    };
    const QStringList readFailed{ReadFailed};
    const QStringList readLost{PortNotOpen, ReadFailed};
    const QStringList writeFailed{Confirm, WriteFailed};
    const QStringList writeLost{Confirm, PortNotOpen, WriteFailed};
    // The question comes after the radio's image has been read again; a write that fails
    // before that asks nothing.
    const QStringList notAsked{WriteFailed};
    const QStringList notAskedLost{PortNotOpen, WriteFailed};

    read("read: no fault", {}, {ReadOk}, false, 0, 4);
    read("read: no answer to enter", {"--no-answer", "enter"}, readFailed, false, 1, 0);
    read("read: no answer to read 0", {"--no-answer", "read:0"}, readFailed, false, 1, 0);
    read("read: no answer to read 1", {"--no-answer", "read:1"}, readFailed, false, 1, 1);
    read("read: no answer to read 2", {"--no-answer", "read:2"}, readFailed, false, 1, 2);
    read("read: no answer to read 3", {"--no-answer", "read:3"}, readFailed, false, 1, 3);
    // The leave's answer is not waited for in vain: the read is complete.
    read("read: no answer to leave", {"--no-answer", "leave"}, {ReadOk}, false, 1, 4);
    read("read: echo of enter", {"--echo", "enter"}, readFailed, false, 1, 0);
    read("read: extra byte after read 2", {"--extra-byte", "read:2"}, readFailed, false, 1, 2);
    read("read: trailing CR after read 3", {"--trailing-cr", "read:3"}, readFailed, false, 1, 3);
    read("read: enter answered too late", {"--delay", "enter=4000"}, readFailed, false, 1, 0);
    read("read: read 1 answered late but in time", {"--delay", "read:1=1500"}, {ReadOk}, false, 0,
         4);
    read("read: corrupted read-back without a write", {"--corrupt-readback", "100"}, {ReadOk},
         false, 0, 4);
    read("read: hang-up in enter", hangUpAt(0, EnterAnswer), readLost, true, 0, 0);
    read("read: hang-up in block 0", hangUpInRead(0), readLost, true, 0, 0);
    read("read: hang-up in block 1", hangUpInRead(1), readLost, true, 0, 1);
    read("read: hang-up in block 2", hangUpInRead(2), readLost, true, 0, 2);
    read("read: hang-up in block 3", hangUpInRead(3), readLost, true, 0, 3);

    write("write: no fault", {}, {Confirm, Updated}, false, 0, 4, 4);
    write("write: no answer to enter", {"--no-answer", "enter"}, notAsked, false, 1, 0, 0);
    write("write: no answer to read 0", {"--no-answer", "read:0"}, notAsked, false, 1, 0, 0);
    write("write: no answer to read 1", {"--no-answer", "read:1"}, notAsked, false, 1, 1, 0);
    write("write: no answer to read 2", {"--no-answer", "read:2"}, notAsked, false, 1, 2, 0);
    write("write: no answer to read 3", {"--no-answer", "read:3"}, notAsked, false, 1, 3, 0);
    // A radio that takes a block without acknowledging it holds that block.
    write("write: no answer to write 0", {"--no-answer", "write:0"}, writeFailed, false, 1, 4, 1);
    write("write: no answer to write 1", {"--no-answer", "write:1"}, writeFailed, false, 1, 4, 2);
    write("write: no answer to write 2", {"--no-answer", "write:2"}, writeFailed, false, 1, 4, 3);
    write("write: no answer to write 3", {"--no-answer", "write:3"}, writeFailed, false, 1, 4, 4);
    write("write: no answer to leave", {"--no-answer", "leave"}, {Confirm, Updated}, false, 1, 4,
          4);
    write("write: trailing CR after enter", {"--trailing-cr", "enter"}, notAsked, false, 1, 0, 0);
    write("write: extra byte after write 1", {"--extra-byte", "write:1"}, writeFailed, false, 1, 4,
          2);
    write("write: echo of write 3", {"--echo", "write:3"}, writeFailed, false, 1, 4, 4);
    write("write: leave answered too late", {"--delay", "leave=4000"}, {Confirm, Updated}, false, 1,
          4, 4);
    write("write: write 3 answered late but in time", {"--delay", "write:3=1500"},
          {Confirm, Updated}, false, 0, 4, 4);
    write("write: corrupted read-back", {"--corrupt-readback", "100"}, {Confirm, Corrupted}, false,
          0, 4, 4);
    write("write: hang-up in enter", hangUpAt(0, EnterAnswer), notAskedLost, true, 0, 0, 0);
    write("write: hang-up in re-read block 2", hangUpInRead(2), notAskedLost, true, 0, 2, 0);
    write("write: hang-up in write block 0", hangUpInWrite(0), writeLost, true, 0, 4, 1);
    write("write: hang-up in write block 1", hangUpInWrite(1), writeLost, true, 0, 4, 2);
    write("write: hang-up in write block 2", hangUpInWrite(2), writeLost, true, 0, 4, 3);
    write("write: hang-up in write block 3", hangUpInWrite(3), writeLost, true, 0, 4, 4);
    write("write: hang-up in read-back block 1", hangUpInVerify(1), writeLost, true, 0, 4, 4);
}

void TestFaultMatrix::commandUnderFault()
{
    QFETCH(Command, command);
    QFETCH(QStringList, faults);
    QFETCH(QStringList, messages);
    QFETCH(bool, portLost);
    QFETCH(int, timeOuts);
    QFETCH(int, blocksRead);
    QFETCH(int, blocksWritten);

    const ParameterImage radio = sampleImage();
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate + faults, radioBytes()), qPrintable(sim.failure()));
    auto window = openWindow(sim);
    auto& ui = window->ui();

    // Write Radio: the form shows the radio with two edits, over an image that is not the
    // radio's. What the write must give the radio is the radio with the form laid over it.
    ParameterImage before;
    ParameterImage written = radio;
    if (command == Command::Write) {
        window->image() = radio;
        QVERIFY(window->decodeImage());
        ui.RFChan1->setText(QStringLiteral("30"));
        ui.sys1->setText(QStringLiteral("77"));
        window->image() = loadedImage();
        QCOMPARE(ImageEncoder::encode(
                     FormReader::read(window->formControls(), window->state().multiBuild), written),
                 std::nullopt);
        QVERIFY(bytesOf(written) != radioBytes());
    }
    before = window->image();
    const QMap<QString, QString> formBefore = formState(*window);

    MessageRecorder recorder;
    QSignalSpy timedOut(&window->timer3(), &QTimer::timeout);
    (command == Command::Read ? ui.Button_Read : ui.Button_Write)->click();

    // Told, in order, and nothing else.
    QCOMPARE(recorder.texts(), messages);
    bool lostSaid = false;
    for (const MessageRecorder::Shown& shown : recorder.shown()) {
        QCOMPARE(shown.title, QStringLiteral("QDM Data Utility"));
        lostSaid = lostSaid || shown.details.contains(QLatin1String("was lost"));
    }
    QCOMPARE(lostSaid, portLost);
    // A vanished line ends the command at once; otherwise only the faulty answer is waited for.
    QCOMPARE(timedOut.count(), timeOuts);

    // The port is let go, and the window is ready for the next command.
    QVERIFY(!window->link().isOpen());
    QVERIFY(!window->link().serialPort().isOpen());
    QVERIFY(!window->commandLock().isHeld());
    QVERIFY(ui.Button_Read->isEnabled() && ui.Button_Write->isEnabled());

    // The image took the blocks that were read; a complete re-read had the form laid over it.
    // A failed read leaves the form alone; a successful one shows the radio as a decode does.
    if (command == Command::Read) {
        QVERIFY(window->image() == blocksOf(radio, blocksRead, before));
        if (messages == QStringList{ReadOk}) {
            MainWindow reference(App);
            reference.image() = radio;
            QVERIFY(reference.decodeImage());
            QCOMPARE(formState(*window), formState(reference));
        } else {
            QCOMPARE(formState(*window), formBefore);
        }
    } else {
        QVERIFY(window->image() ==
                (blocksRead == Blocks ? written : blocksOf(radio, blocksRead, before)));
        QCOMPARE(formState(*window), formBefore);
    }

    // The radio holds the blocks that reached it and its own bytes everywhere else.
    const QByteArray expected = bytesOf(blocksOf(written, blocksWritten, radio));
    const QByteArray held = sim.eeprom();
    QCOMPARE(held.size(), ParameterImage::Size);
    for (int block = 0; block < Blocks; ++block) {
        QVERIFY2(held.mid(block * BlockLength, BlockLength) ==
                     expected.mid(block * BlockLength, BlockLength),
                 qPrintable(QStringLiteral("block %1 of the radio").arg(block)));
    }
}

QTEST_MAIN(TestFaultMatrix)
#include "test_fault_matrix.moc"
