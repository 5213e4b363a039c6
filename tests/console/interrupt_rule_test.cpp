/*
 * Feeds CInterruptRule::OnInterrupt a series of interrupt times in milliseconds and checks the
 * action returned for each. The first interrupt cancels; a later one forces a stop once at least
 * 1000 ms have passed since the first, and anything sooner is ignored.
 */
#include "console/interrupt_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct InterruptCase {
    const char* name;
    std::vector<std::int64_t> times;  // milliseconds of each interrupt
    std::vector<InterruptAction> actions;
};

class InterruptRuleTest : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptRuleTest, ActsOnEachInterruptInTurn)
{
    const InterruptCase& c = GetParam();
    // A fresh rule per case, since each answer depends on the interrupts before it.
    CInterruptRule rule;
    std::vector<InterruptAction> actions;
    for (std::int64_t time : c.times)
        actions.push_back(rule.OnInterrupt(time));
    EXPECT_EQ(actions, c.actions);
}

using A = InterruptAction;
// In countedFromTheFirst, 5600 is only 600 ms after 5000 and ignored; 6000 is 1000 ms after the
// first, so it forces.
INSTANTIATE_TEST_SUITE_P(
    Sequences, InterruptRuleTest,
    testing::Values(
        InterruptCase{"firstCancels", {5000}, {A::Cancel}},
        InterruptCase{"sameMomentTwiceOnlyCancels", {5000, 5000}, {A::Cancel, A::Ignore}},
        InterruptCase{"justUnderASecondIsIgnored", {5000, 5999}, {A::Cancel, A::Ignore}},
        InterruptCase{"aSecondLaterForces", {5000, 6000}, {A::Cancel, A::ForceStop}},
        InterruptCase{"countedFromTheFirst", {5000, 5600, 6000}, {A::Cancel, A::Ignore, A::ForceStop}},
        InterruptCase{"zeroIsATimeLikeAnyOther", {0, 1000}, {A::Cancel, A::ForceStop}}),
    [](const testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });
}  // namespace
