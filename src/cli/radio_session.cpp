/*
 * Runs one radio's conversation for the command line. The constructor resolves the target to a
 * port number and directory, sets the line, and connects the progress and trace signals to the
 * console; read() or update() then drive the image transfer. update() reads the radio, lets an
 * edit refuse or change the image, lists the changes, writes unless it is a dry run, and records
 * the MAC address, backup path and block counts. read() leaves configuration mode when
 * interrupted, and update() leaves it on every outcome. setWriteOptions() must come before
 * update() for its dry-run and backup choices to apply.
 */
#include "cli/radio_session.h"

#include <QDir>

#include "cli/console.h"
#include "core/image/change_list.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/image/parameter_image.h"
#include "core/protocol/radio_protocol.h"
#include "core/protocol/read_messages.h"
#include "link/write_sequence.h"

// Discovers the ports itself. For a batch of radios, the other constructor can take one shared
// directory instead of discovering the ports for each radio.
RadioSession::RadioSession(const PortOptions::Target& target, const QMap<int, QString>& namedPorts,
                           Console& console)
    : RadioSession(target, PortDirectory::discover(namedPorts, PortDirectory::Reach::EveryPort),
                   console)
{
}

RadioSession::RadioSession(const PortOptions::Target& target, const PortDirectory& system,
                           Console& console)
    : m_console(console), m_exchange(m_link), m_transfer(m_link, m_exchange)
{
    const PortOptions::Route route = PortOptions::resolve(target, system);
    PortSettings settings = target.settings;
    settings.portNumber = route.number;
    m_link.setSettings(settings);
    m_link.setPortDirectory(route.directory);
    // m_where names the port in progress messages. It is the name as given, with the device in
    // parentheses when the directory maps the number to a different device, as in "COM3
    // (/dev/ttyUSB0)".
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
    // The trace clock starts here, so every trace time is the seconds since the session was built,
    // printed with three decimals.
    if (target.trace) {
        m_clock.start();
        QObject::connect(&m_link, &LinkPort::remark, &m_exchange, [this](const QString& text) {
            m_console.message(tr("trace %1 s: %2")
                                  .arg(double(m_clock.nsecsElapsed()) / 1e9, 0, 'f', 3)
                                  .arg(text));
        });
        QObject::connect(&m_exchange, &CommandExchange::finished, &m_exchange,
                         [this](const WireReport::Exchange& exchange,
                                CommandExchange::Outcome outcome,
                                qint64 elapsedMs) { trace(exchange, outcome, elapsedMs); });
    }
}

void RadioSession::trace(const WireReport::Exchange& exchange, CommandExchange::Outcome outcome,
                         qint64 elapsedMs)
{
    // An exchange that got no bytes back shows "nothing" rather than an empty hex string.
    const auto hexOrNothing = [](const QByteArray& bytes) {
        return bytes.isEmpty() ? tr("nothing") : WireReport::hex(bytes);
    };
    QString how;
    switch (outcome) {
    case CommandExchange::Outcome::Answered:
        how = tr("answered");
        break;
    case CommandExchange::Outcome::TimedOut:
        how = tr("no matching answer in %1 ms").arg(exchange.timeoutMs);
        break;
    case CommandExchange::Outcome::PortLost:
        how = tr("port lost");
        break;
    case CommandExchange::Outcome::Aborted:
        how = tr("aborted");
        break;
    case CommandExchange::Outcome::Interrupted:
        how = tr("interrupted, the answer no longer awaited");
        break;
    case CommandExchange::Outcome::Busy:
        how = tr("refused: busy");
        break;
    }
    const double at = double(m_clock.nsecsElapsed()) / 1e9;
    const QString command = WireReport::commandName(exchange.sent);
    // A sent frame that WireReport does not name as a command is labelled "bytes".
    m_console.message(tr("trace %1 s: %2 at %3: sent %4; received %5; %6 after %7 ms")
                          .arg(at, 0, 'f', 3)
                          .arg(command.isEmpty() ? tr("bytes") : command, m_link.lineSettingsText(),
                               WireReport::hex(exchange.sent), hexOrNothing(exchange.received), how)
                          .arg(elapsedMs));
}

void RadioSession::showProgress(ImageTransfer::Step step, int block)
{
    // block is zero-based, so the first block is reported as block 1 of the layout's block count.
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
    // An interrupted read still leaves configuration mode, and it returns Interrupted rather than
    // Failure. noteMac is skipped on every failure, so m_mac keeps whatever was noted before.
    if (result.failure == LinkResult::Failure::Interrupted) {
        // Cut short while entering, the radio may be in configuration mode all the same.
        leave();
        m_console.message(tr("Interrupted; configuration mode was left."));
        return ExitCode::Interrupted;
    }
    if (!result.ok()) {
        m_console.message(ReadMessages::failed());
        if (!result.wire.isEmpty())
            m_console.message(result.wire);
        return ExitCode::Failure;
    }
    noteMac(image);
    return ExitCode::Success;
}

