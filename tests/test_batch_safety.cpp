#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <csignal>

#include "core/files/ee_format.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"
#include "support/process_signal.h"
#include "support/program_run.h"
#include "support/radio_sim_fixture.h"

using namespace ImageLayout;

namespace {

const QString EnterCommand = QStringLiteral("41 54 2B 2B 2B 0D");
const QString LeaveCommand = QStringLiteral("CC 41 54 4F 0D");

using Run = ProgramRun;

// Everything the radio heard at its own rate, as one run of hexadecimal bytes, from the
// simulator's --verbose trace; what came at another rate is left out, as the radio ignores it.
QString heardByRadio(const QByteArray& trace)
{
    QStringList bytes;
    for (const QByteArray& line : trace.split('\n')) {
        if (line.startsWith("<- ") && !line.contains("garbled"))
            bytes.append(QString::fromLatin1(line.mid(3)).trimmed());
    }
    return bytes.join(QLatin1Char(' '));
}

// The simulator's trace so far, gathered while a test waits on it.
struct Trace
{
    RadioSimFixture& radio;
    QByteArray text;

    QString heard()
    {
        text += radio.process().readAllStandardError();
        return heardByRadio(text);
    }
    // The rest, once the simulator has stopped.
    QString all()
    {
        radio.stop();
        return heard();
    }
};

QString macOf(const QByteArray& eeprom)
{
    QStringList bytes;
    for (const char byte : eeprom.mid(MacStart, MacLength))
        bytes.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
    return bytes.join(QLatin1Char(':'));
}

} // namespace

// qdm-cli on a production line: batches of radios on pseudo-terminals, each with a MAC address
// of its own, and the signals and closed outputs a line's scripts and terminals bring.
class TestBatchSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void identityStaysWithEachRadio_data();
    void identityStaysWithEachRadio();
    void identitySetRefusedForSeveral_data();
    void identitySetRefusedForSeveral();
    void closedOutputEndsEveryRadioSafely_data();
    void closedOutputEndsEveryRadioSafely();
    void signalsLetEveryRadioGo_data();
    void signalsLetEveryRadioGo();
    void duplicateInALongManifest();
    void scanFindsASlowRadioAtItsRate_data();
    void scanFindsASlowRadioAtItsRate();
    void interruptedOutsideABatchLetsTheRadioGo_data();
    void interruptedOutsideABatchLetsTheRadioGo();
    void namesAndValuesTakenAsGiven_data();
    void namesAndValuesTakenAsGiven();
    void twentyRadiosBeyondThePortList();
    void refusedThreadFailsItsRadioOnly_data();
    void refusedThreadFailsItsRadioOnly();
    void interruptEndsTheWaitInFlight_data();
    void interruptEndsTheWaitInFlight();

private:
    Run cli(const QStringList& arguments);
    Run runProgram(const QString& program, const QStringList& arguments,
                   const QMap<QString, QString>& variables = {});
    QProcessEnvironment environment() const;
    // Radios at the PC's rate with the factory image, MAC addresses ending 0x21, 0x22, ...,
    // tracing what they hear; `options[i]` for radio i.
    void startRadios(int count, const QList<QStringList>& options = {});
    // qdm-cli with `arguments`, the library that refuses threads preloaded and told to refuse
    // the `refused`-th thread created.
    Run cliRefusingThread(const QStringList& arguments, int refused);
    QString writeFile(const QString& name, const QByteArray& bytes);
    // The factory image with ZN mode on and node number 0x3C, as a parameter file.
    QString znFile();

    QTemporaryDir m_config;
    QTemporaryDir m_files;
    QTemporaryDir m_data;
    std::vector<std::unique_ptr<RadioSimFixture>> m_radios;
};

void TestBatchSafety::initTestCase()
{
    QVERIFY(m_config.isValid() && m_files.isValid() && m_data.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
}

// No port named in [Ports] from an earlier case: --all would search it.
void TestBatchSafety::init()
{
    m_radios.clear();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                    QStringLiteral(QDM_WINDOW_SETTINGS_NAME));
    store.remove(QStringLiteral("Ports"));
    store.sync();
}

