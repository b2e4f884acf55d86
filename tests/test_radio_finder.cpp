/*
 * Tests the radio search at three levels: RadioProbe's order of rates, RadioProbe::run over ports
 * against simulated radios, and the window's Locate Radio button. Each test starts one or more
 * RadioSimFixture simulators on pseudo-terminals at rates of their own. openWindow points the
 * app's settings at them as COM1, COM2 and so on. initTestCase moves QSettings into a temporary
 * directory, and init clears the app's store before each test, so every window starts from the
 * same defaults. The window tests read the outcome from messages captured by MessageRecorder, from
 * the port and rate boxes, from the link's settings and from the stored settings.
 */
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/image/image_layout.h"
#include "gui/commands/radio_finder.h"
#include "gui/window/main_window.h"
#include "link/radio_probe.h"
#include "support/message_recorder.h"
#include "support/radio_sim_fixture.h"
#include "support/sample_image.h"

namespace {

// The test and MainWindow use the same application name, so init clears exactly the store the
// window reads.
const QString App = QStringLiteral("QDM Finder Test");

// The sample radio: 9600 bit/s, MAC 00 11 22 33 0A FF, firmware 1.11.
QByteArray radioAt(int divisor)
{
    ParameterImage image = sampleImage();
    // The divisor decides the rate the simulator listens at; the tests use 232 for 9600, 250 for
    // 38400 and 254 for 115200 bit/s.
    image.set(ImageLayout::BaudDivisor, quint8(divisor));
    return image.bytes(0, ParameterImage::Size).value_or(QByteArray());
}

RadioProbe::Port portOf(const RadioSimFixture& sim, int number)
{
    // Builds the port as a number, the simulator's device path and the display name, so port 3 is
    // reported as "COM3".
    return {number, sim.devicePath(), QStringLiteral("COM%1").arg(number)};
}

// The simulator's trace, once it has ended: the commands it took, in order.
QString takenBySimulator(RadioSimFixture& sim)
{
    // The simulator is stopped before its standard error is read, so the whole trace has been
    // written.
    sim.stop();
    QString taken;
    // Keeps only lines starting with "<- " that are not marked garbled, strips the prefix and ends
    // each with '|'; two commands become "X|Y|".
    for (const QByteArray& line : sim.process().readAllStandardError().split('\n')) {
        if (line.startsWith("<- ") && !line.contains("garbled"))
            taken += QString::fromLatin1(line.mid(3)) + QLatin1Char('|');
    }
    return taken;
}

} // namespace

// Looking for radios on every port at every rate: the probe of the link, Locate Radio in the
// window, against simulated radios on pseudo-terminals at rates of their own.
class TestRadioFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void rateOrder_data();
    void rateOrder();
    void probeFindsRadiosAtTheirRates();
    void probeReportsNone();
    void probeCancelStops();
    void windowFindsRadioAtAnotherRate();
    void windowLetsTheUserChoose();
    void windowReportsNone();
    void windowCancelStops();

private:
    // A window whose COM1 (and COM2) are the simulators given, at 57600 bit/s.
    std::unique_ptr<MainWindow> openWindow(const QList<const RadioSimFixture*>& sims);

    // Lives for the whole test case and holds the settings files; windowReportsNone also takes the
    // path of an absent device from it.
    QTemporaryDir m_dir;
};

void TestRadioFinder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must run before any QSettings object is made, so the test's and the window's stores both
    // land in the temporary directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TestRadioFinder::init()
{
    // Clears and syncs, so no rate or port name remembered by one test leaks into the next.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
    store.clear();
    store.sync();
}

std::unique_ptr<MainWindow> TestRadioFinder::openWindow(const QList<const RadioSimFixture*>& sims)
{
    // Simulator i becomes COM(i+1), and this is done before the window is constructed.
    for (int i = 0; i < sims.size(); ++i)
        sims.at(i)->pointSettingsAt(App, i + 1);
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    return window;
}

void TestRadioFinder::rateOrder_data()
{
    // A stored value of 0 means that no rate is remembered; rateOrder then gets nullopt.
    QTest::addColumn<int>("stored"); // 0: none
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("nothing stored")
        << 0 << QList<int>{57600, 9600, 115200, 19200, 38400, 1200, 2400, 4800, 14400, 28800};
    // A stored rate is moved to the front and the rest keep the default order: 28800 goes from
    // last to first.
    QTest::newRow("stored 28800 first")
        << 28800 << QList<int>{28800, 57600, 9600, 115200, 19200, 38400, 1200, 2400, 4800, 14400};
    // The stored rate appears only once; 9600 is not tried again in its default second place.
    QTest::newRow("stored 9600 once")
        << 9600 << QList<int>{9600, 57600, 115200, 19200, 38400, 1200, 2400, 4800, 14400, 28800};
}

void TestRadioFinder::rateOrder()
{
    QFETCH(int, stored);
    QFETCH(QList<int>, order);
    QCOMPARE(RadioProbe::rateOrder(stored ? std::optional(stored) : std::nullopt), order);
}

