#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// qdm-radio-sim (QDM_RADIO_SIM, set by the build) on a pseudo-terminal, for as long as this
// lives: the benchmarks' radio.
class SimulatorProcess
{
public:
    SimulatorProcess() = default;
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;
    ~SimulatorProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The device path, or nothing when the simulator did not come up (said on standard
    // error in the name of `bench`).
    std::optional<QString> start(const QStringList& arguments, const char* bench)
    {
        m_process.start(QStringLiteral(QDM_RADIO_SIM), arguments);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000)) {
                std::fprintf(stderr, "%s: qdm-radio-sim did not start: %s\n", bench,
                             qPrintable(m_process.errorString()));
                return std::nullopt;
            }
        }
        return QString::fromLocal8Bit(m_process.readLine().trimmed());
    }

private:
    QProcess m_process;
};
