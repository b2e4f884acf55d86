#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

class ParameterImage;

// Where the radio's configuration is kept before every write, so that a wrong write can be
// undone (Load File, then Write Radio). One folder per radio, named after its MAC address;
// one ".ee" file per write, named after the moment in UTC:
//
//     $XDG_DATA_HOME/QDM/backups/0050C21A0B07/2026-12-13T01-30-45Z.ee
//
// A file is written whole or not at all, and an earlier one is never replaced.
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

        [[nodiscard]] bool ok() const { return error.isEmpty(); }
    };

    // Saves a complete image, as Save to File writes it, stamped with `when`.
    [[nodiscard]] Saved save(const ParameterImage& image,
                             const QDateTime& when = QDateTime::currentDateTimeUtc()) const;

    [[nodiscard]] static QString defaultRoot();

private:
    QString m_root;
};
