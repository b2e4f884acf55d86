// Radios behind a serial device server: ser2net on the loopback address in front of the
// simulated radio's pseudo-terminal, reached as rfc2217://127.0.0.1:<port> (the program sets
// the line) and socket://127.0.0.1:<port> (the server's line). Through the link, qdm-cli and
// the window, and with the network failing in the ways it does.
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/files/ee_format.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"
#include "gui/window/main_window.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "link/network_link.h"
#include "link/serial_link.h"
#include "link/write_sequence.h"
#include "support/message_recorder.h"
#include "support/program_run.h"
#include "support/radio_sim_fixture.h"
#include "support/ser2net_fixture.h"

// Makes LinkResult::Failure known to Qt's meta-type system, so it can be held in a QVariant.
Q_DECLARE_METATYPE(LinkResult::Failure)

namespace {

// The settings name the in-process window uses; init() clears it before every test, and the window
// tests store their port naming under it.
const QString App = QStringLiteral("qdm-network-port-test");

// A radio at `rate` behind ser2net, whose raw TCP line runs at `rawLine`.
struct NetworkRadio
{
    RadioSimFixture sim;
    Ser2netFixture server;

    // rawLine is the line setting ser2net applies for raw TCP, where the program cannot set the
    // rate itself; RFC 2217 connections set the line from the PC's own rate instead.
    [[nodiscard]] bool start(int rate, const QString& rawLine = QStringLiteral("57600n81"),
                             const QByteArray& eeprom = {})
    {
        return sim.start({QStringLiteral("--rate"), QString::number(rate)}, eeprom) &&
               server.start(sim.devicePath(), rawLine);
    }
    // Because start() short-circuits, a simulator failure means the server never ran, so its
    // message is reported first and the server's only when the simulator has none.
    [[nodiscard]] QString failure() const
    {
        return sim.failure().isEmpty() ? server.failure() : sim.failure();
    }
    [[nodiscard]] QString url(bool rfc2217) const
    {
        return rfc2217 ? server.rfc2217Url() : server.socketUrl();
    }
};

// The link as the window and qdm-cli hold it: COM1 named by its address.
struct Link
{
    // Members are built in declaration order, so the port exists before the exchange and transfer
    // that take it by reference; reordering these lines would hand them an unconstructed port.
    SerialLink port;
    CommandExchange exchange{port};
    ImageTransfer transfer{port, exchange};

    // COM1 is mapped to the URL as a discovered name, so the link opens the network address
    // exactly as it would a named local port, at the given PC rate.
    explicit Link(const QString& name, int rate = 57600)
    {
        port.setPortDirectory(
            PortDirectory::build({}, {{1, name}}, PortDirectory::Naming::Discovered));
        PortSettings settings;
        settings.baudRate = rate;
        port.setSettings(settings);
    }
};

// Every byte value, FF (Telnet's IAC) many times over, as an image the radio keeps.
ParameterImage awkwardImage()
{
    // Every third address holds 0xFF and the rest 255 - a truncated to a byte: a = 0 gives FF, a =
    // 1 gives FE, a = 2 gives FD, a = 3 gives FF again. The frequent FF forces RFC 2217's escaping
    // on every block.
    ParameterImage image;
    for (int a = 0; a < ParameterImage::Size; ++a)
        image.set(a, quint8(a % 3 == 0 ? 0xFF : 255 - a));
    return image;
}

QByteArray bytesOf(const ParameterImage& image)
{
    // An image whose bytes cannot all be had yields an empty array, so comparisons against it fail
    // plainly instead of dereferencing an empty optional.
    return image.bytes(0, ParameterImage::Size).value_or(QByteArray());
}

} // namespace

// Each data-driven slot has a matching _data slot; m_dir holds the settings and data for both the
// window built in this process and the qdm-cli child processes.
class TestNetworkPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void readThroughSer2net_data();
    void readThroughSer2net();
    void writeCarriesEveryByte_data();
    void writeCarriesEveryByte();
    void openFailures_data();
    void openFailures();
    void serverKilledMidWrite_data();
    void serverKilledMidWrite();
    void serverKilledMidRead_data();
    void serverKilledMidRead();
    void unansweredRtsIsOnlyRemarked();
    void cliCommands_data();
    void cliCommands();
    void windowReadsAndWritesANamedPort();
    void windowLocatesARadioBehindSer2net();

