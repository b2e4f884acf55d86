#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

#include "core/image/parameter_image.h"

class Console;

// ".ee" parameter files on the command line: read whole and checked before any of it is
// used, from a file or a pipe alike; written atomically, or straight into a named pipe or
// a device. "-" stands for standard input.
class ImageFile
{
    Q_DECLARE_TR_FUNCTIONS(ImageFile)

public:
    // Nothing when the file cannot be read as a parameter file; the console says why.
    [[nodiscard]] static std::optional<ParameterImage> load(const QString& path, Console& console);
    // The file appears whole or not at all; an existing file is replaced only by a complete
    // new one. False (and the console says why) when it could not be written.
    [[nodiscard]] static bool save(const QString& path, const ParameterImage& image,
                                   Console& console);
};
