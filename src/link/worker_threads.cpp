#include "link/worker_threads.h"

WorkerThreads::~WorkerThreads()
{
    waitForAll();
}

bool WorkerThreads::start(std::function<void()> job)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(job)));
    QObject::connect(thread.get(), &QThread::finished, &m_here, [this] {
        if (--m_running == 0)
            m_loop.quit();
    });
    thread->start();
    // A thread that began has run or is running; one refused is neither.
    if (!thread->isRunning() && !thread->isFinished())
        return false;
    ++m_running;
    m_threads.push_back(std::move(thread));
    return true;
}

void WorkerThreads::waitForAll()
{
    // The ends are counted on this thread's event loop, so none is counted before this runs.
    while (m_running > 0)
        m_loop.exec();
    for (const auto& thread : m_threads)
        thread->wait();
}

QString WorkerThreads::refusal()
{
    return tr("the system refused a new thread (too many processes or threads, or too little "
              "memory)");
}
