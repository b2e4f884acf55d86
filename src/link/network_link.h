#pragma once

#include <QLockFile>
#include <QTcpSocket>

#include <memory>

#include "core/protocol/port_settings.h"
#include "link/com_port_negotiation.h"
#include "link/link_port.h"
#include "link/network_address.h"

class QEventLoop;

// The radio's port on a serial device server (ser2net or a device server box): a TCP
// connection to the one address the user named, speaking RFC 2217 (the line set from here)
// or raw TCP (the line set on the server).
//
// open() connects and, over RFC 2217, sets the line and waits for the server to confirm it,
// all within ConnectTimeoutMs, in a local event loop as the command exchange waits, so a
// window stays responsive. A connection that drops while open is a lost port, reported once.
// Two users of one server on this PC would share its line, so the port is locked per server
// (host and TCP port) for as long as it is open; a server that serves one connection at a
// time turns away users from elsewhere itself, and its words are passed on.
//
// No proxy is used: the program contacts the named host and nothing else.
class NetworkLink : public LinkPort
{
    Q_OBJECT

public:
    // Name lookup, connection and the line's negotiation together; each exchange afterwards
    // keeps the radio's own time-out.
    static constexpr int ConnectTimeoutMs = 5000;
    // How long close() waits for the server to let the line go, so that the next connection
    // (the search's next rate) finds it free.
    static constexpr int CloseWaitMs = 1000;

    explicit NetworkLink(QObject* parent = nullptr);
    ~NetworkLink() override;

    // Both take effect at the next open.
    void setAddress(const NetworkAddress& address) { m_address = address; }
    void setSettings(const PortSettings& settings) { m_settings = settings; }
    [[nodiscard]] const NetworkAddress& address() const { return m_address; }

    [[nodiscard]] bool open() override;
    [[nodiscard]] bool close() override;
    void setRts(bool on) override;
    void send(const QByteArray& command) override;
    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QString errorDetails() const override { return m_errorDetails; }
    [[nodiscard]] QString lineSettingsText() const override;

    // The lock file that keeps a second user of `address`'s server on this PC out.
    [[nodiscard]] static QString lockPath(const NetworkAddress& address);

private:
    enum class Opening
    {
        Waiting,
        Done,
        Failed
    };

    void onConnected();
    void onReadyRead();
    void onSocketGone();
    void acknowledgeAtOnce();
    void failOpening(const QString& why);
    [[nodiscard]] bool lock();
    void unlock();
    void noteUnansweredRts();
    [[nodiscard]] QString serverWords() const;
    [[nodiscard]] QString socketFailure() const;
    [[nodiscard]] bool isRfc2217() const { return m_address.kind == NetworkAddress::Kind::Rfc2217; }

    QTcpSocket m_socket;
    NetworkAddress m_address;
    PortSettings m_settings;
    ComPortNegotiation m_negotiation;
    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::Closed;
    QString m_errorDetails;
    bool m_rts = false;
    // While open() waits: how far it has come, and the loop to wake.
    Opening m_opening = Opening::Done;
    QEventLoop* m_wait = nullptr;
    // The first bytes the server sent: before the line is ready they are its own words, and
    // on a raw line the words of a server that turns the connection away.
    static constexpr qsizetype EarlyWords = 200;
    QByteArray m_early;
};