private:
    using Run = ProgramRun;
    Run cli(const QStringList& arguments);

    QTemporaryDir m_dir;
};

void TestNetworkPort::initTestCase()
{
    // Both settings formats and the data directory are redirected into the temporary directory, so
    // no test reads or writes the user's real settings.
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
}

void TestNetworkPort::init()
{
    // Both the test's window store and the window's normal store are emptied before each test, so
    // a port naming saved by one window test cannot reach another.
    for (const QString& name : {App, QStringLiteral(QDM_WINDOW_SETTINGS_NAME)}) {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), name);
        store.clear();
        store.sync();
    }
}

TestNetworkPort::Run TestNetworkPort::cli(const QStringList& arguments)
{
    // The child process is given the same configuration and data directories as this process, so
    // qdm-cli and the in-process window share one isolated store; the run may take up to 120000
    // ms.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
    return ProgramRun::of(QStringLiteral(QDM_CLI), arguments, env, {}, 120000);
}

void TestNetworkPort::readThroughSer2net_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<int>("radioRate");
    QTest::addColumn<int>("pcRate");
    QTest::addColumn<QString>("rawLine");
    QTest::addColumn<QString>("wire"); // empty: the read succeeds; else part of its details

    QTest::newRow("RFC 2217 at the radio's 57600") << true << 57600 << 57600 << "57600n81"
                                                   << "";
    QTest::newRow("RFC 2217 sets the remote line to 115200")
        << true << 115200 << 115200 << "57600n81"
        << "";
    // RFC 2217 sets the remote line to the PC's 9600, which the 57600 radio cannot understand, so
    // the read hears no reply.
    QTest::newRow("RFC 2217 at the wrong rate finds no radio")
        << true << 57600 << 9600 << "57600n81"
        << "at 9600,N,8,1; nothing came back";
    QTest::newRow("raw TCP on a server line at the radio's rate")
        << false << 57600 << 57600 << "57600n81"
        << "";
    // The server line is set to the radio's 19200; the PC's 57600 is never sent over raw TCP, so
    // the read still succeeds.
    QTest::newRow("raw TCP ignores the PC's rate") << false << 19200 << 57600 << "19200n81"
                                                   << "";
    // The server line runs at 9600 against a 57600 radio, and raw TCP has no way to correct it, so
    // the failure text points at the server's rate.
    QTest::newRow("raw TCP on a server line at another rate")
        << false << 57600 << 57600 << "9600n81"
        << "the rate set on the server (raw TCP cannot set the 57600,N,8,1";
}

void TestNetworkPort::readThroughSer2net()
{
    QFETCH(bool, rfc2217);
    QFETCH(int, radioRate);
    QFETCH(int, pcRate);
    QFETCH(QString, rawLine);
    QFETCH(QString, wire);

    NetworkRadio radio;
    QVERIFY2(radio.start(radioRate, rawLine), qPrintable(radio.failure()));
    Link link(radio.url(rfc2217), pcRate);
    ParameterImage image;
    // readImage opens the port itself and, on success, closes it again, which the Closed check
    // below relies on.
    const LinkResult result = link.transfer.readImage(image);

    QCOMPARE(result.ok(), wire.isEmpty());
    if (wire.isEmpty()) {
        QCOMPARE(bytesOf(image), RadioSimFixture::factoryEeprom());
        QCOMPARE(link.port.state(), LinkPort::State::Closed);
    } else {
        // On failure only the wording is checked, since the bytes partly read are not the point of
        // these rows.
        QVERIFY2(result.wire.contains(wire), qPrintable(result.wire));
    }
}

void TestNetworkPort::writeCarriesEveryByte_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("RFC 2217, FF escaped both ways") << true;
    QTest::newRow("raw TCP, bytes as they are") << false;
}

void TestNetworkPort::writeCarriesEveryByte()
{
    QFETCH(bool, rfc2217);

    NetworkRadio radio;
    QVERIFY2(radio.start(57600), qPrintable(radio.failure()));
    Link link(radio.url(rfc2217));
    const ParameterImage image = awkwardImage();

    const LinkResult written = link.transfer.writeImage(image);
    QVERIFY2(written.ok(), qPrintable(written.wire));
    // The radio's memory matching the image byte for byte shows every FF crossed the link
    // unchanged in the direction of writing.
    QCOMPARE(radio.sim.eeprom(), bytesOf(image));
    ParameterImage back = image;
    // Reading back into a copy of the written image with verify set compares radio and image; no
    // mismatch shows FF also survived the way back.
    const LinkResult verified = link.transfer.readImage(back, {.verify = true});
    QVERIFY2(verified.ok(), qPrintable(verified.wire));
    QVERIFY(!link.transfer.readBackMismatch());
}

