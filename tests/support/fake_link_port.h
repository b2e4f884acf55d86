#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

#include "link/link_port.h"

// An in-memory port for exchange tests: records what is sent and lets the test deliver
// received bytes (at once from the send hook, or later from a timer) and lose the port.
class FakeLinkPort : public LinkPort
{
    Q_OBJECT

public:
    using LinkPort::LinkPort;

    // Called with every command sent while the port is open.
    std::function<void(const QByteArray&)> onSend;
    bool openSucceeds = true;

    [[nodiscard]] bool open() override
    {
        ++m_opens;
        m_state = openSucceeds ? State::Open : State::Closed;
        return openSucceeds;
    }
    [[nodiscard]] bool close() override
    {
        m_state = State::Closed;
        return true;
    }
    void setRts(bool on) override { m_rts.append(on); }
    void send(const QByteArray& command) override
    {
        m_sent.append(command);
        if (m_state == State::Open && onSend)
            onSend(command);
    }
    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QString errorDetails() const override { return {}; }

    void deliver(const QByteArray& bytes) { appendReceived(bytes); }
    void loseNow()
    {
        m_state = State::Lost;
        Q_EMIT lost();
    }

    [[nodiscard]] const QList<QByteArray>& sent() const { return m_sent; }
    [[nodiscard]] const QList<bool>& rtsCalls() const { return m_rts; }
    [[nodiscard]] int opens() const { return m_opens; }

private:
    State m_state = State::Closed;
    QList<QByteArray> m_sent;
    QList<bool> m_rts;
    int m_opens = 0;
};
