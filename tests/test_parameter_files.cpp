/*
 * Tests ParameterFiles' Save to File and Load File. makeFiles wires the command to the fixture's
 * image, lock and compose function. It replaces both file dialogs with one picker that records
 * each offered name and answers with m_nextPath, cancelling when that is empty. init resets this
 * state before every test, so each test sets m_image, m_compose and m_nextPath before calling
 * makeFiles. The decode callback counts calls and notes how many messages had been shown by then.
 * The later tests drive the same commands through a MainWindow's buttons, against a settings store
 * that initTestCase redirects.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>

#include "core/image/parameter_image.h"
#include "gui/commands/command_lock.h"
#include "core/files/ee_format.h"
#include "gui/commands/parameter_files.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"
#include "support/sample_image.h"
#include "gui/form/pending_changes.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Save to File and Load File, driven through an injected file picker instead of a dialog.
class TestParameterFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void savedFileLoadsBackByteForByte();
    void fixtureRoundTripsUnchanged();
    void saveWritesTheComposedImage_data();
    void saveWritesTheComposedImage();
    void saveWithoutImageDoesNothing();
    void incompleteImageIsRefusedBeforeTheDialog();
    void offeredNames();
    void cancelChangesNothing();
    void acceptedFiles_data();
    void acceptedFiles();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void unreadableFile();
    void unwritableTarget_data();
    void unwritableTarget();
    void refusedWhileAnotherCommandRuns();
    void windowButtonsLoadIntoTheForm();
    void windowBadFileLeavesTheForm();
    void saveAfterShowDefaults_data();
    void saveAfterShowDefaults();

private:
    // A ParameterFiles on m_image whose pickers answer with m_nextPath (cancel when empty)
    // and remember what they were offered.
    std::unique_ptr<ParameterFiles> makeFiles();
    // Every file a test makes lies in the per-test temporary directory that init creates.
    [[nodiscard]] QString path(const QString& name) const { return m_dir->filePath(name); }
    static void writeFile(const QString& path, const QByteArray& data);
    static QByteArray readFile(const QString& path);

    // Lives for the whole run, unlike m_dir, so the settings path stays valid for every MainWindow
    // built.
    QTemporaryDir m_settingsDir;
    // Recreated in init; replacing it destroys the previous directory, so each test starts with an
    // empty one.
    std::unique_ptr<QTemporaryDir> m_dir;
    ParameterImage m_image;
    // Shared with each ParameterFiles; tests check that it is held while a picker runs and
    // released afterwards.
    CommandLock m_lock;
    ParameterFiles::Compose m_compose; // none: the image is saved as it is
    // Counts decode callbacks; 0 shows that a failed or cancelled load left the form alone.
    int m_decodes = 0;
    // Stays -1 until a decode runs, and also when no recorder is attached.
    int m_messagesAtDecode = -1;
    QString m_nextPath;
    QStringList m_offered;
    // Set only by tests that check message order, and cleared before the recorder it points to
    // goes out of scope.
    MessageRecorder* m_recorder = nullptr;
};

// Each address gets (address * 37 + 11) & 0xFF, so neighbours differ: address 0 holds 11, address
// 1 holds 48, and address 7 holds 270 & 0xFF = 14.
static ParameterImage patternImage()
{
    ParameterImage image;
    for (int address = 0; address < ParameterImage::Size; ++address)
        image.set(address, static_cast<quint8>((address * 37 + 11) & 0xFF));
    return image;
}

void TestParameterFiles::writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // QVERIFY returns from this helper only: a failed write marks the test failed, but the caller
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

QByteArray TestParameterFiles::readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestParameterFiles::initTestCase()
{
    // The window tests below build a MainWindow, which reads the settings store.
    QVERIFY(m_settingsDir.isValid());
    // User settings in native format go to the temporary directory, so the tests neither read nor
    // change the real user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestParameterFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_image = ParameterImage();
    m_compose = {};
    m_decodes = 0;
    m_messagesAtDecode = -1;
    m_nextPath.clear();
    m_offered.clear();
}

std::unique_ptr<ParameterFiles> TestParameterFiles::makeFiles()
{
    auto files = std::make_unique<ParameterFiles>(
        m_image, m_lock,
        [this] {
            ++m_decodes;
            // A count of 0 here shows that the form was filled before the success message
            // appeared.
            m_messagesAtDecode = m_recorder ? int(m_recorder->shown().size()) : -1;
        },
        m_compose, nullptr);
    // One picker serves both dialogs. When called without the lock held, it appends a marker that
    // the tests look for.
    const auto pick = [this](const QString& offered) -> std::optional<QString> {
        m_offered.append(offered);
        // The command holds the lock while its dialog is open.
        if (!m_lock.isHeld())
            m_offered.append(QStringLiteral("<lock not held>"));
        if (m_nextPath.isEmpty())
            return std::nullopt;
        return m_nextPath;
    };
    // With the same picker for both dialogs, m_offered lists the names offered by saves and loads
    // in call order.
    files->setPickers(pick, pick);
    return files;
}

void TestParameterFiles::savedFileLoadsBackByteForByte()
{
    MessageRecorder recorder;
    m_recorder = &recorder;
    const ParameterImage original = patternImage();
    m_image = original;
    m_nextPath = path(QStringLiteral("roundtrip.ee"));

    auto files = makeFiles();
    QCOMPARE(files->save(), ParameterFiles::Outcome::Done);
    QCOMPARE(recorder.texts(), QStringList{"File successfully created."});
    QCOMPARE(recorder.shown().constFirst().title, QStringLiteral("QDM Data Utility"));
    // The file must be exactly EeFormat's serialisation of the image.
    QCOMPARE(readFile(m_nextPath), *EeFormat::serialise(original));

    // The image is cleared first, so only the load can fill it again.
    m_image = ParameterImage();
    recorder.clear();
    QCOMPARE(files->load(), ParameterFiles::Outcome::Done);
    QCOMPARE(m_image, original);
    QCOMPARE(m_decodes, 1);
    QCOMPARE(m_messagesAtDecode, 0); // the form is filled before the message appears
    QCOMPARE(recorder.texts(), QStringList{"File successfully loaded."});
    // The marker would be present if any dialog had opened without the lock.
    QVERIFY(!m_offered.contains(QStringLiteral("<lock not held>")));
    QVERIFY(!m_lock.isHeld());
    // Detached before recorder is destroyed at the end of this scope.
    m_recorder = nullptr;
}

void TestParameterFiles::fixtureRoundTripsUnchanged()
{
    MessageRecorder recorder;
    // QDM_FIXTURES_DIR is a string macro from the build, joined with the literal at compile time.
    const QString fixture = QStringLiteral(QDM_FIXTURES_DIR "/sample_radio.ee");
    auto files = makeFiles();

    m_nextPath = fixture;
    QCOMPARE(files->load(), ParameterFiles::Outcome::Done);
    QCOMPARE(m_image.at(0), std::optional<quint8>(0x05));
    QCOMPARE(m_image.at(1), std::optional<quint8>(0x0A));
    QVERIFY(m_image.isComplete());

    m_nextPath = path(QStringLiteral("copy.ee"));
    QCOMPARE(files->save(), ParameterFiles::Outcome::Done);
    // The offered name is the image's MAC address in upper-case hex plus .ee, here taken from the
    // fixture.
    QCOMPARE(m_offered.constLast(), QStringLiteral("0050C21A0B07.ee"));
    const QByteArray copy = readFile(m_nextPath);
    // 256 lines of two hex digits and CR LF make 1024 bytes.
    QCOMPARE(copy.size(), 1024);
    // Byte for byte equal to the fixture, so a load followed by a save loses nothing.
    QCOMPARE(copy, readFile(fixture));
}

void TestParameterFiles::saveWritesTheComposedImage_data()
{
    QTest::addColumn<QString>("refusal"); // what compose says; empty: it lays its bytes

    QTest::newRow("the form laid over the image") << QString();
    QTest::newRow("a form out of range")
        << QStringLiteral("Channel Number has a minimum value of 16 and a maximum value of 47.");
}

// A save writes what compose makes of a copy of the image, offering that copy's MAC address
// as the name; the program's image stays as it was. A refusal is told before any dialog.
void TestParameterFiles::saveWritesTheComposedImage()
{
    QFETCH(QString, refusal);

    MessageRecorder recorder;
    const ParameterImage original = patternImage();
    m_image = original;
    m_nextPath = path(QStringLiteral("composed.ee"));
    // Captures refusal by reference; m_compose is used only inside this test, while refusal is
    // alive.
    m_compose = [&refusal](ParameterImage& image) -> std::optional<QString> {
        if (!refusal.isEmpty())
            return refusal;
        image.set(64, 33);    // a field of the form
        image.set(133, 0x07); // the node number, the MAC address's last byte
        return std::nullopt;
    };
    // The expected result, built by making the same two changes the compose lambda makes to its
    // copy.
    ParameterImage composed = original;
    composed.set(64, 33);
    composed.set(133, 0x07);

    auto files = makeFiles();
    // The saved signal carries the composed image as its first argument.
    QSignalSpy saved(files.get(), &ParameterFiles::saved);
    const auto outcome = files->save();

    // Compose works on a copy, so m_image is unchanged on both paths.
    QCOMPARE(m_image, original);
    if (!refusal.isEmpty()) {
        QCOMPARE(outcome, ParameterFiles::Outcome::Failed);
        QCOMPARE(recorder.texts(), QStringList{refusal});
        // The refusal comes before the picker, so no name was offered and no file exists.
        QVERIFY(m_offered.isEmpty());
        QVERIFY(!QFile::exists(m_nextPath));
        QCOMPARE(saved.count(), 0);
        return;
    }
    QCOMPARE(outcome, ParameterFiles::Outcome::Done);
    QCOMPARE(recorder.texts(), QStringList{"File successfully created."});
    // The offered name comes from the composed copy, whose last MAC byte compose set to 0x07, and
    // not from m_image.
    QCOMPARE(m_offered, QStringList{EeFormat::suggestedName(composed).value()});
    QCOMPARE(readFile(m_nextPath), EeFormat::serialise(composed).value());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).value<ParameterImage>(), composed);
}

void TestParameterFiles::saveWithoutImageDoesNothing()
{
    MessageRecorder recorder;
    m_image = patternImage();
    // withoutFirst takes the pattern's bytes from address 1 on but leaves address 0 unset.
    ParameterImage withoutFirst;
    withoutFirst.setBytes(1, m_image.bytes(1, 255).value());
    m_image = withoutFirst;
    m_nextPath = path(QStringLiteral("never.ee"));

    auto files = makeFiles();
    // A missing first byte gives a silent NothingToSave, unlike the half-read image in the next
    // test, which fails with a message.
    QCOMPARE(files->save(), ParameterFiles::Outcome::NothingToSave);
    QVERIFY(m_offered.isEmpty());
    QVERIFY(recorder.shown().isEmpty());
    QVERIFY(!QFile::exists(m_nextPath));
}

void TestParameterFiles::incompleteImageIsRefusedBeforeTheDialog()
{
    MessageRecorder recorder;
    m_image.setBytes(0, QByteArray(128, '\x42')); // a read that stopped after two blocks
    m_nextPath = path(QStringLiteral("half.ee"));

    auto files = makeFiles();
    QCOMPARE(files->save(), ParameterFiles::Outcome::Failed);
    QVERIFY(m_offered.isEmpty());
    QCOMPARE(recorder.shown().size(), 1);
    QVERIFY(recorder.texts().constFirst().contains(QLatin1String("incomplete")));
    QVERIFY(!QFile::exists(m_nextPath));
}

void TestParameterFiles::offeredNames()
{
    MessageRecorder recorder;
    // Everything is FF except the six MAC bytes at address 128, so the offered name comes only
    // from those.
    m_image.fill(0xFF);
    m_image.setBytes(128, QByteArray::fromHex("0a1b2c3d4e5f"));
    auto files = makeFiles();
    QVERIFY(files->rememberedName().isEmpty());

    // Load before anything else offers nothing.
    QCOMPARE(files->load(), ParameterFiles::Outcome::Cancelled);
    // With no remembered name, the load picker is offered an empty string.
    QCOMPARE(m_offered, QStringList{QString()});

    // Save offers the MAC name; a cancelled save still leaves it for the next dialog.
    QCOMPARE(files->save(), ParameterFiles::Outcome::Cancelled);
    QCOMPARE(m_offered.constLast(), QStringLiteral("0A1B2C3D4E5F.ee"));
    QCOMPARE(files->load(), ParameterFiles::Outcome::Cancelled);
    QCOMPARE(m_offered.constLast(), QStringLiteral("0A1B2C3D4E5F.ee"));

    // A chosen name is offered by the next load; save always offers the MAC name.
    m_nextPath = path(QStringLiteral("chosen.ee"));
    QCOMPARE(files->save(), ParameterFiles::Outcome::Done);
    m_nextPath.clear();
    QCOMPARE(files->load(), ParameterFiles::Outcome::Cancelled);
    // The load offers the full path chosen at the last save.
    QCOMPARE(m_offered.constLast(), path(QStringLiteral("chosen.ee")));
    QCOMPARE(files->save(), ParameterFiles::Outcome::Cancelled);
    QCOMPARE(m_offered.constLast(), QStringLiteral("0A1B2C3D4E5F.ee"));
}

void TestParameterFiles::cancelChangesNothing()
{
    MessageRecorder recorder;
    m_image = patternImage();
    const ParameterImage before = m_image;
    auto files = makeFiles();
    QCOMPARE(files->load(), ParameterFiles::Outcome::Cancelled);
    QCOMPARE(files->save(), ParameterFiles::Outcome::Cancelled);
    QCOMPARE(m_image, before);
    QCOMPARE(m_decodes, 0);
    QVERIFY(recorder.shown().isEmpty());
    // No file was created in the test directory either.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// Repeats line and end count times; fileOf("ff", 256) is 256 lines of four bytes, 1024 bytes in
// all.
static QByteArray fileOf(const QByteArray& line, int count, const QByteArray& end = "\r\n")
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += line + end;
    return text;
}

void TestParameterFiles::acceptedFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value"); // every entry

    QTest::newRow("small letters") << fileOf("ff", 256) << 255;
    QTest::newRow("leading zero") << fileOf("0FF", 256) << 255;
    QTest::newRow("LF line ends") << fileOf("3C", 256, "\n") << 0x3C;
    // Blanks around the digits are trimmed before the hex is read.
    QTest::newRow("blanks around digits") << fileOf("  7 ", 256) << 7;
    // Lines after the 256th are ignored, even 999, which is hex and over a byte.
    QTest::newRow("300 lines") << fileOf("12", 256) + fileOf("999", 44) << 0x12;
}

void TestParameterFiles::acceptedFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    MessageRecorder recorder;
    m_nextPath = path(QStringLiteral("accepted.ee"));
    writeFile(m_nextPath, text);

    auto files = makeFiles();
    QCOMPARE(files->load(), ParameterFiles::Outcome::Done);
    ParameterImage expected;
    expected.fill(static_cast<quint8>(value));
    QCOMPARE(m_image, expected);
    QCOMPARE(m_decodes, 1);
    QCOMPARE(recorder.texts(), QStringList{"File successfully loaded."});
}

void TestParameterFiles::badFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("where"); // must appear in the message besides the file name

    // The check is case sensitive: a file that is too short is reported with "line" in lower case,
    // a bad line with a capital L.
    QTest::newRow("255 lines") << fileOf("00", 255) << "line 256";
    QTest::newRow("empty file") << QByteArray() << "line 1";
    QTest::newRow("line not hexadecimal")
        << fileOf("00", 99) + "ZZ\r\n" + fileOf("00", 156) << "Line 100";
    // Hex 100 is 256, one more than a byte holds.
    QTest::newRow("value 256") << fileOf("00", 9) + "100\r\n" + fileOf("00", 246) << "Line 10";
    // -1 is refused, even on the last line needed.
    QTest::newRow("last line bad") << fileOf("00", 255) + "-1\r\n"
                                   << "Line 256";
}

void TestParameterFiles::badFileChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, where);
    MessageRecorder recorder;
    m_image = patternImage();
    const ParameterImage before = m_image;
    // The name contains a space, and the message must show the path with native separators.
    m_nextPath = path(QStringLiteral("bad file.ee"));
    writeFile(m_nextPath, text);

    auto files = makeFiles();
    QCOMPARE(files->load(), ParameterFiles::Outcome::Failed);
    QCOMPARE(m_image, before);
    QCOMPARE(m_decodes, 0);
    QCOMPARE(recorder.shown().size(), 1);
    const QString message = recorder.texts().constFirst();
    QVERIFY2(message.contains(QDir::toNativeSeparators(m_nextPath)), qPrintable(message));
    QVERIFY2(message.contains(where), qPrintable(message));
    QVERIFY(!message.contains(QLatin1String("successfully")));
    // A failed load releases the lock as well.
    QVERIFY(!m_lock.isHeld());
}

void TestParameterFiles::unreadableFile()
{
    MessageRecorder recorder;
    m_image = patternImage();
    const ParameterImage before = m_image;
    // The file is never written, so opening it fails.
    m_nextPath = path(QStringLiteral("gone.ee"));

    auto files = makeFiles();
    QCOMPARE(files->load(), ParameterFiles::Outcome::Failed);
    QCOMPARE(m_image, before);
    QCOMPARE(m_decodes, 0);
    QCOMPARE(recorder.shown().size(), 1);
    const QString message = recorder.texts().constFirst();
    QVERIFY2(message.contains(QDir::toNativeSeparators(m_nextPath)), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("No such file")), qPrintable(message));
}

void TestParameterFiles::unwritableTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sizeLimit"); // the disk refuses more than a few bytes
    QTest::addColumn<QString>("reason");

    // Only the folder is missing, so there is no earlier file to keep.
    QTest::newRow("folder missing") << "missing/target.ee" << false << "No such file";
#ifdef Q_OS_UNIX
    // Unix only: a file-size limit set around the save makes the write fail even when run as root.
    QTest::newRow("write fails over an existing file") << "existing.ee" << true << "too large";
#endif
}

void TestParameterFiles::unwritableTarget()
{
    QFETCH(QString, name);
    QFETCH(bool, sizeLimit);
    QFETCH(QString, reason);
    MessageRecorder recorder;
    m_image = patternImage();
    m_nextPath = path(name);
    const QByteArray earlier = fileOf("AA", 256);
    // An earlier copy is written only where the folder exists, to check that a failed save leaves
    // it intact.
    if (QFileInfo(m_nextPath).dir().exists())
        writeFile(m_nextPath, earlier);

    auto files = makeFiles();
    ParameterFiles::Outcome outcome;
#ifdef Q_OS_UNIX
    if (sizeLimit) {
        // Root ignores file permissions, so make the write itself fail instead.
        rlimit previous{};
        // Only the soft limit is lowered, to 100 bytes, below the 1024 a file needs. SIGXFSZ is
        // ignored meanwhile; otherwise the signal would end the process when a write crosses the
        // limit, and with it ignored the write just fails.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        small.rlim_cur = 100;
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        outcome = files->save();
        // Restored before the next check, because a failed QCOMPARE returns at once and would
        // leave the limit in place.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    } else
#endif
    {
        Q_UNUSED(sizeLimit);
        outcome = files->save();
    }

    QCOMPARE(outcome, ParameterFiles::Outcome::Failed);
    QCOMPARE(recorder.shown().size(), 1);
    const QString message = recorder.texts().constFirst();
    QVERIFY2(message.contains(QDir::toNativeSeparators(m_nextPath)), qPrintable(message));
    // Case-insensitive, because system error texts differ in capitals.
    QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    // Where the earlier file exists, it must still hold its old bytes.
    if (QFileInfo(m_nextPath).dir().exists())
        QCOMPARE(readFile(m_nextPath), earlier);
    // No half-written temporary file is left behind either.
    QCOMPARE(QDir(QFileInfo(m_nextPath).path()).entryList(QDir::Files | QDir::Hidden).size(),
             QFileInfo(m_nextPath).dir().exists() ? 1 : 0);
}

void TestParameterFiles::refusedWhileAnotherCommandRuns()
{
    MessageRecorder recorder;
    m_image = patternImage();
    const ParameterImage before = m_image;
    m_nextPath = path(QStringLiteral("sample.ee"));
    writeFile(m_nextPath, fileOf("00", 256));
    auto files = makeFiles();

    // A hold on the shared lock stands for a radio command in progress; it is released when radio
    // leaves scope.
    const CommandLock::Hold radio(m_lock);
    QVERIFY(radio.held());
    // Busy is returned before any dialog, so neither picker ran.
    QCOMPARE(files->save(), ParameterFiles::Outcome::Busy);
    QCOMPARE(files->load(), ParameterFiles::Outcome::Busy);
    QVERIFY(m_offered.isEmpty());
    QCOMPARE(m_image, before);
    QCOMPARE(readFile(m_nextPath), fileOf("00", 256));
}

void TestParameterFiles::windowButtonsLoadIntoTheForm()
{
    MessageRecorder recorder;
    MainWindow window;
    // These pickers never cancel.
    window.parameterFiles().setPickers([this](const QString&) { return m_nextPath; },
                                       [this](const QString&) { return m_nextPath; });

    // Nothing read or loaded yet: Save to File does nothing at all.
    m_nextPath = path(QStringLiteral("early.ee"));
    // Command3_1 is Save to File and Command4_1 is Load File, as the messages checked below show.
    window.ui().Command3_1->click();
    QVERIFY(recorder.shown().isEmpty());
    QVERIFY(!QFile::exists(m_nextPath));

    // A configuration the program could have written itself, so that saving it again gives
    // the same file: the bit time and reserved byte as the encoder sets them, and a server's
    // broadcast bit as a point-to-multipoint system has it.
    ParameterImage image = sampleImage();
    image.set(64, 33); // RF channel
    image.set(63, 57); // bit time of 9600 bit/s
    image.set(67, 0);
    // ORs in 0x02 and keeps the byte's other bits.
    image.set(69, image.value(69) | 0x02);
    m_nextPath = path(QStringLiteral("sample.ee"));
    writeFile(m_nextPath, *EeFormat::serialise(image));
    window.ui().Command4_1->click();
    QCOMPARE(recorder.texts(), QStringList{"File successfully loaded."});
    // After the load, the window's image is exactly the file's.
    QCOMPARE(window.image(), image);
    QCOMPARE(window.ui().RFChan1->text(), QStringLiteral("33"));

    recorder.clear();
    const QString copy = path(QStringLiteral("copy.ee"));
    m_nextPath = copy;
    window.ui().Command3_1->click();
    QCOMPARE(recorder.texts(), QStringList{"File successfully created."});
    // Saving right after loading gives the same bytes, which is why the image was first made as
    // the encoder would write it.
    QCOMPARE(readFile(copy), readFile(path(QStringLiteral("sample.ee"))));
}

void TestParameterFiles::windowBadFileLeavesTheForm()
{
    MessageRecorder recorder;
    MainWindow window;
    window.image() = sampleImage();
    // decodeImage fills the form from the image, and the sample's channel shows as 20.
    QVERIFY(window.decodeImage());
    QCOMPARE(window.ui().RFChan1->text(), QStringLiteral("20"));

    // The bad line comes after the RF channel's line: nothing before it may be used either.
    QByteArray text = EeFormat::serialise(sampleImage()).value();
    text.replace(64 * 4, 2, "21");
    text.replace(200 * 4, 2, "XY");
    m_nextPath = path(QStringLiteral("bad.ee"));
    writeFile(m_nextPath, text);
    // Only the second picker, the one the Load File button uses, is given.
    window.parameterFiles().setPickers({}, [this](const QString&) { return m_nextPath; });
    window.ui().Command4_1->click();

    QCOMPARE(recorder.shown().size(), 1);
    // The 21 on the earlier line is not applied: the image and the form both stay as they were.
    QVERIFY(recorder.texts().constFirst().contains(QLatin1String("Line 201")));
    QCOMPARE(window.image(), sampleImage());
    QCOMPARE(window.ui().RFChan1->text(), QStringLiteral("20"));
}

void TestParameterFiles::saveAfterShowDefaults_data()
{
    QTest::addColumn<QString>("channel");   // typed after Show Defaults
    QTest::addColumn<QStringList>("texts"); // the messages of Save to File, then Load File

    QTest::newRow("an edit in range")
        << "33" << QStringList{"File successfully created.", "File successfully loaded."};
    // As Write Radio would: the field's own message, and no dialog.
    QTest::newRow("a channel out of range")
        << "7"
        << QStringList{"Channel Number has a minimum value of 16 and a maximum value of 47."};
}

// Preparing a configuration at the desk: Show Defaults, an edit, Save to File. The file holds
// the form, loads back into the same form, and is what the marks then compare with.
void TestParameterFiles::saveAfterShowDefaults()
{
    QFETCH(QString, channel);
    QFETCH(QStringList, texts);

    MessageRecorder recorder;
    MainWindow window;
    auto& ui = window.ui();
    m_nextPath = path(QStringLiteral("prepared.ee"));
    const auto pick = [this](const QString& offered) {
        m_offered.append(offered);
        return std::optional<QString>(m_nextPath);
    };
    window.parameterFiles().setPickers(pick, pick);

    // Show Defaults leaves the window's image all FF, as the check below shows.
    ui.Command2->click(); // Show Defaults
    ui.RFChan1->setText(channel);
    // An out-of-range channel is refused before any dialog, with the field's own message.
    ui.Command3_1->click();
    if (texts.size() == 1) {
        QCOMPARE(recorder.texts(), texts);
        QVERIFY(m_offered.isEmpty());
        QVERIFY(!QFile::exists(m_nextPath));
        return;
    }
    // The MAC address is the defaults' FF FF FF FF FF FF: the form does not show it.
    QCOMPARE(m_offered, QStringList{"FFFFFFFFFFFF.ee"});
    const QByteArray saved = readFile(m_nextPath);
    // 33 is hex 21, on address 64's line.
    QCOMPARE(saved.mid(64 * 4, 4), QByteArray("21\r\n")); // RF channel 33
    // Address 65 holds 02, which the form shows as Client.
    QCOMPARE(saved.mid(65 * 4, 4), QByteArray("02\r\n")); // Client
    // The window's image is still all FF: a save changes only a composed copy.
    QCOMPARE(window.image(), [] {
        ParameterImage defaults;
        defaults.fill(255);
        return defaults;
    }());
    // Once saved, the file is what the form is compared with, so no field differs.
    QCOMPARE(window.pendingChanges().differing(), 0);
    ui.RFChan1->setText(QStringLiteral("40"));
    // Once the field differs from the file, its tooltip shows the range and the value saved.
    QCOMPARE(ui.RFChan1->toolTip(), "range: 16 - 47\nIn the file: 33");

    ui.Command4_1->click();
    QCOMPARE(recorder.texts(), texts);
    // Loading brings back the saved channel and the other defaults, and nothing is pending any
    // more.
    QCOMPARE(ui.RFChan1->text(), channel);
    QCOMPARE(ui.CS_Box2->currentText(), "Client");
    QCOMPARE(ui.KV_Baud_Comb_Box->currentText(), "57600");
    QCOMPARE(ui.InterfaceTimeout_Box->text(), "2");
    QCOMPARE(window.pendingChanges().differing(), 0);
}

// QTEST_MAIN creates the QApplication that MainWindow's widgets need.
QTEST_MAIN(TestParameterFiles)
#include "test_parameter_files.moc"
