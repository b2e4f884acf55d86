/*
 * Holds the seven subcommands in a fixed order, which is also the order of the command list in the
 * tool's help, and routes the command line to one of them. run() calls dispatch(), which answers
 * the top-level help and version itself or picks the named subcommand. runCommand() gives that
 * subcommand a fresh parser with its own -h/--help and parses its arguments. Unless help was asked
 * for, it then runs the subcommand with a newly made AppSettings. Closing standard output comes
 * last, and if it fails a success turns into a failure.
 */
#include "cli/cli_app.h"

#include <QCommandLineParser>

#include "cli/diff_command.h"
#include "cli/params_command.h"
#include "cli/read_command.h"
#include "cli/scan_command.h"
#include "cli/set_command.h"
#include "cli/show_command.h"
#include "cli/write_command.h"
#include "core/settings/app_settings.h"

CliApp::CliApp(QString settingsName) : m_settingsName(std::move(settingsName))
{
    m_commands.push_back(std::make_unique<ReadCommand>());
    m_commands.push_back(std::make_unique<ShowCommand>());
    m_commands.push_back(std::make_unique<WriteCommand>());
    m_commands.push_back(std::make_unique<SetCommand>());
    m_commands.push_back(std::make_unique<DiffCommand>());
    m_commands.push_back(std::make_unique<ScanCommand>());
    m_commands.push_back(std::make_unique<ParamsCommand>());
}

// This is a linear search by exact name; nullptr means none matched, which callers report as a
// usage error.
Subcommand* CliApp::command(const QString& name) const
{
    for (const auto& command : m_commands) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

QString CliApp::toolHelp() const
{
    QString help = tr("Usage: qdm-cli COMMAND [options]\n"
                      "\n"
                      "Reads, shows, writes and compares the configuration of a QDM radio on a\n"
                      "serial port, as the QDM Data Utility window does, for scripts and\n"
                      "production lines.\n"
                      "\n"
                      "Commands:\n");
    // leftJustified(6) pads names to six characters so the summaries line up, e.g. "diff" becomes
    // "diff  ". A longer name is not cut.
    for (const auto& command : m_commands)
        help +=
            QStringLiteral("  %1  %2\n").arg(command->name().leftJustified(6), command->summary());
    help += tr("\n"
               "'qdm-cli COMMAND --help' tells more about a command.\n"
               "\n"
               "The radio's port is a device or COM<n>, numbered as in the window's port list\n"
               "and on past COM16 for further ports, or a serial device server's line,\n"
               "rfc2217://host:port or socket://host:port;\n"
               "[Ports], Xtal and Multi_Build come from the window's settings file.\n"
               "read, show, write and set take --port more than once, or --all, and work on\n"
               "the radios at once, one report line each; write --manifest gives each radio\n"
               "values of its own.\n"
               "\n"
               "Exit status:\n"
               "  0  success\n"
               "  1  the radio, the port, a file or standard output failed (the reason on\n"
               "     standard error);\n"
               "     diff: the images differ\n"
               "  2  the command line was refused; nothing was written\n"
               "  3  the radio was written but reads back differently\n"
               "  130  interrupted (Ctrl-C or SIGTERM); each radio was let go out of\n"
               "       configuration mode\n"
               "With several radios (--port more than once, or --all) the worst of 1 and 3.\n");
    return help;
}

ExitCode CliApp::usageError(const QString& text)
{
    m_console.message(QStringLiteral("qdm-cli: %1").arg(text));
    m_console.message(tr("Try 'qdm-cli --help'."));
    return ExitCode::Usage;
}

ExitCode CliApp::run(const QStringList& arguments)
{
    const ExitCode code = dispatch(arguments);
    // Output counts as delivered only once standard output has been closed without error.
    if (!m_console.closeOutput() && code == ExitCode::Success)
        return ExitCode::Failure;
    return code;
}

ExitCode CliApp::dispatch(const QStringList& arguments)
{
    // The first element is the program; the command and its options follow.
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return usageError(tr("name a command: read, show, write, set, diff or scan."));
    const QString first = rest.constFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help")) {
        // "help COMMAND" is answered as "COMMAND --help". A bare "help", "--help" or "-h" gives
        // the tool's help, and anything after "--help" or "-h" is ignored.
        if (first == QLatin1String("help") && rest.size() > 1) {
            if (Subcommand* named = command(rest.at(1)))
                return runCommand(*named, {QStringLiteral("--help")});
            return usageError(tr("\"%1\" is not a command.").arg(rest.at(1)));
        }
        // The exit status depends only on whether the help text reached standard output.
        return m_console.out(toolHelp()) ? ExitCode::Success : ExitCode::Failure;
    }
    if (first == QLatin1String("--version")) {
        return m_console.out(QStringLiteral("qdm-cli %1\n").arg(QStringLiteral(QDM_VERSION)))
                   ? ExitCode::Success
                   : ExitCode::Failure;
    }
    Subcommand* chosen = command(first);
    if (!chosen)
        return usageError(tr("\"%1\" is not a command.").arg(first));
    return runCommand(*chosen, rest.mid(1));
}

ExitCode CliApp::runCommand(Subcommand& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(command.description());
    // Not addHelpOption(): its --help-all offers Qt's own options, which a tool without a
    // window does not have.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  tr("Show this help."));
    parser.addOption(help);
    command.configure(parser);

    // A program name goes in front because QCommandLineParser::parse() treats the first element as
    // the program and skips it.
    if (!parser.parse(QStringList{QStringLiteral("qdm-cli")} + arguments)) {
        m_console.message(QStringLiteral("qdm-cli %1: %2").arg(command.name(), parser.errorText()));
        m_console.message(tr("Try 'qdm-cli %1 --help'.").arg(command.name()));
        return ExitCode::Usage;
    }
    if (parser.isSet(help)) {
        // The parser's own first line names the program only; ours names the command too.
        QString text = parser.helpText();
        // This drops everything up to and including the first newline. With no newline, indexOf
        // gives -1 and mid(0) keeps the whole text.
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        return m_console.out(
                   tr("Usage: qdm-cli %1 %2\n\n").arg(command.name(), command.synopsis()) + text)
                   ? ExitCode::Success
                   : ExitCode::Failure;
    }

    // Settings are made only for a command that will actually run, not for help or a refused
    // command line.
    AppSettings settings(m_settingsName);
    return command.run({parser, arguments, m_console, settings});
}
