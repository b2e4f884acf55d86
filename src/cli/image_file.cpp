/*
 * Turns parameter-file paths into images and back for the command line. load reads the whole file,
 * or standard input for "-", through EeFormat. It turns any parse problem into one console message
 * that names the path, and fills a ParameterImage only after a clean parse. save serialises the
 * image and hands the text to EeFormat::writeFile; neither function keeps state between calls.
 */
#include "cli/image_file.h"

#include <QFile>

#include <cstdio>

#include "cli/console.h"
#include "core/files/ee_format.h"

namespace {

// Gives one message per problem kind, each led by the path, with the line number and offending
// text taken from the parse result. None gives an empty string, which load never asks for because
// it calls this only after a failed parse.
QString problemText(const EeFormat::Parsed& parsed, const QString& path)
{
    const QString line = QString::fromLatin1(parsed.lineText);
    switch (parsed.problem) {
    case EeFormat::Problem::OpenFailed:
        return ImageFile::tr("%1: %2").arg(path, parsed.reason);
    case EeFormat::Problem::TooFewLines:
        return ImageFile::tr("%1: the file ends before line %2; a parameter file has %3 lines.")
            .arg(path)
            .arg(parsed.line)
            .arg(EeFormat::LineCount);
    case EeFormat::Problem::NotHexadecimal:
        return ImageFile::tr("%1: line %2 (\"%3\") is not a hexadecimal number.")
            .arg(path)
            .arg(parsed.line)
            .arg(line);
    case EeFormat::Problem::AboveFF:
        return ImageFile::tr("%1: line %2 (\"%3\") is above FF.")
            .arg(path)
            .arg(parsed.line)
            .arg(line);
    case EeFormat::Problem::LineTooLong:
        return ImageFile::tr("%1: line %2 is too long for a parameter file.")
            .arg(path)
            .arg(parsed.line);
    case EeFormat::Problem::ReadFailed:
        return ImageFile::tr("%1: %2").arg(path, parsed.reason);
    case EeFormat::Problem::None:
        break;
    }
    return {};
}

EeFormat::Parsed readStandardInput()
{
    // A QFile opened on the already-open stdin stream, so a pipe goes through the same readOpened
    // checks as a named file.
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        EeFormat::Parsed failed;
        failed.problem = EeFormat::Problem::OpenFailed;
        failed.reason = input.errorString();
        return failed;
    }
    return EeFormat::readOpened(input);
}

} // namespace

std::optional<ParameterImage> ImageFile::load(const QString& path, Console& console)
{
    // Only the exact text "-" picks standard input; every other path, a named pipe or device
    // included, goes to readFile.
    const EeFormat::Parsed parsed =
        path == QLatin1String("-") ? readStandardInput() : EeFormat::readFile(path);
    if (!parsed.ok()) {
        console.message(problemText(parsed, path));
        return std::nullopt;
    }
    ParameterImage image;
    EeFormat::apply(parsed.bytes, image);
    return image;
}

bool ImageFile::save(const QString& path, const ParameterImage& image, Console& console)
{
    const auto text = EeFormat::serialise(image);
    QString reason;
    // serialise gives nothing for an incomplete image, and that case shares the single error
    // message below with a failed write.
    if (!text) {
        // A read that succeeded fills every entry; this would be a fault of the program.
        reason = tr("the image is incomplete");
    } else if (EeFormat::writeFile(path, *text, &reason)) {
        return true;
    }
    console.message(tr("%1: %2").arg(path, reason));
    return false;
}
