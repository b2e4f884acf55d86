/*
 * Names where an image comes from: a file path or a radio target, set by one of the two factories.
 * load reads from the radio whenever a target is held, and otherwise from the path.
 */
#include "cli/image_source.h"

#include "cli/image_file.h"
#include "cli/interrupt_watch.h"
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
                                                Console& console, ExitCode* failure) const
{
    // Failure is set first, so a file that cannot be read reports status 1 even though ImageFile
    // gives no code of its own.
    if (failure)
        *failure = ExitCode::Failure;
    if (!m_radio)
        return ImageFile::load(m_path, console);
    ParameterImage image;
    RadioSession session(*m_radio, namedPorts, console);
    // Ctrl-C while the radio is in configuration mode: it is let go before the program ends.
    const InterruptWatch watch([&session] { session.interrupt(); });
    // The watch lives only for this read; its destructor puts back the signals' former handling
    // before the image is returned.
    const ExitCode code = session.read(image);
    if (code != ExitCode::Success) {
        if (failure)
            *failure = code;
        return std::nullopt;
    }
    return image;
}
