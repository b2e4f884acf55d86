/*
 * Exercises the serial link stack against a simulated radio on a pseudo-terminal. SerialLink owns
 * the port, CommandExchange sends commands over it and waits for answers until a QTimer runs out,
 * and ImageTransfer builds Read Radio and Write Radio from that exchange. ImageTransfer enters
 * configuration mode, moves the 256-byte image as four 64-byte blocks, and leaves configuration
 * mode. The simulator is started with fault options, such as silence, echoes, extra bytes, delays,
 * hang-ups or corrupted read-back. Each test then checks the LinkResult failure, block and
 * notices, whether the port is left open, the simulator's EEPROM and the commands sent. Other
 * tests cover open errors, settings that change while the port is open, pacing at the line rate,
 * and RTS with flow control.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/image/parameter_image.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "core/protocol/radio_protocol.h"
#include "link/serial_link.h"
#include "support/radio_sim_fixture.h"

// Registers LinkResult::Failure with Qt's meta-type system, so it can be held in a QVariant.
Q_DECLARE_METATYPE(LinkResult::Failure)

using NamedPorts = QMap<int, QString>;

namespace {

// The program's side of the line: port slot 0, its exchange and the transfer on top.
struct Link
{
    explicit Link(const PortDirectory& directory, int timeoutMs = 3000)
    {
        port.setPortDirectory(directory);
        // The interval is how long the exchange waits for an answer; the default is 3000 ms.
        timer.setInterval(timeoutMs);
    }
    SerialLink port;
    QTimer timer;
    // exchange and transfer take port and timer in their initializers, so those two must be
    // declared first; reordering the members would pass references to unconstructed objects.
    CommandExchange exchange{port, &timer};
    ImageTransfer transfer{port, exchange};
};

QByteArray imageBytes(const ParameterImage& image, int start = 0, int length = 256)
{
    // Returns an empty array when bytes() yields no value.
    return image.bytes(start, length).value_or(QByteArray());
}

ParameterImage imageOf(const QByteArray& bytes)
{
    ParameterImage image;
    image.setBytes(0, bytes);
    return image;
}

// Every byte value that matters on the line: zero, above 127, 0xCC closing block 0.
QByteArray testPattern()
{
    // Each byte is (i*7+3) & 0xFF; for example, i=40 gives 283 & 255 = 27, and large i give values
    // above 127.
    QByteArray bytes(256, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    // Byte 10 is forced to zero, and byte 63, the last of block 0, to 0xCC.
    bytes[10] = '\0';
    bytes[63] = char(0xCC);
    return bytes;
}

// A short time-out keeps the tests that wait for a missing answer at about one second each.
constexpr int ShortTimeoutMs = 1000;

} // namespace

// The link against a simulated radio on a real pseudo-terminal: the whole conversation of
// Read Radio and Write Radio, and how each misbehaviour of the radio or the line ends.
class TestRadioLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void readFailures_data();
    void readFailures();
    void writeFailureKeepsEarlierBlocks();
    void unansweredLeaveIsIgnored();
    void corruptedReadBackIsFlagged();
    void timeoutBoundary_data();
    void timeoutBoundary();
    void hangUpEndsAtOnce();
    void openFailures_data();
    void openFailures();
    void secondNameOfAnOpenPortIsRefused();
    void sendToClosedPortIsNoticed();
    void reopenTakesNewSettings();
    void answersArePacedAtTheLineRate();
    void rtsAndFlowControl_data();
    void rtsAndFlowControl();
};

void TestRadioLink::roundTrip()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(), qPrintable(sim.failure()));
    Link link(sim.portDirectory());
    QSignalSpy sent(&link.exchange, &CommandExchange::commandSent);
    QSignalSpy progress(&link.transfer, &ImageTransfer::progress);

    ParameterImage image;
    const LinkResult read = link.transfer.readImage(image);
    // A plain read opens the port, enters configuration mode, reads four blocks, leaves and closes
    // the port again.
    QVERIFY(read.ok());
    QVERIFY(read.notices.isEmpty());
    QCOMPARE(imageBytes(image).toHex(), RadioSimFixture::factoryEeprom().toHex());
    QCOMPARE(link.port.state(), LinkPort::State::Closed);

    // The expected commands are enter, block reads at offsets 0, 64, 128 and 192, then leave: six
    // in all.
    QList<QByteArray> expected{RadioProtocol::enterConfiguration().bytes};
    for (int block = 0; block < 4; ++block)
        expected.append(RadioProtocol::readBlock(block * 64).bytes);
    expected.append(RadioProtocol::leaveConfiguration().bytes);
    QList<QByteArray> actual;
    for (const QList<QVariant>& call : std::as_const(sent))
        actual.append(call.at(0).toByteArray());
    QCOMPARE(actual, expected);

    // Write Radio's conversation: enter, write, verify, leave.
    const ParameterImage written = imageOf(testPattern());
    sent.clear();
    progress.clear();
    // Entering explicitly lets the write and the verifying read share one session, so the port
    // stays open until the explicit leave.
    QVERIFY(link.transfer.enterConfigurationMode().ok());
    QVERIFY(link.transfer.writeImage(written, true).ok());
    QCOMPARE(sim.eeprom().toHex(), testPattern().toHex());
    ParameterImage held = written;
    // With modeEntered the read does not enter again; with verify it compares against held.
    QVERIFY(link.transfer.readImage(held, {.verify = true, .modeEntered = true}).ok());
    QVERIFY(!link.transfer.readBackMismatch());
    QCOMPARE(held, written);
    QVERIFY(link.port.isOpen());
    QVERIFY(link.transfer.leaveConfigurationMode().ok());
    QCOMPARE(link.port.state(), LinkPort::State::Closed);

    // One enter, four writes, four verifying reads and one leave: 10 commands, with no second
    // enter.
    QCOMPARE(sent.size(), 1 + 4 + 4 + 1);
    // The second command sent is the write of block 0 with the pattern's first 64 bytes.
    QCOMPARE(sent.at(1).at(0).toByteArray(),
             RadioProtocol::writeBlock(0, testPattern().left(64)).bytes);
    QList<int> blocksWritten, blocksVerified;
    for (const QList<QVariant>& step : std::as_const(progress)) {
        // Each progress signal carries the kind of step and the block index.
        const auto kind = step.at(0).value<ImageTransfer::Step>();
        if (kind == ImageTransfer::Step::BlockWritten)
            blocksWritten.append(step.at(1).toInt());
        if (kind == ImageTransfer::Step::BlockVerified)
            blocksVerified.append(step.at(1).toInt());
    }
    QCOMPARE(blocksWritten, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(blocksVerified, (QList<int>{0, 1, 2, 3}));
}

void TestRadioLink::readFailures_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("failedBlock"); // -1: entering failed
    QTest::addColumn<bool>("openAfter");

    // A failed enter leaves the port open (the next open reopens it); a failed block leaves
    // configuration mode, which closes it.
    QTest::newRow("enter unanswered") << QStringList{"--no-answer", "enter"} << -1 << true;
    // An answer that comes behind an echo of the command is not accepted either; it ends as
    // NoAnswer after the time-out.
    QTest::newRow("enter answer behind an echo") << QStringList{"--echo", "enter"} << -1 << true;
    QTest::newRow("enter answer with a trailing CR")
        << QStringList{"--trailing-cr", "enter"} << -1 << true;
    QTest::newRow("block 2 unanswered") << QStringList{"--no-answer", "read:2"} << 2 << false;
    QTest::newRow("block 1 with a byte too many")
        << QStringList{"--extra-byte", "read:1"} << 1 << false;
    // The 1500 ms delay exceeds the 1000 ms time-out used here.
    QTest::newRow("block 3 too late") << QStringList{"--delay", "read:3=1500"} << 3 << false;
}

void TestRadioLink::readFailures()
{
    QFETCH(QStringList, faults);
    QFETCH(int, failedBlock);
    QFETCH(bool, openAfter);

    RadioSimFixture sim;
    QVERIFY2(sim.start(faults), qPrintable(sim.failure()));
    Link link(sim.portDirectory(), ShortTimeoutMs);

    ParameterImage image;
    QElapsedTimer clock;
    clock.start();
    const LinkResult result = link.transfer.readImage(image);
    QCOMPARE(result.failure, LinkResult::Failure::NoAnswer);
    QCOMPARE(result.block, failedBlock);
    // Allows 5 ms of slack but shows that the failure came from the time-out, not earlier.
    QVERIFY(clock.elapsed() >= ShortTimeoutMs - 5);
    QVERIFY(result.notices.isEmpty());
    QCOMPARE(link.port.isOpen(), openAfter);

    // The blocks before the failing one are stored, the rest untouched.
    const int stored = std::max(failedBlock, 0) * 64;
    QCOMPARE(imageBytes(image, 0, stored), RadioSimFixture::factoryEeprom().left(stored));
    QVERIFY(!image.isSet(stored));
}

void TestRadioLink::writeFailureKeepsEarlierBlocks()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--no-answer", "write:3"}), qPrintable(sim.failure()));
    Link link(sim.portDirectory(), ShortTimeoutMs);

    const LinkResult result = link.transfer.writeImage(imageOf(testPattern()));
    QCOMPARE(result.failure, LinkResult::Failure::NoAnswer);
    QCOMPARE(result.block, 3);
    // A failed block write leaves configuration mode, which closes the port.
    QCOMPARE(link.port.state(), LinkPort::State::Closed);
    // The radio took block 3 but did not acknowledge it; nothing was repeated.
    QCOMPARE(sim.eeprom().left(192).toHex(), testPattern().left(192).toHex());
}

void TestRadioLink::unansweredLeaveIsIgnored()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--no-answer", "leave"}), qPrintable(sim.failure()));
    Link link(sim.portDirectory(), ShortTimeoutMs);

    ParameterImage image;
    // A missing answer to leave does not fail the read, and the port is closed anyway.
    QVERIFY(link.transfer.readImage(image).ok());
    QCOMPARE(imageBytes(image), RadioSimFixture::factoryEeprom());
    QCOMPARE(link.port.state(), LinkPort::State::Closed);
    // A separate leave still reports the missing answer as NoAnswer.
    QCOMPARE(link.transfer.leaveConfigurationMode().failure, LinkResult::Failure::NoAnswer);
}

void TestRadioLink::corruptedReadBackIsFlagged()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--corrupt-readback", "100"}), qPrintable(sim.failure()));
    Link link(sim.portDirectory());
    const ParameterImage written = imageOf(testPattern());

    QVERIFY(link.transfer.enterConfigurationMode().ok());
    QVERIFY(link.transfer.writeImage(written, true).ok());
    ParameterImage held = written;
    const LinkResult verify = link.transfer.readImage(held, {.verify = true, .modeEntered = true});
    // The verifying read succeeds because every block was answered; the mismatch is reported
    // through its own flag.
    QVERIFY(verify.ok()); // all four blocks were answered
    QVERIFY(link.transfer.readBackMismatch());
    QCOMPARE(held, written); // compared, not stored
    (void)link.transfer.leaveConfigurationMode();

    // A clean verifying read clears the flag again.
    // The pattern's divisor is no rate the PC uses: the radio is given the PC's.
    RadioSimFixture clean;
    QVERIFY2(clean.start({"--rate", "57600"}, testPattern()), qPrintable(clean.failure()));
    // The same link is pointed at the new simulator, so the flag set by the previous run is still
    // present.
    link.port.setPortDirectory(clean.portDirectory());
    // Without modeEntered the verifying read enters and leaves by itself.
    QVERIFY(link.transfer.readImage(held, {.verify = true}).ok());
    QVERIFY(!link.transfer.readBackMismatch());
}

void TestRadioLink::timeoutBoundary_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("ok");
    // The two delays sit either side of the 3000 ms timer set below.
    QTest::newRow("answer after 2.9 s") << 2900 << true;
    QTest::newRow("answer after 3.1 s") << 3100 << false;
}

void TestRadioLink::timeoutBoundary()
{
    QFETCH(int, delayMs);
    QFETCH(bool, ok);
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--delay", QStringLiteral("enter=%1").arg(delayMs)}),
             qPrintable(sim.failure()));
    Link link(sim.portDirectory(), 3000);
    QCOMPARE(link.transfer.enterConfigurationMode().ok(), ok);
    // timedOut tells a time-out apart from other failures.
    QCOMPARE(link.exchange.timedOut(), !ok);
}

void TestRadioLink::hangUpEndsAtOnce()
{
    RadioSimFixture sim;
    // The line goes dead in the middle of the answer to the first block read.
    QVERIFY2(sim.start({"--hangup-after", "30"}), qPrintable(sim.failure()));
    Link link(sim.portDirectory(), 3000);
    // Counts lost signals; exactly one is expected.
    QSignalSpy lost(&link.port, &LinkPort::lost);

    ParameterImage image;
    QElapsedTimer clock;
    clock.start();
    const LinkResult result = link.transfer.readImage(image);
    QCOMPARE(result.failure, LinkResult::Failure::PortLost);
    QCOMPARE(result.block, 0);
    // Ends well before the 3000 ms time-out, because the loss of the port ends the wait at once.
    QVERIFY2(clock.elapsed() < 2000, "a lost port must not wait for the time-out");
    QCOMPARE(lost.size(), 1);

    // Reported once, although leaving configuration mode tried to send once more.
    QCOMPARE(result.notices.size(), 1);
    QCOMPARE(result.notices.at(0).text,
             QStringLiteral("Port not open.  Check the PC Settings page."));
    QVERIFY2(result.notices.at(0).details.contains(QLatin1String("lost")),
             qPrintable(result.notices.at(0).details));
    QCOMPARE(link.port.state(), LinkPort::State::Closed);
}

void TestRadioLink::openFailures_data()
{
    QTest::addColumn<NamedPorts>("named");
    QTest::addColumn<QString>("detail");
    // With an empty map, no device at all is known for COM1.
    QTest::newRow("no device for the number")
        << NamedPorts{} << QStringLiteral("No device is known as COM1");
    QTest::newRow("device does not exist")
        << NamedPorts{{1, QStringLiteral("/dev/qdm-no-such-port")}}
        << QStringLiteral("/dev/qdm-no-such-port (COM1): there is no such device.");
}

void TestRadioLink::openFailures()
{
    QFETCH(NamedPorts, named);
    QFETCH(QString, detail);
    // Opening fails, so no command is sent and a single OpenFailed notice is recorded.
    Link link(PortDirectory::build({}, named, PortDirectory::Naming::Discovered));
    QSignalSpy sent(&link.exchange, &CommandExchange::commandSent);

    ParameterImage image;
    const LinkResult result = link.transfer.readImage(image);
    QCOMPARE(result.failure, LinkResult::Failure::OpenFailed);
    QCOMPARE(result.notices.size(), 1);
    QCOMPARE(result.notices.at(0).kind, LinkNotice::Kind::OpenFailed);
    QCOMPARE(result.notices.at(0).text,
             QStringLiteral(
                 "Unable to open port.  Check to see that no other programs are using the port."));
    QVERIFY2(result.notices.at(0).details.contains(detail),
             qPrintable(result.notices.at(0).details));
    QCOMPARE(sent.size(), 0);
}

// The window and qdm-cli lock the device, not the name: a link to a port that is open
// (as the simulator makes one) cannot open it a second time.
void TestRadioLink::secondNameOfAnOpenPortIsRefused()
{
    QTemporaryDir dir;
    // A second path for the simulator's device, made by the simulator's "--link" option.
    const QString link = dir.filePath(QStringLiteral("radio"));
    RadioSimFixture sim;
    QVERIFY2(sim.start({QStringLiteral("--link"), link}), qPrintable(sim.failure()));
    Link first(sim.portDirectory());
    // The second link reaches the same device under the name COM1, through the link path.
    Link second(PortDirectory::build({}, {{1, link}}, PortDirectory::Naming::Discovered));

    QVERIFY2(first.port.open(), qPrintable(first.port.errorDetails()));
    QVERIFY(!second.port.open());
    // The error names the path, the COM name and the device behind it.
    QVERIFY2(second.port.errorDetails().startsWith(
                 QStringLiteral("%1 (COM1, the device %2): ").arg(link, sim.devicePath())),
             qPrintable(second.port.errorDetails()));

    // Once the first lets go, the link reaches the radio.
    QVERIFY(first.port.close());
    // After the first link closes the device, the second opens it and the radio answers.
    QVERIFY2(second.port.open(), qPrintable(second.port.errorDetails()));
    QVERIFY(second.exchange.exchange(RadioProtocol::enterConfiguration()).ok());
    QVERIFY(second.port.close());
}

void TestRadioLink::sendToClosedPortIsNoticed()
{
    SerialLink port;
    // Sending on a port that was never opened records a notice instead of being lost in silence.
    port.send(RadioProtocol::leaveConfiguration().bytes);
    const LinkNotices notices = port.takeNotices();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).text, QStringLiteral("Port not open.  Check the PC Settings page."));
    // takeNotices empties the queue, so the notice is reported only once.
    QVERIFY(port.takeNotices().isEmpty());
    QVERIFY(port.close()); // closing a closed port is fine
}

void TestRadioLink::reopenTakesNewSettings()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--rate", "115200"}), qPrintable(sim.failure()));
    Link link(sim.portDirectory());
    PortSettings settings;
    settings.baudRate = 9600;
    // Opened at 9600 while the simulator listens at 115200.
    link.port.setSettings(settings);
    QVERIFY2(link.port.open(), qPrintable(link.port.errorDetails()));

    settings.baudRate = 115200;
    settings.parity = QLatin1Char('M');
    link.port.setSettings(settings);
    // setSettings leaves an open port at its old rate until it is opened again.
    QCOMPARE(link.port.serialPort().baudRate(), 9600); // the open port is left alone
    // Calling open on an open port reopens it with the new rate and mark parity.
    QVERIFY(link.port.open());
    QVERIFY(link.port.isOpen());
    QCOMPARE(link.port.serialPort().baudRate(), 115200);
    QCOMPARE(link.port.serialPort().parity(), QSerialPort::MarkParity);
    // And the radio still answers on the reopened port.
    QVERIFY(link.exchange.exchange(RadioProtocol::enterConfiguration()).ok());
    QVERIFY(link.port.close());
}

void TestRadioLink::answersArePacedAtTheLineRate()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--rate", "1200"}), qPrintable(sim.failure()));
    Link link(sim.portDirectory());
    PortSettings settings;
    settings.baudRate = 1200;
    link.port.setSettings(settings);
    QVERIFY(link.port.open());
    QVERIFY(link.exchange.exchange(RadioProtocol::enterConfiguration()).ok());

    // 67 characters of 10 bits at 1200 bit/s take more than half a second on a real line.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(link.exchange.exchange(RadioProtocol::readBlock(0)).ok());
    QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(link.port.close());
}

void TestRadioLink::rtsAndFlowControl_data()
{
    QTest::addColumn<bool>("nt");
    QTest::addColumn<QSerialPort::FlowControl>("duringExchange");
    // On the NT family, raising RTS also turns on hardware flow control; elsewhere only the RTS
    // line changes.
    QTest::newRow("Windows NT: RTS/CTS follows RTS") << true << QSerialPort::HardwareControl;
    QTest::newRow("elsewhere only the RTS line") << false << QSerialPort::NoFlowControl;
}

void TestRadioLink::rtsAndFlowControl()
{
    QFETCH(bool, nt);
    QFETCH(QSerialPort::FlowControl, duringExchange);
    RadioSimFixture sim;
    QVERIFY2(sim.start(), qPrintable(sim.failure()));
    Link link(sim.portDirectory());
    // Picks which of the two behaviours the port follows.
    link.port.setNtFamily(nt);

    QVERIFY(link.transfer.enterConfigurationMode().ok());
    // Entering configuration mode raises RTS, and flow control follows the platform choice.
    QVERIFY(link.port.rts());
    QCOMPARE(link.port.serialPort().flowControl(), duringExchange);

    // The PC settings lower RTS, and with it flow control, also on an open port.
    link.port.setRts(false);
    QVERIFY(!link.port.rts());
    QCOMPARE(link.port.serialPort().flowControl(), QSerialPort::NoFlowControl);

    QVERIFY(link.transfer.leaveConfigurationMode().ok());
    // Flow control stays off after leaving configuration mode.
    QCOMPARE(link.port.serialPort().flowControl(), QSerialPort::NoFlowControl);
}

QTEST_GUILESS_MAIN(TestRadioLink)
#include "test_radio_link.moc"
