/*
 * Runs the radio's configuration-mode operations over a LinkPort and one CommandExchange. enter()
 * opens the port and sends the enter command. The block loops read, verify or write the blocks in
 * order, and leave() sends the leave command and closes the port. A Run guard lets only one public
 * operation run at a time. Each result passes through finish() to collect the port's notices, and
 * exchange outcomes map onto LinkResult failures.
 */
#include "link/image_transfer.h"

#include "core/image/parameter_image.h"
#include "core/protocol/radio_protocol.h"
#include "link/link_port.h"

#include <QScopeGuard>

ImageTransfer::ImageTransfer(LinkPort& port, CommandExchange& exchange, QObject* parent)
    : QObject(parent), m_port(port), m_exchange(exchange)
{
}

void ImageTransfer::abort()
{
    // Outside an operation abort() does nothing, and the port stays as it is.
    if (!m_busy)
        return;
    m_aborted = true;
    // The wait ends as Aborted, and because m_aborted is set the operation skips leave() on the
    // closed port.
    m_exchange.abort();
    (void)m_port.close();
}

void ImageTransfer::interrupt()
{
    // Only the atomic flag is touched on the caller's thread. The exchange is interrupted by a
    // call queued to this object's thread.
    m_interrupted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // This is checked when the queued call runs, so an interrupt during leave() lets the
            // leave command's answer arrive.
            if (!m_leaving)
                m_exchange.interrupt();
        },
        Qt::QueuedConnection);
}

LinkResult::Failure ImageTransfer::exchangeFailure(CommandExchange::Outcome outcome) const
{
    switch (outcome) {
    case CommandExchange::Outcome::Answered:
        return LinkResult::Failure::None;
    case CommandExchange::Outcome::PortLost:
        return LinkResult::Failure::PortLost;
    case CommandExchange::Outcome::Aborted:
        return LinkResult::Failure::Aborted;
    case CommandExchange::Outcome::Interrupted:
        return LinkResult::Failure::Interrupted;
    case CommandExchange::Outcome::Busy:
        return LinkResult::Failure::Busy;
    case CommandExchange::Outcome::TimedOut:
        break;
    }
    // TimedOut and any value the switch does not name become NoAnswer.
    return LinkResult::Failure::NoAnswer;
}

LinkResult ImageTransfer::failedExchange(CommandExchange::Outcome outcome, int block) const
{
    LinkResult result;
    result.failure = exchangeFailure(outcome);
    result.block = block;
    result.unanswered = outcome == CommandExchange::Outcome::Interrupted;
    // Wire details are added only for a time-out, since only then does the radio's reply help.
    if (result.failure == LinkResult::Failure::NoAnswer) {
        const WireReport::Exchange& last = m_exchange.lastExchange();
        result.wire = WireReport::describe(last, m_port.lineSettingsText());
        result.silent = last.received.isEmpty();
        if (result.silent)
            result.wire += QLatin1Char('\n') + WireReport::silenceHint();
    }
    return result;
}

LinkResult ImageTransfer::finish(LinkResult result)
{
    // The port's notices are appended after any the result already holds.
    result.notices += m_port.takeNotices();
    return result;
}

LinkResult ImageTransfer::enter()
{
    Q_EMIT progress(Step::Entering, -1);
    LinkResult result;
    // An operation that is already interrupted opens nothing, so nothing needs closing.
    if (m_interrupted) {
        result.failure = LinkResult::Failure::Interrupted;
        return result;
    }
    if (!m_port.open()) {
        result.failure = LinkResult::Failure::OpenFailed;
        m_port.addNotice(
            {LinkNotice::Kind::OpenFailed,
             tr("Unable to open port.  Check to see that no other programs are using the port."),
             m_port.errorDetails()});
        return result;
    }
    const CommandExchange::Result answer = m_exchange.exchange(RadioProtocol::enterConfiguration());
    // A failed enter returns without closing the port.
    if (!answer.ok())
        return failedExchange(answer.outcome);
    return result;
}

LinkResult ImageTransfer::leave()
{
    Q_EMIT progress(Step::Leaving, -1);
    m_leaving = true;
    const auto left = qScopeGuard([this] { m_leaving = false; });
    LinkResult result;
    // Only the exchange sets the result. The port is closed whether or not the radio answered.
    result.failure =
        exchangeFailure(m_exchange.exchange(RadioProtocol::leaveConfiguration()).outcome);
    if (!m_port.close())
        m_port.addNotice(
            {LinkNotice::Kind::CloseFailed, tr("Unable to close port."), m_port.errorDetails()});
    return result;
}

