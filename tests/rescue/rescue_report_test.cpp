// The rescue's report: how it lists the sectors that are not rescued.
#include "rescue/rescue_report.h"

#include "tests/support/fat_test_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
// Sector n of this geometry lies at cylinder n / 36, head (n / 18) % 2, sector n % 18 + 1. For
// example, 2001 = 55 * 36 + 21, which gives cylinder 55, head 1, sector 4, as the isolated case
// expects. The disk has 80 * 2 * 18 = 2880 sectors.
const DiskGeometry kHighDensity(80, 2, 18);

// The report's lines between its count and the file system's part.
std::string SectorLines(const std::vector<int>& notRescued)
{
    // Every sector starts as Finished and only the listed ones are made Bad, so the report lists
    // just those sectors. The all-zero image gives the file-system part nothing to name.
    RescueMap map(kHighDensity.TotalSectors());
    for (int n = 0; n < map.Sectors(); ++n)
        map.SetState(n, SectorState::Finished);
    for (int n : notRescued)
        map.SetState(n, SectorState::Bad);
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(kHighDensity.TotalBytes()), 0);
    const std::string text = MapReportText(map, kHighDensity, image);
    // The count line is the first to end in a colon. The sector lines follow it. If there is no
    // such line, the whole text is returned so that a failing check shows it.
    const std::size_t from = text.find(":\n");
    if (from == std::string::npos)
        return text;
    std::string lines;
    std::size_t at = from + 2;
    // The listing ends at the first line that is not indented by two spaces, which is the start of
    // the next part of the report.
    while (at < text.size() && text.compare(at, 2, "  ") == 0) {
        const std::size_t end = text.find('\n', at);
        lines += text.substr(at, end + 1 - at);
        at = end + 1;
    }
    return lines;
}

// A null lines means the exact text is not given. The case then checks for one line per sector and
// no "sectors" run.
struct ListingCase {
    const char* name;
    std::vector<int> notRescued;
    const char* lines;
};

TEST(RescueReport, ListsSectorsOneByOneAndWholeTracksAsARun)
{
    // Sectors 100 to 2879 run to the end of the disk over many whole tracks, as a stopped rescue
    // leaves them, and they are expected as a single run line.
    std::vector<int> untried;
    for (int n = 100; n < 2880; ++n)
        untried.push_back(n);
    // Sectors 36 to 52 are 17 sectors, one short of the track at cylinder 1, head 0 (36 to 53). So
    // they must be listed one by one rather than as a run.
    std::vector<int> almostATrack;
    for (int n = 36; n < 53; ++n)
        almostATrack.push_back(n);
    // In the last case, 36 to 53 is exactly one track and becomes a run. Sector 5 is not beside it
    // and keeps its own line.
    const ListingCase cases[] = {
        {"isolated", {12, 2001},
         "  sector 12 (cylinder 0, head 0, sector 13)\n"
         "  sector 2001 (cylinder 55, head 1, sector 4)\n"},
        {"runShorterThanATrackSectorBySector", almostATrack, nullptr},
        {"stoppedRescueLeavesOneLine", untried,
         "  sectors 100 to 2879 (cylinder 2, head 1, sector 11 to cylinder 79, head 1, sector 18)\n"},
        {"aTrackAndABadSectorBeside", {5, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53},
         "  sector 5 (cylinder 0, head 0, sector 6)\n"
         "  sectors 36 to 53 (cylinder 1, head 0, sector 1 to cylinder 1, head 0, sector 18)\n"},
    };
    for (const ListingCase& c : cases) {
        const std::string lines = SectorLines(c.notRescued);
        if (c.lines != nullptr) {
            EXPECT_EQ(lines, c.lines) << c.name;
            continue;
        }
        // A listing sector by sector has exactly one line, and so one newline, for each sector not
        // rescued.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'),
                  static_cast<long>(c.notRescued.size()))
            << c.name;
        EXPECT_EQ(lines.find("sectors "), std::string::npos) << c.name;
    }
}

// Each case checks that some lines are present and others absent, rather than comparing the whole
// text.
struct DamageCase {
    const char* name;
    std::vector<int> unreadable;
    std::vector<std::string> lines;  // each in the report
    std::vector<std::string> absent;  // none in the report
};