QProcessEnvironment TestBatchSafety::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
    return env;
}

Run TestBatchSafety::cli(const QStringList& arguments)
{
    return runProgram(QStringLiteral(QDM_CLI), arguments);
}

Run TestBatchSafety::runProgram(const QString& program, const QStringList& arguments,
                                const QMap<QString, QString>& variables)
{
    QProcessEnvironment env = environment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        env.insert(it.key(), it.value());
    return ProgramRun::of(program, arguments, env);
}

Run TestBatchSafety::cliRefusingThread(const QStringList& arguments, int refused)
{
#ifdef QDM_REFUSE_THREAD_LIBRARY
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    // A sanitized qdm-cli wants its runtime first among the libraries; the preloaded one is.
    asan += QStringLiteral("%1verify_asan_link_order=0").arg(asan.isEmpty() ? "" : ":");
    return runProgram(QStringLiteral(QDM_CLI), arguments,
                      {{QStringLiteral("LD_PRELOAD"), QStringLiteral(QDM_REFUSE_THREAD_LIBRARY)},
                       {QStringLiteral("QDM_REFUSE_THREAD"), QString::number(refused)},
                       {QStringLiteral("ASAN_OPTIONS"), asan}});
#else
    Q_UNUSED(arguments);
    Q_UNUSED(refused);
    return {};
#endif
}

void TestBatchSafety::startRadios(int count, const QList<QStringList>& options)
{
    for (int i = 0; i < count; ++i) {
        QByteArray eeprom = RadioSimFixture::factoryEeprom();
        eeprom[NodeNumber] = char(0x21 + i);
        m_radios.push_back(std::make_unique<RadioSimFixture>());
        const QStringList given = QStringList{QStringLiteral("--rate"), QStringLiteral("57600"),
                                              QStringLiteral("--verbose")} +
                                  options.value(i);
        QVERIFY2(m_radios.back()->start(given, eeprom), qPrintable(m_radios.back()->failure()));
    }
}

QString TestBatchSafety::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qWarning("%s: %s", qPrintable(path), qPrintable(file.errorString()));
    return path;
}

QString TestBatchSafety::znFile()
{
    const QByteArray factory = RadioSimFixture::factoryEeprom();
    ParameterImage image;
    for (int address = 0; address < ParameterImage::Size; ++address)
        image.set(address, quint8(factory.at(address)));
    image.set(ZnMode, ModeOn);
    image.set(NodeNumber, 0x3C);
    return writeFile(QStringLiteral("zn.ee"), EeFormat::serialise(image).value_or(QByteArray()));
}

// A file or manifest with ZN mode on, written to several radios: each keeps its own node
// number (the last byte of its MAC address) unless its own manifest row names one, and the
// report gives the MAC address each radio holds once written. One radio takes the file's.
void TestBatchSafety::identityStaysWithEachRadio_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("manifest"); // empty: --port for each radio; R<i> is radio i
    QTest::addColumn<QList<int>>("nodes"); // each radio's last MAC byte after the write

    QTest::newRow("three radios, file with ZN mode on") << 3 << "" << QList<int>{0x21, 0x22, 0x23};
    QTest::newRow("manifest turns ZN mode on, no node number")
        << 2 << "port,zn_mode\nR0,on\nR1,on\n"
        << QList<int>{0x21, 0x22};
    QTest::newRow("manifest names one radio's node number") << 2 << "port,node_number\nR0,\nR1,9\n"
                                                            << QList<int>{0x21, 0x09};
    QTest::newRow("one radio takes the file's node number") << 1 << "" << QList<int>{0x3C};
}

