// Jobs that one process runs one after another, as the dialog does, each
// start from the disk that is in the drive when they start.  A disk change
// is stood in for by a new file put in the drive file's place: a descriptor
// kept from an earlier job still reaches the old file, as a floppy
// descriptor kept across a change reaches the old disk (or fails).
// tests/kernel/ runs the same sequences against the real floppy driver.

#include "tests/support/standard_disk.h"
#include "jobs/read_job.h"
#include "jobs/write_job.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
std::vector<std::uint8_t> Filled(std::uint8_t value)
{
    return std::vector<std::uint8_t>(kBytesPerDisk, value);
}

class DriveSessionTest : public testing::Test {
protected:
    JobOutcome Read(const std::string& name)
    {
        RecordingContext context;
        context.m_drive = drive.Name();
        context.m_strSavePath = drive.PathFor(name);
        context.Launch(JobKind::Read);
        return RunReadJob(context);
    }

    JobOutcome Write(const std::vector<std::uint8_t>& image)
    {
        const std::string path = drive.PathFor("image.img");
        WriteWholeFile(path, image);
        RecordingContext context;
        context.m_drive = drive.Name();
        context.m_strOpenPath = path;
        context.Launch(JobKind::Write);
        return RunWriteJob(context);
    }

    // Puts a disk of `bytes` in the drive in place of the one there.
    void ChangeDisk(const std::vector<std::uint8_t>& bytes)
    {
        const std::string next = drive.PathFor("next-disk");
        WriteWholeFile(next, bytes);
        ASSERT_EQ(std::rename(next.c_str(), drive.drivePath().c_str()), 0);
    }

    VirtualDrive drive;
};

TEST_F(DriveSessionTest, WriteAfterReadAndDiskChangeLandsOnTheNewDisk)
{
    ASSERT_EQ(Read("first.img"), JobOutcome::Succeeded);
    ChangeDisk(Filled(0x00));
    ASSERT_EQ(Write(Filled(0x5A)), JobOutcome::Succeeded);
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), Filled(0x5A));
}

TEST_F(DriveSessionTest, WriteAfterWriteAndDiskChangeLandsOnTheNewDisk)
{
    ASSERT_EQ(Write(Filled(0x11)), JobOutcome::Succeeded);
    ChangeDisk(Filled(0x00));
    ASSERT_EQ(Write(Filled(0x22)), JobOutcome::Succeeded);
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), Filled(0x22));
}

TEST_F(DriveSessionTest, ReadAfterWriteAndDiskChangeReadsTheNewDisk)
{
    ASSERT_EQ(Write(Filled(0x11)), JobOutcome::Succeeded);
    ChangeDisk(Filled(0x33));
    ASSERT_EQ(Read("second.img"), JobOutcome::Succeeded);
    EXPECT_EQ(ReadWholeFile(drive.PathFor("second.img")), Filled(0x33));
}

}  // namespace
