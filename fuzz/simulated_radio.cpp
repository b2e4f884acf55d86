// Fuzz target: the simulated radio's command parser (SimulatedRadio) fed arbitrary bytes.
//
// Input: byte 0 picks faults (bit 0 no answer, 1 extra byte, 2 echo, 3 trailing CR, 4 delay,
// 5 corrupted read-back), byte 1 the commands they hit (kind and block), byte 2 the corrupted
// address, byte 3 how the line is cut into chunks; the rest is what arrives on the line.
//
// The same bytes go to three radios: all at once, in chunks, and one byte at a time. The
// properties: how the bytes are cut up changes nothing (same answers, same EEPROM, same mode);
// in data mode nothing is answered but the escape to configuration mode and the EEPROM is
// never written; each answer has the shape of its command; the EEPROM keeps its 256 bytes.

#include <QByteArray>
#include <QList>

#include <cstdint>

#include "fuzz_check.h"
#include "core/protocol/radio_protocol.h"
#include "simulated_radio.h"

namespace {

using Kind = SimulatedRadio::CommandKind;

SimulatedRadio::Target targetFrom(std::uint8_t code)
{
    SimulatedRadio::Target target;
    switch (code % 5) {
    case 1:
        target.kind = Kind::Enter;
        break;
    case 2:
        target.kind = Kind::Leave;
        break;
    case 3:
        target.kind = Kind::ReadBlock;
        break;
    case 4:
        target.kind = Kind::WriteBlock;
        break;
    default:
        break; // every command
    }
    if (target.kind == Kind::ReadBlock || target.kind == Kind::WriteBlock)
        target.block = (code / 5) % 5 - 1; // -1: every block
    return target;
}

SimulatedRadio::Faults faultsFrom(std::uint8_t which, std::uint8_t targetCode, std::uint8_t address)
{
    SimulatedRadio::Faults faults;
    const SimulatedRadio::Target target = targetFrom(targetCode);
    if (which & 0x01)
        faults.noAnswer.append(target);
    if (which & 0x02)
        faults.extraByte.append(target);
    if (which & 0x04)
        faults.echo.append(target);
    if (which & 0x08)
        faults.trailingCr.append(target);
    if (which & 0x10)
        faults.delays.append({target, 1 + address});
    if (which & 0x20)
        faults.corruptReadBack = address;
    return faults;
}

bool sameReply(const SimulatedRadio::Reply& a, const SimulatedRadio::Reply& b)
{
    return a.bytes == b.bytes && a.delayMs == b.delayMs && a.command == b.command &&
           a.block == b.block;
}

bool sameReplies(const QList<SimulatedRadio::Reply>& a, const QList<SimulatedRadio::Reply>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameReply(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// The answer's own bytes, once the faults that wrap it are taken off again.
void checkShape(const SimulatedRadio::Reply& reply, const SimulatedRadio::Faults& faults)
{
    QByteArray bytes = reply.bytes;
    const auto hits = [&reply](const QList<SimulatedRadio::Target>& targets) {
        for (const SimulatedRadio::Target& t : targets) {
            if (t.covers(reply.command, reply.block))
                return true;
        }
        return false;
    };
    if (hits(faults.trailingCr)) {
        FUZZ_CHECK(bytes.endsWith('\r'));
        bytes.chop(1);
    }
    if (hits(faults.extraByte)) {
        FUZZ_CHECK(bytes.endsWith('\0'));
        bytes.chop(1);
    }
    const bool echoed = hits(faults.echo);
    int delayMs = 0;
    for (const SimulatedRadio::Delay& delay : faults.delays) {
        if (delay.target.covers(reply.command, reply.block))
            delayMs = qMax(delayMs, delay.ms);
    }
    FUZZ_CHECK(reply.delayMs == delayMs);
    switch (reply.command) {
    case Kind::Enter:
        FUZZ_CHECK(bytes.endsWith(RadioProtocol::enterConfiguration().prefix));
        FUZZ_CHECK(echoed || bytes == RadioProtocol::enterConfiguration().prefix);
        FUZZ_CHECK(reply.block == -1);
        break;
    case Kind::Leave:
        FUZZ_CHECK(bytes.endsWith(RadioProtocol::leaveConfiguration().prefix));
        FUZZ_CHECK(echoed || bytes == RadioProtocol::leaveConfiguration().prefix);
        FUZZ_CHECK(reply.block == -1);
        break;
    case Kind::ReadBlock: {
        // Echo: the 4-byte command, then CC A L and the L bytes from A.
        const qsizetype at = echoed ? 4 : 0;
        FUZZ_CHECK(bytes.size() >= at + 4);
        FUZZ_CHECK(bytes.at(at) == RadioProtocol::ConfigByte);
        const int address = quint8(bytes.at(at + 1));
        const int length = quint8(bytes.at(at + 2));
        FUZZ_CHECK(length >= 1 && address + length <= SimulatedRadio::EepromSize);
        FUZZ_CHECK(bytes.size() == at + 3 + length);
        FUZZ_CHECK(reply.block == (length == RadioProtocol::BlockLength &&
                                           address % RadioProtocol::BlockLength == 0
                                       ? address / RadioProtocol::BlockLength
                                       : -1));
        break;
    }
    case Kind::WriteBlock: {
        // Echo: the command with its L data bytes, then A L and the last data byte.
        FUZZ_CHECK(bytes.size() >= 3);
        const int address = quint8(bytes.at(bytes.size() - 3));
        const int length = quint8(bytes.at(bytes.size() - 2));
        FUZZ_CHECK(length >= 1 && address + length <= SimulatedRadio::EepromSize);
        FUZZ_CHECK(bytes.size() == (echoed ? 4 + length + 3 : 3));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const SimulatedRadio::Faults faults = faultsFrom(data[0], data[1], data[2]);
    const qsizetype chunk = 1 + data[3] % 70;
    const QByteArray line(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const QByteArray factory = SimulatedRadio::factoryEeprom();

    SimulatedRadio whole(factory, faults);
    const QList<SimulatedRadio::Reply> wholeReplies = whole.feed(line);
    FUZZ_CHECK(whole.eeprom().size() == SimulatedRadio::EepromSize);

    SimulatedRadio chunked(factory, faults);
    QList<SimulatedRadio::Reply> chunkedReplies;
    for (qsizetype at = 0; at < line.size(); at += chunk)
        chunkedReplies +=
            chunked.feed(QByteArrayView(line).sliced(at, qMin(chunk, line.size() - at)));

    SimulatedRadio bytewise(factory, faults);
    QList<SimulatedRadio::Reply> bytewiseReplies;
    for (const char byte : line) {
        const bool wasConfigMode = bytewise.inConfigurationMode();
        const QByteArray before = bytewise.eeprom();
        const QList<SimulatedRadio::Reply> replies = bytewise.feed(QByteArrayView(&byte, 1));
        FUZZ_CHECK(bytewise.eeprom().size() == SimulatedRadio::EepromSize);
        bool wrote = false;
        for (const SimulatedRadio::Reply& reply : replies) {
            checkShape(reply, faults);
            // In data mode only the escape to configuration mode is heard.
            FUZZ_CHECK(wasConfigMode || reply.command == Kind::Enter);
            wrote = wrote || reply.command == Kind::WriteBlock;
        }
        if (!wasConfigMode)
            FUZZ_CHECK(bytewise.eeprom() == before);
        if (!replies.isEmpty()) {
            const Kind last = replies.constLast().command;
            if (last == Kind::Enter)
                FUZZ_CHECK(bytewise.inConfigurationMode());
            if (last == Kind::Leave)
                FUZZ_CHECK(!bytewise.inConfigurationMode());
        }
        const bool written = bytewise.takeWritten();
        FUZZ_CHECK(!wrote || written);
        FUZZ_CHECK(bytewise.eeprom() == before || written);
        FUZZ_CHECK(!bytewise.takeWritten()); // once only
        bytewiseReplies += replies;
    }

    FUZZ_CHECK(sameReplies(wholeReplies, chunkedReplies));
    FUZZ_CHECK(sameReplies(wholeReplies, bytewiseReplies));
    FUZZ_CHECK(whole.eeprom() == chunked.eeprom() && whole.eeprom() == bytewise.eeprom());
    FUZZ_CHECK(whole.inConfigurationMode() == chunked.inConfigurationMode() &&
               whole.inConfigurationMode() == bytewise.inConfigurationMode());
    return 0;
}
