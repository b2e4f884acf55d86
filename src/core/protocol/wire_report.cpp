/*
 * Turns a failed exchange into one sentence a technician can act on. hex renders bytes, and
 * commandName names a command by comparing it with the enter and leave commands and decoding the
 * header of a block command. describe joins these with the port's settings text and either the
 * wait length or what came back against what was expected. silenceHint gives the separate advice
 * for a wait that brought nothing.
 */
#include "core/protocol/wire_report.h"

#include "core/protocol/radio_protocol.h"

QString WireReport::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString WireReport::commandName(const QByteArray& command)
{
    if (command == RadioProtocol::enterConfiguration().bytes)
        return tr("enter configuration mode");
    if (command == RadioProtocol::leaveConfiguration().bytes)
        return tr("leave configuration mode");
    // Block commands need ConfigByte, op, address and length; anything shorter is left unnamed.
    if (command.size() < 4 || command.at(0) != RadioProtocol::ConfigByte)
        return {};
    const int address = quint8(command.at(2));
    // Address 0x40 gives block 2; an address off a block boundary or past the last block is
    // unnamed.
    const int block = address / RadioProtocol::BlockLength + 1;
    if (address % RadioProtocol::BlockLength != 0 || block > RadioProtocol::BlockCount)
        return {};
    // A read is exactly its four-byte header, while a write may carry any data after it.
    if (command.at(1) == RadioProtocol::ReadBlockOp && command.size() == 4)
        return tr("read block %1 of %2").arg(block).arg(RadioProtocol::BlockCount);
    if (command.at(1) == RadioProtocol::WriteBlockOp)
        return tr("write block %1 of %2").arg(block).arg(RadioProtocol::BlockCount);
    return {};
}

QString WireReport::describe(const Exchange& exchange, const QString& line)
{
    const QString name = commandName(exchange.sent);
    QString text = name.isEmpty() ? tr("Sent %1 at %2;").arg(hex(exchange.sent), line)
                                  : tr("Sent %1 (%2) at %3;").arg(hex(exchange.sent), name, line);
    // An empty buffer leaves nothing to compare, so only the wait length is reported.
    if (exchange.received.isEmpty())
        return text + tr(" nothing came back in %1 ms.").arg(exchange.timeoutMs);

    QString expected = hex(exchange.expectedPrefix);
    if (exchange.extraCount > 0)
        expected = tr("%1 and %2 more bytes").arg(expected).arg(exchange.extraCount);
    // The expected count is prefix plus extra bytes: a block read expects 3 + 64 = 67.
    return text + tr(" in %1 ms came back %2 (%3 bytes); expected %4 (%5 bytes).")
                      .arg(exchange.timeoutMs)
                      .arg(hex(exchange.received))
                      .arg(exchange.received.size())
                      .arg(expected)
                      .arg(exchange.expectedPrefix.size() + exchange.extraCount);
}

QString WireReport::silenceHint()
{
    // The same words reach the window and qdm-cli, so both ways of searching are named.
    return tr("Nothing came back at all: check that the PC's baud rate is the radio's "
              "interface baud rate, or search every port and rate for the radio (Locate "
              "Radio in the window, qdm-cli scan on the command line).");
}
