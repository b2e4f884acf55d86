#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

#include "link/link_notice.h"

class ImageTransfer;
class ParameterImage;

// The part of Write Radio that runs in configuration mode, without a window: the window's
// Write Radio and the command-line tool's write and set both go through it.
//
// The radio's current image is read first, so every byte the caller does not set goes back
// as the radio holds it, whatever a loaded file or the defaults put into the image before.
// The caller's edit then lays its values over that image; the image is written, read back
// and compared. Configuration mode is not left here: the caller tells the outcome first and
// then leaves it, on every path, also after entering it failed.
class WriteSequence
{
    Q_DECLARE_TR_FUNCTIONS(WriteSequence)

public:
    enum class Outcome
    {
        Updated,   // written and read back unchanged
        Corrupted, // written, but the radio reads back differently
        Failed,    // the radio or the port failed; part of the image may have been written
        Refused,   // the edit refused the image; nothing was written
        Aborted,   // the transfer was aborted (the window is closing); nothing to tell
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString message;     // what the user is told, in the window's words; empty when aborted
        LinkNotices notices; // the link's own messages, told before `message`
        QString wire;        // for a failure on the wire: what was sent and what came back
    };

    // Changes the radio's image, just read, into the one to write. A message refuses it.
    using Edit = std::function<std::optional<QString>(ParameterImage& image)>;

    // `image` ends up holding what was written (or, after a failure, what the read and the
    // edit left in it).
    [[nodiscard]] static Result run(ImageTransfer& transfer, ParameterImage& image,
                                    const Edit& edit);
};
