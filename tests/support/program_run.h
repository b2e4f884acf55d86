#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program a test runs to its end (qdm-cli, a shell script): its exit status and what it
// wrote. The wait is bounded, so that a hang fails the test instead of running into the
// suite's time-out.
struct ProgramRun
{
    int exitCode = -1; // -1: it did not start, did not end in time, or did not exit normally
    QByteArray out;
    QString err;

    // Runs `program` with `input` on its standard input (then closed) in `environment`.
    [[nodiscard]] static ProgramRun of(const QString& program, const QStringList& arguments,
                                       const QProcessEnvironment& environment,
                                       const QByteArray& input = {}, int timeoutMs = 60000);
};
