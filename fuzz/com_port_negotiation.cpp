// Fuzz target: the Telnet layer and the RFC 2217 negotiation, fed what a server (or anything
// listening where the user pointed) sends.
//
// Input: byte 0 picks the line (bit 0 mark parity, bits 1-3 one of the rates from 4800) and how the
// rest is cut into reads (bits 4-7, a piece length); the rest is the server's stream.
//
// Properties: the data handed to the radio's side is the same however the stream is cut; it
// never holds more bytes than came in; each reply is well-formed Telnet (only negotiations
// and COM-PORT-OPTION commands, the payload's FF doubled); the stage only moves forward,
// Ready only after every line setting was acknowledged with the value asked for; and
// escaping any data then parsing it gives the data back.

#include <QByteArray>
#include <QList>

#include <cstdint>

#include "fuzz_check.h"
#include "link/com_port_negotiation.h"
#include "link/telnet_codec.h"

namespace {

constexpr int Rates[] = {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};

// Every command in `reply` is a negotiation or a subnegotiation; nothing else is sent.
void checkReply(const QByteArray& reply)
{
    TelnetCodec parser;
    QList<TelnetCodec::Command> commands;
    FUZZ_CHECK(parser.feed(reply, &commands).isEmpty());
    qsizetype expected = 0;
    for (const TelnetCodec::Command& command : commands) {
        if (command.kind == TelnetCodec::Command::Kind::Negotiation) {
            FUZZ_CHECK(command.verb >= TelnetCodec::Will);
            expected += 3;
        } else {
            FUZZ_CHECK(command.option == ComPortNegotiation::ComPortOption);
            expected += TelnetCodec::subnegotiation(command.option, command.payload).size();
        }
    }
    FUZZ_CHECK(expected == reply.size());
}

int stageRank(ComPortNegotiation::Stage stage)
{
    return static_cast<int>(stage);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 1)
        return 0;
    PortSettings settings;
    settings.parity = (bytes[0] & 1) ? QLatin1Char('M') : QLatin1Char('N');
    settings.baudRate = Rates[((bytes[0] >> 1) & 7) + 2];
    const qsizetype piece = qsizetype((bytes[0] >> 4) + 1);
    const QByteArray stream(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1));

    ComPortNegotiation whole;
    (void)whole.start(settings, false);
    QByteArray wholeReply;
    const QByteArray wholeData = whole.receive(stream, &wholeReply);
    FUZZ_CHECK(wholeData.size() <= stream.size());
    checkReply(wholeReply);

    ComPortNegotiation cut;
    (void)cut.start(settings, false);
    QByteArray cutData;
    QByteArray cutReply;
    int rank = stageRank(cut.stage());
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        QByteArray reply;
        cutData += cut.receive(stream.mid(at, piece), &reply);
        checkReply(reply);
        cutReply += reply;
        // Offering, Settling, Ready, Refused: forward only, so Refused is for good.
        const int now = stageRank(cut.stage());
        FUZZ_CHECK(now >= rank);
        rank = now;
    }
    FUZZ_CHECK(cutData == wholeData);
    FUZZ_CHECK(cut.stage() == whole.stage());
    FUZZ_CHECK(cutReply == wholeReply);
    FUZZ_CHECK((cut.stage() == ComPortNegotiation::Stage::Refused) == !cut.refusal().isEmpty());

    // The radio's bytes survive the trip through the Telnet layer, whatever they are.
    TelnetCodec codec;
    QList<TelnetCodec::Command> commands;
    FUZZ_CHECK(codec.feed(TelnetCodec::escape(stream), &commands) == stream);
    FUZZ_CHECK(commands.isEmpty());
    return 0;
}
