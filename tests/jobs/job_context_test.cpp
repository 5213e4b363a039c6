#include "tests/support/recording_context.h"

#include <gtest/gtest.h>

namespace {
TEST(JobContext, RestoreAfterReadEnablesItsLockSetInOrderThenIdlesTheButton)
{
    RecordingContext context;
    context.Launch(JobKind::Read);
    context.RestoreAfterJob(JobKind::Read);
    EXPECT_EQ(context.lines,
              (std::vector<std::string>{"EnableControl(1004,on)", "EnableControl(1001,on)",
                                        "EnableControl(1003,on)", "EnableControl(1000,on)",
                                        "EnableControl(1009,on)", "EnableControl(1,on)",
                                        "EnableControl(1002,on)", "EnableControl(1013,on)",
                                        "SetJobButton(read,idle)",
                                        "SetProgressPos(0)"}));
    EXPECT_EQ(context.m_bRunning, 0);
}

TEST(JobContext, RestoreAfterWriteAlsoEnablesStartAndShowsReady)
{
    RecordingContext context;
    context.Launch(JobKind::Write);
    context.RestoreAfterJob(JobKind::Write);
    EXPECT_EQ(context.lines,
              (std::vector<std::string>{
                  "EnableControl(1004,on)", "EnableControl(1001,on)", "EnableControl(1003,on)",
                  "EnableControl(1000,on)", "EnableControl(1008,on)", "EnableControl(1009,on)",
                  "EnableControl(1,on)", "EnableControl(1002,on)", "EnableControl(1013,on)",
                  "SetJobButton(write,idle)",
                  "SetTitle(Mirvel)", "SetStatus(Ready )", "SetProgressPos(0)"}));
    EXPECT_EQ(context.m_bRunning, 0);
}

TEST(JobContext, IdleCaptionsOfBothKinds)
{
    EXPECT_STREQ(IdleCaption(JobKind::Read), "&Start");
    EXPECT_STREQ(IdleCaption(JobKind::Write), "W&rite");
}
}  // namespace