// Marks an operation as running for its lifetime; a second one is refused.
class ImageTransfer::Run
{
public:
    // A nested call finds m_busy set and does not start. m_aborted resets on each new operation,
    // but m_interrupted never resets.
    explicit Run(ImageTransfer& transfer) : m_transfer(transfer), m_started(!transfer.m_busy)
    {
        if (m_started) {
            m_transfer.m_busy = true;
            m_transfer.m_aborted = false;
        }
    }
    ~Run()
    {
        // Only the Run that claimed the busy flag releases it, so a refused nested call leaves it
        // alone.
        if (m_started)
            m_transfer.m_busy = false;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    [[nodiscard]] bool started() const { return m_started; }

private:
    ImageTransfer& m_transfer;
    bool m_started;
};

LinkResult ImageTransfer::enterConfigurationMode()
{
    const Run run(*this);
    if (!run.started())
        return {LinkResult::Failure::Busy, -1, {}, {}};
    return finish(enter());
}

LinkResult ImageTransfer::leaveConfigurationMode()
{
    const Run run(*this);
    if (!run.started())
        return {LinkResult::Failure::Busy, -1, {}, {}};
    return finish(leave());
}

LinkResult ImageTransfer::readImage(ParameterImage& image, ReadOptions options)
{
    const Run run(*this);
    if (!run.started())
        return {LinkResult::Failure::Busy, -1, {}, {}};

    // Only a verifying read clears the flag, so a plain read keeps the earlier result.
    if (options.verify)
        m_mismatch = false;
    if (!options.modeEntered) {
        LinkResult entered = enter();
        if (!entered.ok())
            return finish(entered);
    }

    LinkResult result;
    for (int block = 0; block < RadioProtocol::BlockCount; ++block) {
        // The check comes before each block, so `block` names the first block not sent.
        if (m_interrupted) {
            result.failure = LinkResult::Failure::Interrupted;
            result.block = block;
            break;
        }
        const int address = RadioProtocol::blockAddress(block);
        const CommandExchange::Result answer =
            m_exchange.exchange(RadioProtocol::readBlock(address));
        if (!answer.ok()) {
            result = failedExchange(answer.outcome, block);
            break;
        }
        if (options.verify) {
            for (int i = 0; i < answer.data.size(); ++i) {
                // Compares as many bytes as the answer holds, starting at the block's address.
                if (image.at(address + i) != quint8(answer.data.at(i)))
                    m_mismatch = true;
            }
            Q_EMIT progress(Step::BlockVerified, block);
        } else {
            // The block is stored at once, so earlier blocks survive a later failure.
            image.setBytes(address, answer.data);
            Q_EMIT progress(Step::BlockRead, block);
        }
    }

    // leave() still runs after a failure or an interrupt, but its result is dropped, so the block
    // failure is the one reported.
    if (!options.modeEntered && !m_aborted)
        (void)leave();
    return finish(result);
}

LinkResult ImageTransfer::writeImage(const ParameterImage& image, bool modeEntered)
{
    const Run run(*this);
    if (!run.started())
        return {LinkResult::Failure::Busy, -1, {}, {}};

    // Refused before configuration mode is touched: a half-known image must not reach the
    // radio, not even its first blocks.
    if (!image.isComplete())
        return {LinkResult::Failure::IncompleteImage, -1, {}, {}};

    if (!modeEntered) {
        LinkResult entered = enter();
        if (!entered.ok())
            return finish(entered);
    }

    LinkResult result;
    for (int block = 0; block < RadioProtocol::BlockCount; ++block) {
        if (m_interrupted) {
            result.failure = LinkResult::Failure::Interrupted;
            result.block = block;
            break;
        }
        const int address = RadioProtocol::blockAddress(block);
        // The image passed isComplete() above, so every block's bytes are present.
        const QByteArray data = *image.bytes(address, RadioProtocol::BlockLength);
        const CommandExchange::Result answer =
            m_exchange.exchange(RadioProtocol::writeBlock(address, data));
        if (!answer.ok()) {
            result = failedExchange(answer.outcome, block);
            break;
        }
        Q_EMIT progress(Step::BlockWritten, block);
    }

    // An abort closed the port, so nothing is sent to leave the mode.
    if (!modeEntered && !m_aborted)
        (void)leave();
    return finish(result);
}
