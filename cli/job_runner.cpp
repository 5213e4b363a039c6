/*
 * Runs a console job on a worker thread while Ctrl-C can cancel it, with messages that have no
 * owner routed to the context. It then turns the job's outcome into an exit status.
 */
#include "cli/job_runner.h"

#include "cli/interrupt.h"
#include "disk/ownerless_message.h"

#include <thread>

JobOutcome RunOnWorker(CConsoleJobContext& context, ConsoleJob job)
{
    SetOwnerlessMessageSink([&context](const std::string& text, const std::string& caption) {
        context.ShowMessage(text, caption);
    });
    // The flag must read running before the handler is installed, or an early Ctrl-C would be
    // overwritten.
    context.m_bRunning = 1;
    CancelOnInterrupt(context.m_bRunning);
    JobOutcome outcome = JobOutcome::Failed;
    std::thread worker([&] { outcome = job(context); });
    // Joining before reading `outcome` orders the worker's write before the read; the main thread
    // only waits here.
    worker.join();
    context.FinishOutput();
    // An empty sink detaches the context, which dies with the caller.
    SetOwnerlessMessageSink({});
    return outcome;
}

int ExitStatusOf(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Succeeded:
        return kExitDone;
    case JobOutcome::Cancelled:
        return kExitCancelled;
    case JobOutcome::Failed:
        break;
    }
    // Any outcome not listed, like Failed, is a failure.
    return kExitFailed;
}
