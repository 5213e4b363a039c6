// Ctrl-C while a job runs clears the job's running flag, exactly as the
// Cancel button would; the job then ends itself at its next test.  A second
// Ctrl-C ends the program the usual way, for a drive that does not answer.
#pragma once

#include <atomic>

void CancelOnInterrupt(std::atomic<int>& runningFlag);
