#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <functional>

#include "cli/exit_code.h"
#include "cli/port_options.h"
#include "cli/radio_report.h"

class Console;
class RadioSession;

// The radios of one qdm-cli run, each worked on in a thread of its own: a radio's
// conversation is independent of the others' and is mostly waiting on its line, so sixteen
// take about as long as one. Each thread holds one RadioSession, whose exchanges wait in the
// thread's own event loop; the caller's thread waits for them and tells of each as it ends.
//
// SIGINT, SIGTERM or SIGHUP (InterruptWatch) interrupts every session: the waits in flight end
// at once, nothing new starts, and each radio in configuration mode is sent the leave command.
//
// A radio whose thread the system refuses fails ("could not start"); the others go on.
//
// With one radio its messages go to the console as they are; with several, each line starts
// with the radio's port.
class BatchRun
{
    Q_DECLARE_TR_FUNCTIONS(BatchRun)

public:
    // One radio's work, on its own thread. `report` holds the port; the job may set its MAC
    // address, file and blocks written, which otherwise come from the session.
    using Job =
        std::function<ExitCode(RadioSession& session, Console& console, RadioReport& report)>;
    // On the caller's thread, as each radio finishes.
    using Finished = std::function<void(const RadioReport& report)>;

    // --all and --json, for the commands that work on several radios.
    [[nodiscard]] static QList<QCommandLineOption> options();
    // What --help says about several radios, the report and Ctrl-C.
    [[nodiscard]] static QString description();

    BatchRun(QList<PortOptions::Target> targets, QMap<int, QString> namedPorts, Console& console);

    // Runs `job` on every radio at once; returns when all have finished, in the order given.
    [[nodiscard]] QList<RadioReport> run(const Job& job, const Finished& finished);
    // run() for a command that reports its radios. With `reportEach` (several radios, or
    // --json) each radio's report is printed as it finishes and the run's status returned;
    // otherwise the one radio's own status.
    [[nodiscard]] ExitCode runReported(const Job& job, bool reportEach, bool json);
    // Whether SIGINT or SIGTERM came during run().
    [[nodiscard]] bool interrupted() const { return m_interrupted; }

    // The run's exit status: RadioReport::exitCode() (130 when a radio's work was cut short),
    // and at least a failure when the report could not be written out.
    [[nodiscard]] ExitCode exitCode(const QList<RadioReport>& reports,
                                    bool reportPrinted = true) const;

private:
    [[nodiscard]] RadioReport runOne(int index, const Job& job);
    // The console radio `index` speaks through: with one radio the caller's, as it is; with
    // several `own`, each of its lines starting with the radio's port.
    [[nodiscard]] Console& consoleFor(int index, Console& own) const;
    // The report of a radio whose thread could not be started, its reason told.
    [[nodiscard]] RadioReport notStarted(int index);
    void interruptAll();

    QList<PortOptions::Target> m_targets;
    PortDirectory m_system; // the ports, discovered once for all the radios
    Console& m_console;
    QMutex m_mutex; // guards m_sessions and m_interrupted against the threads
    QList<RadioSession*> m_sessions;
    bool m_interrupted = false;
};
