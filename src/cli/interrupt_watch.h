#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP while qdm-cli talks to radios. The first one is handed to
// `onInterrupt` on the thread's event loop (the handler only writes a byte into a pipe, which is
// all a signal handler may safely do), so that the radios are let go properly: configuration mode
// left. A second one ends the program at once with status 130, for a radio that hangs.
//
// One watch at a time; the signals' former handling comes back when it goes.
class InterruptWatch
{
public:
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    [[nodiscard]] bool interrupted() const { return m_interrupted; }

private:
    void take();

    std::function<void()> m_onInterrupt;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_interrupted = false;
};
