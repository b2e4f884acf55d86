/*
 * Turns the outcome of one radio's run into a status, a printed line or a compact JSON object, and
 * folds the reports of a whole run into one exit code. resultOf maps a command's exit code onto a
 * Result, and resultName gives the word that both line() and json() use. The write-progress
 * details appear only for an interrupted command that writes, that is, one whose blocksWritten is
 * not NoWrite.
 */
#include "cli/radio_report.h"

#include <QDir>
#include <QJsonDocument>

#include <cmath>

#include "cli/console.h"

#include "core/protocol/radio_protocol.h"

RadioReport::Result RadioReport::resultOf(ExitCode code)
{
    switch (code) {
    case ExitCode::Success:
        return Result::Ok;
    case ExitCode::Mismatch:
        return Result::Mismatch;
    case ExitCode::Usage:
        return Result::Refused;
    case ExitCode::Interrupted:
        return Result::Interrupted;
    // Failure falls through the switch, and so does any value not listed, so both become Failed.
    case ExitCode::Failure:
        break;
    }
    return Result::Failed;
}

QString RadioReport::resultName() const
{
    switch (result) {
    case Result::Ok:
        return QStringLiteral("ok");
    case Result::Mismatch:
        return QStringLiteral("mismatch");
    case Result::Refused:
        return QStringLiteral("refused");
    case Result::Interrupted:
        return QStringLiteral("interrupted");
    case Result::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QString RadioReport::line() const
{
    // Seconds are printed with two decimals, so 1.416 gives "1.42 s". A radio that was not read
    // shows "-" in place of its MAC address.
    QString text = QStringLiteral("%1  %2  %3  %4 s")
                       .arg(port, mac.isEmpty() ? QStringLiteral("-") : mac, resultName())
                       .arg(seconds, 0, 'f', 2);
    if (result == Result::Interrupted && blocksWritten != NoWrite) {
        // blocksWritten counts the blocks already written, so the unconfirmed block is the next
        // one: with 2 written, the line names block 3.
        if (blockUnconfirmed)
            text += tr("  write incomplete: %1 of %2 blocks, block %3 unconfirmed")
                        .arg(blocksWritten)
                        .arg(RadioProtocol::BlockCount)
                        .arg(blocksWritten + 1);
        else if (blocksWritten == RadioProtocol::BlockCount)
            text += tr("  write complete");
        else if (blocksWritten == 0)
            text += tr("  nothing written");
        else
            text += tr("  write incomplete: %1 of %2 blocks")
                        .arg(blocksWritten)
                        .arg(RadioProtocol::BlockCount);
    }
    if (!file.isEmpty())
        text += QStringLiteral("  ") + QDir::toNativeSeparators(file);
    return text;
}

QJsonObject RadioReport::json() const
{
    // Seconds are rounded to milliseconds, so 1.4167 becomes 1.417. An empty MAC address or file
    // becomes JSON null rather than an empty string.
    QJsonObject object{
        {QStringLiteral("port"), port},
        {QStringLiteral("mac_address"), mac.isEmpty() ? QJsonValue() : QJsonValue(mac)},
        {QStringLiteral("result"), resultName()},
        {QStringLiteral("seconds"), std::round(seconds * 1000) / 1000},
        {QStringLiteral("file"),
         file.isEmpty() ? QJsonValue() : QJsonValue(QDir::toNativeSeparators(file))}};
    if (result == Result::Interrupted && blocksWritten != NoWrite) {
        object.insert(QStringLiteral("blocks_written"), blocksWritten);
        object.insert(QStringLiteral("write_complete"), blocksWritten == RadioProtocol::BlockCount);
        object.insert(QStringLiteral("block_unconfirmed"), blockUnconfirmed);
    }
    return object;
}

ExitCode RadioReport::exitCode(const QList<RadioReport>& reports)
{
    // An interruption ends the scan at once. A mismatch overrides a failure, while Failed or
    // Refused only raise Success to Failure, so a mismatch seen earlier is kept.
    ExitCode worst = ExitCode::Success;
    for (const RadioReport& report : reports) {
        switch (report.result) {
        case Result::Interrupted:
            return ExitCode::Interrupted;
        case Result::Mismatch:
            worst = ExitCode::Mismatch;
            break;
        case Result::Failed:
        case Result::Refused:
            if (worst == ExitCode::Success)
                worst = ExitCode::Failure;
            break;
        case Result::Ok:
            break;
        }
    }
    return worst;
}

bool RadioReport::print(Console& console, bool json) const
{
    return json
               ? console.outBytes(QJsonDocument(this->json()).toJson(QJsonDocument::Compact) + '\n')
               : console.out(line() + QLatin1Char('\n'));
}
