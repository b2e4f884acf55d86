#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

class ParameterImage;
class QFile;

// Where the radio's configuration is kept before every write, so that a wrong write can be
// undone (Load File, then Write Radio). One folder per radio, named after its MAC address;
// one ".ee" file per write, named after the moment in UTC:
//
//     $XDG_DATA_HOME/QDM/backups/0050C21A0B07/2026-12-13T01-30-45Z.ee
//
// A file is written whole or removed, and an earlier one is never replaced: each write
// takes a name no one else has, also when radios that share a MAC address (a cloned image) are
// written at once, by threads or by two programs. Every file holds the radio's encryption
// key, so the folders and files are the user's alone (PrivateFiles).
class BackupStore
{
    Q_DECLARE_TR_FUNCTIONS(BackupStore)

public:
    // The folder under the user's data location: $XDG_DATA_HOME (~/.local/share when unset)
    // on Linux, the system's counterpart elsewhere.
    BackupStore();
    explicit BackupStore(QString root);

    [[nodiscard]] const QString& root() const { return m_root; }

    struct Saved
    {
        QString path;  // the file written, or the one that could not be
        QString error; // empty when the file is on disk
        // What the user should know about who can open the backups: a folder that others
        // could open and that is now private, or one that could not be made so.
        QString notice;

        [[nodiscard]] bool ok() const { return error.isEmpty(); }
    };

    // Saves a complete image, as Save to File writes it, stamped with `when`.
    [[nodiscard]] Saved save(const ParameterImage& image,
                             const QDateTime& when = QDateTime::currentDateTimeUtc()) const;

    [[nodiscard]] static QString defaultRoot();

private:
    // Makes each folder the user's alone; what the user should be told about it.
    [[nodiscard]] static QString keepPrivate(const QStringList& folders);
    // The system's reason when the file's contents cannot be put on the disk; empty when done.
    [[nodiscard]] static QString syncToDisk(QFile& file);

    QString m_root;
};
