#include "core/files/ee_format.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include "core/image/image_layout.h"

namespace EeFormat {
namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// One line's value, or the problem with it. The line end and blanks are already gone.
std::optional<Problem> lineValue(const QByteArray& digits, quint8& value)
{
    if (digits.isEmpty())
        return Problem::NotHexadecimal;
    for (const char c : digits) {
        if (!isHexDigit(c))
            return Problem::NotHexadecimal;
    }
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == '0')
        ++first;
    const QByteArray significant = digits.mid(first);
    if (significant.size() > 2)
        return Problem::AboveFF;
    value = static_cast<quint8>(significant.toUInt(nullptr, 16));
    return std::nullopt;
}

} // namespace

QByteArray hexText(quint8 value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
}

std::optional<QByteArray> serialise(const ParameterImage& image)
{
    QByteArray text;
    text.reserve(FileSize);
    for (int address = 0; address < LineCount; ++address) {
        const auto entry = image.at(address);
        if (!entry)
            return std::nullopt;
        text += hexText(*entry);
        text += "\r\n";
    }
    return text;
}

std::optional<QString> suggestedName(const ParameterImage& image)
{
    QByteArray name;
    for (int address = ImageLayout::MacStart;
         address < ImageLayout::MacStart + ImageLayout::MacLength; ++address) {
        const auto entry = image.at(address);
        if (!entry)
            return std::nullopt;
        name += hexText(*entry);
    }
    return QString::fromLatin1(name) + QLatin1Char('.') + QLatin1String(Suffix);
}

Parsed read(QIODevice& device)
{
    // Lines are read until the input ends, without asking the device first whether it is at
    // its end: a pipe says so while its writer is still on the way.
    Parsed result;
    for (int index = 0; index < LineCount; ++index) {
        const int line = index + 1;
        // One byte more than the longest line we take, so that a line of exactly that
        // length still shows its line end.
        const QByteArray raw = device.readLine(MaxLineLength + 2);
        if (raw.isEmpty()) {
            // The end of the input, or an error that a file device can tell apart.
            result.problem = Problem::TooFewLines;
            result.line = line;
            return result;
        }
        // A line cut off at the limit is too long if anything follows it; a last line
        // without a line end may hold one character more.
        if (!raw.endsWith('\n') && raw.size() > MaxLineLength && !device.read(1).isEmpty()) {
            result.problem = Problem::LineTooLong;
            result.line = line;
            result.lineText = raw.left(16);
            return result;
        }
        // trimmed() takes the CR of a CR LF line end along with any blanks.
        const QByteArray digits = raw.trimmed();
        quint8 value = 0;
        if (const auto problem = lineValue(digits, value)) {
            result.problem = *problem;
            result.line = line;
            result.lineText = digits.left(16);
            return result;
        }
        result.bytes[static_cast<std::size_t>(index)] = value;
    }
    return result;
}

Parsed parse(const QByteArray& text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

Parsed readOpened(QFileDevice& file)
{
    Parsed parsed = read(file);
    // A read error looks like the end of the input; the device knows better.
    if (file.error() != QFileDevice::NoError) {
        parsed.problem = Problem::ReadFailed;
        parsed.reason = file.errorString();
    }
    return parsed;
}

Parsed readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Parsed failed;
        failed.problem = Problem::OpenFailed;
        failed.reason = file.errorString();
        return failed;
    }
    return readOpened(file);
}

namespace {

// Writes all of the text to a file opened unbuffered, or says why not. (A buffered
// QFileDevice takes a short write at flush time, the disk filling up, as success, and
// QSaveFile would then commit a truncated file.) Writing on after a short write brings out
// the system's reason.
bool writeAll(QFileDevice& file, const QByteArray& text)
{
    qint64 done = 0;
    while (done < text.size()) {
        const qint64 written = file.write(text.constData() + done, text.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A named pipe, a terminal, a device or a descriptor's /dev/fd name: written as it is. A
// new file renamed over one would leave its reader with nothing and the node gone.
bool isSpecialFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

bool writeDirectly(const QString& path, const QByteArray& text, QString* reason)
{
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAll(file, text);
    if (ok) {
        file.close();
        ok = file.error() == QFileDevice::NoError;
    }
    if (!ok && reason)
        *reason = file.errorString();
    return ok;
}

} // namespace

bool writeFile(const QString& path, const QByteArray& text, QString* reason)
{
    if (isSpecialFile(path))
        return writeDirectly(path, text, reason);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAll(file, text) &&
        file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    file.cancelWriting();
    return false;
}

void apply(const Bytes& bytes, ParameterImage& image)
{
    for (int address = 0; address < LineCount; ++address)
        image.set(address, bytes[static_cast<std::size_t>(address)]);
}

} // namespace EeFormat
