/*
 * Tests the simulated radio three ways: byte sequences fed straight into a SimulatedRadio, with
 * the concatenated reply bytes compared; the qdm-radio-sim executable run through QProcess, with
 * its exit code and output checked; and a running simulator driven over a pseudo-terminal by
 * RadioSimFixture and a Pc (a SerialLink plus a CommandExchange). The process tests confirm what
 * the simulator saw by reading the trace it writes to stderr under --verbose. The rate tests
 * depend on the EEPROM's baud divisor byte, which withDivisor sets before the simulator starts.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "core/image/image_layout.h"
#include "link/command_exchange.h"
#include "link/serial_link.h"

#include "eeprom_file.h"
#include "core/protocol/radio_protocol.h"
#include "simulated_radio.h"
#include "support/process_signal.h"
#include "support/radio_sim_fixture.h"

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Joins the bytes of every reply to one feed call and drops their delays, so delay faults are
// checked only in faults().
QByteArray answersOf(SimulatedRadio& radio, const QByteArray& bytes)
{
    QByteArray out;
    for (const SimulatedRadio::Reply& reply : radio.feed(bytes))
        out += reply.bytes;
    return out;
}

// The radio's answer to entering configuration is exactly the command's prefix, so Com serves both
// as that prefix and as the expected first answer.
const QByteArray Enter = RadioProtocol::enterConfiguration().bytes;
const QByteArray Com = RadioProtocol::enterConfiguration().prefix;

// Long enough for any answer at these rates; an answer that does not come ends the wait.
constexpr int WaitMs = 1000;

// The PC's side of the pseudo-terminal at one rate.
struct Pc
{
    // The exchange's timer is set to WaitMs, so a command that gets no answer fails after about
    // one second.
    Pc(const RadioSimFixture& sim, int rate)
    {
        link.setPortDirectory(sim.portDirectory());
        PortSettings settings;
        settings.baudRate = rate;
        link.setSettings(settings);
        exchange.timer().setInterval(WaitMs);
    }
    // The link opens on first use and then stays open, so later calls run in the same session at
    // the same rate.
    [[nodiscard]] bool answers(const RadioProtocol::Command& command)
    {
        if (!link.isOpen() && !link.open())
            return false;
        return exchange.exchange(command).ok();
    }
    SerialLink link;
    // Declared after link so that link is constructed before the exchange that takes it.
    CommandExchange exchange{link};
};

// Only the divisor byte changes; for example, 252 is stored as the byte 0xFC.
QByteArray withDivisor(int divisor)
{
    QByteArray eeprom = SimulatedRadio::factoryEeprom();
    eeprom[ImageLayout::BaudDivisor] = char(divisor);
    return eeprom;
}

// Waits (bounded) until the simulator's trace on stderr holds `text`.
bool traceSays(QProcess& sim, const QString& text, QString* trace)
{
    // Waiting has to be on stderr, where the trace goes. The loop runs at most 50 rounds of 100
    // ms, about 5 s in all, and the caller gets the whole trace so it can print it on failure.
    sim.setReadChannel(QProcess::StandardError);
    for (int i = 0; i < 50 && !trace->contains(text); ++i) {
        sim.waitForReadyRead(100);
        *trace += QString::fromLocal8Bit(sim.readAllStandardError());
    }
    return trace->contains(text);
}

} // namespace

// The simulated radio: what it answers to each byte sequence, how its faults bend the
// answers, and the command line of qdm-radio-sim.
class TestRadioSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void faults_data();
    void faults();
    void writeThenReadBack();
    void commandLine_data();
    void commandLine();
    void helpNamesEveryOption();
    void readsLenientEeFiles();
    void listensAtItsOwnRate_data();
    void listensAtItsOwnRate();
    void writtenRateAppliesAfterPowerCycle();
};

// A read is CC C0, then an address and a length; its answer is CC, the same address and length,
// then the data. For example, C0 80 40 reads 64 bytes from address 128.
void TestRadioSim::answers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    const QByteArray factory = SimulatedRadio::factoryEeprom();
    QTest::newRow("enter") << Enter << Com;
    QTest::newRow("enter after line noise") << "xyz" + Enter << Com;
    QTest::newRow("leave") << Enter + hex("CC41544F0D") << Com + hex("CC444154");
    // Outside configuration mode only the enter sequence is answered.
    QTest::newRow("leave in data mode: silence") << hex("CC41544F0D") << QByteArray();
    QTest::newRow("read in data mode: silence") << hex("CCC00040") << QByteArray();
    QTest::newRow("read block 2") << Enter + hex("CCC08040")
                                  << Com + hex("CC8040") + factory.mid(128, 64);
    // An incomplete command gets no answer until the rest of it arrives.
    QTest::newRow("half a read: nothing yet") << Enter + hex("CCC080") << Com;
    // The stray 01 02 and the lone CC are skipped, and the read that follows is answered in full.
    QTest::newRow("noise before a read is skipped")
        << Enter + hex("0102CC") + hex("CCC00040") << Com + hex("CC0040") + factory.left(64);
    // Address 0xC0 (192) plus length 0x41 (65) ends at 257, past the 256-byte EEPROM.
    QTest::newRow("read beyond the EEPROM: silence") << Enter + hex("CCC0C041") << Com;
    QTest::newRow("unknown command: silence") << Enter + hex("CC99") << Com;
}

void TestRadioSim::answers()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    SimulatedRadio radio;
    QCOMPARE(answersOf(radio, input).toHex(' '), output.toHex(' '));
}

// Each row names a fault and the target string that Target::parse turns into the command it
// affects. Every row reads block 0, the 64 bytes at address 0.
void TestRadioSim::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("output"); // the answer to enter, then to reading block 0
    QTest::addColumn<int>("delayMs");       // of the block's answer

    // The expected answer to reading block 0, with its header CC 00 40.
    const QByteArray block0 = hex("CC0040") + SimulatedRadio::factoryEeprom().left(64);
    QTest::newRow("no answer to block 0") << "no-answer"
                                          << "read:0" << Com << 0;
    QTest::newRow("no answer to block 1 leaves block 0 alone") << "no-answer"
                                                               << "read:1" << Com + block0 << 0;
    QTest::newRow("extra byte after COM") << "extra-byte"
                                          << "enter" << Com + '\0' + block0 << 0;
    // With echo on, each command is sent back before its answer, including the enter sequence
    // itself.
    QTest::newRow("echo of every command") << "echo"
                                           << "all" << Enter + Com + hex("CCC00040") + block0 << 0;
    QTest::newRow("trailing CR on reads") << "trailing-cr"
                                          << "read" << Com + block0 + '\r' << 0;
    // The answer's bytes are unchanged; only each reply's delayMs carries the fault.
    QTest::newRow("delayed block 0") << "delay"
                                     << "read:0" << Com + block0 << 2900;
}

void TestRadioSim::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, target);
    QFETCH(QByteArray, output);
    QFETCH(int, delayMs);

    const auto parsed = SimulatedRadio::Target::parse(target);
    QVERIFY(parsed);
    SimulatedRadio::Faults faults;
    // Any fault name not matched above falls through to delays, paired with the row's delayMs.
    if (fault == QLatin1String("no-answer"))
        faults.noAnswer = {*parsed};
    else if (fault == QLatin1String("extra-byte"))
        faults.extraByte = {*parsed};
    else if (fault == QLatin1String("echo"))
        faults.echo = {*parsed};
    else if (fault == QLatin1String("trailing-cr"))
        faults.trailingCr = {*parsed};
    else
        faults.delays = {{*parsed, delayMs}};

    SimulatedRadio radio(SimulatedRadio::factoryEeprom(), faults);
    QByteArray out = answersOf(radio, Enter);
    // Only the replies to the read are checked for their delay. With no-answer the list is empty
    // and the loop does not run.
    const QList<SimulatedRadio::Reply> block = radio.feed(hex("CCC00040"));
    for (const SimulatedRadio::Reply& reply : block) {
        out += reply.bytes;
        QCOMPARE(reply.delayMs, delayMs);
    }
    QCOMPARE(out.toHex(' '), output.toHex(' '));
}

void TestRadioSim::writeThenReadBack()
{
    SimulatedRadio::Faults faults;
    // Address 70 lies in the block at 64, at offset 6, so in an answer it sits at index 3 + 6,
    // after the 3-byte header.
    faults.corruptReadBack = 70;
    SimulatedRadio radio(SimulatedRadio::factoryEeprom(), faults);
    QCOMPARE(answersOf(radio, Enter), Com);

    // Before any write the read-back is clean.
    QCOMPARE(answersOf(radio, hex("CCC04040")).at(3 + 6), SimulatedRadio::factoryEeprom().at(70));

    QByteArray data(64, char(0x11));
    // The payload ends in 0xCC, the byte that starts every command, and the write must still be
    // taken whole.
    data[63] = char(0xCC);
    QCOMPARE(answersOf(radio, RadioProtocol::writeBlock(64, data).bytes).toHex(),
             hex("4040CC").toHex());
    // takeWritten reports a write once: the second call finds the flag cleared.
    QVERIFY(radio.takeWritten());
    QVERIFY(!radio.takeWritten());
    // The stored EEPROM keeps the written bytes; the corruption shows only in the answer to a
    // read.
    QCOMPARE(radio.eeprom().mid(64, 64), data);

    QByteArray expected = hex("CC4040") + data;
    // The corrupted byte is the bitwise inverse of the stored one.
    expected[3 + 6] = char(~0x11);
    QCOMPARE(answersOf(radio, hex("CCC04040")).toHex(' '), expected.toHex(' '));
}

// Usage errors exit with 2 and an unreadable EEPROM file with 1; the message must appear on
// stderr.
void TestRadioSim::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("help") << QStringList{"--help"} << 0 << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "Unknown option 'bogus'";
    QTest::newRow("unknown command")
        << QStringList{"--no-answer", "format"} << 2 << "'format' is not a command";
    // Blocks run from 0 to 3 (4 × 64 = 256 bytes), so read:4 is refused.
    QTest::newRow("block out of range") << QStringList{"--echo", "read:4"} << 2 << "read:4";
    QTest::newRow("block of a command without blocks")
        << QStringList{"--echo", "enter:1"} << 2 << "enter:1";
    QTest::newRow("delay without milliseconds")
        << QStringList{"--delay", "enter"} << 2 << "COMMAND=MS";
    QTest::newRow("address out of range")
        << QStringList{"--corrupt-readback", "256"} << 2 << "0..255";
    QTest::newRow("save without a file") << QStringList{"--save"} << 2 << "--eeprom";
    QTest::newRow("stray argument") << QStringList{"extra"} << 2 << "unexpected argument";
    QTest::newRow("unreadable EEPROM file")
        << QStringList{"--eeprom", "/nonexistent/radio.ee"} << 1 << "cannot read";
}

void TestRadioSim::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QProcess sim;
    // QDM_RADIO_SIM holds the path of the simulator executable.
    sim.start(QStringLiteral(QDM_RADIO_SIM), arguments);
    QVERIFY(sim.waitForFinished(10000));
    // NormalExit rules out a crash; a crash would make the exit code meaningless.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), exitCode);
    const QString errors = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
}

void TestRadioSim::helpNamesEveryOption()
{
    QProcess sim;
    sim.start(QStringLiteral(QDM_RADIO_SIM), {QStringLiteral("--help")});
    QVERIFY(sim.waitForFinished(10000));
    // Help goes to stdout, unlike the errors checked in commandLine.
    const QString help = QString::fromLocal8Bit(sim.readAllStandardOutput());
    for (const char* option :
         {"--link", "--eeprom", "--save", "--latency", "--no-answer", "--extra-byte", "--echo",
          "--trailing-cr", "--delay", "--corrupt-readback", "--hangup-after", "--xtal", "--rate",
          "--verbose"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

void TestRadioSim::readsLenientEeFiles()
{
    // LF line ends and lower-case digits are read; saves are CR LF with capitals.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lf.ee"));
    QByteArray text;
    for (int i = 0; i < 256; ++i)
        text += QByteArray::number(255 - i, 16).rightJustified(2, '0') + '\n';
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    QString error;
    const std::optional<QByteArray> eeprom = EepromFile::read(path, &error);
    QVERIFY2(eeprom, qPrintable(error));
    QCOMPARE(eeprom->size(), 256);
    QCOMPARE(quint8(eeprom->at(0)), 255);
    QCOMPARE(quint8(eeprom->at(255)), 0);

    QVERIFY(EepromFile::write(path, *eeprom, &error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // Each saved line is two digits plus CR LF, which makes 4 bytes.
    QCOMPARE(saved.size(), 256 * 4);
    QVERIFY(saved.startsWith("FF\r\nFE\r\n"));

    // A short file is refused.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("00\r\n");
    file.close();
    QVERIFY(!EepromFile::read(path, &error));
    // The error names how many lines the file held.
    QVERIFY2(error.contains(QLatin1String("1 lines")), qPrintable(error));
}

// The rows fit rate = crystal / (64 × (256 − divisor)): 252 gives 57600 and 232 gives 9600 at the
// default crystal, and the 7372800 crystal, half of that, gives 28800. A rate of 58750 is about 2
// % above 57600 and is still heard; 60000 is about 4 % above and is not.
void TestRadioSim::listensAtItsOwnRate_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("divisor"); // in the EEPROM
    QTest::addColumn<int>("pcRate");
    QTest::addColumn<bool>("heard");

    QTest::newRow("divisor 252 is 57600: heard at 57600") << QStringList{} << 252 << 57600 << true;
    QTest::newRow("divisor 252 is 57600: not at 9600") << QStringList{} << 252 << 9600 << false;
    QTest::newRow("divisor 232 is 9600: heard at 9600") << QStringList{} << 232 << 9600 << true;
    QTest::newRow("divisor 232 is 9600: not at 57600") << QStringList{} << 232 << 57600 << false;
    QTest::newRow("half the crystal: 252 is 28800")
        << QStringList{"--xtal", "7372800"} << 252 << 28800 << true;
    QTest::newRow("half the crystal: not at 57600")
        << QStringList{"--xtal", "7372800"} << 252 << 57600 << false;
    QTest::newRow("--rate wins over the divisor")
        << QStringList{"--rate", "115200"} << 252 << 115200 << true;
    QTest::newRow("2 % away is heard") << QStringList{"--rate", "58750"} << 252 << 57600 << true;
    QTest::newRow("4 % away is garbled") << QStringList{"--rate", "60000"} << 252 << 57600 << false;
}

void TestRadioSim::listensAtItsOwnRate()
{
    QFETCH(QStringList, options);
    QFETCH(int, divisor);
    QFETCH(int, pcRate);
    QFETCH(bool, heard);

    RadioSimFixture sim;
    // --verbose is needed so that the trace used in the unheard case exists.
    QVERIFY2(sim.start(options + QStringList{"--verbose"}, withDivisor(divisor)),
             qPrintable(sim.failure()));
    Pc pc(sim, pcRate);
    QCOMPARE(pc.answers(RadioProtocol::enterConfiguration()), heard);
    if (heard) {
        // Configuration mode goes on at that rate: a block comes back whole.
        QVERIFY(pc.answers(RadioProtocol::readBlock(64)));
    } else {
        QString trace;
        // When the rates differ, the simulator must report on stderr that what it received was
        // garbled.
        QVERIFY2(traceSays(sim.process(), QStringLiteral("garbled"), &trace), qPrintable(trace));
    }
}

void TestRadioSim::writtenRateAppliesAfterPowerCycle()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--verbose"}, withDivisor(252)), qPrintable(sim.failure()));
    {
        Pc pc(sim, 57600);
        QVERIFY(pc.answers(RadioProtocol::enterConfiguration()));
        // The written block covers addresses 64 to 127; taken from the image with divisor 232, it
        // must carry the new divisor byte.
        QByteArray block = withDivisor(232).mid(64, 64);
        QVERIFY(pc.answers(RadioProtocol::writeBlock(64, block)));
        // Written, but the radio runs on at its old rate until it is power-cycled.
        QVERIFY(pc.answers(RadioProtocol::readBlock(64)));
        QVERIFY(pc.answers(RadioProtocol::leaveConfiguration()));
    }

    QString trace;
    // SIGHUP stands for a power cycle: the simulator rereads its rate and must still be running
    // afterwards.
    QVERIFY(signalProcess(sim.process(), SIGHUP));
    QVERIFY2(traceSays(sim.process(), QStringLiteral("power cycle: listening at 9600"), &trace),
             qPrintable(trace));
    QCOMPARE(sim.process().state(), QProcess::Running);

    Pc old(sim, 57600);
    QVERIFY(!old.answers(RadioProtocol::enterConfiguration()));
    // The 57600 link is closed before the port is opened again at 9600.
    QVERIFY(old.link.close());
    Pc pc(sim, 9600);
    QVERIFY(pc.answers(RadioProtocol::enterConfiguration()));
}

QTEST_GUILESS_MAIN(TestRadioSim)
#include "test_radio_sim.moc"
