#pragma once

#include <optional>

// The line a terminal was set to (by whoever opened the other side of the pseudo-terminal):
// its rate and how many bits one character takes on it (start bit, data bits, parity bit and
// stop bits). Nothing when the rate cannot be read or is zero.
struct LineFormat
{
    double rate = 0;           // bits per second
    int bitsPerCharacter = 10; // 8N1

    // How long one character takes at `bitsPerSecond`, in microseconds.
    [[nodiscard]] double characterMicroseconds(double bitsPerSecond) const
    {
        return bitsPerCharacter * 1e6 / bitsPerSecond;
    }
};

[[nodiscard]] std::optional<LineFormat> lineFormat(int fd);
