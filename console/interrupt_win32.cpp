#include "console/interrupt.h"

#include "console/interrupt_rule.h"

#include <windows.h>

namespace {
// The POSIX numbers the console's events are reported as.
constexpr int kSignalInterrupt = 2;
constexpr int kSignalHangUp = 1;
constexpr int kSignalTerminate = 15;
// The system ends a process this long after a close, logoff or shutdown
// event at the earliest; the handler gives the job a little less.
constexpr DWORD kCloseGraceMilliseconds = 4500;
constexpr DWORD kPollMilliseconds = 50;

std::atomic<int>* g_runningFlag = nullptr;
CInterruptRule g_rule;
std::atomic<bool> g_forceStop{false};
std::atomic<int> g_firstSignal{0};
std::atomic<bool> g_jobEnded{false};

int SignalOf(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return kSignalInterrupt;
    case CTRL_CLOSE_EVENT:
        return kSignalHangUp;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        return kSignalTerminate;
    default:
        return 0;
    }
}

// The system ends the process as soon as the handler of a close event
// returns: it waits here until the job has stopped and saved its work.
void HoldUntilJobEnded()
{
    for (DWORD waited = 0; !g_jobEnded.load() && waited < kCloseGraceMilliseconds;
         waited += kPollMilliseconds)
        Sleep(kPollMilliseconds);
}

// The system runs this on a thread of its own.  GetTickCount serves every
// Windows this runs on; its wrap after 49 days could at worst turn one
// forced stop into an ignored interrupt.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    const int signalNumber = SignalOf(event);
    if (signalNumber == 0 || g_runningFlag == nullptr)
        return FALSE;
    int none = 0;
    g_firstSignal.compare_exchange_strong(none, signalNumber);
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
    if (signalNumber != kSignalInterrupt)
        HoldUntilJobEnded();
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

int CancelledExitStatus()
{
    const int signalNumber = g_firstSignal.load();
    return 128 + (signalNumber != 0 ? signalNumber : kSignalInterrupt);
}

void NoteJobEnded()
{
    g_jobEnded.store(true);
}
