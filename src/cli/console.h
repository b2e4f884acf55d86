#pragma once

#include <QByteArray>
#include <QString>

#include "link/link_notice.h"

// Standard output for what a command produces (an image, a table, JSON, differences) and
// standard error for everything said about it: the window's messages, the link's notices
// with their details, usage errors and, on a terminal only, progress.
class Console
{
public:
    Console();

    void out(const QString& text);
    void outBytes(const QByteArray& bytes);

    // One message per line on standard error.
    void message(const QString& text);
    // What the link had to say, each notice followed by the system's reason.
    void notices(const LinkNotices& notices);
    // A step of a long operation; shown only when standard error is a terminal, so that
    // scripts and logs get the outcome alone.
    void progress(const QString& text);

    [[nodiscard]] bool showsProgress() const { return m_progress; }

private:
    bool m_progress = false;
};
