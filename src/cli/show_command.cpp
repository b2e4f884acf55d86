#include "cli/show_command.h"

#include <QCommandLineParser>
#include <QJsonDocument>

#include "cli/console.h"
#include "cli/image_source.h"
#include "cli/parameter_table.h"
#include "core/image/image_decoder.h"
#include "core/settings/app_settings.h"

QString ShowCommand::summary() const
{
    return tr("Show every parameter of an \".ee\" file or of the radio.");
}

QString ShowCommand::synopsis() const
{
    return tr("(FILE.ee | --port P [--baud RATE] [--mark-parity]) [--json]");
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
              "gives exit status 1, as the window cannot show it.");
}

void ShowCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addOption({QStringLiteral("json"), tr("One JSON object instead of a table.")});
    parser.addPositionalArgument(QStringLiteral("FILE.ee"),
                                 tr("The parameter file to show, when not the radio."),
                                 QStringLiteral("[FILE.ee]"));
}

ExitCode ShowCommand::run(const Context& context)
{
    Console& console = context.console;
    const QStringList files = context.parser.positionalArguments();
    QString error;
    const auto target = PortOptions::read(context.parser, context.settings.namedPorts(), &error);
    if (!error.isEmpty())
        return usageError(console, error);
    if (files.size() > 1 || (target && !files.isEmpty()) || (!target && files.isEmpty()))
        return usageError(console, tr("show takes one FILE.ee or --port P."));

    const ImageSource source =
        target ? ImageSource::radio(*target) : ImageSource::file(files.constFirst());
    const auto image = source.load(context.settings.namedPorts(), console);
    if (!image)
        return ExitCode::Failure;
    const auto decoded = ImageDecoder::decode(*image, context.settings.load().xtal);
    if (!decoded)
        return ExitCode::Failure; // a file or a read always gives all 256 entries

    const bool shown =
        context.parser.isSet(QStringLiteral("json"))
            ? console.outBytes(QJsonDocument(ParameterTable::json(*decoded)).toJson())
            : console.out(ParameterTable::table(*decoded));
    if (!shown)
        return ExitCode::Failure;

    if (!decoded->roleValid) {
        console.message(ImageDecoder::invalidValuesMessage());
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}
