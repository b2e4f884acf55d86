#include "cli/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// False, with errno saying why, when the bytes did not all reach the system.
bool write(std::FILE* stream, const QByteArray& bytes)
{
    errno = 0;
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool whole = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && whole;
}

} // namespace

Console::Console() : m_progress(isatty(fileno(stderr)) != 0)
{
#ifdef Q_OS_WIN
    // An image goes out with its own CR LF line ends; nothing may add another CR.
    _setmode(fileno(stdout), _O_BINARY);
#endif
}

void Console::guardStandardStreams()
{
#ifndef Q_OS_WIN
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            // Opened read-only, the stand-in takes the lowest free number, this one, and
            // fails every write with "Bad file descriptor".
            const int standIn = ::open("/dev/null", O_RDONLY);
            if (standIn != stream && standIn >= 0)
                ::close(standIn);
        }
    }
#endif
}

bool Console::out(const QString& text)
{
    return outBytes(text.toLocal8Bit());
}

bool Console::outBytes(const QByteArray& bytes)
{
    if (m_outputFailed || m_outputClosed)
        return false;
    m_wroteOutput = true;
    if (write(stdout, bytes))
        return true;
    outputFailed(errno);
    return false;
}

bool Console::closeOutput()
{
    if (m_outputFailed || m_outputClosed)
        return !m_outputFailed;
    m_outputClosed = true;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(stdout) == 0;
    // A standard output that was never open is no fault of a command that wrote nothing
    // to it (read -o FILE >&-).
    if (flushed && (closed || (!m_wroteOutput && errno == EBADF)))
        return true;
    outputFailed(flushed ? errno : flushError);
    return false;
}

void Console::outputFailed(int error)
{
    m_outputFailed = true;
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                      : tr("not all of it could be written");
    message(tr("standard output: %1").arg(reason));
}

void Console::message(const QString& text)
{
    // The window's two-line messages break with CR LF; a terminal wants LF alone.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!m_prefix.isEmpty())
        line = m_prefix + QString(line).replace(QLatin1Char('\n'), QLatin1Char('\n') + m_prefix);
    // One write per message, so that the radios of a batch do not cut into each other's lines.
    (void)write(stderr, (line + QLatin1Char('\n')).toLocal8Bit());
}

void Console::notices(const LinkNotices& notices)
{
    for (const LinkNotice& notice : notices) {
        message(notice.text);
        if (!notice.details.isEmpty())
            message(QStringLiteral("  ") +
                    QString(notice.details).replace(QLatin1Char('\n'), QStringLiteral("\n  ")));
    }
}

void Console::progress(const QString& text)
{
    if (m_progress)
        message(text);
}