namespace {
// Each value sets up one way for the open to fail in openFailures, from no listener at all to a
// line already held.
enum class Server
{
    Nobody,          // a free port nobody listens on
    Silent,          // accepts, then says nothing
    RefusesRate,     // takes the option, answers another baud rate
    RefusesOption,   // declines the COM-PORT-OPTION
    BusyElsewhere,   // ser2net, with its line taken by another computer
    LockedHere,      // ser2net, with its line open in this program already
    RawBusyElsewhere // the raw accepter, taken by another computer
};
} // namespace
Q_DECLARE_METATYPE(Server)

void TestNetworkPort::openFailures_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QStringList>("details");

    QTest::newRow("connection refused")
        << Server::Nobody << QStringList{"the connection was refused", "nothing listens"};
    QTest::newRow("negotiation never completes")
        << Server::Silent << QStringList{"did not complete the RFC 2217 negotiation", "5 s"};
    // The fake server accepts the option but reports 9600 when 57600 was asked, so both rates
    // appear in the details.
    QTest::newRow("rate refused") << Server::RefusesRate
                                  << QStringList{"refused the baud rate 57600 bit/s", "9600 bit/s"};
    QTest::newRow("option refused")
        << Server::RefusesOption << QStringList{"COM-PORT-OPTION", "socket://host:port"};
    QTest::newRow("one connection at a time")
        << Server::BusyElsewhere
        << QStringList{"closed the connection before the line was ready", "Port already in use"};
    QTest::newRow("raw line busy")
        << Server::RawBusyElsewhere << QStringList{"the server closed it", "already in use"};
    QTest::newRow("in use by this PC")
        << Server::LockedHere << QStringList{"in use by another program on this PC"};
}

void TestNetworkPort::openFailures()
{
    QFETCH(Server, server);
    QFETCH(QStringList, details);

    NetworkRadio radio;
    QTcpServer fake;
    QTcpSocket elsewhere;
    std::unique_ptr<Link> first;
    QString url;
    // For every connection, each time the client sends anything, its bytes are discarded and the
    // fixed reply is sent. fake is declared before link, so it outlives the link that talks to it.
    const auto answerWith = [&fake](QByteArray bytes) {
        QObject::connect(&fake, &QTcpServer::newConnection, &fake, [&fake, bytes] {
            QTcpSocket* client = fake.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, client, [client, bytes] {
                client->readAll();
                client->write(bytes);
            });
        });
    };
    switch (server) {
    case Server::Nobody:
        // A free port that nothing listens on makes the connection be refused outright.
        url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(Ser2netFixture::freePort());
        break;
    case Server::Silent:
    case Server::RefusesRate:
    case Server::RefusesOption:
        // Port 0 lets the system pick a free port. With no answerWith, as for Silent, the fake
        // never replies and the negotiation runs into its 5 s limit.
        QVERIFY(fake.listen(QHostAddress::LocalHost, 0));
        url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(fake.serverPort());
        if (server == Server::RefusesRate)
            answerWith(QByteArray::fromHex("fffd2c"                  // DO COM-PORT-OPTION
                                           "fffa2c6500002580fff0")); // baud 9600
        if (server == Server::RefusesOption)
            answerWith(QByteArray::fromHex("fffe2c")); // DONT COM-PORT-OPTION
        break;
    case Server::BusyElsewhere:
    case Server::RawBusyElsewhere:
        QVERIFY2(radio.start(57600), qPrintable(radio.failure()));
        url = radio.url(server == Server::BusyElsewhere);
        // Another computer holds the line: a plain connection, past this PC's lock.
        elsewhere.connectToHost(QHostAddress::LocalHost, server == Server::BusyElsewhere
                                                             ? radio.server.rfc2217Port()
                                                             : radio.server.rawPort());
        QVERIFY(elsewhere.waitForConnected(5000));
        // On the RFC 2217 port, waiting for the server's first bytes makes sure it has given the
        // line to this connection before the test's open; the raw port sends nothing, so that case
        // does not wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            elsewhere.bytesAvailable() > 0 || server == Server::RawBusyElsewhere, 5000);
        break;
    case Server::LockedHere:
        QVERIFY2(radio.start(57600), qPrintable(radio.failure()));
        url = radio.url(true);
        // The same server by its other scheme: one host and port, one line.
        first = std::make_unique<Link>(
            QStringLiteral("socket://127.0.0.1:%1").arg(radio.server.rfc2217Port()));
        QVERIFY(first->port.open());
        break;
    }

    Link link(url);
    ParameterImage image;
    const LinkResult result = link.transfer.readImage(image);
    // A busy raw line is accepted as a connection and only then closed by the server, so the
    // failure is a lost port rather than a failed open.
    QCOMPARE(result.failure, server == Server::RawBusyElsewhere ? LinkResult::Failure::PortLost
                                                                : LinkResult::Failure::OpenFailed);
    QVERIFY(!result.notices.isEmpty());
    const QString shown = result.notices.constFirst().details;
    for (const QString& part : details)
        QVERIFY2(shown.contains(part), qPrintable(shown));
    QVERIFY(!link.port.isOpen());
    // Nothing is left locked: once the other user has gone, the port opens.
    if (first) {
        // Once the first link closes, the address opens at once, showing the failed attempt left
        // no lock behind.
        QVERIFY(first->port.close());
        QVERIFY(link.port.open());
        QVERIFY(link.port.close());
    }
}

