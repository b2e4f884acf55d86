/*
 * Converts between the simulator's EEPROM bytes and an ".ee" file. Parsing and writing are left to
 * EeFormat, and each of its problem codes becomes a message in `error` that names the path.
 */
#include "eeprom_file.h"

#include "core/files/ee_format.h"

namespace EepromFile {

std::optional<QByteArray> read(const QString& path, QString* error)
{
    const EeFormat::Parsed parsed = EeFormat::readFile(path);
    switch (parsed.problem) {
    case EeFormat::Problem::None: {
        QByteArray eeprom;
        // The bytes are copied in the order parsed, with no check of their count here.
        for (const quint8 value : parsed.bytes)
            eeprom.append(static_cast<char>(value));
        return eeprom;
    }
    case EeFormat::Problem::OpenFailed:
    case EeFormat::Problem::ReadFailed:
        *error = QStringLiteral("cannot read %1: %2").arg(path, parsed.reason);
        break;
    case EeFormat::Problem::TooFewLines:
        *error = QStringLiteral("%1 has %2 lines, not 256").arg(path).arg(parsed.line - 1);
        break;
    case EeFormat::Problem::NotHexadecimal:
    case EeFormat::Problem::AboveFF:
    case EeFormat::Problem::LineTooLong:
        *error = QStringLiteral("%1 line %2 is not a hexadecimal byte").arg(path).arg(parsed.line);
        break;
    }
    return std::nullopt;
}

bool write(const QString& path, const QByteArray& eeprom, QString* error)
{
    QByteArray text;
    // Each byte becomes two hex digits plus CR LF, four characters, so this one reservation covers
    // the whole text.
    text.reserve(eeprom.size() * 4);
    for (const char byte : eeprom)
        text += EeFormat::hexText(static_cast<quint8>(byte)) + "\r\n";
    if (EeFormat::writeFile(path, text, error))
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, *error);
    return false;
}

} // namespace EepromFile
