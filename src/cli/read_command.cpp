/*
 * Implements the read subcommand: run() checks the command line, gets the radios from the
 * inherited radios() helper and gives each to a BatchRun whose RadioSession reads the image. A
 * single radio without --json is handled in run() itself, and its image goes to FILE.ee or, as
 * serialised bytes, to standard output. Several radios, or --json, go to readSeveral(), which
 * saves each image into a folder under a name made from the radio's MAC address. A name set shared
 * by the radios' threads and guarded by a mutex gives each radio its own file name. Success is
 * told only after the image has been saved or standard output closed.
 */
#include "cli/read_command.h"

#include <QCommandLineParser>
#include <QDir>
#include <QMutex>
#include <QSet>

#include "cli/batch_run.h"
#include "cli/console.h"
#include "cli/image_file.h"
#include "cli/port_options.h"
#include "cli/radio_session.h"
#include "core/files/ee_format.h"
#include "core/image/parameter_image.h"
#include "core/protocol/read_messages.h"
#include "core/settings/app_settings.h"

QString ReadCommand::summary() const
{
    return tr("Read the radio's image into an \".ee\" file.");
}

QString ReadCommand::synopsis() const
{
    return tr("(--port P | --port P... -o DIR | --all -o DIR) [--baud RATE] [--mark-parity] "
              "[--json] [-o FILE.ee]");
}

QString ReadCommand::description() const
{
    return tr("Reads the radio's 256-byte EEPROM image as the window's Read Radio does: enters\n"
              "configuration mode, reads the four blocks and leaves it. The image goes to\n"
              "FILE.ee, which appears whole or not at all, or without -o to standard output.\n"
              "With several radios -o names a folder (made if need be), and each radio's image\n"
              "goes to DIR/MAC.ee, named by its MAC address: 001122330AFF.ee (a second radio\n"
              "with the same address in one run: 001122330AFF-2.ee).\n"
              "\n") +
           BatchRun::description();
}

void ReadCommand::configure(QCommandLineParser& parser) const
{
    parser.addOptions(PortOptions::options());
    parser.addOptions(BatchRun::options());
    // The one option means a file for a single radio and a folder for several radios or --json;
    // run() decides which it is.
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      tr("Write the image to FILE.ee (replacing it) instead of standard output; "
                         "with several radios (or --json), DIR gets one MAC.ee per radio."),
                      QStringLiteral("FILE.ee|DIR")});
}

ExitCode ReadCommand::run(const Context& context)
{
    Console& console = context.console;
    const QCommandLineParser& parser = context.parser;
    // read takes no positional arguments, and the usage error names the first stray one.
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            console,
            tr("unexpected argument \"%1\".").arg(parser.positionalArguments().constFirst()));
    // refused starts as Usage and is what run() returns when radios() yields nothing, unless that
    // call sets another code.
    ExitCode refused = ExitCode::Usage;
    const auto radios = this->radios(context, &refused);
    if (!radios)
        return refused;
    const bool toFile = parser.isSet(QStringLiteral("output"));
    const QString output = parser.value(QStringLiteral("output"));
    // "-o" with an empty value is refused here, so an empty name never reaches ImageFile::save or
    // the folder path.
    if (toFile && output.isEmpty())
        return usageError(console, tr("-o needs a file name."));
    const bool json = parser.isSet(QStringLiteral("json"));
    // With --json even one radio takes the folder path, so its image goes to a MAC-named file and
    // never to standard output.
    if (radios->several || json)
        return readSeveral(context, radios->targets, output, json);

    BatchRun batch(radios->targets, context.settings.namedPorts(), console);
    // reportEach and json are both false here, so a lone radio prints no report line, only the
    // success message.
    return batch.runReported(
        [&](RadioSession& session, Console& console, RadioReport&) {
            ParameterImage image;
            const ExitCode code = session.read(image);
            if (code != ExitCode::Success)
                return code;
            if (toFile) {
                if (!ImageFile::save(output, image, console))
                    return ExitCode::Failure;
            } else if (!console.outBytes(EeFormat::serialise(image).value_or(QByteArray())) ||
                       !console.closeOutput()) {
                // The image is not safe yet: no success is claimed.
                return ExitCode::Failure;
            }
            // This line is reached only after the file was saved or standard output was written
            // and closed.
            console.message(ReadMessages::succeeded());
            return ExitCode::Success;
        },
        /*reportEach=*/false, /*json=*/false);
}

ExitCode ReadCommand::readSeveral(const Context& context, const QList<PortOptions::Target>& targets,
                                  const QString& folder, bool json)
{
    Console& console = context.console;
    if (folder.isEmpty())
        return usageError(console, tr("with several radios, -o names the folder for their "
                                      "MAC.ee files."));
    // mkpath also succeeds when the folder already exists, so a second run reads into the same
    // folder.
    if (!QDir().mkpath(folder)) {
        console.message(tr("%1: the folder cannot be made.").arg(folder));
        return ExitCode::Failure;
    }

    // Radios are read on threads of their own; two that carry one MAC address (a MAC
    // written by hand, or images cloned from one radio) must not save over each other.
    QMutex namesLock;
    QSet<QString> namesTaken;
    // Numbering starts at 2 and goes on while the name is taken: the first radio with 001122330AFF
    // gets 001122330AFF.ee, the second 001122330AFF-2.ee, the third 001122330AFF-3.ee.
    auto fileNameFor = [&](const QString& mac) -> QString {
        const QMutexLocker lock(&namesLock);
        QString name = mac;
        for (int n = 2; namesTaken.contains(name); ++n)
            name = QStringLiteral("%1-%2").arg(mac).arg(n);
        namesTaken.insert(name);
        return name + QStringLiteral(".ee");
    };

    BatchRun batch(targets, context.settings.namedPorts(), console);
    return batch.runReported(
        [&](RadioSession& session, Console& console, RadioReport& report) {
            ParameterImage image;
            const ExitCode code = session.read(image);
            if (code != ExitCode::Success)
                return code;
            // Named after the radio, so that a rack read twice keeps each radio's file.
            const QString path = QDir(folder).filePath(
                fileNameFor(QString(session.mac()).remove(QLatin1Char(':'))));
            if (!ImageFile::save(path, image, console))
                return ExitCode::Failure;
            // The file is put in the report only after a successful save, so a radio that failed
            // has no file in its report.
            report.file = path;
            console.message(ReadMessages::succeeded());
            return ExitCode::Success;
        },
        /*reportEach=*/true, json);
}
