/*
 * Runs a child program to its end with bounded waits and collects its output and its exit code.
 */
#include "support/program_run.h"

#include <QProcess>

ProgramRun ProgramRun::of(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment, const QByteArray& input,
                          int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    if (!input.isEmpty())
        process.write(input);
    // Closing standard input even when nothing was written lets a program that reads until end of
    // input finish.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        // On time-out the program is killed and reaped so its output can still be read; exitCode
        // then stays -1.
        process.kill();
        process.waitForFinished(5000);
    }
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    if (finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}
