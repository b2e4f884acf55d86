#include "link/device_path.h"

#include <QFileInfo>
#include <QHash>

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
    // Each name looked up once, each device remembered by its first position: a list of
    // thousands (a production manifest) takes no longer than reading it.
    QHash<QString, qsizetype> seen;
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QString device = real(names.at(index));
#ifdef Q_OS_WIN
        const QString key = device.toLower(); // COM3 is com3
#else
        const QString& key = device;
#endif
        if (const auto earlier = seen.constFind(key); earlier != seen.cend())
            return Repeat{*earlier, index, device};
        seen.insert(key, index);
    }
    return std::nullopt;
}

} // namespace DevicePath
