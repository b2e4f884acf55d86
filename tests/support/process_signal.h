#pragma once

#include <QProcess>

#include <csignal>

// Sends `signal` to a test's child program. False when it is no longer running: QProcess then
// gives 0 as its id, and kill(0, ...) would signal the whole process group, ctest included.
[[nodiscard]] inline bool signalProcess(const QProcess& process, int signal)
{
    const qint64 pid = process.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
