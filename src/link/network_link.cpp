/*
 * Connects to a serial device server over TCP and presents it as a LinkPort. open() takes a lock
 * file for the server, starts the connection and runs a local event loop. The loop ends when
 * onConnected, onReadyRead or onSocketGone settles m_opening to Done or Failed, or when the
 * deadline timer fails it. Once the port is open, received bytes pass through the RFC 2217
 * negotiation, or go straight through on raw TCP, into the receive buffer. A drop while open sets
 * Lost, releases the lock and queues one notice. close() releases the socket and the lock after
 * waiting briefly for the server to let go.
 */
#include "link/network_link.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

NetworkLink::NetworkLink(QObject* parent) : LinkPort(parent)
{
    // Never a proxy from the environment: only the address the user named is contacted.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    // errorOccurred and disconnected both lead to onSocketGone; after a loss m_state is Lost and
    // m_opening is not Waiting, so the second call does nothing.
    connect(&m_socket, &QTcpSocket::connected, this, &NetworkLink::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &NetworkLink::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &NetworkLink::onSocketGone);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &NetworkLink::onSocketGone);
}

NetworkLink::~NetworkLink()
{
    // abort drops the connection at once without a closing wait; the lock file is released when
    // m_lock is destroyed.
    m_socket.abort();
}

QString NetworkLink::lockPath(const NetworkAddress& address)
{
    // One lock per server whichever way it is spoken to: rfc2217:// and socket:// to one
    // host and port reach one serial line.
    QString key = address.host.toLower() + QLatin1Char('_') + QString::number(address.port);
    // Any character other than a lower-case letter, digit, dot, underscore or hyphen becomes '_':
    // "::1" with port 4001 gives qdm-link-__1_4001.lock. Lower-casing makes names that differ only
    // in case share one lock.
    key.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
    return QDir::temp().filePath(QStringLiteral("qdm-link-%1.lock").arg(key));
}

bool NetworkLink::lock()
{
    m_lock = std::make_unique<QLockFile>(lockPath(m_address));
    m_lock->setStaleLockTime(0); // a lock is stale only when its owner is gone
    // tryLock(0) does not wait, so a server already locked by a live process fails at once.
    if (m_lock->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString program;
    // The owner's program and process id are quoted only when another holder is known; any other
    // failure is reported as a lock file that cannot be made.
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &program))
        m_errorDetails = tr("%1 is in use by another program on this PC (%2, process %3).")
                             .arg(m_address.name(), program)
                             .arg(pid);
    else
        m_errorDetails = tr("%1: the lock file %2 cannot be made.")
                             .arg(m_address.name(), QDir::toNativeSeparators(lockPath(m_address)));
    // m_lock is left empty after a failure, so an unlock() that follows has nothing to release.
    m_lock.reset();
    return false;
}

void NetworkLink::unlock()
{
    m_lock.reset(); // unlocks
}

bool NetworkLink::open()
{
    // A port that is open is closed first, which drops its own lock so that reopening the same
    // server does not find that lock in the way; a lost port already gave its lock up.
    if (m_state != State::Closed)
        (void)close();
    m_errorDetails.clear();
    // The server's first words are collected afresh for each attempt.
    m_early.clear();
    if (m_address.host.isEmpty() || m_address.port == 0) {
        m_errorDetails = tr("No network address is set for this port.");
        return false;
    }
    if (!lock())
        return false;

    // m_opening is set to Waiting before connectToHost because the handlers settle it; the check
    // before exec() skips the loop if it has already been settled.
    m_socket.abort();
    m_opening = Opening::Waiting;
    QEventLoop wait;
    QTimer deadline;
    deadline.setSingleShot(true);
    // One deadline covers lookup, connection and negotiation; whether the TCP connection is up
    // decides which of the two messages explains the stall.
    connect(&deadline, &QTimer::timeout, &wait, [this] {
        failOpening(m_socket.state() == QAbstractSocket::ConnectedState
                        ? tr("%1: the server did not complete the RFC 2217 negotiation of the "
                             "line within %2 s.")
                              .arg(m_address.name())
                              .arg(ConnectTimeoutMs / 1000)
                        : tr("%1: no connection within %2 s (the time allowed for finding the "
                             "host and connecting). The host may be down, or a firewall drops "
                             "the connection.")
                              .arg(m_address.name())
                              .arg(ConnectTimeoutMs / 1000));
    });
    // m_wait lets the handlers quit this loop; it is cleared after exec() so that no handler quits
    // a loop that has gone out of scope.
    m_wait = &wait;
    deadline.start(ConnectTimeoutMs);
    m_socket.connectToHost(m_address.host, m_address.port);
    if (m_opening == Opening::Waiting)
        wait.exec();
    m_wait = nullptr;

    // Anything but Done drops the socket and the lock; errorDetails keeps the reason that
    // failOpening stored.
    if (m_opening != Opening::Done) {
        m_socket.abort();
        unlock();
        return false;
    }
    // m_state becomes Open only here, so bytes that arrive during the negotiation never reach the
    // receive buffer.
    m_state = State::Open;
    if (!isRfc2217())
        Q_EMIT remark(tr("%1 is raw TCP: the line's rate and parity are those set on the "
                         "server; the PC settings' %2 are not sent.")
                          .arg(m_address.name(), m_settings.settingsText()));
    return true;
}

