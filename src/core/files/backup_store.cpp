#include "core/files/backup_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/files/ee_format.h"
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
    // Two writes within one second keep both images.
    for (int n = 2; QFileInfo::exists(saved.path); ++n)
        saved.path = QStringLiteral("%1/%2-%3%4").arg(folder, stamp).arg(n).arg(suffix);

    if (!QDir().mkpath(folder)) {
        saved.error = tr("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return saved;
    }
    QString reason;
    if (!EeFormat::writeFile(saved.path, *text, &reason))
        saved.error = reason.isEmpty() ? tr("unknown error") : reason;
    return saved;
}
