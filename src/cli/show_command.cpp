/*
 * Implements the show command. run first checks that exactly one of a file or a radio selection is
 * given, then decodes every image with the Xtal value from the stored settings. A file goes
 * straight to show. Radios go through BatchRun: its first callback reads and decodes each radio
 * into the report, and its second prints that report, through show when one radio was chosen and
 * through showOne when several were. The exit status combines the result of printing with the
 * reports' own status.
 */
#include "cli/show_command.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/batch_run.h"
#include "cli/console.h"
#include "cli/image_file.h"
#include "cli/parameter_table.h"
#include "cli/radio_session.h"
#include "core/image/image_decoder.h"
#include "core/settings/app_settings.h"

QString ShowCommand::summary() const
{
    return tr("Show every parameter of an \".ee\" file or of the radio.");
}

QString ShowCommand::synopsis() const
{
    return tr("(FILE.ee | (--port P... | --all) [--baud RATE] [--mark-parity]) [--json]");
}

QString ShowCommand::description() const
{
    return tr("Shows the parameters the window shows, decoded by the same rules, one per line\n"
              "as NAME VALUE or with --json as one JSON object with the same names as keys.\n"
              "FILE.ee may be - for standard input; with --port the radio is read first.\n"
              "\n"
              "interface_baud_rate is the window's list entry for the divisor: one of the ten\n"
              "rates, or the rate itself when none lies within 3 %. interface_timeout is the\n"
              "image's own byte. The rates follow Xtal of the window's settings.\n"
              "\n"
              "An image whose role byte is not 0, 1 or 2 is shown with role \"invalid (N)\" and\n"
              "gives exit status 1, as the window cannot show it.\n"
              "\n"
              "With several radios (--port more than once, or --all), each radio's report line\n"
              "(port, MAC address, result, seconds) is followed by its table, indented; with\n"
              "--json each radio is one line: the report's object with \"parameters\".\n"
              "\n") +
           BatchRun::description();
}

void ShowCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addOption(PortOptions::allOption());
    parser.addOption({QStringLiteral("json"), tr("One JSON object instead of a table.")});
    parser.addPositionalArgument(QStringLiteral("FILE.ee"),
                                 tr("The parameter file to show, when not the radio."),
                                 QStringLiteral("[FILE.ee]"));
}

ExitCode ShowCommand::run(const Context& context)
{
    Console& console = context.console;
    const QCommandLineParser& parser = context.parser;
    const QStringList files = parser.positionalArguments();
    const bool onRadio =
        parser.isSet(QStringLiteral("port")) || parser.isSet(QStringLiteral("all"));
    // Three cases are refused here: two or more files, a file together with --port or --all, and
    // neither a file nor a radio; for example "show a.ee --port X" has one file and onRadio set,
    // so it is a usage error.
    if (files.size() > 1 || (onRadio && !files.isEmpty()) || (!onRadio && files.isEmpty()))
        return usageError(console, tr("show takes one FILE.ee or --port P."));
    const bool json = parser.isSet(QStringLiteral("json"));
    // Xtal is loaded once, before any radio is read, so every radio in a batch is decoded with the
    // same rates.
    const int xtal = context.settings.load().xtal;

    if (!onRadio) {
        const auto image = ImageFile::load(files.constFirst(), console);
        if (!image)
            return ExitCode::Failure;
        return show(console, ImageDecoder::decode(*image, xtal), json);
    }

    // radios() sets `refused` on each path that gives nothing, so the Usage default is never
    // returned as it stands.
    ExitCode refused = ExitCode::Usage;
    const auto radios = this->radios(context, &refused);
    if (!radios)
        return refused;
    BatchRun batch(radios->targets, context.settings.namedPorts(), console);
    // `single` holds the printing status of a lone radio, and `printed` holds whether every
    // radio's output of a batch went out.
    ExitCode single = ExitCode::Success;
    bool printed = true;
    const QList<RadioReport> reports = batch.run(
        [&](RadioSession& session, Console&, RadioReport& report) {
            ParameterImage image;
            const ExitCode code = session.read(image);
            if (code != ExitCode::Success)
                return code;
            report.shown = ImageDecoder::decode(image, xtal);
            if (!report.shown) // a read always gives all 256 entries
                return ExitCode::Failure;
            return report.shown->roleValid ? ExitCode::Success : ExitCode::Failure;
        },
        [&](const RadioReport& report) {
            // For a lone radio whose read failed, report.shown is empty, nothing is printed and
            // `single` stays Success; the failure then comes from the reports.
            if (!radios->several) {
                if (report.shown)
                    single = show(console, report.shown, json);
                return;
            }
            // showOne is called before `printed` is tested, so every radio is still printed after
            // an earlier output failure; with the operands swapped, && would skip it.
            printed = showOne(console, report, json) && printed;
        });
    if (!radios->several)
        return std::max(single, RadioReport::exitCode(reports));
    return batch.exitCode(reports, printed);
}

ExitCode ShowCommand::show(Console& console, const std::optional<DecodedImage>& decoded, bool json)
{
    if (!decoded)
        return ExitCode::Failure; // a file or a read always gives all 256 entries
    // Without QJsonDocument::Compact, toJson gives indented JSON; the table text is used
    // otherwise.
    const bool shown =
        json ? console.outBytes(QJsonDocument(ParameterTable::json(*decoded)).toJson())
             : console.out(ParameterTable::table(*decoded));
    if (!shown)
        return ExitCode::Failure;
    // The table or JSON is printed even for an invalid role, so the values appear before the
    // message and the Failure status.
    if (!decoded->roleValid) {
        console.message(ImageDecoder::invalidValuesMessage());
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}

bool ShowCommand::showOne(Console& console, const RadioReport& report, bool json)
{
    if (json) {
        // One compact object per radio, ended by a newline, keeps the batch output at one JSON
        // line per radio; "parameters" is added only when the image decoded.
        QJsonObject object = report.json();
        if (report.shown)
            object.insert(QStringLiteral("parameters"), ParameterTable::json(*report.shown));
        return console.outBytes(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    }
    // Splitting with SkipEmptyParts drops the table's final newline, so no empty indented row is
    // printed before the blank separator line.
    QString text = report.line() + QLatin1Char('\n');
    if (report.shown) {
        // The radio's table under its report line, indented, a blank line after it.
        for (const QString& row :
             ParameterTable::table(*report.shown).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("  ") + row + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return console.out(text);
}
