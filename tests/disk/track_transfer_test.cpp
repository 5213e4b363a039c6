// The read and write jobs through a drive and its track buffer, on the
// drive model: whole tracks per transfer, failures reported for the
// sector that failed, cancels that keep what was handed over, and disks
// changed between jobs.

#include "sim/drive_model.h"
#include "tests/support/standard_disk.h"
#include "disk/drive.h"
#include "disk/sector_backend.h"
#include "jobs/read_job.h"
#include "jobs/write_job.h"
#include "tests/support/recording_context.h"
#include "tests/support/sector_hand_over.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {
std::vector<std::uint8_t> Xored(std::uint8_t mask)
{
    std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
    for (std::uint8_t& byte : bytes)
        byte ^= mask;
    return bytes;
}

// Three disks whose every sector differs from the same sector of the others.
const std::vector<std::uint8_t>& DiskA()
{
    static const std::vector<std::uint8_t> disk = Xored(0x00);
    return disk;
}
const std::vector<std::uint8_t>& DiskB()
{
    static const std::vector<std::uint8_t> disk = Xored(0x5A);
    return disk;
}
const std::vector<std::uint8_t>& Image()
{
    static const std::vector<std::uint8_t> image = Xored(0xFF);
    return image;
}

std::vector<std::uint8_t> FirstSectors(const std::vector<std::uint8_t>& bytes, int count)
{
    return {bytes.begin(), bytes.begin() + long{count} * DiskGeometry::kBytesPerSector};
}

// `disk` with its first `count` sectors taken from the image.
std::vector<std::uint8_t> WrittenUpTo(int count, const std::vector<std::uint8_t>& disk = DiskA())
{
    std::vector<std::uint8_t> expected = disk;
    std::copy_n(Image().begin(), long{count} * DiskGeometry::kBytesPerSector, expected.begin());
    return expected;
}

std::string BadSector(int n, const char* verb)
{
    const CHSAddress a = kStandardGeometry.ToCHS(n);
    return "Ooops!!! An Error|The modelled disk has a bad sector " + std::to_string(n) +
           " (cylinder " + std::to_string(a.cylinder) + ", head " + std::to_string(a.head) +
           ", sector " + std::to_string(a.sector) + "): it cannot be " + verb + ".";
}

class TrackTransferTest : public testing::Test {
protected:
    ~TrackTransferTest() override { ObserveSectorHandOver({}); }

    // The model, as the drive the jobs open.
    DriveName ModelName()
    {
        DriveName name = ModelDrive(model, drive.drivePath());
        name.trackTransfers = trackTransfers;
        return name;
    }

    JobOutcome Read(RecordingContext& context)
    {
        context.m_drive = ModelName();
        context.m_strSavePath = drive.PathFor("disk.img");
        context.Launch(JobKind::Read);
        return RunReadJob(context);
    }

    JobOutcome Write(RecordingContext& context)
    {
        context.m_drive = ModelName();
        context.m_strOpenPath = drive.PathFor("image.img");
        WriteWholeFile(context.m_strOpenPath, Image());
        context.Launch(JobKind::Write);
        return RunWriteJob(context);
    }

    std::vector<std::uint8_t> SavedImage() const { return ReadWholeFile(drive.PathFor("disk.img")); }

    VirtualDrive drive;  // a private directory for the images, and TMPDIR
    DriveModel model{DriveMechanics::BuiltIn(), DiskA()};
    bool trackTransfers = true;  // off: the jobs' drives move every sector on its own
};

class AtLatency : public TrackTransferTest, public testing::WithParamInterface<double> {
protected:
    AtLatency() { model = DriveModel(DriveMechanics::WithLatency(LatencyNs()), DiskA()); }
    static std::int64_t LatencyNs() { return static_cast<std::int64_t>(GetParam() * 1e6); }
    static double Floor() { return DriveModel::FloorSeconds(DriveMechanics::WithLatency(LatencyNs())); }
};

TEST_P(AtLatency, ReadIsOneTransferPerTrackAndNearTheFloor)
{
    RecordingContext context;
    EXPECT_EQ(Read(context), JobOutcome::Succeeded);
    EXPECT_EQ(SavedImage(), DiskA());
    EXPECT_EQ(model.Transfers(), kCylinders * kHeads);
    EXPECT_LE(model.ElapsedSeconds(), 1.10 * Floor());
}

TEST_P(AtLatency, WriteIsOneTransferPerTrackAndNearTheFloor)
{
    RecordingContext context;
    context.m_bVerify = 0;
    EXPECT_EQ(Write(context), JobOutcome::Succeeded);
    EXPECT_EQ(model.Disk(), Image());
    EXPECT_EQ(model.Transfers(), kCylinders * kHeads);
    EXPECT_LE(model.ElapsedSeconds(), 1.10 * Floor());
}