void TestBatchSafety::identityStaysWithEachRadio()
{
    QFETCH(int, count);
    QFETCH(QString, manifest);
    QFETCH(QList<int>, nodes);

    startRadios(count);
    QStringList arguments{QStringLiteral("write"), QStringLiteral("--json"), znFile()};
    if (manifest.isEmpty()) {
        for (const auto& radio : m_radios)
            arguments << QStringLiteral("--port") << radio->devicePath();
    } else {
        for (int i = 0; i < count; ++i)
            manifest.replace(QStringLiteral("R%1,").arg(i), m_radios[i]->devicePath() + ',');
        arguments << QStringLiteral("--manifest")
                  << writeFile(QStringLiteral("identity.csv"), manifest.toUtf8());
    }
    const Run write = cli(arguments);
    QVERIFY2(write.exitCode == 0, qPrintable(write.err));

    QMap<QString, QString> reported; // MAC by port
    for (const QByteArray& line : write.out.trimmed().split('\n')) {
        const QJsonObject report = QJsonDocument::fromJson(line).object();
        QCOMPARE(report.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
        reported.insert(report.value(QStringLiteral("port")).toString(),
                        report.value(QStringLiteral("mac_address")).toString());
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray eeprom = m_radios[i]->eeprom();
        QCOMPARE(quint8(eeprom.at(ZnMode)), quint8(ModeOn));
        QCOMPARE(int(quint8(eeprom.at(NodeNumber))), nodes.at(i));
        QCOMPARE(reported.value(m_radios[i]->devicePath()), macOf(eeprom));
    }
}

// set of a value that identifies one radio, for several radios (or whichever --all finds),
// is refused before any port is opened, naming the parameter.
void TestBatchSafety::identitySetRefusedForSeveral_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("assignments");

    QTest::newRow("node number, two ports")
        << false << QStringList{QStringLiteral("zn_mode=on"), QStringLiteral("node_number=7")};
    QTest::newRow("node number, --all") << true << QStringList{QStringLiteral("node_number=7")};
}

void TestBatchSafety::identitySetRefusedForSeveral()
{
    QFETCH(bool, all);
    QFETCH(QStringList, assignments);

    startRadios(2);
    QStringList arguments{QStringLiteral("set")};
    if (all) {
        // Both radios are where --all would search.
        m_radios[0]->pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 9);
        m_radios[1]->pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 10);
        arguments << QStringLiteral("--all");
    } else {
        for (const auto& radio : m_radios)
            arguments << QStringLiteral("--port") << radio->devicePath();
    }
    const Run set = cli(arguments + assignments);
    QCOMPARE(set.exitCode, 2);
    QVERIFY2(set.err.contains(QStringLiteral("node_number")), qPrintable(set.err));
    QVERIFY(set.out.isEmpty());
    for (const auto& radio : m_radios) {
        Trace trace{*radio, {}};
        QCOMPARE(trace.all(), QString());
    }
}

// A report nobody reads any more (a pipe into `head` that has ended): every radio's work is
// still finished and configuration mode left, and the exit status says output failed.
void TestBatchSafety::closedOutputEndsEveryRadioSafely_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("reader"); // what the report is piped into

    QTest::newRow("one radio, reader gone at once") << 1 << "true";
    QTest::newRow("three radios, reader leaves after a few bytes") << 3 << "head -c 10";
    QTest::newRow("three radios, messages into the same closed pipe") << 3 << "true 2>/dev/null";
}

void TestBatchSafety::closedOutputEndsEveryRadioSafely()
{
    QFETCH(int, count);
    QFETCH(QString, reader);

    // Each radio slower than the one before, so that the reports come well apart: the reader
    // has gone before the next one is written.
    QList<QStringList> options;
    for (int i = 0; i < count; ++i)
        options.append({QStringLiteral("--latency"), QString::number(20 + 130 * i)});
    startRadios(count, options);
    QString ports;
    for (const auto& radio : m_radios)
        ports += QStringLiteral(" --port '%1'").arg(radio->devicePath());
    const QString redirect = reader.contains(QLatin1String("2>")) ? QStringLiteral(" 2>&1") : "";
    const Run run = runProgram(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("\"$CLI\" set --json%1 system_id=99%2 | %3; "
                                              "echo \"status ${PIPESTATUS[0]}\" >&2")
                                   .arg(ports, redirect, reader)},
        {{QStringLiteral("CLI"), QStringLiteral(QDM_CLI)}});
    QVERIFY2(run.err.contains(QStringLiteral("status 1\n")), qPrintable(run.err));

    for (const auto& radio : m_radios) {
        Trace trace{*radio, {}};
        QVERIFY2(trace.all().endsWith(LeaveCommand), trace.text.constData());
        QCOMPARE(int(quint8(radio->eeprom().at(SystemId))), 99);
    }
}