void TestNetworkPort::serverKilledMidWrite_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("RFC 2217") << true;
    QTest::newRow("raw TCP") << false;
}

void TestNetworkPort::serverKilledMidWrite()
{
    QFETCH(bool, rfc2217);

    NetworkRadio radio;
    QVERIFY2(radio.start(57600), qPrintable(radio.failure()));
    Link link(radio.url(rfc2217));
    // Killing the server from the progress signal, just after block 1 is written, cuts the
    // connection at a known point in the write.
    QObject::connect(&link.transfer, &ImageTransfer::progress, &link.transfer,
                     [&radio](ImageTransfer::Step step, int block) {
                         if (step == ImageTransfer::Step::BlockWritten && block == 1)
                             radio.server.kill();
                     });
    const ParameterImage wanted = awkwardImage();
    WriteSequence sequence(link.transfer);
    ParameterImage image = wanted;
    WriteSequence::Result result =
        sequence.prepare(image, [&wanted](ParameterImage& radioImage) -> std::optional<QString> {
            radioImage = wanted;
            return std::nullopt;
        });
    QCOMPARE(result.outcome, WriteSequence::Outcome::Prepared);
    result = sequence.commit(image, nullptr);

    QCOMPARE(result.outcome, WriteSequence::Outcome::Failed);
    // Blocks 0 and 1 were written before the kill, so two blocks are counted; here they cover the
    // first 128 bytes, 64 each.
    QCOMPARE(result.blocksWritten, 2);
    QVERIFY(!result.notices.isEmpty());
    QVERIFY2(result.notices.constFirst().details.contains("The connection to " +
                                                          radio.url(rfc2217) + " was lost"),
             qPrintable(result.notices.constFirst().details));
    // A dropped connection leaves the port Lost, not Closed, so the caller can tell the link went
    // away.
    QCOMPARE(link.port.state(), LinkPort::State::Lost);
    // What the radio holds is what the report says: two new blocks, two old.
    const QByteArray eeprom = radio.sim.eeprom();
    QCOMPARE(eeprom.left(128), bytesOf(wanted).left(128));
    QCOMPARE(eeprom.mid(128), RadioSimFixture::factoryEeprom().mid(128));
}

void TestNetworkPort::serverKilledMidRead_data()
{
    // The same two rows, RFC 2217 and raw TCP, drive the read case.
    serverKilledMidWrite_data();
}

