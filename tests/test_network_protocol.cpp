// The pieces of a network port that need no network: the port's name, the Telnet layer and
// the RFC 2217 negotiation, fed the bytes a server sends.
#include <QTest>

#include "link/com_port_negotiation.h"
#include "link/network_address.h"
#include "link/telnet_codec.h"

Q_DECLARE_METATYPE(PortSettings)
Q_DECLARE_METATYPE(ComPortNegotiation::Stage)

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(char(value));
    return out;
}

constexpr int Iac = 255, Sb = 250, Se = 240, Will = 251, Wont = 252, Do = 253, Dont = 254;
constexpr int ComPort = 44;

// The server's acknowledgement of a COM-PORT-OPTION command.
QByteArray answer(int code, const QByteArray& value)
{
    return bytes({Iac, Sb, ComPort, code + 100}) + value + bytes({Iac, Se});
}

QByteArray baud(quint32 rate)
{
    return bytes(
        {int(rate >> 24) & 0xFF, int(rate >> 16) & 0xFF, int(rate >> 8) & 0xFF, int(rate & 0xFF)});
}

// What ser2net sends when a client connects: its own offers, then DO COM-PORT-OPTION.
const QByteArray Ser2netGreeting =
    bytes({Iac, Will, 3,  Iac, Do,  3,    Iac, Will, 1,  Iac,    Dont,
           1,   Iac,  Do, 0,   Iac, Will, 0,   Iac,  Do, ComPort});

} // namespace

class TestNetworkProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses_data();
    void addresses();
    void telnetData_data();
    void telnetData();
    void commandsCutAnywhere();
    void negotiation_data();
    void negotiation();
    void unansweredRtsIsRemarked();
};

void TestNetworkProtocol::addresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("server");

    QTest::newRow("rfc2217 to IPv4")
        << "rfc2217://10.0.0.5:4001" << true << true << "10.0.0.5" << 4001 << "10.0.0.5:4001";
    QTest::newRow("raw to a host name")
        << "socket://pump-station.example:7000" << true << false << "pump-station.example" << 7000
        << "pump-station.example:7000";
    QTest::newRow("IPv6 in brackets")
        << "rfc2217://[::1]:2217" << true << true << "::1" << 2217 << "[::1]:2217";
    QTest::newRow("scheme in capitals, trailing slash")
        << "RFC2217://127.0.0.1:65535/" << true << true << "127.0.0.1" << 65535
        << "127.0.0.1:65535";
    QTest::newRow("no port") << "rfc2217://10.0.0.5" << false << false << "" << 0 << "";
    QTest::newRow("port 0") << "socket://10.0.0.5:0" << false << false << "" << 0 << "";
    QTest::newRow("port too big") << "socket://10.0.0.5:65536" << false << false << "" << 0 << "";
    QTest::newRow("signed port") << "socket://10.0.0.5:+80" << false << false << "" << 0 << "";
    QTest::newRow("IPv6 without brackets")
        << "rfc2217://::1:2217" << false << false << "" << 0 << "";
    QTest::newRow("brackets round a non-IPv6")
        << "rfc2217://[10.0.0.5]:2217" << false << false << "" << 0 << "";
    QTest::newRow("user part") << "rfc2217://admin@10.0.0.5:4001" << false << false << "" << 0
                               << "";
    QTest::newRow("path") << "rfc2217://10.0.0.5:4001/ttyS0" << false << false << "" << 0 << "";
    QTest::newRow("query") << "socket://10.0.0.5:4001?logging=debug" << false << false << "" << 0
                           << "";
    QTest::newRow("empty host") << "socket://:4001" << false << false << "" << 0 << "";
    QTest::newRow("another scheme") << "telnet://10.0.0.5:23" << false << false << "" << 0 << "";
}

