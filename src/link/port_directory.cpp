#include "link/port_directory.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// Orders device paths so that trailing numbers compare as numbers: ttyUSB2 < ttyUSB10.
bool devicePathLess(const QString& a, const QString& b)
{
    const auto split = [](const QString& path) {
        qsizetype digits = path.size();
        while (digits > 0 && path.at(digits - 1).isDigit())
            --digits;
        const QString stem = path.left(digits);
        bool ok = false;
        const qulonglong number = path.mid(digits).toULongLong(&ok);
        return std::make_pair(stem, ok ? number : 0ULL);
    };
    const auto [stemA, numberA] = split(a);
    const auto [stemB, numberB] = split(b);
    if (stemA != stemB)
        return stemA < stemB;
    if (numberA != numberB)
        return numberA < numberB;
    return a < b;
}

std::optional<int> comNumber(const QString& name)
{
    if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const int number = name.mid(3).toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

PortDirectory::Naming PortDirectory::nativeNaming()
{
#ifdef Q_OS_WIN
    return Naming::ComNames;
#else
    return Naming::Discovered;
#endif
}

PortDirectory PortDirectory::build(const QList<KnownPort>& known, const QMap<int, QString>& named,
                                   Naming naming,
                                   const std::function<QString(const QString&)>& canonical)
{
    const auto canon = [&](const QString& path) {
        if (!canonical)
            return path;
        const QString resolved = canonical(path);
        return resolved.isEmpty() ? path : resolved;
    };
    const auto describe = [&](const QString& device) {
        const QString target = canon(device);
        for (const KnownPort& port : known) {
            if (port.device == device || canon(port.device) == target)
                return port.description;
        }
        return QString();
    };

    QMap<int, Entry> byNumber;
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (it.key() >= 1 && it.key() <= PortCount && !it.value().isEmpty())
            byNumber.insert(it.key(), Entry{it.key(), it.value(), describe(it.value())});
    }

    const auto alreadyNamed = [&](const QString& device) {
        const QString target = canon(device);
        return std::any_of(byNumber.cbegin(), byNumber.cend(), [&](const Entry& e) {
            return e.device == device || canon(e.device) == target;
        });
    };

    if (naming == Naming::ComNames) {
        for (const KnownPort& port : known) {
            const std::optional<int> number = comNumber(port.device);
            if (number && *number >= 1 && *number <= PortCount && !byNumber.contains(*number))
                byNumber.insert(*number, Entry{*number, port.device, port.description});
        }
    } else {
        QList<KnownPort> unnamed;
        for (const KnownPort& port : known) {
            if (!port.device.isEmpty() && !alreadyNamed(port.device))
                unnamed.append(port);
        }
        std::sort(unnamed.begin(), unnamed.end(), [](const KnownPort& a, const KnownPort& b) {
            return devicePathLess(a.device, b.device);
        });
        int next = 1;
        for (const KnownPort& port : unnamed) {
            while (next <= PortCount && byNumber.contains(next))
                ++next;
            if (next > PortCount)
                break;
            byNumber.insert(next, Entry{next, port.device, port.description});
        }
    }

    PortDirectory directory;
    directory.m_naming = naming;
    directory.m_entries = byNumber.values();
    return directory;
}

PortDirectory PortDirectory::discover(const QMap<int, QString>& named)
{
    QList<KnownPort> known;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        const QString device =
            nativeNaming() == Naming::ComNames ? info.portName() : info.systemLocation();
        known.append(KnownPort{device, info.description()});
    }
    return build(known, named, nativeNaming(),
                 [](const QString& path) { return QFileInfo(path).canonicalFilePath(); });
}

std::optional<QString> PortDirectory::device(int number) const
{
    for (const Entry& entry : m_entries) {
        if (entry.number == number)
            return entry.device;
    }
    // Windows knows its ports by these names even when the list above missed one.
    if (m_naming == Naming::ComNames && number >= 1 && number <= PortCount)
        return QStringLiteral("COM%1").arg(number);
    return std::nullopt;
}

QString PortDirectory::descriptiveName(const Entry& entry, Naming naming)
{
    const QString marker = QStringLiteral(" (COM%1)").arg(entry.number);
    // Windows device names are the COM names themselves; the marker alone says it.
    const QString where = naming == Naming::ComNames ? QString() : entry.device;
    if (entry.description.isEmpty())
        return (where.isEmpty() ? entry.device : where) + marker;
    if (where.isEmpty())
        return entry.description + marker;
    return entry.description + QStringLiteral(" - ") + where + marker;
}

QStringList PortDirectory::descriptiveNames() const
{
    QStringList names;
    for (const Entry& entry : m_entries)
        names.append(descriptiveName(entry, m_naming));
    return names;
}
