#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The real device behind a port's name. One radio may answer to several names: its adapter
// as /dev/ttyUSB0 and as /dev/serial/by-id/usb-FTDI_..., or the simulator's pseudo-terminal
// through the link the simulator made. The port lock belongs to the device, not to a name,
// so a name is resolved before its port is opened and locked.
namespace DevicePath {

// The device that opening `name` reaches: symbolic links followed, and a bare name taken
// under /dev as the serial port takes it ("ttyUSB0" is /dev/ttyUSB0). A name that leads
// nowhere is kept as given, so that opening it fails with the system's own reason. Windows
// names its ports itself: there the name is the device. A network port (rfc2217://host:port,
// socket://host:port) reaches its server, "host:port".
[[nodiscard]] QString real(const QString& name);

// Two names of a list that reach one device: their positions in the list and the device.
struct Repeat
{
    qsizetype first = 0;
    qsizetype second = 0;
    QString device;
};

// The first name that reaches the same device as an earlier one, or nothing when each
// name reaches a device of its own.
[[nodiscard]] std::optional<Repeat> firstRepeat(const QStringList& names);

} // namespace DevicePath