void TestNetworkProtocol::addresses()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);

    QString error;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(name, &error);
    QCOMPARE(address.has_value(), valid);
    if (!valid) {
        QVERIFY2(error.contains(name), qPrintable(error));
        return;
    }
    QFETCH(bool, rfc2217);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, server);
    QCOMPARE(address->kind == NetworkAddress::Kind::Rfc2217, rfc2217);
    QCOMPARE(address->host, host);
    QCOMPARE(int(address->port), port);
    QCOMPARE(address->server(), server);
    // The name as the program writes it reads back as the same address.
    QCOMPARE(NetworkAddress::parse(address->name()), address);
}

void TestNetworkProtocol::telnetData_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("commands");

    QTest::newRow("plain bytes") << bytes({0xCC, 'C', 'O', 'M', 0})
                                 << bytes({0xCC, 'C', 'O', 'M', 0}) << 0;
    QTest::newRow("doubled FF is one data byte")
        << bytes({1, Iac, Iac, 2, Iac, Iac}) << bytes({1, 0xFF, 2, 0xFF}) << 0;
    QTest::newRow("negotiation between data")
        << bytes({'a', Iac, Will, 3, 'b'}) << QByteArray("ab") << 1;
    QTest::newRow("subnegotiation with an escaped FF")
        << bytes({Iac, Sb, ComPort, 101, 0, 0, Iac, Iac, 0, Iac, Se, 'x'}) << QByteArray("x") << 1;
    QTest::newRow("two-byte commands carry nothing")
        << bytes({'a', Iac, 241, 'b', Iac, 249}) << QByteArray("ab") << 0;
    QTest::newRow("over-long subnegotiation dropped")
        << bytes({Iac, Sb, ComPort}) + QByteArray(200, 'z') + bytes({Iac, Se, 'k'})
        << QByteArray("k") << 0;
    QTest::newRow("command inside a subnegotiation ends it")
        << bytes({Iac, Sb, ComPort, 101, Iac, Do, 0, 'k'}) << QByteArray("k") << 1;
}

void TestNetworkProtocol::telnetData()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, data);
    QFETCH(int, commands);

    TelnetCodec codec;
    QList<TelnetCodec::Command> found;
    QCOMPARE(codec.feed(received, &found), data);
    QCOMPARE(found.size(), commands);
}

// The network cuts a stream anywhere: byte by byte the same data and commands come out, and
// escaping then parsing gives the radio's bytes back.
void TestNetworkProtocol::commandsCutAnywhere()
{
    QByteArray image;
    for (int i = 0; i < 256; ++i)
        image.append(char(i));
    const QByteArray stream = Ser2netGreeting + TelnetCodec::escape(image) +
                              answer(1, baud(57600)) + TelnetCodec::escape(image);

    TelnetCodec whole;
    QList<TelnetCodec::Command> wholeCommands;
    const QByteArray wholeData = whole.feed(stream, &wholeCommands);
    QCOMPARE(wholeData, image + image);

    TelnetCodec pieces;
    QList<TelnetCodec::Command> pieceCommands;
    QByteArray pieceData;
    for (const char c : stream)
        pieceData += pieces.feed(QByteArray(1, c), &pieceCommands);
    QCOMPARE(pieceData, wholeData);
    QCOMPARE(pieceCommands, wholeCommands);
    QCOMPARE(pieceCommands.last().payload, QByteArray(1, char(101)) + baud(57600));
}

