/*
 * Qt Test cases drive a MainWindow built under a test-only application name, with native
 * user-scope QSettings redirected into a temporary directory. Each case seeds the store, builds
 * the window, then calls activate() or changes UI controls, and checks the link's port settings,
 * timer3's interval, the window state and what the store holds, read back through store() and
 * stored(). initTestCase must redirect the path before any QSettings is opened, and init empties
 * the store before each case so no case sees another's values. The last case runs a radio
 * simulator that never answers and closes the window from a timer while a read waits.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include "gui/window/main_window.h"
#include "support/radio_sim_fixture.h"

namespace {

// The window and the helpers both use this name under organisation "QDM", so they read and write
// the same settings file.
const QString App = QStringLiteral("qdm-pc-settings-test");

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
}

QString stored(const char* key)
{
    // A missing key gives an empty string, so a comparison with a stored number fails instead of
    // erroring.
    return store().value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
}

} // namespace

// The PC settings panel in the main window: what the port, baud-rate, parity and system
// configuration choices make of port slot 0, Multi_Build and the settings store, and when.
// Also the window's unload, which closes the port even while a command waits.
class TestPcSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void nothingAppliedBeforeActivation();
    void activationApplies();
    void storeIsPrivateAfterFirstActivation();
    void portNumberIsTheEntryPosition();
    void lineSettings_data();
    void lineSettings();
    void systemConfigurationStoredAtOnce();
    void unloadClosesPortAndEndsWait();

private:
    // Holds every store file of the run; it is deleted when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestPcSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before any QSettings is opened, or the stores would land in the user's real
    // settings location.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    ::umask(022);
}

void TestPcSettings::init()
{
    QSettings s = store();
    // Clearing and then syncing empties the file on disk as well, not only this instance.
    s.clear();
    s.sync();
}

void TestPcSettings::nothingAppliedBeforeActivation()
{
    {
        QSettings s = store();
        s.setValue("Settings/Port", "4");
        s.setValue("Settings/Baud", "3");
    }
    MainWindow window(App);
    // Snapshot taken before any control is touched; the clicks below must leave it unchanged.
    const PortSettings before = window.link().settings();
    // Loading selected entries 4 and 3; clicks now are ignored as well.
    window.ui().Check1->setChecked(true);
    window.ui().Combo2->setCurrentIndex(0);
    // Index 9 would be port 10 if the change were applied.
    window.ui().Settings_Port_Box2->setCurrentIndex(9);

    QCOMPARE(window.link().settings(), before);
    QCOMPARE(window.timer3().interval(), 5000);
    QCOMPARE(stored("Port"), QStringLiteral("4"));
    QVERIFY(!store().contains("Settings/Parity"));
    QVERIFY(!store().contains("Settings/Multi_Build"));
}

void TestPcSettings::activationApplies()
{
    {
        QSettings s = store();
        s.setValue("Settings/Port", "2");
        s.setValue("Settings/Baud", "3");
        s.setValue("Settings/Multi_Build", "False");
    }
    MainWindow window(App);
    // Set before activation so the check below shows that activation drops RTS.
    window.link().setRts(true);
    window.activate();

    QCOMPARE(window.timer3().interval(), 3000);
    // Stored entry "2" becomes port 3, the entry position plus one; baud entry "3" gives 9600.
    QCOMPARE(window.link().settings().portNumber, 3);
    QCOMPARE(window.link().settings().settingsText(), QStringLiteral("9600,N,8,1"));
    QVERIFY(!window.link().rts());
    QCOMPARE(window.ui().Combo2->currentIndex(), 0);
    QCOMPARE(stored("Multi_Build"), QStringLiteral("False"));
    // Parity had no key before; activation writes it as "0" because Check1 is unchecked.
    QCOMPARE(stored("Parity"), QStringLiteral("0"));

    // Every activation stores again, changed or not.
    store().setValue("Settings/Port", "15");
    // The "15" written behind the window's back is replaced by the combo's current entry "2".
    window.activate();
    QCOMPARE(stored("Port"), QStringLiteral("2"));
    QCOMPARE(window.timer3().interval(), 3000);
}

// The first start on a computer: activation creates the store, which can hold the fleet's
// key, for the user alone, whatever the umask (022 here) would give.
void TestPcSettings::storeIsPrivateAfterFirstActivation()
{
    // A separate name, because init clears only App's store and this case needs a file that does
    // not exist yet.
    const QString app = App + QStringLiteral("-first");
    const QString path =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), app)
            .fileName();
    QVERIFY(!QFile::exists(path));
    {
        MainWindow window(app);
        window.activate();
        // Forces the write to disk so that stat finds the file.
        window.settings().sync();
        struct stat status
        {
        };
        QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
        // Masking with 07777 keeps the permission bits and the setuid, setgid and sticky bits, and
        // drops the file type.
        QCOMPARE(int(status.st_mode & 07777), 0600);
    }
    // Once the window is gone, the file is read directly as INI, the native format on this
    // platform.
    QVERIFY(QSettings(path, QSettings::IniFormat).contains(QStringLiteral("Settings/Baud")));
}

void TestPcSettings::portNumberIsTheEntryPosition()
{
    MainWindow window(App);
    window.activate();
    // Whatever discovery wrote into the entry, its position is the number.
    window.ui().Settings_Port_Box2->setItemText(4, "FT232R USB UART - /dev/ttyUSB0 (COM2)");
    window.ui().Settings_Port_Box2->setCurrentIndex(4);
    // Entry 4 gives port 5 even though the text names COM2.
    QCOMPARE(window.link().settings().portNumber, 5);
    QCOMPARE(stored("Port"), QStringLiteral("4"));
}

void TestPcSettings::lineSettings_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<bool>("check1");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("storedBaud");

    // storedBaud is the list position: 115200 is "9", 1200 is "0", 14400 is "4".
    QTest::newRow("115200 without parity") << "115200" << false << "115200,N,8,1"
                                           << "9";
    // Check1 switches the parity letter from N to M.
    QTest::newRow("115200 with Check1: mark parity") << "115200" << true << "115200,M,8,1"
                                                     << "9";
    QTest::newRow("1200 with Check1") << "1200" << true << "1200,M,8,1"
                                      << "0";
    QTest::newRow("14400") << "14400" << false << "14400,N,8,1"
                           << "4";
}

void TestPcSettings::lineSettings()
{
    QFETCH(QString, baud);
    QFETCH(bool, check1);
    QFETCH(QString, text);
    QFETCH(QString, storedBaud);

    MainWindow window(App);
    window.activate();
    window.ui().Settings_Baud_Box2->setCurrentText(baud);
    window.ui().Check1->setChecked(check1);
    QCOMPARE(window.link().settings().settingsText(), text);
    QCOMPARE(stored("Baud"), storedBaud);
    QCOMPARE(stored("Parity"), check1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestPcSettings::systemConfigurationStoredAtOnce()
{
    store().setValue("Settings/Multi_Build", "False");
    MainWindow window(App);
    window.activate();
    QVERIFY(!window.state().multiBuild);

    window.ui().Combo2->setCurrentIndex(1); // "Point-to-Multipoint"
    QVERIFY(window.state().multiBuild);
    QCOMPARE(stored("Multi_Build"), QStringLiteral("True"));

    window.ui().Combo2->setCurrentIndex(0); // "Point-to-Point"
    QVERIFY(!window.state().multiBuild);
    QCOMPARE(stored("Multi_Build"), QStringLiteral("False"));
}

void TestPcSettings::unloadClosesPortAndEndsWait()
{
    RadioSimFixture sim;
    // "--no-answer" makes the simulator leave commands unanswered; a failed start reports the
    // fixture's reason.
    QVERIFY2(sim.start({"--no-answer", "enter"}), qPrintable(sim.failure()));
    // Points the store's port at device slot 1, so the check below expects the simulator's device
    // path there.
    sim.pointSettingsAt(App, 1);

    MainWindow window(App);
    window.activate();
    QCOMPARE(window.link().portDirectory().device(1), sim.devicePath());

    // The window closes while Read Radio's first command waits for an answer that never comes.
    QTimer::singleShot(200, &window, &QWidget::close);
    QElapsedTimer clock;
    clock.start();
    ParameterImage image;
    const LinkResult result = window.transfer().readImage(image);
    QCOMPARE(result.failure, LinkResult::Failure::Aborted);
    // The limit shows the read ended because of the close, within about 2.3 s of it.
    QVERIFY(clock.elapsed() < 2500);
    QCOMPARE(window.link().state(), LinkPort::State::Closed);
    QVERIFY(!window.transfer().isBusy());
}

// Creates the application object and runs every private slot in declaration order; the moc include
// supplies Q_OBJECT's code.
QTEST_MAIN(TestPcSettings)
#include "test_pc_settings.moc"
