#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/files/backup_store.h"
#include "core/files/ee_format.h"
#include "support/sample_image.h"

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QDateTime When(QDate(2026, 12, 13), QTime(1, 30, 45), Qt::UTC);

} // namespace

// The copies of the radio's image kept before every write: where they go, what they hold,
// and that a copy that cannot be made says why.
class TestBackupStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void savesTheImageUnderItsMac();
    void keepsEveryCopy();
    void followsXdgDataHome();
    void unwritableFolder();
    void incompleteImage();

private:
    QTemporaryDir m_dir;
};

void TestBackupStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
}

void TestBackupStore::savesTheImageUnderItsMac()
{
    const BackupStore store(m_dir.filePath(QStringLiteral("one")));
    const BackupStore::Saved saved = store.save(sampleImage(), When);
    QVERIFY2(saved.ok(), qPrintable(saved.error));
    QCOMPARE(saved.path,
             m_dir.filePath(QStringLiteral("one/001122330AFF/2026-12-13T01-30-45Z.ee")));
    // What Save to File writes, and what Load File reads back.
    QCOMPARE(fileBytes(saved.path), EeFormat::serialise(sampleImage()).value());
    ParameterImage loaded;
    EeFormat::apply(EeFormat::readFile(saved.path).bytes, loaded);
    QVERIFY(loaded == sampleImage());
    // Written whole: nothing else lies in the folder.
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("one/001122330AFF"))).entryList(QDir::Files),
             QStringList{"2026-12-13T01-30-45Z.ee"});
}

void TestBackupStore::keepsEveryCopy()
{
    const BackupStore store(m_dir.filePath(QStringLiteral("two")));
    ParameterImage second = sampleImage();
    second.set(64, 33);
    const BackupStore::Saved first = store.save(sampleImage(), When);
    const BackupStore::Saved next = store.save(second, When);
    QVERIFY(first.ok() && next.ok());
    QVERIFY(first.path != next.path);
    QVERIFY(next.path.endsWith(QLatin1String("/2026-12-13T01-30-45Z-2.ee")));
    QCOMPARE(fileBytes(first.path), EeFormat::serialise(sampleImage()).value());
    QCOMPARE(fileBytes(next.path), EeFormat::serialise(second).value());
}

void TestBackupStore::followsXdgDataHome()
{
    QCOMPARE(BackupStore().root(), m_dir.filePath(QStringLiteral("data/QDM/backups")));
#ifdef Q_OS_LINUX
    const QByteArray set = qgetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString unset = BackupStore::defaultRoot();
    qputenv("XDG_DATA_HOME", set);
    QCOMPARE(unset, QDir::homePath() + QStringLiteral("/.local/share/QDM/backups"));
#endif
}

void TestBackupStore::unwritableFolder()
{
    // A file where the radio's folder should be: no copy, and the reason names the folder.
    const QString root = m_dir.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(root));
    QFile blocker(root + QStringLiteral("/001122330AFF"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const BackupStore::Saved saved = BackupStore(root).save(sampleImage(), When);
    QVERIFY(!saved.ok());
    QVERIFY2(saved.error.contains(QLatin1String("001122330AFF")), qPrintable(saved.error));
    QVERIFY(!QFile::exists(saved.path));
}

void TestBackupStore::incompleteImage()
{
    ParameterImage partial;
    partial.setBytes(0, QByteArray(64, '\x01'));
    const BackupStore::Saved saved =
        BackupStore(m_dir.filePath(QStringLiteral("partial"))).save(partial, When);
    QVERIFY(!saved.ok());
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("partial"))).exists());
}

QTEST_GUILESS_MAIN(TestBackupStore)
#include "test_backup_store.moc"
