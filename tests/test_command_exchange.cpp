/*
 * Drives a CommandExchange over a FakeLinkPort and checks how each wait for an answer ends:
 * answered, timed out, busy, port lost, aborted or interrupted. Each test sets the port's onSend
 * hook to place answer bytes either at once or from single-shot timers, then calls exchange. The
 * call returns only once the wait has ended, so those timers fire during it. init builds a fresh
 * port, timer and exchange for every test and cleanup deletes them, so no buffer contents or
 * interval carry from one test to the next. The checks cover the outcome, the returned data, the
 * elapsed time and what stays in the receive buffer.
 */
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "link/command_exchange.h"
#include "support/fake_link_port.h"

namespace {
// The wait's length. Time checks allow a few milliseconds of slack around it, and tests that must
// show the wait ending early raise the interval to 5000 instead.
constexpr int TimeoutMs = 300;
const QByteArray Command("CMD");
// The length is given explicitly so the array is exactly these three bytes. The answers the tests
// accept are this prefix followed by two data bytes.
const QByteArray Prefix("\xCC\x40\x40", 3);
} // namespace

// The wait for an answer: when it ends, what it returns, and what it leaves in the receive
// buffer. Runs over an in-memory port so that byte arrival can be placed exactly.
class TestCommandExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void answerInPiecesSucceeds();
    void wrongAnswersTimeOut_data();
    void wrongAnswersTimeOut();
    void emptyPrefixDoesNotWait();
    void failureLeavesBufferNextExchangeStartsEmpty();
    void timeoutInSamePassAsLastByteWins();
    void secondExchangeWhileWaitingIsRefused();
    void waitEnds_data();
    void waitEnds();
    void interruptedWaitLetsItsLateAnswerPass();

private:
    // With these defaults the tests show that Prefix plus two bytes is accepted and those two
    // bytes are returned as data, while one byte fewer or more times out.
    CommandExchange::Result run(int dataStart = 4, int extra = 2)
    {
        return m_exchange->exchange(true, Command, Prefix, dataStart, extra);
    }

    FakeLinkPort* m_port = nullptr;
    QTimer* m_timer = nullptr;
    CommandExchange* m_exchange = nullptr;
};

void TestCommandExchange::init()
{
    m_port = new FakeLinkPort(this);
    QVERIFY(m_port->open());
    m_timer = new QTimer(this);
    m_timer->setInterval(TimeoutMs);
    m_exchange = new CommandExchange(*m_port, m_timer, this);
}

void TestCommandExchange::cleanup()
{
    // Deleted first because it was constructed on the port and timer deleted after it.
    delete m_exchange;
    delete m_timer;
    delete m_port;
}

void TestCommandExchange::answerInPiecesSucceeds()
{
    m_port->onSend = [this](const QByteArray&) {
        // Two pieces arrive, at 20 and 40 ms. The first two prefix bytes alone must not end the
        // wait, and the rest plus the data completes it well before the 300 ms time-out.
        QTimer::singleShot(20, m_port, [this] { m_port->deliver(Prefix.left(2)); });
        QTimer::singleShot(40, m_port, [this] { m_port->deliver(Prefix.mid(2) + "xy"); });
    };
    QElapsedTimer clock;
    clock.start();
    const CommandExchange::Result result = run();
    QCOMPARE(result.outcome, CommandExchange::Outcome::Answered);
    QCOMPARE(result.data, QByteArray("xy"));
    // Returning under TimeoutMs proves the wait ended on the complete answer rather than on the
    // timer. The empty buffer checked next shows the answer was taken out of it.
    QVERIFY(clock.elapsed() < TimeoutMs);
    QVERIFY(m_port->receiveBuffer().isEmpty());
    QVERIFY(!m_timer->isActive());
    QCOMPARE(m_port->sent(), QList<QByteArray>{Command});
    QCOMPARE(m_port->rtsCalls(), QList<bool>{true});
}

void TestCommandExchange::wrongAnswersTimeOut_data()
{
    QTest::addColumn<QByteArray>("arrives");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("one byte short") << Prefix + "x";
    QTest::newRow("one byte too many") << Prefix + "xyz";
    // This row and the echo row both hold a correct answer somewhere in the buffer, yet both time
    // out: the answer has to start at the buffer's first byte.
    QTest::newRow("a byte before the answer") << "\r" + Prefix + "xy";
    QTest::newRow("echo of the command first") << Command + Prefix + "xy";
    // The explicit length of 5 is needed because the literal holds a zero byte, where the const
    // char* constructor would stop. This differs from Prefix only in its middle byte.
    QTest::newRow("another prefix") << QByteArray("\xCC\x00\x40xy", 5);
}

void TestCommandExchange::wrongAnswersTimeOut()
{
    QFETCH(QByteArray, arrives);
    // Capturing arrives by reference is sound because run() below does not return before the
    // single-shot has fired and the wait has ended.
    m_port->onSend = [&](const QByteArray&) {
        QTimer::singleShot(10, m_port, [&] { m_port->deliver(arrives); });
    };
    QElapsedTimer clock;
    clock.start();
    const CommandExchange::Result result = run();
    QCOMPARE(result.outcome, CommandExchange::Outcome::TimedOut);
    // Five ms of slack for timer granularity; the wait must not end noticeably before the
    // interval.
    QVERIFY(clock.elapsed() >= TimeoutMs - 5);
    QVERIFY(result.data.isEmpty());
    QVERIFY(m_exchange->timedOut());
    // A failed wait leaves whatever arrived in the buffer untouched.
    QCOMPARE(m_port->receiveBuffer(), arrives);
}

