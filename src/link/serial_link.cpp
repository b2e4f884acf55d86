#include "link/serial_link.h"

#include <QFileInfo>

#include <utility>

#include "link/device_path.h"
#include "link/network_address.h"
#include "link/network_link.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SerialLink::SerialLink(QObject* parent) : LinkPort(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink()
{
    if (m_network)
        (void)m_network->close();
    if (m_port.isOpen())
        m_port.close();
}

const PortDirectory& SerialLink::portDirectory() const
{
    if (m_takeDirectory)
        m_directory = std::exchange(m_takeDirectory, nullptr)();
    return m_directory;
}

QString SerialLink::portLabel() const
{
    const QString com = QStringLiteral("COM%1").arg(m_settings.portNumber);
    return m_device.isEmpty() ? com : QStringLiteral("%1 (%2)").arg(m_device, com);
}

bool SerialLink::open()
{
    if (m_state != State::Closed)
        (void)close();
    m_errorDetails.clear();
    m_device.clear();
    m_network.reset();

    const std::optional<QString> device = portDirectory().device(m_settings.portNumber);
    if (!device) {
        m_errorDetails = tr("No device is known as COM%1. Choose another port, or name the "
                            "device for COM%1 in section [Ports] of the settings file "
                            "(COM%1=/dev/ttyUSB0).")
                             .arg(m_settings.portNumber);
        return false;
    }

    if (NetworkAddress::isNetworkName(*device))
        return openNetwork(*device);

    // The line settings first, then the device, then open: the port opens straight into them.
    m_port.setBaudRate(m_settings.baudRate);
    m_port.setParity(m_settings.parity == QLatin1Char('M') ? QSerialPort::MarkParity
                                                           : QSerialPort::NoParity);
    m_port.setDataBits(static_cast<QSerialPort::DataBits>(m_settings.dataBits));
    m_port.setStopBits(m_settings.stopBits == 2.0f   ? QSerialPort::TwoStop
                       : m_settings.stopBits == 1.5f ? QSerialPort::OneAndHalfStop
                                                     : QSerialPort::OneStop);
    // Opened and locked as the device it is, so that a second name for it (a link to it)
    // finds it locked.
    m_device = *device;
    const QString real = DevicePath::real(*device);
    m_port.setPortName(real);

    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorDetails = openFailureDetails(*device, real);
        m_port.clearError();
        return false;
    }
    m_state = State::Open;
    applyRts();
    return true;
}

bool SerialLink::openNetwork(const QString& name)
{
    m_device = name;
    QString error;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(name, &error);
    if (!address) {
        m_errorDetails = tr("COM%1: %2").arg(m_settings.portNumber).arg(error);
        return false;
    }
    m_network = std::make_unique<NetworkLink>();
    m_network->setAddress(*address);
    m_network->setSettings(m_settings);
    m_network->setRts(m_rts);
    connect(m_network.get(), &LinkPort::received, this, [this] {
        appendReceived(m_network->receiveBuffer());
        m_network->clearReceiveBuffer();
    });
    connect(m_network.get(), &LinkPort::remark, this, &LinkPort::remark);
    connect(m_network.get(), &LinkPort::lost, this, [this] {
        m_errorDetails = m_network->errorDetails();
        m_state = State::Lost;
        adoptNetworkNotices();
        Q_EMIT lost();
    });
    if (!m_network->open()) {
        m_errorDetails = m_network->errorDetails();
        return false;
    }
    m_state = State::Open;
    return true;
}

void SerialLink::adoptNetworkNotices()
{
    for (LinkNotice& notice : m_network->takeNotices())
        addNotice(std::move(notice));
}

QString SerialLink::lineSettingsText() const
{
    return m_network ? m_network->lineSettingsText() : m_settings.settingsText();
}