TEST(RescueReport, DamageThatHidesFilesIsToldAndCounted)
{
    const std::string nothingDamaged = "  no file or directory is damaged\n";
    // In the root-directory case, sector 34 belongs to /README.TXT, as the fileHit case shows.
    // With the root directory unreadable, that file is not found, so sector 34 counts as "in no
    // file found". The wording then also allows for files lost from view instead of saying free
    // space.
    const DamageCase cases[] = {
        {"rootDirectoryUnreadable", {19, 34},
         {"  root directory: hit\n",
          "  the root directory's sector 19 is unreadable: the files listed there are lost from view\n",
          "  damage in all: 0 files or directories, 1 damaged part of the file system that hides files\n",
          "  unreadable sectors in no file found (free space, or files lost from view): 1\n"},
         {nothingDamaged, "(free space):"}},
        {"fileHit", {34},
         {"  damaged file /README.TXT (1 of 2 sectors unreadable)\n",
          "  damage in all: 1 file or directory\n"},
         {nothingDamaged, "lost from view"}},
        {"fatLostInBothCopies", {1, 10},
         {"  FAT sectors unreadable in every copy: 1\n",
          "  FAT sectors unreadable in every copy (sectors 1, 10): where clusters 2 to 341 lead is lost",
          "  damaged file /README.TXT (its place in the FAT is lost)\n",
          "  damage in all: 1 file or directory, 1 damaged part of the file system that hides files\n"},
         {nothingDamaged}},
        {"bootSectorUnreadable", {0},
         {"  boot sector: hit, the standard layout of this disk size is assumed\n",
          "  the boot sector is unreadable: the standard layout of a disk of this size is assumed, and on a "
          "disk formatted otherwise the files are lost from view\n"},
         {nothingDamaged}},
        {"freeSpaceOnly", {1000},
         {nothingDamaged, "  unreadable sectors in no file (free space): 1\n"},
         {"damage in all", "lost from view"}},
    };
    for (const DamageCase& c : cases) {
        // One flag per sector, indexed by sector number. Only the case's sectors are marked
        // unreadable.
        std::vector<bool> unreadable(static_cast<std::size_t>(kHighDensity.TotalSectors()), false);
        for (const int n : c.unreadable)
            unreadable[static_cast<std::size_t>(n)] = true;
        const std::string text = FileSystemDamageText(FatTestDisk(), unreadable);
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.name << " lacks " << line << "in\n" << text;
        for (const std::string& line : c.absent)
            EXPECT_EQ(text.find(line), std::string::npos) << c.name << " has " << line << "in\n" << text;
    }
}

TEST(RescueReport, EveryEntryThatLoopsBackIsToldOnce)
{
    FatTestVolume built;
    // The entries below give LOOP and SELF the same start cluster 2, so the directory LOOP holds
    // an entry for itself.
    built.Chain(2, 1);
    // Names are given as 11 padded characters. Attribute 0x10 is the FAT directory attribute.
    built.AddEntry(FatTestVolume::kRoot, "LOOP       ", 0x10, 2);
    built.AddEntry(2, "SELF       ", 0x10, 2);
    // No sector is marked unreadable, so any line about the loop comes from the directory
    // structure alone.
    const std::vector<bool> allRead(static_cast<std::size_t>(kHighDensity.TotalSectors()), false);
    const std::string text = FileSystemDamageText(built.Bytes(), allRead);
    const std::string line = "  directory /LOOP/SELF loops back to /LOOP: its files are listed there, once\n";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    // The first and last places of the line agree only if the line appears exactly once, even
    // though the walk could meet the loop again and again.
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
}

// Sectors before firstNotTried are set Finished, and those in bad are then set Bad. The rest keep
// the map's starting state, which the report counts as not tried.
struct StoppedCase {
    const char* name;
    int firstNotTried;       // every sector from here on was never tried
    std::vector<int> bad;    // sectors before it whose reads failed
    std::vector<std::string> lines;   // each in the report
    std::vector<std::string> absent;  // none in the report
};

