#include "cli/radio_session.h"

#include "cli/console.h"
#include "image/parameter_image.h"

namespace {

QString unableToRead()
{
    return RadioSession::tr("Unable to read QDM.  Please cycle power and try again.");
}

QString unableToWrite()
{
    return RadioSession::tr("Unable to write QDM.  Please cycle power and try again.");
}

} // namespace

RadioSession::RadioSession(const PortOptions::Target& target, const QMap<int, QString>& namedPorts,
                           Console& console)
    : m_console(console), m_exchange(m_link), m_transfer(m_link, m_exchange)
{
    const PortOptions::Route route = PortOptions::resolve(target, namedPorts);
    PortSettings settings = target.settings;
    settings.portNumber = route.number;
    m_link.setSettings(settings);
    m_link.setPortDirectory(route.directory);
    const QString device = route.directory.device(route.number).value_or(QString());
    m_where = device.isEmpty() || device == target.port
                  ? target.port
                  : QStringLiteral("%1 (%2)").arg(target.port, device);
    m_link.setNtFamily(false); // RTS/CTS follows RTS only on the Windows NT family
#ifdef Q_OS_WIN
    m_link.setNtFamily(true);
#endif
    // The line starts with RTS off, as the window's PC settings leave it.
    m_link.setRts(false);
    QObject::connect(&m_transfer, &ImageTransfer::progress, &m_transfer,
                     [this](ImageTransfer::Step step, int block) { showProgress(step, block); });
}

void RadioSession::showProgress(ImageTransfer::Step step, int block)
{
    const int count = ImageLayout::BlockCount;
    switch (step) {
    case ImageTransfer::Step::Entering:
        m_console.progress(tr("Entering configuration mode on %1…").arg(m_where));
        break;
    case ImageTransfer::Step::BlockRead:
        m_console.progress(tr("Read block %1 of %2.").arg(block + 1).arg(count));
        break;
    case ImageTransfer::Step::BlockWritten:
        m_console.progress(tr("Wrote block %1 of %2.").arg(block + 1).arg(count));
        break;
    case ImageTransfer::Step::BlockVerified:
        m_console.progress(tr("Checked block %1 of %2.").arg(block + 1).arg(count));
        break;
    case ImageTransfer::Step::Leaving:
        m_console.progress(tr("Leaving configuration mode…"));
        break;
    }
}

ExitCode RadioSession::read(ParameterImage& image)
{
    const LinkResult result = m_transfer.readImage(image);
    m_console.notices(result.notices);
    if (!result.ok()) {
        m_console.message(unableToRead());
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}

ExitCode RadioSession::writeFailed(const LinkResult& result)
{
    m_console.notices(result.notices);
    m_console.message(unableToWrite());
    leave();
    return ExitCode::Failure;
}

void RadioSession::leave()
{
    // Whether the radio answered is of no consequence here, as in the window; a port that
    // would not close says so.
    const LinkResult left = m_transfer.leaveConfigurationMode();
    m_console.notices(left.notices);
}

ExitCode RadioSession::update(const Edit& edit)
{
    const LinkResult entered = m_transfer.enterConfigurationMode();
    if (!entered.ok())
        return writeFailed(entered);

    // The radio's own image underneath: every byte the edit does not set keeps the radio's
    // value, whatever the file or the command line held.
    ParameterImage image;
    const LinkResult read = m_transfer.readImage(image, {.verify = false, .modeEntered = true});
    if (!read.ok())
        return writeFailed(read);
    m_console.notices(read.notices);

    if (const auto refusal = edit(image)) {
        m_console.message(refusal->message);
        leave();
        return refusal->code;
    }

    const LinkResult written = m_transfer.writeImage(image, true);
    if (!written.ok())
        return writeFailed(written);
    m_console.notices(written.notices);

    const LinkResult verified = m_transfer.readImage(image, {.verify = true, .modeEntered = true});
    if (!verified.ok())
        return writeFailed(verified);
    m_console.notices(verified.notices);

    ExitCode code = ExitCode::Success;
    if (m_transfer.readBackMismatch()) {
        m_console.message(tr("EEPROM corrupted! Contact technical support for assistance."));
        code = ExitCode::Mismatch;
    } else {
        m_console.message(tr("EEPROM successfully updated.  Power must be cycled on the QDM "
                             "before changes will take effect."));
    }
    leave();
    return code;
}