// SIGINT, SIGTERM and SIGHUP (a terminal or SSH session lost) in the middle of a batch: every
// radio is let go out of configuration mode, the report tells each one, exit status 130.
void TestBatchSafety::signalsLetEveryRadioGo_data()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestBatchSafety::signalsLetEveryRadioGo()
{
    QFETCH(int, signal);

    startRadios(2, QList<QStringList>(2, {QStringLiteral("--latency"), QStringLiteral("150")}));
    QStringList arguments{QStringLiteral("set"), QStringLiteral("--json"),
                          QStringLiteral("system_id=99")};
    for (const auto& radio : m_radios)
        arguments << QStringLiteral("--port") << radio->devicePath();
    QProcess cli;
    cli.setProcessEnvironment(environment());
    cli.start(QStringLiteral(QDM_CLI), arguments);
    QVERIFY(cli.waitForStarted(10000));
    Trace first{*m_radios[0], {}};
    QTRY_VERIFY_WITH_TIMEOUT(first.heard().contains(QStringLiteral("CC C0")), 20000);
    QVERIFY(signalProcess(cli, signal));
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 130);

    const QByteArray out = cli.readAllStandardOutput();
    QCOMPARE(out.count("\"interrupted\""), 2);
    QVERIFY2(first.all().endsWith(LeaveCommand), first.text.constData());
    Trace second{*m_radios[1], {}};
    QVERIFY2(second.all().endsWith(LeaveCommand), second.text.constData());
}

// A manifest of ten thousand radios whose last row names the device of the row before
// again (by a link to it) is refused at that row before any port is opened, each device
// looked up once (not once for every pair of rows, which took minutes).
void TestBatchSafety::duplicateInALongManifest()
{
    startRadios(1);
    const QString device = m_radios[0]->devicePath();
    const QString link = m_files.filePath(QStringLiteral("radio-link"));
    QVERIFY(QFile::link(device, link));
    QByteArray manifest = "port,system_id\n";
    for (int row = 0; row < 10000; ++row)
        manifest += m_files.filePath(QStringLiteral("absent-%1").arg(row)).toUtf8() + ",2\n";
    manifest += device.toUtf8() + ",1\n" + link.toUtf8() + ",3\n";
    const QString path = writeFile(QStringLiteral("long.csv"), manifest);

    const Run write = cli({QStringLiteral("write"), QStringLiteral("--manifest"), path,
                           QStringLiteral(QDM_FIXTURES_DIR "/field_unit.ee")});
    QCOMPARE(write.exitCode, 2);
    QVERIFY2(write.err.contains(
                 QStringLiteral("row 10003: %1 is the device of row 10002 already.").arg(link)),
             qPrintable(write.err));
    Trace trace{*m_radios[0], {}};
    QCOMPARE(trace.all(), QString());
}

// A radio slow to answer (its answer comes while the quick probes of the other rates go on)
// is found at the rate it listens at, never at the rate of a later probe its late answer
// falls into, and is left out of configuration mode.
void TestBatchSafety::scanFindsASlowRadioAtItsRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("latency"); // ms before each answer

    QTest::newRow("57600, the first rate, answers after 150 ms") << 57600 << 150;
    QTest::newRow("9600, the second rate, answers after 1 s") << 9600 << 1000;
    QTest::newRow("115200, the third rate, answers after 600 ms") << 115200 << 600;
}

void TestBatchSafety::scanFindsASlowRadioAtItsRate()
{
    QFETCH(int, rate);
    QFETCH(int, latency);

    startRadios(1, {{QStringLiteral("--rate"), QString::number(rate), QStringLiteral("--latency"),
                     QString::number(latency)}});
    const Run scan = cli({QStringLiteral("scan"), QStringLiteral("--json"),
                          QStringLiteral("--port"), m_radios[0]->devicePath()});
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
    const QJsonArray found = QJsonDocument::fromJson(scan.out).array();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0)[QStringLiteral("baud")].toInt(), rate);
    Trace trace{*m_radios[0], {}};
    const QString heard = trace.all();
    QVERIFY2(heard.contains(QStringLiteral("CC C0 C0 40")), trace.text.constData());
    QVERIFY2(heard.endsWith(LeaveCommand), trace.text.constData());
}

