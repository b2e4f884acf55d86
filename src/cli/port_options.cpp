#include "cli/port_options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>

#include "cli/console.h"
#include "cli/interrupt_watch.h"
#include "core/rules/rate_math.h"
#include "link/device_path.h"
#include "link/network_address.h"
#include "link/radio_probe.h"

QString PortOptions::rateList()
{
    return RateMath::standardRates().join(QStringLiteral(", "));
}

QList<QCommandLineOption> PortOptions::options()
{
    return {
        {QStringLiteral("port"),
         tr("The radio's port: a device (/dev/ttyUSB0), COM<n> as numbered in the window's "
            "port list and on past COM16 ([Ports] of the settings file included), or a serial "
            "device server's line: rfc2217://host:port or socket://host:port."),
         QStringLiteral("P")},
        // The PC's port speaks at one of the same ten rates the radio's interface offers.
        {QStringLiteral("baud"),
         tr("The PC port's baud rate: %1 (default %2).").arg(rateList()).arg(DefaultBaud),
         QStringLiteral("RATE"), QString::number(DefaultBaud)},
        {QStringLiteral("mark-parity"), tr("Mark parity on the PC port (default none).")},
        {QStringLiteral("trace"),
         tr("Print every exchange with the radio to standard error: time, command, line "
            "settings, bytes sent, bytes received, outcome.")},
    };
}

namespace {

const QRegularExpression& comName()
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return com;
}

} // namespace

std::optional<QString> PortOptions::refusedName(const QString& port)
{
    // The shell handed over bytes that are no text; a name with a stand-in character in it
    // would be tried as some other device.
    if (port.contains(QChar::ReplacementCharacter))
        return tr("--port %1: the name is not valid UTF-8.").arg(port);
    return std::nullopt;
}

QString PortOptions::devicePath(const QString& port)
{
#ifdef Q_OS_UNIX
    // The serial port would look a relative name up under /dev; a path given in a shell is a
    // path from the current folder. A device server's line is no path at all.
    if (QDir::isRelativePath(port) && !NetworkAddress::isNetworkName(port))
        return QDir::cleanPath(QDir::current().absoluteFilePath(port));
#endif
    return port;
}

std::optional<DevicePath::Repeat> PortOptions::firstSharedDevice(const QStringList& ports,
                                                                 const QMap<int, QString>& named)
{
    std::optional<PortDirectory> system; // looked up only when a COM<n> needs it
    QStringList devices;
    for (const QString& port : ports) {
        const auto match = comName().match(port);
        if (!match.hasMatch()) {
            devices.append(devicePath(port));
            continue;
        }
        if (!system)
            system = PortDirectory::discover(named, PortDirectory::Reach::EveryPort);
        // A number without a device stays a name of its own; opening it will say so.
        devices.append(system->device(match.captured(1).toInt()).value_or(port.toUpper()));
    }
    return DevicePath::firstRepeat(devices);
}

std::optional<QString> PortOptions::sameDeviceTwice(const QStringList& ports,
                                                    const QMap<int, QString>& named)
{
    const auto repeat = firstSharedDevice(ports, named);
    if (!repeat)
        return std::nullopt;
    return tr("--port %1 and --port %2 are the same device, %3.")
        .arg(ports.at(repeat->first), ports.at(repeat->second), repeat->device);
}

std::optional<QList<PortOptions::Target>> PortOptions::readAll(const QCommandLineParser& parser,
                                                               const QMap<int, QString>& named,
                                                               QString* error)
{
    const QStringList ports = parser.values(QStringLiteral("port"));
    if (ports.isEmpty())
        return QList<Target>{};
    if (const auto same = sameDeviceTwice(ports, named)) {
        *error = *same;
        return std::nullopt;
    }
    const auto line = lineOf(parser, error);
    if (!line)
        return std::nullopt;

    QList<Target> targets;
    for (const QString& port : ports) {
        const auto target = on(port, *line, error);
        if (!target)
            return std::nullopt;
        targets.append(*target);
    }
    return targets;
}

std::optional<PortOptions::Target> PortOptions::on(const QString& port, Target line, QString* error)
{
    // Blanks are kept: they may be part of the device's name.
    Target target = std::move(line);
    target.port = port;
    if (target.port.isEmpty()) {
        *error = tr("--port needs a device or COM<n>.");
        return std::nullopt;
    }
    if (const auto refused = refusedName(target.port)) {
        *error = *refused;
        return std::nullopt;
    }
    if (NetworkAddress::isNetworkName(target.port)) {
        QString why;
        if (!NetworkAddress::parse(target.port, &why)) {
            *error = tr("--port %1").arg(why);
            return std::nullopt;
        }
        return target;
    }
    if (const auto match = comName().match(target.port); match.hasMatch()) {
        bool ok = false;
        const int number = match.captured(1).toInt(&ok, 10);
        if (!ok || number < 1) {
            *error = tr("--port %1: ports are numbered from COM1.").arg(target.port);
            return std::nullopt;
        }
        target.comNumber = number;
    }
    return target;
}

