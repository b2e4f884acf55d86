// Fuzz target: reading ".ee" parameter files (EeFormat).
//
// The input is used twice. As a file's text, it is read and the outcome compared with the file
// rules written out again here, line by line: the first 256 lines count, each one hexadecimal
// number of any case and any number of leading zeros from 0 to FF, blanks and a CR around it
// allowed; the first line that breaks a rule, or a missing line, is the problem reported.
// As an image (its first 256 bytes), it is written as a file, that text is varied in the ways
// a reader must accept (small letters, LF line ends, leading zeros, blanks, lines after the
// 256th, no final line end; picked by byte 256) and read back: the same bytes must come out.

#include <QByteArray>

#include <cstdint>

#include "fuzz_check.h"
#include "core/files/ee_format.h"

namespace {

using EeFormat::Problem;

struct Expected
{
    Problem problem = Problem::None;
    int line = 0;
    QByteArray lineText;
    EeFormat::Bytes bytes{};
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Expected expectedFor(const QByteArray& text)
{
    Expected e;
    qsizetype at = 0;
    for (int index = 0; index < EeFormat::LineCount; ++index) {
        e.line = index + 1;
        if (at >= text.size()) {
            e.problem = Problem::TooFewLines;
            return e;
        }
        const qsizetype newline = text.indexOf('\n', at);
        const bool ended = newline >= 0;
        const QByteArray content = text.mid(at, (ended ? newline : text.size()) - at);
        at = ended ? newline + 1 : text.size();
        // The longest line taken has MaxLineLength characters before its line end; a last
        // line without one may have one character more.
        if (content.size() > EeFormat::MaxLineLength + (ended ? 0 : 1)) {
            e.problem = Problem::LineTooLong;
            e.lineText = content.left(16);
            return e;
        }
        qsizetype first = 0;
        qsizetype last = content.size();
        while (first < last && isBlank(content.at(first)))
            ++first;
        while (last > first && isBlank(content.at(last - 1)))
            --last;
        const QByteArray digits = content.mid(first, last - first);
        e.lineText = digits.left(16);
        if (digits.isEmpty()) {
            e.problem = Problem::NotHexadecimal;
            return e;
        }
        int value = 0;
        for (const char c : digits) {
            const int digit = hexValue(c);
            if (digit < 0) {
                e.problem = Problem::NotHexadecimal;
                return e;
            }
            value = value * 16 + digit;
            if (value > 255) {
                // Keep reading the line: a character that is no digit further on decides.
                value = 256;
            }
        }
        if (value > 255) {
            e.problem = Problem::AboveFF;
            return e;
        }
        e.bytes[std::size_t(index)] = quint8(value);
        e.lineText.clear();
    }
    e.line = 0;
    return e;
}

// The canonical file of `bytes`, varied as a reader must accept.
QByteArray variedFile(const EeFormat::Bytes& bytes, std::uint8_t how)
{
    QByteArray text;
    for (const quint8 value : bytes) {
        QByteArray digits = EeFormat::hexText(value);
        if (how & 0x01)
            digits = digits.toLower();
        if (how & 0x02)
            digits.prepend("000");
        if (how & 0x04)
            digits = " \t" + digits + "  ";
        text += digits + ((how & 0x08) ? "\n" : "\r\n");
    }
    if (how & 0x10)
        text += "not a number\r\n1FF\r\n\r\n";
    if (how & 0x20)
        text.chop((how & 0x08) ? 1 : 2);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));

    // The input as a file.
    const EeFormat::Parsed parsed = EeFormat::parse(text);
    const Expected expected = expectedFor(text);
    FUZZ_CHECK(parsed.problem == expected.problem);
    if (parsed.ok()) {
        FUZZ_CHECK(parsed.bytes == expected.bytes);
        // What was read is written back as the canonical 1024 bytes and reads the same.
        ParameterImage image;
        EeFormat::apply(parsed.bytes, image);
        const std::optional<QByteArray> written = EeFormat::serialise(image);
        FUZZ_CHECK(written && written->size() == EeFormat::FileSize);
        const EeFormat::Parsed again = EeFormat::parse(*written);
        FUZZ_CHECK(again.ok() && again.bytes == parsed.bytes);
    } else {
        FUZZ_CHECK(parsed.line == expected.line);
        if (parsed.problem != Problem::TooFewLines)
            FUZZ_CHECK(parsed.lineText == expected.lineText);
    }

    // The input as an image, written and read back through every accepted variation.
    EeFormat::Bytes bytes{};
    for (std::size_t a = 0; a < bytes.size(); ++a)
        bytes[a] = a < size ? data[a] : quint8(a * 7 + 3);
    const std::uint8_t how = size > bytes.size() ? data[bytes.size()] : 0;
    const EeFormat::Parsed varied = EeFormat::parse(variedFile(bytes, how));
    FUZZ_CHECK(varied.ok());
    FUZZ_CHECK(varied.bytes == bytes);
    ParameterImage image;
    EeFormat::apply(bytes, image);
    const std::optional<QString> name = EeFormat::suggestedName(image);
    FUZZ_CHECK(name && name->size() == 12 + 3 && name->endsWith(QLatin1String(".ee")));
    return 0;
}
