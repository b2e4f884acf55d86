#include "cli/scan_command.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/console.h"
#include "cli/interrupt_watch.h"
#include "cli/port_options.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/rules/rate_math.h"
#include "core/settings/app_settings.h"
#include "link/radio_probe.h"

namespace {

QString roleText(quint8 role)
{
    switch (role) {
    case 1:
        return QStringLiteral("Server");
    case 2:
        return QStringLiteral("Client");
    default:
        return QStringLiteral("none");
    }
}

struct Facts
{
    QString mac;
    QString firmware;
    QString role;
    int channel = 0;
};

Facts factsOf(const ParameterImage& image)
{
    const QByteArray bytes = image.bytes(0, ParameterImage::Size).value_or(QByteArray());
    Facts facts;
    facts.mac =
        ImageText::macText(bytes.mid(ImageLayout::MacStart, ImageLayout::MacLength)).trimmed();
    facts.firmware =
        ImageText::firmwareText(bytes.mid(ImageLayout::FirmwareStart, ImageLayout::FirmwareLength))
            .trimmed();
    facts.role = roleText(quint8(bytes.at(ImageLayout::Role)));
    facts.channel = quint8(bytes.at(ImageLayout::RfChannel));
    return facts;
}

} // namespace

QString ScanCommand::summary() const
{
    return tr("Look for radios on the ports at every rate.");
}

QString ScanCommand::synopsis() const
{
    return tr("[--port P]... [--baud RATE]... [--mark-parity] [--json]");
}

QString ScanCommand::description() const
{
    return tr("Sends the enter command on each port at each rate, waiting only as long as the\n"
              "bytes need on the wire, and reads the image of every radio that answers before\n"
              "letting it go again; an unanswered enter command is followed by the leave\n"
              "command at the same rate, for a radio slower to answer. When something answers\n"
              "too late, the port is searched again at each rate with the whole 3 s time-out.\n"
              "Ports are searched in parallel. Without --port every port the system knows is\n"
              "searched; without --baud the ten rates, 57600 first.\n"
              "Prints one line per radio: port, PC rate, MAC address, firmware, role, RF\n"
              "channel; with --json an array of objects. Exit status 0 when a radio answered,\n"
              "1 when none did, 130 after Ctrl-C, SIGTERM or SIGHUP (the radios being probed\n"
              "are let go first).\n"
              "\n"
              "A radio in data mode may pass the probes sent at other rates on over the air\n"
              "as noise.");
}

void ScanCommand::configure(QCommandLineParser& parser) const
{
    parser.addOption({QStringLiteral("port"),
                      tr("A port to search: a device or COM<n>; may be given more than once."),
                      QStringLiteral("P")});
    parser.addOption(
        {QStringLiteral("baud"),
         tr("A rate to try (%1); may be given more than once.").arg(PortOptions::rateList()),
         QStringLiteral("RATE")});
    parser.addOption({QStringLiteral("mark-parity"), tr("Mark parity on the PC port.")});
    parser.addOption({QStringLiteral("json"), tr("A JSON array instead of lines.")});
}

ExitCode ScanCommand::run(const Context& context)
{
    Console& console = context.console;
    const QCommandLineParser& parser = context.parser;
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            console,
            tr("unexpected argument \"%1\".").arg(parser.positionalArguments().constFirst()));

    QList<int> rates;
    for (const QString& text : parser.values(QStringLiteral("baud"))) {
        if (!RateMath::standardRates().contains(text.trimmed()))
            return usageError(
                console,
                tr("--baud %1: the rate must be one of %2.").arg(text, PortOptions::rateList()));
        if (!rates.contains(text.trimmed().toInt()))
            rates.append(text.trimmed().toInt());
    }
    if (rates.isEmpty())
        rates = RadioProbe::rateOrder();

    const QMap<int, QString> named = context.settings.namedPorts();
    QList<RadioProbe::Port> ports;
    for (const QString& given : parser.values(QStringLiteral("port"))) {
        PortOptions::Target target;
        target.port = given.trimmed();
        if (target.port.isEmpty())
            return usageError(console, tr("--port needs a device or COM<n>."));
        if (const auto refused = PortOptions::refusedName(target.port))
            return usageError(console, *refused);
        if (target.port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int number = target.port.mid(3).toInt(&ok, 10);
            if (ok && (number < 1 || number > PortDirectory::PortCount))
                return usageError(console, tr("--port %1: the port list runs from COM1 to COM%2.")
                                               .arg(target.port)
                                               .arg(PortDirectory::PortCount));
            if (ok)
                target.comNumber = number;
        }
        const PortOptions::Route route = PortOptions::resolve(target, named);
        const std::optional<QString> device = route.directory.device(route.number);
        if (!device) {
            console.message(tr("%1: no device is known as %1.").arg(target.port));
            continue;
        }
        ports.append({route.number, *device, target.port});
    }
    if (!parser.isSet(QStringLiteral("port"))) {
        const PortDirectory system = PortDirectory::discover(named);
        for (const PortDirectory::Entry& entry : system.entries())
            ports.append({entry.number, entry.device,
                          QStringLiteral("COM%1 (%2)").arg(entry.number).arg(entry.device)});
    }

    RadioProbe probe;
    QObject::connect(&probe, &RadioProbe::probing, &probe,
                     [&console](const RadioProbe::Port& port, int rate) {
                         console.progress(tr("Trying %1 at %2 bit/s...").arg(port.name).arg(rate));
                     });
    // Ctrl-C: no further probe; a radio being probed is let go out of configuration mode.
    const InterruptWatch watch([&probe] { probe.cancel(); });
    const RadioProbe::Outcome outcome =
        probe.run(ports, rates, parser.isSet(QStringLiteral("mark-parity")));

    QJsonArray array;
    for (const RadioProbe::Found& found : outcome.radios) {
        const Facts facts = factsOf(found.image);
        if (parser.isSet(QStringLiteral("json"))) {
            array.append(QJsonObject{{QStringLiteral("port"), found.port.name},
                                     {QStringLiteral("device"), found.port.device},
                                     {QStringLiteral("baud"), found.rate},
                                     {QStringLiteral("mac"), facts.mac},
                                     {QStringLiteral("firmware"), facts.firmware},
                                     {QStringLiteral("role"), facts.role},
                                     {QStringLiteral("rf_channel"), facts.channel}});
        } else {
            if (!console.out(tr("%1  %2 bit/s  MAC %3  firmware %4  %5  RF channel %6\n")
                                 .arg(found.port.name)
                                 .arg(found.rate)
                                 .arg(facts.mac, facts.firmware, facts.role)
                                 .arg(facts.channel)))
                return ExitCode::Failure;
        }
    }
    if (parser.isSet(QStringLiteral("json")) &&
        !console.out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented))))
        return ExitCode::Failure;

    if (watch.interrupted()) {
        console.message(tr("Interrupted; every radio probed was let go."));
        return ExitCode::Interrupted;
    }
    if (outcome.radios.isEmpty()) {
        QStringList names;
        for (const RadioProbe::Port& port : ports)
            names.append(port.name);
        console.message(RadioProbe::nothingFound(names, rates));
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}
