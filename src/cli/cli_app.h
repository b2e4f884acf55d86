#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <vector>

#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/subcommand.h"

// qdm-cli: finds the command, parses its part of the command line, answers --help and
// --version, and runs it.
class CliApp
{
    Q_DECLARE_TR_FUNCTIONS(CliApp)

public:
    // The name of the window's settings store, whose [Ports], Xtal and Multi_Build count.
    explicit CliApp(QString settingsName);

    // `arguments` as QCoreApplication::arguments() gives them, the program first.
    [[nodiscard]] ExitCode run(const QStringList& arguments);

private:
    [[nodiscard]] ExitCode dispatch(const QStringList& arguments);
    [[nodiscard]] Subcommand* command(const QString& name) const;
    [[nodiscard]] QString toolHelp() const;
    [[nodiscard]] ExitCode runCommand(Subcommand& command, const QStringList& arguments);
    [[nodiscard]] ExitCode usageError(const QString& text);

    QString m_settingsName;
    Console m_console;
    std::vector<std::unique_ptr<Subcommand>> m_commands;
};
