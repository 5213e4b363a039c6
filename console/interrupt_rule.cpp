/*
 * Decides what an interrupt means from the time of the first one; a compare-exchange lets exactly
 * one caller record that time. First at 5000 ms: one at 5400 is ignored, one at 6000 forces a
 * stop.
 */
#include "console/interrupt_rule.h"

static_assert(std::atomic<std::int64_t>::is_always_lock_free,
              "the rule is used from a signal handler");

InterruptAction CInterruptRule::OnInterrupt(std::int64_t nowMilliseconds)
{
    std::int64_t first = kNone;
    if (m_firstAt.compare_exchange_strong(first, nowMilliseconds))
        return InterruptAction::Cancel;
    return nowMilliseconds - first >= kForceStopAfterMilliseconds ? InterruptAction::ForceStop
                                                                  : InterruptAction::Ignore;
}
