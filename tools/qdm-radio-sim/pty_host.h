#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>

#include "simulated_radio.h"

struct pollfd;

// Puts a SimulatedRadio behind a pseudo-terminal, so that a program opens the slave device
// as it would open a serial port and talks to the radio.
//
// The host keeps a slave descriptor of its own open for its whole life: a client may close
// and reopen the port as often as it likes without the master side seeing end-of-file, and
// the line settings the client made stay readable.
//
// The radio runs at its own interface rate. What the client sends at a rate more than 3 %
// away from it is garbled on a real line, so the radio ignores it. What it does hear reaches
// it at the client's pace: a command is acted on when its last character would have arrived,
// and the answer goes out at the radio's rate, whole when its last character would have left.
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
        int xtal = 14745600;               // the radio's crystal, in hertz
        std::optional<double> rate;        // the interface rate, instead of the EEPROM's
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
    // Async-signal-safe: power-cycles the radio at run()'s next turn.
    static void powerCycle();

    // The rate the radio listens and talks at now.
    [[nodiscard]] double rate() const { return m_rate; }

private:
    using Clock = std::chrono::steady_clock;
    struct Pending
    {
        char byte;
        Clock::time_point due;
    };

    void take(const QByteArray& bytes, Clock::time_point now);
    // Hands the radio the characters that have arrived by now and schedules its answers.
    void deliverDue(Clock::time_point now);
    void schedule(const QList<SimulatedRadio::Reply>& replies, Clock::time_point heard);
    void applyPowerCycle();
    [[nodiscard]] double currentRate() const;
    // Sends the bytes that are due; false once the line has been hung up.
    bool sendDue(Clock::time_point now);
    void hangUp();
    void removeLink();
    // How long the loop may sleep: until the next character is due in either direction, or
    // until a half-received command is to be forgotten; nothing when nothing is due.
    [[nodiscard]] std::optional<Clock::duration> pollTimeout(Clock::time_point now) const;
    // Sleeps on the line until input comes or the timeout passes; poll()'s result.
    int waitForInput(pollfd& pfd, Clock::time_point now) const;

    SimulatedRadio& m_radio;
    Options m_options;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    bool m_linkMade = false;
    double m_rate = 0;
    std::deque<Pending> m_in; // characters on their way to the radio
    Clock::time_point m_inputLineFree{};
    std::deque<Pending> m_out;
    Clock::time_point m_lineFree{};
    Clock::time_point m_lastInput{};
    bool m_inputPending = false;
    qint64 m_sent = 0;
};
