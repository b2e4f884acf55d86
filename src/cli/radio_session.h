#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

#include "cli/exit_code.h"
#include "cli/port_options.h"
#include "cli/write_options.h"
#include "core/files/backup_store.h"
#include "core/rules/rate_math.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "link/serial_link.h"

class Console;
class ParameterImage;

// One conversation with the radio, as the window's Read Radio and Write Radio hold it, over
// the same link: the port opened by entering configuration mode and closed by leaving it,
// every exchange with its 3000 ms time-out and none repeated. Waits in the link's own local
// event loop; a QCoreApplication is all it needs.
//
// The outcome is told on the console in the window's words, the link's notices and their
// details first, and returned as the exit status.
class RadioSession
{
    Q_DECLARE_TR_FUNCTIONS(RadioSession)

public:
    RadioSession(const PortOptions::Target& target, const QMap<int, QString>& namedPorts,
                 Console& console);
    // On a port of `system`, the ports discovered once for a batch of radios.
    RadioSession(const PortOptions::Target& target, const PortDirectory& system, Console& console);

    // Read Radio: enter configuration mode, read the four blocks, leave.
    [[nodiscard]] ExitCode read(ParameterImage& image);

    // What an edit has to say when the image it was given cannot be written: nothing has been
    // written yet, and configuration mode is left.
    struct Refusal
    {
        ExitCode code = ExitCode::Failure;
        QString message;
    };
    // Changes the radio's image, just read, into the one to write.
    using Edit = std::function<std::optional<Refusal>(ParameterImage& image)>;

    // Write Radio (WriteSequence): enter configuration mode, read the radio's image, let
    // `edit` change it, print what will change, keep the radio's image in the backup folder,
    // write it, read it back and compare; tell the outcome, and leave configuration mode on
    // every path. A dry run stops after printing the changes.
    [[nodiscard]] ExitCode update(const Edit& edit);
    // How update() writes: for real or as a dry run, with or without the backup; `xtal`
    // gives the interface rates of the change list.
    void setWriteOptions(const WriteOptions& options, int xtal);

    // Ends the wait for the answer in flight, starts no other exchange, and leaves
    // configuration mode: read() and update() then return ExitCode::Interrupted. Safe from
    // another thread.
    void interrupt() { m_transfer.interrupt(); }

    // What the last read() or update() found out, for the report.
    // The radio's MAC address, "00:11:22:33:0A:FF", as it holds it now: after a write, the
    // written one. Empty when the radio was not read.
    [[nodiscard]] QString mac() const { return m_mac; }
    // The copy of the radio's image kept before writing; empty when none was.
    [[nodiscard]] QString backupPath() const { return m_backupPath; }
    // Blocks of the new image the radio acknowledged, 0..4.
    [[nodiscard]] int blocksWritten() const { return m_blocksWritten; }
    // Interrupted while the next block was on its way, unacknowledged.
    [[nodiscard]] bool blockUnconfirmed() const { return m_blockUnconfirmed; }

private:
    void showProgress(ImageTransfer::Step step, int block);
    void leave();
    void noteMac(const ParameterImage& image);
    [[nodiscard]] static QString interruptedMessage(int blocksWritten, bool blockUnconfirmed);
    // One line on standard error per exchange, for --trace.
    void trace(const WireReport::Exchange& exchange, CommandExchange::Outcome outcome,
               qint64 elapsedMs);

    Console& m_console;
    QString m_where;       // the port, for progress
    QElapsedTimer m_clock; // since the session began, for --trace
    SerialLink m_link;
    CommandExchange m_exchange;
    ImageTransfer m_transfer;
    BackupStore m_backups;
    WriteOptions m_options;
    int m_xtal = RateMath::DefaultXtal;
    QString m_mac;
    QString m_backupPath;
    int m_blocksWritten = 0;
    bool m_blockUnconfirmed = false;
};
