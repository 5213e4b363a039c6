/*
 * One handler serves SIGINT, SIGTERM and SIGHUP. It keeps the first signal's number for the exit
 * status and asks CInterruptRule what each request means: the first clears the running flag, and a
 * later one at least kForceStopAfterMilliseconds after it sets the forced-stop flag. All state the
 * handler writes is a lock-free atomic. NoteJobEnded has nothing to do here, since no handler
 * holds the process.
 */
#include "console/interrupt.h"

#include "console/interrupt_rule.h"

#include <cerrno>
#include <csignal>
#include <ctime>

namespace {
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int>* g_runningFlag = nullptr;
CInterruptRule g_rule;
std::atomic<bool> g_forceStop{false};
std::atomic<int> g_firstSignal{0};

// clock_gettime may be called from a signal handler.
std::int64_t SteadyMilliseconds()
{
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds and nanoseconds become one count of milliseconds: 3 s and 250000000 ns give
    // 3250.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

extern "C" void OnEndingSignal(int signalNumber)
{
    // The handler may interrupt code that is about to read errno, and clock_gettime may change it,
    // so it is restored on the way out.
    const int savedErrno = errno;
    int none = 0;
    // Only the first signal is kept: SIGTERM and then SIGINT give 143.
    g_firstSignal.compare_exchange_strong(none, signalNumber);
    switch (g_rule.OnInterrupt(SteadyMilliseconds())) {
    case InterruptAction::Cancel:
        if (g_runningFlag != nullptr)
            g_runningFlag->store(0);
        break;
    case InterruptAction::ForceStop:
        g_forceStop.store(true);
        break;
    case InterruptAction::Ignore:
        break;
    }
    errno = savedErrno;
}
}  // namespace

void CancelOnInterrupt(std::atomic<int>& runningFlag)
{
    static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");
    static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
    g_runningFlag = &runningFlag;
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // All three are blocked while the handler runs, so one ending signal never interrupts the
    // handling of another.
    for (int signalNumber : kEndingSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : kEndingSignals)
        sigaction(signalNumber, &action, nullptr);
}

bool ForcedStopRequested()
{
    return g_forceStop.load();
}

int CancelledExitStatus()
{
    const int signalNumber = g_firstSignal.load();
    // With no signal recorded, the status is that of SIGINT: 130.
    return 128 + (signalNumber != 0 ? signalNumber : SIGINT);
}

void NoteJobEnded() {}