// Ctrl-C or SIGTERM while scan or --all searches, or while diff reads the radio: the radio
// is let go out of configuration mode before the program ends with status 130.
void TestBatchSafety::interruptedOutsideABatchLetsTheRadioGo_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("signal");

    QTest::newRow("scan, SIGINT") << QStringList{QStringLiteral("scan")} << int(SIGINT);
    QTest::newRow("show --all, SIGTERM")
        << QStringList{QStringLiteral("show"), QStringLiteral("--all")} << int(SIGTERM);
    QTest::newRow("diff with the radio, SIGINT")
        << QStringList{QStringLiteral("diff"), QStringLiteral("--port"), QStringLiteral("DEV"),
                       QStringLiteral(QDM_FIXTURES_DIR "/field_unit.ee")}
        << int(SIGINT);
}

void TestBatchSafety::interruptedOutsideABatchLetsTheRadioGo()
{
    QFETCH(QStringList, command);
    QFETCH(int, signal);

    // Slow enough to be in the middle of its answers when the signal comes.
    startRadios(1, {{QStringLiteral("--latency"), QStringLiteral("300")}});
    m_radios[0]->pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), 9);
    command.replaceInStrings(QStringLiteral("DEV"), m_radios[0]->devicePath());
    QProcess cli;
    cli.setProcessEnvironment(environment());
    cli.start(QStringLiteral(QDM_CLI), command);
    QVERIFY(cli.waitForStarted(10000));
    Trace trace{*m_radios[0], {}};
    QTRY_VERIFY_WITH_TIMEOUT(trace.heard().startsWith(EnterCommand), 20000);
    QVERIFY(signalProcess(cli, signal));
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 130);
    QVERIFY2(trace.all().endsWith(LeaveCommand), trace.text.constData());
}

// Port names, manifests and values as a script gives them: each taken as it is or refused
// with a message that says what is wrong, before the radio is sent anything it should not be.
void TestBatchSafety::namesAndValuesTakenAsGiven_data()
{
    QTest::addColumn<QString>("command"); // for bash, run in the test's folder; $DEV the radio
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // on standard error
    QTest::addColumn<bool>("radioSent");  // whether the radio heard anything

    QTest::newRow("port name not valid UTF-8")
        << "\"$CLI\" show --port \"$DEV\"$'\\xff'" << 2 << "not valid UTF-8" << false;
    QTest::newRow("manifest with CR line ends")
        << "printf 'port,system_id\\r%s,5\\r' \"$DEV\" > cr.csv; \"$CLI\" write --manifest cr.csv "
           "\"$FILE\""
        << 2 << "line ends" << false;
    QTest::newRow("relative port path from the current folder")
        << "ln -sf \"$DEV\" radio; \"$CLI\" show --port radio" << 0 << "" << true;
    QTest::newRow("relative port path never under /dev")
        << "cd /tmp && \"$CLI\" show --port \"${DEV#/dev/}\"" << 1 << "/tmp/pts/" << false;
    QTest::newRow("value that is not a number")
        << "\"$CLI\" set --port \"$DEV\" system_id=abc" << 2 << "\"abc\" is not a number" << false;
    QTest::newRow("trace names the command and the line")
        << "\"$CLI\" show --trace --port \"$DEV\"" << 0
        << ": enter configuration mode at 57600,N,8,1: sent 41 54 2B 2B 2B 0D; received CC 43 4F 4D"
        << true;
}

