#include "cli/write_command.h"

#include <QCommandLineParser>

#include "cli/console.h"
#include "cli/image_file.h"
#include "cli/multipoint_option.h"
#include "cli/port_options.h"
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
    return tr("--port P [--baud RATE] [--mark-parity] [--multipoint yes|no] [--dry-run] "
              "[--no-backup] FILE.ee");
}

QString WriteCommand::description() const
{
    return tr("Does what the window's Load File followed by Write Radio does. The radio's own\n"
              "image is read first (in configuration mode) and the file's parameters are laid\n"
              "over it by the window's encoding rules: the radio keeps its MAC address, its\n"
              "firmware version and every byte the window does not show. With ZN mode on in\n"
              "the file, the file's node number is written, and it is the last MAC byte. The\n"
              "RF delivery bits follow the role, ZN mode and --multipoint. The image is then\n"
              "written, read back and compared, and configuration mode is left on every path.\n"
              "\n"
              "The interface time-out is the file's own byte. (The window, on loading a file,\n"
              "sets its time-out field to the minimum for the file's rate.) A file value\n"
              "outside its field's range, that time-out among them, is refused with the\n"
              "window's message before the port is opened.\n"
              "\n"
              "Exit status 3 when the radio reads back differently from what was written.\n"
              "\n") +
           WriteOptions::description();
}

void WriteCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addOption(MultipointOption::option());
    parser.addOptions(WriteOptions::options());
    parser.addPositionalArgument(QStringLiteral("FILE.ee"), tr("The parameter file to write."));
}

ExitCode WriteCommand::run(const Context& context)
{
    Console& console = context.console;
    const QStringList files = context.parser.positionalArguments();
    QString error;
    const auto target = PortOptions::read(context.parser, context.settings.namedPorts(), &error);
    if (!target)
        return usageError(console, error.isEmpty() ? tr("--port is required.") : error);
    if (files.size() != 1)
        return usageError(console, tr("write takes one FILE.ee."));
    const StoredSettings stored = context.settings.load();
    const auto multipoint = MultipointOption::read(context.parser, stored.multiBuild, &error);
    if (!multipoint)
        return usageError(console, error);

    // The whole file is read and decoded before the port is opened.
    const auto file = ImageFile::load(files.constFirst(), console);
    if (!file)
        return ExitCode::Failure;
    auto decoded = ImageDecoder::decode(*file, stored.xtal);
    if (!decoded || !decoded->roleValid) {
        console.message(ImageDecoder::invalidValuesMessage());
        return ExitCode::Failure;
    }
    FormValues values = decoded->form;
    values.multiBuild = *multipoint;
    // A file value outside its field's range (a time-out below the minimum for the file's
    // rate among them) is refused before the port is opened.
    if (const auto violation = FormRangeCheck::firstViolation(
            values, RateMath::minimumTimeoutFor(stored.xtal, values.rateText))) {
        console.message(violation->message);
        return ExitCode::Failure;
    }

    RadioSession session(*target, context.settings.namedPorts(), console);
    session.setWriteOptions(WriteOptions::read(context.parser), stored.xtal);
    return session.update([&](ParameterImage& image) -> std::optional<RadioSession::Refusal> {
        const quint8 radioNode = image.value(ImageLayout::NodeNumber);
        if (const auto problem = ImageEncoder::encode(values, image))
            return RadioSession::Refusal{ExitCode::Failure, problem->message()};
        // Worth a word on a production line: a file from another radio renumbers this one.
        if (image.value(ImageLayout::NodeNumber) != radioNode)
            console.message(tr("Node number %1 from the file (ZN mode on) replaces the last "
                               "byte of the radio's MAC address, %2.")
                                .arg(values.nodeNumber, ImageText::hexByte(radioNode)));
        return std::nullopt;
    });
}
