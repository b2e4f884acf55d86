#include "cli/interrupt_watch.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signals = 0;
struct sigaction g_formerInt;
struct sigaction g_formerTerm;
struct sigaction g_formerHangUp;

extern "C" void onSignal(int)
{
    if (g_signals != 0)
        ::_exit(130);
    g_signals = 1;
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt))
{
    if (::pipe(g_pipe) != 0)
        return;
    // Not inherited by programs started meanwhile; never blocking the handler or the reader.
    for (const int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    g_signals = 0;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { take(); });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Blocking reads and writes are taken up again; the pipe wakes the event loop.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_formerInt);
    ::sigaction(SIGTERM, &action, &g_formerTerm);
    // A terminal or SSH session lost on the line is no reason to leave a radio half-written.
    ::sigaction(SIGHUP, &action, &g_formerHangUp);
}

InterruptWatch::~InterruptWatch()
{
    if (!m_notifier)
        return;
    ::sigaction(SIGINT, &g_formerInt, nullptr);
    ::sigaction(SIGTERM, &g_formerTerm, nullptr);
    ::sigaction(SIGHUP, &g_formerHangUp, nullptr);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void InterruptWatch::take()
{
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_interrupted)
        return;
    m_interrupted = true;
    m_onInterrupt();
}

#else

// Elsewhere Ctrl-C keeps its usual effect.
InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt))
{
}

InterruptWatch::~InterruptWatch() = default;

void InterruptWatch::take() {}

#endif
