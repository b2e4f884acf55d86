#include "link/device_path.h"

#include <QFileInfo>

#include "link/network_address.h"

namespace DevicePath {

QString real(const QString& name)
{
    // A line on a device server is its server, whichever scheme names it.
    if (NetworkAddress::isNetworkName(name)) {
        const auto address = NetworkAddress::parse(name);
        return address ? address->server().toLower() : name;
    }
#ifdef Q_OS_WIN
    return name;
#else
    // The serial port's own rule for names that are not paths.
    const bool path = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
                      name.startsWith(QLatin1String("../"));
    const QString location = path ? name : QStringLiteral("/dev/") + name;
    const QString canonical = QFileInfo(location).canonicalFilePath();
    return canonical.isEmpty() ? name : canonical;
#endif
}

std::optional<Repeat> firstRepeat(const QStringList& names)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive; // COM3 is com3
#else
    constexpr Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    QStringList devices;
    for (const QString& name : names) {
        const QString device = real(name);
        for (qsizetype earlier = 0; earlier < devices.size(); ++earlier) {
            if (devices.at(earlier).compare(device, sensitivity) == 0)
                return Repeat{earlier, devices.size(), device};
        }
        devices.append(device);
    }
    return std::nullopt;
}

} // namespace DevicePath
