/*
 * Helpers shared by the commands: usageError reports a refused command line in the tool's format
 * and gives ExitCode::Usage, and radios turns --port or --all into the list of radios a command
 * works on, together with whether it counts as a batch.
 */
#include "cli/subcommand.h"

#include <QCoreApplication>

#include <QCommandLineParser>

#include "cli/console.h"
#include "core/settings/app_settings.h"

ExitCode Subcommand::usageError(Console& console, const QString& text) const
{
    // Two lines, for example "qdm-cli show: <text>" and then "Try 'qdm-cli show --help'.".
    console.message(QStringLiteral("qdm-cli %1: %2").arg(name(), text));
    console.message(
        QCoreApplication::translate("Subcommand", "Try 'qdm-cli %1 --help'.").arg(name()));
    return ExitCode::Usage;
}

std::optional<Subcommand::Radios> Subcommand::radios(const Context& context,
                                                     ExitCode* refused) const
{
    const QCommandLineParser& parser = context.parser;
    const QMap<int, QString> named = context.settings.namedPorts();
    // Looks in the names the parser found rather than calling isSet, so commands that never added
    // --all are asked nothing about it.
    const bool all = parser.optionNames().contains(QStringLiteral("all"));
    QString error;
    if (all && parser.isSet(QStringLiteral("port"))) {
        *refused = usageError(
            context.console,
            QCoreApplication::translate("Subcommand", "give --port or --all, not both."));
        return std::nullopt;
    }
    if (all) {
        bool interrupted = false;
        auto targets =
            PortOptions::everyRadio(parser, named, context.console, &error, &interrupted);
        if (!targets) {
            context.console.message(error);
            *refused = interrupted ? ExitCode::Interrupted : ExitCode::Failure;
            return std::nullopt;
        }
        return Radios{*targets, true};
    }
    // When there is no --all, an empty list with no error means no --port was given; an error from
    // readAll takes precedence over the generic text.
    auto targets = PortOptions::readAll(parser, named, &error);
    if (!targets || targets->isEmpty()) {
        *refused = usageError(context.console,
                              error.isEmpty()
                                  ? QCoreApplication::translate("Subcommand", "--port is required.")
                                  : error);
        return std::nullopt;
    }
    // Two or more ports count as several; a single --port is reported like a lone radio.
    return Radios{*targets, targets->size() > 1};
}