void TestRadioFinder::probeFindsRadiosAtTheirRates()
{
    RadioSimFixture slow;
    RadioSimFixture fast;
    // "--verbose" makes the simulator trace the commands it takes, which takenBySimulator reads
    // afterwards.
    QVERIFY2(slow.start({"--verbose"}, radioAt(232)), qPrintable(slow.failure())); // 9600
    QVERIFY2(fast.start({"--verbose"}, radioAt(254)), qPrintable(fast.failure())); // 115200

    RadioProbe probe;
    // With 57600 tried first, each radio is only found at a later rate of the list; results come
    // back in port order.
    const RadioProbe::Outcome outcome =
        probe.run({portOf(slow, 1), portOf(fast, 2)}, RadioProbe::rateOrder(57600));

    QVERIFY(!outcome.cancelled);
    QCOMPARE(outcome.radios.size(), 2);
    QCOMPARE(outcome.radios.at(0).port.number, 1);
    QCOMPARE(outcome.radios.at(0).rate, 9600);
    // The MAC is read from the found radio's image, 6 bytes from MacStart.
    QCOMPARE(outcome.radios.at(0).image.bytes(ImageLayout::MacStart, 6).value_or(QByteArray()),
             QByteArray::fromHex("001122330AFF"));
    QCOMPARE(outcome.radios.at(1).port.number, 2);
    QCOMPARE(outcome.radios.at(1).rate, 115200);

    // Each radio heard the enter command at its own rate only, and was let go again.
    for (RadioSimFixture* sim : {&slow, &fast}) {
        // Lines marked garbled are dropped, so the trace must start with the command that enters
        // and end with the one that leaves.
        const QString taken = takenBySimulator(*sim);
        QVERIFY2(taken.startsWith("41 54 2B 2B 2B 0D|"), qPrintable(taken));
        QVERIFY2(taken.endsWith("CC 41 54 4F 0D|"), qPrintable(taken));
    }
}

void TestRadioFinder::probeReportsNone()
{
    RadioSimFixture sim;
    // A silent simulator, so every rate on the port ends with no answer.
    QVERIFY2(sim.start({"--no-answer", "all"}), qPrintable(sim.failure()));
    RadioProbe probe;
    QSignalSpy probing(&probe, &RadioProbe::probing);
    // Only two rates keep the run short; each probe emits probing once, so two signals are
    // expected.
    const QList<int> rates{57600, 9600};

    const RadioProbe::Outcome outcome = probe.run({portOf(sim, 3)}, rates);

    QVERIFY(outcome.radios.isEmpty());
    QVERIFY(!outcome.cancelled);
    // QTRY_COMPARE spins the event loop, so queued probing signals are still counted.
    QTRY_COMPARE(probing.size(), 2);
    // The message lists the port names and the rates in the order they were tried.
    QCOMPARE(RadioProbe::nothingFound({"COM3"}, rates),
             "No QDM radio answered on COM3 at 57600, 9600 bit/s. The radio must be powered and "
             "cabled to one of these ports.");
}

void TestRadioFinder::probeCancelStops()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--no-answer", "all"}), qPrintable(sim.failure()));
    RadioProbe probe;
    int probes = 0;
    // Cancels from inside the run on the first probe; using probe as the context ends the
    // connection along with the probe.
    connect(&probe, &RadioProbe::probing, &probe, [&] {
        if (++probes == 1)
            probe.cancel();
    });

    // The default order has ten rates.
    const RadioProbe::Outcome outcome = probe.run({portOf(sim, 1)}, RadioProbe::rateOrder());

    QVERIFY(outcome.cancelled);
    QVERIFY(outcome.radios.isEmpty());
    // Delivers any probing signals still queued before they are counted.
    QCoreApplication::processEvents();
    // Fewer probes than rates shows that the run stopped early instead of trying every rate.
    QVERIFY2(probes < RadioProbe::rateOrder().size(), qPrintable(QString::number(probes)));
}

void TestRadioFinder::windowFindsRadioAtAnotherRate()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({}, radioAt(232)), qPrintable(sim.failure()));
    auto window = openWindow({&sim});
    auto& ui = window->ui();
    // Precondition: the window starts at 57600, so the radio at 9600 can only be reached through a
    // search.
    QCOMPARE(ui.Settings_Baud_Box2->currentText(), "57600");
    MessageRecorder messages;

    ui.Button_Find->click();

    // The display name of COM1 is taken from the box rather than assumed.
    const QString port = ui.Settings_Port_Box2->itemText(0);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Found a QDM radio on %1 at 9600 bit/s.").arg(port)});
    // The details come from the found image's MAC and firmware bytes.
    QCOMPARE(messages.shown().constFirst().details,
             "MAC address: 00 11 22 33 0A FF\nFirmware version: 1.11");
    QCOMPARE(ui.Settings_Baud_Box2->currentText(), "9600");
    QCOMPARE(ui.Settings_Port_Box2->currentIndex(), 0);
    // The search updates the link's settings as well as the box.
    QCOMPARE(window->link().settings().baudRate, 9600);
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
    QCOMPARE(store.value("Settings/Baud").toString(), "3");
    QVERIFY(ui.Button_Find->isEnabled());

    // And Read Radio now reads it.
    messages.clear();
    // Read Radio succeeds at the found rate with no further setting.
    ui.Button_Read->click();
    QCOMPARE(messages.texts(), QStringList{"Read successful."});
}

