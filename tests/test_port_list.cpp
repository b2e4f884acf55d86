/*
 * Tests PortList: entryTexts turns descriptive names into exactly sixteen list texts, keyed by the
 * first "(COM<n>)" marker, and fill writes them into a box, keeping its selection. systemPortNames
 * feeds it from a PortDirectory. The later tests run a whole MainWindow to check that the list box
 * and the link read one directory, that the port scan waits until the window is shown, and that
 * opening the popup refreshes the list. initTestCase points QSettings at a temporary folder, so
 * stored port names never reach the user's own settings.
 */
#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "link/port_directory.h"
#include "gui/window/main_window.h"
#include "gui/window/port_list.h"
#include "support/message_recorder.h"

using Overrides = QMap<int, QString>; // entry index -> text other than "COM<n>"

// The PC port list: which entry a descriptive port name lands on, and filling the list box.
class TestPortList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entryTexts_data();
    void entryTexts();
    void fillKeepsSixteenEntriesAndSelection();
    void fillWithoutCatalogueSaysSo();
    void directoryNamesLandOnTheirNumbers();
    void mainWindowShowsTheMachinesPorts();
    void listIsRefreshedWhenOpened();
    void portsAreScannedOnceTheWindowIsShown();

private:
    QTemporaryDir m_dir;
};

void TestPortList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This must run before any QSettings is made, so every store in these tests, MainWindow's
    // included, lands in the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

// Builds the sixteen expected texts: "COM<i+1>" at each index without an override, e.g. index 4
// gives "COM5" unless the map holds 4.
static QStringList expectedTexts(const Overrides& overrides)
{
    QStringList texts;
    for (int i = 0; i < 16; ++i)
        texts.append(overrides.value(i, QStringLiteral("COM%1").arg(i + 1)));
    return texts;
}

void TestPortList::entryTexts_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Overrides>("overrides");

    const QString usb = QStringLiteral("FT232R USB UART - /dev/ttyUSB0 (COM2)");
    QTest::newRow("no ports") << QStringList() << Overrides();
    QTest::newRow("communications port")
        << QStringList{"Communications Port (COM1)"}
        << Overrides{{0, QStringLiteral("Communications Port (COM1)")}};
    QTest::newRow("adapter and last entry")
        << QStringList{usb, "Modem (COM16)"}
        << Overrides{{1, usb}, {15, QStringLiteral("Modem (COM16)")}};
    // The marker is case-sensitive: only upper-case COM counts.
    QTest::newRow("lower-case marker ignored")
        << QStringList{"Port (com3)", "Port (Com4)"} << Overrides();
    // Two names for COM5: the later one overwrites index 4.
    QTest::newRow("same number, last wins") << QStringList{"First (COM5)", "Second (COM5)"}
                                            << Overrides{{4, QStringLiteral("Second (COM5)")}};
    // Only the first marker is read, so index 5 (COM6) gets the text and index 6 (COM7) keeps its
    // default.
    QTest::newRow("first marker counts") << QStringList{"Twin (COM6) (COM7)"}
                                         << Overrides{{5, QStringLiteral("Twin (COM6) (COM7)")}};
    // Leading zeros still read as decimal: 007 is 7, index 6.
    QTest::newRow("leading zeros")
        << QStringList{"Odd (COM007)"} << Overrides{{6, QStringLiteral("Odd (COM007)")}};
    // 0, 17 and a number beyond int range all fall outside 1..16 and are dropped without error.
    QTest::newRow("numbers outside the list")
        << QStringList{"Zero (COM0)", "High (COM17)", "Huge (COM99999999999)"} << Overrides();
    // Only digits directly between "COM" and ")" count: letters, blanks, signs and an empty number
    // are refused.
    QTest::newRow("not a decimal number")
        << QStringList{"Hex (COMA)", "Blank (COM 3)", "Sign (COM+3)", "Empty (COM)"} << Overrides();
    QTest::newRow("no closing bracket")
        << QStringList{"Open (COM3", "Bracket (COM3 (x)"} << Overrides();
    // Without the bracketed marker even a bare "COM3" leaves the defaults in place.
    QTest::newRow("no marker") << QStringList{"ttyS0", "COM3"} << Overrides();
}

void TestPortList::entryTexts()
{
    QFETCH(QStringList, names);
    QFETCH(Overrides, overrides);
    QCOMPARE(PortList::entryTexts(names), expectedTexts(overrides));
}

void TestPortList::fillKeepsSixteenEntriesAndSelection()
{
    MessageRecorder recorder;
    QComboBox box;
    for (int i = 0; i < 16; ++i)
        box.addItem(QStringLiteral("stale %1").arg(i));
    // Sixteen stale items with index 5 selected: fill must rewrite every text and still leave
    // index 5 selected.
    box.setCurrentIndex(5);

    PortList::fill(box, QStringList{"Adapter (COM6)"}, nullptr);
    QCOMPARE(box.count(), 16);
    QCOMPARE(box.currentIndex(), 5);
    QCOMPARE(box.itemText(5), QStringLiteral("Adapter (COM6)"));
    QCOMPARE(box.itemText(0), QStringLiteral("COM1"));
    QCOMPARE(box.itemText(15), QStringLiteral("COM16"));
    // A catalogue that is present, even empty, shows no message.
    QVERIFY(recorder.shown().isEmpty());

    QComboBox empty;
    // An empty box is grown to sixteen items.
    PortList::fill(empty, QStringList(), nullptr);
    QCOMPARE(empty.count(), 16);
    QCOMPARE(empty.itemText(15), QStringLiteral("COM16"));
}

