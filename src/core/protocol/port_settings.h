#pragma once

#include <QChar>
#include <QString>

// The line settings of the program's serial port, as the PC settings panel chooses them.
// The port opens with exactly these, described by settingsText() ("57600,N,8,1").
struct PortSettings
{
    int baudRate = 57600;
    float stopBits = 1.0f;
    int dataBits = 8;
    QChar parity = QLatin1Char('N'); // 'N' none, 'M' mark
    int portNumber = 1;              // 1-based: 1 is "COM1"

    // "<baud>,<parity>,<data bits>,<stop bits>", the stop bits as their shortest decimal text.
    [[nodiscard]] QString settingsText() const;

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};
