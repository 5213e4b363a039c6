// The drive model's clock against times worked out by hand from its
// figures: a byte passes in 16 us, a sector slot is 658 bytes (10.528 ms),
// sector 1's ID field begins 146 bytes (2.336 ms) after the index, and a
// sector's data field has passed 574 bytes (9.184 ms) after its ID field
// began.

#include "sim/drive_model.h"
#include "tests/support/standard_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
constexpr double kMs = 1e-3;

std::vector<std::uint8_t> Numbered()
{
    std::vector<std::uint8_t> disk(static_cast<std::size_t>(kBytesPerDisk));
    for (std::size_t i = 0; i < disk.size(); ++i)
        disk[i] = static_cast<std::uint8_t>(i / DiskGeometry::kBytesPerSector * 7 + i % 251);
    return disk;
}

TEST(DriveModel, NextSectorIsCaughtWithinGap3OrCostsATurn)
{
    struct Row {
        DriveMechanics timing;
        double afterFirst;   // the end of sector 1's data field
        double afterSecond;  // the end of sector 2's, asked for right after
    };
    const Row rows[] = {
        // 0.1 ms: sector 1 is ahead; sector 2 is asked for inside gap 3.
        {DriveMechanics::BuiltIn(), (2.336 + 9.184) * kMs, (12.864 + 9.184) * kMs},
        // 3 ms: both have begun to pass; each waits for the next turn.
        {DriveMechanics::Usb(), (202.336 + 9.184) * kMs, (412.864 + 9.184) * kMs},
    };
    for (const Row& row : rows) {
        DriveModel model(row.timing, Numbered());
        std::uint8_t sector[DiskGeometry::kBytesPerSector];
        ASSERT_EQ(model.ReadSectors(sector, 0, 1, 0, 1), 0);
        EXPECT_NEAR(model.ElapsedSeconds(), row.afterFirst, 1e-9);
        ASSERT_EQ(model.ReadSectors(sector, 0, 2, 0, 1), 0);
        EXPECT_NEAR(model.ElapsedSeconds(), row.afterSecond, 1e-9);
        EXPECT_EQ(model.Transfers(), 2);
    }
}

TEST(DriveModel, WholeTrackIsOneWaitAndEighteenSectorTimes)
{
    DriveModel model(DriveMechanics::BuiltIn(), Numbered());
    std::vector<std::uint8_t> track(kSectorsPerTrack * DiskGeometry::kBytesPerSector);
    ASSERT_EQ(model.ReadSectors(track.data(), 1, 1, 1, kSectorsPerTrack), 0);
    // 0.1 ms command, 18 ms to step and settle, then sector 1 comes round
    // at 202.336 ms; 17 slots and a data field later the track has passed.
    EXPECT_NEAR(model.ElapsedSeconds(), (202.336 + 17 * 10.528 + 9.184) * kMs, 1e-9);
    const long offset = long{kStandardGeometry.SectorNumber(1, 1, 1)} * DiskGeometry::kBytesPerSector;
    EXPECT_TRUE(std::equal(track.begin(), track.end(), model.Disk().begin() + offset));
}

TEST(DriveModel, SeekCostsStepsAndSettleOnce)
{
    DriveModel model(DriveMechanics::BuiltIn(), Numbered());
    std::uint8_t sector[DiskGeometry::kBytesPerSector];
    // At 0.1 + 5 * 3 + 15 = 30.1 ms sector 4 (33.92 ms) has not begun.
    ASSERT_EQ(model.ReadSectors(sector, 5, 4, 0, 1), 0);
    EXPECT_NEAR(model.ElapsedSeconds(), (33.92 + 9.184) * kMs, 1e-9);
}

TEST(DriveModel, FloorIsThreeTurnsPerCylinder)
{
    // Each cylinder: two tracks of one turn each, and a step that misses
    // sector 1; the last track ends at its data field.
    const double expected = (79 * 600 + 2.336 + 200 + 17 * 10.528 + 9.184) * kMs;
    EXPECT_NEAR(DriveModel::FloorSeconds(DriveMechanics::BuiltIn()), expected, 1e-9);
    EXPECT_NEAR(DriveModel::FloorSeconds(DriveMechanics::Usb()), expected, 1e-9)
        << "the floor has no command latency in it";
}

TEST(DriveModel, TrackWriteStopsAtTheFailingSectorWithoutNamingIt)
{
    DriveModel model(DriveMechanics::BuiltIn(), Numbered());
    model.FailWritingAt(kStandardGeometry.SectorNumber(2, 0, 6));
    const std::vector<std::uint8_t> data(kSectorsPerTrack * DiskGeometry::kBytesPerSector, 0xC3);
    EXPECT_EQ(model.WriteSectors(data.data(), 2, 1, 0, kSectorsPerTrack), 1);
    EXPECT_EQ(model.LastErrorText(), "Sectors 72 to 89 cannot all be written.");
    std::vector<std::uint8_t> expected = Numbered();
    std::fill_n(expected.begin() + long{kStandardGeometry.SectorNumber(2, 0, 1)} * DiskGeometry::kBytesPerSector, 5 * DiskGeometry::kBytesPerSector, 0xC3);
    EXPECT_EQ(model.Disk(), expected);
}

