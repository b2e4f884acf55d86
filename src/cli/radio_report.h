#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "core/image/decoded_image.h"

#include "cli/exit_code.h"

class Console;

// How one radio of a run went, for the line printed as it finishes: port, MAC address,
// result, seconds and the file kept (the backup of write and set, the image of read).
struct RadioReport
{
    Q_DECLARE_TR_FUNCTIONS(RadioReport)

public:
    enum class Result
    {
        Ok,
        Failed,      // the radio, the port or a file failed
        Mismatch,    // written, but the radio reads back differently
        Refused,     // the radio's own values refused the change; nothing was written
        Interrupted, // SIGINT or SIGTERM; configuration mode was left
    };
    static constexpr int NoWrite = -1; // blocksWritten of a command that writes nothing

    QString port;
    QString mac; // "00:11:22:33:0A:FF"; empty when the radio was not read
    Result result = Result::Failed;
    double seconds = 0;
    QString file;
    int blocksWritten = NoWrite;       // of an interrupted write: 0..4
    bool blockUnconfirmed = false;     // ... and the next block sent, not acknowledged
    std::optional<DecodedImage> shown; // show: what the radio holds

    [[nodiscard]] static Result resultOf(ExitCode code);
    [[nodiscard]] QString resultName() const;
    // "/dev/ttyUSB0  00:11:22:33:0A:FF  ok  1.42 s  /home/…/backups/…ee"
    [[nodiscard]] QString line() const;
    [[nodiscard]] QJsonObject json() const;
    // The report line, or with `json` the object on one line, on standard output. False when
    // it could not be written (the console said why).
    [[nodiscard]] bool print(Console& console, bool json) const;

    // The run's exit status: 130 when any radio was interrupted; otherwise the worst of
    // 0, 1 (failed or refused) and 3 (read back differently).
    [[nodiscard]] static ExitCode exitCode(const QList<RadioReport>& reports);
};
