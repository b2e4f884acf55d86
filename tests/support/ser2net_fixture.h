#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// ser2net on the loopback address in front of a device (the simulator's pseudo-terminal), as
// an administrator would run it: an RFC 2217 accepter, and a raw TCP accepter whose line is
// fixed at `rawLine`. Both TCP ports are picked free at start, so tests run side by side.
// ser2net is stopped when the fixture goes; kill() stops it as a crash or a power cut would.
class Ser2netFixture
{
public:
    static constexpr const char* Program = "/usr/sbin/ser2net";

    Ser2netFixture() = default;
    ~Ser2netFixture();
    Ser2netFixture(const Ser2netFixture&) = delete;
    Ser2netFixture& operator=(const Ser2netFixture&) = delete;

    // False with failure() when ser2net is missing or does not come up.
    [[nodiscard]] bool start(const QString& device, const QString& rawLine = "57600n81");
    void stop();
    void kill();

    [[nodiscard]] quint16 rfc2217Port() const { return m_rfc2217Port; }
    [[nodiscard]] quint16 rawPort() const { return m_rawPort; }
    // "rfc2217://127.0.0.1:<port>" and "socket://127.0.0.1:<port>".
    [[nodiscard]] QString rfc2217Url() const;
    [[nodiscard]] QString socketUrl() const;
    [[nodiscard]] QString failure() const { return m_failure; }

    // A TCP port of the loopback address that nothing listens on right now.
    [[nodiscard]] static quint16 freePort();
    // Whether something listens on `port` of 127.0.0.1, read from the system's table without
    // connecting (a connection would take ser2net's line for a moment).
    [[nodiscard]] static bool listening(quint16 port);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_rfc2217Port = 0;
    quint16 m_rawPort = 0;
    QString m_failure;
};