// Only the first failure counts. Once the opening is settled, later reasons, such as the deadline
// firing after a refusal, are ignored, so the first and most specific message stays.
void NetworkLink::failOpening(const QString& why)
{
    if (m_opening != Opening::Waiting)
        return;
    m_opening = Opening::Failed;
    m_errorDetails = why;
    if (m_wait)
        m_wait->quit();
}

// Raw TCP is ready as soon as the connection is up; RFC 2217 sends the line settings and the
// current RTS, and onReadyRead waits for the negotiation to reach Ready or Refused.
void NetworkLink::onConnected()
{
    if (m_opening != Opening::Waiting)
        return;
    // Nagle's delay would hold a command back for the last answer's acknowledgement.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    acknowledgeAtOnce();
    if (!isRfc2217()) {
        m_opening = Opening::Done;
        if (m_wait)
            m_wait->quit();
        return;
    }
    m_socket.write(m_negotiation.start(m_settings, m_rts));
}

void NetworkLink::acknowledgeAtOnce()
{
#ifdef Q_OS_LINUX
    // A server that sends an answer in two writes (ser2net: 64 bytes, then the rest) holds
    // the second under Nagle's rule until the first is acknowledged, and a delayed
    // acknowledgement costs 40 ms per block. Linux forgets this setting, so it is renewed
    // at each arrival.
    const int on = 1;
    (void)::setsockopt(int(m_socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void NetworkLink::onReadyRead()
{
    acknowledgeAtOnce();
    const QByteArray bytes = m_socket.readAll();
    if (!isRfc2217()) {
        // A raw server that turns a connection away says why in plain words, then closes.
        m_early += bytes.left(EarlyWords - m_early.size());
        // On raw TCP the first EarlyWords bytes are kept even after the port is open, so a server
        // that later closes can be quoted; once 200 bytes are kept, left(0) adds nothing.
        if (m_state == State::Open)
            appendReceived(bytes);
        return;
    }
    QByteArray reply;
    // The negotiation takes the raw bytes and returns the line's data, plus any reply owed to the
    // server, which is written back at once.
    const QByteArray data = m_negotiation.receive(bytes, &reply);
    if (!reply.isEmpty())
        m_socket.write(reply);
    if (m_opening == Opening::Waiting) {
        // Nothing has been sent to the radio yet: what comes now is the server's own.
        m_early += data.left(EarlyWords - m_early.size());
        if (m_negotiation.stage() == ComPortNegotiation::Stage::Ready) {
            m_opening = Opening::Done;
            if (m_wait)
                m_wait->quit();
        } else if (m_negotiation.stage() == ComPortNegotiation::Stage::Refused) {
            failOpening(tr("%1: %2").arg(m_address.name(), m_negotiation.refusal()));
        }
        return;
    }
    if (m_state == State::Open)
        appendReceived(data);
}

QString NetworkLink::serverWords() const
{
    // simplified collapses runs of whitespace, and the words are quoted only when every character
    // is printable ASCII, so binary noise from the line is never shown as a message.
    const QString text = QString::fromLatin1(m_early).simplified();
    const bool words = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char(' ') && c <= QLatin1Char('~');
    });
    if (text.isEmpty() || !words)
        return {};
    return tr(" The server said: \"%1\".").arg(text);
}

QString NetworkLink::socketFailure() const
{
    const QString name = m_address.name();
    // The message follows the socket's error; the wording for a remote close depends on whether
    // the port had reached Open.
    switch (m_socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        return tr("%1: the host name %2 cannot be found (%3).")
            .arg(name, m_address.host, m_socket.errorString());
    case QAbstractSocket::ConnectionRefusedError:
        return tr("%1: the connection was refused: nothing listens on TCP port %2 of %3, or a "
                  "firewall turns it away.")
            .arg(name)
            .arg(m_address.port)
            .arg(m_address.host);
    case QAbstractSocket::RemoteHostClosedError:
        if (m_state != State::Open)
            return tr("%1: the server closed the connection before the line was ready; a "
                      "server that serves one connection at a time closes every other, so "
                      "another user may have the port.%2")
                .arg(name, serverWords());
        return tr("The connection to %1 was lost: the server closed it.%2")
            .arg(name, serverWords());
    case QAbstractSocket::NetworkError:
        return tr("The connection to %1 was lost: %2").arg(name, m_socket.errorString());
    default:
        break;
    }
    return m_state == State::Open
               ? tr("The connection to %1 was lost: %2").arg(name, m_socket.errorString())
               : tr("%1: %2").arg(name, m_socket.errorString());
}

void NetworkLink::onSocketGone()
{
    if (m_opening == Opening::Waiting) {
        // Data and the close can arrive together: take the server's words first.
        if (m_socket.bytesAvailable() > 0)
            onReadyRead();
        failOpening(socketFailure());
        return;
    }
    // A socket that closes after close() or after a failed open has nothing to report.
    if (m_state != State::Open)
        return;
    if (m_socket.bytesAvailable() > 0)
        onReadyRead();
    // The state is Lost rather than Closed, so send() stays silent until the next close() or
    // open() clears it; the notice and lost() are issued only here, once per loss.
    m_errorDetails = socketFailure();
    m_state = State::Lost;
    m_socket.abort();
    unlock();
    addNotice({LinkNotice::Kind::PortNotOpen, tr("Port not open.  Check the PC Settings page."),
               m_errorDetails});
    Q_EMIT lost();
}

void NetworkLink::noteUnansweredRts()
{
    if (!isRfc2217())
        return;
    // Each RTS change the server never confirmed is passed on as a remark when the port closes,
    // not as a failure.
    for (const QString& change : m_negotiation.takeUnansweredRts())
        Q_EMIT remark(tr("%1: the server did not acknowledge %2 (ser2net in front of a "
                         "pseudo-terminal never does: a pty has no control lines).")
                          .arg(m_address.name(), change));
}

bool NetworkLink::close()
{
    // Closing during open() only fails the opening; open() then aborts the socket, unlocks and
    // returns false, and m_state was never set to Open.
    if (m_opening == Opening::Waiting) {
        // Closed while still connecting (the window is closing): the open gives up now.
        failOpening(tr("%1: the port was closed while connecting.").arg(m_address.name()));
        return true;
    }
    m_errorDetails.clear();
    if (m_state == State::Lost) {
        m_state = State::Closed;
        return true;
    }
    if (m_state == State::Closed)
        return true;
    noteUnansweredRts();
    m_state = State::Closed;
    // flush pushes out what is still buffered before the server is asked to close.
    m_socket.flush();
    m_socket.disconnectFromHost();
    // The wait ends on disconnected or after CloseWaitMs, whichever comes first; abort then ends
    // the connection either way.
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        // Until the server has closed its side, it may still hold the line for us.
        QEventLoop wait;
        QTimer::singleShot(CloseWaitMs, &wait, &QEventLoop::quit);
        connect(&m_socket, &QTcpSocket::disconnected, &wait, &QEventLoop::quit);
        wait.exec();
    }
    m_socket.abort();
    unlock();
    return true;
}

