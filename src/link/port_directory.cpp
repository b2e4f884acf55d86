/*
 * Builds the numbered list of serial ports the program offers, from the ports the system reports
 * and the numbers the user named for devices. build places named devices at their numbers first.
 * It then either files Windows ports under the number in their COM name, or hands the remaining
 * discovered devices the lowest free numbers in natural path order. refreshed keeps the numbers of
 * an existing list stable across a new scan: it marks vanished devices absent and appends
 * newcomers. device() and descriptiveName() turn entries back into device names and labels.
 */
#include "link/port_directory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// Orders device paths so that trailing numbers compare as numbers: ttyUSB2 < ttyUSB10.
bool devicePathLess(const QString& a, const QString& b)
{
    // split cuts off the trailing digits, so "/dev/ttyUSB10" gives the stem "/dev/ttyUSB" and 10,
    // which sorts after ttyUSB2. A path with no trailing digits, or a number too large for
    // toULongLong, gets 0.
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
    // Equal stems and numbers, as with "ttyS01" and "ttyS1", fall back to plain text order, which
    // keeps the ordering strict.
    return a < b;
}

std::optional<int> comNumber(const QString& name)
{
    if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    // "COM3" gives 3, while "COMX" or a bare "COM" gives nothing; the prefix is matched without
    // regard to case, so "com3" counts too.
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
                                   const std::function<QString(const QString&)>& canonical,
                                   Reach reach)
{
    PortDirectory directory;
    directory.m_naming = naming;
    directory.m_reach = reach;

    // canon falls back to the path itself when there is no resolver or it resolves to nothing, so
    // two names for one device, such as a link and its target, compare equal.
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
    // Named numbers are placed first, even for devices that were not found now; an empty name or a
    // number out of reach is skipped.
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (directory.inReach(it.key()) && !it.value().isEmpty())
            byNumber.insert(it.key(), Entry{it.key(), it.value(), describe(it.value())});
    }

    const auto alreadyNamed = [&](const QString& device) {
        const QString target = canon(device);
        return std::any_of(byNumber.cbegin(), byNumber.cend(), [&](const Entry& e) {
            return e.device == device || canon(e.device) == target;
        });
    };

    // A Windows port takes the number in its COM name unless the user already named another device
    // for that number.
    if (naming == Naming::ComNames) {
        for (const KnownPort& port : known) {
            const std::optional<int> number = comNumber(port.device);
            if (number && directory.inReach(*number) && !byNumber.contains(*number))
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
        // Example: with number 1 named, and ttyUSB0 and ttyUSB1 unnamed, the two get 2 and 3. The
        // first free number out of reach stops the loop, and the remaining devices get no number.
        int next = 1;
        for (const KnownPort& port : unnamed) {
            while (byNumber.contains(next))
                ++next;
            if (!directory.inReach(next))
                break;
            byNumber.insert(next, Entry{next, port.device, port.description});
        }
    }

    // QMap yields its values in key order, so the entries come out sorted by number.
    directory.m_entries = byNumber.values();
    return directory;
}

// Holds one entry at the given number with no description; m_naming keeps its default.
PortDirectory PortDirectory::single(int number, const QString& device)
{
    PortDirectory directory;
    directory.m_reach = Reach::EveryPort;
    directory.m_entries.append(Entry{number, device, {}});
    return directory;
}

PortDirectory
PortDirectory::refreshed(const QList<KnownPort>& known, const QMap<int, QString>& named,
                         const std::function<QString(const QString&)>& canonical) const
{
    // With COM names every number is fixed by the name itself, so a fresh build already is the
    // refreshed list.
    const PortDirectory now = build(known, named, m_naming, canonical, m_reach);
    if (m_naming == Naming::ComNames)
        return now;
    const auto canon = [&](const QString& path) {
        const QString resolved = canonical ? canonical(path) : QString();
        return resolved.isEmpty() ? path : resolved;
    };
    const auto find = [&](const QList<Entry>& entries, const QString& device) -> const Entry* {
        const QString target = canon(device);
        for (const Entry& entry : entries) {
            if (entry.device == device || canon(entry.device) == target)
                return &entry;
        }
        return nullptr;
    };

    // Old entries keep their numbers. An entry whose device is gone stays in the list marked
    // absent, and one that is still present takes the description the system gives now.
    PortDirectory result = *this;
    for (Entry& entry : result.m_entries) {
        const Entry* current = find(now.m_entries, entry.device);
        entry.absent = !current;
        if (current)
            entry.description = current->description;
    }
    const auto taken = [&](int number) {
        return std::any_of(result.m_entries.cbegin(), result.m_entries.cend(),
                           [number](const Entry& e) { return e.number == number; });
    };
    // Example: with entries at 1 and 2, a newcomer the user named for a free number 5 gets 5;
    // otherwise the search starts at 1 and takes 3. A number out of reach ends the loop and drops
    // this newcomer and every one after it.
    for (const Entry& newcomer : now.m_entries) {
        if (find(result.m_entries, newcomer.device))
            continue;
        // A port the user named keeps the number named for it when that number is free.
        int number = named.value(newcomer.number) == newcomer.device && !taken(newcomer.number)
                         ? newcomer.number
                         : 1;
        while (taken(number))
            ++number;
        if (!inReach(number))
            break;
        result.m_entries.append(Entry{number, newcomer.device, newcomer.description});
    }
    // Sorting by number puts the appended newcomers into the same order that build produces.
    std::sort(result.m_entries.begin(), result.m_entries.end(),
              [](const Entry& a, const Entry& b) { return a.number < b.number; });
    return result;
}

namespace {

QList<PortDirectory::KnownPort> systemPorts()
{
    QList<PortDirectory::KnownPort> known;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        // Windows ports are listed by COM name and those on other systems by device path such as
        // /dev/ttyUSB0, matching the naming that build applies.
        const QString device = PortDirectory::nativeNaming() == PortDirectory::Naming::ComNames
                                   ? info.portName()
                                   : info.systemLocation();
        known.append(PortDirectory::KnownPort{device, info.description()});
    }
    return known;
}

QString canonicalPath(const QString& path)
{
    // Resolves links to the real path; a path that does not exist gives an empty string, which
    // canon treats as unresolved.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

PortDirectory PortDirectory::rediscovered(const QMap<int, QString>& named) const
{
    return refreshed(systemPorts(), named, canonicalPath);
}

PortDirectory PortDirectory::discover(const QMap<int, QString>& named, Reach reach)
{
    return build(systemPorts(), named, nativeNaming(), canonicalPath, reach);
}

std::optional<QString> PortDirectory::device(int number) const
{
    for (const Entry& entry : m_entries) {
        if (entry.number == number)
            return entry.device;
    }
    // Windows knows its ports by these names even when the list above missed one.
    if (m_naming == Naming::ComNames && inReach(number))
        return QStringLiteral("COM%1").arg(number);
    return std::nullopt;
}

QString PortDirectory::descriptiveName(const Entry& entry, Naming naming)
{
    // Example: entry 3 with device /dev/ttyUSB0 and description "USB Serial", when absent, gives
    // "USB Serial - /dev/ttyUSB0 (COM3) (absent)"; with COM names the same entry reads "USB Serial
    // (COM3)".
    const QString marker =
        QStringLiteral(" (COM%1)").arg(entry.number) +
        (entry.absent ? QCoreApplication::translate("PortDirectory", " (absent)") : QString());
    // Windows device names are the COM names themselves; the marker alone says it.
    const QString where = naming == Naming::ComNames ? QString() : entry.device;
    // Without a description the device itself is shown, which on Windows is its COM name.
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
