#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <utility>

#include "link/link_notice.h"

// The port the program talks to the radio through (port slot 0): open and close, RTS, sending
// a command, and the receive buffer that collects every received byte in order.
//
// SerialLink is the real one; tests put an in-memory port in its place.
//
// Notices: the port never shows a message. What the user must be told (a command sent to a
// port that is not open, a port that vanished) is queued here and handed to whoever ran the
// operation through takeNotices(), in the order it happened.
class LinkPort : public QObject
{
    Q_OBJECT

public:
    // Lost: the device went away while open (unplugged adapter, hung-up line). The loss is
    // reported once and the port cleaned up once; it stays lost until the next open or close.
    enum class State
    {
        Closed,
        Open,
        Lost
    };
    Q_ENUM(State)

    using QObject::QObject;

    // (Re)opens the port with its current settings; a port that is open is closed first.
    // On failure errorDetails() says why.
    [[nodiscard]] virtual bool open() = 0;
    // Closes the port if it is open. False only when the system reported an error while
    // closing (errorDetails() says which); closing a closed port is fine.
    [[nodiscard]] virtual bool close() = 0;
    // Raises or lowers RTS; on Windows NT systems hardware flow control follows it.
    // Failures are ignored; a port that is not open takes the setting when it opens.
    virtual void setRts(bool on) = 0;
    // Writes the command, byte for byte, in one write. A port that is not open queues the
    // notice "Port not open.  Check the PC Settings page."; other failures pass silently and
    // show only as a missing answer.
    virtual void send(const QByteArray& command) = 0;

    [[nodiscard]] virtual State state() const = 0;
    [[nodiscard]] bool isOpen() const { return state() == State::Open; }
    [[nodiscard]] bool isLost() const { return state() == State::Lost; }
    // Why the last open or close failed, or why the port was lost; for a box's detailed text.
    [[nodiscard]] virtual QString errorDetails() const = 0;
    // The line the port opens with, "57600,N,8,1", for reports of what went over the wire.
    [[nodiscard]] virtual QString lineSettingsText() const { return {}; }

    [[nodiscard]] const QByteArray& receiveBuffer() const { return m_received; }
    void clearReceiveBuffer() { m_received.clear(); }

    void addNotice(LinkNotice notice) { m_notices.append(std::move(notice)); }
    [[nodiscard]] LinkNotices takeNotices() { return std::exchange(m_notices, {}); }

Q_SIGNALS:
    // Bytes were appended to the receive buffer.
    void received();
    // The open port vanished; emitted once per loss.
    void lost();
    // Something the port did otherwise than asked that need not stop the operation (a
    // network server that did not confirm a control line); for a trace of the conversation.
    void remark(const QString& text);

protected:
    void appendReceived(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        m_received.append(bytes);
        Q_EMIT received();
    }

private:
    QByteArray m_received;
    LinkNotices m_notices;
};
