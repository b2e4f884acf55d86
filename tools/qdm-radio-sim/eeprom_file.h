#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The simulator's EEPROM in an ".ee" file, read and written by the program's own file format
// code, so the simulated radio takes every file the utility takes and saves what it saves.
namespace EepromFile {

// The 256 bytes of a good file; nothing, with `error` saying why, otherwise.
[[nodiscard]] std::optional<QByteArray> read(const QString& path, QString* error);

// Replaces the file in one step with CR LF lines of capital hexadecimal digits.
[[nodiscard]] bool write(const QString& path, const QByteArray& eeprom, QString* error);

} // namespace EepromFile
