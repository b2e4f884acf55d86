/*
 * Checks PortDirectory and DevicePath through Qt Test data-driven slots: each *_data slot adds
 * rows of named columns, and its paired slot fetches one row at a time and compares what build,
 * refreshed, device and descriptiveNames give. The numbering cases hold that ports are numbered in
 * numeric path order within 1..16 unless Reach::EveryPort lifts the cap, that user-named numbers
 * win and others fill the gaps, and that refreshed keeps earlier numbers. The path cases run
 * against real files: place creates a device file and its links in a temporary folder on first use
 * and rewrites DIR/ to that folder's canonical path, so expected and actual names are built the
 * same way.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "link/device_path.h"
#include "link/port_directory.h"

using Known = QList<PortDirectory::KnownPort>;
using Named = QMap<int, QString>;

// Which device each port number opens, and the names the port list shows for them.
class TestPortDirectory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbering_data();
    void numbering();
    void everyPortReachesPast16();
    void windowsNames();
    void namedLinkToKnownPortIsNumberedOnce();
    void refreshKeepsNumbers_data();
    void refreshKeepsNumbers();
    void realDevice_data();
    void realDevice();
    void firstRepeat_data();
    void firstRepeat();

private:
    // DIR/ in a name stands for a folder holding "device" (a file standing in for one), the
    // links "link" and "link " to it, "chain" to "link", and "gone" to nothing.
    [[nodiscard]] QString place(QString name);
    // Shared by every path row; the files place creates here stay for the whole run and go when
    // the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestPortDirectory::numbering_data()
{
    QTest::addColumn<Known>("known");
    QTest::addColumn<Named>("named");
    QTest::addColumn<QStringList>("names"); // the descriptive names, in number order
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device"); // what `number` opens; empty: nothing

    // With nothing known or named, device(1) has no value, which numbering turns into the empty
    // string this column uses for nothing.
    QTest::newRow("no ports at all") << Known{} << Named{} << QStringList{} << 1 << QString();

    // Numbers compare as numbers: ttyUSB2 comes before ttyUSB10, where text order would put it
    // after; ttyACM0 sorts ahead of both, and its empty description drops the "description - "
    // prefix.
    QTest::newRow("ports numbered by device path, numbers compared as numbers")
        << Known{{"/dev/ttyUSB10", "CP2102"},
                 {"/dev/ttyUSB2", "FT232R USB UART"},
                 {"/dev/ttyACM0", ""}}
        << Named{}
        << QStringList{"/dev/ttyACM0 (COM1)", "FT232R USB UART - /dev/ttyUSB2 (COM2)",
                       "CP2102 - /dev/ttyUSB10 (COM3)"}
        << 2 << QStringLiteral("/dev/ttyUSB2");

    // ttyS0 sorts ahead of ttyUSB0 but takes 2, the lowest number left after the name holds 1.
    QTest::newRow("a named port keeps its number, the others fill the gaps")
        << Known{{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "FT232R USB UART"}}
        << Named{{1, "/dev/ttyUSB0"}}
        << QStringList{"FT232R USB UART - /dev/ttyUSB0 (COM1)", "/dev/ttyS0 (COM2)"} << 2
        << QStringLiteral("/dev/ttyS0");

    // A named path missing from the known list still gets an entry at its number, shown by path
    // alone; numbers 2 to 4 stay empty.
    QTest::newRow("a named device the system does not list")
        << Known{{"/dev/ttyUSB0", "FT232R USB UART"}} << Named{{5, "/tmp/qdm-sim"}}
        << QStringList{"FT232R USB UART - /dev/ttyUSB0 (COM1)", "/tmp/qdm-sim (COM5)"} << 5
        << QStringLiteral("/tmp/qdm-sim");

    QTest::newRow("a device server's line, shown by its address")
        << Known{{"/dev/ttyUSB0", "FT232R USB UART"}} << Named{{5, "rfc2217://10.0.0.5:4001"}}
        << QStringList{"FT232R USB UART - /dev/ttyUSB0 (COM1)", "rfc2217://10.0.0.5:4001 (COM5)"}
        << 5 << QStringLiteral("rfc2217://10.0.0.5:4001");

    // Number 7 lies within 1..16 but nobody holds it, so device gives no value rather than a
    // guessed path.
    QTest::newRow("a number nobody has opens nothing")
        << Known{{"/dev/ttyUSB0", "x"}} << Named{} << QStringList{"x - /dev/ttyUSB0 (COM1)"} << 7
        << QString();

    Known many;
    QStringList first16;
    for (int i = 0; i < 20; ++i)
        many.append({QStringLiteral("/dev/ttyUSB%1").arg(i), QString()});
    // Expected texts for the first sixteen only: i = 15 gives "/dev/ttyUSB15 (COM16)", which is
    // also what number 16 opens.
    for (int i = 0; i < 16; ++i)
        first16.append(QStringLiteral("/dev/ttyUSB%1 (COM%2)").arg(i).arg(i + 1));
    QTest::newRow("ports beyond 16 are left out")
        << many << Named{} << first16 << 16 << QStringLiteral("/dev/ttyUSB15");

    // Names at 0 and 17 fall outside the window and take no slot, so device(17) opens nothing.
    QTest::newRow("named numbers outside 1..16 are ignored")
        << Known{} << Named{{0, "/dev/a"}, {17, "/dev/b"}} << QStringList{} << 17 << QString();
}

void TestPortDirectory::numbering()
{
    QFETCH(Known, known);
    QFETCH(Named, named);
    QFETCH(QStringList, names);
    QFETCH(int, number);
    QFETCH(QString, device);

    // Discovered assigns numbers in path order, unlike ComNames in windowsNames, which reads them
    // from the port names.
    const PortDirectory directory =
        PortDirectory::build(known, named, PortDirectory::Naming::Discovered);
    QCOMPARE(directory.descriptiveNames(), names);
    // value_or maps a missing device to the empty QString, matching rows whose device column is
    // empty.
    QCOMPARE(directory.device(number).value_or(QString()), device);
}

// qdm-cli's directory: the window's sixteen numbers, then every further port and every name
// the user gave beyond them.
void TestPortDirectory::everyPortReachesPast16()
{
    Known many;
    for (int i = 0; i < 20; ++i)
        many.append({QStringLiteral("/dev/ttyUSB%1").arg(i), QString()});
    const Named named{{0, "/dev/zero-is-no-port"}, {18, "/tmp/qdm-sim"}};
    // The same inputs are built twice, once with Reach::EveryPort, so the two directories can be
    // compared entry by entry.
    const PortDirectory every = PortDirectory::build(many, named, PortDirectory::Naming::Discovered,
                                                     {}, PortDirectory::Reach::EveryPort);
    const PortDirectory window = PortDirectory::build(many, named, PortDirectory::Naming::Discovered);

    // 21 entries: ttyUSB0..15 take 1..16, ttyUSB16 takes 17, the name holds 18, ttyUSB17..19 take
    // 19..21; the name at 0 is still dropped.
    QCOMPARE(every.entries().size(), 21);
    // The first sixteen entries equal the windowed directory's, so lifting the cap only appends.
    QCOMPARE(every.entries().mid(0, 16), window.entries());
    QCOMPARE(every.device(17).value_or(QString()), QStringLiteral("/dev/ttyUSB16"));
    QCOMPARE(every.device(18).value_or(QString()), QStringLiteral("/tmp/qdm-sim"));
    QCOMPARE(every.device(21).value_or(QString()), QStringLiteral("/dev/ttyUSB19"));
    QVERIFY(!every.device(0));
    QVERIFY(!every.device(22));

    // A port plugged in later takes the next number, past 16 too.
    many.append({QStringLiteral("/dev/ttyACM0"), QString()});
    // Refreshing the EveryPort directory keeps its reach: number 22, past 16, is reachable in the
    // result.
    const PortDirectory later = every.refreshed(many, named);
    QCOMPARE(later.device(22).value_or(QString()), QStringLiteral("/dev/ttyACM0"));
    QCOMPARE(later.device(1).value_or(QString()), QStringLiteral("/dev/ttyUSB0"));
}

void TestPortDirectory::windowsNames()
{
    // Under ComNames each number comes from the COM name itself, so COM3 is 3 whatever its place
    // in the list, and names are sorted by that number.
    const PortDirectory directory =
        PortDirectory::build({{"COM3", "USB Serial Port"}, {"COM1", "Communications Port"}}, {},
                             PortDirectory::Naming::ComNames);
    QCOMPARE(directory.descriptiveNames(),
             (QStringList{"Communications Port (COM1)", "USB Serial Port (COM3)"}));
    QCOMPARE(directory.device(3).value_or(QString()), QStringLiteral("COM3"));
    // The system may know a port that it did not list.
    QCOMPARE(directory.device(9).value_or(QString()), QStringLiteral("COM9"));
    // A device server's line named for a number shows its address, which is what it opens.
    const PortDirectory withServer =
        PortDirectory::build({{"COM3", "USB Serial Port"}}, {{5, "rfc2217://10.0.0.5:4001"}},
                             PortDirectory::Naming::ComNames);
    QCOMPARE(withServer.descriptiveNames(),
             (QStringList{"USB Serial Port (COM3)", "rfc2217://10.0.0.5:4001 (COM5)"}));
    QCOMPARE(withServer.device(5).value_or(QString()), QStringLiteral("rfc2217://10.0.0.5:4001"));
}

void TestPortDirectory::namedLinkToKnownPortIsNumberedOnce()
{
    // COM3 names a stable link to the adapter that the system lists by its real path.
    const auto canonical = [](const QString& path) {
        // Passed to build as the canonicaliser: it maps the one by-id link to ttyUSB0 and every
        // other path to itself, so no real link is needed.
        return path == QLatin1String("/dev/serial/by-id/usb-FTDI-port0")
                   ? QStringLiteral("/dev/ttyUSB0")
                   : path;
    };
    const PortDirectory directory = PortDirectory::build(
        {{"/dev/ttyUSB0", "FT232R USB UART"}}, {{3, "/dev/serial/by-id/usb-FTDI-port0"}},
        PortDirectory::Naming::Discovered, canonical);
    // The known port and the name become one entry, with the named number 3, the name's path and
    // the known port's description.
    QCOMPARE(directory.descriptiveNames(),
             QStringList{"FT232R USB UART - /dev/serial/by-id/usb-FTDI-port0 (COM3)"});
    // Number 1 stays empty: ttyUSB0 is not numbered a second time.
    QVERIFY(!directory.device(1));
}

void TestPortDirectory::refreshKeepsNumbers_data()
{
    QTest::addColumn<Known>("before");
    QTest::addColumn<Known>("now");
    QTest::addColumn<Named>("named");
    QTest::addColumn<QStringList>("names"); // after the refresh, in number order

    const Known two{{"/dev/ttyUSB0", "FT232R"}, {"/dev/ttyUSB2", ""}};
    QTest::newRow("nothing changed")
        << two << two << Named{}
        << QStringList{"FT232R - /dev/ttyUSB0 (COM1)", "/dev/ttyUSB2 (COM2)"};
    // ttyUSB2 held 1 before; the newcomer ttyUSB0 sorts first yet takes 2, the lowest free number,
    // rather than displacing it.
    QTest::newRow("a port plugged in takes the lowest free number, the others stay")
        << Known{{"/dev/ttyUSB2", ""}} << Known{{"/dev/ttyUSB2", ""}, {"/dev/ttyUSB0", "FT232R"}}
        << Named{} << QStringList{"/dev/ttyUSB2 (COM1)", "FT232R - /dev/ttyUSB0 (COM2)"};
    // ttyUSB0 has gone but keeps COM1 with an "(absent)" suffix; ttyACM0 takes 3, not the freed 1.
    QTest::newRow("a port gone keeps its entry, marked absent; a newcomer does not take it")
        << two << Known{{"/dev/ttyUSB2", ""}, {"/dev/ttyACM0", "CDC"}} << Named{}
        << QStringList{"FT232R - /dev/ttyUSB0 (COM1) (absent)", "/dev/ttyUSB2 (COM2)",
                       "CDC - /dev/ttyACM0 (COM3)"};
    QTest::newRow("a port back again is present under its old number")
        << two << Known{{"/dev/ttyUSB0", "FT232R"}} << Named{}
        << QStringList{"FT232R - /dev/ttyUSB0 (COM1)", "/dev/ttyUSB2 (COM2) (absent)"};
    QTest::newRow("a port the user named since takes its named number when free")
        << two << two << Named{{7, "/tmp/qdm-sim"}}
        << QStringList{"FT232R - /dev/ttyUSB0 (COM1)", "/dev/ttyUSB2 (COM2)",
                       "/tmp/qdm-sim (COM7)"};
    // Number 2 is held by ttyUSB2, so the named device falls to 3, the lowest free one.
    QTest::newRow("a named number already taken: the lowest free one")
        << two << two << Named{{2, "/tmp/qdm-sim"}}
        << QStringList{"FT232R - /dev/ttyUSB0 (COM1)", "/dev/ttyUSB2 (COM2)",
                       "/tmp/qdm-sim (COM3)"};
}

void TestPortDirectory::refreshKeepsNumbers()
{
    QFETCH(Known, before);
    QFETCH(Known, now);
    QFETCH(Named, named);
    QFETCH(QStringList, names);

    // start is always built without names, so every name in a row arrives only through refreshed.
    const PortDirectory start = PortDirectory::build(before, {}, PortDirectory::Naming::Discovered);
    const PortDirectory refreshed = start.refreshed(now, named);
    QCOMPARE(refreshed.descriptiveNames(), names);
    // Every number that opened a device before opens the same one now.
    for (const PortDirectory::Entry& entry : start.entries())
        QCOMPARE(refreshed.device(entry.number), std::optional(entry.device));
}

// Creates the files only when "device" is missing, so later calls and rows reuse them; a failure
// to create any of them only warns, and the row's comparison then fails.
QString TestPortDirectory::place(QString name)
{
    if (!QFileInfo::exists(m_dir.filePath(QStringLiteral("device")))) {
        QFile device(m_dir.filePath(QStringLiteral("device")));
        // The || chain stops at the first failure and leaves later links unmade. "gone" points to
        // "nothing", which is never created, so it dangles.
        if (!device.open(QIODevice::WriteOnly) ||
            !QFile::link(device.fileName(), m_dir.filePath(QStringLiteral("link"))) ||
            !QFile::link(device.fileName(), m_dir.filePath(QStringLiteral("link "))) ||
            !QFile::link(m_dir.filePath(QStringLiteral("link")),
                         m_dir.filePath(QStringLiteral("chain"))) ||
            !QFile::link(m_dir.filePath(QStringLiteral("nothing")),
                         m_dir.filePath(QStringLiteral("gone"))))
            qWarning("cannot make the test's links in %s", qPrintable(m_dir.path()));
    }
    // canonicalFilePath resolves links in the temporary folder's own path, so expected paths take
    // the resolved form that real's results are compared against.
    const QString dir = QFileInfo(m_dir.path()).canonicalFilePath();
    // Only the DIR/ prefix is replaced; names such as "null" or "/dev/null" pass through
    // unchanged.
    return name.replace(QStringLiteral("DIR/"), dir + QLatin1Char('/'));
}

void TestPortDirectory::realDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");

    QTest::newRow("the device itself") << "DIR/device"
                                       << "DIR/device";
    QTest::newRow("a link") << "DIR/link"
                            << "DIR/device";
    QTest::newRow("a link to a link") << "DIR/chain"
                                      << "DIR/device";
    // "link " is a separate link from "link", so its trailing blank must be kept.
    QTest::newRow("a name ending in a blank is that name") << "DIR/link "
                                                           << "DIR/device";
    QTest::newRow("a bare name is under /dev") << "null"
                                               << "/dev/null";
    // A path that reaches nothing comes back unchanged, not empty.
    QTest::newRow("a name of nothing stays as given") << "DIR/missing"
                                                      << "DIR/missing";
    QTest::newRow("a link to nothing stays as given") << "DIR/gone"
                                                      << "DIR/gone";
}

// The device a port name opens, whatever it is called.
void TestPortDirectory::realDevice()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    // place runs on both sides so that the expected value carries the same canonical folder.
    QCOMPARE(DevicePath::real(place(name)), place(device));
}

void TestPortDirectory::firstRepeat_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("first"); // -1: no repeat
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("device");

    // When there is no repeat the second column is 0 and is never checked.
    QTest::newRow("none") << QStringList{} << -1 << 0 << QString();
    QTest::newRow("two devices") << QStringList{"DIR/device", "/dev/null"} << -1 << 0 << QString();
    QTest::newRow("the device and its link")
        << QStringList{"DIR/device", "DIR/link"} << 0 << 1 << "DIR/device";
    // A repeat is given as the indices of the two names, here 0 and 2 with an unrelated device
    // between, and the device both reach.
    QTest::newRow("two links, another device between")
        << QStringList{"DIR/chain", "/dev/null", "DIR/link "} << 0 << 2 << "DIR/device";
    QTest::newRow("a bare name and its path")
        << QStringList{"/dev/null", "DIR/device", "null"} << 0 << 2 << "/dev/null";
    // Server names compare by host and port: the scheme and the host's case differ, and the device
    // comes out as lower-case host:port.
    QTest::newRow("one server by both schemes, the host in any case")
        << QStringList{"rfc2217://Radio-Shed:4001", "/dev/null", "socket://radio-shed:4001"} << 0
        << 2 << "radio-shed:4001";
    QTest::newRow("two TCP ports of one server are two lines")
        << QStringList{"rfc2217://10.0.0.5:4001", "rfc2217://10.0.0.5:4002"} << -1 << 0
        << QString();
    // Two identical missing names still repeat, and the name itself is the device.
    QTest::newRow("the same missing name twice")
        << QStringList{"DIR/missing", "DIR/missing"} << 0 << 1 << "DIR/missing";
}

// Which names of a command line reach one device.
void TestPortDirectory::firstRepeat()
{
    QFETCH(QStringList, names);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, device);

    // Names are placed before the call so that DIR/ entries reach the real files.
    for (QString& name : names)
        name = place(name);
    const auto repeat = DevicePath::firstRepeat(names);
    QCOMPARE(repeat.has_value(), first >= 0);
    if (repeat) {
        QCOMPARE(repeat->first, first);
        QCOMPARE(repeat->second, second);
        // place leaves "radio-shed:4001" and "/dev/null" as they are, so only DIR/ expectations
        // are rewritten.
        QCOMPARE(repeat->device, place(device));
    }
}

QTEST_APPLESS_MAIN(TestPortDirectory)
#include "test_port_directory.moc"
