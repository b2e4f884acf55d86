#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/files/ee_format.h"
#include "core/image/image_layout.h"
#include "core/rules/rate_math.h"
#include "gui/form/pending_changes.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"
#include "support/program_run.h"
#include "support/radio_sim_fixture.h"
#include "support/random_configuration.h"
#include "support/sample_image.h"

namespace L = ImageLayout;

namespace {

// The radio listens at the PC's rate whatever its divisor says, so that any configuration can
// be read without a search.
const QStringList AtPcRate{QStringLiteral("--rate"), QStringLiteral("57600")};

const QString App = QStringLiteral("qdm-radio-round-trips-test");

const QString ReadOk = QStringLiteral("Read successful.");
const QString Confirm = QStringLiteral("Press OK to save these changes to the QDM.");
const QString Unaddressed =
    QStringLiteral("This radio is not addressed to any other radio. \r\n"
                   "Press OK to continue and save these changes to the QDM.");
const QString Updated = QStringLiteral("EEPROM successfully updated.  Power must be cycled on "
                                       "the QDM before changes will take effect.");
const QString NothingChanges =
    QStringLiteral("Nothing changes: the radio already holds these values.");

QByteArray bytesOf(const ParameterImage& image)
{
    return image.bytes(0, ParameterImage::Size).value_or(QByteArray());
}

// The sample radio with the bytes the program writes as it writes them, at the given divisor
// and time-out.
ParameterImage radioAt(int divisor, int timeout)
{
    ParameterImage image = sampleImage();
    image.set(L::BaudDivisor, static_cast<quint8>(divisor));
    const QString rate = RateMath::entryForDivisor(RateMath::DefaultXtal, divisor).text;
    image.set(L::BitTime, static_cast<quint8>(RateMath::bitTimeValue(rate).value_or(0)));
    image.set(L::Reserved, 0);
    image.set(L::InterfaceTimeout, static_cast<quint8>(timeout));
    return image;
}

} // namespace

// Configurations that go from the radio to the program and back: Read Radio then Write Radio
// in the window, and qdm-cli's write, each against qdm-radio-sim on a pseudo-terminal. What the
// radio held must be what it holds afterwards, byte for byte.
class TestRadioRoundTrips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void readThenWriteKeepsTheTimeout_data();
    void readThenWriteKeepsTheTimeout();
    void readThenWriteChangesNothing();
    void cliWriteKeepsTheFile_data();
    void cliWriteKeepsTheFile();

private:
    std::unique_ptr<MainWindow> openWindow(const RadioSimFixture& sim);
    [[nodiscard]] bool runCli(const QStringList& arguments, QString* output);

    QTemporaryDir m_dir;
};

void TestRadioRoundTrips::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The window's and qdm-cli's settings, and Write Radio's backups, stay in here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
}

void TestRadioRoundTrips::init()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
    store.clear();
    store.sync();
}

std::unique_ptr<MainWindow> TestRadioRoundTrips::openWindow(const RadioSimFixture& sim)
{
    sim.pointSettingsAt(App, 1);
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    return window;
}

void TestRadioRoundTrips::readThenWriteKeepsTheTimeout_data()
{
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("timeout"); // the radio's
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("change"); // the confirmation's details
    QTest::addColumn<bool>("raised");

    QTest::newRow("57600 bit/s, 4 above the minimum 2")
        << 252 << 4 << "4" << NothingChanges << false;
    QTest::newRow("9600 bit/s, 77 above the minimum 5")
        << 232 << 77 << "77" << NothingChanges << false;
    QTest::newRow("1200 bit/s, at the minimum 34") << 64 << 34 << "34" << NothingChanges << false;
    QTest::newRow("an unlisted rate, 200 above its minimum")
        << 100 << 200 << "200" << NothingChanges << false;
    // A time-out the radio cannot keep at its rate is raised, and the write says so.
    QTest::newRow("9600 bit/s, 3 below the minimum 5")
        << 232 << 3 << "5" << QStringLiteral("Interface Timeout: 3 \u2192 5") << true;
}

// A radio's interface time-out is shown as the radio holds it unless it is below the minimum
// for the radio's rate, and a write without an edit leaves it as it was.
void TestRadioRoundTrips::readThenWriteKeepsTheTimeout()
{
    QFETCH(int, divisor);
    QFETCH(int, timeout);
    QFETCH(QString, shown);
    QFETCH(QString, change);
    QFETCH(bool, raised);

    const ParameterImage radio = radioAt(divisor, timeout);
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, bytesOf(radio)), qPrintable(sim.failure()));
    auto window = openWindow(sim);
    // Point-to-point: the sample server's delivery bits are what the encoder gives it.
    window->state().multiBuild = false;
    auto& ui = window->ui();
    const QString ownTip = ui.InterfaceTimeout_Box->toolTip();
    MessageRecorder messages;

    ui.Button_Read->click();
    QCOMPARE(messages.texts(), QStringList{ReadOk});
    QCOMPARE(ui.InterfaceTimeout_Box->text(), shown);
    QCOMPARE(window->pendingChanges().isMarked(ui.InterfaceTimeout_Box), raised);
    const QString rate = ui.KV_Baud_Comb_Box->currentText().trimmed();
    QCOMPARE(ui.InterfaceTimeout_Box->toolTip(),
             raised ? ownTip + QStringLiteral("\nOn the radio: %1\nRaised to the minimum for %2 "
                                              "bit/s")
                                   .arg(timeout)
                                   .arg(rate)
                    : ownTip);

    messages.clear();
    ui.Button_Write->click();
    QCOMPARE(messages.texts(), (QStringList{Confirm, Updated}));
    QCOMPARE(messages.shown().at(0).details, change);
    ParameterImage written = radio;
    written.set(L::InterfaceTimeout, static_cast<quint8>(shown.toInt()));
    QCOMPARE(sim.eeprom(), bytesOf(written));
    // What the radio holds now is what the form shows: nothing is marked any more.
    QVERIFY(!window->pendingChanges().isMarked(ui.InterfaceTimeout_Box));
    QCOMPARE(ui.InterfaceTimeout_Box->toolTip(), ownTip);
}

