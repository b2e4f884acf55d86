/*
 * Implements diff, which compares two images parameter by parameter; one side may be a radio read
 * through --port. run() checks the arguments and loads the file side first, then the second side.
 * It decodes both with the settings' Xtal and prints one "NAME: A -> B" line for each entry that
 * ParameterTable::differences() returns. portComesFirst() scans the raw arguments to decide
 * whether the radio is side A or side B.
 */
#include "cli/diff_command.h"

#include <QCommandLineParser>

#include "cli/console.h"
#include "cli/image_source.h"
#include "cli/parameter_table.h"
#include "cli/port_options.h"
#include "core/image/image_decoder.h"
#include "core/settings/app_settings.h"

namespace {

// Whether --port comes before the file on the command line, making the radio side A.
bool portComesFirst(const QStringList& arguments)
{
    // valueNext skips the value after --baud, so in "--baud 9600 --port P f.ee" the 9600 is not
    // taken for the file.
    bool valueNext = false;
    for (const QString& argument : arguments) {
        if (valueNext) {
            valueNext = false;
            continue;
        }
        // After "--" everything is positional, so the file comes before any --port.
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--port") || argument.startsWith(QLatin1String("--port=")))
            return true;
        if (argument == QLatin1String("--baud")) {
            valueNext = true;
            continue;
        }
        // The first non-option argument, or a lone "-", is the file, so the file came first. For
        // example, "a.ee --port P" returns false here at "a.ee", while other options are passed
        // over.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            return false;
    }
    // With no --port found, the radio is side B.
    return false;
}

} // namespace

QString DiffCommand::summary() const
{
    return tr("Show the parameters that differ between two images.");
}

QString DiffCommand::synopsis() const
{
    return tr("A.ee B.ee | --port P FILE.ee | FILE.ee --port P");
}

QString DiffCommand::description() const
{
    return tr("Compares the parameters that show shows, one line for each that differs:\n"
              "  NAME: A -> B\n"
              "Either side may be the radio, read with --port P; it is side A when --port\n"
              "comes before the file, else side B. Bytes the window does not show are not\n"
              "compared.\n"
              "\n"
              "Exit status 0 when the parameters are equal, 1 when they differ (or when a file\n"
              "or the radio could not be read; the reason is then on standard error).");
}

void DiffCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addPositionalArgument(QStringLiteral("A"), tr("The first image: a \".ee\" file."));
    parser.addPositionalArgument(QStringLiteral("B"), tr("The second image: a \".ee\" file."));
}

ExitCode DiffCommand::run(const Context& context)
{
    Console& console = context.console;
    const QStringList files = context.parser.positionalArguments();
    QString error;
    const auto target = PortOptions::read(context.parser, context.settings.namedPorts(), &error);
    if (!error.isEmpty())
        return usageError(console, error);
    // --port needs exactly one file, and two files are needed without it; e.g. "--port P a.ee
    // b.ee" is refused.
    if (files.size() != (target ? 1 : 2))
        return usageError(console, tr("diff takes two files, or one file and --port P."));

    // The first source is always a file, so that a bad file costs no conversation with the
    // radio.
    const QMap<int, QString> ports = context.settings.namedPorts();
    const ImageSource first = ImageSource::file(files.at(0));
    const ImageSource second =
        target ? ImageSource::radio(*target) : ImageSource::file(files.at(1));
    const auto firstImage = first.load(ports, console);
    if (!firstImage)
        return ExitCode::Failure;
    ExitCode failed = ExitCode::Failure;
    // `failed` starts at Failure and is the code returned when the second side cannot be loaded.
    // load() is given its address so that it can set that code.
    const auto secondImage = second.load(ports, console, &failed);
    if (!secondImage)
        return failed;

    const int xtal = context.settings.load().xtal;
    const auto decodedFirst = ImageDecoder::decode(*firstImage, xtal);
    const auto decodedSecond = ImageDecoder::decode(*secondImage, xtal);
    if (!decodedFirst || !decodedSecond)
        return ExitCode::Failure; // a file or a read always gives all 256 entries
    // The radio was always loaded second, so when --port came first the sides are swapped back and
    // the file becomes B.
    const bool radioIsA = target && portComesFirst(context.arguments);
    const DecodedImage& a = radioIsA ? *decodedSecond : *decodedFirst;
    const DecodedImage& b = radioIsA ? *decodedFirst : *decodedSecond;

    const QList<ParameterTable::Difference> differences = ParameterTable::differences(a, b);
    QString out;
    for (const ParameterTable::Difference& d : differences)
        out += QStringLiteral("%1: %2 -> %3\n").arg(d.name, d.a, d.b);
    if (!console.out(out))
        return ExitCode::Failure;
    // Any difference gives Differ rather than Success, so a script can test for equality by the
    // exit status alone.
    return differences.isEmpty() ? ExitCode::Success : Differ;
}
