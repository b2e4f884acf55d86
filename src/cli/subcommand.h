#pragma once

#include <QString>
#include <QStringList>

#include "cli/exit_code.h"
#include "cli/port_options.h"

class AppSettings;
class Console;
class QCommandLineParser;

// One of qdm-cli's commands: its part of the command line, its help, and what it does.
class Subcommand
{
public:
    // What a command is given to run with.
    struct Context
    {
        const QCommandLineParser& parser;
        const QStringList& arguments; // the command's own arguments, in the order given
        Console& console;
        AppSettings& settings; // the window's settings store: [Ports], Xtal, Multi_Build
    };

    Subcommand() = default;
    virtual ~Subcommand() = default;
    Subcommand(const Subcommand&) = delete;
    Subcommand& operator=(const Subcommand&) = delete;

    [[nodiscard]] virtual QString name() const = 0;
    // One line for the tool's list of commands.
    [[nodiscard]] virtual QString summary() const = 0;
    // The command's arguments after its name: "--port P [-o FILE.ee]".
    [[nodiscard]] virtual QString synopsis() const = 0;
    // What the command does, for its --help.
    [[nodiscard]] virtual QString description() const = 0;

    // Adds the command's options and arguments to a parser that has --help already.
    virtual void configure(QCommandLineParser& parser) const = 0;
    // Runs the command on a parsed command line.
    [[nodiscard]] virtual ExitCode run(const Context& context) = 0;

protected:
    // Tells the user the command line was refused, and how to ask for help.
    [[nodiscard]] ExitCode usageError(Console& console, const QString& text) const;

    // The radios a command works on: every --port, or every radio found with --all
    // (several = true even when it finds one). Nothing when they cannot be had, `refused`
    // then holding the exit status (2 for the command line, 1 when --all found none, 130
    // when its search was interrupted), and
    // the console having said why.
    struct Radios
    {
        QList<PortOptions::Target> targets;
        bool several = false;
    };
    [[nodiscard]] std::optional<Radios> radios(const Context& context, ExitCode* refused) const;
};
