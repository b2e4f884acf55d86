/*
 * Runs a Write Radio in configuration mode in two calls: prepare() reads the radio's image and
 * lets the caller's edit change it, and commit() backs up, writes, reads back and compares. Every
 * link step passes through failed(), which gathers the step's notices and turns a failure into the
 * outcome. commit() depends on m_radio, which only prepare() fills, so it belongs after a Prepared
 * result; run() chains the two without a backup.
 */
#include "link/write_sequence.h"

#include <QDir>

#include "core/files/backup_store.h"
#include "core/protocol/radio_protocol.h"
#include "link/image_transfer.h"

WriteSequence::WriteSequence(ImageTransfer& transfer) : m_transfer(transfer) {}

// Notices are added even when the step succeeded. Aborted is checked before Interrupted, and both
// before any other failure, so only a plain failure carries the wire text.
bool WriteSequence::failed(const LinkResult& step, Result& result)
{
    result.notices += step.notices;
    if (step.failure == LinkResult::Failure::Aborted) {
        result.outcome = Outcome::Aborted;
        return true;
    }
    if (step.failure == LinkResult::Failure::Interrupted) {
        result.outcome = Outcome::Interrupted;
        result.message = tr("Interrupted.");
        return true;
    }
    if (!step.ok()) {
        result.outcome = Outcome::Failed;
        result.message = tr("Unable to write QDM.  Please cycle power and try again.");
        result.wire = step.wire;
        result.silent = step.silent;
        return true;
    }
    return false;
}

WriteSequence::Result WriteSequence::prepare(ParameterImage& image, const Edit& edit)
{
    Result result;
    if (failed(m_transfer.enterConfigurationMode(), result))
        return result;
    if (failed(m_transfer.readImage(image, {.verify = false, .modeEntered = true}), result))
        return result;
    // The copy is taken before the edit, so m_radio keeps the radio's unchanged contents; commit()
    // backs up this copy, not the edited image.
    m_radio = image;
    if (const auto refusal = edit(image)) {
        result.outcome = Outcome::Refused;
        result.message = *refusal;
        return result;
    }
    result.outcome = Outcome::Prepared;
    return result;
}

WriteSequence::Result WriteSequence::commit(ParameterImage& image, const BackupStore* backup)
{
    Result result;
    if (backup) {
        // The backup comes before any write: if it fails, the result is NotBackedUp and the radio
        // is never touched.
        const BackupStore::Saved saved = backup->save(m_radio);
        const QString path = QDir::toNativeSeparators(saved.path);
        result.backupNotice = saved.notice;
        if (!saved.ok()) {
            result.outcome = Outcome::NotBackedUp;
            result.message = tr("Nothing was written to the QDM: its present configuration "
                                "could not be saved first, in %1 (%2).")
                                 .arg(path, saved.error);
            return result;
        }
        result.backupPath = saved.path;
        result.backupNote = tr("The configuration the QDM held before is saved in %1.  To put it "
                               "back, load that file and write it to the radio.")
                                .arg(path);
    }

    const LinkResult written = m_transfer.writeImage(image, true);
    // On success every block counts (RadioProtocol::BlockCount); otherwise the block reached is
    // used, with a negative value becoming 0.
    result.blocksWritten = written.ok() ? RadioProtocol::BlockCount : std::max(0, written.block);
    result.blockUnconfirmed = written.unanswered;
    if (failed(written, result))
        return result;
    // The second read verifies against what was just written; readBackMismatch() then tells
    // Corrupted from Updated.
    if (failed(m_transfer.readImage(image, {.verify = true, .modeEntered = true}), result))
        return result;

    if (m_transfer.readBackMismatch()) {
        result.outcome = Outcome::Corrupted;
        result.message = tr("EEPROM corrupted! Contact technical support for assistance.");
    } else {
        result.outcome = Outcome::Updated;
        result.message = tr("EEPROM successfully updated.  Power must be cycled on the QDM "
                            "before changes will take effect.");
    }
    return result;
}

WriteSequence::Result WriteSequence::run(ImageTransfer& transfer, ParameterImage& image,
                                         const Edit& edit)
{
    WriteSequence sequence(transfer);
    Result prepared = sequence.prepare(image, edit);
    if (prepared.outcome != Outcome::Prepared)
        return prepared;
    // nullptr keeps no backup, so commit() goes straight to the write.
    Result result = sequence.commit(image, nullptr);
    // prepare()'s notices come first, as they happened first.
    result.notices = prepared.notices + result.notices;
    return result;
}
