#pragma once

#include "core/image/parameter_image.h"

// A complete image of a configured radio, the same every time, for tests of everything that
// reads or writes parameters. Addresses the program does not interpret hold a pattern of
// their own ((address * 7 + 3) & 0xFF), so that a test can see they were left alone.
//
// Parameters: firmware "1.11    ", RF channel 20, Server, divisor 232 (9600 baud at the
// default crystal), flags A 0x41 (encryption on, broadcast off, bit 0 set), retries 5,
// broadcast attempts 3, flags B 0x06 (RTS and full duplex on, addressed off), time-out 77,
// modem mode on, parity off, destination 00 11 0A 12 34 56, system id 200, ZN mode off,
// MAC 00 11 22 33 0A FF, key 18 52 86 120 154 188 222.
[[nodiscard]] ParameterImage sampleImage();

// The pattern value of an address that holds no parameter.
[[nodiscard]] constexpr quint8 samplePattern(int address)
{
    return static_cast<quint8>((address * 7 + 3) & 0xFF);
}