void TestNetworkProtocol::negotiation_data()
{
    QTest::addColumn<PortSettings>("settings");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<ComPortNegotiation::Stage>("stage");
    QTest::addColumn<QString>("refusalNames");

    PortSettings fast;
    fast.baudRate = 115200;
    PortSettings mark;
    mark.parity = QLatin1Char('M');
    const QByteArray eightNone1 =
        answer(2, bytes({8})) + answer(3, bytes({1})) + answer(4, bytes({1}));

    QTest::newRow("all acknowledged")
        << fast << answer(1, baud(115200)) + eightNone1 << ComPortNegotiation::Stage::Ready << "";
    QTest::newRow("mark parity acknowledged") << mark
                                              << answer(1, baud(57600)) + answer(2, bytes({8})) +
                                                     answer(3, bytes({4})) + answer(4, bytes({1}))
                                              << ComPortNegotiation::Stage::Ready << "";
    QTest::newRow("one acknowledgement missing")
        << fast << answer(1, baud(115200)) + answer(2, bytes({8}))
        << ComPortNegotiation::Stage::Settling << "";
    QTest::newRow("rate refused") << fast << answer(1, baud(9600)) + eightNone1
                                  << ComPortNegotiation::Stage::Refused
                                  << "baud rate|115200 bit/s|9600 bit/s";
    QTest::newRow("mark parity refused")
        << mark
        << answer(1, baud(57600)) + answer(2, bytes({8})) + answer(3, bytes({5})) +
               answer(4, bytes({1}))
        << ComPortNegotiation::Stage::Refused << "parity|mark|space";
    QTest::newRow("stop bits malformed")
        << fast
        << answer(1, baud(115200)) + answer(2, bytes({8})) + answer(3, bytes({1})) +
               answer(4, QByteArray())
        << ComPortNegotiation::Stage::Refused << "stop bits|malformed";
    QTest::newRow("option refused") << fast << bytes({Iac, Dont, ComPort})
                                    << ComPortNegotiation::Stage::Refused << "COM-PORT-OPTION";
}

void TestNetworkProtocol::negotiation()
{
    QFETCH(PortSettings, settings);
    QFETCH(QByteArray, answers);
    QFETCH(ComPortNegotiation::Stage, stage);
    QFETCH(QString, refusalNames);

    ComPortNegotiation negotiation;
    const QByteArray offer = negotiation.start(settings, false);
    QVERIFY(offer.contains(bytes({Iac, Will, ComPort})));
    QByteArray reply;
    const bool optionRefused = answers.startsWith(bytes({Iac, Dont}));
    QVERIFY(negotiation.receive(optionRefused ? answers : Ser2netGreeting, &reply).isEmpty());
    if (!optionRefused) {
        // Each of the server's offers answered once, the echo declined, the line sent.
        QVERIFY(reply.contains(bytes({Iac, Do, 3})));
        QVERIFY(reply.contains(bytes({Iac, Will, 3})));
        QVERIFY(reply.contains(bytes({Iac, Dont, 1})));
        QVERIFY(!reply.contains(bytes({Iac, Will, 0})));
        QVERIFY(reply.contains(
            QByteArray(bytes({Iac, Sb, ComPort, 1}) + baud(quint32(settings.baudRate)))));
        QCOMPARE(negotiation.stage(), ComPortNegotiation::Stage::Settling);
        QVERIFY(negotiation.receive(answers, &reply).isEmpty());
    }
    QCOMPARE(negotiation.stage(), stage);
    for (const QString& word : refusalNames.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QVERIFY2(negotiation.refusal().contains(word), qPrintable(negotiation.refusal()));
}

void TestNetworkProtocol::unansweredRtsIsRemarked()
{
    ComPortNegotiation negotiation;
    (void)negotiation.start(PortSettings{}, false);
    QByteArray reply;
    (void)negotiation.receive(Ser2netGreeting, &reply);
    QVERIFY(reply.contains(bytes({Iac, Sb, ComPort, 5, 12, Iac, Se}))); // RTS off with the line
    QCOMPARE(negotiation.setRts(true), bytes({Iac, Sb, ComPort, 5, 11, Iac, Se}));
    QVERIFY(negotiation.setRts(true).isEmpty()); // no change, nothing sent
    QCOMPARE(negotiation.takeUnansweredRts(), QStringList({"RTS off", "RTS on"}));

    // An answered change is not remarked on.
    QVERIFY(!negotiation.setRts(false).isEmpty());
    (void)negotiation.receive(answer(5, bytes({12})), &reply);
    QVERIFY(negotiation.takeUnansweredRts().isEmpty());
}

QTEST_APPLESS_MAIN(TestNetworkProtocol)
#include "test_network_protocol.moc"
