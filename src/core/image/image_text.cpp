/*
 * Turns image bytes into the texts the form and command-line tool show. Bytes become two
 * upper-case hexadecimal digits, either spaced with a trailing blank or joined by colons, and the
 * firmware is read as Latin-1.
 */
#include "core/image/image_text.h"

#include <QStringList>

namespace ImageText {

QString hexByte(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString firmwareText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QString macText(const QByteArray& bytes)
{
    QString text;
    // The cast to quint8 stops bytes above 127 from being formatted as negative numbers.
    for (const char byte : bytes)
        text += hexByte(static_cast<quint8>(byte)) + QLatin1Char(' ');
    return text;
}

QString macAddress(const QByteArray& bytes)
{
    QStringList parts;
    for (const char byte : bytes)
        parts.append(hexByte(static_cast<quint8>(byte)));
    return parts.join(QLatin1Char(':'));
}

} // namespace ImageText
