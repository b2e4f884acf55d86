#pragma once

#include <QByteArray>
#include <QString>

// How the image's bytes read as text on the form and in the command-line tool.
namespace ImageText {

// Two upper-case hexadecimal digits: 10 gives "0A", 255 gives "FF".
[[nodiscard]] QString hexByte(quint8 value);

// The firmware version: one character per byte, taken as Latin-1, control characters and
// blanks kept as they are.
[[nodiscard]] QString firmwareText(const QByteArray& bytes);

// The MAC address as the window shows it: each byte as two hexadecimal digits followed by a
// blank, the last one included ("00 11 22 33 0A FF ").
[[nodiscard]] QString macText(const QByteArray& bytes);

// The MAC address as every output of the command-line tool and the catalogue gives it: the
// bytes in two hexadecimal digits between colons ("00:11:22:33:0A:FF").
[[nodiscard]] QString macAddress(const QByteArray& bytes);

} // namespace ImageText
