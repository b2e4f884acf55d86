/*
 * Fills a QCommandLineParser with the window's description and its help and version options. It
 * also spots a command line that only asks for that text by comparing raw strings, before any
 * application object exists.
 */
#include "app/command_line.h"

#include <QCoreApplication>

#include <cstring>

void CommandLine::describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine",
        "Reads, edits and writes the configuration of a QDM radio transceiver module on a\n"
        "serial port, and keeps it in \".ee\" parameter files. The window's settings are\n"
        "stored per user; qdm-cli does the same work from a shell."));
    parser.addHelpOption();
    parser.addVersionOption();
}

bool CommandLine::onlyAsksForText(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        // Not --help-all: the window system's own options, which it lists, come with the
        // window system.
        for (const char* option : {"-h", "--help", "-?", "-v", "--version"}) {
            // Only exact matches count, so "--version=x" or a bundled "-hv" goes on to the full
            // start-up.
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}
