#include "cli/image_source.h"

#include "cli/image_file.h"
#include "cli/radio_session.h"

ImageSource ImageSource::file(const QString& path)
{
    ImageSource source;
    source.m_path = path;
    return source;
}

ImageSource ImageSource::radio(const PortOptions::Target& target)
{
    ImageSource source;
    source.m_radio = target;
    return source;
}

std::optional<ParameterImage> ImageSource::load(const QMap<int, QString>& namedPorts,
                                                Console& console) const
{
    if (!m_radio)
        return ImageFile::load(m_path, console);
    ParameterImage image;
    RadioSession session(*m_radio, namedPorts, console);
    if (session.read(image) != ExitCode::Success)
        return std::nullopt;
    return image;
}
