/*
 * Runs ser2net in front of a device, with a configuration written into a temporary directory and
 * two loopback ports picked free. It reports ser2net ready only once both ports are seen listening
 * in the system's TCP table. A start that does not listen is retried with new ports up to Attempts
 * times; stop() and kill() end the process, gently or at once.
 */
#include "support/ser2net_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

namespace {
constexpr int StartTimeoutMs = 10000;
constexpr int Attempts = 3; // a port picked free may be taken before ser2net binds it
} // namespace

Ser2netFixture::~Ser2netFixture()
{
    stop();
}

QString Ser2netFixture::rfc2217Url() const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_rfc2217Port);
}

QString Ser2netFixture::socketUrl() const
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(m_rawPort);
}

quint16 Ser2netFixture::freePort()
{
    QTcpServer server;
    // Port 0 asks the system for any free port. The server closes on return, leaving the port free
    // but not reserved; 0 is returned when listening fails.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool Ser2netFixture::listening(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // "  0: 0100007F:1F90 00000000:0000 0A ..." : local address, remote, state (0A: listen).
    const QByteArray local =
        QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // Files under /proc tell no size, so atEnd() cannot be trusted: read it whole.
    const QList<QByteArray> lines = table.readAll().split('\n');
    // Matches the local field, e.g. "0100007F:0050" for port 80, together with state 0A;
    // simplified() collapses the table's runs of blanks so the fields split on single spaces.
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
            return true;
    }
    return false;
}

bool Ser2netFixture::start(const QString& device, const QString& rawLine)
{
    stop();
    m_failure.clear();
    if (!QFileInfo(QString::fromLatin1(Program)).isExecutable()) {
        m_failure = QStringLiteral("%1 is not installed (scripts/install-deps installs it)")
                        .arg(QString::fromLatin1(Program));
        return false;
    }
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        m_rfc2217Port = freePort();
        m_rawPort = freePort();
        // Redrawn while equal, since the two accepters cannot share a port.
        while (m_rawPort == m_rfc2217Port)
            m_rawPort = freePort();
        const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        // Truncate discards the previous attempt's configuration.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_failure = QStringLiteral("cannot write %1").arg(config);
            return false;
        }
        // "local": a pseudo-terminal has no modem lines to wait for.
        file.write(QStringLiteral("%YAML 1.1\n"
                                  "---\n"
                                  "connection: &rfc2217\n"
                                  "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                  "  connector: serialdev,%3,57600n81,local\n"
                                  "connection: &raw\n"
                                  "  accepter: tcp,127.0.0.1,%2\n"
                                  "  connector: serialdev,%3,%4,local\n")
                       .arg(m_rfc2217Port)
                       .arg(m_rawPort)
                       .arg(device, rawLine)
                       .toUtf8());
        // Closed before ser2net starts so the whole file is on disk when it is read.
        file.close();

        // Merged channels let the failure message below quote everything ser2net printed.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QString::fromLatin1(Program),
                        {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"), config,
                         QStringLiteral("-P"), m_dir.filePath(QStringLiteral("ser2net.pid"))});
        // A process that cannot start is not retried: the method returns at once.
        if (!m_process.waitForStarted(StartTimeoutMs)) {
            m_failure = QStringLiteral("ser2net did not start: %1").arg(m_process.errorString());
            return false;
        }
        // No window lives here: a bounded wait with short pauses is fine.
        const QDeadlineTimer deadline(StartTimeoutMs);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running &&
               !(listening(m_rfc2217Port) && listening(m_rawPort)))
            m_process.waitForFinished(20);
        // Checked again after the loop, since the loop ends on success as well as on the deadline
        // or an exit.
        if (m_process.state() == QProcess::Running && listening(m_rfc2217Port) &&
            listening(m_rawPort))
            return true;
        m_failure = QStringLiteral("ser2net did not listen on %1 and %2: %3")
                        .arg(m_rfc2217Port)
                        .arg(m_rawPort)
                        .arg(QString::fromLocal8Bit(m_process.readAll()));
        // Stopped before the next attempt so that its ports and configuration file can be
        // replaced.
        stop();
    }
    // After the last attempt, failure() holds that attempt's reason.
    return false;
}

void Ser2netFixture::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Escalates to kill() only when terminate has not ended ser2net within five seconds.
        if (!m_process.waitForFinished(5000))
            kill();
    }
}

void Ser2netFixture::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}
