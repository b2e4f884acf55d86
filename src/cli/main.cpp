// qdm-cli: the QDM Data Utility's radio and file work from a shell, for scripts and
// production lines. No window: it links the core and the link, never the widgets.

#include <QCoreApplication>

#include "cli/cli_app.h"
#include "cli/console.h"

#ifdef Q_OS_UNIX
#include <csignal>
#endif

int main(int argc, char* argv[])
{
    Console::guardStandardStreams();
#ifdef Q_OS_UNIX
    // A reader that went away (`| head`) is an output failure, told and counted like a full
    // disk; the signal would end the program with radios half-written in configuration mode.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qdm-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QDM_VERSION));

    CliApp cli(QStringLiteral(QDM_WINDOW_SETTINGS_NAME));
    return static_cast<int>(cli.run(QCoreApplication::arguments()));
}