void TestBatchSafety::namesAndValuesTakenAsGiven()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, radioSent);

    startRadios(1);
    const Run run =
        runProgram(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QStringLiteral("cd \"$FOLDER\" && ") + command},
                   {{QStringLiteral("CLI"), QStringLiteral(QDM_CLI)},
                    {QStringLiteral("DEV"), m_radios[0]->devicePath()},
                    {QStringLiteral("FOLDER"), m_files.path()},
                    {QStringLiteral("FILE"), QStringLiteral(QDM_FIXTURES_DIR "/field_unit.ee")}});
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    Trace trace{*m_radios[0], {}};
    QCOMPARE(!trace.all().isEmpty(), radioSent);
}

QTEST_GUILESS_MAIN(TestBatchSafety)
// A bench of more radios than the window's sixteen ports, named COM1 to COM20 in [Ports]:
// scan finds every one, write --all writes every one (each keeping its node number), and
// COM20 is a port of its own on the command line.
void TestBatchSafety::twentyRadiosBeyondThePortList()
{
    const int count = 20;
    startRadios(count);
    for (int i = 0; i < count; ++i)
        m_radios[i]->pointSettingsAt(QStringLiteral(QDM_WINDOW_SETTINGS_NAME), i + 1);

    const Run scan = cli({QStringLiteral("scan"), QStringLiteral("--json")});
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
    QStringList found;
    for (const QJsonValue radio : QJsonDocument::fromJson(scan.out).array())
        found.append(radio[QStringLiteral("device")].toString());
    for (const auto& radio : m_radios)
        QVERIFY2(found.contains(radio->devicePath()), qPrintable(found.join(' ')));
    QVERIFY2(scan.err.contains(QStringLiteral(" ports: 20 radios answered.")), qPrintable(scan.err));

    const Run write = cli({QStringLiteral("write"), QStringLiteral("--all"),
                           QStringLiteral("--json"), znFile()});
    QVERIFY2(write.exitCode == 0, qPrintable(write.err));
    QVERIFY2(write.err.contains(QStringLiteral(" ports: 20 radios answered.")),
             qPrintable(write.err));
    QMap<QString, QString> reported; // result by port
    for (const QByteArray& line : write.out.trimmed().split('\n')) {
        const QJsonObject report = QJsonDocument::fromJson(line).object();
        reported.insert(report.value(QStringLiteral("port")).toString(),
                        report.value(QStringLiteral("result")).toString());
    }
    for (int i = 0; i < count; ++i) {
        QCOMPARE(reported.value(m_radios[i]->devicePath()), QStringLiteral("ok"));
        const QByteArray eeprom = m_radios[i]->eeprom();
        QCOMPARE(quint8(eeprom.at(ZnMode)), quint8(ModeOn));
        QCOMPARE(int(quint8(eeprom.at(NodeNumber))), 0x21 + i);
    }

    const Run show = cli({QStringLiteral("show"), QStringLiteral("--json"),
                          QStringLiteral("--port"), QStringLiteral("COM20")});
    QVERIFY2(show.exitCode == 0, qPrintable(show.err));
    QCOMPARE(QJsonDocument::fromJson(show.out).object()[QStringLiteral("node_number")].toInt(),
             0x21 + count - 1);
}

// The system refuses the thread of one radio (a limit on processes, memory short): that radio
// gets its failure line, the others are worked on, and the run ends with status 1.
void TestBatchSafety::refusedThreadFailsItsRadioOnly_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("refused"); // the radio whose thread is refused, from 1

    QTest::newRow("set, three radios, the second refused") << "set" << 3 << 2;
    QTest::newRow("set, one radio") << "set" << 1 << 1;
    QTest::newRow("scan of three ports, the third refused") << "scan" << 3 << 3;
}

