#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

#include "core/image/parameter_image.h"
#include "link/link_notice.h"

class BackupStore;
class ImageTransfer;
struct LinkResult;

// The part of Write Radio that runs in configuration mode, without a window: the window's
// Write Radio and the command-line tool's write and set both go through it.
//
// It runs in two halves, so that the caller can show what will change, and ask, in between:
// prepare() enters configuration mode and reads the radio's current image, so every byte the
// caller does not set goes back as the radio holds it, whatever a loaded file or the defaults
// put into the image before; the caller's edit then lays its values over that image.
// commit() keeps a copy of the radio's image as read, writes the new one, reads it back and
// compares. Configuration mode is not left here: the caller tells the outcome first and then
// leaves it, on every path, also after entering it failed.
class WriteSequence
{
    Q_DECLARE_TR_FUNCTIONS(WriteSequence)

public:
    enum class Outcome
    {
        Prepared,    // prepare(): read and edited; nothing written yet
        Updated,     // written and read back unchanged
        Corrupted,   // written, but the radio reads back differently
        Failed,      // the radio or the port failed; part of the image may have been written
        Refused,     // the edit refused the image; nothing was written
        NotBackedUp, // the radio's image could not be kept; nothing was written
        Aborted,     // the transfer was aborted (the window is closing); nothing to tell
        Interrupted, // the transfer was interrupted (see blocksWritten)
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString message;       // what the user is told, in the window's words; empty when aborted
        QString backupPath;    // the copy of the radio's image, once it is on disk
        QString backupNote;    // where that copy is and how to put it back
        QString backupNotice;  // who can open the backups, when the user should know
        LinkNotices notices;   // the link's own messages, told before `message`
        QString wire;          // for a failure on the wire: what was sent and what came back
        int blocksWritten = 0; // blocks of the new image the radio acknowledged, 0..4
        // Interrupted while block `blocksWritten` was on its way: whether the radio took it
        // is not known.
        bool blockUnconfirmed = false;
        bool silent = false;   // a failure on the wire after which nothing at all came back
    };

    // Changes the radio's image, just read, into the one to write. A message refuses it.
    using Edit = std::function<std::optional<QString>(ParameterImage& image)>;

    explicit WriteSequence(ImageTransfer& transfer);

    // Enters configuration mode, reads the radio's image into `image` and lets `edit` change
    // it. Prepared when the image is ready to write.
    [[nodiscard]] Result prepare(ParameterImage& image, const Edit& edit);

    // The radio's image as prepare() read it.
    [[nodiscard]] const ParameterImage& radioImage() const { return m_radio; }

    // After a prepared image: saves the radio's image in `backup` (none: no copy is kept),
    // then writes `image`, reads it back and compares. Without the copy nothing is written.
    [[nodiscard]] Result commit(ParameterImage& image, const BackupStore* backup);

    // prepare() and commit() in one, without a copy. `image` ends up holding what was
    // written (or, after a failure, what the read and the edit left in it).
    [[nodiscard]] static Result run(ImageTransfer& transfer, ParameterImage& image,
                                    const Edit& edit);

private:
    // Takes a step's notices; true when the step failed, with the outcome set.
    [[nodiscard]] static bool failed(const LinkResult& step, Result& result);

    ImageTransfer& m_transfer;
    ParameterImage m_radio;
};
