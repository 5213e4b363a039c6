// Runs a disk job for a console front end and turns its outcome into the
// exit status: 0 done, 1 failed, 128 + the signal's number when cancelled
// (130 after Ctrl-C, 143 after SIGTERM, 129 after SIGHUP; 2 is left for
// usage errors), 3 when a second request stopped the program without
// waiting for the job.
#pragma once

#include "console/console_context.h"
#include "jobs/job_outcome.h"

#include <functional>

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitForcedStop = 3;
// A rescue that made a whole image in which some sectors could not be read.
inline constexpr int kExitSectorsUnreadable = 4;

using ConsoleJob = std::function<JobOutcome(CJobContext& context)>;

// Runs the job on a worker thread, as the dialog does, while this thread
// waits; Ctrl-C reaches the job through the running flag, and the system
// error reports go through the context's messages.  When a forced stop is
// asked for (console/interrupt.h), this thread removes what the job left
// unfinished (image/unfinished_files.h), says so and ends the process with
// kExitForcedStop; it does not return then.
JobOutcome RunOnWorker(CConsoleJobContext& context, ConsoleJob job);

int ExitStatusOf(JobOutcome outcome);
