#include "cli/read_command.h"

#include <QCommandLineParser>

#include "cli/console.h"
#include "cli/image_file.h"
#include "cli/port_options.h"
#include "cli/radio_session.h"
#include "core/image/parameter_image.h"
#include "core/files/ee_format.h"
#include "core/protocol/read_messages.h"
#include "core/settings/app_settings.h"

QString ReadCommand::summary() const
{
    return tr("Read the radio's image into an \".ee\" file.");
}

QString ReadCommand::synopsis() const
{
    return tr("--port P [--baud RATE] [--mark-parity] [-o FILE.ee]");
}

QString ReadCommand::description() const
{
    return tr("Reads the radio's 256-byte EEPROM image as the window's Read Radio does: enters\n"
              "configuration mode, reads the four blocks and leaves it. The image goes to\n"
              "FILE.ee, which appears whole or not at all (a named pipe or a device is\n"
              "written into as it is), or without -o to standard output.");
}

void ReadCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      tr("Write the image to FILE.ee (replacing it) instead of standard output."),
                      QStringLiteral("FILE.ee")});
}

ExitCode ReadCommand::run(const Context& context)
{
    Console& console = context.console;
    if (!context.parser.positionalArguments().isEmpty())
        return usageError(console, tr("unexpected argument \"%1\".")
                                       .arg(context.parser.positionalArguments().constFirst()));
    QString error;
    const auto target = PortOptions::read(context.parser, context.settings.namedPorts(), &error);
    if (!target)
        return usageError(console, error.isEmpty() ? tr("--port is required.") : error);
    const bool toFile = context.parser.isSet(QStringLiteral("output"));
    const QString output = context.parser.value(QStringLiteral("output"));
    if (toFile && output.isEmpty())
        return usageError(console, tr("-o needs a file name."));

    ParameterImage image;
    RadioSession session(*target, context.settings.namedPorts(), console);
    if (const ExitCode code = session.read(image); code != ExitCode::Success)
        return code;

    if (toFile) {
        if (!ImageFile::save(output, image, console))
            return ExitCode::Failure;
    } else if (!console.outBytes(EeFormat::serialise(image).value_or(QByteArray())) ||
               !console.closeOutput()) {
        // The image is not safe yet: no success is claimed.
        return ExitCode::Failure;
    }
    console.message(ReadMessages::succeeded());
    return ExitCode::Success;
}
