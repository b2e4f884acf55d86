#pragma once

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QList>

class QCommandLineParser;

// --dry-run and --no-backup, the options of the commands that write to the radio (write,
// set): whether to write at all, and whether to keep the radio's image first.
class WriteOptions
{
    Q_DECLARE_TR_FUNCTIONS(WriteOptions)

public:
    bool dryRun = false; // re-read and tell what would change, write nothing
    bool backup = true;  // keep the radio's image in the backup folder before writing

    [[nodiscard]] static QList<QCommandLineOption> options();
    [[nodiscard]] static WriteOptions read(const QCommandLineParser& parser);
    // What --help says about the change list, the copy and the two options.
    [[nodiscard]] static QString description();
};
