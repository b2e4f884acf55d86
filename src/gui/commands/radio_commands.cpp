#include "gui/commands/radio_commands.h"

#include <QStatusBar>
#include <QStringList>

#include <optional>

#include "gui/form/form_reader.h"
#include "core/image/image_layout.h"
#include "gui/commands/radio_progress.h"
#include "core/protocol/read_messages.h"
#include "link/write_sequence.h"
#include "gui/window/main_window.h"
#include "gui/window/messages.h"
#include "core/image/change_list.h"
#include "gui/form/pending_changes.h"
#include "core/image/checked_encoder.h"

namespace {

// Steps a command shows in its progress bar: entering, the four blocks of each pass, leaving.
constexpr int ReadSteps = 1 + ImageLayout::BlockCount + 1;
constexpr int WriteSteps = 1 + 3 * ImageLayout::BlockCount + 1;

bool aborted(const LinkResult& result)
{
    return result.failure == LinkResult::Failure::Aborted;
}

} // namespace

RadioCommands::RadioCommands(MainWindow& window)
    : QObject(&window), m_window(window), m_progress(new RadioProgress(*window.statusBar(), this))
{
    connect(&m_window.transfer(), &ImageTransfer::progress, this, &RadioCommands::onProgress);
    connect(&m_window.commandLock(), &CommandLock::heldChanged, this,
            [this](bool held) { enableCommands(!held); });
}

RadioCommands::~RadioCommands() = default;

void RadioCommands::enableCommands(bool enabled)
{
    auto& ui = m_window.ui();
    for (QPushButton* button :
         {ui.Button_Read, ui.Button_Write, ui.Command4_1, ui.Command3_1, ui.Command2})
        button->setEnabled(enabled);
}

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
        Messages::show(&m_window, notice.text, Messages::Buttons::Ok, notice.details);
}

void RadioCommands::readRadio()
{
    std::optional<CommandLock::Hold> hold(std::in_place, m_window.commandLock());
    if (!hold->held())
        return;

    m_progress->begin(ReadSteps);
    const LinkResult result = m_window.transfer().readImage(m_window.image());
    if (aborted(result)) {
        m_progress->end();
        return; // the window is closing
    }
    LinkNotices notices = result.notices;
    // A radio that never answered the enter command leaves the port open, and with it the
    // device held away from every other program until the next command. Let it go now; there
    // is no configuration mode to leave.
    SerialLink& link = m_window.link();
    if (!result.ok() && link.isOpen() && !link.close())
        notices.append(
            {LinkNotice::Kind::CloseFailed, tr("Unable to close port."), link.errorDetails()});
    m_progress->end();
    hold.reset();

    showNotices(notices);
    if (!result.ok()) {
        Messages::show(&m_window, ReadMessages::failed(), Messages::Buttons::Ok, result.wire,
                       result.silent ? Messages::silentRadioHint() : QString());
        return;
    }
    // A decode that meets a value it cannot show says so itself; the read still succeeded.
    (void)m_window.decodeImage();
    m_window.pendingChanges().referToImage(PendingChanges::Source::Radio, m_window.image());
    Messages::show(&m_window, ReadMessages::succeeded());
}

bool RadioCommands::confirmWrite(const QString& changes)
{
    auto& ui = m_window.ui();
    const QString ff = QStringLiteral("FF");
    // A server in a point-to-point system whose destination ends in FF FF FF reaches nobody.
    const bool unaddressed = !m_window.state().multiBuild && ui.CS_Box2->currentIndex() == 0 &&
                             ui.Box_DestAddr_3->text() == ff && ui.Box_DestAddr_4->text() == ff &&
                             ui.Box_DestAddr_5->text() == ff;
    const QString question = unaddressed
                                 ? tr("This radio is not addressed to any other radio. \r\n"
                                      "Press OK to continue and save these changes to the QDM.")
                                 : tr("Press OK to save these changes to the QDM.");
    return Messages::show(&m_window, question, Messages::Buttons::OkCancel, changes);
}

void RadioCommands::writeRadio()
{
    if (m_window.commandLock().isHeld())
        return;
    if (!m_window.image().isSet(255)) {
        Messages::show(&m_window,
                       tr("You must fill in all of the values before programming the radio."));
        return;
    }
    std::optional<CommandLock::Hold> hold(std::in_place, m_window.commandLock());
    if (!hold->held())
        return;

    // The question comes once the radio's own image is in: what will change is what the
    // form lays over that image, including anything the radio changed since it was read.
    // Until the user says OK the program's image and the form stay as they were.
    m_progress->begin(WriteSteps);
    ParameterImage image = m_window.image();
    WriteSequence sequence(m_window.transfer());
    FormValues values;
    WriteSequence::Result result =
        sequence.prepare(image, [this, &values](ParameterImage& radio) -> std::optional<QString> {
            values = FormReader::read(m_window.ui(), m_window.state().multiBuild);
            return CheckedEncoder::encode(values, m_window.state().timeoutMinimum, radio);
        });
    if (result.outcome == WriteSequence::Outcome::Aborted) {
        m_progress->end();
        return; // the window is closing; the port has been closed under us
    }

    m_progress->pauseCursor();
    showNotices(result.notices);
    if (result.outcome == WriteSequence::Outcome::Prepared) {
        const auto changes = ChangeList::between(sequence.radioImage(), image, m_window.state().xtal);
        if (!confirmWrite(ChangeList::text(changes))) {
            leave(hold);
            return;
        }
        FormReader::settleMacEntries(m_window.ui(), values);
        m_progress->resumeCursor();
        result = sequence.commit(image, &m_backups);
        if (result.outcome == WriteSequence::Outcome::Aborted) {
            m_progress->end();
            return;
        }
        m_progress->pauseCursor();
        showNotices(result.notices);
    }
    m_window.image() = image;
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
    Messages::show(&m_window, result.message, Messages::Buttons::Ok,
                   details.join(QStringLiteral("\n\n")), informative.join(QStringLiteral("\n\n")));
    // The radio holds the form's values now: they are what the form is compared with.
    if (result.outcome == WriteSequence::Outcome::Updated)
        m_window.pendingChanges().referToImage(PendingChanges::Source::Radio, image);
    leave(hold);
}

void RadioCommands::leave(std::optional<CommandLock::Hold>& hold)
{
    m_progress->resumeCursor();
    const LinkResult left = m_window.transfer().leaveConfigurationMode();
    m_progress->end();
    hold.reset();
    if (!aborted(left))
        showNotices(left.notices);
}
