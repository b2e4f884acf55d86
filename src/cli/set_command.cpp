/*
 * Implements the set subcommand: run() parses the NAME=VALUE arguments with the stored crystal
 * value before any port is opened. With --all or more than one --port, it refuses names that
 * identify one radio, then checks the ports and the multipoint option. Each radio is then handled
 * by a BatchRun through RadioSession::update, whose edit decodes the image just read and applies
 * the changes. The edit then puts the whole form back through the range check and encodes it into
 * the image. A Refusal from the edit stops the write with Usage or Failure, and the report gets
 * the session's block counts.
 */
#include "cli/set_command.h"

#include <QCommandLineParser>

#include "cli/batch_run.h"
#include "cli/console.h"
#include "cli/multipoint_option.h"
#include "cli/parameter_changes.h"
#include "cli/port_options.h"
#include "cli/radio_identity.h"
#include "cli/radio_session.h"
#include "cli/write_options.h"
#include "core/image/image_decoder.h"
#include "core/image/image_encoder.h"
#include "core/image/parameter_catalogue.h"
#include "core/rules/form_range_check.h"
#include "core/rules/rate_math.h"
#include "core/settings/app_settings.h"

namespace {

// "  rf_channel  16..47", lined up, for every parameter set takes.
QString settableList()
{
    // Each settable row gives two spaces, the name padded to 22 characters, a space and its range;
    // rows not settable are left out.
    QString list;
    for (const ParameterCatalogue::Row& row : ParameterCatalogue::rows()) {
        if (row.settable)
            list += QStringLiteral("  %1 %2\n")
                        .arg(QString::fromLatin1(row.name).leftJustified(22), row.range());
    }
    return list;
}

} // namespace

QString SetCommand::summary() const
{
    return tr("Change parameters on the radio.");
}

QString SetCommand::synopsis() const
{
    return tr("(--port P... | --all) [--baud RATE] [--mark-parity] [--multipoint yes|no] "
              "[--dry-run] [--no-backup] [--json] NAME=VALUE...");
}

QString SetCommand::description() const
{
    return tr("Reads the radio, changes the named parameters and writes the image back as the\n"
              "window's Write Radio does, read-back check included. Every value is checked\n"
              "against the window's range for its field before the port is opened; a value\n"
              "outside it is refused with the window's message and exit status 2.\n"
              "\n"
              "NAME is one of these (qdm-cli params tells more):\n"
              "%1"
              "interface_baud_rate sets the divisor as the window does, and raises the\n"
              "interface time-out to the rate's minimum if it is below; node_number is\n"
              "written only with ZN mode on, and, as it tells one radio from another, set on\n"
              "one radio at a time.\n"
              "\n"
              "Checks that depend on the radio (a time-out below the minimum for the radio's\n"
              "rate, node_number while ZN mode stays off, a value the radio holds outside its\n"
              "field's range) are made once it has been read: the radio is left unchanged and\n"
              "the exit status is 2. Parameters not named keep the radio's values, the\n"
              "interface time-out included.\n"
              "\n")
               .arg(settableList()) +
           WriteOptions::description() + QStringLiteral("\n\n") + BatchRun::description();
}

void SetCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addOption(MultipointOption::option());
    parser.addOptions(WriteOptions::options());
    parser.addOptions(BatchRun::options());
    parser.addPositionalArgument(QStringLiteral("NAME=VALUE"), tr("A parameter and its new value."),
                                 QStringLiteral("NAME=VALUE..."));
}

