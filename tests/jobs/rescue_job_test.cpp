// The rescue job through its entry point, on a recording job context and a
// drive of our own: the drive model in sim/ holding the stand-in drive's
// pattern, with chosen sectors that never read.  Each case names the files
// there before the run and what the run must leave: the image, the map
// beside it, what the job said, and which sectors it read from the drive.
#include "tests/support/standard_disk.h"
#include "jobs/rescue_job.h"
#include "rescue/map_file.h"
#include "rescue/rescue_map.h"
#include "sim/drive_model.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
constexpr int kSectors = 2880;

// What the map beside the image says of each sector.
RescueMap MapBeside(const std::string& image)
{
    RescueMap map(kSectors);
    std::string error;
    EXPECT_EQ(ReadMapFile(RescueMapPathOf(image), map, error), MapReadResult::Read) << error;
    return map;
}

// Every sector the map calls finished holds the drive's bytes in the image:
// the map claims nothing the image does not have.
void ExpectMapClaimsOnlyWhatIsSaved(const std::string& image, const RescueMap& map)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(image);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kBytesPerDisk));
    const std::vector<std::uint8_t> disk = VirtualDrive::Pattern(kBytesPerDisk);
    for (int n = 0; n < kSectors; ++n) {
        if (map.State(n) != SectorState::Finished)
            continue;
        ASSERT_TRUE(std::equal(disk.begin() + n * DiskGeometry::kBytesPerSector, disk.begin() + (n + 1) * DiskGeometry::kBytesPerSector,
                               bytes.begin() + n * DiskGeometry::kBytesPerSector))
            << "sector " << n << " is finished in the map but not in the image";
    }
}

// What an earlier run that was stopped left: the image with every sector
// but the `missing` ones read (those zeros), and its map, which names them
// not tried.
void LeaveStoppedRescue(const std::string& image, const std::function<bool(int sector)>& missing)
{
    std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
    RescueMap map(kSectors);
    for (int n = 0; n < kSectors; ++n) {
        map.SetState(n, missing(n) ? SectorState::NonTried : SectorState::Finished);
        if (missing(n))
            std::fill_n(bytes.begin() + n * DiskGeometry::kBytesPerSector, DiskGeometry::kBytesPerSector, 0);
    }
    WriteWholeFile(image, bytes);
    std::string error;
    ASSERT_TRUE(WriteMapFile(RescueMapPathOf(image), map, MapFileHeader{"earlier run", "then"}, error))
        << error;
}

// Sector 100, and the disk from sector 2000 on.
bool MissingAfterAStop(int n)
{
    return n == 100 || n >= 2000;
}

struct RescueCase {
    const char* name;
    const char* imageName;     // in the fixture's folder
    std::set<int> unreadable;  // on the drive
    // Files there before the run, given the image's path.
    std::function<void(const std::string& image)> before;
    int stopAfterSectors;  // the person stops the rescue once this many were read; 0: never
    JobOutcome outcome;
    bool sectorsUnreadable;
    // How the one message the job shows begins ("CAPTION|TEXT", MAP for the
    // map's path); empty: it shows none.
    std::string message;
    // A rescue that ran: the sectors its map calls bad, and how many it
    // calls finished (none given: some, not all).  A refused one leaves the
    // files as they were.
    std::vector<int> badInMap;
    std::optional<int> finishedInMap;
    // The sectors the drive may be asked for; null: any.
    std::function<bool(int sector)> mayBeRead;
};

std::string WithMapPath(std::string text, const std::string& image)
{
    const std::size_t at = text.find("MAP");
    return at == std::string::npos ? text : text.replace(at, 3, RescueMapPathOf(image));
}

