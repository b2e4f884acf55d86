/*
 * Implements the write command. run checks the command line, then loads, decodes and range-checks
 * the file before any port is opened. It takes each radio's values from the file or from its
 * manifest row and hands the work to BatchRun. For each radio, RadioSession::update passes the
 * lambda the image read from the radio, and encode lays the values over it. firstViolation and
 * encode wrap the range check and the encoder into what run and the session take: a message, and a
 * Refusal.
 */
#include "cli/write_command.h"

#include <QCommandLineParser>

#include "cli/batch_run.h"
#include "cli/console.h"
#include "cli/image_file.h"
#include "cli/manifest.h"
#include "cli/multipoint_option.h"
#include "cli/port_options.h"
#include "cli/radio_identity.h"
#include "cli/radio_session.h"
#include "cli/write_options.h"
#include "core/image/image_decoder.h"
#include "core/image/image_encoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/rules/form_range_check.h"
#include "core/rules/rate_math.h"
#include "core/settings/app_settings.h"

QString WriteCommand::summary() const
{
    return tr("Write an \".ee\" file's parameters to the radio.");
}

QString WriteCommand::synopsis() const
{
    return tr("(--port P... | --all | --manifest FILE.csv) [--baud RATE] [--mark-parity] "
              "[--multipoint yes|no] [--dry-run] [--no-backup] [--json] FILE.ee");
}

QString WriteCommand::description() const
{
    return tr("Does what the window's Load File followed by Write Radio does. The radio's own\n"
              "image is read first (in configuration mode) and the file's parameters are laid\n"
              "over it by the window's encoding rules: the radio keeps its MAC address, its\n"
              "firmware version and every byte the window does not show. With ZN mode on in\n"
              "the file, the file's node number is written, and it is the last MAC byte; with\n"
              "several radios each keeps its own node number, unless its manifest row names\n"
              "node_number. The RF delivery bits follow the role, ZN mode and --multipoint.\n"
              "The image is then written, read back and compared, and configuration mode is\n"
              "left on every path. The report gives the MAC address the radio holds after the\n"
              "write.\n"
              "\n"
              "The interface time-out is the file's own byte, as the window shows it. A file\n"
              "value outside its field's range (a time-out below the minimum for the file's\n"
              "rate among them) is refused with the window's message before the port is\n"
              "opened.\n"
              "\n"
              "Exit status 3 when the radio reads back differently from what was written.\n"
              "\n"
              "--manifest FILE.csv gives each radio of a batch its own values over the file:\n"
              "a header row \"port,system_id,node_number\" (any names set takes), then one\n"
              "row per radio, \"/dev/ttyUSB0,41,\" (an empty cell keeps the file's value;\n"
              "quote a key: \"18,52,86,120,154,188,222\"). Every row is checked before any\n"
              "port is opened; a bad one is refused with its row number, exit status 2.\n"
              "\n") +
           WriteOptions::description() + QStringLiteral("\n\n") + BatchRun::description();
}

void WriteCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addOption(MultipointOption::option());
    parser.addOptions(WriteOptions::options());
    parser.addOptions(BatchRun::options());
    parser.addOption({QStringLiteral("manifest"),
                      tr("The radios and each one's own values: a header row port,NAME,... "
                         "(names as set takes them), then one row per radio."),
                      QStringLiteral("FILE.csv")});
    parser.addPositionalArgument(QStringLiteral("FILE.ee"), tr("The parameter file to write."));
}

