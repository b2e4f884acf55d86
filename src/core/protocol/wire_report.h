#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// What went over the wire in an exchange that failed, in words a technician can act on:
//     Sent 41 54 2B 2B 2B 0D (enter configuration mode) at 57600,N,8,1; nothing came back
//     in 3000 ms.
// The program's messages keep their own text; this goes into their details.
class WireReport
{
    Q_DECLARE_TR_FUNCTIONS(WireReport)

public:
    // One exchange as it went: the command, the answer the program waited for (prefix and
    // the number of bytes after it), what had come back when the wait ended, and how long
    // the wait could last.
    struct Exchange
    {
        QByteArray sent;
        QByteArray expectedPrefix;
        int extraCount = 0;
        QByteArray received;
        int timeoutMs = 0;
    };

    // "41 54 2B 2B 2B 0D": capital hexadecimal, one blank between bytes.
    [[nodiscard]] static QString hex(const QByteArray& bytes);
    // What one of the radio's commands does: "enter configuration mode", "read block 2 of 4";
    // empty for bytes that are none of its commands.
    [[nodiscard]] static QString commandName(const QByteArray& command);
    // The exchange in one sentence; `line` is the port's settings text ("57600,N,8,1").
    [[nodiscard]] static QString describe(const Exchange& exchange, const QString& line);
    // Said after a wait that brought nothing at all: the usual cause is the rate.
    [[nodiscard]] static QString silenceHint();
};
