// The write job: copies an image file onto the whole floppy.
#pragma once

#include "jobs/job_context.h"
#include "jobs/job_outcome.h"

// Runs the whole job on the calling thread and reports how it ended.  The
// image is m_strOpenPath, raw or compressed as its content shows.  The
// caller has disabled the write lock set, made the Write button busy and set
// m_bRunning to 1.  The job opens the drive context.m_drive names when it
// starts, from the disk in it then; every ending releases the drive before
// its last box and restores the context to idle.
JobOutcome RunWriteJob(CJobContext& context);

// Worker-thread entry point; returns 1.
unsigned WriteDiskThreadProc(CJobContext* context);
