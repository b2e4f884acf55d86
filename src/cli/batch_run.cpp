/*
 * Runs one Job per target radio, each on a worker thread of its own, and returns one RadioReport
 * per radio in target order. Each thread calls runOne(), which registers its RadioSession in
 * m_sessions under m_mutex, so that interruptAll(), called through the InterruptWatch, can reach
 * every live session. A report goes back to the caller's thread through a queued call on a local
 * QObject, and the Finished callback runs there. runReported() and exitCode() turn the reports
 * into the process exit status.
 */
#include "cli/batch_run.h"

#include <QCommandLineOption>
#include <QElapsedTimer>

#include <algorithm>

#include "cli/console.h"
#include "cli/interrupt_watch.h"
#include "cli/radio_session.h"
#include "link/worker_threads.h"

QList<QCommandLineOption> BatchRun::options()
{
    return {PortOptions::allOption(),
            {QStringLiteral("json"), tr("The report as JSON lines, one object per radio.")}};
}

QString BatchRun::description()
{
    return tr("--port may be given more than once, and --all takes every radio that scan finds\n"
              "at the PC's baud rate; the radios are then worked on at once. As each finishes,\n"
              "one line on standard output: port, MAC address, result (ok, failed, mismatch,\n"
              "refused, interrupted), seconds and the file kept (the backup; for read, the\n"
              "image); --json prints one JSON object per line instead. Messages on standard\n"
              "error start with the radio's port. Exit status 0 when every radio succeeded,\n"
              "otherwise 3 when one reads back differently, else 1.\n"
              "\n"
              "Ctrl-C (SIGINT), SIGTERM or SIGHUP (a lost terminal), with one radio or\n"
              "several, during the search of --all too: nothing new is started, the wait for\n"
              "the answer in flight ends at once, and every radio in configuration mode is\n"
              "sent the leave command; the report tells which radios were interrupted and how\n"
              "much of their write was made; exit status 130 when a radio's work was cut\n"
              "short. A second Ctrl-C ends at once. A report that cannot be written (a full\n"
              "disk, a reader that has gone) does not stop the radios' work; the exit status\n"
              "is then 1 at least.\n"
              "\n"
              "A radio whose thread the system refuses (a limit on processes or memory) fails\n"
              "with \"could not start\"; the others are worked on. --all searches every serial\n"
              "port the system knows and every [Ports] entry, and says how many it searched.");
}

// The ports are discovered once, with every port in reach, and that one directory is shared by all
// the radios' sessions.
BatchRun::BatchRun(QList<PortOptions::Target> targets, QMap<int, QString> namedPorts,
                   Console& console)
    : m_targets(std::move(targets)),
      m_system(PortDirectory::discover(namedPorts, PortDirectory::Reach::EveryPort)),
      m_console(console)
{
}

void BatchRun::interruptAll()
{
    // The loop runs under the lock, so a thread cannot remove its session, which then goes out of
    // scope in runOne(), while it is being interrupted.
    const QMutexLocker lock(&m_mutex);
    m_interrupted = true;
    for (RadioSession* session : std::as_const(m_sessions))
        session->interrupt();
}

Console& BatchRun::consoleFor(int index, Console& own) const
{
    // With a single target the caller's console is used unchanged. Otherwise `own` gets the port
    // prefix, e.g. "/dev/ttyUSB3: ", and speakFor() switches its progress off.
    if (m_targets.size() == 1)
        return m_console;
    own.speakFor(m_targets.at(index).port + QStringLiteral(": "));
    return own;
}

RadioReport BatchRun::notStarted(int index)
{
    Console own;
    consoleFor(index, own).message(tr("could not start: %1").arg(WorkerThreads::refusal()));
    RadioReport report;
    report.port = m_targets.at(index).port;
    report.result = RadioReport::Result::Failed;
    return report;
}

RadioReport BatchRun::runOne(int index, const Job& job)
{
    const PortOptions::Target& target = m_targets.at(index);
    QElapsedTimer clock;
    clock.start();

    Console own;
    Console& console = consoleFor(index, own);

    RadioReport report;
    report.port = target.port;
    RadioSession session(target, m_system, console);
    {
        // Registering the session and checking m_interrupted under one lock means no signal is
        // missed: either interruptAll() finds this session, or this check finds the flag already
        // set.
        const QMutexLocker lock(&m_mutex);
        m_sessions.append(&session);
        if (m_interrupted)
            session.interrupt();
    }
    const ExitCode code = job(session, console, report);
    {
        const QMutexLocker lock(&m_mutex);
        // The session leaves the list before it is destroyed at the end of this function.
        m_sessions.removeOne(&session);
    }

    report.result = RadioReport::resultOf(code);
    report.seconds = double(clock.nsecsElapsed()) / 1e9;
    // A MAC address or file set by the job wins; only fields left empty are filled from the
    // session.
    if (report.mac.isEmpty())
        report.mac = session.mac();
    if (report.file.isEmpty())
        report.file = session.backupPath();
    return report;
}

QList<RadioReport> BatchRun::run(const Job& job, const Finished& finished)
{
    // The list is sized to one default report per target, so each result lands at its own index
    // whatever the finishing order.
    QList<RadioReport> reports(m_targets.size());
    QObject here; // the caller's thread, where the threads' reports are delivered
    const InterruptWatch watch([this] { interruptAll(); });

    WorkerThreads threads;
    for (int index = 0; index < m_targets.size(); ++index) {
        // The worker only builds the report. Storing it and calling `finished` are queued to
        // `here`, so both happen on the caller's thread, as the notStarted() path does directly.
        const bool started = threads.start([&, index] {
            const RadioReport report = runOne(index, job);
            QMetaObject::invokeMethod(
                &here,
                [&, index, report] {
                    reports[index] = report;
                    finished(report);
                },
                Qt::QueuedConnection);
        });
        // A radio whose thread the system refuses has failed; the others go on.
        if (!started) {
            reports[index] = notStarted(index);
            finished(reports[index]);
        }
    }
    threads.waitForAll();
    return reports;
}

ExitCode BatchRun::runReported(const Job& job, bool reportEach, bool json)
{
    ExitCode single = ExitCode::Failure; // until the one radio's job has run
    // The report's print() result comes before `&& printed`, so every later report is still
    // printed after one write has failed.
    bool printed = true;
    const QList<RadioReport> reports = run(
        [&](RadioSession& session, Console& console, RadioReport& report) {
            const ExitCode code = job(session, console, report);
            if (!reportEach) // one radio: no other thread sets it
                single = code;
            return code;
        },
        [&](const RadioReport& report) {
            if (reportEach)
                printed = report.print(m_console, json) && printed;
        });
    if (!reportEach)
        return single;
    return exitCode(reports, printed);
}

ExitCode BatchRun::exitCode(const QList<RadioReport>& reports, bool reportPrinted) const
{
    // 130 only for a run that a signal cut short: one that came after every radio had
    // finished changes nothing.
    const ExitCode code = RadioReport::exitCode(reports);
    // std::max compares the enum's values: a failed report write raises Success to Failure but
    // leaves a worse code, such as 3 or 130, as it is.
    return reportPrinted ? code : std::max(code, ExitCode::Failure);
}
