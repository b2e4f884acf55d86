#include "cli/console.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

void write(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

Console::Console() : m_progress(isatty(fileno(stderr)) != 0)
{
#ifdef Q_OS_WIN
    // An image goes out with its own CR LF line ends; nothing may add another CR.
    _setmode(fileno(stdout), _O_BINARY);
#endif
}

void Console::out(const QString& text)
{
    write(stdout, text.toLocal8Bit());
}

void Console::outBytes(const QByteArray& bytes)
{
    write(stdout, bytes);
}

void Console::message(const QString& text)
{
    // The window's two-line messages break with CR LF; a terminal wants LF alone.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    write(stderr, (line + QLatin1Char('\n')).toLocal8Bit());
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
