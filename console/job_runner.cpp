/*
 * Runs a console job on a worker thread while the calling thread waits on a condition variable,
 * waking every 50 ms to check for a forced stop. The worker stores the outcome and sets `done`
 * under the mutex before notifying, so the waiter never sees one without the other. On a forced
 * stop the process exits without joining the worker. ExitStatusOf maps each outcome to an exit
 * code, and a cancel takes its code from CancelledExitStatus.
 */
#include "console/job_runner.h"

#include "console/interrupt.h"
#include "image/unfinished_files.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {
// How often the waiting thread looks for a forced stop.
constexpr std::chrono::milliseconds kForcedStopPoll(50);

[[noreturn]] void StopWithoutWaiting(CConsoleJobContext& context)
{
    RemoveUnfinishedBeforeExit();
    context.ShowMessage("Stopped without waiting for the drive (Ctrl-C twice). The unfinished "
                        "image is removed; a disk being written holds the sectors written so far.",
                        "Stopped");
    std::fflush(nullptr);
    // _Exit runs no destructors or atexit handlers, so the still-running worker is never joined;
    // the fflush above is needed because _Exit does not flush stdio buffers.
    std::_Exit(kExitForcedStop);
}
}  // namespace

JobOutcome RunOnWorker(CConsoleJobContext& context, ConsoleJob job)
{
    context.m_bRunning = 1;
    CancelOnInterrupt(context.m_bRunning);
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    JobOutcome outcome = JobOutcome::Failed;
    std::thread worker([&] {
        const JobOutcome result = job(context);
        std::lock_guard<std::mutex> lock(mutex);
        outcome = result;
        done = true;
        ended.notify_one();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for with a predicate returns false only when it times out with `done` still false,
        // so each 50 ms timeout is one check for a forced stop.
        while (!ended.wait_for(lock, kForcedStopPoll, [&] { return done; }))
            if (ForcedStopRequested())
                StopWithoutWaiting(context);
    }
    // Once `done` is seen, the worker has already stored the outcome and is only leaving its
    // lambda, so this join returns promptly.
    worker.join();
    NoteJobEnded();
    context.FinishOutput();
    return outcome;
}

int ExitStatusOf(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Succeeded:
        return kExitDone;
    case JobOutcome::Cancelled:
        return CancelledExitStatus();
    case JobOutcome::Failed:
        break;
    }
    return kExitFailed;
}
