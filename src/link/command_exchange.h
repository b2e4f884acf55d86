#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/protocol/radio_protocol.h"
#include "core/protocol/wire_report.h"

class LinkPort;
class QEventLoop;

// One command to the radio and the wait for its answer.
//
// exchange() clears the receive buffer, sets RTS, sends the command and, when an answer is
// expected, waits until the receive buffer holds exactly that answer (see AnswerMatch) or the
// time-out timer fires. The wait runs a local event loop on the port's readyRead and the
// timer, so the window stays responsive and no core is spun. Ends of the wait:
//   - Answered: the buffer matched before the time-out. A time-out that fires in the same
//     pass of event processing as the last byte wins: the exchange has timed out.
//   - TimedOut: the timer fired first. The receive buffer keeps what arrived.
//   - PortLost: the port vanished while waiting (or had vanished before); the wait ends at
//     once and the port's notice says so.
//   - Aborted: abort() was called, for example because the window is closing.
//   - Interrupted: interrupt() was called; the command went out, its answer is not awaited.
//     That answer may still come during the next exchange: there, the receive buffer matches
//     when it ends with the answer (AnswerMatch::endsWithAnswer).
//   - Busy: another exchange is waiting already; nothing was sent.
// There is no retry.
//
// The time-out timer is the window's Timer3 (the PC settings set it to 3000 ms) or, without a
// window, one of the exchange's own with 3000 ms.
class CommandExchange : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 3000;

    enum class Outcome
    {
        Answered,
        TimedOut,
        PortLost,
        Aborted,
        Interrupted,
        Busy
    };
    Q_ENUM(Outcome)

    struct Result
    {
        Outcome outcome = Outcome::TimedOut;
        QByteArray data; // the data part of the answer, when asked for and answered
        [[nodiscard]] bool ok() const { return outcome == Outcome::Answered; }
    };

    // `timer` is used as a single-shot time-out timer and must outlive the exchange; without
    // one the exchange makes its own.
    explicit CommandExchange(LinkPort& port, QTimer* timer = nullptr, QObject* parent = nullptr);
    ~CommandExchange() override;

    // `prefix` empty: send and return at once (Answered), leaving the receive buffer alone.
    // `dataStart` (1-based) > 0: the result carries the answer from that position on.
    [[nodiscard]] Result exchange(bool rts, const QByteArray& command, const QByteArray& prefix,
                                  int dataStart, int extraCount);
    // The exchange of one of the radio's commands, RTS raised.
    [[nodiscard]] Result exchange(const RadioProtocol::Command& command);

    // Ends a waiting exchange as Aborted. Harmless when nothing waits.
    void abort();
    // Ends a waiting exchange as Interrupted; the exchanges after it are not touched.
    // Harmless when nothing waits.
    void interrupt();

    [[nodiscard]] bool isBusy() const { return m_busy; }
    // The time-out flag: set when the timer fired during the last exchange.
    [[nodiscard]] bool timedOut() const { return m_timedOut; }
    [[nodiscard]] QTimer& timer() { return *m_timer; }
    // The last exchange as it went on the wire: for the details of a failure.
    [[nodiscard]] const WireReport::Exchange& lastExchange() const { return m_last; }

Q_SIGNALS:
    // A command has been handed to the port.
    void commandSent(const QByteArray& command);
    // An exchange has ended, after `elapsedMs`: what was sent, what came back, and how.
    void finished(const WireReport::Exchange& exchange, CommandExchange::Outcome outcome,
                  qint64 elapsedMs);

private:
    void onTimeout();
    void wakeIfDone();
    [[nodiscard]] bool answered() const;

    LinkPort& m_port;
    QPointer<QTimer> m_timer;
    QByteArray m_prefix;
    int m_extraCount = 0;
    QEventLoop* m_loop = nullptr;
    WireReport::Exchange m_last;
    bool m_busy = false;
    bool m_timedOut = false;
    bool m_aborted = false;
    bool m_interrupted = false;
    bool m_lateAnswerDue = false; // the last exchange was interrupted
    bool m_tolerateLeading = false; // this exchange takes bytes ahead of its answer
};
