// Ctrl-C, and the other requests that end a program, while a job runs.
//
// The first clears the job's running flag, exactly as the Cancel button
// would, and the job ends itself at its next test: a read removes its
// unfinished image, a rescue saves image and map, a write keeps the sectors
// written.  A further one at least a second later asks for a forced stop,
// which the waiting thread carries out (console/interrupt_rule.h says why
// the second).
//
// The requests: on POSIX the signals SIGINT (Ctrl-C), SIGTERM (a service
// manager, kill) and SIGHUP (a logout, a closed terminal); on Windows the
// console's Ctrl-C and Ctrl-Break, and its close, logoff and shutdown
// events, which the system answers by ending the process a few seconds
// later, so their handler holds the process until the job has ended.
#pragma once

#include <atomic>

void CancelOnInterrupt(std::atomic<int>& runningFlag);

// True once an interrupt has asked for a forced stop.
bool ForcedStopRequested();

// The exit status of a job that the first request cancelled: 128 + the
// signal's number, as a shell reports a program a signal ended (130 for
// Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).  On Windows a console's close
// counts as SIGHUP and a logoff or shutdown as SIGTERM.  130 when no
// request came (a job cancelled otherwise).
int CancelledExitStatus();

// Tells a handler that holds the process (Windows' close events) that the
// job has ended and the process may go.
void NoteJobEnded();