void TestNetworkPort::serverKilledMidRead()
{
    QFETCH(bool, rfc2217);

    NetworkRadio radio;
    QVERIFY2(radio.start(57600), qPrintable(radio.failure()));
    Link link(radio.url(rfc2217));
    QObject::connect(&link.transfer, &ImageTransfer::progress, &link.transfer,
                     [&radio](ImageTransfer::Step step, int block) {
                         if (step == ImageTransfer::Step::BlockRead && block == 1)
                             radio.server.kill();
                     });
    ParameterImage image;
    const LinkResult result = link.transfer.readImage(image);

    QCOMPARE(result.failure, LinkResult::Failure::PortLost);
    // The failing block is 2, the first one after the kill that followed block 1.
    QCOMPARE(result.block, 2);
    QVERIFY(!result.notices.isEmpty());
    QVERIFY2(result.notices.constFirst().details.contains("was lost"),
             qPrintable(result.notices.constFirst().details));
    // The blocks read before the loss are kept; nothing after them was made up.
    QCOMPARE(image.bytes(0, 128).value_or(QByteArray()),
             RadioSimFixture::factoryEeprom().left(128));
    // Byte 128 begins block 2, which was never read, so the image must not claim a value there.
    QVERIFY(!image.isSet(128));
}

void TestNetworkPort::unansweredRtsIsOnlyRemarked()
{
    NetworkRadio radio;
    QVERIFY2(radio.start(57600), qPrintable(radio.failure()));
    // The RFC 2217 link asks the server to set RTS; the read succeeds even though the server does
    // not acknowledge it.
    Link link(radio.url(true));
    QSignalSpy remarks(&link.port, &LinkPort::remark);
    ParameterImage image;
    const LinkResult result = link.transfer.readImage(image);
    QVERIFY2(result.ok(), qPrintable(result.wire));
    QVERIFY(!remarks.isEmpty());
    // The remark's first argument carries its text.
    QVERIFY2(remarks.constFirst().constFirst().toString().contains("did not acknowledge RTS"),
             qPrintable(remarks.constFirst().constFirst().toString()));
}

void TestNetworkPort::cliCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<int>("radioRate");

    QTest::newRow("read over RFC 2217") << "read" << true << 57600;
    QTest::newRow("read over raw TCP") << "read" << false << 57600;
    QTest::newRow("write over RFC 2217") << "write" << true << 57600;
    QTest::newRow("write over raw TCP") << "write" << false << 57600;
    // The radio runs at 19200 while the link starts at its default, so the scan must find the rate
    // itself.
    QTest::newRow("scan over RFC 2217 finds the radio's rate") << "scan" << true << 19200;
    QTest::newRow("scan over raw TCP") << "scan" << false << 57600;
    QTest::newRow("batch read, one radio each way") << "batch" << true << 57600;
    QTest::newRow("manifest names the radio by its address") << "manifest" << true << 57600;
    QTest::newRow("one server under both namings is one radio") << "same" << true << 57600;
    QTest::newRow("trace notes the unacknowledged RTS") << "trace" << true << 57600;
}

