#pragma once

#include <QSerialPort>

#include <memory>

#include "core/protocol/port_settings.h"
#include "link/link_port.h"
#include "link/port_directory.h"

class NetworkLink;

// Port slot 0 on a real serial port: the program's one link to the radio.
//
// It opens the device that the port directory gives for the settings' port number, with the
// settings' line parameters; keeps every received byte, in order, in the receive buffer; and
// watches for the device vanishing under it (QSerialPort::ResourceError), which it reports
// once, as a notice, and cleans up once.
//
// A port named rfc2217://host:port or socket://host:port (in [Ports] or on the command line)
// is a serial line on a device server: the open goes to a NetworkLink, which this port then
// stands for, so everything above works unchanged over the network.
//
// Runs on the thread it lives on, driven by that thread's event loop; no blocking calls.
class SerialLink : public LinkPort
{
    Q_OBJECT

public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    // The record the next open uses. Changing it does not touch a port that is open.
    void setSettings(const PortSettings& settings) { m_settings = settings; }
    [[nodiscard]] const PortSettings& settings() const { return m_settings; }

    void setPortDirectory(PortDirectory directory)
    {
        m_directory = std::move(directory);
        m_takeDirectory = nullptr;
    }
    // A directory taken only when first needed (the system's port scan costs a window's
    // start-up time); until then this link has none.
    void setPortDirectory(std::function<PortDirectory()> take)
    {
        m_directory = {};
        m_takeDirectory = std::move(take);
    }
    [[nodiscard]] const PortDirectory& portDirectory() const;

    // Windows NT systems switch RTS/CTS flow control together with the RTS line.
    void setNtFamily(bool nt) { m_ntFamily = nt; }

    [[nodiscard]] bool open() override;
    [[nodiscard]] bool close() override;
    void setRts(bool on) override;
    void send(const QByteArray& command) override;
    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QString errorDetails() const override { return m_errorDetails; }
    [[nodiscard]] QString lineSettingsText() const override;

    // The last command handed to send().
    [[nodiscard]] const QByteArray& outgoing() const { return m_outgoing; }
    // The RTS level asked for last (the line follows it whenever the port is open).
    [[nodiscard]] bool rts() const { return m_rts; }
    // The port itself, for inspection of its line settings.
    [[nodiscard]] const QSerialPort& serialPort() const { return m_port; }

private:
    [[nodiscard]] bool openNetwork(const QString& name);
    void adoptNetworkNotices();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void applyRts();
    [[nodiscard]] bool hungUp() const;
    [[nodiscard]] QString portLabel() const;
    [[nodiscard]] QString openFailureDetails(const QString& device, const QString& real) const;

    QSerialPort m_port;
    PortSettings m_settings;
    mutable PortDirectory m_directory;
    mutable std::function<PortDirectory()> m_takeDirectory;
    State m_state = State::Closed;
    QString m_errorDetails;
    QString m_device; // the device opened last
    QByteArray m_outgoing;
    bool m_ntFamily = false;
    bool m_rts = false;
    std::unique_ptr<NetworkLink> m_network; // set while the port opened last is on the network
};
