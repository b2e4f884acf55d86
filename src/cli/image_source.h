#pragma once

#include <QMap>
#include <QString>

#include <optional>

#include "cli/exit_code.h"
#include "cli/port_options.h"
#include "core/image/parameter_image.h"

class Console;

// Where show and diff take an image from: a parameter file, or the radio itself (read as
// the window's Read Radio reads it).
class ImageSource
{
public:
    [[nodiscard]] static ImageSource file(const QString& path);
    [[nodiscard]] static ImageSource radio(const PortOptions::Target& target);

    // Nothing when the file or the radio could not be read; the console says why, and
    // `failure` holds the exit status (130 when SIGINT, SIGTERM or SIGHUP cut a read short).
    [[nodiscard]] std::optional<ParameterImage>
    load(const QMap<int, QString>& namedPorts, Console& console, ExitCode* failure = nullptr) const;

private:
    ImageSource() = default;

    QString m_path;
    std::optional<PortOptions::Target> m_radio;
};
