#include <QTest>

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
    void windowsNames();
    void namedLinkToKnownPortIsNumberedOnce();
    void refreshKeepsNumbers_data();
    void refreshKeepsNumbers();
};

void TestPortDirectory::numbering_data()
{
    QTest::addColumn<Known>("known");
    QTest::addColumn<Named>("named");
    QTest::addColumn<QStringList>("names"); // the descriptive names, in number order
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device"); // what `number` opens; empty: nothing

    QTest::newRow("no ports at all") << Known{} << Named{} << QStringList{} << 1 << QString();

    QTest::newRow("ports numbered by device path, numbers compared as numbers")
        << Known{{"/dev/ttyUSB10", "CP2102"},
                 {"/dev/ttyUSB2", "FT232R USB UART"},
                 {"/dev/ttyACM0", ""}}
        << Named{}
        << QStringList{"/dev/ttyACM0 (COM1)", "FT232R USB UART - /dev/ttyUSB2 (COM2)",
                       "CP2102 - /dev/ttyUSB10 (COM3)"}
        << 2 << QStringLiteral("/dev/ttyUSB2");

    QTest::newRow("a named port keeps its number, the others fill the gaps")
        << Known{{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "FT232R USB UART"}}
        << Named{{1, "/dev/ttyUSB0"}}
        << QStringList{"FT232R USB UART - /dev/ttyUSB0 (COM1)", "/dev/ttyS0 (COM2)"} << 2
        << QStringLiteral("/dev/ttyS0");

    QTest::newRow("a named device the system does not list")
        << Known{{"/dev/ttyUSB0", "FT232R USB UART"}} << Named{{5, "/tmp/qdm-sim"}}
        << QStringList{"FT232R USB UART - /dev/ttyUSB0 (COM1)", "/tmp/qdm-sim (COM5)"} << 5
        << QStringLiteral("/tmp/qdm-sim");

    QTest::newRow("a number nobody has opens nothing")
        << Known{{"/dev/ttyUSB0", "x"}} << Named{} << QStringList{"x - /dev/ttyUSB0 (COM1)"} << 7
        << QString();

    Known many;
    QStringList first16;
    for (int i = 0; i < 20; ++i)
        many.append({QStringLiteral("/dev/ttyUSB%1").arg(i), QString()});
    for (int i = 0; i < 16; ++i)
        first16.append(QStringLiteral("/dev/ttyUSB%1 (COM%2)").arg(i).arg(i + 1));
    QTest::newRow("ports beyond 16 are left out")
        << many << Named{} << first16 << 16 << QStringLiteral("/dev/ttyUSB15");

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

    const PortDirectory directory =
        PortDirectory::build(known, named, PortDirectory::Naming::Discovered);
    QCOMPARE(directory.descriptiveNames(), names);
    QCOMPARE(directory.device(number).value_or(QString()), device);
}

void TestPortDirectory::windowsNames()
{
    const PortDirectory directory =
        PortDirectory::build({{"COM3", "USB Serial Port"}, {"COM1", "Communications Port"}}, {},
                             PortDirectory::Naming::ComNames);
    QCOMPARE(directory.descriptiveNames(),
             (QStringList{"Communications Port (COM1)", "USB Serial Port (COM3)"}));
    QCOMPARE(directory.device(3).value_or(QString()), QStringLiteral("COM3"));
    // The system may know a port that it did not list.
    QCOMPARE(directory.device(9).value_or(QString()), QStringLiteral("COM9"));
}

void TestPortDirectory::namedLinkToKnownPortIsNumberedOnce()
{
    // COM3 names a stable link to the adapter that the system lists by its real path.
    const auto canonical = [](const QString& path) {
        return path == QLatin1String("/dev/serial/by-id/usb-FTDI-port0")
                   ? QStringLiteral("/dev/ttyUSB0")
                   : path;
    };
    const PortDirectory directory = PortDirectory::build(
        {{"/dev/ttyUSB0", "FT232R USB UART"}}, {{3, "/dev/serial/by-id/usb-FTDI-port0"}},
        PortDirectory::Naming::Discovered, canonical);
    QCOMPARE(directory.descriptiveNames(),
             QStringList{"FT232R USB UART - /dev/serial/by-id/usb-FTDI-port0 (COM3)"});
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
    QTest::newRow("a port plugged in takes the lowest free number, the others stay")
        << Known{{"/dev/ttyUSB2", ""}} << Known{{"/dev/ttyUSB2", ""}, {"/dev/ttyUSB0", "FT232R"}}
        << Named{} << QStringList{"/dev/ttyUSB2 (COM1)", "FT232R - /dev/ttyUSB0 (COM2)"};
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

    const PortDirectory start = PortDirectory::build(before, {}, PortDirectory::Naming::Discovered);
    const PortDirectory refreshed = start.refreshed(now, named);
    QCOMPARE(refreshed.descriptiveNames(), names);
    // Every number that opened a device before opens the same one now.
    for (const PortDirectory::Entry& entry : start.entries())
        QCOMPARE(refreshed.device(entry.number), std::optional(entry.device));
}

QTEST_APPLESS_MAIN(TestPortDirectory)
#include "test_port_directory.moc"
