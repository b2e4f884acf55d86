#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

#include "core/image/parameter_image.h"

class QFileDevice;
class QIODevice;

// The ".ee" parameter file: one line per image entry, address 0 first, each line the entry's
// value as two capital hexadecimal digits followed by CR LF. No header, no checksum; a file
// the program writes is exactly 1024 bytes.
//
// Reading is more lenient than writing: either letter case, any number of leading zeros,
// blanks around the digits and lines ended by LF alone are accepted; lines after the 256th
// are ignored. A file is read and checked whole before any of it is used.
namespace EeFormat {

constexpr int LineCount = ParameterImage::Size;
constexpr int FileSize = LineCount * 4;
constexpr auto Suffix = "ee";

// Longest line read before giving up on it; a real line holds two digits.
constexpr int MaxLineLength = 1024;

using Bytes = std::array<quint8, LineCount>;

// One entry as a file line shows it, without the line end: "05", "FF".
[[nodiscard]] QByteArray hexText(quint8 value);

// The file's whole text. Nothing when an entry is unset: a file always holds 256 values.
[[nodiscard]] std::optional<QByteArray> serialise(const ParameterImage& image);

// The name offered when saving: the six MAC-address bytes (128..133) as twelve capital hex
// digits, then ".ee". Nothing when one of them is unset.
[[nodiscard]] std::optional<QString> suggestedName(const ParameterImage& image);

enum class Problem
{
    None,
    OpenFailed,     // the file could not be opened; reason says why
    TooFewLines,    // the file ends before line 256; line = the first missing line
    NotHexadecimal, // the line holds something other than hexadecimal digits
    AboveFF,        // a hexadecimal number above 255
    LineTooLong,    // longer than MaxLineLength
    ReadFailed,     // the device reported an error; reason (or its errorString()) says why
};

struct Parsed
{
    Bytes bytes{};
    Problem problem = Problem::None;
    int line = 0;        // 1-based line the problem is on
    QByteArray lineText; // that line without its line end and surrounding blanks
    QString reason;      // the system's words, when the file could not be opened or read

    [[nodiscard]] bool ok() const { return problem == Problem::None; }
};

// Reads lines from the device until 256 have been read, the input ends or a problem is found.
// Any kind of input will do: a file, a pipe, a terminal.
[[nodiscard]] Parsed read(QIODevice& device);
// The same on an open file, with a read error told apart from the end of the input.
[[nodiscard]] Parsed readOpened(QFileDevice& file);
[[nodiscard]] Parsed parse(const QByteArray& text);

// Reads and checks a whole file. It touches no image: a caller uses the bytes only when
// the file was good.
[[nodiscard]] Parsed readFile(const QString& path);

// Writes the text so that a file ends up holding either all of it or what it held before:
// the text goes to a new file beside it, which replaces it only once complete. A named
// pipe, a device or a /dev/fd/N name is no file to replace: the text is written to it as
// it is. False, with the system's reason, when that cannot be done.
[[nodiscard]] bool writeFile(const QString& path, const QByteArray& text, QString* reason);

// Puts parsed bytes into every entry of the image.
void apply(const Bytes& bytes, ParameterImage& image);

} // namespace EeFormat