void TestBatchSafety::refusedThreadFailsItsRadioOnly()
{
#ifndef QDM_REFUSE_THREAD_LIBRARY
    QSKIP("Refusing a thread needs LD_PRELOAD (Linux).");
#endif
    QFETCH(QString, command);
    QFETCH(int, count);
    QFETCH(int, refused);

    startRadios(count);
    QStringList arguments{command, QStringLiteral("--json")};
    if (command == QLatin1String("set"))
        arguments << QStringLiteral("system_id=99");
    for (const auto& radio : m_radios)
        arguments << QStringLiteral("--port") << radio->devicePath();
    const Run run = cliRefusingThread(arguments, refused);

    QVERIFY2(run.exitCode == 1, qPrintable(run.err));
    const QString refusedPort = m_radios[refused - 1]->devicePath();
    QVERIFY2(run.err.contains(QStringLiteral("could not start: the system refused a new thread")),
             qPrintable(run.err));
    if (count > 1)
        QVERIFY2(run.err.contains(refusedPort + QStringLiteral(": could not start")),
                 qPrintable(run.err));

    QStringList answered; // the ports whose radio was worked on or found
    if (command == QLatin1String("scan")) {
        for (const QJsonValue radio : QJsonDocument::fromJson(run.out).array())
            answered.append(radio[QStringLiteral("port")].toString());
    } else {
        for (const QByteArray& line : run.out.trimmed().split('\n')) {
            const QJsonObject report = QJsonDocument::fromJson(line).object();
            const QString port = report.value(QStringLiteral("port")).toString();
            const QString result = report.value(QStringLiteral("result")).toString();
            QCOMPARE(result, port == refusedPort ? QStringLiteral("failed") : QStringLiteral("ok"));
            if (result == QLatin1String("ok"))
                answered.append(port);
        }
    }
    for (int i = 0; i < count; ++i) {
        const bool worked = i != refused - 1;
        QCOMPARE(answered.contains(m_radios[i]->devicePath()), worked);
        if (command == QLatin1String("set"))
            QCOMPARE(int(quint8(m_radios[i]->eeprom().at(SystemId))) == 99, worked);
        Trace trace{*m_radios[i], {}};
        QCOMPARE(trace.all().isEmpty(), !worked);
    }
}

// Ctrl-C while the radio is silent on an exchange in flight: the wait ends at once instead of
// running out its 3 s, the leave command still goes out, and the radio is reported
// interrupted, not failed.
void TestBatchSafety::interruptEndsTheWaitInFlight_data()
{
    QTest::addColumn<QString>("silentOn"); // the command the radio does not answer
    QTest::addColumn<QString>("sent");     // what it has heard when the signal comes
    QTest::addColumn<bool>("unconfirmed"); // a block was on its way, unacknowledged

    QTest::newRow("reading") << "read" << "CC C0" << false;
    QTest::newRow("writing") << "write" << "CC C1" << true;
}

void TestBatchSafety::interruptEndsTheWaitInFlight()
{
    QFETCH(QString, silentOn);
    QFETCH(QString, sent);
    QFETCH(bool, unconfirmed);

    startRadios(2, {{QStringLiteral("--no-answer"), silentOn}});
    QProcess cli;
    cli.setProcessEnvironment(environment());
    cli.start(QStringLiteral(QDM_CLI),
              {QStringLiteral("set"), QStringLiteral("--json"), QStringLiteral("system_id=99"),
               QStringLiteral("--port"), m_radios[0]->devicePath(), QStringLiteral("--port"),
               m_radios[1]->devicePath()});
    QVERIFY(cli.waitForStarted(10000));
    Trace silent{*m_radios[0], {}};
    QTRY_VERIFY_WITH_TIMEOUT(silent.heard().contains(sent), 20000);
    // The other radio has finished by now or is finished off: it is quick.
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += cli.readAllStandardOutput()).contains("\"ok\""),
                              QByteArray(out + cli.readAllStandardError()).constData(), 20000);
    QVERIFY(signalProcess(cli, SIGINT));
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 130);

    const QJsonObject report = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QCOMPARE(report[QStringLiteral("port")].toString(), m_radios[0]->devicePath());
    QCOMPARE(report[QStringLiteral("result")].toString(), QStringLiteral("interrupted"));
    QCOMPARE(report[QStringLiteral("blocks_written")].toInt(), 0);
    QCOMPARE(report[QStringLiteral("block_unconfirmed")].toBool(), unconfirmed);
    QVERIFY2(silent.all().endsWith(LeaveCommand), silent.text.constData());
    QCOMPARE(int(quint8(m_radios[0]->eeprom().at(SystemId))), 1);
}

#include "test_batch_safety.moc"
