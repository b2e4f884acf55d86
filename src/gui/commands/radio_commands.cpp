#include "gui/commands/radio_commands.h"

#include <QStatusBar>
#include <QStringList>

#include <optional>

#include "core/image/change_list.h"
#include "core/image/checked_encoder.h"
#include "core/image/image_layout.h"
#include "core/protocol/read_messages.h"
#include "gui/commands/radio_progress.h"
#include "gui/form/form_reader.h"
#include "gui/form/messages.h"
#include "gui/form/program_state.h"
#include "link/serial_link.h"
#include "link/write_sequence.h"

namespace {

// Steps a command shows in its progress bar: entering, the four blocks of each pass, leaving.
constexpr int ReadSteps = 1 + ImageLayout::BlockCount + 1;
constexpr int WriteSteps = 1 + 3 * ImageLayout::BlockCount + 1;

bool aborted(const LinkResult& result)
{
    return result.failure == LinkResult::Failure::Aborted;
}

} // namespace

RadioCommands::RadioCommands(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)),
      m_progress(new RadioProgress(m_parts.statusBar, this))
{
    connect(&m_parts.transfer, &ImageTransfer::progress, this, &RadioCommands::onProgress);
}

RadioCommands::~RadioCommands() = default;

void RadioCommands::onProgress(ImageTransfer::Step step, int block)
{
    if (!m_progress->isRunning())
        return;
    const int count = ImageLayout::BlockCount;
    switch (step) {
    case ImageTransfer::Step::Entering:
        m_progress->advance(tr("Entering configuration mode..."));
        break;
    case ImageTransfer::Step::BlockRead:
        m_progress->advance(tr("Block %1 of %2 read").arg(block + 1).arg(count));
        break;
    case ImageTransfer::Step::BlockWritten:
        m_progress->advance(tr("Block %1 of %2 written").arg(block + 1).arg(count));
        break;
    case ImageTransfer::Step::BlockVerified:
        m_progress->advance(tr("Block %1 of %2 verified").arg(block + 1).arg(count));
        break;
    case ImageTransfer::Step::Leaving:
        m_progress->advance(tr("Leaving configuration mode..."));
        break;
    }
}

void RadioCommands::showNotices(const LinkNotices& notices)
{
    for (const LinkNotice& notice : notices)
        Messages::show(m_parts.messageParent, notice.text, Messages::Buttons::Ok, notice.details);
}

void RadioCommands::readRadio()
{
    std::optional<CommandLock::Hold> hold(std::in_place, m_parts.lock);
    if (!hold->held())
        return;

    m_progress->begin(ReadSteps);
    const LinkResult result = m_parts.transfer.readImage(m_parts.image);
    if (aborted(result)) {
        m_progress->end();
        return; // the window is closing
    }
    LinkNotices notices = result.notices;
    // A radio that never answered the enter command leaves the port open, and with it the
    // device held away from every other program until the next command. Let it go now; there
    // is no configuration mode to leave.
    SerialLink& link = m_parts.link;
    if (!result.ok() && link.isOpen() && !link.close())
        notices.append(
            {LinkNotice::Kind::CloseFailed, tr("Unable to close port."), link.errorDetails()});
    m_progress->end();
    hold.reset();

    showNotices(notices);
    if (!result.ok()) {
        Messages::show(m_parts.messageParent, ReadMessages::failed(), Messages::Buttons::Ok,
                       result.wire, result.silent ? Messages::silentRadioHint() : QString());
        return;
    }
    // A decode that meets a value it cannot show says so itself; the read still succeeded.
    (void)m_parts.showImage();
    m_parts.radioHolds(m_parts.image);
    Messages::show(m_parts.messageParent, ReadMessages::succeeded());
}

bool RadioCommands::confirmWrite(const FormValues& values, const QString& changes)
{
    const QString ff = QStringLiteral("FF");
    // A server in a point-to-point system whose destination ends in FF FF FF reaches nobody.
    const bool unaddressed = !values.multiBuild && values.roleIndex == 0 &&
                             values.destAddr.at(3) == ff && values.destAddr.at(4) == ff &&
                             values.destAddr.at(5) == ff;
    const QString question = unaddressed
                                 ? tr("This radio is not addressed to any other radio. \r\n"
                                      "Press OK to continue and save these changes to the QDM.")
                                 : tr("Press OK to save these changes to the QDM.");
    return Messages::show(m_parts.messageParent, question, Messages::Buttons::OkCancel, changes);
}

void RadioCommands::writeRadio()
{
    if (m_parts.lock.isHeld())
        return;
    if (!m_parts.image.isSet(255)) {
        Messages::show(m_parts.messageParent,
                       tr("You must fill in all of the values before programming the radio."));
        return;
    }
    std::optional<CommandLock::Hold> hold(std::in_place, m_parts.lock);
    if (!hold->held())
        return;

    // The question comes once the radio's own image is in: what will change is what the
    // form lays over that image, including anything the radio changed since it was read.
    // Until the user says OK the program's image and the form stay as they were.
    m_progress->begin(WriteSteps);
    ParameterImage image = m_parts.image;
    WriteSequence sequence(m_parts.transfer);
    FormValues values;
    WriteSequence::Result result =
        sequence.prepare(image, [this, &values](ParameterImage& radio) -> std::optional<QString> {
            values = FormReader::read(m_parts.form, m_parts.state.multiBuild);
            return CheckedEncoder::encode(values, m_parts.state.timeoutMinimum, radio);
        });
    if (result.outcome == WriteSequence::Outcome::Aborted) {
        m_progress->end();
        return; // the window is closing; the port has been closed under us
    }

    m_progress->pauseCursor();
    showNotices(result.notices);
    if (result.outcome == WriteSequence::Outcome::Prepared) {
        const auto changes = ChangeList::between(sequence.radioImage(), image, m_parts.state.xtal);
        if (!confirmWrite(values, ChangeList::text(changes))) {
            leave(hold);
            return;
        }
        FormReader::settleMacEntries(m_parts.form, values);
        m_progress->resumeCursor();
        result = sequence.commit(image, &m_backups);
        if (result.outcome == WriteSequence::Outcome::Aborted) {
            m_progress->end();
            return;
        }
        m_progress->pauseCursor();
        showNotices(result.notices);
    }
    m_parts.image = image;
    // The user reads the outcome before the radio is let go; no busy cursor over the boxes.
    // Where the radio's former configuration went is said in the box itself, not only in the
    // details, and so is the likely cause when the radio stayed silent.
    QStringList informative;
    if (result.silent)
        informative.append(Messages::silentRadioHint());
    if (!result.backupNote.isEmpty())
        informative.append(result.backupNote);
    // A backups folder that others could open, and was closed to them, is told in the details.
    QStringList details{result.wire, result.backupNotice};
    details.removeAll(QString());
    Messages::show(m_parts.messageParent, result.message, Messages::Buttons::Ok,
                   details.join(QStringLiteral("\n\n")), informative.join(QStringLiteral("\n\n")));
    // The radio holds the form's values now: they are what the form is compared with.
    if (result.outcome == WriteSequence::Outcome::Updated)
        m_parts.radioHolds(image);
    leave(hold);
}

void RadioCommands::leave(std::optional<CommandLock::Hold>& hold)
{
    m_progress->resumeCursor();
    const LinkResult left = m_parts.transfer.leaveConfigurationMode();
    m_progress->end();
    hold.reset();
    if (!aborted(left))
        showNotices(left.notices);
}
