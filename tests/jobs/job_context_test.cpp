/*
 * Pins what RestoreAfterJob records when a job of each kind ends. The phase is set to ended, the
 * kind's button goes back to idle and progress goes to 0, and m_bRunning reads 0 afterwards. Only
 * the write ending also records the title and the "Ready " status; the read ending records
 * neither. The idle button caption of each kind is checked as well.
 */
#include "tests/support/recording_context.h"

#include <gtest/gtest.h>

namespace {
TEST(JobContext, RestoreAfterReadEndsTheReadThenIdlesTheButton)
{
    RecordingContext context;
    context.Launch(JobKind::Read);
    context.RestoreAfterJob(JobKind::Read);
    EXPECT_EQ(context.lines, (std::vector<std::string>{"SetJobPhase(ReadEnded)", "SetJobButton(read,idle)",
                                                       "SetProgressPos(0)"}));
    EXPECT_EQ(context.m_bRunning, 0);
}

TEST(JobContext, RestoreAfterWriteEndsTheWriteAndShowsReady)
{
    RecordingContext context;
    context.Launch(JobKind::Write);
    context.RestoreAfterJob(JobKind::Write);
    EXPECT_EQ(context.lines,
              (std::vector<std::string>{"SetJobPhase(WriteEnded)", "SetJobButton(write,idle)",
                                        "SetTitle(Mirvel)", "SetStatus(Ready )", "SetProgressPos(0)"}));
    EXPECT_EQ(context.m_bRunning, 0);
}

TEST(JobContext, IdleCaptionsOfBothKinds)
{
    EXPECT_STREQ(IdleCaption(JobKind::Read), "&Start");
    EXPECT_STREQ(IdleCaption(JobKind::Write), "W&rite");
}
}  // namespace