std::optional<PortOptions::Target>
PortOptions::read(const QCommandLineParser& parser, const QMap<int, QString>& named, QString* error)
{
    const auto targets = readAll(parser, named, error);
    if (!targets || targets->isEmpty())
        return std::nullopt;
    if (targets->size() > 1) {
        *error = tr("--port names one radio; %1 were given.").arg(targets->size());
        return std::nullopt;
    }
    return targets->constFirst();
}

std::optional<PortOptions::Target> PortOptions::lineOf(const QCommandLineParser& parser,
                                                       QString* error)
{
    Target target;
    const QString baud = parser.value(QStringLiteral("baud")).trimmed();
    if (!RateMath::standardRates().contains(baud)) {
        *error = tr("--baud %1: the rate must be one of %2.").arg(baud, rateList());
        return std::nullopt;
    }
    target.settings.baudRate = baud.toInt();
    target.settings.parity =
        parser.isSet(QStringLiteral("mark-parity")) ? QLatin1Char('M') : QLatin1Char('N');
    target.settings.dataBits = 8;
    target.settings.stopBits = 1.0f;
    target.trace = parser.isSet(QStringLiteral("trace"));
    return target;
}

QCommandLineOption PortOptions::allOption()
{
    return {QStringLiteral("all"),
            tr("Every radio that scan finds at the PC's baud rate, instead of --port.")};
}

std::optional<QList<PortOptions::Target>> PortOptions::everyRadio(const QCommandLineParser& parser,
                                                                  const QMap<int, QString>& named,
                                                                  Console& console, QString* error,
                                                                  bool* interrupted)
{
    const auto line = lineOf(parser, error);
    if (!line)
        return std::nullopt;
    const QList<RadioProbe::Port> ports =
        searchedPorts(PortDirectory::discover(named, PortDirectory::Reach::EveryPort));
    RadioProbe probe;
    // Ctrl-C during the search: the radios being probed are let go, and no batch follows.
    const InterruptWatch watch([&probe] { probe.cancel(); });
    const RadioProbe::Outcome outcome =
        probe.run(ports, {line->settings.baudRate}, line->settings.parity == QLatin1Char('M'));
    if (watch.interrupted()) {
        *error = tr("Interrupted during the search; every radio probed was let go.");
        if (interrupted)
            *interrupted = true;
        return std::nullopt;
    }
    QList<Target> targets;
    for (const RadioProbe::Found& found : outcome.radios) {
        Target target = *line;
        target.port = found.port.device;
        targets.append(target);
    }
    // A port that could not be searched is worked on as if a radio had answered there: its
    // own enter command, at the rate the search would have tried, tells whether one is
    // there, and the report then says so. Left out, it would be skipped without a word.
    for (const RadioProbe::Port& port : outcome.unsearched) {
        console.message(RadioProbe::notSearched(port));
        Target target = *line;
        target.port = port.device;
        targets.append(target);
    }
    if (!outcome.radios.isEmpty())
        console.message(RadioProbe::searched(ports.size(), outcome.radios.size()));
    if (targets.isEmpty()) {
        QStringList names;
        for (const RadioProbe::Port& port : ports)
            names.append(port.name);
        *error = RadioProbe::nothingFound(names, {line->settings.baudRate});
        return std::nullopt;
    }
    return targets;
}

QList<RadioProbe::Port> PortOptions::searchedPorts(const PortDirectory& system)
{
    QList<RadioProbe::Port> ports;
    for (const PortDirectory::Entry& entry : system.entries())
        ports.append({entry.number, entry.device,
                      QStringLiteral("COM%1 (%2)").arg(entry.number).arg(entry.device)});
    return ports;
}

PortOptions::Route PortOptions::resolve(const Target& target, const QMap<int, QString>& named)
{
    return resolve(target, PortDirectory::discover(named, PortDirectory::Reach::EveryPort));
}

PortOptions::Route PortOptions::resolve(const Target& target, const PortDirectory& system)
{
    if (target.comNumber)
        return {system, *target.comNumber};

    // A device named by its path is opened as given. Under the number the window lists it
    // with, if it does, so that messages name the port as the window would.
    const QString device = devicePath(target.port);
    const QString wanted = DevicePath::real(device);
    for (const PortDirectory::Entry& entry : system.entries()) {
        if (entry.device == device || DevicePath::real(entry.device) == wanted)
            return {PortDirectory::single(entry.number, device), entry.number};
    }
    // Otherwise under a number no other port has.
    int number = 1;
    for (const PortDirectory::Entry& entry : system.entries()) {
        if (entry.number == number)
            ++number;
    }
    return {PortDirectory::single(number, device), number};
}
