/*
 * Splits the bytes from the line into the radio's commands, holds the EEPROM image those commands
 * read and write, and turns each finished command into a reply altered by the configured faults.
 * feed appends to a buffer and calls parseOne until it needs more input. parseOne finds the frame
 * for the current mode, answer acts on the mode and the EEPROM, and applyFaults edits the reply's
 * bytes and delay. m_input and m_configMode persist between feeds, and the two written flags feed
 * takeWritten and the corrupt read-back fault.
 */
#include "simulated_radio.h"

#include "core/image/image_layout.h"
#include "core/protocol/radio_protocol.h"
#include "core/rules/rate_math.h"

#include <algorithm>

namespace {

constexpr char Cr = '\r';

// Only an aligned, full-length access counts as a block; any other read or write gets -1, so
// block-specific targets never match it, while kind-only targets still do.
int blockOf(int address, int length)
{
    if (length != RadioProtocol::BlockLength || address % RadioProtocol::BlockLength != 0)
        return -1;
    return address / RadioProtocol::BlockLength;
}

bool anyCovers(const QList<SimulatedRadio::Target>& targets, SimulatedRadio::CommandKind kind,
               int block)
{
    return std::any_of(targets.cbegin(), targets.cend(),
                       [&](const SimulatedRadio::Target& t) { return t.covers(kind, block); });
}

} // namespace

// A target without a kind matches everything, including Enter and Leave, whose block is always -1.
bool SimulatedRadio::Target::covers(CommandKind command, int commandBlock) const
{
    if (!kind)
        return true;
    if (*kind != command)
        return false;
    return block < 0 || block == commandBlock;
}

std::optional<SimulatedRadio::Target> SimulatedRadio::Target::parse(const QString& text)
{
    // The word is trimmed and lowercased before matching; the text after the first colon is taken
    // as it stands.
    const QString word = text.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    const QString blockText = text.section(QLatin1Char(':'), 1);
    Target target;
    if (word == QLatin1String("all"))
        return blockText.isEmpty() ? std::optional(target) : std::nullopt;
    if (word == QLatin1String("enter"))
        target.kind = CommandKind::Enter;
    else if (word == QLatin1String("leave"))
        target.kind = CommandKind::Leave;
    else if (word == QLatin1String("read"))
        target.kind = CommandKind::ReadBlock;
    else if (word == QLatin1String("write"))
        target.kind = CommandKind::WriteBlock;
    else
        return std::nullopt;
    // Without a colon a kind covers every block. With one, only read and write accept a block, and
    // it must be a decimal in 0..BlockCount-1; so "write:2" gives WriteBlock on block 2, and
    // "enter:1" is rejected.
    if (!text.contains(QLatin1Char(':')))
        return target;
    const bool blockCommand =
        target.kind == CommandKind::ReadBlock || target.kind == CommandKind::WriteBlock;
    bool ok = false;
    const int block = blockText.toInt(&ok, 10);
    if (!blockCommand || !ok || block < 0 || block >= RadioProtocol::BlockCount)
        return std::nullopt;
    target.block = block;
    return target;
}

SimulatedRadio::SimulatedRadio(QByteArray eeprom, Faults faults)
    : m_eeprom(std::move(eeprom)), m_faults(std::move(faults))
{
    // Short images are padded with 0xFF and long ones cut to EepromSize, which the range checks in
    // parseOne depend on.
    m_eeprom.resize(EepromSize, char(0xFF));
}

bool SimulatedRadio::takeWritten()
{
    // Returns the flag and clears it in one step, so each write is reported exactly once.
    return std::exchange(m_written, false);
}

void SimulatedRadio::powerCycle()
{
    m_configMode = false;
    m_input.clear();
}

float SimulatedRadio::interfaceRate(int xtal) const
{
    // The divisor byte is read unsigned, so values above 127 stay positive.
    return RateMath::rateForDivisor(xtal, quint8(m_eeprom.at(ImageLayout::BaudDivisor)));
}

bool SimulatedRadio::hears(float radioRate, double lineRate)
{
    // The line rate is rounded to whole bit/s and offered as the only candidate, so the radio
    // hears it only if matchingEntry accepts it against radioRate.
    return RateMath::matchingEntry(radioRate, {QString::number(lineRate, 'f', 0)}).has_value();
}

QByteArray SimulatedRadio::factoryEeprom()
{
    QByteArray e(EepromSize, char(0xFF));
    const auto put = [&e](int address, std::initializer_list<int> values) {
        for (int value : values)
            e[address++] = char(value);
    };
    const QByteArray firmware("1.11    ");
    e.replace(29, firmware.size(), firmware);
    put(63, {3});             // bit time for 57600
    put(64, {16, 2, 252, 0}); // channel 16, client, divisor 252 (57600), reserved
    put(69, {0x00});          // options A: no encryption, addressed delivery
    put(76, {16, 4});         // transmit retries, broadcast attempts
    put(86, {0x12});          // options B: addressed (client), full duplex
    put(88, {4});             // interface time-out
    put(110, {0xFF, 0xFF});   // modem mode off, parity off
    put(112, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});       // destination: everybody
    put(118, {1, 0xFF});                                  // system id 1, ZN mode off
    put(128, {0x00, 0x50, 0xC2, 0x4A, 0x10, 0x01});       // MAC address
    put(208, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}); // encryption key
    return e;
}

QList<SimulatedRadio::Reply> SimulatedRadio::feed(QByteArrayView bytes)
{
    m_input.append(bytes);
    QList<Reply> replies;
    // Stops once the buffer is empty or parseOne needs more bytes to decide.
    while (!m_input.isEmpty() && parseOne(replies)) {
    }
    return replies;
}