// When the image lacks the MAC range, m_mac keeps its previous value.
void RadioSession::noteMac(const ParameterImage& image)
{
    const auto mac = image.bytes(ImageLayout::MacStart, ImageLayout::MacLength);
    if (!mac)
        return;
    m_mac = ImageText::macAddress(*mac);
}

// The cases are checked in this order: an unconfirmed block first, then nothing written, then
// every block written. With 2 blocks written, none pending and more to go, the last sentence
// applies.
QString RadioSession::interruptedMessage(int blocksWritten, bool blockUnconfirmed)
{
    if (blockUnconfirmed)
        return tr("Interrupted during the write: %1 of %2 blocks were written, and block %3 was "
                  "sent but not acknowledged.  Write the radio again.")
            .arg(blocksWritten)
            .arg(RadioProtocol::BlockCount)
            .arg(blocksWritten + 1);
    if (blocksWritten == 0)
        return tr("Interrupted before writing; the radio keeps its configuration.");
    if (blocksWritten == RadioProtocol::BlockCount)
        return tr("Interrupted after the write, before its check: read the radio again to "
                  "check it.");
    return tr("Interrupted during the write: %1 of %2 blocks were written.  Write the radio "
              "again.")
        .arg(blocksWritten)
        .arg(RadioProtocol::BlockCount);
}

void RadioSession::leave()
{
    // Interrupted before the port was opened: there is nothing to leave.
    if (m_transfer.isInterrupted() && !m_link.isOpen())
        return;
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
    // Stays Failure unless the edit refuses with a code of its own, which the Refused outcome then
    // returns.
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

    // The MAC address is noted from the radio's image as the sequence holds it before any write,
    // so a refused or failed run can still report it.
    noteMac(sequence.radioImage());
    if (result.outcome == WriteSequence::Outcome::Prepared && m_transfer.isInterrupted()) {
        // Nothing is started once interrupted, the copy and the write included.
        result.outcome = WriteSequence::Outcome::Interrupted;
    }
    if (result.outcome == WriteSequence::Outcome::Prepared) {
        m_console.notices(result.notices);
        // The change list compares the radio's image with the edited one, using m_xtal, before
        // anything is written, so a dry run shows the same lines.
        for (const ChangeList::Change& change :
             ChangeList::between(sequence.radioImage(), image, m_xtal))
            m_console.message(change.line());
        if (m_options.dryRun) {
            m_console.message(tr("Dry run: nothing was written."));
            leave();
            return ExitCode::Success;
        }
        // Backups go to m_backups only when the backup option is set; otherwise a null pointer is
        // passed.
        result = sequence.commit(image, m_options.backup ? &m_backups : nullptr);
        m_backupPath = result.backupPath;
        // m_blocksWritten is compared below with MacStart / BlockSize, the zero-based index of the
        // block holding the MAC address. The new MAC is reported only once that block and every
        // block before it were written.
        m_blocksWritten = result.blocksWritten;
        m_blockUnconfirmed = result.blockUnconfirmed;
        // The report gives the MAC address the radio holds now: its block has been written.
        if (m_blocksWritten > ImageLayout::MacStart / ImageLayout::BlockSize)
            noteMac(image);
        if (!result.backupPath.isEmpty())
            m_console.message(tr("The radio's configuration before this write is saved in %1.")
                                  .arg(QDir::toNativeSeparators(result.backupPath)));
        if (!result.backupNotice.isEmpty())
            m_console.message(result.backupNotice);
    }

    // The outcome first, then configuration mode is left, as the window does it.
    m_console.notices(result.notices);
    // An interrupted run replaces the sequence's own message with the block-count message from
    // interruptedMessage().
    if (result.outcome == WriteSequence::Outcome::Interrupted)
        result.message = interruptedMessage(m_blocksWritten, m_blockUnconfirmed);
    m_console.message(result.message);
    if (!result.wire.isEmpty())
        m_console.message(result.wire);
    leave();

    // Prepared, Failed, NotBackedUp and Aborted all end as Failure.
    switch (result.outcome) {
    case WriteSequence::Outcome::Updated:
        return ExitCode::Success;
    case WriteSequence::Outcome::Corrupted:
        return ExitCode::Mismatch;
    case WriteSequence::Outcome::Refused:
        return refusedWith;
    case WriteSequence::Outcome::Interrupted:
        return ExitCode::Interrupted;
    case WriteSequence::Outcome::Prepared:
    case WriteSequence::Outcome::Failed:
    case WriteSequence::Outcome::NotBackedUp:
    case WriteSequence::Outcome::Aborted:
        break;
    }
    return ExitCode::Failure;
}
