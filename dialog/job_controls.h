// Which of the main dialog's controls its jobs switch on and off: the lock
// set a launch disables, and the controls each phase of a job (JobPhase)
// switches, in the order people see them change.
#pragma once

#include "jobs/job_context.h"

#include <span>
#include <vector>

// The controls the kind's launch disables, in the order its end enables
// them.  The read's set leaves out Start and the write's holds both job
// buttons: the launch spares the kind's own button, which is its Cancel.
std::span<const int> LockSetOf(JobKind kind);

// A control enabled (on) or disabled.
struct ControlSwitch {
    int controlId;
    bool on;
};

// What the phase switches, in order: the job's own button (its Cancel) off
// while a step that cannot be cancelled runs and on again after it, and at
// a job's end its kind's lock set on.
std::vector<ControlSwitch> ControlSwitchesOf(JobPhase phase);
