#include "cli/radio_session.h"

#include <QDir>

#include "cli/console.h"
#include "core/image/change_list.h"
#include "core/image/image_layout.h"
#include "core/image/parameter_image.h"
#include "core/protocol/read_messages.h"
#include "link/write_sequence.h"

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
    // Every Windows the tool runs on is of the NT family, where RTS/CTS follows RTS.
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
        m_console.progress(tr("Entering configuration mode on %1...").arg(m_where));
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
        m_console.progress(tr("Leaving configuration mode..."));
        break;
    }
}

ExitCode RadioSession::read(ParameterImage& image)
{
    const LinkResult result = m_transfer.readImage(image);
    m_console.notices(result.notices);
    if (!result.ok()) {
        m_console.message(ReadMessages::failed());
        return ExitCode::Failure;
    }
    return ExitCode::Success;
}

void RadioSession::leave()
{
    // Whether the radio answered is of no consequence here, as in the window; a port that
    // would not close says so.
    const LinkResult left = m_transfer.leaveConfigurationMode();
    m_console.notices(left.notices);
}

void RadioSession::setWriteOptions(const WriteOptions& options, int xtal)
{
    m_options = options;
    m_xtal = xtal;
}

ExitCode RadioSession::update(const Edit& edit)
{
    ExitCode refusedWith = ExitCode::Failure;
    ParameterImage image;
    WriteSequence sequence(m_transfer);
    WriteSequence::Result result =
        sequence.prepare(image, [&](ParameterImage& radio) -> std::optional<QString> {
            const auto refusal = edit(radio);
            if (!refusal)
                return std::nullopt;
            refusedWith = refusal->code;
            return refusal->message;
        });

    if (result.outcome == WriteSequence::Outcome::Prepared) {
        m_console.notices(result.notices);
        for (const ChangeList::Change& change :
             ChangeList::between(sequence.radioImage(), image, m_xtal))
            m_console.message(change.line());
        if (m_options.dryRun) {
            m_console.message(tr("Dry run: nothing was written."));
            leave();
            return ExitCode::Success;
        }
        result = sequence.commit(image, m_options.backup ? &m_backups : nullptr);
        if (!result.backupPath.isEmpty())
            m_console.message(tr("The radio's configuration before this write is saved in %1.")
                                  .arg(QDir::toNativeSeparators(result.backupPath)));
    }

    // The outcome first, then configuration mode is left, as the window does it.
    m_console.notices(result.notices);
    m_console.message(result.message);
    leave();

    switch (result.outcome) {
    case WriteSequence::Outcome::Updated:
        return ExitCode::Success;
    case WriteSequence::Outcome::Corrupted:
        return ExitCode::Mismatch;
    case WriteSequence::Outcome::Refused:
        return refusedWith;
    case WriteSequence::Outcome::Prepared:
    case WriteSequence::Outcome::Failed:
    case WriteSequence::Outcome::NotBackedUp:
    case WriteSequence::Outcome::Aborted:
        break;
    }
    return ExitCode::Failure;
}