TEST(DriveModel, FailedReadLeavesASingleSectorBufferAlone)
{
    DriveModel model(DriveMechanics::BuiltIn(), Numbered());
    model.FailReadingAt(0);
    std::vector<std::uint8_t> sector(DiskGeometry::kBytesPerSector, 0x5A);
    EXPECT_EQ(model.ReadSectors(sector.data(), 0, 1, 0, 1), 1);
    EXPECT_EQ(sector, std::vector<std::uint8_t>(DiskGeometry::kBytesPerSector, 0x5A));
    EXPECT_EQ(model.LastErrorText(),
              "The modelled disk has a bad sector 0 (cylinder 0, head 0, sector 1): it cannot be "
              "read.");
}

// A read that stops at a bad sector hands over the sectors before it and,
// as a controller's result bytes do, names the sector it stopped at; it
// went over the sectors up to that one, and over none after it.
TEST(DriveModel, FailedReadTellsHowFarItGot)
{
    struct Row {
        const char* name;
        int firstSector;  // of the run, in track 1 (cylinder 0, head 1)
        int count;
        int arrived;
    };
    const Row rows[] = {
        {"badSectorInTheMiddle", 1, 18, 4},
        {"badSectorFirst", 5, 14, 0},
        {"badSectorLast", 2, 4, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DriveModel model(DriveMechanics::BuiltIn(), Numbered());
        model.FailReadingAt(18 + 4);  // sector 5 of track 1
        model.FailReadingAt(18 + 6);  // sector 7: never reached
        std::vector<std::uint8_t> buffer(kSectorsPerTrack * DiskGeometry::kBytesPerSector, 0x5A);
        ReadShortfall shortfall{-1, -1};
        EXPECT_EQ(model.ReadSectors(buffer.data(), 0, row.firstSector, 1, row.count, &shortfall), 1);
        EXPECT_EQ(shortfall.arrived, row.arrived);
        EXPECT_EQ(shortfall.failing, 1);
        const std::vector<std::uint8_t> disk = Numbered();
        const auto from = disk.begin() + long{kStandardGeometry.SectorNumber(0, 1, row.firstSector)} * DiskGeometry::kBytesPerSector;
        EXPECT_TRUE(std::equal(from, from + row.arrived * DiskGeometry::kBytesPerSector, buffer.begin()));
        EXPECT_EQ(buffer[static_cast<std::size_t>(row.arrived) * DiskGeometry::kBytesPerSector], 0x5A);
        const int first = 18 + row.firstSector - 1;
        for (int n = 18; n < 36; ++n)
            EXPECT_EQ(model.ReadsOver(n), n >= first && n <= first + row.arrived ? 1 : 0)
                << "sector " << n;
    }
}

// A read that meets a sector that does not read ends with it, then costs
// the driver's retries in whole turns (200 ms each); a write does not.
TEST(DriveModel, FailedReadCostsTheRetriesTurns)
{
    DriveMechanics mechanics = DriveMechanics::BuiltIn();
    mechanics.failedReadTurns = 3;
    DriveModel model(mechanics, Numbered());
    model.FailReadingAt(2);
    std::vector<std::uint8_t> track(kSectorsPerTrack * DiskGeometry::kBytesPerSector);
    EXPECT_EQ(model.ReadSectors(track.data(), 0, 1, 0, kSectorsPerTrack), 1);
    // Sectors 1 and 2 moved, sector 3 passed failing, then three turns.
    EXPECT_NEAR(model.ElapsedSeconds(), (2.336 + 2 * 10.528 + 9.184 + 3 * 200) * kMs, 1e-9);
    DriveModel writer(mechanics, Numbered());
    writer.FailWritingAt(2);
    EXPECT_EQ(writer.WriteSectors(track.data(), 0, 1, 0, kSectorsPerTrack), 1);
    EXPECT_NEAR(writer.ElapsedSeconds(), (2.336 + 2 * 10.528 + 9.184) * kMs, 1e-9);
}

TEST(DriveModel, TransferAcrossTheEndOfATrackIsRefused)
{
    DriveModel model(DriveMechanics::BuiltIn(), Numbered());
    std::vector<std::uint8_t> buffer(2 * DiskGeometry::kBytesPerSector);
    EXPECT_EQ(model.ReadSectors(buffer.data(), 0, 18, 0, 2), 1);
    EXPECT_EQ(model.ReadSectors(buffer.data(), 80, 1, 0, 1), 1);
    EXPECT_EQ(model.Transfers(), 0);
}
}  // namespace
