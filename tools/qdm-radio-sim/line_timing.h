#pragma once

#include <optional>

// How long one character takes on the line of a terminal: start bit, data bits, parity bit
// and stop bits at the rate the terminal was set to (by whoever opened the other side of the
// pseudo-terminal). Nothing when the rate cannot be read or is zero.
[[nodiscard]] std::optional<double> characterMicroseconds(int fd);