bool SimulatedRadio::parseOne(QList<Reply>& replies)
{
    const QByteArray enter = RadioProtocol::enterConfiguration().bytes;
    const QByteArray leave = RadioProtocol::leaveConfiguration().bytes;
    const auto take = [this](qsizetype count) {
        const QByteArray command = m_input.left(count);
        m_input.remove(0, count);
        return command;
    };
    const auto respond = [&](CommandKind kind, const QByteArray& command, int address, int length) {
        if (std::optional<Reply> reply = answer(kind, command, address, length))
            replies.append(*reply);
    };

    if (!m_configMode) {
        // Data mode: everything is payload for the air, except the escape to configuration.
        const qsizetype at = m_input.indexOf(enter);
        if (at < 0) {
            // Keeps only the last enter.size()-1 bytes: enough to hold the start of an escape
            // split across two feeds, never a whole one, so nothing is matched twice.
            m_input = m_input.right(enter.size() - 1);
            return false;
        }
        // Payload ahead of the escape is dropped.
        m_input.remove(0, at);
        respond(CommandKind::Enter, take(enter.size()), -1, 0);
        return true;
    }

    // The escape is honoured in configuration mode as well and answered again.
    if (m_input.startsWith(enter)) {
        respond(CommandKind::Enter, take(enter.size()), -1, 0);
        return true;
    }
    // A partial escape waits for more bytes instead of being dropped as noise.
    if (enter.startsWith(m_input))
        return false;
    if (m_input.at(0) != RadioProtocol::ConfigByte) {
        m_input.remove(0, 1); // noise: resynchronise on the next byte
        return true;
    }
    if (m_input.size() < 2)
        return false;

    const char op = m_input.at(1);
    // Leave is picked out by its second byte; if the rest neither matches nor could still match,
    // control falls through and one byte is dropped.
    if (op == leave.at(1)) {
        if (m_input.startsWith(leave)) {
            respond(CommandKind::Leave, take(leave.size()), -1, 0);
            return true;
        }
        if (leave.startsWith(m_input))
            return false;
    } else if (op == RadioProtocol::ReadBlockOp || op == RadioProtocol::WriteBlockOp) {
        // The config byte, op, address and length must all be present before anything can be
        // decided.
        if (m_input.size() < 4)
            return false;
        const int address = quint8(m_input.at(2));
        const int length = quint8(m_input.at(3));
        // A zero length or a range past the EEPROM is not a command; for example, address 250 with
        // length 10 reaches 260, so only the leading byte is dropped and parsing resyncs.
        if (length > 0 && address + length <= EepromSize) {
            if (op == RadioProtocol::ReadBlockOp) {
                respond(CommandKind::ReadBlock, take(4), address, length);
                return true;
            }
            // A write waits until all of its data bytes have arrived.
            if (m_input.size() < 4 + length)
                return false;
            respond(CommandKind::WriteBlock, take(4 + length), address, length);
            return true;
        }
    }
    m_input.remove(0, 1);
    return true;
}

std::optional<SimulatedRadio::Reply>
SimulatedRadio::answer(CommandKind kind, const QByteArray& command, int address, int length)
{
    Reply reply;
    reply.command = kind;
    // Enter and Leave pass address -1 and length 0, so their block is -1.
    reply.block = blockOf(address, length);

    switch (kind) {
    case CommandKind::Enter:
        m_configMode = true;
        reply.bytes = RadioProtocol::enterConfiguration().prefix;
        break;
    case CommandKind::Leave:
        m_configMode = false;
        reply.bytes = RadioProtocol::leaveConfiguration().prefix;
        break;
    case CommandKind::ReadBlock: {
        QByteArray data = m_eeprom.mid(address, length);
        const std::optional<int> corrupt = m_faults.corruptReadBack;
        // Corruption starts only after a write since construction, which powerCycle does not
        // reset, and only when the fault address falls inside this read; that byte is bitwise
        // inverted.
        if (corrupt && m_writtenSinceStart && *corrupt >= address && *corrupt < address + length)
            data[*corrupt - address] = char(~data.at(*corrupt - address));
        reply.bytes = RadioProtocol::readBlockAnswer(address, data);
        break;
    }
    case CommandKind::WriteBlock: {
        const QByteArray data = command.mid(4, length);
        m_eeprom.replace(address, length, data);
        m_writtenSinceStart = true;
        m_written = true;
        // data is never empty here, because parseOne only accepts lengths above zero.
        reply.bytes = RadioProtocol::writeBlockAnswer(address, length, data.back());
        break;
    }
    }

    // Checked after the switch, so a swallowed command still changes the mode or the EEPROM.
    if (anyCovers(m_faults.noAnswer, kind, reply.block))
        return std::nullopt;
    applyFaults(reply, command);
    return reply;
}

void SimulatedRadio::applyFaults(Reply& reply, const QByteArray& command) const
{
    // Faults apply in a fixed order: the echo goes in front, then 0x00, then CR at the end. Among
    // overlapping delays the longest wins; they do not add up.
    if (anyCovers(m_faults.echo, reply.command, reply.block))
        reply.bytes.prepend(command);
    if (anyCovers(m_faults.extraByte, reply.command, reply.block))
        reply.bytes.append('\0');
    if (anyCovers(m_faults.trailingCr, reply.command, reply.block))
        reply.bytes.append(Cr);
    for (const Delay& delay : m_faults.delays) {
        if (delay.target.covers(reply.command, reply.block))
            reply.delayMs = std::max(reply.delayMs, delay.ms);
    }
}
