// The read job: copies the whole floppy into an image file.
#pragma once

#include "jobs/job_context.h"
#include "jobs/job_outcome.h"
#include "jobs/rescue_job.h"

#include <optional>

// Runs the whole job on the calling thread and reports how it ended.  The
// job opens the drive context.m_drive names when it starts, from the disk
// in it then.  The caller has disabled the read lock set, made the Start
// button busy and set m_bRunning to 1; every ending releases the drive
// before its last box and restores the context to idle.
JobOutcome RunReadJob(CJobContext& context);

// As RunReadJob, and when the read stops at a sector it cannot read and a
// rescue into the save path would start afresh, the person is offered to
// go on as a rescue (CJobContext::OfferRescue).  On Yes the sectors read
// are put in goOnAsRescue instead of being kept, the outcome is Failed, and
// the caller starts the rescue; otherwise goOnAsRescue stays empty.
JobOutcome RunReadJobOfferingRescue(CJobContext& context, std::optional<RescueSeed>& goOnAsRescue);

// Worker-thread entry point: 1 after a normal or failed end, 0 after a cancel.
unsigned ReadDiskThreadProc(CJobContext* context);
