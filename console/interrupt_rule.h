// What an interrupt (Ctrl-C, SIGINT) means while a job runs.  The first
// asks the job to cancel, as the Cancel button would.  A later one forces a
// stop without waiting for the job (for a drive that does not answer), but
// only when it comes at least a second after the first: `timeout -s INT`
// and a terminal both deliver one interrupt to the program and to its
// process group, so the same request can arrive twice in a moment.
#pragma once

#include <atomic>
#include <cstdint>

enum class InterruptAction { Cancel, Ignore, ForceStop };

inline constexpr std::int64_t kForceStopAfterMilliseconds = 1000;

// Lock-free, so that a signal handler may use it.
class CInterruptRule {
public:
    // The action for an interrupt at `nowMilliseconds` of a steady clock.
    InterruptAction OnInterrupt(std::int64_t nowMilliseconds);

private:
    static constexpr std::int64_t kNone = -1;
    std::atomic<std::int64_t> m_firstAt{kNone};
};