TEST(RescueJob, CasesThroughTheEntryPoint)
{
    const std::string refused = "Rescue|Unable to rescue the disk.\n";
    const RescueCase cases[] = {
        {"wholeDisk", "rescued.img", {}, nullptr, 0, JobOutcome::Succeeded, false, "", {}, kSectors, nullptr},
        {"badSectorsStayBadInTheMap", "rescued.img", {40, 41, 1000}, nullptr, 0, JobOutcome::Succeeded, true,
         "", {40, 41, 1000}, kSectors - 3, nullptr},
        {"resumeReadsOnlyWhatIsMissing", "rescued.img", {},
         [](const std::string& image) { LeaveStoppedRescue(image, MissingAfterAStop); }, 0,
         JobOutcome::Succeeded, false, "", {}, kSectors,
         // The boot sector tells the disk's format first.
         [](int n) { return n == 0 || MissingAfterAStop(n); }},
        {"aMapOfAnotherDiskIsRefused", "rescued.img", {},
         [](const std::string& image) {
             WriteWholeFile(image, std::vector<std::uint8_t>(737280, 0x11));
             std::string error;
             ASSERT_TRUE(
                 WriteMapFile(RescueMapPathOf(image), RescueMap(1440), MapFileHeader{"720 KB", "then"}, error))
                 << error;
         },
         0, JobOutcome::Failed, false,
         refused + "the map MAP is of a disk of 720 KB, 3.5-inch double density, but the disk in the drive "
                   "is 1.44 MB, 3.5-inch high density; nothing was read.",
         {}, std::nullopt, [](int n) { return n == 0; }},
        {"stoppedMidwayKeepsAMapThatClaimsNothingUnsaved", "rescued.img", {2000}, nullptr, 900,
         JobOutcome::Cancelled, true, "Alert!|Operation Cancelled.", {}, std::nullopt, nullptr},
        {"anOutputThatCannotBeMadeIsRefusedBeforeTheDriveIsRead", "no-such-folder/rescued.img", {}, nullptr, 0,
         JobOutcome::Failed, false, refused + "nothing can be saved there: ", {}, std::nullopt,
         [](int) { return false; }},
    };
    for (const RescueCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDrive fixture;
        RecordingContext job;
        const std::string image = fixture.PathFor(c.imageName);
        job.m_strSavePath = image;
        if (c.before)
            c.before(image);
        const bool imageWasThere = FileExists(image);
        const std::vector<std::uint8_t> imageBefore = imageWasThere ? ReadWholeFile(image) : std::vector<std::uint8_t>{};
        const bool mapWasThere = FileExists(RescueMapPathOf(image));
        const std::vector<std::uint8_t> mapBefore =
            mapWasThere ? ReadWholeFile(RescueMapPathOf(image)) : std::vector<std::uint8_t>{};

        DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
        for (const int n : c.unreadable)
            model.FailReadingAt(n);
        std::set<int> read;
        model.onTransfer = [&](int first, int count) {
            for (int n = first; n < first + count; ++n)
                read.insert(n);
            if (c.stopAfterSectors > 0 && static_cast<int>(read.size()) >= c.stopAfterSectors)
                job.m_bRunning = 0;
        };
        job.m_drive = ModelDrive(model, fixture.drivePath());

        job.Launch(JobKind::Read);
        const RescueResult result = RunRescueJob(job, RescueRequest{});

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.sectorsUnreadable, c.sectorsUnreadable);
        if (c.message.empty()) {
            EXPECT_EQ(job.messages, std::vector<std::string>{});
        } else {
            ASSERT_EQ(job.messages.size(), 1u);
            EXPECT_EQ(job.messages[0].substr(0, WithMapPath(c.message, image).size()), WithMapPath(c.message, image));
        }
        EXPECT_EQ(job.m_bRunning, 0);
        ASSERT_FALSE(job.phases.empty());
        EXPECT_EQ(job.phases.back(), JobPhase::ReadEnded);
        for (const int n : read)
            EXPECT_TRUE(!c.mayBeRead || c.mayBeRead(n)) << "sector " << n << " was read";

        if (c.outcome == JobOutcome::Failed) {
            EXPECT_EQ(FileExists(image), imageWasThere);
            EXPECT_EQ(FileExists(RescueMapPathOf(image)), mapWasThere);
            if (imageWasThere) {
                EXPECT_EQ(ReadWholeFile(image), imageBefore);
            }
            if (mapWasThere) {
                EXPECT_EQ(ReadWholeFile(RescueMapPathOf(image)), mapBefore);
            }
            continue;
        }
        const RescueMap map = MapBeside(image);
        ExpectMapClaimsOnlyWhatIsSaved(image, map);
        EXPECT_EQ(map.SectorsIn(SectorState::Bad), c.badInMap);
        if (c.finishedInMap) {
            EXPECT_EQ(map.Count(SectorState::Finished), *c.finishedInMap);
        } else {
            EXPECT_GT(map.Count(SectorState::Finished), 0);
            EXPECT_LT(map.Count(SectorState::Finished), kSectors);
        }
    }
}
}  // namespace
