#pragma once

#include <QObject>

#include <atomic>

#include "link/command_exchange.h"
#include "link/link_notice.h"

class LinkPort;
class ParameterImage;

// How an operation of ImageTransfer went.
struct LinkResult
{
    enum class Failure
    {
        None,
        OpenFailed,      // the port could not be opened; nothing was sent
        NoAnswer,        // the radio did not answer exactly as expected within the time-out
        PortLost,        // the port vanished during the operation
        IncompleteImage, // the image has entries that hold no byte; nothing was written
        Aborted,         // abort() ended the operation (the window is closing)
        Interrupted,     // interrupt() stopped the operation, cutting its wait short
        Busy,            // another operation is running; this one did nothing
    };

    Failure failure = Failure::None;
    int block = -1; // the block (0..3) whose exchange failed, if a block failed
    // Messages for the user, in order; the caller shows them after the operation, before
    // its own message.
    LinkNotices notices;
    // For a NoAnswer failure: what was sent and what came back (WireReport), and when
    // nothing came back at all a hint at the usual cause. For the details of the caller's
    // message.
    QString wire;
    // A NoAnswer failure after which nothing at all had come back: the radio is most likely
    // at another rate.
    bool silent = false;
    // For an Interrupted failure: the command of `block` went out and its answer was not
    // awaited; a block being written may or may not have been taken.
    bool unanswered = false;

    [[nodiscard]] bool ok() const { return failure == Failure::None; }
};

// Configuration mode and the transfer of the radio's 256-byte EEPROM image in four 64-byte
// blocks, over a LinkPort. Every command and answer comes from RadioProtocol; each goes
// through one CommandExchange with its time-out, and none is repeated.
//
// The port is opened by entering configuration mode and closed by leaving it. A failed enter
// leaves the port open (the next open reopens it; leaving closes it).
//
// Works without a window: with a QCoreApplication and an exchange that owns its timer it
// serves a command-line tool or a benchmark as well as the main window.
//
// The operations wait for the radio inside a local event loop. While one runs, a second one
// is refused (Busy). abort() ends a running one at once and closes the port; the operation
// then sends nothing more.
class ImageTransfer : public QObject
{
    Q_OBJECT

public:
    enum class Step
    {
        Entering,      // about to enter configuration mode
        BlockRead,     // block `block` has been read and stored
        BlockVerified, // block `block` has been read and compared
        BlockWritten,  // block `block` has been written and acknowledged
        Leaving,       // about to leave configuration mode
    };
    Q_ENUM(Step)

    struct ReadOptions
    {
        bool verify = false;      // compare with the image instead of storing into it
        bool modeEntered = false; // the caller entered configuration mode and will leave it
    };

    ImageTransfer(LinkPort& port, CommandExchange& exchange, QObject* parent = nullptr);

    // Opens the port and asks the radio into configuration mode (answer 0xCC "COM").
    [[nodiscard]] LinkResult enterConfigurationMode();
    // Asks the radio back into data mode (answer 0xCC "DAT") and closes the port, also when
    // the radio did not answer. A close that fails adds the notice "Unable to close port.".
    [[nodiscard]] LinkResult leaveConfigurationMode();
    // Reads blocks 0..3. Without verify each answered block is stored into `image` at once, so
    // a failed read leaves the blocks before the failing one in the image. With verify the
    // image is left alone and readBackMismatch() says whether any byte differed.
    // Without modeEntered the read enters configuration mode first (and stops there if that
    // fails) and leaves it at the end.
    [[nodiscard]] LinkResult readImage(ParameterImage& image, ReadOptions options);
    [[nodiscard]] LinkResult readImage(ParameterImage& image)
    {
        return readImage(image, ReadOptions{});
    }
    // Writes blocks 0..3 from `image`, each acknowledged before the next. An image with an
    // unset entry is refused before anything is sent. Without modeEntered the write enters
    // and leaves configuration mode itself.
    [[nodiscard]] LinkResult writeImage(const ParameterImage& image, bool modeEntered = false);

    // Set by a verifying read when a received byte differs from the image; cleared when a
    // verifying read starts.
    [[nodiscard]] bool readBackMismatch() const { return m_mismatch; }

    [[nodiscard]] bool isBusy() const { return m_busy; }
    void abort();
    // Stops for good, gently: the wait for the answer in flight ends at once, no further
    // block and no new configuration mode are started (those operations end as Interrupted),
    // but leaving configuration mode still goes out and is waited for, so that the radio is
    // not left in it. Safe to call from another thread, as a signal watcher does; the wait
    // ends once this transfer's thread runs its event loop, which it does while it waits.
    void interrupt();
    [[nodiscard]] bool isInterrupted() const { return m_interrupted; }

Q_SIGNALS:
    // For a status line and a progress bar: `block` is 0..3 for the block steps, -1 otherwise.
    void progress(ImageTransfer::Step step, int block);

private:
    class Run;
    [[nodiscard]] LinkResult enter();
    [[nodiscard]] LinkResult leave();
    [[nodiscard]] LinkResult::Failure exchangeFailure(CommandExchange::Outcome outcome) const;
    // The result of an exchange that did not get its answer.
    [[nodiscard]] LinkResult failedExchange(CommandExchange::Outcome outcome, int block = -1) const;
    LinkResult finish(LinkResult result);

    LinkPort& m_port;
    CommandExchange& m_exchange;
    bool m_mismatch = false;
    bool m_busy = false;
    bool m_aborted = false;
    bool m_leaving = false; // the leave command's exchange, which interrupt() lets run
    std::atomic<bool> m_interrupted = false;
};
