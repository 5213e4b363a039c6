// The read job: copies the whole floppy into an image file.
#pragma once

#include "jobs/job_context.h"
#include "jobs/job_outcome.h"

// Runs the whole job on the calling thread and reports how it ended.  The
// caller has disabled the read lock set, made the Start button busy and set
// m_bRunning to 1; every ending restores the context to idle and releases
// the drive (ReleaseDrive).
JobOutcome RunReadJob(CJobContext& context);

// Worker-thread entry point: 1 after a normal or failed end, 0 after a cancel.
unsigned ReadDiskThreadProc(CJobContext* context);
