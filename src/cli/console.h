#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "link/link_notice.h"

// Standard output for what a command produces (an image, a table, JSON, differences) and
// standard error for everything said about it: the window's messages, the link's notices
// with their details, usage errors and, on a terminal only, progress.
//
// Every write to standard output is checked: a script that saves an image with
// `qdm-cli read > backup.ee` must learn when the disk was full.
class Console
{
    Q_DECLARE_TR_FUNCTIONS(Console)

public:
    Console();

    // Call first thing in main(), before anything opens a file: a standard stream the shell
    // closed (qdm-cli show f.ee >&-) is held by a stand-in that refuses writes, so that
    // neither the console nor anything else writes by mistake to a file opened later.
    static void guardStandardStreams();

    // False when the text could not all be written; the console has then said why, once,
    // and writes nothing more to standard output.
    [[nodiscard]] bool out(const QString& text);
    [[nodiscard]] bool outBytes(const QByteArray& bytes);
    // Flushes and closes standard output: some failures (a file on a network disk) show
    // only here. False, said once, when what was written did not all get out. Later calls
    // give the first answer again.
    [[nodiscard]] bool closeOutput();

    // One message per line on standard error.
    void message(const QString& text);
    // What the link had to say, each notice followed by the system's reason.
    void notices(const LinkNotices& notices);
    // A step of a long operation; shown only when standard error is a terminal, so that
    // scripts and logs get the outcome alone.
    void progress(const QString& text);

    [[nodiscard]] bool showsProgress() const { return m_progress; }

    // For one radio of several worked on at once: every message line starts with `prefix`
    // ("/dev/ttyUSB3: "), and progress is not shown, which would only jumble.
    void speakFor(const QString& prefix)
    {
        m_prefix = prefix;
        m_progress = false;
    }

private:
    void outputFailed(int error);

    bool m_progress = false;
    QString m_prefix;
    bool m_wroteOutput = false;
    bool m_outputFailed = false;
    bool m_outputClosed = false;
};
