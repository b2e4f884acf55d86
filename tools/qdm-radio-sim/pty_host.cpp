#include "pty_host.h"

#include "eeprom_file.h"
#include "line_timing.h"
#include "simulated_radio.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t s_stop = 0;
volatile std::sig_atomic_t s_powerCycle = 0;

// A half-received command is forgotten after this much silence, as the radio does.
constexpr auto InputIdleReset = std::chrono::milliseconds(1000);

QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

std::chrono::steady_clock::duration microseconds(double us)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::micro>(us));
}

} // namespace

PtyHost::PtyHost(SimulatedRadio& radio, Options options)
    : m_radio(radio), m_options(std::move(options)), m_rate(currentRate())
{
}

PtyHost::~PtyHost()
{
    removeLink();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PtyHost::stop()
{
    s_stop = 1;
}

void PtyHost::powerCycle()
{
    s_powerCycle = 1;
}

double PtyHost::currentRate() const
{
    return m_options.rate.value_or(m_radio.interfaceRate(m_options.xtal));
}

void PtyHost::applyPowerCycle()
{
    // Whatever was on the line in either direction dies with the power.
    m_radio.powerCycle();
    m_in.clear();
    m_out.clear();
    m_inputPending = false;
    m_rate = currentRate();
    if (m_options.verbose)
        std::fprintf(stderr, "power cycle: listening at %.0f bit/s\n", m_rate);
}

bool PtyHost::open(QString* error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const char* name = ::ptsname(m_master);
    if (!name) {
        *error = QStringLiteral("cannot name the pseudo-terminal");
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        *error = QStringLiteral("cannot open %1: %2")
                     .arg(m_slavePath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Raw until a client sets its own line: a serial port does not cook its bytes.
    termios raw{};
    if (::tcgetattr(m_slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::cfsetspeed(&raw, B9600);
        (void)::tcsetattr(m_slave, TCSANOW, &raw);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    if (!m_options.linkPath.isEmpty()) {
        const QFileInfo existing(m_options.linkPath);
        if (existing.isSymLink())
            QFile::remove(m_options.linkPath);
        else if (existing.exists()) {
            *error = QStringLiteral("%1 exists and is not a symbolic link").arg(m_options.linkPath);
            return false;
        }
        if (!QFile::link(m_slavePath, m_options.linkPath)) {
            *error = QStringLiteral("cannot make the link %1").arg(m_options.linkPath);
            return false;
        }
        m_linkMade = true;
    }
    return true;
}

void PtyHost::removeLink()
{
    if (!m_linkMade)
        return;
    // Only our own link: a later simulator may have taken the name over.
    if (QFileInfo(m_options.linkPath).symLinkTarget() == m_slavePath)
        QFile::remove(m_options.linkPath);
    m_linkMade = false;
}

void PtyHost::hangUp()
{
    if (m_options.verbose)
        std::fprintf(stderr, "hang-up after %lld bytes\n", static_cast<long long>(m_sent));
    removeLink();
    ::close(m_slave);
    ::close(m_master);
    m_slave = m_master = -1;
}

std::optional<PtyHost::Clock::duration> PtyHost::pollTimeout(Clock::time_point now) const
{
    std::optional<Clock::time_point> wake;
    if (!m_out.empty())
        wake = m_out.front().due;
    if (!m_in.empty())
        wake = wake ? std::min(*wake, m_in.front().due) : m_in.front().due;
    if (m_inputPending) {
        const Clock::time_point reset = m_lastInput + InputIdleReset;
        wake = wake ? std::min(*wake, reset) : reset;
    }
    if (!wake)
        return std::nullopt;
    if (*wake <= now)
        return Clock::duration::zero();
    return std::min<Clock::duration>(*wake - now, std::chrono::seconds(60));
}

int PtyHost::waitForInput(pollfd& pfd, Clock::time_point now) const
{
    const std::optional<Clock::duration> timeout = pollTimeout(now);
#if defined(__linux__)
    // Characters at 115200 bit/s are 87 us apart: a millisecond's rounding would put a whole
    // character time or more on every command and every answer.
    timespec wait{};
    if (timeout) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*timeout).count();
        wait.tv_sec = time_t(ns / 1'000'000'000);
        wait.tv_nsec = long(ns % 1'000'000'000);
    }
    return ::ppoll(&pfd, 1, timeout ? &wait : nullptr, nullptr);
#else
    const int ms =
        timeout ? int(std::chrono::ceil<std::chrono::milliseconds>(*timeout).count()) : -1;
    return ::poll(&pfd, 1, ms);
#endif
}

void PtyHost::take(const QByteArray& bytes, Clock::time_point now)
{
    // The client's rate, read now: it may have reopened the port at another one.
    const std::optional<LineFormat> line = lineFormat(m_slave);
    if (line && !SimulatedRadio::hears(float(m_rate), line->rate)) {
        if (m_options.verbose)
            std::fprintf(stderr,
                         "<- %s (garbled: sent at %.0f bit/s, the radio listens at %.0f bit/s; "
                         "ignored)\n",
                         hex(bytes).constData(), line->rate, m_rate);
        return;
    }
    if (m_options.verbose)
        std::fprintf(stderr, "<- %s\n", hex(bytes).constData());

    // The pseudo-terminal hands over a whole write at once; a serial line brings it one
    // character after another at the client's rate.
    const Clock::duration charTime =
        line ? microseconds(line->characterMicroseconds(line->rate)) : Clock::duration::zero();
    Clock::time_point arrival = std::max(now, m_inputLineFree);
    for (char byte : bytes) {
        arrival += charTime;
        m_in.push_back({byte, arrival});
    }
    m_inputLineFree = arrival;
}

void PtyHost::deliverDue(Clock::time_point now)
{
    while (!m_in.empty() && m_in.front().due <= now) {
        const Pending in = m_in.front();
        m_in.pop_front();
        m_lastInput = in.due;
        m_inputPending = true;
        const QList<SimulatedRadio::Reply> replies = m_radio.feed(QByteArrayView(&in.byte, 1));
        if (m_radio.takeWritten() && !m_options.savePath.isEmpty()) {
            QString error;
            if (!EepromFile::write(m_options.savePath, m_radio.eeprom(), &error))
                std::fprintf(stderr, "qdm-radio-sim: %s\n", qPrintable(error));
        }
        schedule(replies, in.due);
    }
}

void PtyHost::schedule(const QList<SimulatedRadio::Reply>& replies, Clock::time_point heard)
{
    if (replies.isEmpty())
        return;
    // The radio talks at its own rate, in the character format the line was set to.
    const LineFormat format = lineFormat(m_slave).value_or(LineFormat{});
    const Clock::duration charTime = microseconds(format.characterMicroseconds(m_rate));

    for (const SimulatedRadio::Reply& reply : replies) {
        if (m_options.verbose)
            std::fprintf(
                stderr, "-> %s%s\n", hex(reply.bytes).constData(),
                reply.delayMs ? qPrintable(QStringLiteral(" after %1 ms").arg(reply.delayMs)) : "");
        // A reply goes out whole at the moment its last character would have left the
        // radio: the program sees an answer complete at the right time, and the bytes a fault
        // adds (an extra byte, a trailing CR) arrive with the answer, as they would within one
        // pass of a receiver's polling, instead of racing it.
        const Clock::time_point start = std::max(
            heard + std::chrono::milliseconds(m_options.latencyMs + reply.delayMs), m_lineFree);
        const Clock::time_point end = start + charTime * reply.bytes.size();
        for (char byte : reply.bytes)
            m_out.push_back({byte, end});
        m_lineFree = end;
    }
}

bool PtyHost::sendDue(Clock::time_point now)
{
    QByteArray due;
    while (!m_out.empty() && m_out.front().due <= now) {
        if (m_options.hangUpAfter && m_sent + due.size() >= *m_options.hangUpAfter)
            break;
        due.append(m_out.front().byte);
        m_out.pop_front();
    }
    if (!due.isEmpty()) {
        const ssize_t written = ::write(m_master, due.constData(), size_t(due.size()));
        if (written < 0 && errno == EAGAIN) {
            // Nobody reads the line; a radio talking to an unplugged cable loses its words.
            if (m_options.verbose)
                std::fprintf(stderr, "line full, %lld bytes dropped\n",
                             static_cast<long long>(due.size()));
        } else if (written > 0) {
            m_sent += written;
        }
    }
    const bool limitReached = m_options.hangUpAfter && m_sent >= *m_options.hangUpAfter;
    if (limitReached && !m_out.empty() && m_out.front().due <= now) {
        hangUp();
        return false;
    }
    return true;
}

int PtyHost::run()
{
    char buffer[4096];
#if defined(__linux__)
    // The kernel may let a timed sleep run 50 us long by default; at 115200 bit/s that is
    // more than half a character on every command and every answer.
    (void)::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    if (m_options.verbose)
        std::fprintf(stderr, "listening at %.0f bit/s\n", m_rate);
    while (!s_stop) {
        if (s_powerCycle) {
            s_powerCycle = 0;
            applyPowerCycle();
        }
        const Clock::time_point before = Clock::now();
        pollfd pfd{m_master, POLLIN, 0};
        const int ready = waitForInput(pfd, before);
        if (ready < 0 && errno != EINTR) {
            std::perror("qdm-radio-sim: poll");
            return 1;
        }
        const Clock::time_point now = Clock::now();
        if (ready > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                take(QByteArray(buffer, n), now);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else if (ready > 0) {
            // Hang-up or error reported without data: do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        deliverDue(now);
        if (m_inputPending && m_in.empty() && now - m_lastInput >= InputIdleReset) {
            m_radio.discardPartial();
            m_inputPending = false;
        }
        if (!sendDue(now))
            return 0;
    }
    return 0;
}
