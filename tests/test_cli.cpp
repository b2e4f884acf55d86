/*
 * Runs the qdm-cli program as a child process against .ee parameter files and against simulated
 * radios (RadioSimFixture, qdm-radio-sim on a pseudo-terminal). It checks exit statuses, standard
 * output and standard error, the bytes each radio was sent, and what its EEPROM holds afterwards.
 * Every run goes through runProgram, which starts from environment(): the temporary
 * XDG_CONFIG_HOME and XDG_DATA_HOME, with m_dataHome replacing the data folder for a single run.
 * initTestCase captures show --json of the fixture in m_fieldUnit, which most checks copy and
 * adjust; init clears [Ports] before each case. The simulator's --verbose trace, reduced by
 * sentToRadio, shows which bytes did or did not reach a radio.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

#include <sys/stat.h>

#include "core/files/ee_format.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_catalogue.h"
#include "core/image/parameter_image.h"
#include "link/serial_link.h"
#include "support/process_signal.h"
#include "support/program_run.h"
#include "support/radio_sim_fixture.h"
#include "support/sample_image.h"

using namespace ImageLayout;

namespace {

// The test radios' images hold other rates; the tool's PC side stands at 57600, so the simulated
// radio is given the PC's rate.
const QStringList AtPcRate{QStringLiteral("--rate"), QStringLiteral("57600")};

// tests/fixtures/field_unit.ee, a radio configured in the field. Its parameters: firmware
// "2.05    ", RF channel 30, Server, divisor 232 (9600 baud), flags A 0x41 (encryption on,
// broadcast off, bit 0), retries 7, broadcast attempts 2, flags B 0x0D (RTS on, full duplex
// off, addressed off, bits 0 and 3), time-out 9, modem mode on, parity off, destination
// 00 11 22 33 44 55, system id 200, ZN mode off, MAC 00 11 22 33 0A FF, key 10 20 30 40 50
// 60 70. Every other address holds (address * 7 + 3) & 0xFF.
QString fieldUnitPath()
{
    // QDM_FIXTURES_DIR is a string literal macro, joined to the file name at compile time.
    return QStringLiteral(QDM_FIXTURES_DIR "/field_unit.ee");
}

// A file that cannot be opened reads as an empty array, so comparisons of a missing file fail
// against any real content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses the fixture anew on every call, so each caller gets its own image to change.
ParameterImage fieldUnit()
{
    const EeFormat::Parsed parsed = EeFormat::readFile(fieldUnitPath());
    ParameterImage image;
    EeFormat::apply(parsed.bytes, image);
    return image;
}

// The radio's EEPROM as the simulator's file holds it, in the simulator's own bytes.
QByteArray eepromBytes(const ParameterImage& image)
{
    // A copy of all ParameterImage::Size bytes; an image that cannot give them yields an empty
    // array.
    return image.bytes(0, ParameterImage::Size).value_or(QByteArray());
}

// Addresses whose bytes Write Radio sets from the form (all others are the radio's own).
bool writtenFromForm(int address)
{
    // Single-byte addresses the form writes; built once on the first call.
    static const QList<int> single{BitTime,   RfChannel,
                                   Role,      BaudDivisor,
                                   Reserved,  OptionsA,
                                   TxRetries, BroadcastAttempts,
                                   OptionsB,  InterfaceTimeout,
                                   ModemMode, ParityEnable,
                                   SystemId,  ZnMode};
    // Besides those, the destination address and key ranges, each taken as [start, start +
    // length).
    return single.contains(address) ||
           (address >= DestAddrStart && address < DestAddrStart + DestAddrLength) ||
           (address >= KeyStart && address < KeyStart + KeyLength);
}

// Everything the radio was sent, as one run of hexadecimal bytes, from the simulator's
// --verbose trace (a command may arrive in pieces).
QString sentToRadio(const QByteArray& trace)
{
    // Lines beginning "<- " are the bytes the simulator received from the tool. Their pieces are
    // joined with single blanks, so "CC 41" followed by "54 4F 0D" still matches LeaveCommand as
    // one run.
    QStringList bytes;
    for (const QByteArray& line : trace.split('\n')) {
        if (line.startsWith("<- "))
            bytes.append(QString::fromLatin1(line.mid(3)).trimmed());
    }
    return bytes.join(QLatin1Char(' '));
}

// The last bytes a run sends when it leaves configuration mode; the checks use endsWith to confirm
// a run ended with them.
const QString LeaveCommand = QStringLiteral("CC 41 54 4F 0D");

// Permission bits of a file or folder; -1 when there is none.
int modeOf(const QString& path)
{
    // Zero-initialised so no stale field is read if stat fails.
    struct stat status
    {
    };
    // 07777 keeps the permission bits plus the setuid, setgid and sticky bits and drops the file
    // type bits, so a folder made 0700 compares equal to 0700; a path that cannot be stat'ed gives
    // -1.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                     : -1;
}

using Run = ProgramRun;

} // namespace

// qdm-cli run as a program, against files and against qdm-radio-sim on a pseudo-terminal,
// with a settings store of its own.
class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void readThenShow_data();
    void readThenShow();
    void showJson_data();
    void showJson();
    void showFile_data();
    void showFile();
    void writeKeepsTheRadiosOwnBytes_data();
    void writeKeepsTheRadiosOwnBytes();
    void setChangesNamedParameters_data();
    void setChangesNamedParameters();
    void setRefusedBeforeAnythingIsSent_data();
    void setRefusedBeforeAnythingIsSent();
    void setRefusedByTheRadiosState_data();
    void setRefusedByTheRadiosState();
    void badFiles_data();
    void badFiles();
    void readBackMismatch_data();
    void readBackMismatch();
    void radioFailures_data();
    void radioFailures();
    void diff_data();
    void diff();
    void usageErrors_data();
    void usageErrors();
    void help_data();
    void help();
    void scanFindsRadios();
    void scanReportsNone();
    void scriptInputs_data();
    void scriptInputs();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void readOntoSpecialFiles_data();
    void readOntoSpecialFiles();
    void secondNameOfAHeldPortIsRefused();
    void portNameKeepsItsBlanks();
    void sameDeviceTwice_data();
    void sameDeviceTwice();
    void changesListedAndBackupKept_data();
    void changesListedAndBackupKept();
    void dryRunWritesNothing_data();
    void dryRunWritesNothing();
    void unwritableBackupStopsTheWrite();
    void writeKeepsBackupsPrivate_data();
    void writeKeepsBackupsPrivate();
    void clonesWrittenAtOnceKeepEveryBackup_data();
    void clonesWrittenAtOnceKeepEveryBackup();
    void readSeveralIntoFolder();
    void radiosSharingAMacKeepTheirFiles();
    void allFoundRadios();
    void outputsAgreeOnOneRadio();
    void paramsListIsTheReadmeTable();
    void batchWrite_data();
    void batchWrite();
    void badManifestRefusedBeforeAnyPortOpens_data();
    void badManifestRefusedBeforeAnyPortOpens();
    void interruptedWriteLeavesConfigurationMode_data();
    void interruptedWriteLeavesConfigurationMode();
    void secondInterruptEndsAtOnce();

private:
    // Runs qdm-cli with the test's own settings store and waits for it (bounded).
    Run cli(const QStringList& arguments, const QByteArray& input = {});
    // Runs a bash script as a production script would run qdm-cli. It sees $CLI, $FILE (the
    // fixture), $OTHER (the fixture on channel 31), $PORT (the simulator, when given), $FIFO
    // (a new named pipe) and $OUT (a path in the test's folder), and the function `slowly`,
    // which copies a file to standard output in two parts with pauses, as a generator
    // that takes its time would.
    Run script(const QString& text, const QString& port = {});
    // Starts program with environment() plus the given variables, with input on its standard
    // input; ProgramRun::of waits for it and gives its exit code and both outputs.
    Run runProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                   const QMap<QString, QString>& variables = {});
    // The parameters of an image file as show --json gives them.
    QJsonObject shown(const QString& path);
    // Writes the image in the .ee format into m_files and returns the path; a failure only logs a
    // warning, so the later checks are what catch it.
    QString writeImage(const QString& name, const ParameterImage& image);
    // Stores Settings/Multi_Build in the window's settings store, which qdm-cli reads when
    // --multipoint is not given.
    void setMultiBuild(const QString& value);
    // The backups the tool has kept for the radio with this MAC address, oldest first.
    QStringList backups(const QString& mac) const;
    // What qdm-cli runs with: the test's settings store and data folder.
    QProcessEnvironment environment() const;
    // Simulated radios on the PC's rate, each with the factory image but a MAC address of its
    // own (last byte 0x21, 0x22, ...), tracing what they are sent; `faults[i]` for radio i.
    void startRadios(std::vector<std::unique_ptr<RadioSimFixture>>& radios, int count,
                     const QList<QStringList>& faults = {});

    QString m_dataHome; // XDG_DATA_HOME for the next runs when not empty, else m_data
    // XDG_CONFIG_HOME for the tool and the QSettings path for this process, so both share one
    // settings store.
    QTemporaryDir m_config;
    // Scratch folder for images, pipes, manifests and read output.
    QTemporaryDir m_files;
    QTemporaryDir m_data; // XDG_DATA_HOME: the tool's backups go here, never into the home
    // show --json of the fixture, taken once in initTestCase; checks copy it and adjust the keys a
    // run changes.
    QJsonObject m_fieldUnit;
};

void TestCli::initTestCase()
{
    // All three folders must exist before any path below is built from them.
    QVERIFY(m_config.isValid() && m_files.isValid() && m_data.isValid());
    // The usual umask, which lets everyone read what a program creates unless it says
    // otherwise; the tool inherits it.
    ::umask(022);
    // The tool reads the window's settings store; here it is a temporary one, seen by this
    // process through setPath and by the tool through XDG_CONFIG_HOME.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    // Both formats are redirected, so the store is the temporary one whichever format a QSettings
    // here uses.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    // True is the default every case starts from; cases that change it put True back after their
    // run.
    setMultiBuild(QStringLiteral("True"));

    // Also proves that show --json works before any case relies on m_fieldUnit.
    const Run show = cli({QStringLiteral("show"), fieldUnitPath(), QStringLiteral("--json")});
    QCOMPARE(show.exitCode, 0);
    m_fieldUnit = QJsonDocument::fromJson(show.out).object();
    // Every parameter the window shows, and nothing else.
    QCOMPARE(m_fieldUnit.size(), 20);
}

// Every case starts with no port named in [Ports]. A name left by an earlier case points at a
// pseudo-terminal that the system hands to the next simulator to start, perhaps another test
// program's, and a search of every port (scan, --all) would talk to that radio.
void TestCli::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                    QStringLiteral(QDM_WINDOW_SETTINGS_NAME));
    // Removes the whole group, every COMn entry at once; sync writes it before the case's first
    // run.
    store.remove(QStringLiteral("Ports"));
    store.sync();
}

Run TestCli::cli(const QStringList& arguments, const QByteArray& input)
{
    return runProgram(QStringLiteral(QDM_CLI), arguments, input);
}

Run TestCli::script(const QString& text, const QString& port)
{
    // A fixed pipe and output path per script; both are removed first so mkfifo can make the pipe
    // again and $OUT starts absent.
    const QString fifo = m_files.filePath(QStringLiteral("pipe"));
    const QString out = m_files.filePath(QStringLiteral("out"));
    QFile::remove(fifo);
    QFile::remove(out);
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        qWarning("mkfifo %s failed", qPrintable(fifo));
    // OTHER differs from FILE only in channel 31, which is why diffs between them print the single
    // line "rf_channel: 30 -> 31".
    ParameterImage other = fieldUnit();
    other.set(RfChannel, 31);

    // head -c 102 gives bytes 1 to 102 and tail -c +103 starts at byte 103, so the two parts are
    // the whole file with no overlap, and the sleeps leave the reader holding a partial file in
    // between.
    const QString prelude = QStringLiteral(
        "slowly() { sleep 0.1; head -c 102 \"$1\"; sleep 0.2; tail -c +103 \"$1\"; }\n");
    // Writers into the pipe that nobody opened are not left behind.
    const QString ending =
        QStringLiteral("\nstatus=$?; kill $(jobs -p) 2>/dev/null; exit $status\n");
    const QMap<QString, QString> variables{
        {QStringLiteral("CLI"), QStringLiteral(QDM_CLI)},
        {QStringLiteral("FILE"), fieldUnitPath()},
        {QStringLiteral("OTHER"), writeImage(QStringLiteral("other.ee"), other)},
        {QStringLiteral("PORT"), port},
        {QStringLiteral("FIFO"), fifo},
        {QStringLiteral("OUT"), out}};
    // The prelude, the case's text and the ending run as one bash -c script with empty standard
    // input.
    return runProgram(QStringLiteral("bash"), {QStringLiteral("-c"), prelude + text + ending}, {},
                      variables);
}

QProcessEnvironment TestCli::environment() const
{
    // The system environment keeps PATH and the like for the child; only the two XDG folders are
    // replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    // m_dataHome lets a single run use another data folder; otherwise backups land in m_data,
    // where backups() looks.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome.isEmpty() ? m_data.path() : m_dataHome);
    return env;
}

void TestCli::startRadios(std::vector<std::unique_ptr<RadioSimFixture>>& radios, int count,
                          const QList<QStringList>& faults)
{
    for (int i = 0; i < count; ++i) {
        QByteArray eeprom = RadioSimFixture::factoryEeprom();
        // Each radio gets its own last MAC byte, 0x21 for radio 0, 0x22 for radio 1, and so on, so
        // reports can be matched to radios.
        eeprom[MacStart + MacLength - 1] = char(0x21 + i);
        radios.push_back(std::make_unique<RadioSimFixture>());
        // faults.value(i) is an empty list when faults has no entry i, so faults may be shorter
        // than count.
        const QStringList options =
            AtPcRate + QStringList{QStringLiteral("--verbose")} + faults.value(i);
        // A failed start returns from this helper and marks the test failed.
        QVERIFY2(radios.back()->start(options, eeprom), qPrintable(radios.back()->failure()));
    }
}

Run TestCli::runProgram(const QString& program, const QStringList& arguments,
                        const QByteArray& input, const QMap<QString, QString>& variables)
{
    QProcessEnvironment env = environment();
    // Variables are inserted after environment(), so a script variable of the same name would
    // replace the inherited one.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        env.insert(it.key(), it.value());
    return ProgramRun::of(program, arguments, env, input);
}

QJsonObject TestCli::shown(const QString& path)
{
    // The exit code is not checked; a failed show parses to an empty object, which then fails the
    // caller's comparison.
    const Run show = cli({QStringLiteral("show"), QStringLiteral("--json"), path});
    return QJsonDocument::fromJson(show.out).object();
}

QString TestCli::writeImage(const QString& name, const ParameterImage& image)
{
    const QString path = m_files.filePath(name);
    QString reason;
    // A serialisation failure writes an empty file and logs the reason.
    if (!EeFormat::writeFile(path, EeFormat::serialise(image).value_or(QByteArray()), &reason))
        qWarning("%s: %s", qPrintable(path), qPrintable(reason));
    return path;
}

void TestCli::setMultiBuild(const QString& value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                    QStringLiteral(QDM_WINDOW_SETTINGS_NAME));
    // sync puts the value on disk before the next qdm-cli starts and reads it.
    store.setValue(QStringLiteral("Settings/Multi_Build"), value);
    store.sync();
}

void TestCli::readThenShow_data()
{
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<bool>("toFile");

    // Two ways to name the port and the output: a device path with -o, or COM1 resolved through
    // [Ports] with the image on standard output.
    QTest::newRow("device path, -o FILE") << false << true;
    QTest::newRow("COM1 from [Ports], standard output") << true << false;
}

void TestCli::readThenShow()
{
    QFETCH(bool, byNumber);
    QFETCH(bool, toFile);

    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(fieldUnit())), qPrintable(sim.failure()));
    // Records the simulator's device as port 1 in the window's [Ports], which is how COM1 resolves
    // in the byNumber row.
    sim.pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 1);
    const QString port = byNumber ? QStringLiteral("COM1") : sim.devicePath();
    const QString output = m_files.filePath(QStringLiteral("read.ee"));
    // Removed first so the check below that no file appeared means something for the
    // standard-output row.
    QFile::remove(output);

    QStringList arguments{QStringLiteral("read"), QStringLiteral("--port"), port};
    if (toFile)
        arguments << QStringLiteral("-o") << output;
    const Run read = cli(arguments);
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    // Status messages go to standard error, keeping standard output for the image itself.
    QVERIFY(read.err.contains(QStringLiteral("Read successful.")));

    // The image as the program writes files: the fixture, byte for byte.
    const QByteArray file = toFile ? fileBytes(output) : read.out;
    // The tool writes exactly the bytes of the fixture file, so the .ee output matches the fixture
    // down to its line endings.
    QCOMPARE(file, fileBytes(fieldUnitPath()));
    // Exactly one destination receives the image: with -o standard output stays empty, and without
    // it no file is created.
    QVERIFY(toFile ? read.out.isEmpty() : !QFile::exists(output));

    // What a script does next: show the image it read (from standard input here).
    const Run show =
        cli({QStringLiteral("show"), QStringLiteral("--json"), QStringLiteral("-")}, file);
    QCOMPARE(show.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(show.out).object(), m_fieldUnit);
}

void TestCli::showJson_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    // The key serves both as the row's name and as its value.
    const auto row = [](const char* key, const QJsonValue& value) {
        QTest::newRow(key) << QString::fromLatin1(key) << value;
    };
    row("rf_channel", 30);
    row("role", QStringLiteral("server"));
    row("system_id", 200);
    row("destination_address", QStringLiteral("00:11:22:33:44:55"));
    row("key", QJsonArray{10, 20, 30, 40, 50, 60, 70});
    row("interface_baud_rate", 9600);
    row("interface_baud_divisor", 232);
    row("interface_timeout", 9);
    row("tx_retries", 7);
    row("broadcast_attempts", 2);
    row("modem_mode", true);
    row("parity", false);
    row("full_duplex", false);
    row("rts_enable", true);
    row("data_encryption", true);
    row("zn_mode", false);
    // 255 is the fixture's last MAC byte, FF.
    row("node_number", 255);
    row("firmware_version", QStringLiteral("2.05    "));
    row("mac_address", QStringLiteral("00:11:22:33:0A:FF"));
    row("rf_delivery", QStringLiteral("addressed"));
}

// show --json on the fixture parses back to the values the fixture holds.
void TestCli::showJson()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);

    // Checked first, so a missing key fails with its name instead of comparing an undefined value.
    QVERIFY2(m_fieldUnit.contains(key), qPrintable(key));
    QCOMPARE(m_fieldUnit.value(key), expected);
}

void TestCli::showFile_data()
{
    // An address of -1 leaves the fixture unchanged.
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");

    // Table lines pad the name to 24 columns: "interface_baud_rate" is 19 characters followed by 5
    // blanks.
    QTest::newRow("the fixture as a table")
        << -1 << 0 << 0 << "interface_baud_rate     9600" << QString();
    // Divisor 100 is none of the list's standard divisors; its rate is shown with three decimals,
    // as the window's extra entry shows it.
    QTest::newRow("unlisted divisor: the list's extra entry")
        << int(BaudDivisor) << 100 << 0 << "interface_baud_rate     1476.923" << QString();
    QTest::newRow("no role, no delivery")
        << int(Role) << 0 << 0 << "rf_delivery             none" << QString();
    // 0xE2 reads as off, which the badFiles row writing E3 for ZN mode on relies on.
    QTest::newRow("ZN mode byte 0xE2 is off")
        << int(ZnMode) << 0xE2 << 0 << "zn_mode                 off" << QString();
    // The table is still printed with the role marked invalid, but the exit status is 1 and the
    // message goes to standard error.
    QTest::newRow("role byte 3 cannot be shown")
        << int(Role) << 3 << 1 << "role                    invalid (3)"
        << "Some variables in the radio have invalid values.\nPlease contact technical support.";
}

void TestCli::showFile()
{
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QFETCH(QString, message);

    ParameterImage image = fieldUnit();
    if (address >= 0)
        image.set(address, static_cast<quint8>(value));
    // show reads the file directly; no port or radio is involved.
    const Run show = cli({QStringLiteral("show"), writeImage(QStringLiteral("show.ee"), image)});
    QCOMPARE(show.exitCode, exitCode);
    const QStringList lines = QString::fromLocal8Bit(show.out).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(line), show.out.constData());
    // Trimmed standard error must equal the message; for valid rows it must be empty.
    QCOMPARE(show.err.trimmed(), message);
}

void TestCli::writeKeepsTheRadiosOwnBytes_data()
{
    // An empty multipoint leaves out --multipoint, so the stored Multi_Build decides.
    QTest::addColumn<QString>("multipoint");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("znMode");
    QTest::addColumn<QString>("delivery");

    // The fixture is a server outside ZN mode: it broadcasts only in a point-to-multipoint
    // system.
    QTest::newRow("--multipoint yes") << "yes"
                                      << "False" << false << "broadcast";
    QTest::newRow("--multipoint no") << "no"
                                     << "True" << false << "addressed";
    QTest::newRow("stored Multi_Build True") << QString() << "True" << false << "broadcast";
    QTest::newRow("stored Multi_Build False") << QString() << "False" << false << "addressed";
    // In ZN mode a server never broadcasts, and the file's node number, the last MAC byte,
    // is written as the window writes it.
    QTest::newRow("file in ZN mode") << "yes"
                                     << "True" << true << "addressed";
}

// Load File then Write Radio: the file's parameters over the radio's own image.
void TestCli::writeKeepsTheRadiosOwnBytes()
{
    QFETCH(QString, multipoint);
    QFETCH(QString, stored);
    QFETCH(bool, znMode);
    QFETCH(QString, delivery);

    // Stored before the run, since the tool reads it at start.
    setMultiBuild(stored);
    RadioSimFixture sim;
    // A simulator with its default factory image, whose MAC, firmware and other bytes must survive
    // the write.
    QVERIFY2(sim.start(), qPrintable(sim.failure()));
    const QByteArray factory = RadioSimFixture::factoryEeprom();
    ParameterImage file = fieldUnit();
    // Sets ZN mode from the row; everything else in the file is the fixture's.
    file.set(ZnMode, znMode ? ModeOn : ModeOff);
    const QString path = writeImage(QStringLiteral("write.ee"), file);

    QStringList arguments{QStringLiteral("write"), QStringLiteral("--port"), sim.devicePath(),
                          path};
    if (!multipoint.isEmpty())
        arguments << QStringLiteral("--multipoint") << multipoint;
    const Run write = cli(arguments);
    // Restored before any check, because a failing check returns at once and would otherwise leave
    // a False for the later cases.
    setMultiBuild(QStringLiteral("True"));
    QVERIFY2(write.exitCode == 0, qPrintable(write.err));
    QVERIFY(write.err.contains(QStringLiteral("EEPROM successfully updated.  Power must be "
                                              "cycled on the QDM before changes will take "
                                              "effect.")));

    // The notice appears only in ZN mode, when the file's node number 255 replaces the factory's
    // last MAC byte 01.
    QCOMPARE(write.err.contains(QStringLiteral("Node number 255 from the file (ZN mode on) "
                                               "replaces the last byte of the radio's MAC "
                                               "address, 01.")),
             znMode);

    const QByteArray radio = sim.eeprom();
    // A full EEPROM, so the byte loop below reads no address past its end.
    QCOMPARE(radio.size(), ParameterImage::Size);
    // MAC, firmware version and every uninterpreted byte are the radio's.
    for (int address = 0; address < ParameterImage::Size; ++address) {
        // Skips the form's addresses and, in ZN mode, the node number address, which the file
        // writes.
        if (!writtenFromForm(address) && !(znMode && address == NodeNumber))
            QVERIFY2(radio.at(address) == factory.at(address),
                     qPrintable(QString::number(address)));
    }
    // Every parameter is the file's, the delivery as the system configuration makes it.
    QJsonObject expected = m_fieldUnit;
    // Firmware and MAC are the factory radio's: "1.11    " and 00:50:C2:4A:10:01, unless ZN mode
    // writes FF into the last byte.
    expected.insert(QStringLiteral("firmware_version"), QStringLiteral("1.11    "));
    expected.insert(QStringLiteral("mac_address"), znMode ? QStringLiteral("00:50:C2:4A:10:FF")
                                                          : QStringLiteral("00:50:C2:4A:10:01"));
    // The node number follows the MAC's last byte either way: 01 gives 1, FF gives 255.
    expected.insert(QStringLiteral("node_number"), znMode ? 255 : 1);
    expected.insert(QStringLiteral("zn_mode"), znMode);
    expected.insert(QStringLiteral("rf_delivery"), delivery);
    QCOMPARE(shown(sim.eepromPath()), expected);
    // The bits of the option bytes the window does not own are the radio's too.
    QCOMPARE(radio.at(OptionsA) & ~0x42, factory.at(OptionsA) & ~0x42);
    QCOMPARE(radio.at(OptionsB) & ~0x16, factory.at(OptionsB) & ~0x16);
}

void TestCli::setChangesNamedParameters_data()
{
    QTest::addColumn<QStringList>("assignments");
    // The keys a row changes; every other key must keep the fixture's value, apart from
    // rf_delivery, which the test sets first.
    QTest::addColumn<QVariantMap>("changed"); // show --json keys and their new values
    QTest::addColumn<QString>("note");

    // A client is addressed, so this row's rf_delivery replaces the broadcast a server gets with
    // --multipoint yes.
    QTest::newRow("channel and role")
        << QStringList{"rf_channel=47", "role=client"}
        << QVariantMap{{"rf_channel", 47}, {"role", "client"}, {"rf_delivery", "addressed"}}
        << QString();
    // Divisor 244's minimum time-out is below the fixture's 9, so the time-out stays and nothing
    // is raised.
    QTest::newRow("rate above the time-out's minimum")
        << QStringList{"interface_baud_rate=19200"}
        << QVariantMap{{"interface_baud_rate", 19200}, {"interface_baud_divisor", 244}}
        << QString();
    // 1200's minimum time-out is 34, above the fixture's 9, so the tool raises it and says so;
    // divisor 64 and minimum 34 agree with the window's default-crystal case for 1200.
    QTest::newRow("rate whose minimum raises the time-out")
        << QStringList{"interface_baud_rate=1200"}
        << QVariantMap{{"interface_baud_rate", 1200},
                       {"interface_baud_divisor", 64},
                       {"interface_timeout", 34}}
        << "Interface time-out raised from 9 to 34, the minimum at 1200 baud.";
    // An explicit time-out of 40 at or above the minimum of 34 is kept with no notice, though it
    // is named before the rate.
    QTest::newRow("rate and time-out together")
        << QStringList{"interface_timeout=40", "interface_baud_rate=1200"}
        << QVariantMap{{"interface_baud_rate", 1200},
                       {"interface_baud_divisor", 64},
                       {"interface_timeout", 40}}
        << QString();
    // Lower-case hex without separators, and a decimal with a leading zero, come back in the
    // boxes' forms: upper-case with colons, and 7.
    QTest::newRow("bytes, normalised as the boxes normalise them")
        << QStringList{"destination_address=a0b1c2d3e4f5", "key=0,1,2,3,4,5,255", "system_id=007"}
        << QVariantMap{{"destination_address", "A0:B1:C2:D3:E4:F5"},
                       {"key", QVariantList{0, 1, 2, 3, 4, 5, 255}},
                       {"system_id", 7}}
        << QString();
    QTest::newRow("options") << QStringList{"modem_mode=off", "parity=ON", "full_duplex=on",
                                            "rts_enable=off", "data_encryption=off"}
                             << QVariantMap{{"modem_mode", false},
                                            {"parity", true},
                                            {"full_duplex", true},
                                            {"rts_enable", false},
                                            {"data_encryption", false}}
                             << QString();
    // Both extremes of the byte fields, 0 and 255, are accepted.
    QTest::newRow("ZN mode with a node number, the last MAC byte")
        << QStringList{"zn_mode=on", "node_number=7", "tx_retries=0", "broadcast_attempts=255"}
        << QVariantMap{{"zn_mode", true},
                       {"node_number", 7},
                       {"mac_address", "00:11:22:33:0A:07"},
                       {"rf_delivery", "addressed"}, // a server in ZN mode never broadcasts
                       {"tx_retries", 0},
                       {"broadcast_attempts", 255}}
        << QString();
}

void TestCli::setChangesNamedParameters()
{
    QFETCH(QStringList, assignments);
    QFETCH(QVariantMap, changed);
    QFETCH(QString, note);

    RadioSimFixture sim;
    QVERIFY2(
        sim.start(AtPcRate + QStringList{QStringLiteral("--verbose")}, eepromBytes(fieldUnit())),
        qPrintable(sim.failure()));
    // --multipoint yes gives the broadcast delivery the expected object starts from.
    const Run set =
        cli(QStringList{QStringLiteral("set"), QStringLiteral("--port"), sim.devicePath(),
                        QStringLiteral("--multipoint"), QStringLiteral("yes")} +
            assignments);
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    // "raised" appears on standard error exactly when the row expects the time-out notice.
    QCOMPARE(set.err.contains(QStringLiteral("raised")), !note.isEmpty());
    if (!note.isEmpty())
        QVERIFY2(set.err.contains(note), qPrintable(set.err));

    // Only the named parameters (and what follows from them) change; as the fixture is a
    // server outside ZN mode in a point-to-multipoint system, it now broadcasts.
    QJsonObject expected = m_fieldUnit;
    expected.insert(QStringLiteral("rf_delivery"), QStringLiteral("broadcast"));
    // A row's rf_delivery, as in "channel and role", replaces the broadcast set above.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        expected.insert(it.key(), QJsonValue::fromVariant(it.value()));
    QCOMPARE(shown(sim.eepromPath()), expected);

    // Stopping first makes the simulator's whole trace available to read.
    sim.stop();
    // Ends with LeaveCommand, so the radio was let out of configuration mode after the write.
    QVERIFY(sentToRadio(sim.process().readAllStandardError()).endsWith(LeaveCommand));
}

void TestCli::setRefusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QString>("message");

    // The window's wording, reused for range errors, for empty values and for values too long for
    // any integer.
    const QString channel = "Channel Number has a minimum value of 16 and a maximum value of 47.";
    QTest::newRow("channel below 16") << QStringList{"rf_channel=15"} << channel;
    QTest::newRow("channel above 47") << QStringList{"rf_channel=48"} << channel;
    // "2O" is a letter O, not a zero: the not-a-number sentence precedes the range.
    QTest::newRow("channel not a number")
        << QStringList{"rf_channel=2O"} << "\"2O\" is not a number. " + channel;
    QTest::newRow("channel empty") << QStringList{"rf_channel="} << channel;
    // Twenty digits give the range message rather than an overflow or wrap-around.
    QTest::newRow("channel of twenty digits")
        << QStringList{"rf_channel=99999999999999999999"} << channel;
    QTest::newRow("retries above 255")
        << QStringList{"tx_retries=256"} << "Transmit Retries has a maximum value of 255.";
    // A negative value is reported against the maximum, so the message is the maximum alone.
    QTest::newRow("broadcast attempts negative")
        << QStringList{"broadcast_attempts=-1"} << "Broadcast Attempts has a maximum value of 255.";
    QTest::newRow("system id above 255")
        << QStringList{"system_id=300"} << "System Identification has a maximum value of 255.";
    // With ZN mode turned on in the same command, node number 0 fails the 1..255 range.
    QTest::newRow("node number 0")
        << QStringList{"zn_mode=on", "node_number=0"} << "Node Number should be between 1 and 255.";
    QTest::newRow("key byte above 255")
        << QStringList{"key=1,2,3,4,5,6,256"} << "DES sections have a maximum value of 255.";
    QTest::newRow("key of six bytes") << QStringList{"key=1,2,3,4,5,6"} << "key takes seven bytes";
    QTest::newRow("destination byte of three digits")
        << QStringList{"destination_address=00:11:22:33:44:555"}
        << "Destination Address sections must be set between 0 and FF.";
    QTest::newRow("destination not hexadecimal")
        << QStringList{"destination_address=00:11:22:33:44:GG"}
        << "\"GG\" is not a number. Destination Address sections must be set between 0 and FF.";
    QTest::newRow("destination of five bytes")
        << QStringList{"destination_address=0011223344"} << "destination_address takes six bytes";
    // 9600's minimum time-out is 5, so 4 fails, and the message names 5 as the lower bound.
    QTest::newRow("time-out below the minimum of the rate given")
        << QStringList{"interface_baud_rate=9600", "interface_timeout=4"}
        << "Interface Timeout must be set between 5 and 255.";
    // With no rate named, the bound shown is 0, because the radio's own rate is not read before
    // the refusal.
    QTest::newRow("time-out above 255") << QStringList{"interface_timeout=256"}
                                        << "Interface Timeout must be set between 0 and 255.";
    QTest::newRow("rate not in the list")
        << QStringList{"interface_baud_rate=300"} << "interface_baud_rate takes one of 1200";
    QTest::newRow("role") << QStringList{"role=master"} << "role takes server or client";
    QTest::newRow("option") << QStringList{"modem_mode=yes"} << "modem_mode takes on or off";
    // Both names are valid, but a node number is refused unless ZN mode is on.
    QTest::newRow("node number with ZN mode off")
        << QStringList{"zn_mode=off", "node_number=5"}
        << "node_number is written only while ZN mode is on";
    QTest::newRow("not a parameter") << QStringList{"channel=20"} << "channel is not a parameter";
    QTest::newRow("not settable") << QStringList{"mac_address=00:11:22:33:44:55"}
                                  << "mac_address cannot be set";
    QTest::newRow("given twice") << QStringList{"rf_channel=20", "rf_channel=21"}
                                 << "rf_channel is given twice";
    QTest::newRow("no value") << QStringList{"rf_channel"} << "\"rf_channel\" is not NAME=VALUE";
    // One bad assignment refuses the whole command, including the valid channel.
    QTest::newRow("one good, one bad") << QStringList{"rf_channel=20", "system_id=256"}
                                       << "System Identification has a maximum value of 255.";
}

// A refused value ends the command before the port is even opened: the radio sees no byte.
void TestCli::setRefusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, assignments);
    QFETCH(QString, message);

    RadioSimFixture sim;
    QVERIFY2(
        sim.start(AtPcRate + QStringList{QStringLiteral("--verbose")}, eepromBytes(fieldUnit())),
        qPrintable(sim.failure()));
    // The simulator's EEPROM file before the run, compared at the end to prove nothing was
    // written.
    const QByteArray before = fileBytes(sim.eepromPath());

    const Run set =
        cli(QStringList{QStringLiteral("set"), QStringLiteral("--port"), sim.devicePath()} +
            assignments);
    // Exit status 2, as for usage errors, and the message follows the "qdm-cli set: " prefix.
    QCOMPARE(set.exitCode, 2);
    QVERIFY2(set.err.startsWith(QStringLiteral("qdm-cli set: ") + message), qPrintable(set.err));

    // The same command line against a port that does not exist is refused the same way,
    // not with "Unable to open port.": the tool never tried to open it.
    const Run nowhere = cli(QStringList{QStringLiteral("set"), QStringLiteral("--port"),
                                        m_files.filePath(QStringLiteral("no-such-port"))} +
                            assignments);
    QCOMPARE(nowhere.exitCode, 2);
    // Standard error matches byte for byte, so neither run reached the port.
    QCOMPARE(nowhere.err, set.err);

    sim.stop();
    // An empty trace: the radio received not a single byte.
    QCOMPARE(sentToRadio(sim.process().readAllStandardError()), QString());
    QCOMPARE(fileBytes(sim.eepromPath()), before);
}

void TestCli::setRefusedByTheRadiosState_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<int>("role");
    // The role column applies to every row, 1 for a valid role; address names one more byte of the
    // radio to change.
    QTest::addColumn<int>("address"); // a byte of the radio set to value; -1 for none
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString timeout = "Interface Timeout must be set between 5 and 255.";
    // The radio's own rate is 9600, so only after reading it can 4 be refused with 5 as its bound.
    QTest::newRow("time-out below the minimum of the radio's 9600")
        << QStringList{"interface_timeout=4"} << 1 << -1 << 0 << 2 << timeout;
    QTest::newRow("node number while the radio's ZN mode is off")
        << QStringList{"node_number=7"} << 1 << -1 << 0 << 2
        << "node_number is written only while ZN mode is on";
    // An invalid byte in the radio gives exit status 1 and the window's message, not status 2.
    QTest::newRow("radio with role byte 3")
        << QStringList{"rf_channel=20"} << 3 << -1 << 0 << 1
        << "Some variables in the radio have invalid values.\nPlease contact technical support.";
    // The radio's own values go through the same ranges as the changed ones.
    QTest::newRow("radio's own channel 5")
        << QStringList{"system_id=7"} << 1 << RfChannel << 5 << 2
        << "Channel Number has a minimum value of 16 and a maximum value of 47.";
    // The radio's time-out of 2 at 9600 fails its rate's minimum, though only the retries were
    // named.
    QTest::newRow("radio's own time-out below its rate's minimum")
        << QStringList{"tx_retries=3"} << 1 << InterfaceTimeout << 2 << 2 << timeout;
    // Turning ZN mode on brings the radio's node number 0 into the 1..255 range check.
    QTest::newRow("ZN mode on over the radio's node number 0")
        << QStringList{"zn_mode=on"} << 1 << NodeNumber << 0 << 2
        << "Node Number should be between 1 and 255.";
}

// Checks that need the radio's image refuse after reading it: nothing is written and
// configuration mode is left.
void TestCli::setRefusedByTheRadiosState()
{
    QFETCH(QStringList, assignments);
    QFETCH(int, role);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    ParameterImage radio = fieldUnit();
    // Cast to a byte; every role here is 1 or 3.
    radio.set(Role, static_cast<quint8>(role));
    if (address >= 0)
        radio.set(address, static_cast<quint8>(value));
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate + QStringList{QStringLiteral("--verbose")}, eepromBytes(radio)),
             qPrintable(sim.failure()));
    const QByteArray before = fileBytes(sim.eepromPath());

    const Run set =
        cli(QStringList{QStringLiteral("set"), QStringLiteral("--port"), sim.devicePath()} +
            assignments);
    // 2 for range refusals and 1 for the invalid role, matching the rows.
    QCOMPARE(set.exitCode, exitCode);
    // No "qdm-cli set: " prefix here, unlike refusals made before the port is opened.
    QVERIFY2(set.err.startsWith(message), qPrintable(set.err));

    sim.stop();
    const QString sent = sentToRadio(sim.process().readAllStandardError());
    // "CC C1" marks a block write in the trace, so none was sent.
    QVERIFY(!sent.contains(QStringLiteral("CC C1")));
    // The radio was read, so configuration mode was entered, and it is left again.
    QVERIFY(sent.endsWith(LeaveCommand));
    QCOMPARE(fileBytes(sim.eepromPath()), before);
}

void TestCli::badFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QString>("message");

    // The fixture file's lines are four bytes each, so line n starts at byte (n - 1) * 4 and the
    // value of address a at a * 4.
    QByteArray fixture = fileBytes(fieldUnitPath());
    QByteArray badLine = fixture;
    badLine.replace(4, 2, "G1");
    QByteArray invalidRole = fixture;
    // Puts 03 on the role address's line of the raw file, bypassing ParameterImage.
    invalidRole.replace(Role * 4, 2, "03");

    // Empty content makes badFiles use a path that does not exist; the message begins with that
    // file's name.
    QTest::newRow("show: no such file") << "show" << QByteArray() << "missing.ee: ";
    QTest::newRow("show: a line that is not hexadecimal")
        << "show" << badLine << "bad.ee: line 2 (\"G1\") is not a hexadecimal number.";
    // 255 * 4 bytes are exactly the first 255 lines.
    QTest::newRow("write: a file of 255 lines")
        << "write" << fixture.left(255 * 4)
        << "bad.ee: the file ends before line 256; a parameter file has 256 lines.";
    QTest::newRow("write: a value above FF")
        << "write" << QByteArray(fixture).replace(0, 4, "100\n")
        << "bad.ee: line 1 (\"100\") is above FF.";
    QTest::newRow("write: a role the window cannot show")
        << "write" << invalidRole
        << "Some variables in the radio have invalid values.\nPlease contact technical support.";
    // A value outside its field's range, checked as Write Radio checks the window's fields.
    QTest::newRow("write: channel 5")
        << "write" << QByteArray(fixture).replace(RfChannel * 4, 2, "05")
        << "Channel Number has a minimum value of 16 and a maximum value of 47.";
    QTest::newRow("write: a time-out below the minimum of the file's 9600")
        << "write" << QByteArray(fixture).replace(InterfaceTimeout * 4, 2, "04")
        << "Interface Timeout must be set between 5 and 255.";
    // E3 turns ZN mode on, E2 being off, so node number 0 becomes subject to the 1..255 range.
    QTest::newRow("write: node number 0 in ZN mode")
        << "write"
        << QByteArray(fixture).replace(ZnMode * 4, 2, "E3").replace(NodeNumber * 4, 2, "00")
        << "Node Number should be between 1 and 255.";
}

// A file that cannot be used is refused whole, before any port is opened.
void TestCli::badFiles()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    // missing.ee is never created; rows with content write bad.ee instead.
    QString path = m_files.filePath(QStringLiteral("missing.ee"));
    if (!content.isEmpty()) {
        path = m_files.filePath(QStringLiteral("bad.ee"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    RadioSimFixture sim;
    // Started for show too, only so its empty trace proves that no command touched a radio.
    QVERIFY2(sim.start({QStringLiteral("--verbose")}), qPrintable(sim.failure()));
    QStringList arguments{command, path};
    // Only write takes a port; show reads the file alone.
    if (command == QLatin1String("write"))
        arguments << QStringLiteral("--port") << sim.devicePath();

    const Run run = cli(arguments);
    // A bad file gives exit status 1, nothing on standard output and a reason naming the file.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    sim.stop();
    QCOMPARE(sentToRadio(sim.process().readAllStandardError()), QString());
}

void TestCli::readBackMismatch_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("write") << QStringList{"write", fieldUnitPath()};
    QTest::newRow("set") << QStringList{"set", "rf_channel=20"};
}

void TestCli::readBackMismatch()
{
    QFETCH(QStringList, arguments);

    RadioSimFixture sim;
    // --corrupt-readback 100 makes the radio's answer after the write differ from what was
    // written.
    QVERIFY2(sim.start({QStringLiteral("--corrupt-readback"), QStringLiteral("100"),
                        QStringLiteral("--verbose")}),
             qPrintable(sim.failure()));
    const Run run = cli(arguments + QStringList{QStringLiteral("--port"), sim.devicePath()});
    // Exit status 3 is kept for a read-back that differs after a write.
    QCOMPARE(run.exitCode, 3);
    // The outcome comes last, after the changes and where the radio's old image is kept: a
    // corrupted radio is where that copy counts.
    const QStringList lines = run.err.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.last(),
             QStringLiteral("EEPROM corrupted! Contact technical support for assistance."));
    // The line before the outcome names the backup taken before the write.
    QVERIFY2(lines.at(lines.size() - 2)
                 .startsWith(QStringLiteral("The radio's configuration before this write is "
                                            "saved in ")),
             qPrintable(run.err));

    sim.stop();
    // Even after a corrupted read-back the radio is let out of configuration mode.
    QVERIFY(sentToRadio(sim.process().readAllStandardError()).endsWith(LeaveCommand));
}

void TestCli::radioFailures_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("arguments");
    // Messages must appear on standard error in this order; leaves says whether the trace ends
    // with LeaveCommand.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("leaves");

    const QString unableToRead = "Unable to read QDM.  Please cycle power and try again.";
    const QString unableToWrite = "Unable to write QDM.  Please cycle power and try again.";
    const QString unableToOpen =
        "Unable to open port.  Check to see that no other programs are using the port.";

    // The radio never entered configuration mode, so there is nothing to leave.
    QTest::newRow("read: no answer to enter")
        << QStringList{"--no-answer", "enter"} << QStringList{"read"} << QStringList{unableToRead}
        << false;
    // Entry succeeded before the failure, so the tool still leaves.
    QTest::newRow("read: block 2 unanswered")
        << QStringList{"--no-answer", "read:2"} << QStringList{"read"} << QStringList{unableToRead}
        << true;
    // With --trace each exchange is reported: the entry bytes and their answer, the blocks at 40
    // and at 80, then the silence and the window's message with the link's details.
    QTest::newRow("read --trace: every exchange, and the wire in the details")
        << QStringList{"--no-answer", "read:2"} << QStringList{"read", "--trace"}
        << QStringList{"sent 41 54 2B 2B 2B 0D; received CC 43 4F 4D; answered after",
                       "sent CC C0 40 40; received CC 40 40 ",
                       "sent CC C0 80 40; received nothing; no matching answer in 3000 ms after",
                       unableToRead,
                       "Sent CC C0 80 40 (read block 3 of 4) at 57600,N,8,1; nothing came back "
                       "in 3000 ms.",
                       "Locate Radio"}
        << true;
    // A stray CR after the radio's answer makes the entry fail, with no leave sent.
    QTest::newRow("show: trailing CR after COM")
        << QStringList{"--trailing-cr", "enter"} << QStringList{"show"} << QStringList{unableToRead}
        << false;
    // Unlike read, write sends LeaveCommand even when entry was never answered.
    QTest::newRow("write: no answer to enter, still leaves")
        << QStringList{"--no-answer", "enter"} << QStringList{"write", fieldUnitPath()}
        << QStringList{unableToWrite} << true;
    QTest::newRow("write: block 1 write unanswered")
        << QStringList{"--no-answer", "write:1"} << QStringList{"write", fieldUnitPath()}
        << QStringList{unableToWrite} << true;
    QTest::newRow("set: block 3 unanswered")
        << QStringList{"--no-answer", "read:3"} << QStringList{"set", "rf_channel=20"}
        << QStringList{unableToWrite} << true;
    // The open failure, the path and the read failure follow each other, and the radio gets
    // nothing.
    QTest::newRow("read: no such device")
        << QStringList() << QStringList{"read", "--port", "/dev/qdm-no-such-port"}
        << QStringList{unableToOpen, "/dev/qdm-no-such-port", unableToRead} << false;
    // The port itself is lost, so no LeaveCommand can reach the radio.
    QTest::newRow("write: the line hangs up")
        << QStringList{"--hangup-after", "100"} << QStringList{"write", fieldUnitPath()}
        << QStringList{"Port not open.  Check the PC Settings page.", unableToWrite} << false;
}

// A radio or a port that fails: exit status 1 and the window's messages, the link's notices
// first; configuration mode left where the window leaves it.
void TestCli::radioFailures()
{
    QFETCH(QStringList, faults);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, messages);
    QFETCH(bool, leaves);

    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate + faults + QStringList{QStringLiteral("--verbose")},
                       eepromBytes(fieldUnit())),
             qPrintable(sim.failure()));
    const QByteArray before = fileBytes(sim.eepromPath());
    // Rows that name their own port, such as the missing device, keep it.
    if (!arguments.contains(QStringLiteral("--port")))
        arguments << QStringLiteral("--port") << sim.devicePath();
    const QString output = m_files.filePath(QStringLiteral("failed.ee"));
    // Only read takes -o; the check below then proves a failed read leaves no partial file.
    if (arguments.constFirst() == QStringLiteral("read"))
        arguments << QStringLiteral("-o") << output;

    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    // Each search starts where the previous message was found, so the messages must appear in the
    // row's order.
    qsizetype at = 0;
    for (const QString& message : messages) {
        at = run.err.indexOf(message, at);
        QVERIFY2(at >= 0, qPrintable(run.err));
    }
    QVERIFY(!QFile::exists(output));

    sim.stop();
    const QString sent = sentToRadio(sim.process().readAllStandardError());
    QCOMPARE(sent.endsWith(LeaveCommand), leaves);
    // A fault on block 1 of a write may leave part of the write in the EEPROM, so its contents are
    // compared only for the other rows.
    if (!faults.contains(QStringLiteral("write:1")))
        QCOMPARE(fileBytes(sim.eepromPath()), before);
}

void TestCli::diff_data()
{
    // "files" compares two files; "port-first" and "port-last" place the simulated radio before or
    // after the fixture.
    QTest::addColumn<QString>("order"); // files, port-first, port-last
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    // Diff lines read "name: A -> B", A being the first operand.
    const QStringList changes{"rf_channel: 30 -> 31", "zn_mode: off -> on"};
    const QStringList reversed{"rf_channel: 31 -> 30", "zn_mode: on -> off"};
    QTest::newRow("two equal files") << "files" << false << 0 << QStringList();
    QTest::newRow("two files that differ") << "files" << true << 1 << changes;
    QTest::newRow("file, then the radio") << "port-last" << true << 1 << changes;
    QTest::newRow("the radio, then the file") << "port-first" << true << 1 << reversed;
    // With changed false, the radio holds the fixture itself.
    QTest::newRow("radio equal to the file") << "port-first" << false << 0 << QStringList();
}

void TestCli::diff()
{
    QFETCH(QString, order);
    QFETCH(bool, changed);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);

    ParameterImage other = fieldUnit();
    if (changed) {
        other.set(RfChannel, 31);
        other.set(ZnMode, ModeOn);
        other.set(0, 0x42); // not a parameter: not compared
    }
    // Written in every row, but used as the second operand only in "files".
    const QString b = writeImage(QStringLiteral("other.ee"), other);

    // Constructed in every row but started only when a port is compared.
    RadioSimFixture sim;
    QStringList arguments{QStringLiteral("diff"), fieldUnitPath()};
    if (order == QLatin1String("files")) {
        arguments << b;
    } else {
        QVERIFY2(sim.start(AtPcRate, eepromBytes(other)), qPrintable(sim.failure()));
        const QStringList port{QStringLiteral("--port"), sim.devicePath()};
        // port-first builds a new list with the port ahead of the file; port-last appends the port
        // after it.
        arguments = order == QLatin1String("port-first")
                        ? QStringList{QStringLiteral("diff")} + port + QStringList{fieldUnitPath()}
                        : arguments + port;
    }

    const Run diff = cli(arguments);
    // Like diff(1): 0 when equal, 1 when something differs.
    QCOMPARE(diff.exitCode, exitCode);
    // Each difference ends in a newline; equal inputs print nothing at all.
    QCOMPARE(QString::fromLocal8Bit(diff.out),
             lines.isEmpty() ? QString() : lines.join('\n') + '\n');
    QCOMPARE(diff.err, QString());
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // Each message is a prefix; usageErrors also wants the --help hint at the end.
    QTest::newRow("nothing") << QStringList() << "qdm-cli: name a command";
    QTest::newRow("unknown command") << QStringList{"flash"} << "qdm-cli: \"flash\" is not";
    QTest::newRow("unknown option") << QStringList{"read", "--port", "COM1", "--fast"}
                                    << "qdm-cli read: Unknown option 'fast'.";
    QTest::newRow("read without --port") << QStringList{"read"} << "qdm-cli read: --port is";
    QTest::newRow("read with a file")
        << QStringList{"read", "--port", "COM1", "x.ee"} << "qdm-cli read: unexpected argument";
    // Lower-case "com0" is taken as a COM name and refused, because COM numbers start at 1.
    QTest::newRow("--port COM0") << QStringList{"read", "--port", "com0"}
                                 << "qdm-cli read: --port com0: ports are numbered from COM1.";
    // These ports do not exist: usage is checked before any port is opened.
    QTest::newRow("read of two radios without a folder")
        << QStringList{"read", "--port", "/dev/qdm-no-port-a", "--port", "/dev/qdm-no-port-b"}
        << "qdm-cli read: with several radios, -o names the folder for their MAC.ee files.";
    QTest::newRow("diff of two radios")
        << QStringList{"diff", "--port", "/dev/qdm-no-port-a", "--port", "/dev/qdm-no-port-b"}
        << "qdm-cli diff: --port names one radio; 2 were given.";
    QTest::newRow("--manifest beside --port")
        << QStringList{"write", "--manifest", "m.csv", "--port", "/dev/qdm-no-port-a", "f.ee"}
        << "qdm-cli write: --manifest names the radios; leave out --port and --all.";
    QTest::newRow("--all beside --port")
        << QStringList{"set", "--all", "--port", "/dev/qdm-no-port-a", "system_id=3"}
        << "qdm-cli set: give --port or --all, not both.";
    // 300 is not an interface rate, so --baud refuses it before any port is tried.
    QTest::newRow("--baud 300") << QStringList{"read", "--port", "COM1", "--baud", "300"}
                                << "qdm-cli read: --baud 300: the rate must be one of";
    QTest::newRow("show with file and port")
        << QStringList{"show", "a.ee", "--port", "COM1"} << "qdm-cli show: show takes one";
    QTest::newRow("show with nothing") << QStringList{"show"} << "qdm-cli show: show takes one";
    QTest::newRow("write without a file")
        << QStringList{"write", "--port", "COM1"} << "qdm-cli write: write takes one FILE.ee";
    QTest::newRow("write --multipoint maybe")
        << QStringList{"write", "--port", "COM1", "--multipoint", "maybe", "a.ee"}
        << "qdm-cli write: --multipoint takes yes or no";
    QTest::newRow("set without changes")
        << QStringList{"set", "--port", "COM1"} << "qdm-cli set: Name at least one parameter";
    QTest::newRow("set without --port")
        << QStringList{"set", "rf_channel=20"} << "qdm-cli set: --port is";
    QTest::newRow("diff with one file")
        << QStringList{"diff", "a.ee"} << "qdm-cli diff: diff takes two files";
    QTest::newRow("diff with two files and a port")
        << QStringList{"diff", "a.ee", "b.ee", "--port", "COM1"}
        << "qdm-cli diff: diff takes two files";
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Run run = cli(arguments);
    // Usage errors give exit status 2 and nothing on standard output.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    // Every usage error points at --help.
    QVERIFY(run.err.contains(QStringLiteral("--help'.")));
}

void TestCli::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("mentions");

    QTest::newRow("tool") << QStringList{"--help"} << "Usage: qdm-cli COMMAND"
                          << "Exit status";
    // "help set" gives the same usage text as "set --help".
    QTest::newRow("help set") << QStringList{"help", "set"} << "Usage: qdm-cli set (--port P..."
                              << "node_number";
    QTest::newRow("read") << QStringList{"read", "--help"} << "Usage: qdm-cli read (--port P"
                          << "DIR/MAC.ee";
    QTest::newRow("show") << QStringList{"show", "-h"} << "Usage: qdm-cli show"
                          << "--json";
    QTest::newRow("write") << QStringList{"write", "--help"} << "Usage: qdm-cli write (--port P..."
                           << "--manifest FILE.csv";
    QTest::newRow("set") << QStringList{"set", "--help"} << "Usage: qdm-cli set (--port P..."
                         << "Ctrl-C";
    QTest::newRow("diff") << QStringList{"diff", "--help"} << "Usage: qdm-cli diff"
                          << "NAME: A -> B";
}

void TestCli::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    QFETCH(QString, mentions);

    const Run run = cli(arguments);
    // Help goes to standard output with exit status 0.
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromLocal8Bit(run.out);
    QVERIFY2(text.startsWith(usage), qPrintable(text));
    QVERIFY2(text.contains(mentions), qPrintable(text));
}

void TestCli::scriptInputs_data()
{
    QTest::addColumn<QString>("text");
    // "json" wants standard output to match the fixture; "diff" wants exactly the channel line;
    // "radio" wants the radio to hold the fixture.
    QTest::addColumn<QString>("check"); // json: stdout is the fixture's; diff; radio

    QTest::newRow("show: named pipe")
        << "slowly \"$FILE\" > \"$FIFO\" &\n\"$CLI\" show --json \"$FIFO\""
        << "json";
    // The process substitution hands qdm-cli a path to a pipe, which show reads like a file.
    QTest::newRow("show: process substitution") << "\"$CLI\" show --json <(slowly \"$FILE\")"
                                                << "json";
    QTest::newRow("diff: process substitution and named pipe")
        << "slowly \"$OTHER\" > \"$FIFO\" &\n\"$CLI\" diff <(slowly \"$FILE\") \"$FIFO\""
        << "diff";
    QTest::newRow("write: process substitution")
        << "\"$CLI\" write --port \"$PORT\" --multipoint no <(slowly \"$FILE\")"
        << "radio";
    QTest::newRow("write: named pipe")
        << "slowly \"$FILE\" > \"$FIFO\" &\n\"$CLI\" write --port \"$PORT\" --multipoint no "
           "\"$FIFO\""
        << "radio";
}

// A parameter file from a generator that takes its time, through a pipe, is read whole.
void TestCli::scriptInputs()
{
    QFETCH(QString, text);
    QFETCH(QString, check);

    ParameterImage radio = fieldUnit();
    // The radio differs from the fixture only in channel 20, so it shows m_fieldUnit afterwards
    // only if the whole file was read and written.
    radio.set(RfChannel, 20);
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(radio)), qPrintable(sim.failure()));

    const Run run = script(text, sim.devicePath());
    if (check == QLatin1String("json")) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(QJsonDocument::fromJson(run.out).object(), m_fieldUnit);
    } else if (check == QLatin1String("diff")) {
        QVERIFY2(run.exitCode == 1, qPrintable(run.err));
        // The diff lines come to standard output and standard error stays empty.
        QCOMPARE(run.out, QByteArray("rf_channel: 30 -> 31\n"));
        QCOMPARE(run.err, QString());
    } else {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(shown(sim.eepromPath()), m_fieldUnit);
    }
}

void TestCli::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The message begins "standard output:" and gives the system's reason.
    const QString full = QStringLiteral("standard output: No space left on device");
    QTest::newRow("read to a full device") << "\"$CLI\" read --port \"$PORT\" > /dev/full" << full;
    // With -o the message names the path instead of standard output.
    QTest::newRow("read -o onto a full device") << "\"$CLI\" read --port \"$PORT\" -o /dev/full"
                                                << "/dev/full: No space left on device";
    QTest::newRow("show to a full device") << "\"$CLI\" show \"$FILE\" > /dev/full" << full;
    QTest::newRow("show --json to a full device")
        << "\"$CLI\" show --json --port \"$PORT\" > /dev/full" << full;
    QTest::newRow("diff to a full device")
        << "\"$CLI\" diff \"$FILE\" \"$OTHER\" > /dev/full" << full;
    QTest::newRow("help to a full device") << "\"$CLI\" --help > /dev/full" << full;
    // `>&-` closes descriptor 1, so writes fail as a bad file descriptor.
    QTest::newRow("show with standard output closed") << "\"$CLI\" show \"$FILE\" >&-"
                                                      << "standard output: Bad file descriptor";
}

// Output that does not reach its place is a failure, said with the system's reason; nothing
// claims success.
void TestCli::outputThatCannotBeWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(fieldUnit())), qPrintable(sim.failure()));
    const Run run = script(text, sim.devicePath());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No "successful" appears even though the radio was read.
    QVERIFY2(!run.err.contains(QStringLiteral("successful")), qPrintable(run.err));
    // The device is still the device, not a file renamed over it.
    struct stat info;
    // S_ISCHR confirms /dev/full is still a character device after the run.
    QVERIFY(::stat("/dev/full", &info) == 0 && S_ISCHR(info.st_mode));
}

void TestCli::readOntoSpecialFiles_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("named pipe")
        << "cat \"$FIFO\" > \"$OUT\" &\n"
           "\"$CLI\" read --port \"$PORT\" -o \"$FIFO\"; s=$?; wait; (exit $s)";
    QTest::newRow("process substitution")
        << "\"$CLI\" read --port \"$PORT\" -o >(cat > \"$OUT\"); s=$?; wait $!; (exit $s)";
}

// -o onto a pipe writes into it: its reader gets the whole image and the pipe stays a pipe.
void TestCli::readOntoSpecialFiles()
{
    QFETCH(QString, text);

    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(fieldUnit())), qPrintable(sim.failure()));
    const Run run = script(text, sim.devicePath());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("Read successful.")));
    const QByteArray delivered = fileBytes(m_files.filePath(QStringLiteral("out")));
    // The reader got the whole .ee file, EeFormat::FileSize bytes, not a part.
    QCOMPARE(delivered.size(), EeFormat::FileSize);
    QCOMPARE(delivered, fileBytes(fieldUnitPath()));
    struct stat info;
    const QByteArray pipe = QFile::encodeName(m_files.filePath(QStringLiteral("pipe")));
    // lstat does not follow links, so the path itself must still be a named pipe.
    QVERIFY(::lstat(pipe.constData(), &info) == 0 && S_ISFIFO(info.st_mode));
}

// The port lock belongs to the device: while one program holds the simulator's port, a
// second one opening it through the simulator's link is refused; once it is free, the link
// reaches the radio.
void TestCli::secondNameOfAHeldPortIsRefused()
{
    const QString link = m_files.filePath(QStringLiteral("radio-link"));
    RadioSimFixture sim;
    // --link gives the simulator's device a second name, a link in the scratch folder.
    QVERIFY2(sim.start(AtPcRate +
                           QStringList{QStringLiteral("--verbose"), QStringLiteral("--link"), link},
                       eepromBytes(fieldUnit())),
             qPrintable(sim.failure()));
    const QStringList read{QStringLiteral("read"), QStringLiteral("--port"), link};

    // This process opens the simulator's port directly through SerialLink and holds it while the
    // first qdm-cli runs.
    auto holder = std::make_unique<SerialLink>();
    holder->setPortDirectory(sim.portDirectory());
    QVERIFY2(holder->open(), qPrintable(holder->errorDetails()));
    const Run refused = cli(read);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.startsWith(QStringLiteral(
                 "Unable to open port.  Check to see that no other programs are using the port.")),
             qPrintable(refused.err));
    // The refusal names the real device behind the link.
    QVERIFY2(refused.err.contains(QStringLiteral("the device %1").arg(sim.devicePath())),
             qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());

    // Destroying the SerialLink releases the port for the next run.
    holder.reset();
    const Run free = cli(read);
    QVERIFY2(free.exitCode == 0, qPrintable(free.err));
    QCOMPARE(free.out, fileBytes(fieldUnitPath()));

    // The radio heard from the second program once only: when it was free.
    sim.stop();
    const QString sent = sentToRadio(sim.process().readAllStandardError());
    // The tool's entry bytes, the first the --trace row shows it sending, reached the radio once:
    // the refused run sent nothing.
    QCOMPARE(sent.count(QStringLiteral("41 54 2B 2B 2B 0D")), 1);
}

// A device whose name ends in a blank is opened by that name.
void TestCli::portNameKeepsItsBlanks()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(fieldUnit())), qPrintable(sim.failure()));
    // Blanks at both ends of the name; the link must be opened by exactly this name.
    const QString link = m_files.filePath(QStringLiteral(" radio "));
    QFile::remove(link);
    QVERIFY(QFile::link(sim.devicePath(), link));

    const Run read = cli({QStringLiteral("read"), QStringLiteral("--port"), link});
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    QCOMPARE(read.out, fileBytes(fieldUnitPath()));
}

void TestCli::sameDeviceTwice_data()
{
    // DEVICE and LINK are replaced in sameDeviceTwice by the simulator's path and its link.
    QTest::addColumn<QStringList>("arguments"); // DEVICE and LINK stand for the two names
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("read: the device, then its link")
        << QStringList{"read", "--port", "DEVICE", "--port", "LINK"} << "DEVICE"
        << "LINK";
    QTest::newRow("set: the link, then the device")
        << QStringList{"set", "--port", "LINK", "rf_channel=20", "--port", "DEVICE"} << "LINK"
        << "DEVICE";
    // COM1 resolves through [Ports], which sameDeviceTwice points at the simulator.
    QTest::newRow("write: COM1 from [Ports], then the link")
        << QStringList{"write", "--port", "COM1", "--port", "LINK", fieldUnitPath()} << "COM1"
        << "LINK";
    // The same name twice is refused like two names of one device.
    QTest::newRow("show: the link twice")
        << QStringList{"show", "--port", "LINK", "--port", "LINK"} << "LINK"
        << "LINK";
}

// One command line that names one device twice is refused before anything is sent.
void TestCli::sameDeviceTwice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, first);
    QFETCH(QString, second);

    const QString link = m_files.filePath(QStringLiteral("radio-link"));
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate +
                       QStringList{QStringLiteral("--verbose"), QStringLiteral("--link"), link}),
             qPrintable(sim.failure()));
    sim.pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 1);
    // Takes the text by value, so the row's first and second columns can be rewritten without
    // changing them.
    const auto name = [&](QString text) {
        return text.replace(QStringLiteral("DEVICE"), sim.devicePath())
            .replace(QStringLiteral("LINK"), link);
    };
    for (QString& argument : arguments)
        argument = name(argument);

    const Run run = cli(arguments);
    QCOMPARE(run.exitCode, 2);
    // The message names both arguments as given and the device they resolve to.
    const QString message = QStringLiteral("--port %1 and --port %2 are the same device, %3.")
                                .arg(name(first), name(second), sim.devicePath());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));

    sim.stop();
    // No byte was sent: the refusal comes before any port is opened.
    QCOMPARE(sentToRadio(sim.process().readAllStandardError()), QString());
}

QStringList TestCli::backups(const QString& mac) const
{
    // Backups go under QDM/backups/ and the MAC in upper-case hex without separators, within
    // m_data, not m_dataHome.
    const QDir folder(m_data.filePath(QStringLiteral("QDM/backups/") + mac));
    QStringList paths;
    // Files only, sorted by name.
    for (const QString& name : folder.entryList({QStringLiteral("*.ee")}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

void TestCli::changesListedAndBackupKept_data()
{
    QTest::addColumn<QStringList>("arguments"); // after --port P
    QTest::addColumn<QStringList>("changes");

    // Point-to-point, so that the server's delivery bits stay as the radio has them.
    QTest::newRow("set") << QStringList{"set", "--multipoint", "no", "rf_channel=40",
                                        "tx_retries=9"}
                         << QStringList{"Channel Number: 30 → 40", "Max Transmit Retries: 7 → 9"};
    // FILE is replaced in the test by a file whose channel and system id differ from the radio's.
    QTest::newRow("write") << QStringList{"write", "--multipoint", "no", "FILE"}
                           << QStringList{"Channel Number: 30 → 40",
                                          "System Identification: 200 → 9"};
}

// Before writing, the tool says what will change and keeps the radio's image; a second run
// that changes nothing lists nothing.
void TestCli::changesListedAndBackupKept()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, changes);

    // The field unit's reserved byte and bit time are not what a write puts there; a first
    // run makes them so, so that the lists below hold the parameters alone.
    const ParameterImage radio = [] {
        ParameterImage image = fieldUnit();
        image.set(Reserved, 0);
        image.set(BitTime, 57);
        return image;
    }();
    ParameterImage file = radio;
    file.set(RfChannel, 40);
    file.set(SystemId, 9);
    const QString path = writeImage(QStringLiteral("changes.ee"), file);
    arguments.replaceInStrings(QStringLiteral("FILE"), path);
    // The fixture's MAC 00:11:22:33:0A:FF as the backup folder names it.
    const QString mac = QStringLiteral("00112233") + QStringLiteral("0AFF");
    // Backups counted below start from none.
    QDir(m_data.filePath(QStringLiteral("QDM"))).removeRecursively();

    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(radio)), qPrintable(sim.failure()));
    // --port and its path go right after the command name.
    arguments.insert(1, QStringLiteral("--port"));
    arguments.insert(2, sim.devicePath());

    const Run first = cli(arguments);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    const QStringList lines = first.err.split(QLatin1Char('\n'));
    QStringList listed;
    for (const QString& line : lines) {
        // Only change lines contain the arrow.
        if (line.contains(QStringLiteral("→")))
            listed.append(line);
    }
    QCOMPARE(listed, changes);

    // The radio's image as it was, named on standard error, before the outcome.
    const QStringList kept = backups(mac);
    QCOMPARE(kept.size(), 1);
    // The backup holds the radio's image from before the write, in the .ee format.
    QCOMPARE(fileBytes(kept.first()), EeFormat::serialise(radio).value());
    const qsizetype named = first.err.indexOf(
        QStringLiteral("The radio's configuration before this write is saved in ") +
        QDir::toNativeSeparators(kept.first()) + QLatin1Char('.'));
    QVERIFY2(named >= 0, qPrintable(first.err));
    // The backup is named before the success message.
    QVERIFY(named < first.err.indexOf(QStringLiteral("EEPROM successfully updated.")));

    // Again: nothing changes, nothing is listed; the write is still made, with its backup,
    // unless --no-backup.
    const Run again = cli(arguments);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QVERIFY2(!again.err.contains(QStringLiteral("→")), qPrintable(again.err));
    // The second run writes and keeps another backup although nothing changed.
    QCOMPARE(backups(mac).size(), 2);
    const Run bare = cli(arguments + QStringList{QStringLiteral("--no-backup")});
    QVERIFY2(bare.exitCode == 0, qPrintable(bare.err));
    QVERIFY(!bare.err.contains(QStringLiteral("is saved in")));
    // --no-backup keeps no file and names none.
    QCOMPARE(backups(mac).size(), 2);
}

void TestCli::dryRunWritesNothing_data()
{
    QTest::addColumn<QStringList>("arguments"); // after --port P
    QTest::addColumn<QString>("change");

    // --dry-run placed after the command name; the write row puts it after FILE.
    QTest::newRow("set") << QStringList{"set", "--dry-run", "system_id=9"}
                         << "System Identification: 200 → 9";
    QTest::newRow("write") << QStringList{"write", "FILE", "--dry-run"}
                           << "System Identification: 200 → 9";
}

// --dry-run reads the radio in configuration mode, tells what would change and leaves: the
// simulator's trace shows no block write, and no backup is made.
void TestCli::dryRunWritesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, change);

    ParameterImage file = fieldUnit();
    file.set(SystemId, 9);
    // The file differs from the radio only in system id 9.
    arguments.replaceInStrings(QStringLiteral("FILE"), writeImage(QStringLiteral("dry.ee"), file));
    QDir(m_data.filePath(QStringLiteral("QDM"))).removeRecursively();
    RadioSimFixture sim;
    QVERIFY2(
        sim.start(AtPcRate + QStringList{QStringLiteral("--verbose")}, eepromBytes(fieldUnit())),
        qPrintable(sim.failure()));
    const QByteArray before = fileBytes(sim.eepromPath());
    arguments.insert(1, QStringLiteral("--port"));
    arguments.insert(2, sim.devicePath());

    const Run run = cli(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(change), qPrintable(run.err));
    // No success message: nothing was written.
    QVERIFY(!run.err.contains(QStringLiteral("EEPROM successfully updated.")));

    sim.stop();
    const QString sent = sentToRadio(sim.process().readAllStandardError());
    // The trace begins with the entry bytes and the first block read, at 00.
    QVERIFY2(sent.startsWith(QStringLiteral("41 54 2B 2B 2B 0D CC C0 00 40")), qPrintable(sent));
    QVERIFY2(!sent.contains(QStringLiteral("CC C1")), qPrintable(sent));
    QVERIFY2(sent.endsWith(LeaveCommand), qPrintable(sent));
    QCOMPARE(fileBytes(sim.eepromPath()), before);
    // A dry run does not even make the QDM data folder.
    QVERIFY(!QDir(m_data.filePath(QStringLiteral("QDM"))).exists());
}

// A backup that cannot be saved stops the write before any block is sent.
void TestCli::unwritableBackupStopsTheWrite()
{
    // XDG_DATA_HOME names a file: no folder can be made under it.
    const QString blocker = m_files.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RadioSimFixture sim;
    QVERIFY2(
        sim.start(AtPcRate + QStringList{QStringLiteral("--verbose")}, eepromBytes(fieldUnit())),
        qPrintable(sim.failure()));
    const QByteArray before = fileBytes(sim.eepromPath());

    // Set for this run only and cleared right after, before any check can return early with it
    // still set.
    m_dataHome = blocker;
    const Run set = cli({QStringLiteral("set"), QStringLiteral("--port"), sim.devicePath(),
                         QStringLiteral("system_id=9")});
    m_dataHome.clear();
    // Exit status 1, and the reason says nothing reached the radio.
    QCOMPARE(set.exitCode, 1);
    QVERIFY2(set.err.contains(QStringLiteral("Nothing was written to the QDM: its present "
                                             "configuration could not be saved first")),
             qPrintable(set.err));

    sim.stop();
    const QString sent = sentToRadio(sim.process().readAllStandardError());
    QVERIFY2(!sent.contains(QStringLiteral("CC C1")), qPrintable(sent));
    // The radio was read and is still let out of configuration mode.
    QVERIFY2(sent.endsWith(LeaveCommand), qPrintable(sent));
    QCOMPARE(fileBytes(sim.eepromPath()), before);
}

void TestCli::writeKeepsBackupsPrivate_data()
{
    // 0 means the tool makes the folders itself; 0755 means it finds a backups folder others can
    // open.
    QTest::addColumn<int>("rootMode"); // the backups folder as found; 0: not there

    QTest::newRow("first backup on this computer") << 0;
    QTest::newRow("backups folder open to all") << 0755;
}

// Every backup holds the radio's encryption key: what write keeps, and the folders it goes
// into, are the user's alone under a umask of 022, and a backups folder that others could
// open is closed to them, which standard error tells once.
void TestCli::writeKeepsBackupsPrivate()
{
    QFETCH(int, rootMode);

    // A separate home per row, named with the mode in octal: "private-0" and "private-755".
    const QString home = m_files.filePath(QStringLiteral("private-%1").arg(rootMode, 0, 8));
    const QString root = home + QStringLiteral("/QDM/backups");
    const QString folder = root + QStringLiteral("/001122330AFF");
    QDir(home).removeRecursively();
    // QDir::mkpath makes the intermediate folders too, then root is opened to all.
    if (rootMode != 0)
        QVERIFY(QDir().mkpath(root) &&
                ::chmod(QFile::encodeName(root).constData(), mode_t(rootMode)) == 0);
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(fieldUnit())), qPrintable(sim.failure()));

    const QStringList arguments{QStringLiteral("write"), QStringLiteral("--port"), sim.devicePath(),
                                fieldUnitPath()};
    m_dataHome = home;
    // Two writes: the first closes the folder and says so, the second must not repeat it.
    const Run first = cli(arguments);
    const Run again = cli(arguments);
    m_dataHome.clear();
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));

    const QString told =
        QStringLiteral("could open the backup folder %1;").arg(QDir::toNativeSeparators(root));
    // Told once for a folder found open, never for a new one.
    QVERIFY2(first.err.count(told) == (rootMode != 0 ? 1 : 0), qPrintable(first.err));
    QVERIFY2(!again.err.contains(QStringLiteral("Other users")), qPrintable(again.err));
    QCOMPARE(modeOf(root), 0700);
    QCOMPARE(modeOf(folder), 0700);
    // For a new tree the QDM folder above backups is made 0700 too.
    if (rootMode == 0) // made by the tool, above the backups folder too
        QCOMPARE(modeOf(home + QStringLiteral("/QDM")), 0700);
    const QStringList kept = QDir(folder).entryList({QStringLiteral("*.ee")}, QDir::Files);
    // One backup per write.
    QVERIFY2(kept.size() == 2, qPrintable(kept.join(QLatin1Char(' '))));
    for (const QString& name : kept)
        QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600);
}

void TestCli::clonesWrittenAtOnceKeepEveryBackup_data()
{
    // runs is how many qdm-cli processes start at once, radiosEachRun how many --port each names.
    QTest::addColumn<int>("runs");          // qdm-cli programs started at once
    QTest::addColumn<int>("radiosEachRun"); // the radios each one writes

    QTest::newRow("eight radios in one batch") << 1 << 8;
    QTest::newRow("two programs at once, four radios each") << 2 << 4;
}

// Radios that carry one MAC address (an image cloned onto them) written at once: each keeps
// its own backup, holding that radio's image, and each report line names its own file.
void TestCli::clonesWrittenAtOnceKeepEveryBackup()
{
    QFETCH(int, runs);
    QFETCH(int, radiosEachRun);

    // A separate home per row, so the folder check at the end sees only this row's files.
    const QString home = m_files.filePath(QStringLiteral("clones-%1").arg(runs));
    QDir(home).removeRecursively();
    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    QSet<QByteArray> before;
    std::vector<std::unique_ptr<QProcess>> processes;
    // XDG_DATA_HOME is set here directly because these processes are started and watched without
    // runProgram.
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    for (int run = 0; run < runs; ++run) {
        QStringList arguments{QStringLiteral("write"), QStringLiteral("--json"),
                              QStringLiteral("--multipoint"), QStringLiteral("no")};
        for (int i = 0; i < radiosEachRun; ++i) {
            // The factory image, MAC left alone, so every radio shares one MAC and one backup
            // folder.
            QByteArray eeprom = RadioSimFixture::factoryEeprom();
            // Channels 16, 17, ... make every radio's image distinct, so the backups can be told
            // apart.
            eeprom[RfChannel] = char(16 + int(radios.size())); // tells the images apart
            radios.push_back(std::make_unique<RadioSimFixture>());
            QVERIFY2(radios.back()->start(AtPcRate, eeprom), qPrintable(radios.back()->failure()));
            // The image each radio holds before the write, collected for the comparison with the
            // backups.
            before.insert(radios.back()->eeprom());
            arguments << QStringLiteral("--port") << radios.back()->devicePath();
        }
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessEnvironment(env);
        // The file comes after every --port.
        processes.back()->setArguments(arguments + QStringList{fieldUnitPath()});
        processes.back()->setProgram(QStringLiteral(QDM_CLI));
    }
    // All processes start before any is waited on, so their writes overlap.
    for (const auto& process : processes)
        process->start();

    QSet<QString> reported;
    for (const auto& process : processes) {
        // Up to 120 s for each process.
        QVERIFY(process->waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(process->readAllStandardError());
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 qPrintable(err));
        // Each standard output line is one radio's JSON report naming its backup file.
        for (const QByteArray& line : process->readAllStandardOutput().trimmed().split('\n')) {
            const QString file =
                QJsonDocument::fromJson(line).object().value(QStringLiteral("file")).toString();
            // No two reports name the same file.
            QVERIFY2(!reported.contains(file), qPrintable(file));
            reported.insert(file);
        }
    }

    // Every file named holds one radio's image as it was before the write, and every radio's
    // image is in one of them.
    QSet<QByteArray> kept;
    for (const QString& file : std::as_const(reported)) {
        QCOMPARE(modeOf(file), 0600);
        ParameterImage image;
        const EeFormat::Parsed parsed = EeFormat::readFile(file);
        QVERIFY2(parsed.ok(), qPrintable(file));
        EeFormat::apply(parsed.bytes, image);
        kept.insert(eepromBytes(image));
    }
    // Each backup holds one radio's earlier image and every radio's image is among them.
    QCOMPARE(kept, before);
    // Nothing else lies beside them: no half-written file, no file of another run.
    const QDir folder(
        home + QStringLiteral("/QDM/backups/") +
        QString::fromLatin1(before.begin()->mid(MacStart, MacLength).toHex().toUpper()));
    QSet<QString> inFolder;
    for (const QString& name : folder.entryList(QDir::Files))
        inFolder.insert(QDir::toNativeSeparators(folder.filePath(name)));
    // The folder holds exactly the reported files, nothing more.
    QCOMPARE(inFolder, reported);
}

// The radios of a batch written from one file, each with its manifest row: every radio gets the
// file plus its row, and one that fails (silent, or reading back differently) fails alone.
void TestCli::batchWrite_data()
{
    // The second radio's simulator gets fault; the first and third run clean.
    QTest::addColumn<QStringList>("fault"); // for the second radio
    QTest::addColumn<QString>("result");    // the second radio's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("json");

    QTest::newRow("all three written, report lines") << QStringList{} << "ok" << 0 << false;
    QTest::newRow("all three written, JSON lines") << QStringList{} << "ok" << 0 << true;
    QTest::newRow("one radio silent") << QStringList{"--no-answer", "all"} << "failed" << 1 << true;
    QTest::newRow("one radio reads back differently")
        << QStringList{"--corrupt-readback", "100"} << "mismatch" << 3 << false;
}

void TestCli::batchWrite()
{
    QFETCH(QStringList, fault);
    QFETCH(QString, result);
    QFETCH(int, exitCode);
    QFETCH(bool, json);

    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    // Radio 1 gets the row's fault, radios 0 and 2 none.
    startRadios(radios, 3, {{}, fault, {}});
    // Header "port" then the parameter names; row i gives radio i system id 41 + i and channel 21
    // + i.
    QString manifest = QStringLiteral("port,system_id,rf_channel\n");
    for (int i = 0; i < 3; ++i)
        manifest +=
            QStringLiteral("%1,%2,%3\n").arg(radios[i]->devicePath()).arg(41 + i).arg(21 + i);
    const QString manifestPath = m_files.filePath(QStringLiteral("batch.csv"));
    QFile file(manifestPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            file.write(manifest.toUtf8()) > 0);
    file.close();
    // Kept to show that the silent radio's EEPROM stays as it was.
    const QByteArray secondBefore = radios[1]->eeprom();

    QStringList arguments{
        QStringLiteral("write"),        QStringLiteral("--manifest"), manifestPath,
        QStringLiteral("--multipoint"), QStringLiteral("no"),         fieldUnitPath()};
    if (json)
        arguments << QStringLiteral("--json");
    const Run write = cli(arguments);
    // Exit status: 0 all written, 1 when one failed, 3 when one read back differently.
    QVERIFY2(write.exitCode == exitCode, qPrintable(write.err));

    // One report per radio, whatever order they finished in.
    const QStringList lines = QString::fromUtf8(write.out).trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QMap<QString, QString> results;
    for (const QString& line : lines) {
        if (json) {
            const QJsonObject report = QJsonDocument::fromJson(line.toUtf8()).object();
            results.insert(report.value(QStringLiteral("port")).toString(),
                           report.value(QStringLiteral("result")).toString());
        } else {
            // Text reports separate fields with two blanks: the port is field 0 and the result
            // field 2.
            const QStringList fields = line.split(QStringLiteral("  "));
            QVERIFY2(fields.size() >= 4, qPrintable(line));
            results.insert(fields.at(0), fields.at(2));
        }
    }

    for (int i = 0; i < 3; ++i) {
        RadioSimFixture& radio = *radios[i];
        QCOMPARE(results.value(radio.devicePath()), i == 1 ? result : QStringLiteral("ok"));
        radio.stop();
        const QString sent = sentToRadio(radio.process().readAllStandardError());
        // The silent radio was never entered, so no LeaveCommand is expected; its EEPROM is
        // unchanged.
        if (i == 1 && result == QLatin1String("failed")) {
            QCOMPARE(radio.eeprom(), secondBefore);
            continue;
        }
        QVERIFY(sent.endsWith(LeaveCommand));
        // The mismatched radio was left, but its contents are not checked.
        if (i == 1 && result != QLatin1String("ok"))
            continue;
        // The file's parameters, this radio's row, and the radio's own MAC address.
        QJsonObject expected = m_fieldUnit;
        expected.insert(QStringLiteral("system_id"), 41 + i);
        expected.insert(QStringLiteral("rf_channel"), 21 + i);
        expected.insert(QStringLiteral("firmware_version"), QStringLiteral("1.11    "));
        // The last MAC byte in two hex digits: 0x21 gives 21.
        expected.insert(QStringLiteral("mac_address"),
                        QStringLiteral("00:50:C2:4A:10:%1").arg(0x21 + i, 2, 16));
        // The node number is the last MAC byte, 33 for 0x21.
        expected.insert(QStringLiteral("node_number"), 0x21 + i);
        expected.insert(QStringLiteral("rf_delivery"), QStringLiteral("addressed"));
        QCOMPARE(shown(radio.eepromPath()), expected);
    }
}

void TestCli::badManifestRefusedBeforeAnyPortOpens_data()
{
    QTest::addColumn<QString>("manifest"); // A and B stand for the two radios' devices
    // message follows "FILE row ", FILE being the manifest's path.
    QTest::addColumn<QString>("message");  // after "FILE row "

    // The header is row 1 and the blank line row 2, so B,256 is row 4.
    QTest::newRow("value out of range, a blank line counted") << "port,system_id\n\nA,41\nB,256\n"
                                                              << "4: System";
    QTest::newRow("not a parameter") << "port,system_idd\nA,41\n"
                                     << "1: system_idd is not a parameter that can be set";
    QTest::newRow("header without port") << "system_id,port\n41,A\n"
                                         << "1: the header starts with \"port\"";
    QTest::newRow("too many values") << "port,system_id\nA,41\nB,42,7\n"
                                     << "3: 3 values for 2 columns.";
    QTest::newRow("node number with the file's ZN mode off")
        << "port,node_number\nA,7\n"
        << "2: node_number is written only while ZN mode is on";
    // The second A is found in row 3 while row 2 already holds it.
    QTest::newRow("one radio twice") << "port,system_id\nA,41\nA,42\n"
                                     << "3: A is the device of row 2 already.";
    // The unclosed quote begins in row 2 and runs on to the end.
    QTest::newRow("quote left open") << "port,key\nA,\"1,2,3\nB,\n"
                                     << "2: a quote is not closed.";
}

void TestCli::badManifestRefusedBeforeAnyPortOpens()
{
    QFETCH(QString, manifest);
    QFETCH(QString, message);

    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    startRadios(radios, 2);
    const QString a = radios[0]->devicePath();
    const QString b = radios[1]->devicePath();
    // Only the "\nA," and "\nB," at a row's start are replaced, so any other A or B in the
    // manifest stays.
    manifest.replace(QStringLiteral("\nA,"), QLatin1Char('\n') + a + QLatin1Char(','))
        .replace(QStringLiteral("\nB,"), QLatin1Char('\n') + b + QLatin1Char(','));
    // The device path replaces "A" in the expected message.
    message.replace(QStringLiteral("A is"), a + QStringLiteral(" is"));
    const QString path = m_files.filePath(QStringLiteral("bad.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            file.write(manifest.toUtf8()) > 0);
    file.close();

    const Run write =
        cli({QStringLiteral("write"), QStringLiteral("--manifest"), path, fieldUnitPath()});
    QCOMPARE(write.exitCode, 2);
    // The refusal names the manifest path and row.
    QVERIFY2(write.err.startsWith(QStringLiteral("qdm-cli write: %1 row %2").arg(path, message)),
             qPrintable(write.err));
    QVERIFY(write.out.isEmpty());
    // Neither radio received a byte.
    for (const auto& radio : radios) {
        radio->stop();
        QCOMPARE(sentToRadio(radio->process().readAllStandardError()), QString());
    }
}

// Ctrl-C during a write: every radio is let go out of configuration mode, the report says
// which were interrupted and how far their write got, and the exit status is 130.
void TestCli::interruptedWriteLeavesConfigurationMode_data()
{
    QTest::addColumn<int>("count");

    QTest::newRow("one radio") << 1;
    QTest::newRow("three radios") << 3;
}

void TestCli::interruptedWriteLeavesConfigurationMode()
{
    QFETCH(int, count);

    // A slow radio's turnaround keeps each write going long enough to be interrupted in it.
    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    // Every radio gets a 150 ms latency.
    startRadios(radios, count,
                QList<QStringList>(count, {QStringLiteral("--latency"), QStringLiteral("150")}));
    QStringList arguments{QStringLiteral("write"), fieldUnitPath(), QStringLiteral("--json")};
    for (const auto& radio : radios)
        arguments << QStringLiteral("--port") << radio->devicePath();

    // Driven directly as a QProcess so that it can be signalled while running.
    QProcess cli;
    cli.setProcessEnvironment(environment());
    cli.start(QStringLiteral(QDM_CLI), arguments);
    QVERIFY(cli.waitForStarted(10000));
    // Interrupted once the first radio has been sent its first block.
    QByteArray trace;
    // readAllStandardError drains the pipe, so the trace is accumulated here and joined with the
    // rest at the end.
    const auto firstBlockSent = [&] {
        trace += radios[0]->process().readAllStandardError();
        return sentToRadio(trace).contains(QStringLiteral("CC C1"));
    };
    // Polls for up to 20 s until the first radio has been sent a block write.
    QTRY_VERIFY_WITH_TIMEOUT(firstBlockSent(), 20000);
    QVERIFY(signalProcess(cli, SIGINT));
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // Exit status 130 after a single Ctrl-C.
    QCOMPARE(cli.exitCode(), 130);

    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    const QStringList lines =
        QString::fromUtf8(cli.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), count);
    for (const QString& line : lines) {
        const QJsonObject report = QJsonDocument::fromJson(line.toUtf8()).object();
        QCOMPARE(report.value(QStringLiteral("result")).toString(), QStringLiteral("interrupted"));
        // A missing blocks_written reads as -1 and fails the range check.
        const int written = report.value(QStringLiteral("blocks_written")).toInt(-1);
        QVERIFY2(written >= 0 && written <= 4, qPrintable(line));
        // write_complete is true only when all 4 blocks were written.
        QCOMPARE(report.value(QStringLiteral("write_complete")).toBool(), written == 4);
    }
    QVERIFY2(err.contains(QStringLiteral("Interrupted")), qPrintable(err));
    for (int i = 0; i < count; ++i) {
        radios[i]->stop();
        const QByteArray rest = radios[i]->process().readAllStandardError();
        // For radio 0 the trace read while polling is joined with the rest.
        QVERIFY(sentToRadio(i == 0 ? trace + rest : rest).endsWith(LeaveCommand));
    }
}

// Several radios read at once, each into a file named after its MAC address.
void TestCli::readSeveralIntoFolder()
{
    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    startRadios(radios, 2);
    const QString folder = m_files.filePath(QStringLiteral("rack"));
    const Run read =
        cli({QStringLiteral("read"), QStringLiteral("--port"), radios[0]->devicePath(),
             QStringLiteral("--port"), radios[1]->devicePath(), QStringLiteral("-o"), folder});
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    // One standard output line per radio.
    QCOMPARE(QString::fromUtf8(read.out).trimmed().split(QLatin1Char('\n')).size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Files are named by the MAC in hex without separators: 0050C24A1021.ee for radio 0.
        const QString path =
            QDir(folder).filePath(QStringLiteral("0050C24A10%1.ee").arg(0x21 + i, 2, 16));
        QVERIFY2(QString::fromUtf8(read.out).contains(path), read.out.constData());
        ParameterImage image;
        EeFormat::apply(EeFormat::readFile(path).bytes, image);
        QCOMPARE(eepromBytes(image), radios[i]->eeprom());
    }
}

// Two radios that carry one MAC address (a MAC typed by hand, an image cloned from another
// radio) each keep their own file: neither read saves over the other.
void TestCli::radiosSharingAMacKeepTheirFiles()
{
    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    QList<QByteArray> eeproms;
    QStringList ports;
    for (int i = 0; i < 2; ++i) {
        QByteArray eeprom = RadioSimFixture::factoryEeprom();
        // Channels 20 and 21 tell the two images apart; both keep the factory MAC.
        eeprom[64] = char(20 + i); // the RF channel tells the two images apart
        radios.push_back(std::make_unique<RadioSimFixture>());
        QVERIFY2(radios.back()->start(AtPcRate, eeprom), qPrintable(radios.back()->failure()));
        eeproms.append(radios.back()->eeprom());
        ports << QStringLiteral("--port") << radios.back()->devicePath();
    }
    const QString folder = m_files.filePath(QStringLiteral("clones"));
    const Run read = cli(QStringList{QStringLiteral("read")} + ports +
                         QStringList{QStringLiteral("-o"), folder});
    QVERIFY2(read.exitCode == 0, qPrintable(read.err));

    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ee")}, QDir::Files);
    // Two files although both radios share a MAC.
    QCOMPARE(files.size(), 2);
    QList<QByteArray> saved;
    for (const QString& file : files) {
        QVERIFY2(QString::fromUtf8(read.out).contains(QDir(folder).filePath(file)),
                 read.out.constData());
        ParameterImage image;
        EeFormat::apply(EeFormat::readFile(QDir(folder).filePath(file)).bytes, image);
        saved.append(eepromBytes(image));
    }
    // Each radio's image is among the saved files.
    QVERIFY(saved.contains(eeproms[0]) && saved.contains(eeproms[1]));
}

// --all works on every radio that scan finds: here the two named in the user's [Ports].
void TestCli::allFoundRadios()
{
    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    startRadios(radios, 2);
    // Ports 9 and 10 in [Ports] are the ports that --all finds.
    radios[0]->pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 9);
    radios[1]->pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 10);
    // --all gives one JSON report per line.
    const Run show =
        cli({QStringLiteral("show"), QStringLiteral("--all"), QStringLiteral("--json")});
    QVERIFY2(show.exitCode == 0, qPrintable(show.err));

    QMap<QString, QString> macs; // by port
    for (const QByteArray& line : show.out.trimmed().split('\n')) {
        const QJsonObject report = QJsonDocument::fromJson(line).object();
        QCOMPARE(report.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
        macs.insert(report.value(QStringLiteral("port")).toString(),
                    report.value(QStringLiteral("parameters"))
                        .toObject()
                        .value(QStringLiteral("mac_address"))
                        .toString());
    }
    // Two reports, one per radio.
    QCOMPARE(macs.size(), 2);
    QCOMPARE(macs.value(radios[0]->devicePath()), QStringLiteral("00:50:C2:4A:10:21"));
    QCOMPARE(macs.value(radios[1]->devicePath()), QStringLiteral("00:50:C2:4A:10:22"));
}

// A second Ctrl-C does not wait for the radio that is not answering: the program ends at
// once, without its report.
void TestCli::secondInterruptEndsAtOnce()
{
    std::vector<std::unique_ptr<RadioSimFixture>> radios;
    // The second radio answers, slowly enough to be still at work when interrupted.
    startRadios(radios, 2,
                {{QStringLiteral("--no-answer"), QStringLiteral("all")},
                 {QStringLiteral("--latency"), QStringLiteral("150")}});
    QProcess cli;
    cli.setProcessEnvironment(environment());
    cli.start(QStringLiteral(QDM_CLI),
              {QStringLiteral("write"), fieldUnitPath(), QStringLiteral("--port"),
               radios[0]->devicePath(), QStringLiteral("--port"), radios[1]->devicePath()});
    QVERIFY(cli.waitForStarted(10000));
    QByteArray trace;
    // Anything at all in the silent radio's trace means the entry was sent to it.
    const auto enterSent = [&] {
        trace += radios[0]->process().readAllStandardError();
        return !sentToRadio(trace).isEmpty();
    };
    // Polls for up to 20 s until the silent radio has been sent something.
    QTRY_VERIFY_WITH_TIMEOUT(enterSent(), 20000);
    QVERIFY(signalProcess(cli, SIGINT));
    // The first is taken once the radio that answers has been let go and reported.
    QByteArray out;
    // Standard output is accumulated until the answering radio's "interrupted" report appears.
    const auto reported = [&] {
        out += cli.readAllStandardOutput();
        return out.contains("interrupted");
    };
    QTRY_VERIFY_WITH_TIMEOUT(reported(), 20000);
    // The second Ctrl-C, given while the tool still waits on the silent radio.
    QVERIFY(signalProcess(cli, SIGINT));
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 130);
    // The silent radio, whose exchanges would have been waited out, is not reported.
    out += cli.readAllStandardOutput();
    // One line: the answering radio's report alone.
    QCOMPARE(out.count('\n'), 1);
    QVERIFY2(out.startsWith(radios[1]->devicePath().toUtf8()), out.constData());
}

QTEST_GUILESS_MAIN(TestCli)
namespace {

// The sample radio (MAC 00 11 22 33 0A FF, firmware 1.11, a server on channel 20) with the
// given interface rate divisor.
QByteArray sampleRadio(int divisor)
{
    // Only the divisor differs from the sample image.
    ParameterImage image = sampleImage();
    image.set(ImageLayout::BaudDivisor, quint8(divisor));
    // The full EEPROM for the simulator; empty if the image cannot give it.
    return image.bytes(0, ParameterImage::Size).value_or(QByteArray());
}

} // namespace

// scan finds a radio at 9600 although the tool's rate is 57600, and two on two ports.
void TestCli::scanFindsRadios()
{
    RadioSimFixture slow;
    RadioSimFixture fast;
    // Neither simulator gets AtPcRate, so each runs at the rate of its own image.
    QVERIFY2(slow.start({}, sampleRadio(232)), qPrintable(slow.failure())); // 9600
    QVERIFY2(fast.start({}, sampleRadio(254)), qPrintable(fast.failure())); // 115200

    const Run one = cli({"scan", "--port", slow.devicePath()});
    QCOMPARE(one.exitCode, 0);
    // One text line per radio: port, rate, MAC, firmware, role and channel, fields separated by
    // two blanks.
    QCOMPARE(QString::fromUtf8(one.out),
             slow.devicePath() +
                 "  9600 bit/s  MAC 00:11:22:33:0A:FF  firmware 1.11      server  RF channel 20\n");

    const Run two =
        cli({"scan", "--port", slow.devicePath(), "--port", fast.devicePath(), "--json"});
    QCOMPARE(two.exitCode, 0);
    // A JSON array in the order the ports were named.
    const QJsonArray radios = QJsonDocument::fromJson(two.out).array();
    QCOMPARE(radios.size(), 2);
    QCOMPARE(radios.at(0)["port"].toString(), slow.devicePath());
    QCOMPARE(radios.at(0)["baud"].toInt(), 9600);
    QCOMPARE(radios.at(1)["port"].toString(), fast.devicePath());
    QCOMPARE(radios.at(1)["baud"].toInt(), 115200);
    QCOMPARE(radios.at(1)["mac_address"].toString(), "00:11:22:33:0A:FF");
    QCOMPARE(radios.at(1)["firmware_version"].toString(), "1.11    ");
    QCOMPARE(radios.at(1)["role"].toString(), "server");
    QCOMPARE(radios.at(1)["rf_channel"].toInt(), 20);
}

// scan --json, show --json and the batch report of one radio (show --all, which reports even
// one radio) name the radio's MAC address, role and RF channel alike, in the same JSON types.
void TestCli::outputsAgreeOnOneRadio()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, eepromBytes(fieldUnit())), qPrintable(sim.failure()));
    // Port 11 in [Ports], so show --all below finds this radio.
    sim.pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 11);

    const Run scan =
        cli({QStringLiteral("scan"), QStringLiteral("--port"), sim.devicePath(),
             QStringLiteral("--baud"), QStringLiteral("57600"), QStringLiteral("--json")});
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
    const QJsonObject scanned = QJsonDocument::fromJson(scan.out).array().at(0).toObject();
    const Run show = cli({QStringLiteral("show"), QStringLiteral("--port"), sim.devicePath(),
                          QStringLiteral("--json")});
    QVERIFY2(show.exitCode == 0, qPrintable(show.err));
    const QJsonObject shown = QJsonDocument::fromJson(show.out).object();
    const Run batch =
        cli({QStringLiteral("show"), QStringLiteral("--all"), QStringLiteral("--json")});
    QVERIFY2(batch.exitCode == 0, qPrintable(batch.err));
    // --all prints a single object for a single radio.
    const QJsonObject report = QJsonDocument::fromJson(batch.out.trimmed()).object();
    const QJsonObject reported = report.value(QStringLiteral("parameters")).toObject();

    // The fixture's MAC, role and channel, expected alike in all three outputs.
    const QJsonObject expected{{QStringLiteral("mac_address"), QStringLiteral("00:11:22:33:0A:FF")},
                               {QStringLiteral("role"), QStringLiteral("server")},
                               {QStringLiteral("rf_channel"), 30}};
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        QCOMPARE(scanned.value(it.key()), it.value());
        QCOMPARE(shown.value(it.key()), it.value());
        QCOMPARE(reported.value(it.key()), it.value());
    }
    // The batch report also carries the MAC at its top level.
    QCOMPARE(report.value(QStringLiteral("mac_address")),
             expected.value(QStringLiteral("mac_address")));
}

// qdm-cli params lists every parameter, and the README's table is that list, word for word.
void TestCli::paramsListIsTheReadmeTable()
{
    const Run params = cli({QStringLiteral("params")});
    QCOMPARE(params.exitCode, 0);
    const QString table = QString::fromUtf8(params.out);
    for (const ParameterCatalogue::Row& row : ParameterCatalogue::rows())
        QVERIFY2(table.contains(QStringLiteral("| `%1` |").arg(QLatin1String(row.name))), row.name);

    QFile readme(QStringLiteral(QDM_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // The README must contain the params output verbatim.
    QVERIFY2(QString::fromUtf8(readme.readAll()).contains(table),
             "README.md's parameter table differs from qdm-cli params; paste its output");

    const Run json = cli({QStringLiteral("params"), QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(rows.size(), ParameterCatalogue::rows().size());
    // The first row is rf_channel, taking 16..47.
    QCOMPARE(rows.at(0)[QStringLiteral("name")].toString(), QStringLiteral("rf_channel"));
    QCOMPARE(rows.at(0)[QStringLiteral("takes")].toString(), QStringLiteral("16..47"));
}

// No radio: exit status 1, and the ports and rates that were tried.
void TestCli::scanReportsNone()
{
    RadioSimFixture sim;
    // The simulator runs at 9600, a rate the scan below does not try.
    QVERIFY2(sim.start({}, sampleRadio(232)), qPrintable(sim.failure())); // 9600, not tried

    // Only 57600 and 19200 are tried on this one port.
    const Run run = cli({"scan", "--port", sim.devicePath(), "--baud", "57600", "--baud", "19200"});

    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("No QDM radio answered on " + sim.devicePath() +
                              " at 57600, 19200 bit/s. The radio must be powered and cabled to "
                              "one of these ports."),
             qPrintable(run.err));
    // --baud 1000 is a usage error, status 2, even with no port named.
    QCOMPARE(cli({"scan", "--baud", "1000"}).exitCode, 2);
}

#include "test_cli.moc"