void TestPortList::fillWithoutCatalogueSaysSo()
{
    MessageRecorder recorder;
    QComboBox box;
    // std::nullopt, unlike an empty list, means no catalogue: the box gets the defaults and one OK
    // box tells the user.
    PortList::fill(box, std::nullopt, nullptr);
    QCOMPARE(box.count(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(box.itemText(i), QStringLiteral("COM%1").arg(i + 1));
    QCOMPARE(recorder.texts(), QStringList{"Can't find COM Ports in Registry."});
    QCOMPARE(recorder.shown().constFirst().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestPortList::directoryNamesLandOnTheirNumbers()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names its ports in the registry");
#else
    const PortDirectory directory = PortDirectory::build(
        {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")},
         {QStringLiteral("/dev/ttyS0"), QString()}},
        {{3, QStringLiteral("/dev/ttyACM0")}}, PortDirectory::Naming::Discovered);
    // The names come from the directory, so each entry's text must sit at index number - 1.
    const auto names = PortList::systemPortNames(false, directory);
    QVERIFY(names.has_value());
    const QStringList texts = PortList::entryTexts(*names);
    QCOMPARE(texts.size(), 16);
    for (const PortDirectory::Entry& entry : directory.entries()) {
        const QString text = texts.at(entry.number - 1);
        QVERIFY2(text.contains(entry.device), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("(COM%1)").arg(entry.number)), qPrintable(text));
    }
    // Three entries: the two known ports and the named ttyACM0, which is not listed and so shows
    // by path alone at index 2.
    QCOMPARE(directory.entries().size(), 3);
    QCOMPARE(texts.at(2), QStringLiteral("/dev/ttyACM0 (COM3)"));
#endif
}

void TestPortList::mainWindowShowsTheMachinesPorts()
{
    MessageRecorder recorder;
    MainWindow window;
    window.show();
    const QComboBox& box = *window.ui().Settings_Port_Box2;
    const auto texts = [&box] {
        QStringList shown;
        for (int i = 0; i < box.count(); ++i)
            shown.append(box.itemText(i));
        return shown;
    };
#ifdef Q_OS_WIN
    // On Windows only the count of sixteen is checked.
    QCOMPARE(texts().size(), 16);
#else
    // The list and the link share one directory: entry n - 1 names the device port n opens.
    // The list is named a moment after the window is shown.
    QTRY_COMPARE(texts(), PortList::entryTexts(window.link().portDirectory().descriptiveNames()));
    // Once the list matches, each entry's device must appear at its number's index.
    const QStringList shown = texts();
    for (const PortDirectory::Entry& entry : window.link().portDirectory().entries())
        QVERIFY(shown.at(entry.number - 1).contains(entry.device));
    QVERIFY(recorder.shown().isEmpty());
#endif
}

// The system's port scan waits until the window is on the screen; a port opened before
// that (by a command) still gets the device the list will name.
void TestPortList::portsAreScannedOnceTheWindowIsShown()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names its ports itself");
#endif
    // Its own application name gives this test its own settings file, cleared first so that
    // earlier runs leave nothing behind.
    const QString app = QStringLiteral("QDM Port Scan Test");
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), app);
    store.clear();
    store.setValue(QStringLiteral("Ports/COM2"), QStringLiteral("/tmp/qdm-named-adapter"));
    store.sync();
    MessageRecorder recorder;
    MainWindow window(app);
    QComboBox& box = *window.ui().Settings_Port_Box2;
    // Events are processed before show, yet index 1 still has its default text: no scan has named
    // the list yet.
    QCoreApplication::processEvents();
    QCOMPARE(box.itemText(1), QStringLiteral("COM2"));

    window.show();
    // QTRY_COMPARE turns the event loop until the scan, started by show, names index 1.
    QTRY_COMPARE(box.itemText(1), QStringLiteral("/tmp/qdm-named-adapter (COM2)"));
    QCOMPARE(window.link().portDirectory().device(2),
             std::optional<QString>("/tmp/qdm-named-adapter"));

    // A window that is never shown still resolves number 2 to the named device, so opening a port
    // by number does not wait for the scan.
    MainWindow unshown(app);
    QCOMPARE(unshown.link().portDirectory().device(2),
             std::optional<QString>("/tmp/qdm-named-adapter"));
    QVERIFY(recorder.shown().isEmpty());
}

// A port that appears after start-up (here: one the user names in the settings file) shows
// in the list the next time the list is opened, and the link opens it under that number.
void TestPortList::listIsRefreshedWhenOpened()
{
    const QString app = QStringLiteral("QDM Port List Test");
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), app);
    store.clear();
    store.sync();
    MessageRecorder recorder;
    // The window reads its settings here, before the COM16 name exists.
    MainWindow window(app);
    QComboBox& box = *window.ui().Settings_Port_Box2;
    QVERIFY(!box.itemText(15).contains("qdm-plugged-in"));

    store.setValue(QStringLiteral("Ports/COM16"), QStringLiteral("/tmp/qdm-plugged-in"));
    store.sync();
    // Opening the popup refreshes the list; the check right after needs no turn of the event loop.
    box.showPopup();
    box.hidePopup();

    QCOMPARE(box.itemText(15), QStringLiteral("/tmp/qdm-plugged-in (COM16)"));
    // The link's directory is refreshed along with the list, so number 16 opens the new device.
    QCOMPARE(window.link().portDirectory().device(16), std::optional<QString>("/tmp/qdm-plugged-in"));
    QVERIFY(recorder.shown().isEmpty());
}

QTEST_MAIN(TestPortList)
#include "test_port_list.moc"