// Reading the disk back after writing it is a read of whole tracks too: a
// verified write costs a write and a read, and the head's way back.
TEST_P(AtLatency, VerifiedWriteIsTwoTransfersPerTrackAndNearTheFloor)
{
    RecordingContext context;
    EXPECT_EQ(Write(context), JobOutcome::Succeeded);
    EXPECT_EQ(model.Disk(), Image());
    EXPECT_EQ(context.messages, std::vector<std::string>{"Done!|Image Writting Completed"});
    EXPECT_EQ(model.Transfers(), 2 * kCylinders * kHeads);
    EXPECT_LE(model.ElapsedSeconds(), 1.10 * 2 * Floor());
}

INSTANTIATE_TEST_SUITE_P(BuiltInAndUsb, AtLatency, testing::Values(0.1, 3.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param < 1 ? std::string("BuiltIn") : std::string("Usb");
                         });

// Every format, up to 2.88 MB's 36 sectors a track: the jobs take the
// model's disk for what it is and move it whole, a track per transfer, near
// that format's floor; a write is verified over the same geometry.
class EveryFormat : public TrackTransferTest, public testing::WithParamInterface<int> {
protected:
    const DiskFormat& Format() const { return KnownFormats()[static_cast<std::size_t>(GetParam())]; }
    std::vector<std::uint8_t> Content(std::uint8_t mask) const
    {
        std::vector<std::uint8_t> bytes =
            VirtualDrive::Pattern(static_cast<long>(Format().geometry.TotalBytes()));
        for (std::uint8_t& byte : bytes)
            byte ^= mask;
        return bytes;
    }
};

TEST_P(EveryFormat, ReadAndWriteAreWholeTracksOfTheDisksFormat)
{
    const double floor = DriveModel::FloorSeconds(DriveMechanics::BuiltIn(), Format());
    model = DriveModel(DriveMechanics::BuiltIn(), Content(0x00));
    RecordingContext reading;
    EXPECT_EQ(Read(reading), JobOutcome::Succeeded);
    EXPECT_EQ(SavedImage(), Content(0x00));
    EXPECT_EQ(model.Transfers(), Format().geometry.Tracks());
    EXPECT_LE(model.ElapsedSeconds(), 1.10 * floor);
    EXPECT_NE(reading.messages.at(0).find(Format().description), std::string::npos)
        << reading.messages[0];

    model = DriveModel(DriveMechanics::BuiltIn(), Content(0x00));
    RecordingContext writing;
    writing.m_drive = ModelName();
    writing.m_strOpenPath = drive.PathFor("image.img");
    WriteWholeFile(writing.m_strOpenPath, Content(0xFF));
    writing.Launch(JobKind::Write);
    EXPECT_EQ(RunWriteJob(writing), JobOutcome::Succeeded);
    EXPECT_EQ(model.Disk(), Content(0xFF));
    // Written, then read back to be verified: twice the tracks and the floor.
    EXPECT_EQ(model.Transfers(), 2 * Format().geometry.Tracks());
    EXPECT_LE(model.ElapsedSeconds(), 1.10 * 2 * floor);
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         testing::Range(0, static_cast<int>(KnownFormats().size())),
                         [](const testing::TestParamInfo<int>& info) {
                             std::string name = KnownFormats()[static_cast<std::size_t>(info.param)].name;
                             std::string id;
                             for (char c : name)
                                 id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return id;
                         });

TEST_F(TrackTransferTest, SectorTransfersAtUsbLatencyCostATurnEach)
{
    model = DriveModel(DriveMechanics::Usb(), DiskA());
    trackTransfers = false;
    RecordingContext context;
    EXPECT_EQ(Read(context), JobOutcome::Succeeded);
    EXPECT_EQ(SavedImage(), DiskA());
    EXPECT_EQ(model.Transfers(), kSectorsPerDisk);
    EXPECT_GE(model.ElapsedSeconds(), kSectorsPerDisk * 0.2);
}

// What a job shows, from the first operation to the last, and the disk and
// image it leaves, must not depend on how the sectors travel.
struct SameReportCase {
    const char* name;
    bool write;
    int badSector;  // -1: none
};

