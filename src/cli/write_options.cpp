/*
 * Defines the --dry-run and --no-backup options, turns a parsed command line into a WriteOptions
 * value, and supplies the help text for both.
 */
#include "cli/write_options.h"

#include <QCommandLineParser>

QList<QCommandLineOption> WriteOptions::options()
{
    return {{QStringLiteral("dry-run"),
             tr("Read the radio and print what would change; write nothing.")},
            {QStringLiteral("no-backup"),
             tr("Do not keep the radio's configuration in the backup folder first.")}};
}

WriteOptions WriteOptions::read(const QCommandLineParser& parser)
{
    WriteOptions options;
    options.dryRun = parser.isSet(QStringLiteral("dry-run"));
    // Backup is on unless --no-backup is given. The two flags are read independently, so both can
    // be set together.
    options.backup = !parser.isSet(QStringLiteral("no-backup"));
    return options;
}

QString WriteOptions::description()
{
    return tr("Before writing, every parameter that will change is printed on standard error\n"
              "as \"NAME: OLD \u2192 NEW\" (nothing when nothing changes), and the radio's image\n"
              "as read is saved in $XDG_DATA_HOME/QDM/backups/MAC/DATE-TIME.ee (the path is\n"
              "printed; it holds the radio's encryption key, so only you can read it); a write\n"
              "whose copy cannot be saved is not made. --no-backup skips the copy. With\n"
              "--dry-run the radio is read in configuration mode, the changes are printed,\n"
              "configuration mode is left and nothing is written (exit status 0).");
}
