/*
 * Builds each configuration command together with the exact answer prefix, extra byte count and
 * data position the link waits for, and the answers the simulator sends back.
 */
#include "core/protocol/radio_protocol.h"

#include <initializer_list>

namespace RadioProtocol {
namespace {

// The explicit size keeps 0xCC and zero bytes that a string literal could not hold.
QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

} // namespace

Command enterConfiguration()
{
    Command c;
    c.bytes = QByteArrayLiteral("AT+++\r");
    c.prefix = bytes({ConfigByte, 'C', 'O', 'M'});
    return c;
}

Command leaveConfiguration()
{
    Command c;
    c.bytes = bytes({ConfigByte, 'A', 'T', 'O', '\r'});
    c.prefix = bytes({ConfigByte, 'D', 'A', 'T'});
    return c;
}

Command readBlock(int address)
{
    Command c;
    c.bytes = bytes({ConfigByte, ReadBlockOp, char(address), char(BlockLength)});
    c.prefix = bytes({ConfigByte, char(address), char(BlockLength)});
    c.extraCount = BlockLength;
    // The read answer is CC A 40 followed by 64 data bytes; position 4 skips that three-byte
    // header.
    c.dataStart = 4;
    return c;
}

Command writeBlock(int address, QByteArrayView data)
{
    Command c;
    c.bytes = bytes({ConfigByte, WriteBlockOp, char(address), char(data.size())});
    c.bytes.append(data);
    // The acknowledgement has no ConfigByte; an empty write expects a zero byte as its last.
    c.prefix = writeBlockAnswer(address, int(data.size()), data.isEmpty() ? '\0' : data.back());
    return c;
}

QByteArray readBlockAnswer(int address, QByteArrayView data)
{
    QByteArray answer = bytes({ConfigByte, char(address), char(data.size())});
    answer.append(data);
    return answer;
}

QByteArray writeBlockAnswer(int address, int length, char last)
{
    return bytes({char(address), char(length), last});
}

} // namespace RadioProtocol
