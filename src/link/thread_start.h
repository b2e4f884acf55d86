#pragma once

#include <QCoreApplication>
#include <QString>
#include <QThread>

// Starting a thread that the system may refuse (a limit on processes or threads, memory
// short). A refused QThread neither runs nor ever finishes: whoever waits for its end must
// know it never began.
namespace ThreadStart {

// Starts `thread`; false when the system refused to create it.
[[nodiscard]] inline bool start(QThread& thread)
{
    thread.start();
    // A thread that began has run or is running; one refused is neither.
    return thread.isRunning() || thread.isFinished();
}

// What the user is told after "could not start: ".
[[nodiscard]] inline QString refusal()
{
    return QCoreApplication::translate(
        "ThreadStart",
        "the system refused a new thread (too many processes or threads, or too little memory)");
}

} // namespace ThreadStart