ExitCode WriteCommand::run(const Context& context)
{
    Console& console = context.console;
    const QCommandLineParser& parser = context.parser;
    const QStringList files = parser.positionalArguments();
    const QMap<int, QString> named = context.settings.namedPorts();
    const bool fromManifest = parser.isSet(QStringLiteral("manifest"));
    QString error;
    // The checks run in this order: conflicting radio sources, no source at all, the number of
    // files, the line options, then --multipoint. Each gives a usage error before any file is
    // read.
    if (fromManifest &&
        (parser.isSet(QStringLiteral("port")) || parser.isSet(QStringLiteral("all"))))
        return usageError(console, tr("--manifest names the radios; leave out --port and --all."));
    if (!fromManifest && !parser.isSet(QStringLiteral("port")) &&
        !parser.isSet(QStringLiteral("all")))
        return usageError(console, tr("--port is required."));
    if (files.size() != 1)
        return usageError(console, tr("write takes one FILE.ee."));
    // The line settings are parsed now because Manifest::load below is given them.
    const auto line = PortOptions::lineOf(parser, &error);
    if (!line)
        return usageError(console, error);
    const StoredSettings stored = context.settings.load();
    // The stored Multi_Build setting is passed along with the parsed option.
    const auto multipoint = MultipointOption::read(parser, stored.multiBuild, &error);
    if (!multipoint)
        return usageError(console, error);

    // The whole file is read and decoded before the port is opened.
    const auto file = ImageFile::load(files.constFirst(), console);
    if (!file)
        return ExitCode::Failure;
    auto decoded = ImageDecoder::decode(*file, stored.xtal);
    // A file that did not decode and a file with an invalid role both get the same message and
    // exit status 1; unlike show, nothing is printed first.
    if (!decoded || !decoded->roleValid) {
        console.message(ImageDecoder::invalidValuesMessage());
        return ExitCode::Failure;
    }
    // A file value outside its field's range (a time-out below the minimum for the file's
    // rate among them) is refused before the port is opened.
    if (const auto violation = firstViolation(decoded->form, stored.xtal)) {
        console.message(*violation);
        return ExitCode::Failure;
    }

    // Each radio's values: the file's, or the file's with its manifest row laid over.
    QList<PortOptions::Target> targets;
    QMap<QString, Manifest::Row> rows; // by port
    bool several = false;
    if (fromManifest) {
        const QString manifest = parser.value(QStringLiteral("manifest"));
        // A manifest that cannot be loaded is a command-line error, so it gives the usage status
        // rather than Failure.
        const auto loaded = Manifest::load(manifest, *decoded, *line, named, stored.xtal, &error);
        if (!loaded)
            return usageError(console, error);
        for (const Manifest::Row& row : *loaded) {
            // Each row is checked again because its values can differ from the file's; the message
            // is prefixed with the manifest path and the row number, as in "radios.csv row 3: …".
            // All rows are checked before BatchRun starts, so a bad last row stops every write.
            if (const auto violation = firstViolation(row.image.form, stored.xtal))
                return usageError(
                    console, tr("%1 row %2: %3").arg(manifest).arg(row.number).arg(*violation));
            targets.append(row.target);
            // Rows are keyed by port for the callback's lookup. QMap::insert replaces an existing
            // key, so a port listed twice gets two targets, both using its later row.
            rows.insert(row.target.port, row);
        }
        // A manifest is always reported as a batch, even with one row.
        several = true;
    } else {
        ExitCode refused = ExitCode::Usage;
        const auto radios = this->radios(context, &refused);
        if (!radios)
            return refused;
        targets = radios->targets;
        // --json also switches to batch-style reports for a single radio.
        several = radios->several || parser.isSet(QStringLiteral("json"));
    }

    // One file for several radios: none takes another's node number or MAC bytes from it.
    const bool shared = targets.size() > 1 || parser.isSet(QStringLiteral("all"));
    const WriteOptions options = WriteOptions::read(parser);
    BatchRun batch(targets, named, console);
    return batch.runReported(
        [&](RadioSession& session, Console& console, RadioReport& report) {
            // Each radio starts from its own copy, so one radio's row never changes what another
            // radio gets.
            FormValues values = decoded->form;
            QStringList ownNames;
            if (const auto row = rows.constFind(report.port); row != rows.cend()) {
                values = row->image.form;
                ownNames = row->names;
                for (const QString& note : row->notes)
                    console.message(note);
            }
            // --multipoint overrides both the file's value and any row's value.
            values.multiBuild = *multipoint;
            session.setWriteOptions(options, stored.xtal);
            // The values are copied again inside the update, because keepOwn changes them to suit
            // the image just read from that radio; ownNames, the row's names, are passed to
            // keepOwn.
            const ExitCode code = session.update([&](ParameterImage& image) {
                FormValues radioValues = values;
                if (shared)
                    RadioIdentity::keepOwn(radioValues, image, ownNames);
                return encode(radioValues, image, console);
            });
            // These counts are copied whatever update returned, so a failed write still shows its
            // block counts in the report.
            report.blocksWritten = session.blocksWritten();
            report.blockUnconfirmed = session.blockUnconfirmed();
            return code;
        },
        several, parser.isSet(QStringLiteral("json")));
}

std::optional<QString> WriteCommand::firstViolation(const FormValues& values, int xtal)
{
    // The minimum time-out comes from Xtal and the form's rate text; only the message of the first
    // violation is passed on.
    const auto violation =
        FormRangeCheck::firstViolation(values, RateMath::minimumTimeoutFor(xtal, values.rateText));
    if (!violation)
        return std::nullopt;
    return violation->message;
}

std::optional<RadioSession::Refusal> WriteCommand::encode(const FormValues& values,
                                                          ParameterImage& image, Console& console)
{
    // The radio's node number is read before encoding so that a change can be detected afterwards.
    const quint8 radioNode = image.value(ImageLayout::NodeNumber);
    // An encoder problem is returned as a Refusal with Failure and the encoder's message, and the
    // lambda gives the image no further changes.
    if (const auto problem = ImageEncoder::encode(values, image))
        return RadioSession::Refusal{ExitCode::Failure, problem->message()};
    // Worth a word on a production line: a file from another radio renumbers this one.
    if (image.value(ImageLayout::NodeNumber) != radioNode)
        console.message(tr("Node number %1 from the file (ZN mode on) replaces the last "
                           "byte of the radio's MAC address, %2.")
                            .arg(values.nodeNumber, ImageText::hexByte(radioNode)));
    return std::nullopt;
}