// A rescue stopped partway: the sectors it never reached are counted,
// listed and charged to files apart from those it could not read.
TEST(RescueReport, StoppedRescueKeepsNotTriedApartFromUnreadable)
{
    // Sector 34 is cylinder 0, head 1, sector 17 (34 = 18 + 16). Sectors 34 to 2879 make one run
    // of 2880 - 34 = 2846 not tried.
    const std::string notTriedRun =
        "Not tried:\n  sectors 34 to 2879 (cylinder 0, head 1, sector 17 to cylinder 79, head 1, sector 18)\n";
    // /README.TXT has sectors 33 and 34. Stopping at 34 leaves one of its two sectors not tried.
    // That gives 2846 - 1 = 2845 in free space. Marking 33 bad as well raises the total to 2847
    // and turns the file from "not read yet" into damaged.
    const StoppedCase cases[] = {
        {"stoppedInsideAFile", 34, {},
         {"2846 sectors are not rescued (zeros in the image): 0 unreadable, 2846 not tried (the rescue "
          "stopped before them)\n" + notTriedRun,
          "  not read yet: file /README.TXT (1 of 2 sectors not tried)\n",
          "  no file or directory is damaged\n",
          "  not read yet, for sectors not tried: 1 file or directory\n",
          "  sectors not rescued (unreadable or not tried) in no file (free space): 2845\n"},
         {"Unreadable:", "damaged file", "sectors unreadable", "damage in all"}},
        {"aBadSectorThenStopped", 34, {kReadmeFirstSector},
         {"2847 sectors are not rescued (zeros in the image): 1 unreadable, 2846 not tried (the rescue "
          "stopped before them)\nUnreadable:\n  sector 33 (cylinder 0, head 1, sector 16)\n" + notTriedRun,
          "  damaged file /README.TXT (1 of 2 sectors unreadable, 1 not tried)\n",
          "  damage in all: 1 file or directory\n"},
         {"not read yet", "no file or directory is damaged"}},
    };
    for (const StoppedCase& c : cases) {
        RescueMap map(kHighDensity.TotalSectors());
        for (int n = 0; n < c.firstNotTried; ++n)
            map.SetState(n, SectorState::Finished);
        for (const int n : c.bad)
            map.SetState(n, SectorState::Bad);
        const std::string text = RescueReportText(map, kHighDensity, 75, FatTestDisk());
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.name << " lacks " << line << "in\n" << text;
        for (const std::string& line : c.absent)
            EXPECT_EQ(text.find(line), std::string::npos) << c.name << " has " << line << "in\n" << text;
    }
}

TEST(RescueReport, SaysWhenEverySectorWasRead)
{
    // With every sector Finished, the count line equals the totals: 2880 sectors of 512 bytes,
    // printed with thousands separators.
    RescueMap map(kHighDensity.TotalSectors());
    for (int n = 0; n < map.Sectors(); ++n)
        map.SetState(n, SectorState::Finished);
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(kHighDensity.TotalBytes()), 0);
    EXPECT_EQ(MapReportText(map, kHighDensity, image),
              "Rescued 2,880 of 2,880 sectors (1,474,560 of 1,474,560 bytes).\nEvery sector was read.\n");
}
}  // namespace

namespace {
// A drive's notes: each bad sector's line says its cause, a run of a whole
// track is listed sector by sector when one of them has a note, the count
// says where bytes were kept, and good sectors' notes come after the list.
TEST(RescueReport, GivesEachNoteOfTheDrive)
{
    RescueMap map(kHighDensity.TotalSectors());
    // Sectors 36 to 53 form the whole track at cylinder 1, head 0. Without notes, a track like
    // this would be listed as a single run.
    for (int n = 0; n < map.Sectors(); ++n)
        map.SetState(n, n >= 36 && n < 54 ? SectorState::Bad : SectorState::Finished);
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(kHighDensity.TotalBytes()), 0);
    // The flag is true only for sector 40. Erasing that note removes "but for the bytes kept as
    // said" from the count line, so the flag marks sectors whose bytes were kept. Sector 100 is
    // good, so its note belongs in the part for sectors read.
    SectorNotes notes{{40, {"CRC error: bytes kept from 3 revolutions", true}},
                      {41, {"not found", false}},
                      {100, {"revolutions with good CRCs disagree", false}}};
    const std::string text = RescueReportText(map, kHighDensity, 1.0, image, notes);
    // The run is listed sector by sector, so it opens with sector 36 on its own line.
    EXPECT_NE(text.find("18 sectors are not rescued (zeros in the image, but for the bytes kept as said):\n"
                        "  sector 36 (cylinder 1, head 0, sector 1)\n"),
              std::string::npos)
        << text;
    // A sector with a note has the note after a colon. Sector 42 has none and ends at the
    // parenthesis.
    EXPECT_NE(text.find("  sector 40 (cylinder 1, head 0, sector 5): CRC error: bytes kept from 3 revolutions\n"
                        "  sector 41 (cylinder 1, head 0, sector 6): not found\n"
                        "  sector 42 (cylinder 1, head 0, sector 7)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Notes on sectors read:\n"
                        "  sector 100 (cylinder 2, head 1, sector 11): revolutions with good CRCs disagree\n"),
              std::string::npos)
        << text;
    // Sector 41's note remains, but its flag is false, so no sector has kept bytes any more.
    notes.erase(40);
    EXPECT_NE(RescueReportText(map, kHighDensity, 1.0, image, notes).find("not rescued (zeros in the image):"),
              std::string::npos);
}
}  // namespace
