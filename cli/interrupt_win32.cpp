/*
 * Registers a console handler that clears the job's running flag on Ctrl-C.
 */
#include "cli/interrupt.h"

#include <windows.h>

namespace {
std::atomic<int>* g_runningFlag = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    // Returning FALSE hands the event to the next handler; a second Ctrl-C, with the flag already
    // zero, ends the process the default way.
    if (event != CTRL_C_EVENT || g_runningFlag == nullptr || g_runningFlag->load() == 0)
        return FALSE;
    g_runningFlag->store(0);
    return TRUE;
}
}  // namespace

void CancelOnInterrupt(std::atomic<int>& runningFlag)
{
    g_runningFlag = &runningFlag;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}
