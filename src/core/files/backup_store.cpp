#include "core/files/backup_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "core/files/ee_format.h"
#include "core/files/private_files.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"

BackupStore::BackupStore() : m_root(defaultRoot()) {}

BackupStore::BackupStore(QString root) : m_root(std::move(root)) {}

QString BackupStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/QDM/backups");
}

BackupStore::Saved BackupStore::save(const ParameterImage& image, const QDateTime& when) const
{
    Saved saved;
    const auto text = EeFormat::serialise(image);
    const auto mac = image.bytes(ImageLayout::MacStart, ImageLayout::MacLength);
    if (!text || !mac) {
        saved.error = tr("the radio's image is incomplete");
        return saved;
    }

    const QString folder = m_root + QLatin1Char('/') + QString::fromLatin1(mac->toHex().toUpper());
    // Colons are not allowed in Windows file names; the stamp still sorts by time.
    const QString stamp =
        when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")) + QLatin1Char('Z');
    const QString suffix = QLatin1Char('.') + QLatin1String(EeFormat::Suffix);
    saved.path = folder + QLatin1Char('/') + stamp + suffix;

    if (!PrivateFiles::makeFolder(folder)) {
        saved.error = tr("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return saved;
    }
    saved.notice = keepPrivate({m_root, folder});

    // Two writes within one second keep both images: a name is taken by creating the file,
    // which fails when it exists, so no other thread or program can take the same one.
    QFile file;
    for (int n = 2;; ++n) {
        file.setFileName(saved.path);
        if (PrivateFiles::createNew(file))
            break;
        const QFileInfo taken(saved.path);
        if (!taken.exists() && !taken.isSymLink()) {
            saved.error = file.errorString();
            return saved;
        }
        saved.path = QStringLiteral("%1/%2-%3%4").arg(folder, stamp).arg(n).arg(suffix);
    }

    saved.error =
        file.write(*text) == text->size() && file.flush() ? syncToDisk(file) : file.errorString();
    if (!saved.ok())
        file.remove();
    return saved;
}

QString BackupStore::keepPrivate(const QStringList& folders)
{
    QStringList notices;
    for (const QString& folder : folders) {
        QString reason;
        const QString name = QDir::toNativeSeparators(folder);
        switch (PrivateFiles::makePrivate(folder, &reason)) {
        case PrivateFiles::Access::Private:
            break;
        case PrivateFiles::Access::MadePrivate:
            notices << tr("Other users of this computer could open the backup folder %1; it "
                          "is now yours alone, since every backup holds the radio's "
                          "encryption key.")
                           .arg(name);
            break;
        case PrivateFiles::Access::Open:
            notices << tr("Other users of this computer can open the backup folder %1, and "
                          "it could not be made yours alone (%2); the new backup itself is "
                          "readable by you alone.")
                           .arg(name, reason);
            break;
        }
    }
    return notices.join(QLatin1Char(' '));
}

QString BackupStore::syncToDisk(QFile& file)
{
    // The backup is what undoes the write that follows: it is on the disk before the radio
    // is touched, not only in the system's cache.
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#else
    Q_UNUSED(file);
#endif
    return {};
}
