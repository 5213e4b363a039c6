// Every job ends with the drive released: an idle program keeps no drive
// open, so another program (another Mirvel, say) finds it free, and so
// does one started while the job's last box waits for the person.

#include "tests/support/standard_disk.h"
#include "jobs/read_job.h"
#include "jobs/write_job.h"
#include "tests/support/drive_lock_probe.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/file.h>

namespace {
// One ending to drive a job to: the job kind, what happens once the first track is read (the drive
// file cut short, or Cancel pressed), and the outcome RunReadJob or RunWriteJob must return.
struct EndingCase {
    const char* name;
    JobKind kind;
    long shrinkDriveTo;  // after the first track the drive ends there; 0: it stays whole
    bool cancelAfterFirstTrack;
    JobOutcome outcome;
};

class JobsReleaseTheDrive : public testing::TestWithParam<EndingCase> {};

TEST_P(JobsReleaseTheDrive, WhateverTheEnding)
{
    const EndingCase& c = GetParam();
    VirtualDrive drive;
    RecordingContext context;
    context.m_drive = drive.Name();
    bool heldDuringTheJob = false;
    int boxes = 0;
    int boxesWithTheDriveHeld = 0;
    // The hook runs as each line is recorded, while the job is still inside its run. So a lock
    // probe from here sees the drive as the job holds it at that moment. SetProgressPos(18) is the
    // first track's report: 18 sectors done.
    context.onRecord = [&](const std::string& line) {
        if (line.rfind("ShowMessage(", 0) == 0 || line.rfind("SystemError(", 0) == 0) {
            ++boxes;
            // A box counts as waiting with the drive held when an outside LOCK_EX probe fails at
            // the moment the box is recorded.
            boxesWithTheDriveHeld += OthersCanLock(drive.drivePath(), LOCK_EX) ? 0 : 1;
        }
        if (line != "SetProgressPos(18)")
            return;
        heldDuringTheJob = !OthersCanLock(drive.drivePath(), LOCK_EX);
        // In readFailedAtSector40, 40 * 512 = 20480 bytes stay, so sectors 0 to 39 can still be
        // read and sector 40 cannot.
        if (c.shrinkDriveTo != 0)
            std::filesystem::resize_file(drive.drivePath(), c.shrinkDriveTo);
        if (c.cancelAfterFirstTrack)
            context.m_bRunning = 0;
    };
    context.Launch(c.kind);
    JobOutcome outcome;
    if (c.kind == JobKind::Read) {
        context.m_strSavePath = drive.PathFor("disk.img");
        outcome = RunReadJob(context);
    } else {
        context.m_strOpenPath = drive.PathFor("image.img");
        WriteWholeFile(context.m_strOpenPath, std::vector<std::uint8_t>(kBytesPerDisk, 0x42));
        outcome = RunWriteJob(context);
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_TRUE(heldDuringTheJob) << "the drive was not locked while the job ran";
    // Checked after the job returns, for every ending: an outside exclusive lock must succeed
    // again.
    EXPECT_TRUE(OthersCanLock(drive.drivePath(), LOCK_EX)) << "the job kept the drive";
    EXPECT_GE(boxes, 1);
    EXPECT_EQ(boxesWithTheDriveHeld, 0) << "a box waited for the person with the drive locked";
}

// The name generator turns each case's name into the test's name, such as
// WhateverTheEnding/readCancelled.
INSTANTIATE_TEST_SUITE_P(
    Endings, JobsReleaseTheDrive,
    testing::Values(
        EndingCase{"readDone", JobKind::Read, 0, false, JobOutcome::Succeeded},
        EndingCase{"readFailedAtSector40", JobKind::Read, 40 * 512, false, JobOutcome::Failed},
        EndingCase{"readCancelled", JobKind::Read, 0, true, JobOutcome::Cancelled},
        EndingCase{"writeDone", JobKind::Write, 0, false, JobOutcome::Succeeded},
        EndingCase{"writeCancelled", JobKind::Write, 0, true, JobOutcome::Cancelled}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });
}  // namespace
