#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>

class SimulatedRadio;

// Puts a SimulatedRadio behind a pseudo-terminal, so that a program opens the slave device
// as it would open a serial port and talks to the radio.
//
// The host keeps a slave descriptor of its own open for its whole life: a client may close
// and reopen the port as often as it likes without the master side seeing end-of-file, and
// the line settings the client made stay readable. Answers go out at the pace of the line
// rate the client set, one character at a time.
class PtyHost
{
public:
    struct Options
    {
        QString linkPath;                  // a symbolic link to the slave device, if wanted
        QString savePath;                  // where to write the EEPROM after each block write
        int latencyMs = 0;                 // the radio's turnaround before each answer
        std::optional<qint64> hangUpAfter; // close the line after sending this many bytes
        bool verbose = false;              // trace the traffic on stderr
    };

    PtyHost(SimulatedRadio& radio, Options options);
    ~PtyHost();
    PtyHost(const PtyHost&) = delete;
    PtyHost& operator=(const PtyHost&) = delete;

    // Creates the pseudo-terminal (and the link). False with `error` set on failure.
    [[nodiscard]] bool open(QString* error);
    [[nodiscard]] const QString& slavePath() const { return m_slavePath; }

    // Serves until stop() or a hang-up; returns the exit code.
    int run();
    // Async-signal-safe: ends run() at its next turn.
    static void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Pending
    {
        char byte;
        Clock::time_point due;
    };

    void take(const QByteArray& bytes, Clock::time_point now);
    // Sends the bytes that are due; false once the line has been hung up.
    bool sendDue(Clock::time_point now);
    void hangUp();
    void removeLink();
    [[nodiscard]] int pollTimeoutMs(Clock::time_point now) const;

    SimulatedRadio& m_radio;
    Options m_options;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    bool m_linkMade = false;
    std::deque<Pending> m_out;
    Clock::time_point m_lineFree{};
    Clock::time_point m_lastInput{};
    bool m_inputPending = false;
    qint64 m_sent = 0;
};
