/*
 * Sends one command over a LinkPort and waits in a nested QEventLoop for its answer. The port's
 * received and lost signals, the timer and abort()/interrupt() only quit the loop. exchange() then
 * checks the flags in a fixed order to pick the outcome, reports it through finished() and
 * extracts the data part of the answer.
 */
#include "link/command_exchange.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>

#include "core/protocol/answer_match.h"
#include "link/link_port.h"

CommandExchange::CommandExchange(LinkPort& port, QTimer* timer, QObject* parent)
    : QObject(parent), m_port(port), m_timer(timer)
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(DefaultTimeoutMs);
    }
    // Each exchange starts the timer once and expects a single time-out signal.
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early: an answer at 2.9 s would then be too late.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &CommandExchange::onTimeout);
    connect(&m_port, &LinkPort::received, this, &CommandExchange::wakeIfDone);
    connect(&m_port, &LinkPort::lost, this, &CommandExchange::wakeIfDone);
}

CommandExchange::~CommandExchange()
{
    // Destroying the object during a wait quits the loop, so exchange() returns Aborted.
    abort();
}

bool CommandExchange::answered() const
{
    // After an interrupted exchange, the late answer to the previous command may sit ahead of this
    // one's, so only the tail has to match.
    if (m_tolerateLeading)
        return AnswerMatch::endsWithAnswer(m_port.receiveBuffer(), m_prefix, m_extraCount);
    return AnswerMatch::matches(m_port.receiveBuffer(), m_prefix, m_extraCount);
}

void CommandExchange::onTimeout()
{
    m_timer->stop();
    m_timedOut = true;
    if (m_loop)
        m_loop->quit();
}

void CommandExchange::wakeIfDone()
{
    if (m_loop && (answered() || m_port.isLost()))
        m_loop->quit();
}

void CommandExchange::abort()
{
    m_aborted = true;
    if (m_loop)
        m_loop->quit();
}

void CommandExchange::interrupt()
{
    // Unlike abort(), which always sets its flag and leaves it for the next exchange to reset, an
    // interrupt outside a wait leaves nothing behind.
    if (!m_loop)
        return;
    m_interrupted = true;
    m_loop->quit();
}

CommandExchange::Result CommandExchange::exchange(const RadioProtocol::Command& command)
{
    return exchange(true, command.bytes, command.prefix, command.dataStart, command.extraCount);
}

CommandExchange::Result CommandExchange::exchange(bool rts, const QByteArray& command,
                                                  const QByteArray& prefix, int dataStart,
                                                  int extraCount)
{
    // An exchange started from inside the nested loop lands here.
    if (m_busy)
        return {Outcome::Busy, {}};
    m_busy = true;
    // This runs on every return, so an early exit never leaves the object busy or pointing at a
    // destroyed loop.
    const auto done = qScopeGuard([this] {
        m_busy = false;
        m_loop = nullptr;
    });
    QElapsedTimer clock;
    clock.start();
    m_last = {command, prefix, extraCount, {}, m_timer ? m_timer->interval() : 0};
    const auto finish = [&](Result result) {
        m_last.received = m_port.receiveBuffer();
        Q_EMIT finished(m_last, result.outcome, clock.elapsed());
        return result;
    };

    // Stale bytes are dropped before sending, so they cannot match this command's answer.
    m_port.clearReceiveBuffer();
    m_port.setRts(rts);
    m_port.send(command);
    Q_EMIT commandSent(command);

    m_prefix = prefix;
    m_extraCount = extraCount;
    m_timedOut = false;
    m_aborted = false;
    m_interrupted = false;
    // Tolerance lasts for this one exchange only.
    m_tolerateLeading = m_lateAnswerDue;
    m_lateAnswerDue = false;
    m_timer->start();

    if (!prefix.isEmpty()) {
        QEventLoop loop;
        m_loop = &loop;
        // Bytes that come in the same pass after a match spoil it; then the wait goes on,
        // and can only end by the time-out.
        while (!answered() && !m_timedOut && !m_aborted && !m_interrupted && !m_port.isLost())
            loop.exec();
        m_loop = nullptr;
    }
    if (m_timer)
        m_timer->stop();

    // Abort outranks everything else, then interrupt, then time-out.
    if (m_aborted)
        return finish({Outcome::Aborted, {}});
    if (m_interrupted) {
        m_lateAnswerDue = true;
        return finish({Outcome::Interrupted, {}});
    }
    if (m_timedOut)
        return finish({Outcome::TimedOut, {}});
    if (prefix.isEmpty())
        return finish({Outcome::Answered, {}});
    // The loop ended with no flag set and no match, so only the port's loss is left.
    if (!answered())
        return finish({Outcome::PortLost, {}});

    const QByteArray& buffer = m_port.receiveBuffer();
    // Only the answer's length is kept: a 1-byte prefix with extraCount 64 takes the last 65
    // bytes, which drops any leading bytes.
    const QByteArray answer = buffer.last(std::min(buffer.size(), prefix.size() + extraCount));
    Result result = finish({Outcome::Answered, AnswerMatch::dataPart(answer, dataStart)});
    // The buffer is cleared only after finish(), so the report still shows what was received.
    m_port.clearReceiveBuffer();
    return result;
}
