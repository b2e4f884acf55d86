#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The simulator's own reading and writing of ".ee" files: 256 lines of two hexadecimal
// digits, one per EEPROM byte in address order, each ended by CR LF.
namespace EepromFile {

// Reads leniently: LF-only line ends, lower-case digits and surrounding blanks are fine,
// blank lines at the end too. Anything else is an error, described in `error`.
[[nodiscard]] std::optional<QByteArray> read(const QString& path, QString* error);

// Writes CR LF lines with upper-case digits, replacing the file in one step.
[[nodiscard]] bool write(const QString& path, const QByteArray& eeprom, QString* error);

} // namespace EepromFile