void TestCommandExchange::emptyPrefixDoesNotWait()
{
    // Delivered before the exchange starts, so the exchange's clearing of the buffer must remove
    // it. "zz" arrives during the send, after that clearing, and stays.
    m_port->deliver("old");
    m_port->onSend = [this](const QByteArray&) { m_port->deliver("zz"); };
    // An empty prefix with a length of 0 leaves nothing to wait for, so the exchange answers at
    // once and never starts the timer.
    const CommandExchange::Result result = m_exchange->exchange(true, Command, {}, 1, 0);
    QCOMPARE(result.outcome, CommandExchange::Outcome::Answered);
    QVERIFY(result.data.isEmpty());
    QVERIFY(!m_timer->isActive());
    // Cleared before the send, kept after it.
    QCOMPARE(m_port->receiveBuffer(), QByteArray("zz"));
}

void TestCommandExchange::failureLeavesBufferNextExchangeStartsEmpty()
{
    // Delivered synchronously inside the send, so the bytes are already in the buffer when the
    // wait begins.
    m_port->onSend = [this](const QByteArray&) { m_port->deliver(Prefix + "x"); };
    QCOMPARE(run().outcome, CommandExchange::Outcome::TimedOut);
    QCOMPARE(m_port->receiveBuffer(), Prefix + "x");

    // The leftover byte would spoil this answer if the buffer were not cleared first.
    m_port->onSend = [this](const QByteArray&) { m_port->deliver(Prefix + "ab"); };
    const CommandExchange::Result second = run();
    QCOMPARE(second.outcome, CommandExchange::Outcome::Answered);
    QCOMPARE(second.data, QByteArray("ab"));
}

void TestCommandExchange::timeoutInSamePassAsLastByteWins()
{
    // Connected after the exchange's own handler: the answer completes in the very handling
    // of the time-out.
    connect(m_timer, &QTimer::timeout, m_port, [this] { m_port->deliver(Prefix + "xy"); });
    const CommandExchange::Result result = run();
    // Both handlers run in one emission of timeout, in connection order. The exchange's handler
    // runs first and settles on TimedOut, so the complete answer is left in the buffer unread.
    QCOMPARE(result.outcome, CommandExchange::Outcome::TimedOut);
    QCOMPARE(m_port->receiveBuffer(), Prefix + "xy");
}

void TestCommandExchange::secondExchangeWhileWaitingIsRefused()
{
    std::optional<CommandExchange::Outcome> second;
    m_port->onSend = [&](const QByteArray&) {
        QTimer::singleShot(10, m_port, [&] {
            // Called from inside the first exchange's wait. It must be refused without sending
            // anything, which the sent list below confirms.
            second = m_exchange->exchange(true, "OTHER", "X", 0, 0).outcome;
            m_port->deliver(Prefix + "xy");
        });
    };
    QCOMPARE(run().outcome, CommandExchange::Outcome::Answered);
    QCOMPARE(second, CommandExchange::Outcome::Busy);
    QCOMPARE(m_port->sent(), QList<QByteArray>{Command});
    QVERIFY(!m_exchange->isBusy());
}

void TestCommandExchange::waitEnds_data()
{
    QTest::addColumn<bool>("lose");
    QTest::addColumn<CommandExchange::Outcome>("outcome");
    QTest::newRow("port lost") << true << CommandExchange::Outcome::PortLost;
    QTest::newRow("aborted") << false << CommandExchange::Outcome::Aborted;
}

void TestCommandExchange::waitEnds()
{
    QFETCH(bool, lose);
    QFETCH(CommandExchange::Outcome, outcome);
    // Far above the 2000 ms bound checked below, so only the loss or the abort can end the wait in
    // time.
    m_timer->setInterval(5000);
    m_port->onSend = [&](const QByteArray&) {
        QTimer::singleShot(20, m_port, [&] {
            // Part of an answer is already in the buffer when the wait is cut off, showing that
            // partial bytes do not hold the wait open.
            m_port->deliver(Prefix);
            if (lose)
                m_port->loseNow();
            else
                m_exchange->abort();
        });
    };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run().outcome, outcome);
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(!m_timer->isActive());

    // A lost port fails the next exchange at once as well.
    if (lose) {
        clock.restart();
        QCOMPARE(run().outcome, CommandExchange::Outcome::PortLost);
        QVERIFY(clock.elapsed() < 2000);
    }
}

// An interrupted wait ends at once. Its answer, coming late, runs ahead of the next exchange's
// answer, which is still recognised; the exchange after that is exact again.
void TestCommandExchange::interruptedWaitLetsItsLateAnswerPass()
{
    m_timer->setInterval(5000);
    m_port->onSend = [&](const QByteArray&) {
        QTimer::singleShot(20, m_port, [&] { m_exchange->interrupt(); });
    };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run().outcome, CommandExchange::Outcome::Interrupted);
    QVERIFY(clock.elapsed() < 2000);

    // This hook stays in place for the third exchange too, so that exchange also receives the
    // doubled reply.
    m_port->onSend = [&](const QByteArray&) {
        QTimer::singleShot(20, m_port, [&] { m_port->deliver(Prefix + "xy" + Prefix + "ab"); });
    };
    // The interrupted exchange's late answer comes first; this exchange passes over it and returns
    // its own data, "ab".
    const CommandExchange::Result next = run();
    QCOMPARE(next.outcome, CommandExchange::Outcome::Answered);
    QCOMPARE(next.data, QByteArray("ab"));

    // Back to 300 ms so the refusal below shows up as a quick time-out. The same doubled reply is
    // now rejected, so the looser match after an interrupt lasts one exchange only.
    m_timer->setInterval(TimeoutMs);
    QCOMPARE(run().outcome, CommandExchange::Outcome::TimedOut);
}

// No widgets are involved, so the test runs on a core application.
QTEST_GUILESS_MAIN(TestCommandExchange)
#include "test_command_exchange.moc"
