#include "cli/subcommand.h"

#include <QCoreApplication>

#include "cli/console.h"

ExitCode Subcommand::usageError(Console& console, const QString& text) const
{
    console.message(QStringLiteral("qdm-cli %1: %2").arg(name(), text));
    console.message(
        QCoreApplication::translate("Subcommand", "Try 'qdm-cli %1 --help'.").arg(name()));
    return ExitCode::Usage;
}
