// Ctrl-C while a job runs: the first clears the job's running flag, exactly
// as the Cancel button would, and the job ends itself at its next test.  A
// further one at least a second later asks for a forced stop, which the
// waiting thread carries out (console/interrupt_rule.h says why the second).
#pragma once

#include <atomic>

void CancelOnInterrupt(std::atomic<int>& runningFlag);

// True once an interrupt has asked for a forced stop.
bool ForcedStopRequested();
