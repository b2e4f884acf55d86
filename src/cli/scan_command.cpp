/*
 * Implements the scan subcommand: run() checks the --baud rates and resolves each --port against a
 * PortDirectory discovered once, or without --port takes every searched port of that directory. A
 * RadioProbe goes over the ports and rates, shows progress on the console, and can be cancelled by
 * an InterruptWatch. Each radio found is decoded with the stored crystal value, and four catalogue
 * parameters are printed for it, as one text line or as one object of a JSON array. The exit
 * status is then chosen in order: interruption first, then any port left unsearched, then no radio
 * found, each reported on the console.
 */
#include "cli/scan_command.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/console.h"
#include "cli/interrupt_watch.h"
#include "cli/port_options.h"
#include "core/image/image_decoder.h"
#include "core/image/parameter_catalogue.h"
#include "core/rules/rate_math.h"
#include "core/settings/app_settings.h"
#include "link/radio_probe.h"

namespace {

// What a scan tells of each radio, by the names and in the words of show.
const QList<const char*>& reported()
{
    static const QList<const char*> names{"mac_address", "firmware_version", "role", "rf_channel"};
    return names;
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
              "Ports are searched in parallel. Without --port every serial port the system\n"
              "knows and every port of [Ports] is searched, COM17 and beyond included;\n"
              "without --baud the ten rates, 57600 first.\n"
              "Prints one line per radio: port, PC rate, MAC address, firmware, role, RF\n"
              "channel; with --json an array of objects; standard error says how many ports\n"
              "were searched. Exit status 0 when a radio answered, 1 when none did or a port\n"
              "could not be searched, 130 after Ctrl-C, SIGTERM or SIGHUP (the radios being\n"
              "probed are let go first).\n"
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
    // Each rate is trimmed and must be one of the standard rates as text. Repeats are kept once,
    // in the order given: "--baud 9600 --baud 57600 --baud 9600" gives [9600, 57600].
    for (const QString& text : parser.values(QStringLiteral("baud"))) {
        if (!RateMath::standardRates().contains(text.trimmed()))
            return usageError(
                console,
                tr("--baud %1: the rate must be one of %2.").arg(text, PortOptions::rateList()));
        if (!rates.contains(text.trimmed().toInt()))
            rates.append(text.trimmed().toInt());
    }
    // With no --baud, RadioProbe's own rate order is used.
    if (rates.isEmpty())
        rates = RadioProbe::rateOrder();

    const QMap<int, QString> named = context.settings.namedPorts();
    QList<RadioProbe::Port> ports;
    // The directory is discovered once with EveryPort reach and used both to resolve each --port
    // and, without --port, as the list to search.
    const PortDirectory system = PortDirectory::discover(named, PortDirectory::Reach::EveryPort);
    for (const QString& given : parser.values(QStringLiteral("port"))) {
        QString error;
        const auto target = PortOptions::on(given.trimmed(), {}, &error);
        // A --port that cannot be parsed is a usage error and ends the scan before any port is
        // probed.
        if (!target)
            return usageError(console, error);
        const PortOptions::Route route = PortOptions::resolve(*target, system);
        const std::optional<QString> device = route.directory.device(route.number);
        // A port that parses but names no known device is told and skipped; the scan goes on with
        // the remaining ports.
        if (!device) {
            console.message(tr("%1: no device is known as %1.").arg(target->port));
            continue;
        }
        ports.append({route.number, *device, target->port});
    }
    if (!parser.isSet(QStringLiteral("port")))
        ports = PortOptions::searchedPorts(system);

    RadioProbe probe;
    // The probe itself is the connection's context, so the progress lambda is disconnected when
    // the probe goes out of scope.
    QObject::connect(&probe, &RadioProbe::probing, &probe,
                     [&console](const RadioProbe::Port& port, int rate) {
                         console.progress(tr("Trying %1 at %2 bit/s...").arg(port.name).arg(rate));
                     });
    // Ctrl-C: no further probe; a radio being probed is let go out of configuration mode.
    const InterruptWatch watch([&probe] { probe.cancel(); });
    const RadioProbe::Outcome outcome =
        probe.run(ports, rates, parser.isSet(QStringLiteral("mark-parity")));

    // The stored crystal value is passed to the decoder along with each image.
    const int xtal = context.settings.load().xtal;
    QJsonArray array;
    for (const RadioProbe::Found& found : outcome.radios) {
        // A probe reads all 256 entries.
        const std::optional<DecodedImage> radio = ImageDecoder::decode(found.image, xtal);
        QStringList texts;
        QJsonObject object{{QStringLiteral("port"), found.port.name},
                           {QStringLiteral("device"), found.port.device},
                           {QStringLiteral("baud"), found.rate}};
        for (const char* name : reported()) {
            const ParameterCatalogue::Row& row = ParameterCatalogue::at(QLatin1String(name));
            texts.append(radio ? row.text(*radio) : QString());
            object.insert(QLatin1String(name), radio ? row.json(*radio) : QJsonValue());
        }
        if (parser.isSet(QStringLiteral("json"))) {
            array.append(object);
        } else {
            // A failed write to standard output ends the scan with Failure at once: the remaining
            // radios and the closing messages are not printed.
            if (!console.out(tr("%1  %2 bit/s  MAC %3  firmware %4  %5  RF channel %6\n")
                                 .arg(found.port.name)
                                 .arg(found.rate)
                                 .arg(texts.at(0), texts.at(1), texts.at(2), texts.at(3))))
                return ExitCode::Failure;
        }
    }
    // The whole array is printed once after the loop, and it is an empty array when no radio
    // answered.
    if (parser.isSet(QStringLiteral("json")) &&
        !console.out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented))))
        return ExitCode::Failure;

    // Interruption is checked after the output, so radios found before Ctrl-C are still printed,
    // and the unsearched and nothing-found messages are skipped.
    if (watch.interrupted()) {
        console.message(tr("Interrupted; every radio probed was let go."));
        return ExitCode::Interrupted;
    }
    for (const RadioProbe::Port& port : outcome.unsearched)
        console.message(RadioProbe::notSearched(port));
    // The count of ports searched is told only when a radio answered; with none, the nothing-found
    // message below says it instead.
    if (!outcome.radios.isEmpty())
        console.message(RadioProbe::searched(ports.size(), outcome.radios.size()));
    // A port left unsearched may hide a radio: the scan is not the whole answer.
    if (!outcome.unsearched.isEmpty())
        return ExitCode::Failure;
    // The message lists every port in the probe list, named as given or as discovered, together
    // with the rates tried.
    if (outcome.radios.isEmpty()) {
        QStringList names;
        for (const RadioProbe::Port& port : ports)
            names.append(port.name);
        console.message(RadioProbe::nothingFound(names, rates));
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}
