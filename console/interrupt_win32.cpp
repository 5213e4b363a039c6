#include "console/interrupt.h"

#include "console/interrupt_rule.h"

#include <windows.h>

namespace {
std::atomic<int>* g_runningFlag = nullptr;
CInterruptRule g_rule;
std::atomic<bool> g_forceStop{false};

// The system runs this on a thread of its own.  GetTickCount serves every
// Windows this runs on; its wrap after 49 days could at worst turn one
// forced stop into an ignored interrupt.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT || g_runningFlag == nullptr)
        return FALSE;
    switch (g_rule.OnInterrupt(static_cast<std::int64_t>(GetTickCount()))) {
    case InterruptAction::Cancel:
        g_runningFlag->store(0);
        break;
    case InterruptAction::ForceStop:
        g_forceStop.store(true);
        break;
    case InterruptAction::Ignore:
        break;
    }
    return TRUE;
}
}  // namespace

void CancelOnInterrupt(std::atomic<int>& runningFlag)
{
    g_runningFlag = &runningFlag;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool ForcedStopRequested()
{
    return g_forceStop.load();
}