void PrintTo(const SameReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class SameReport : public TrackTransferTest, public testing::WithParamInterface<SameReportCase> {
protected:
    struct Run {
        JobOutcome outcome;
        std::vector<std::string> lines;
        std::vector<std::uint8_t> disk;
        std::vector<std::uint8_t> image;
    };

    Run RunOnce()
    {
        model = DriveModel(DriveMechanics::BuiltIn(), DiskA());
        if (GetParam().badSector >= 0) {
            model.FailReadingAt(GetParam().badSector);
            model.FailWritingAt(GetParam().badSector);
        }
        std::filesystem::remove(drive.PathFor("disk.img"));
        std::filesystem::remove(drive.PathFor("disk.img.map"));
        RecordingContext context;
        const JobOutcome outcome = GetParam().write ? Write(context) : Read(context);
        std::vector<std::uint8_t> image;
        if (FileExists(drive.PathFor("disk.img")))
            image = SavedImage();
        return {outcome, context.lines, model.Disk(), image};
    }
};

TEST_P(SameReport, WithAndWithoutTrackTransfers)
{
    const Run byTrack = RunOnce();
    trackTransfers = false;
    const Run bySector = RunOnce();
    EXPECT_EQ(byTrack.outcome, bySector.outcome);
    EXPECT_EQ(byTrack.lines, bySector.lines);
    EXPECT_EQ(byTrack.disk, bySector.disk);
    EXPECT_EQ(byTrack.image, bySector.image);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SameReport,
    testing::Values(SameReportCase{"Read", false, -1}, SameReportCase{"ReadFailingMidTrack", false, 44},
                    SameReportCase{"Write", true, -1},
                    SameReportCase{"WriteFailingMidTrack", true, 44}),
    [](const testing::TestParamInfo<SameReportCase>& info) { return std::string(info.param.name); });

// Failures at the first, a middle and the last sector of a track, and at
// the disk's first and last sectors.
struct FailureCase {
    const char* name;
    int sector;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

const FailureCase kFailures[] = {
    {"FirstOfATrack", 36},   {"MiddleOfATrack", 44}, {"LastOfATrack", 53},
    {"FirstOfTheDisk", 0},   {"LastOfTheDisk", 2879},
};

std::string FailureName(const testing::TestParamInfo<FailureCase>& info)
{
    return info.param.name;
}

class ReadFailure : public TrackTransferTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ReadFailure, ImageHoldsExactlyTheSectorsBeforeIt)
{
    const int bad = GetParam().sector;
    model.FailReadingAt(bad);
    RecordingContext context;
    EXPECT_EQ(Read(context), JobOutcome::Failed);
    if (bad == 0)
        EXPECT_FALSE(FileExists(drive.PathFor("disk.img"))) << "a read that got no sector saves nothing";
    else
        EXPECT_EQ(SavedImage(), FirstSectors(DiskA(), bad));
    // The system's text first, then the sector and what the image holds.
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_EQ(context.messages[0].rfind(BadSector(bad, "read") + "\nReading stopped at sector " +
                                            std::to_string(bad) + " (",
                                        0),
              0u)
        << context.messages[0];
    EXPECT_EQ(context.m_bRunning, 0);
    // The failed track read kept the sectors before the bad one, so none
    // of them is read again; the bad sector is read once more, alone, for
    // its own error.
    for (int n = bad / kSectorsPerTrack * kSectorsPerTrack; n < bad; ++n)
        EXPECT_EQ(model.ReadsOver(n), 1) << "sector " << n;
    EXPECT_EQ(model.ReadsOver(bad), 2);
}

INSTANTIATE_TEST_SUITE_P(Sectors, ReadFailure, testing::ValuesIn(kFailures), FailureName);

class WriteFailure : public TrackTransferTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(WriteFailure, DiskHoldsExactlyTheSectorsBeforeIt)
{
    const int bad = GetParam().sector;
    model.FailWritingAt(bad);
    RecordingContext context;
    EXPECT_EQ(Write(context), JobOutcome::Failed);
    EXPECT_EQ(model.Disk(), WrittenUpTo(bad));
    EXPECT_EQ(context.messages, std::vector<std::string>{BadSector(bad, "written")});
}

INSTANTIATE_TEST_SUITE_P(Sectors, WriteFailure, testing::ValuesIn(kFailures), FailureName);

// Cancel pressed right after the job handed over sector n: the disk holds
// sectors 0 to n, however much of their track was still to come.
class CancelledWrite : public TrackTransferTest, public testing::WithParamInterface<int> {};

TEST_P(CancelledWrite, SectorsHandedOverReachTheDisk)
{
    const int last = GetParam();
    RecordingContext context;
    ObserveSectorHandOver([&](int n) {
        if (n == last)
            context.m_bRunning = 0;
    });
    EXPECT_EQ(Write(context), JobOutcome::Cancelled);
    EXPECT_EQ(model.Disk(), WrittenUpTo(last + 1));
    EXPECT_EQ(context.messages, std::vector<std::string>{"Stopped|Image Writting cancled by user"});
}

INSTANTIATE_TEST_SUITE_P(AfterSector, CancelledWrite, testing::Values(40, 36, 53, 0));

TEST_F(TrackTransferTest, CancelWhoseSectorsCannotBeWrittenIsAFailure)
{
    model.FailWritingAt(38);
    RecordingContext context;
    ObserveSectorHandOver([&](int n) {
        if (n == 40)
            context.m_bRunning = 0;
    });
    EXPECT_EQ(Write(context), JobOutcome::Failed);
    EXPECT_EQ(model.Disk(), WrittenUpTo(38));
    EXPECT_EQ(context.messages, std::vector<std::string>{BadSector(38, "written")});
}

TEST_F(TrackTransferTest, ImageThatStopsMidTrackLeavesTheSectorsItGave)
{
    RecordingContext context;
    // The image shrinks to 1000 sectors (55 tracks and 10 sectors) once the
    // first track is on the disk, long before the job reaches its end.
    model.onTransfer = [&](int first, int) {
        if (first == 0)
            std::filesystem::resize_file(context.m_strOpenPath, 1000L * DiskGeometry::kBytesPerSector);
    };
    EXPECT_EQ(Write(context), JobOutcome::Failed);
    EXPECT_EQ(model.Disk(), WrittenUpTo(1000));
    ASSERT_EQ(context.messages.size(), 1u);
    EXPECT_NE(context.messages[0].find("The disk holds the first 1000 of 2880 sectors only."),
              std::string::npos)
        << context.messages[0];
}

TEST_F(TrackTransferTest, ResetDropsATrackReadFromTheDiskBefore)
{
    Drive onModel(ModelName());
    std::uint8_t sector[DiskGeometry::kBytesPerSector];
    ASSERT_EQ(onModel.ReadSector(sector, 0), 0);  // reads all of track 0 of disk A
    model.InsertDisk(DiskB());
    onModel.ResetDrive();
    ASSERT_EQ(onModel.ReadSector(sector, 1), 0);
    EXPECT_TRUE(std::equal(sector, sector + DiskGeometry::kBytesPerSector, DiskB().begin() + DiskGeometry::kBytesPerSector));
}

TEST_F(TrackTransferTest, SectorAskedForAgainIsReadFromTheDiskAgain)
{
    Drive onModel(ModelName());
    std::uint8_t sector[DiskGeometry::kBytesPerSector];
    ASSERT_EQ(onModel.ReadSector(sector, 0), 0);
    model.InsertDisk(DiskB());
    ASSERT_EQ(onModel.ReadSector(sector, 0), 0);
    EXPECT_TRUE(std::equal(sector, sector + DiskGeometry::kBytesPerSector, DiskB().begin()));
}

TEST_F(TrackTransferTest, ReadsAfterAWriteSeeTheDisk)
{
    Drive onModel(ModelName());
    std::uint8_t sector[DiskGeometry::kBytesPerSector];
    ASSERT_EQ(onModel.ReadSector(sector, 0), 0);  // track 0 read ahead
    const std::vector<std::uint8_t> data(DiskGeometry::kBytesPerSector, 0xC6);
    ASSERT_EQ(onModel.WriteSector(data.data(), 19), 0);  // sector 2 of track 1
    ASSERT_EQ(onModel.ReadSector(sector, 1), 0);
    EXPECT_TRUE(std::equal(sector, sector + DiskGeometry::kBytesPerSector, DiskA().begin() + DiskGeometry::kBytesPerSector));
    ASSERT_EQ(onModel.ReadSector(sector, 19), 0);
    EXPECT_TRUE(std::equal(sector, sector + DiskGeometry::kBytesPerSector, data.begin()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), model.Disk().begin() + 19 * DiskGeometry::kBytesPerSector));
}

// The dialog runs one job after another in one process while the user
// changes disks: each job sees the disk in the drive when it runs.
TEST_F(TrackTransferTest, JobsAfterADiskChangeSeeTheNewDisk)
{
    {
        RecordingContext context;
        model.onTransfer = [&](int first, int) {
            if (first == 2 * kSectorsPerTrack)
                context.m_bRunning = 0;  // Cancel while track 2 is in the buffer
        };
        EXPECT_EQ(Read(context), JobOutcome::Cancelled);
        model.onTransfer = nullptr;
    }
    model.InsertDisk(DiskB());
    {
        RecordingContext context;
        EXPECT_EQ(Read(context), JobOutcome::Succeeded);
        EXPECT_EQ(SavedImage(), DiskB());
    }
    model.InsertDisk(DiskA());
    {
        RecordingContext context;
        EXPECT_EQ(Write(context), JobOutcome::Succeeded);
        EXPECT_EQ(model.Disk(), Image());
    }
    {
        RecordingContext context;
        EXPECT_EQ(Read(context), JobOutcome::Succeeded);
        EXPECT_EQ(SavedImage(), Image());
    }
}
}  // namespace