void NetworkLink::setRts(bool on)
{
    // The value is kept even while the port is closed or on raw TCP, so the next RFC 2217 open
    // sends it with the line settings; an empty command is not written.
    m_rts = on;
    if (m_state == State::Open && isRfc2217()) {
        const QByteArray command = m_negotiation.setRts(on);
        if (!command.isEmpty())
            m_socket.write(command);
    }
}

void NetworkLink::send(const QByteArray& command)
{
    if (m_state == State::Lost)
        return; // the loss has been reported already
    if (m_state != State::Open) {
        addNotice({LinkNotice::Kind::PortNotOpen, tr("Port not open.  Check the PC Settings page."),
                   tr("%1 is not open.").arg(m_address.name())});
        return;
    }
    // On RFC 2217 the command is escaped for the Telnet stream by the negotiation before it is
    // written; raw TCP sends the bytes as they are.
    m_socket.write(isRfc2217() ? ComPortNegotiation::escape(command) : command);
    // Out now, not on the event loop's next pass: the radio's time starts with it.
    m_socket.flush();
}

QString NetworkLink::lineSettingsText() const
{
    // On raw TCP the PC settings are named only to say that they were not applied.
    if (isRfc2217())
        return m_settings.settingsText();
    return tr("the rate set on the server (raw TCP cannot set the %1 of the PC settings)")
        .arg(m_settings.settingsText());
}
