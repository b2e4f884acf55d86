#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "core/image/image_layout.h"

// Every byte the program and the radio say to each other. The program's link and the radio
// simulator both build their commands and answers here, so the two cannot drift apart.
//
// In configuration mode the radio takes four commands: enter ("AT+++" CR), leave (0xCC "ATO"
// CR), read a block and write a block. Each answer has exactly the length given here; the
// program accepts nothing before or after it.
namespace RadioProtocol {

constexpr char ConfigByte = char(0xCC); // starts every configuration command
constexpr char ReadBlockOp = char(0xC0);
constexpr char WriteBlockOp = char(0xC1);
constexpr int BlockLength = ImageLayout::BlockSize; // 0x40
constexpr int BlockCount = ImageLayout::BlockCount;

// Block k covers addresses 64k .. 64k + 63.
[[nodiscard]] constexpr int blockAddress(int block)
{
    return block * BlockLength;
}

// A command and the answer the radio gives to it: the answer starts with `prefix` and has
// exactly `extraCount` bytes after it. `dataStart` is the 1-based position in the answer where
// the data part begins (0: the answer carries no data).
struct Command
{
    QByteArray bytes;
    QByteArray prefix;
    int extraCount = 0;
    int dataStart = 0;
};

[[nodiscard]] Command enterConfiguration(); // "AT+++" CR       -> 0xCC "COM"
[[nodiscard]] Command leaveConfiguration(); // 0xCC "ATO" CR    -> 0xCC "DAT"
// CC C0 A 40 -> CC A 40 followed by the 64 bytes at A .. A + 63
[[nodiscard]] Command readBlock(int address);
// CC C1 A 40 followed by 64 bytes -> A 40 and the last byte sent
[[nodiscard]] Command writeBlock(int address, QByteArrayView data);

// The radio's answer to a read of `data.size()` bytes at `address`.
[[nodiscard]] QByteArray readBlockAnswer(int address, QByteArrayView data);
// The radio's acknowledgement of a write of `length` bytes at `address` ending in `last`.
[[nodiscard]] QByteArray writeBlockAnswer(int address, int length, char last);

} // namespace RadioProtocol