QString SerialLink::openFailureDetails(const QString& device, const QString& real) const
{
    // Usually a [Ports] entry for an adapter that is not plugged in, or one that names it wrongly.
    if (m_port.error() == QSerialPort::DeviceNotFoundError)
        return tr("%1 (COM%2): there is no such device. Plug in the adapter, or correct the "
                  "entry COM%2 in section [Ports] of the settings file.")
            .arg(device)
            .arg(m_settings.portNumber);
    QString details =
        device == real
            ? tr("%1 (COM%2): %3").arg(device).arg(m_settings.portNumber).arg(m_port.errorString())
            : tr("%1 (COM%2, the device %3): %4")
                  .arg(device)
                  .arg(m_settings.portNumber)
                  .arg(real, m_port.errorString());
#ifdef Q_OS_UNIX
    // The usual reason on Linux: the device belongs to a group the user is not in.
    const QByteArray path = QFile::encodeName(QFileInfo(real).canonicalFilePath());
    if (m_port.error() == QSerialPort::PermissionError && !path.isEmpty() &&
        ::access(path.constData(), R_OK | W_OK) != 0) {
        QString group = QStringLiteral("dialout");
        struct stat info;
        if (::stat(path.constData(), &info) == 0) {
            if (const struct group* owner = ::getgrgid(info.st_gid))
                group = QString::fromLocal8Bit(owner->gr_name);
        }
        details += QLatin1Char('\n') +
                   tr("You are not allowed to use %1. Add yourself to the group \"%2\" that "
                      "owns it (sudo usermod -aG %2 $USER), then log out and in again.")
                       .arg(device, group);
    }
#endif
    return details;
}

bool SerialLink::close()
{
    m_errorDetails.clear();
    if (m_state == State::Lost) {
        // Already closed when the loss was noticed.
        m_state = State::Closed;
        return true;
    }
    if (m_state == State::Closed) {
        if (m_network)
            (void)m_network->close(); // ends an open that is still connecting
        return true;
    }

    if (m_network) {
        const bool closed = m_network->close();
        m_errorDetails = m_network->errorDetails();
        m_state = State::Closed;
        return closed;
    }
    m_port.clearError();
    (void)m_port.setBreakEnabled(false);
    (void)m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.clearError();
    m_port.close();
    m_state = State::Closed;
    if (m_port.error() != QSerialPort::NoError) {
        m_errorDetails = tr("%1: %2").arg(portLabel(), m_port.errorString());
        m_port.clearError();
        return false;
    }
    return true;
}

void SerialLink::setRts(bool on)
{
    m_rts = on;
    // Flow control is a setting of the port object and holds across opens.
    if (m_ntFamily)
        (void)m_port.setFlowControl(on ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    if (m_network)
        m_network->setRts(on);
    else if (m_state == State::Open)
        applyRts();
}

void SerialLink::applyRts()
{
    // Qt refuses to drive RTS by hand under hardware flow control, where the driver owns it;
    // pseudo-terminals have no RTS at all. Either way there is nothing to do about it.
    if (m_port.flowControl() != QSerialPort::HardwareControl)
        (void)m_port.setRequestToSend(m_rts);
    m_port.clearError();
}

void SerialLink::send(const QByteArray& command)
{
    m_outgoing = command;
    if (m_state == State::Lost)
        return; // the loss has been reported already
    if (m_state != State::Open) {
        addNotice({LinkNotice::Kind::PortNotOpen, tr("Port not open.  Check the PC Settings page."),
                   tr("%1 is not open.").arg(portLabel())});
        return;
    }
    if (m_network) {
        m_network->send(command);
        adoptNetworkNotices();
        return;
    }
    if (m_port.write(command) != command.size()) {
        m_port.clearError(); // shows as a missing answer
        return;
    }
    // Handed to the system now, not on the event loop's next pass: the radio's answer
    // cannot start before the command's last byte is on the line. A write that fails here
    // fails as it would have on that pass.
    (void)m_port.flush();
}

void SerialLink::onReadyRead()
{
    appendReceived(m_port.readAll());
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    if (m_state != State::Open)
        return;
    // An unplugged adapter fails its reads with EIO (ResourceError); a line that was hung up
    // (the far end of a pseudo-terminal closed) reads as end-of-file, which Qt reports as a
    // ReadError, again and again. Any other read error is left to the time-out.
    if (error != QSerialPort::ResourceError && !(error == QSerialPort::ReadError && hungUp()))
        return;
    m_errorDetails = tr("The port %1 was lost: %2").arg(portLabel(), m_port.errorString());
    m_state = State::Lost;
    m_port.clearError();
    m_port.close();
    addNotice({LinkNotice::Kind::PortNotOpen, tr("Port not open.  Check the PC Settings page."),
               m_errorDetails});
    Q_EMIT lost();
}

bool SerialLink::hungUp() const
{
#ifdef Q_OS_UNIX
    pollfd line{int(m_port.handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL));
#else
    return false;
#endif
}