void TestRadioFinder::windowLetsTheUserChoose()
{
    RadioSimFixture first;
    RadioSimFixture second;
    QVERIFY2(first.start({}, radioAt(232)), qPrintable(first.failure()));
    QVERIFY2(second.start({}, radioAt(250)), qPrintable(second.failure())); // 38400
    auto window = openWindow({&first, &second});
    auto& ui = window->ui();
    MessageRecorder messages;
    QStringList offered;
    // setChooser returns the chooser it replaces; this one records the offered list and picks the
    // second entry.
    const auto previous = RadioFinder::setChooser([&](QWidget*, const QStringList& items) {
        offered = items;
        return std::optional<int>(1);
    });

    ui.Button_Find->click();
    // The previous chooser is restored right after the click, before any check could return early,
    // so other tests keep the normal chooser.
    RadioFinder::setChooser(previous);

    QCOMPARE(offered.size(), 2);
    QVERIFY2(offered.at(0).contains("at 9600 bit/s"), qPrintable(offered.at(0)));
    QVERIFY2(offered.at(1).contains("at 38400 bit/s"), qPrintable(offered.at(1)));
    // Choosing entry 1 selects COM2 and its rate, 38400.
    QCOMPARE(ui.Settings_Port_Box2->currentIndex(), 1);
    QCOMPARE(ui.Settings_Baud_Box2->currentText(), "38400");
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().constFirst().contains("at 38400 bit/s."));
}

void TestRadioFinder::windowReportsNone()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--no-answer", "all"}), qPrintable(sim.failure()));
    // COM2 names an adapter that is not plugged in.
    const QString gone = m_dir.filePath(QStringLiteral("ttyGone"));
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App)
        .setValue(QStringLiteral("Ports/COM2"), gone);
    auto window = openWindow({&sim});
    auto& ui = window->ui();
    MessageRecorder messages;

    ui.Button_Find->click();

    // Every port the machine knows is tried; the simulator is COM1.
    QCOMPARE(messages.texts().size(), 1);
    const QString told = messages.texts().constFirst();
    // The message starts with COM1's display name, so the simulator's port is listed first.
    QVERIFY2(told.startsWith("No QDM radio answered on " + ui.Settings_Port_Box2->itemText(0)),
             qPrintable(told));
    QVERIFY2(told.endsWith(" at 57600, 9600, 115200, 19200, 38400, 1200, 2400, 4800, 14400, "
                           "28800 bit/s. The radio must be powered and cabled to one of these "
                           "ports."),
             qPrintable(told));
    QCOMPARE(ui.Settings_Baud_Box2->currentText(), "57600");
    // Read Radio is enabled again after the failed search.
    QVERIFY(ui.Button_Read->isEnabled());
    // The box itself names the port with nothing behind it, and only that one.
    const QString informative = messages.shown().constFirst().informative;
    // Only the port that could not be opened is named in the informative text, with its COM name.
    QVERIFY2(informative.contains(gone + " (COM2): there is no such device."),
             qPrintable(informative));
    // The silent simulator opened fine, so its device does not appear.
    QVERIFY2(!informative.contains(sim.devicePath()), qPrintable(informative));
}

void TestRadioFinder::windowCancelStops()
{
    RadioSimFixture sim;
    QVERIFY2(sim.start({"--no-answer", "all"}), qPrintable(sim.failure()));
    auto window = openWindow({&sim});
    auto& ui = window->ui();
    MessageRecorder messages;
    bool lockedWhileRunning = false;
    // As soon as the search runs, the user presses its Cancel.
    QTimer::singleShot(0, window.get(), [&] {
        // Both are read while the search runs: the command lock is held and Read Radio is
        // disabled.
        lockedWhileRunning = window->commandLock().isHeld() && !ui.Button_Read->isEnabled();
        auto* cancel = window->statusBar()->findChild<QPushButton*>("FindCancel");
        QVERIFY(cancel && !cancel->isHidden());
        cancel->click();
    });

    ui.Button_Find->click();

    QVERIFY(lockedWhileRunning);
    // Without the Cancel the search would have ended by saying that nothing answered.
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(ui.Settings_Baud_Box2->currentText(), "57600");
    // The Cancel button is taken out of the status bar once the search has ended.
    QVERIFY(!window->statusBar()->findChild<QPushButton*>("FindCancel"));
    QVERIFY(ui.Button_Find->isEnabled());
}

QTEST_MAIN(TestRadioFinder)
#include "test_radio_finder.moc"
