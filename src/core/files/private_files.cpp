/*
 * Gives folders and files owner-only permissions on Unix, at creation through Qt's permission
 * arguments and afterwards through stat and chmod; elsewhere Qt's defaults apply and makePrivate
 * always answers Private.
 */
#include "core/files/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#endif

namespace PrivateFiles {

namespace {

#ifdef Q_OS_UNIX
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions OwnerFolder = OwnerOnly | QFile::ExeOwner;
#endif

bool makeOne(const QString& path)
{
#ifdef Q_OS_UNIX
    return QDir().mkdir(path, OwnerFolder);
#else
    return QDir().mkdir(path);
#endif
}

} // namespace

bool makeFolder(const QString& path)
{
    QStringList missing;
    // Collects each missing folder from the path upward, stopping at one that exists or at a
    // dangling symbolic link.
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath());
         !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink();
         folder = QFileInfo(folder).path())
        missing.prepend(folder);
    for (const QString& folder : std::as_const(missing)) {
        // A failed mkdir is fine when the folder exists anyway, made meanwhile by another thread
        // or process.
        if (!makeOne(folder) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(path).isDir();
}

Access makePrivate(const QString& path, QString* reason)
{
#ifdef Q_OS_UNIX
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    // Under the mutex, a path stat cannot read, or one with no group or other bits, counts as
    // private, so only the first of concurrent callers can find it open.
    if (::stat(name.constData(), &status) != 0 || (status.st_mode & 077) == 0)
        return Access::Private;
    // 07700 keeps the owner and special bits and clears the rest: mode 0755 becomes 0700.
    if (::chmod(name.constData(), status.st_mode & 07700) == 0)
        return Access::MadePrivate;
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    return Access::Open;
#else
    Q_UNUSED(path);
    Q_UNUSED(reason);
    return Access::Private;
#endif
}

bool createNew(QFile& file)
{
#ifdef Q_OS_UNIX
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
#else
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#endif
}

} // namespace PrivateFiles
