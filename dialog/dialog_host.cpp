/*
 * Turns a job phase into EnableControl calls, in the order ControlSwitchesOf lists them.
 */
#include "dialog/dialog_host.h"

#include "dialog/job_controls.h"

void CDialogHost::SetJobPhase(JobPhase phase)
{
    for (const ControlSwitch& change : ControlSwitchesOf(phase))
        EnableControl(change.controlId, change.on);
}