void TestNetworkPort::cliCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, rfc2217);
    QFETCH(int, radioRate);

    NetworkRadio radio;
    // The server line is set to the radio's own rate, so the raw TCP rows work as well as the RFC
    // 2217 ones.
    QVERIFY2(radio.start(radioRate, QStringLiteral("%1n81").arg(radioRate)),
             qPrintable(radio.failure()));
    const QString url = radio.url(rfc2217);
    const QString file = m_dir.filePath(QStringLiteral("radio.ee"));

    if (command == QLatin1String("read") || command == QLatin1String("trace")) {
        QStringList arguments{"read", "--port", url, "-o", file};
        if (command == QLatin1String("trace"))
            arguments << "--trace";
        const Run run = cli(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const EeFormat::Parsed parsed = EeFormat::readFile(file);
        QVERIFY(parsed.ok());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(parsed.bytes.data()),
                            qsizetype(parsed.bytes.size())),
                 RadioSimFixture::factoryEeprom());
        // The unacknowledged RTS appears on stderr only when --trace is given.
        QCOMPARE(run.err.contains("did not acknowledge RTS on"), command == QLatin1String("trace"));
    } else if (command == QLatin1String("write")) {
        // Write Radio's sequence: read, change, write, read back.
        const Run run = cli({"set", "--port", url, "rf_channel=33"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(quint8(radio.sim.eeprom().at(ImageLayout::RfChannel)), 33);
    } else if (command == QLatin1String("scan")) {
        const Run run = cli({"scan", "--port", url, "--json"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QByteArray("\"baud\": " + QByteArray::number(radioRate))),
                 run.out.constData());
    } else if (command == QLatin1String("manifest")) {
        const QString manifest = m_dir.filePath(QStringLiteral("radios.csv"));
        QFile csv(manifest);
        QVERIFY(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The manifest has a header of port and rf_channel and one row naming the radio by its URL
        // with channel 34.
        csv.write(QStringLiteral("port,rf_channel\n%1,34\n").arg(url).toUtf8());
        csv.close();
        const Run run = cli({"write", "--manifest", manifest, "--no-backup", "--multipoint", "no",
                             QStringLiteral(QDM_FIXTURES_DIR "/field_unit.ee")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(quint8(radio.sim.eeprom().at(ImageLayout::RfChannel)), 34);
    } else if (command == QLatin1String("same")) {
        // The same server and port under the other scheme, written as a shell would pass it.
        QString other = url;
        other.replace(QLatin1String("rfc2217://"), QLatin1String("socket://"));
        const Run run = cli({"read", "--port", url, "--port", other, "-o",
                             m_dir.filePath(QStringLiteral("batch"))});
        // Exit code 2 comes with a message naming the shared host and port; the port is the URL's
        // last colon-separated section.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("are the same device, 127.0.0.1:%1")
                                      .arg(url.section(QLatin1Char(':'), -1))),
                 qPrintable(run.err));
    } else {
        // A second radio is read over raw TCP while the first is read over RFC 2217, and each read
        // reports success once.
        NetworkRadio second;
        QVERIFY2(second.start(radioRate), qPrintable(second.failure()));
        const Run run = cli({"read", "--port", radio.url(true), "--port", second.url(false), "-o",
                             m_dir.filePath(QStringLiteral("batch"))});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.err.count("Read successful."), 2);
    }
}

void TestNetworkPort::windowReadsAndWritesANamedPort()
{
    NetworkRadio radio;
    QVERIFY2(radio.start(57600), qPrintable(radio.failure()));
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
        // Ports/COM5 names the network address; Settings/Port 4 selects the fifth entry, which the
        // check below shows is COM5's.
        store.setValue(QStringLiteral("Ports/COM5"), radio.url(true));
        store.setValue(QStringLiteral("Settings/Port"), 4);
        store.sync();
    }
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    auto& ui = window->ui();
    // The list names its ports when it is first opened (or a moment after the window shows).
    ui.Settings_Port_Box2->showPopup();
    ui.Settings_Port_Box2->hidePopup();
    QCOMPARE(ui.Settings_Port_Box2->itemText(4), radio.url(true) + " (COM5)");
    MessageRecorder messages;

    ui.Button_Read->click();
    QCOMPARE(messages.texts(), QStringList{"Read successful."});
    QCOMPARE(bytesOf(window->image()), RadioSimFixture::factoryEeprom());
    messages.clear();

    ui.RFChan1->setText("33");
    // The next message box the write raises is answered with Ok, so the write proceeds.
    messages.answerNext(QMessageBox::Ok);
    ui.Button_Write->click();
    QCOMPARE(messages.texts().constLast(),
             "EEPROM successfully updated.  Power must be cycled on the QDM before changes "
             "will take effect.");
    QCOMPARE(quint8(radio.sim.eeprom().at(ImageLayout::RfChannel)), 33);
    // After writing, the window closes the link again.
    QCOMPARE(window->link().state(), LinkPort::State::Closed);
}

// Locate Radio sets the remote line rate by rate, as it sets a local port's.
void TestNetworkPort::windowLocatesARadioBehindSer2net()
{
    NetworkRadio radio;
    QVERIFY2(radio.start(19200), qPrintable(radio.failure()));
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), App);
        store.setValue(QStringLiteral("Ports/COM5"), radio.url(true));
        store.setValue(QStringLiteral("Settings/Port"), 4);
        store.sync();
    }
    auto window = std::make_unique<MainWindow>(App);
    window->activate();
    auto& ui = window->ui();
    MessageRecorder messages;

    // Locate Radio tries rates in turn, setting the remote line for each, until the 19200 radio
    // answers.
    ui.Button_Find->click();

    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Found a QDM radio on %1 at 19200 bit/s.")
                                               .arg(ui.Settings_Port_Box2->itemText(4))});
    // The found rate stays in the link's settings, so the following Read talks to the radio at
    // 19200.
    QCOMPARE(window->link().settings().baudRate, 19200);
    messages.clear();
    ui.Button_Read->click();
    QCOMPARE(messages.texts(), QStringList{"Read successful."});
}

QTEST_MAIN(TestNetworkPort)
#include "test_network_port.moc"
