/*
 * Joins the fields with commas; stop bits print shortest, so 1.0 gives "1" and 1.5 gives "1.5".
 */
#include "core/protocol/port_settings.h"

#include <QLocale>

QString PortSettings::settingsText() const
{
    return QString::number(baudRate) + QLatin1Char(',') + parity + QLatin1Char(',') +
           QString::number(dataBits) + QLatin1Char(',') +
           QString::number(double(stopBits), 'g', QLocale::FloatingPointShortest);
}
