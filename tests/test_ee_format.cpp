/*
 * Tests for the ".ee" text, which holds one hexadecimal entry per line. They check that
 * serialising an image gives exactly two capital digits and CR LF per entry, and refuses an
 * incomplete image. They check that parsing, whether from bytes or from a sequential device
 * through SlowPipe, accepts lenient spellings and reports the first bad line with a problem code.
 * They also check that the suggested file name comes only from the MAC entries, and that writeFile
 * leaves permissions to the umask or to the file it replaces.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

#include "core/files/ee_format.h"
#include "core/image/image_layout.h"

// The ".ee" text itself: what the program writes, what it accepts, and where it stops.
class TestEeFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTwoCapitalDigitsAndCrLf();
    void incompleteImageIsNotWritten();
    void suggestedName_data();
    void suggestedName();
    void parse_data();
    void parse();
    void readsAPipeWhoseWriterIsSlow();
    void savedFileKeepsTheUsersUmask_data();
    void savedFileKeepsTheUsersUmask();
};

namespace {

// A pipe whose writer is slower than its reader: it never has anything waiting (a reader
// that asks is told it is at its end), yet each read brings a few more bytes, until the
// writer closes it.
class SlowPipe : public QIODevice
{
public:
    // Opening happens in the constructor, so the pipe is readable as soon as it exists; Unbuffered
    // means each read by a caller reaches readData directly.
    explicit SlowPipe(QByteArray text) : m_text(std::move(text))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Once every byte has been handed out, each later read reports end of input.
        if (m_at >= m_text.size())
            return -1; // the writer has closed its end
        // At most three bytes per call, so a four-byte line such as "00\r\n" always arrives split
        // across two reads: the first gives "00\r", the next "\n01", and so on.
        const qint64 count = std::min<qint64>({maxSize, 3, m_text.size() - m_at});
        std::copy_n(m_text.constData() + m_at, count, data);
        m_at += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_text;
    qint64 m_at = 0;
};

} // namespace

// Appends the end to every line, the last included; a caller that wants a final line without a
// line end adds it after the result.
static QByteArray lines(const QList<QByteArray>& body, const QByteArray& end = "\r\n")
{
    QByteArray text;
    for (const QByteArray& line : body)
        text += line + end;
    return text;
}

static QList<QByteArray> repeated(const QByteArray& line, int count)
{
    return QList<QByteArray>(count, line);
}

void TestEeFormat::writesTwoCapitalDigitsAndCrLf()
{
    ParameterImage image;
    for (int address = 0; address < ParameterImage::Size; ++address)
        image.set(address, static_cast<quint8>(address));

    const auto text = EeFormat::serialise(image);
    QVERIFY(text.has_value());
    // 256 entries at four bytes each ("XX\r\n") give 1024; entry n therefore starts at offset n *
    // 4, which the mid() checks rely on.
    QCOMPARE(text->size(), 1024);
    QVERIFY(text->startsWith("00\r\n01\r\n02\r\n"));
    QCOMPARE(text->mid(5 * 4, 4), QByteArray("05\r\n"));
    // Entry 15 and entry 16 sit side by side, where the second digit wraps, showing that values
    // below 16 keep their leading zero.
    QCOMPARE(text->mid(15 * 4, 8), QByteArray("0F\r\n10\r\n"));
    QCOMPARE(text->mid(0xAB * 4, 4), QByteArray("AB\r\n"));
    QVERIFY(text->endsWith("FE\r\nFF\r\n"));

    // What was written reads back as the same bytes.
    const EeFormat::Parsed back = EeFormat::parse(*text);
    QVERIFY(back.ok());
    ParameterImage reloaded;
    EeFormat::apply(back.bytes, reloaded);
    QCOMPARE(reloaded, image);
}

void TestEeFormat::incompleteImageIsNotWritten()
{
    ParameterImage image;
    image.fill(0x55);
    QVERIFY(EeFormat::serialise(image).has_value());

    ParameterImage partial;
    // Only the first 128 entries are set, so the image is incomplete and serialise must give no
    // text rather than padding the gaps.
    partial.setBytes(0, QByteArray(128, '\x11')); // a read that stopped after two blocks
    QVERIFY(!EeFormat::serialise(partial).has_value());
}

void TestEeFormat::suggestedName_data()
{
    QTest::addColumn<QByteArray>("mac"); // empty: MAC entries unset
    QTest::addColumn<QString>("name");   // empty: no name

    QTest::newRow("small values keep their zero")
        << QByteArray::fromHex("000102030405") << "000102030405.ee";
    QTest::newRow("capital letters") << QByteArray::fromHex("a0b1c2d3e4f5") << "A0B1C2D3E4F5.ee";
    QTest::newRow("defaults") << QByteArray(6, '\xff') << "FFFFFFFFFFFF.ee";
    QTest::newRow("MAC unset") << QByteArray() << QString();
}

void TestEeFormat::suggestedName()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, name);

    ParameterImage image;
    image.set(0, 1);
    // The entries just before and just after the MAC are set to 0x99, so a name read from the
    // wrong range would differ from the expected one.
    image.set(ImageLayout::MacStart - 1, 0x99); // neighbours must not leak into the name
    image.set(ImageLayout::MacStart + ImageLayout::MacLength, 0x99);
    // In the "MAC unset" row, entry 0 is still set, so the image is not blank, yet no name is
    // offered.
    if (!mac.isEmpty())
        image.setBytes(ImageLayout::MacStart, mac);

    const auto suggested = EeFormat::suggestedName(image);
    if (name.isEmpty()) {
        QVERIFY(!suggested.has_value());
    } else {
        QVERIFY(suggested.has_value());
        QCOMPARE(*suggested, name);
    }
}

void TestEeFormat::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("problem"); // EeFormat::Problem
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("first"); // value of entry 0 when accepted
    QTest::addColumn<int>("last");  // value of entry 255 when accepted

    using P = EeFormat::Problem;
    const auto ok = int(P::None);

    // For accepted rows, "line" is unused; first and last are the parsed values of entries 0 and
    // 255.
    QTest::newRow("as written") << lines(repeated("3C", 256)) << ok << 0 << 0x3C << 0x3C;
    QTest::newRow("small letters") << lines(repeated("ff", 256)) << ok << 0 << 255 << 255;
    QTest::newRow("extra leading zeros") << lines(repeated("000FF", 256)) << ok << 0 << 255 << 255;
    QTest::newRow("one digit") << lines(repeated("7", 256)) << ok << 0 << 7 << 7;
    QTest::newRow("LF alone") << lines(repeated("A5", 256), "\n") << ok << 0 << 0xA5 << 0xA5;
    QTest::newRow("blanks and tabs") << lines(repeated(" \t1E  ", 256)) << ok << 0 << 0x1E << 0x1E;
    QTest::newRow("last line without line end")
        << lines(repeated("01", 255)) + "02" << ok << 0 << 1 << 2;
    QTest::newRow("300 lines, first 256 count")
        << lines(repeated("11", 255) + QList<QByteArray>{"22"} + repeated("ZZ", 44)) << ok << 0
        << 0x11 << 0x22;

    // For a short file, the reported line is the first one missing: an empty file gives 1, and 255
    // lines give 256.
    QTest::newRow("empty file") << QByteArray() << int(P::TooFewLines) << 1 << 0 << 0;
    QTest::newRow("255 lines") << lines(repeated("00", 255)) << int(P::TooFewLines) << 256 << 0
                               << 0;
    QTest::newRow("value 256") << lines(repeated("00", 9) + QList<QByteArray>{"100"} +
                                        repeated("00", 246))
                               << int(P::AboveFF) << 10 << 0 << 0;
    QTest::newRow("not hexadecimal")
        << lines(repeated("00", 40) + QList<QByteArray>{"G1"} + repeated("00", 215))
        << int(P::NotHexadecimal) << 41 << 0 << 0;
    QTest::newRow("empty line") << lines(repeated("00", 2) + QList<QByteArray>{""} +
                                         repeated("00", 253))
                                << int(P::NotHexadecimal) << 3 << 0 << 0;
    QTest::newRow("0x prefix") << lines(QList<QByteArray>{"0x1F"} + repeated("00", 255))
                               << int(P::NotHexadecimal) << 1 << 0 << 0;
    QTest::newRow("two numbers on a line")
        << lines(QList<QByteArray>{"1F 20"} + repeated("00", 255)) << int(P::NotHexadecimal) << 1
        << 0 << 0;
    QTest::newRow("CR alone is no line end")
        << lines(repeated("00", 256), "\r") << int(P::NotHexadecimal) << 1 << 0 << 0;
    QTest::newRow("binary junk") << lines(QList<QByteArray>{QByteArray("\x01\xfe\x00", 3)} +
                                          repeated("00", 255))
                                 << int(P::NotHexadecimal) << 1 << 0 << 0;
    QTest::newRow("endless line") << lines(repeated("00", 4) +
                                           QList<QByteArray>{QByteArray(5000, '0')} +
                                           repeated("00", 251))
                                  << int(P::LineTooLong) << 5 << 0 << 0;
    // The limit is 1024 characters before the line end; a last line without one may hold a
    // character more, and only what follows the cut tells the two apart.
    QTest::newRow("last line of 1025 zeros without line end")
        << lines(repeated("01", 255)) + QByteArray(1025, '0') << ok << 0 << 1 << 0;
    QTest::newRow("last line of 1025 zeros with line end")
        << lines(repeated("01", 255)) + QByteArray(1025, '0') + "\n"
        << int(P::LineTooLong) << 256 << 0 << 0;
    QTest::newRow("last line of 1026 zeros without line end")
        << lines(repeated("01", 255)) + QByteArray(1026, '0') << int(P::LineTooLong) << 256 << 0
        << 0;
}

void TestEeFormat::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, problem);
    QFETCH(int, line);
    QFETCH(int, first);
    QFETCH(int, last);

    const EeFormat::Parsed parsed = EeFormat::parse(text);
    QCOMPARE(int(parsed.problem), problem);
    // The line number is compared only on failure, and the bytes only on success.
    if (parsed.ok()) {
        QCOMPARE(int(parsed.bytes.front()), first);
        QCOMPARE(int(parsed.bytes.back()), last);
    } else {
        QCOMPARE(parsed.line, line);
    }
}

void TestEeFormat::readsAPipeWhoseWriterIsSlow()
{
    QByteArray text;
    for (int address = 0; address < ParameterImage::Size; ++address)
        text += EeFormat::hexText(static_cast<quint8>(address)) + "\r\n";
    SlowPipe pipe(text);
    const EeFormat::Parsed parsed = EeFormat::read(pipe);
    QVERIFY2(parsed.ok(), qPrintable(QString::number(int(parsed.problem))));
    QCOMPARE(int(parsed.bytes.front()), 0);
    QCOMPARE(int(parsed.bytes.back()), 255);

    // The whole-file checks hold as for a file.
    SlowPipe shortPipe(text.left(255 * 4));
    const EeFormat::Parsed cut = EeFormat::read(shortPipe);
    QCOMPARE(int(cut.problem), int(EeFormat::Problem::TooFewLines));
    QCOMPARE(cut.line, 256);
}

void TestEeFormat::savedFileKeepsTheUsersUmask_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("foundMode"); // the file being replaced; 0: a new file
    QTest::addColumn<int>("expected");

    // A new file gets 0666 with the umask's bits removed: 0666 & ~022 = 0644, and 0666 & ~077 =
    // 0600.
    QTest::newRow("new file, umask 022") << 022 << 0 << 0644;
    QTest::newRow("new file, umask 077") << 077 << 0 << 0600;
    // Umask 022 would give 0644, so getting 0640 shows that the existing file's mode wins over the
    // umask.
    QTest::newRow("replaced file keeps its mode") << 022 << 0640 << 0640;
}

// A file the user saves (Save to File, qdm-cli read -o) is the user's document: it gets what
// the umask gives, unlike the program's own backups, and a replaced file keeps its mode.
void TestEeFormat::savedFileKeepsTheUsersUmask()
{
    QFETCH(int, umask);
    QFETCH(int, foundMode);
    QFETCH(int, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("radio.ee"));
    const QByteArray name = QFile::encodeName(path);
    if (foundMode != 0) {
        // The existing file is written first and then given its mode with chmod, so the mode under
        // test does not depend on the current umask.
        QFile found(path);
        QVERIFY(found.open(QIODevice::WriteOnly) && found.write("00\r\n") == 4);
        found.close();
        QVERIFY(::chmod(name.constData(), mode_t(foundMode)) == 0);
    }
    // umask returns the previous mask, which is restored right after writing and before QVERIFY2,
    // because a failing check returns early and would otherwise leave the changed mask for later
    // tests.
    const mode_t before = ::umask(mode_t(umask));
    ParameterImage image;
    image.fill(0x55);
    QString reason;
    // The image is completely filled, so serialise has a value and value() cannot throw.
    const bool written = EeFormat::writeFile(path, EeFormat::serialise(image).value(), &reason);
    ::umask(before);
    QVERIFY2(written, qPrintable(reason));

    struct stat status
    {
    };
    QVERIFY(::stat(name.constData(), &status) == 0);
    // Masking with 07777 drops the file-type bits from st_mode and keeps the permission, set-id
    // and sticky bits.
    QCOMPARE(int(status.st_mode & 07777), expected);
}

QTEST_GUILESS_MAIN(TestEeFormat)
#include "test_ee_format.moc"
