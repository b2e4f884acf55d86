#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <latch>
#include <memory>
#include <vector>

#include <sys/stat.h>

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

// Permission bits of a file or folder; -1 when there is none.
int modeOf(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                     : -1;
}

// The sample radio's image, told apart from others of the same radio by two bytes the
// program does not interpret.
ParameterImage markedImage(int writer, int copy)
{
    ParameterImage image = sampleImage();
    image.set(1, quint8(writer));
    image.set(2, quint8(copy));
    return image;
}

// Every ".ee" file in a folder, by content; a file that is not the user's alone is named
// under its mode instead, so that a comparison shows it.
QSet<QByteArray> savedImages(const QString& folder)
{
    QSet<QByteArray> images;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.ee")}, QDir::Files)) {
        const int mode = modeOf(dir.filePath(name));
        images.insert(mode == 0600 ? fileBytes(dir.filePath(name))
                                   : QByteArray::number(mode, 8) + ' ' + name.toUtf8());
    }
    return images;
}

QSet<QByteArray> expectedImages(int writers, int copies)
{
    QSet<QByteArray> images;
    for (int writer = 0; writer < writers; ++writer) {
        for (int copy = 0; copy < copies; ++copy)
            images.insert(EeFormat::serialise(markedImage(writer, copy)).value());
    }
    return images;
}

// The variable that makes this program a second writer of backups, for two programs at once:
// "ROOT|WRITER|COPIES".
constexpr char WriterVariable[] = "QDM_TEST_BACKUP_WRITER";

// The second writer: says it is ready, waits for the word to go, and saves its copies, all
// stamped with the same moment. The exit status tells how many could not be saved.
int writeBackups(const QString& job)
{
    const QStringList parts = job.split(QLatin1Char('|'));
    if (parts.size() != 3)
        return 100;
    const BackupStore store(parts.at(0));
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 100;
    out.write("ready\n");
    out.flush();
    char go = 0;
    if (in.read(&go, 1) != 1)
        return 100;
    int failed = 0;
    for (int copy = 0; copy < parts.at(2).toInt(); ++copy)
        failed += store.save(markedImage(parts.at(1).toInt(), copy), When).ok() ? 0 : 1;
    return failed;
}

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
    void keptPrivate_data();
    void keptPrivate();
    void threadsSharingAMacKeepEveryCopy();
    void programsSharingAMacKeepEveryCopy();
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
    // The usual umask, which lets everyone read what the program creates unless it says
    // otherwise.
    ::umask(022);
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

void TestBackupStore::keptPrivate_data()
{
    QTest::addColumn<int>("rootMode"); // the backups folder as found; 0: not there
    QTest::addColumn<int>("macMode");  // the radio's folder in it

    QTest::newRow("first backup on this computer") << 0 << 0;
    QTest::newRow("backups folder open to all") << 0755 << 0;
    QTest::newRow("backups folder open to its group") << 0750 << 0;
    QTest::newRow("both folders open, made by an earlier version") << 0755 << 0755;
    QTest::newRow("only the radio's folder open") << 0700 << 0775;
    QTest::newRow("both private already") << 0700 << 0700;
}

// Every backup holds the radio's encryption key: under a umask of 022 the folders and the
// files are the user's alone from the moment they exist, and a folder that others could open
// is closed to them at the next backup, with the user told once.
void TestBackupStore::keptPrivate()
{
    QFETCH(int, rootMode);
    QFETCH(int, macMode);

    const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    const QString root = base + QStringLiteral("/QDM/backups");
    const QString folder = root + QStringLiteral("/001122330AFF");
    if (rootMode != 0) {
        QVERIFY(QDir().mkpath(root) &&
                ::chmod(QFile::encodeName(root).constData(), mode_t(rootMode)) == 0);
        if (macMode != 0) {
            QVERIFY(QDir().mkpath(folder) &&
                    ::chmod(QFile::encodeName(folder).constData(), mode_t(macMode)) == 0);
        }
    }

    const BackupStore store(root);
    const BackupStore::Saved first = store.save(sampleImage(), When);
    QVERIFY2(first.ok(), qPrintable(first.error));
    QCOMPARE(modeOf(first.path), 0600);
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(root), 0700);
    if (rootMode == 0) // made by the program, above the backups folder too
        QCOMPARE(modeOf(base + QStringLiteral("/QDM")), 0700);

    // Each folder that was open is named, and only those.
    for (const auto& [path, mode] : {std::pair{root, rootMode}, std::pair{folder, macMode}}) {
        const bool named = first.notice.contains(QStringLiteral("folder %1;").arg(path));
        QVERIFY2(named == ((mode & 077) != 0),
                 qPrintable(path + QStringLiteral(": ") + first.notice));
    }

    const BackupStore::Saved next = store.save(sampleImage(), When);
    QVERIFY2(next.ok(), qPrintable(next.error));
    QCOMPARE(modeOf(next.path), 0600);
    QCOMPARE(next.notice, QString());
}

// Radios that carry one MAC address (an image cloned from another radio), written at once:
// each write keeps its own backup, though all are stamped with the same second.
void TestBackupStore::threadsSharingAMacKeepEveryCopy()
{
    constexpr int Writers = 8;
    constexpr int Copies = 10;
    const QString root = m_dir.filePath(QStringLiteral("threads"));
    const BackupStore store(root);
    std::latch start(Writers);
    QList<QString> errors(Writers);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int writer = 0; writer < Writers; ++writer) {
        threads.emplace_back(QThread::create([&, writer] {
            start.arrive_and_wait();
            for (int copy = 0; copy < Copies; ++copy) {
                const BackupStore::Saved saved = store.save(markedImage(writer, copy), When);
                if (!saved.ok())
                    errors[writer] += saved.error;
            }
        }));
        threads.back()->start();
    }
    for (const auto& thread : threads)
        QVERIFY(thread->wait(60000));

    QCOMPARE(errors, QList<QString>(Writers));
    QCOMPARE(savedImages(root + QStringLiteral("/001122330AFF")), expectedImages(Writers, Copies));
}

// The same with two programs saving at the same moment, as two qdm-cli runs on one computer.
void TestBackupStore::programsSharingAMacKeepEveryCopy()
{
    constexpr int Programs = 2;
    constexpr int Copies = 100;
    const QString root = m_dir.filePath(QStringLiteral("programs"));
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int writer = 0; writer < Programs; ++writer) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(WriterVariable),
                   QStringLiteral("%1|%2|%3").arg(root).arg(writer).arg(Copies));
        process->setProcessEnvironment(env);
        process->start(QCoreApplication::applicationFilePath(), QStringList{});
        QVERIFY(process->waitForStarted(10000));
        writers.push_back(std::move(process));
    }
    // Both are ready before either starts saving.
    for (const auto& process : writers) {
        while (!process->canReadLine())
            QVERIFY(process->waitForReadyRead(10000));
        QCOMPARE(process->readLine(), QByteArray("ready\n"));
    }
    for (const auto& process : writers)
        process->write("g");
    for (const auto& process : writers) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    QCOMPARE(savedImages(root + QStringLiteral("/001122330AFF")), expectedImages(Programs, Copies));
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

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(WriterVariable))
        return writeBackups(qEnvironmentVariable(WriterVariable));
    TestBackupStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_backup_store.moc"
