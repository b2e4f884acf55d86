#include "eeprom_file.h"

#include <QFile>
#include <QSaveFile>

namespace EepromFile {

std::optional<QByteArray> read(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() != 256) {
        *error = QStringLiteral("%1 has %2 lines, not 256").arg(path).arg(lines.size());
        return std::nullopt;
    }
    QByteArray eeprom;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray text = lines.at(i).trimmed();
        bool ok = false;
        const uint value = text.toUInt(&ok, 16);
        if (text.size() != 2 || !ok) {
            *error =
                QStringLiteral("%1 line %2 is not two hexadecimal digits").arg(path).arg(i + 1);
            return std::nullopt;
        }
        eeprom.append(char(value));
    }
    return eeprom;
}

bool write(const QString& path, const QByteArray& eeprom, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray text;
    for (char byte : eeprom)
        text += QByteArray::number(quint8(byte), 16).rightJustified(2, '0').toUpper() + "\r\n";
    file.write(text);
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace EepromFile