// Random configurations the program could have written: Read Radio, then Write Radio without
// an edit, says nothing changes and leaves the radio's EEPROM as it was, byte for byte.
void TestRadioRoundTrips::readThenWriteChangesNothing()
{
    // Each configuration is a simulator, a read and a write over the line.
    const int count = RandomConfiguration::count(24);
    const quint32 first = RandomConfiguration::firstSeed();
    for (int i = 0; i < count; ++i) {
        const RandomConfiguration drawn(first + quint32(i));
        const QString about = drawn.describe();
        RadioSimFixture sim;
        QVERIFY2(sim.start(AtPcRate, bytesOf(drawn.image())), qPrintable(sim.failure()));
        auto window = openWindow(sim);
        window->state().xtal = drawn.crystal();
        window->state().multiBuild = drawn.multiBuild();
        MessageRecorder messages;

        window->ui().Button_Read->click();
        QVERIFY2(messages.texts() == QStringList{ReadOk}, qPrintable(about));
        QVERIFY2(window->pendingChanges().differing() == 0, qPrintable(about));

        messages.clear();
        window->ui().Button_Write->click();
        const QStringList texts = messages.texts();
        QVERIFY2(texts.size() == 2 && (texts.at(0) == Confirm || texts.at(0) == Unaddressed) &&
                     texts.at(1) == Updated,
                 qPrintable(about + QStringLiteral("\n") + texts.join(QLatin1Char('\n'))));
        QVERIFY2(messages.shown().at(0).details == NothingChanges,
                 qPrintable(about + QStringLiteral("\n") + messages.shown().at(0).details));
        QVERIFY2(sim.eeprom() == bytesOf(drawn.image()), qPrintable(about));
    }
}

void TestRadioRoundTrips::cliWriteKeepsTheFile_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the port; FILE stands for the file
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("systemId"); // what the radio holds afterwards

    QTest::newRow("write, 57600 bit/s, time-out 4")
        << QStringList{QStringLiteral("write"), QStringLiteral("FILE")} << 252 << 4 << 200;
    QTest::newRow("write, 9600 bit/s, time-out 77")
        << QStringList{QStringLiteral("write"), QStringLiteral("FILE")} << 232 << 77 << 200;
    QTest::newRow("set another parameter, 57600 bit/s, time-out 4")
        << QStringList{QStringLiteral("set"), QStringLiteral("system_id=42")} << 252 << 4 << 42;
}

// qdm-cli does not go through the form: a time-out above the rate's minimum reaches the
// radio as the file holds it, and setting another parameter leaves the radio's own.
void TestRadioRoundTrips::cliWriteKeepsTheFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, divisor);
    QFETCH(int, timeout);
    QFETCH(int, systemId);

    const ParameterImage configured = radioAt(divisor, timeout);
    // The radio holds something else for write, the configuration itself for set.
    const bool fromFile = arguments.contains(QStringLiteral("FILE"));
    ParameterImage radio = configured;
    if (fromFile) {
        radio.set(L::InterfaceTimeout, 2);
        radio.set(L::SystemId, 7);
    }
    RadioSimFixture sim;
    QVERIFY2(sim.start(AtPcRate, bytesOf(radio)), qPrintable(sim.failure()));
    const QString file = m_dir.filePath(QStringLiteral("configured.ee"));
    QString why;
    QVERIFY2(EeFormat::writeFile(file, EeFormat::serialise(configured).value(), &why),
             qPrintable(why));
    arguments.replaceInStrings(QStringLiteral("FILE"), file);

    QString output;
    QVERIFY2(runCli(QStringList{arguments.takeFirst(), QStringLiteral("--port"), sim.devicePath(),
                                QStringLiteral("--no-backup"), QStringLiteral("--multipoint"),
                                QStringLiteral("no")} +
                        arguments,
                    &output),
             qPrintable(output));

    ParameterImage expected = configured;
    expected.set(L::SystemId, static_cast<quint8>(systemId));
    QCOMPARE(quint8(sim.eeprom().at(L::InterfaceTimeout)), quint8(timeout));
    QCOMPARE(sim.eeprom(), bytesOf(expected));
}

bool TestRadioRoundTrips::runCli(const QStringList& arguments, QString* output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    const ProgramRun run = ProgramRun::of(QStringLiteral(QDM_CLI), arguments, env);
    *output = QString::fromLocal8Bit(run.out) + run.err;
    return run.exitCode == 0;
}

QTEST_MAIN(TestRadioRoundTrips)
#include "test_radio_round_trips.moc"
