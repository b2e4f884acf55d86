/*
 * Tests the settings store behind AppSettings against real native-format files under a temporary
 * directory. Each test either writes raw strings with QSettings under the "QDM" organisation and
 * reads them back through AppSettings, or saves through AppSettings and inspects the raw keys,
 * file bytes and file mode. initTestCase redirects the user-scope path and sets the umask before
 * any store exists. init empties the store before every test function and data row, so each starts
 * from defaults. The data-driven tests pair a stored string with the value, or the fallback, that
 * loading must give.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "core/settings/app_settings.h"

// The settings store: defaults from an empty store, tolerant reads, and what saving writes.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void emptyStoreGivesDefaults();
    void storedValuesAreRead_data();
    void storedValuesAreRead();
    void corruptValuesFallBack_data();
    void corruptValuesFallBack();
    void saveWritesFourKeysOnly();
    void storeKeptPrivate_data();
    void storeKeptPrivate();
    void unchangedSaveLeavesTheFile_data();
    void unchangedSaveLeavesTheFile();
    void defaultKey_data();
    void defaultKey();
    void namedPorts();

private:
    // Opens the store directly, bypassing AppSettings, under the same organisation and application
    // names the tests hand to AppSettings.
    QSettings raw() const;
    QTemporaryDir m_dir;
    // Application name that selects the store file; storeKeptPrivate appends a suffix to get a
    // separate file per row.
    const QString m_app = QStringLiteral("qdm-settings-test");
};

void TestSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must run before any QSettings is made, so that user-scope native stores in this process land
    // in the temporary directory rather than the user's real configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // The usual umask, which lets everyone read what the program creates unless it says
    // otherwise.
    ::umask(022);
}

QSettings TestSettings::raw() const
{
    // QSettings is a QObject and can be neither copied nor moved; returning the prvalue relies on
    // C++17 guaranteed copy elision.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), m_app);
}

void TestSettings::init()
{
    QSettings store = raw();
    // sync writes the emptied store to disk, so an AppSettings opened later does not see the
    // previous test's values.
    store.clear();
    store.sync();
}

void TestSettings::emptyStoreGivesDefaults()
{
    // These defaults are also the fallbacks expected in corruptValuesFallBack: port 0, baud 8,
    // parity 0, multiBuild on, crystal 14745600, extras hidden.
    const StoredSettings s = AppSettings(m_app).load();
    QCOMPARE(s.portIndex, 0);
    QCOMPARE(s.baudIndex, 8);
    QCOMPARE(s.parity, 0);
    QCOMPARE(s.multiBuild, true);
    QCOMPARE(s.xtal, 14745600);
    QCOMPARE(s.extrasVisible, false);
}

void TestSettings::storedValuesAreRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected"); // the field read back, booleans as 0/1

    QTest::newRow("Port 15") << "Port"
                             << "15" << 15;
    QTest::newRow("Baud 0") << "Baud"
                            << "0" << 0;
    QTest::newRow("Parity 1") << "Parity"
                              << "1" << 1;
    QTest::newRow("Xtal 7372800") << "Xtal"
                                  << "7372800" << 7372800;
    // The Boolean rows show that any letter case of True/False is accepted and that a nonzero
    // number such as -1 reads as true.
    QTest::newRow("Multi_Build False") << "Multi_Build"
                                       << "False" << 0;
    QTest::newRow("Multi_Build false") << "Multi_Build"
                                       << "false" << 0;
    QTest::newRow("Multi_Build 0") << "Multi_Build"
                                   << "0" << 0;
    QTest::newRow("Extras_Visible True") << "Extras_Visible"
                                         << "True" << 1;
    QTest::newRow("Extras_Visible TRUE") << "Extras_Visible"
                                         << "TRUE" << 1;
    QTest::newRow("Extras_Visible -1") << "Extras_Visible"
                                       << "-1" << 1;
}

// Any key not matched above, including "Extras_Visible", returns extrasVisible, so a misspelt key
// in a data row would be compared against that field; Booleans come back as 0 or 1.
static int field(const StoredSettings& s, const QString& key)
{
    if (key == QLatin1String("Port"))
        return s.portIndex;
    if (key == QLatin1String("Baud"))
        return s.baudIndex;
    if (key == QLatin1String("Parity"))
        return s.parity;
    if (key == QLatin1String("Xtal"))
        return s.xtal;
    if (key == QLatin1String("Multi_Build"))
        return s.multiBuild;
    return s.extrasVisible;
}

void TestSettings::storedValuesAreRead()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    {
        // The block ends before the load, so this QSettings is destroyed and writes its value to
        // the file before AppSettings reads it.
        QSettings store = raw();
        store.setValue(QStringLiteral("Settings/") + key, stored);
    }
    QCOMPARE(field(AppSettings(m_app).load(), key), expected);
}

void TestSettings::corruptValuesFallBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("fallback");

    // Worked ranges: Port accepts 0 to 15, so 16 and -1 fall back to 0, while 15 reads as itself
    // in the rows above.
    QTest::newRow("Port not a number") << "Port"
                                       << "COM3" << 0;
    QTest::newRow("Port beyond the list") << "Port"
                                          << "16" << 0;
    QTest::newRow("Port negative") << "Port"
                                   << "-1" << 0;
    // Baud 9 is saved and read back elsewhere, so 10 is the first index past the list.
    QTest::newRow("Baud beyond the list") << "Baud"
                                          << "10" << 8;
    QTest::newRow("Baud huge") << "Baud"
                               << "99999999999999999999" << 8;
    QTest::newRow("Parity 2") << "Parity"
                              << "2" << 0;
    QTest::newRow("Xtal text") << "Xtal"
                               << "fast" << 14745600;
    QTest::newRow("Xtal zero") << "Xtal"
                               << "0" << 14745600;
    // 4294967296 is 2^32, one past the largest 32-bit unsigned value.
    QTest::newRow("Xtal beyond 32 bits") << "Xtal"
                                         << "4294967296" << 14745600;
    // An unreadable Multi_Build gives its default, true, while an empty Extras_Visible gives its
    // default, false.
    QTest::newRow("Multi_Build word") << "Multi_Build"
                                      << "maybe" << 1;
    QTest::newRow("Extras_Visible empty") << "Extras_Visible"
                                          << "" << 0;
}

void TestSettings::corruptValuesFallBack()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, fallback);
    {
        QSettings store = raw();
        store.setValue(QStringLiteral("Settings/") + key, stored);
    }
    QCOMPARE(field(AppSettings(m_app).load(), key), fallback);
}

void TestSettings::saveWritesFourKeysOnly()
{
    {
        // The scope destroys AppSettings before the raw store reads the file; saving into an empty
        // store reports a change.
        AppSettings settings(m_app);
        QVERIFY(settings.savePcSettings(4, 9, 1, false));
    }
    QSettings store = raw();
    store.beginGroup(QStringLiteral("Settings"));
    // Exactly four keys: saving the PC settings adds no Xtal, Extras_Visible or Default_Key.
    QCOMPARE(store.childKeys().size(), 4);
    QCOMPARE(store.value("Port").toString(), QStringLiteral("4"));
    QCOMPARE(store.value("Baud").toString(), QStringLiteral("9"));
    QCOMPARE(store.value("Parity").toString(), QStringLiteral("1"));
    // Multi_Build is written as "False", a spelling storedValuesAreRead shows is read back.
    QCOMPARE(store.value("Multi_Build").toString(), QStringLiteral("False"));
    store.endGroup();

    const StoredSettings back = AppSettings(m_app).load();
    QCOMPARE(back.portIndex, 4);
    QCOMPARE(back.baudIndex, 9);
    QCOMPARE(back.parity, 1);
    QCOMPARE(back.multiBuild, false);
}

void TestSettings::storeKeptPrivate_data()
{
    QTest::addColumn<int>("foundMode"); // the store's file before the save; 0: none yet

    QTest::newRow("new store") << 0;
    // 0644 is what umask 022 gives a file made without an explicit mode.
    QTest::newRow("store open to all, made by hand") << 0644;
    QTest::newRow("store open to its group") << 0640;
    QTest::newRow("private store") << 0600;
}

// The store can hold the fleet's key (Default_Key): once the program has saved into it, only
// the user can open it, and what it held before is still there.
void TestSettings::storeKeptPrivate()
{
    QFETCH(int, foundMode);

    // The mode is written in octal into the name, e.g. "-private-644", so each row has its own
    // file, which init never clears.
    const QString app = m_app + QStringLiteral("-private-%1").arg(foundMode, 0, 8);
    // This QSettings only reports the file's path; nothing is written through it.
    const QString path =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), app)
            .fileName();
    if (foundMode != 0) {
        QFile file(path);
        // Written by hand in INI form with a Default_Key line, so the test can see that the save
        // keeps a key it did not write.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write("[Settings]\nDefault_Key=\"1,2,3,4,5,6,7\"\n") > 0);
        file.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(foundMode)) == 0);
    }
    {
        AppSettings settings(app);
        (void)settings.savePcSettings(4, 9, 1, false);
    }

    struct stat status
    {
    };
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    // The mask keeps all permission bits, so setuid, setgid and sticky bits would also fail the
    // comparison; only owner read-write may remain, whatever the file's mode before.
    QCOMPARE(int(status.st_mode & 07777), 0600);
    const AppSettings back(app);
    QCOMPARE(back.load().baudIndex, 9);
    if (foundMode != 0)
        QCOMPARE(back.defaultKey(), (AppSettings::Key{1, 2, 3, 4, 5, 6, 7}));
}

// Storing what the file holds already neither rewrites it nor asks for a sync; a stored
// value in another spelling counts as a change, so that the file ends up in the program's.
void TestSettings::unchangedSaveLeavesTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("changed");

    // The same four values that savePcSettings(4, 9, 1, false) is given below, in the program's
    // own spelling, after a comment line.
    const QByteArray same = "; kept as written\n[Settings]\nPort=4\nBaud=9\nParity=1\n"
                            "Multi_Build=False\n";
    QTest::newRow("all four as stored") << same << false;
    QTest::newRow("a comment and another key kept") << same + "Xtal=14745600\n; the end\n" << false;
    QTest::newRow("baud differs") << QByteArray(same).replace("Baud=9", "Baud=8") << true;
    QTest::newRow("truth in other letters") << QByteArray(same).replace("False", "false") << true;
    QTest::newRow("parity missing") << QByteArray(same).replace("Parity=1\n", "") << true;
    QTest::newRow("empty file") << QByteArray() << true;
}

void TestSettings::unchangedSaveLeavesTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, changed);
    const QString path = raw().fileName();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
    }

    bool saidChanged = false;
    {
        AppSettings settings(m_app);
        saidChanged = settings.savePcSettings(4, 9, 1, false);
        // Synced explicitly, so that an unchanged save is seen to leave the bytes, comment
        // included, exactly as written.
        settings.sync();
    }

    QCOMPARE(saidChanged, changed);
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The file keeps its original bytes exactly when no change was reported.
    QCOMPARE(in.readAll() == file, !changed);
    const StoredSettings back = AppSettings(m_app).load();
    // Whatever the starting file, the saved baud and Multi_Build load back.
    QCOMPARE(back.baudIndex, 9);
    QCOMPARE(back.multiBuild, false);
}

void TestSettings::defaultKey_data()
{
    QTest::addColumn<QString>("stored"); // empty: key absent
    QTest::addColumn<QList<int>>("expected");

    // The key load returns whenever Default_Key is absent or is not seven numbers from 0 to 255.
    const QList<int> factory{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
    QTest::newRow("absent") << QString() << factory;
    // Blanks around commas are tolerated.
    QTest::newRow("seven numbers") << "1, 2,3,4,5,6,255" << QList<int>{1, 2, 3, 4, 5, 6, 255};
    QTest::newRow("six numbers") << "1,2,3,4,5,6" << factory;
    QTest::newRow("value above 255") << "1,2,3,4,5,6,256" << factory;
    QTest::newRow("not numbers") << "a,b,c,d,e,f,g" << factory;
}

void TestSettings::defaultKey()
{
    QFETCH(QString, stored);
    QFETCH(QList<int>, expected);
    // The "absent" row uses a null QString, which isNull tells apart from an empty one; nothing is
    // stored then.
    if (!stored.isNull()) {
        QSettings store = raw();
        store.setValue(QStringLiteral("Settings/Default_Key"), stored);
    }
    const AppSettings::Key key = AppSettings(m_app).defaultKey();
    // Copied into a QList<int> so that QCOMPARE can match the data column and print both lists on
    // a failure.
    QList<int> got(key.begin(), key.end());
    QCOMPARE(got, expected);
}

void TestSettings::namedPorts()
{
    {
        QSettings store = raw();
        // A name COMn maps to index n. COM3's value is only blanks and is dropped; COM0 and the
        // non-COM name "Other" are dropped too.
        store.setValue(QStringLiteral("Ports/COM1"), QStringLiteral("/dev/ttyUSB0"));
        store.setValue(QStringLiteral("Ports/COM2"), QStringLiteral("/tmp/radio "));
        store.setValue(QStringLiteral("Ports/COM3"), QStringLiteral("  "));
        store.setValue(QStringLiteral("Ports/COM16"), QStringLiteral("/dev/ttyACM3"));
        store.setValue(QStringLiteral("Ports/COM17"), QStringLiteral("/dev/ttyS9"));
        store.setValue(QStringLiteral("Ports/COM0"), QStringLiteral("/dev/ttyS7"));
        store.setValue(QStringLiteral("Ports/Other"), QStringLiteral("/dev/ttyS8"));
    }
    const QMap<int, QString> ports = AppSettings(m_app).namedPorts();
    // Four remain: COM1, COM2, COM16 and COM17; COM17 is kept although Port indices stop at 15.
    QCOMPARE(ports.size(), 4);
    QCOMPARE(ports.value(1), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(ports.value(2), QStringLiteral("/tmp/radio ")); // the blank is the name's
    QCOMPARE(ports.value(16), QStringLiteral("/dev/ttyACM3"));
    QCOMPARE(ports.value(17), QStringLiteral("/dev/ttyS9")); // for qdm-cli, beyond the list
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
