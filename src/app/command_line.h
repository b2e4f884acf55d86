#pragma once

#include <QCommandLineParser>

// The utility's command line: --help and --version, besides the options Qt's own
// QApplication takes (-style, -platform, ...). The window itself reads nothing from it.
namespace CommandLine {

// The parser with the utility's description and options.
void describe(QCommandLineParser& parser);

// True when the command line only asks for the help or the version: those answers need no
// display, so they are given before any window system is contacted.
[[nodiscard]] bool onlyAsksForText(int argc, char* argv[]);

} // namespace CommandLine
