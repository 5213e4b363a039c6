/*
 * Installs a SIGINT handler that clears the job's running flag. SA_RESETHAND restores the default
 * action after one delivery, so a second Ctrl-C ends the program.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace {
std::atomic<int>* g_runningFlag = nullptr;

extern "C" void OnInterrupt(int)
{
    // A signal before any flag was registered does nothing.
    if (g_runningFlag != nullptr)
        g_runningFlag->store(0);
}
}  // namespace

void CancelOnInterrupt(std::atomic<int>& runningFlag)
{
    static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");
    g_runningFlag = &runningFlag;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}