ExitCode SetCommand::run(const Context& context)
{
    Console& console = context.console;
    const QCommandLineParser& parser = context.parser;
    const StoredSettings stored = context.settings.load();
    QString error;

    // Everything the command line can tell is checked before the port is opened.
    const auto changes = ParameterChanges::parse(parser.positionalArguments(), stored.xtal, &error);
    if (!changes)
        return usageError(console, error);
    // A value that identifies one radio, given alike to several, would make duplicates.
    if (parser.isSet(QStringLiteral("all")) || parser.values(QStringLiteral("port")).size() > 1) {
        for (const QString& assignment : parser.positionalArguments()) {
            // The name is the text before the first '=', trimmed: "rf_channel = 20" gives
            // "rf_channel".
            const QString name = assignment.section(QLatin1Char('='), 0, 0).trimmed();
            if (RadioIdentity::identifiesRadio(name))
                return usageError(console, tr("%1 identifies one radio; set it on one radio at "
                                              "a time, not on several at once.")
                                               .arg(name));
        }
    }
    // Without --all at least one port must be read. When readAll fails or gives none without an
    // error text, the generic "--port is required." is shown.
    if (!parser.isSet(QStringLiteral("all"))) {
        const auto ports = PortOptions::readAll(parser, context.settings.namedPorts(), &error);
        if (!ports || ports->isEmpty())
            return usageError(console, error.isEmpty() ? tr("--port is required.") : error);
    }
    // The stored multiBuild value is passed along with the parser, and a bad --multipoint value is
    // a usage error.
    const auto multipoint = MultipointOption::read(parser, stored.multiBuild, &error);
    if (!multipoint)
        return usageError(console, error);
    ExitCode refused = ExitCode::Usage;
    const auto radios = this->radios(context, &refused);
    if (!radios)
        return refused;
    // --json also counts as several, so one radio with --json still gets its report line, and that
    // value becomes reportEach.
    const bool several = radios->several || parser.isSet(QStringLiteral("json"));

    const WriteOptions options = WriteOptions::read(parser);
    BatchRun batch(radios->targets, context.settings.namedPorts(), console);
    return batch.runReported(
        [&](RadioSession& session, Console& console, RadioReport& report) {
            // Set before update(), which follows these options for dry run and backup and uses
            // xtal for the rates of the change list.
            session.setWriteOptions(options, stored.xtal);
            const ExitCode code =
                session.update([&](ParameterImage& image) -> std::optional<RadioSession::Refusal> {
                    auto decoded = ImageDecoder::decode(image, stored.xtal);
                    // An image that cannot be decoded is refused, and so is one with an invalid
                    // role unless the changes set the role.
                    if (!decoded || (!decoded->roleValid && !changes->changesRole()))
                        return RadioSession::Refusal{ExitCode::Failure,
                                                     ImageDecoder::invalidValuesMessage()};
                    QStringList notes;
                    // A change that cannot apply to this radio is a Usage refusal, and its notes
                    // are then dropped; they are printed only when every change applied.
                    if (const auto refused = changes->applyTo(*decoded, stored.xtal, &notes))
                        return RadioSession::Refusal{ExitCode::Usage, *refused};
                    for (const QString& note : notes)
                        console.message(note);

                    // The multipoint value chosen on the command line replaces the decoded one on
                    // every radio.
                    FormValues values = decoded->form;
                    values.multiBuild = *multipoint;
                    // The radio's own values go back through the same ranges as the changed
                    // ones.
                    if (const auto violation = FormRangeCheck::firstViolation(
                            values, RateMath::minimumTimeoutFor(stored.xtal, values.rateText)))
                        return RadioSession::Refusal{ExitCode::Usage, violation->message};
                    // encode writes the values into the image in place; a problem there is a
                    // Failure refusal, not a usage error.
                    if (const auto problem = ImageEncoder::encode(values, image))
                        return RadioSession::Refusal{ExitCode::Failure, problem->message()};
                    // No refusal: update() goes on to write the edited image.
                    return std::nullopt;
                });
            // The counts are copied whatever code update() returned, so a failed or interrupted
            // write still reports how far it got.
            report.blocksWritten = session.blocksWritten();
            report.blockUnconfirmed = session.blockUnconfirmed();
            return code;
        },
        several, parser.isSet(QStringLiteral("json")));
}
