#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

// Jobs that each run on a thread of their own (a port's search, a radio's session), and the
// wait for them all in a local event loop, so that a window stays responsive meanwhile and a
// command-line tool needs a QCoreApplication only.
//
// The system may refuse a thread (a limit on processes or threads, memory short). A refused
// QThread neither runs nor ever finishes, so start() says so and the job is not waited for.
class WorkerThreads
{
    Q_DECLARE_TR_FUNCTIONS(WorkerThreads)

public:
    WorkerThreads() = default;
    ~WorkerThreads(); // waits for every job
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts `job` on a new thread; false when the system refused the thread.
    [[nodiscard]] bool start(std::function<void()> job);
    // Returns once every started job has ended, handling the caller's events meanwhile (what
    // the jobs deliver to this thread among them).
    void waitForAll();

    // Why a job was not started, for the user: it follows "could not start: ".
    [[nodiscard]] static QString refusal();

private:
    QObject m_here; // the caller's thread, where the jobs' ends are counted
    QEventLoop m_loop;
    std::vector<std::unique_ptr<QThread>> m_threads;
    int m_running = 0;
};
