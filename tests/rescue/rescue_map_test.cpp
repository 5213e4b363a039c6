// The map file as GNU ddrescue writes and reads it: the cases a map from
// ddrescue can hold that Mirvel's own never do.

#include "rescue/map_file.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// 2880 sectors of 512 bytes are 0x168000 bytes, the span a map must cover.
constexpr int kSectors = 2880;

// Keeps, in call order, every sector change it hears and the sector of every position change.
class RecordingListener : public RescueMapListener {
public:
    void SectorChanged(int sector, SectorState state) override { changes.push_back({sector, state}); }
    void PositionChanged(RescuePhase, int, int sector) override { positions.push_back(sector); }
    std::vector<std::pair<int, SectorState>> changes;
    std::vector<int> positions;
};

// The status line puts the position at 0x400, which is sector 2 (1024 / 512), with status '-' and
// pass 2. The read test expects these to give Retrying, pass 2 and position 2.
std::string MapText(const std::string& blocks)
{
    return "# Mapfile. Created by GNU ddrescue version 1.27\n"
           "# current_pos  current_status  current_pass\n"
           "0x00000400     -               2\n"
           "#      pos        size  status\n" +
           blocks;
}

struct MapCase {
    const char* name;
    std::string blocks;
    std::vector<std::pair<int, SectorState>> expected;  // sector, state
};

class MapFileRead : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapFileRead, sectorsTakeTheStateThatLeavesMostToDo)
{
    VirtualDrive fixture;
    const std::string path = fixture.PathFor("case.map");
    const std::string text = MapText(GetParam().blocks);
    WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    RescueMap map(kSectors);
    std::string error;
    ASSERT_EQ(ReadMapFile(path, map, error), MapReadResult::Read) << error;
    for (const auto& [sector, state] : GetParam().expected)
        EXPECT_EQ(static_cast<char>(map.State(sector)), static_cast<char>(state)) << "sector " << sector;
    EXPECT_EQ(map.Phase(), RescuePhase::Retrying);
    EXPECT_EQ(map.Pass(), 2);
    EXPECT_EQ(map.Position(), 2);
}

// 0x300 is 768, inside sector 1 (512..1023). Two finished blocks that meet there leave sector 1
// finished. A bad block 0x300..0x3FF makes all of sector 1 bad, although 0x200..0x2FF is finished.
// Bytes 0x200..0x5FF are in no block, so sectors 1 and 2 are NonTried. '/' reads as NonScraped and
// '*' as NonTrimmed, in decimal as in hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapFileRead,
    ::testing::Values(
        MapCase{"boundaryInsideASector", "0x0 0x300 +\n0x300 0x167D00 +\n",
                {{0, SectorState::Finished}, {1, SectorState::Finished}}},
        MapCase{"badHalfOfASector", "0x0 0x300 +\n0x300 0x100 -\n0x400 0x167C00 +\n",
                {{0, SectorState::Finished}, {1, SectorState::Bad}, {2, SectorState::Finished}}},
        MapCase{"gapIsNotTried", "0x0 0x200 +\n0x600 0x167A00 +\n",
                {{0, SectorState::Finished}, {1, SectorState::NonTried}, {2, SectorState::NonTried},
                 {3, SectorState::Finished}}},
        MapCase{"decimalPositions", "0 512 /\n512 1474048 *\n",
                {{0, SectorState::NonScraped}, {1, SectorState::NonTrimmed}, {2879, SectorState::NonTrimmed}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapFile, writtenMapReadsBackWithItsRunsAndStatusLine)
{
    VirtualDrive fixture;
    const std::string path = fixture.PathFor("disk.map");
    RescueMap written(kSectors);
    for (int n = 0; n < kSectors; ++n)
        written.SetState(n, n < 100 ? SectorState::Finished : n < 118 ? SectorState::NonTrimmed
                                                          : n == 500  ? SectorState::Bad
                                                                      : SectorState::NonTried);
    written.SetPosition(RescuePhase::Scraping, 1, 110);
    std::string error;
    ASSERT_TRUE(WriteMapFile(path, written, MapFileHeader{"mirvel-cli read --rescue disk.img", "x"}, error))
        << error;
    // MapFileText is given the same header and is checked for the status line and a run. The file
    // written above is only read back.
    const std::string text = MapFileText(written, MapFileHeader{"mirvel-cli read --rescue disk.img", "x"});
    EXPECT_NE(text.find("0x0000DC00     /               1\n"), std::string::npos) << text;
    // Sectors 100..117 are NonTrimmed: they start at 100 * 512 = 0xC800 and span 18 * 512 = 0x2400
    // bytes.
    EXPECT_NE(text.find("0x0000C800  0x00002400  *\n"), std::string::npos) << text;
    RescueMap read(kSectors);
    ASSERT_EQ(ReadMapFile(path, read, error), MapReadResult::Read) << error;
    for (int n = 0; n < kSectors; ++n)
        ASSERT_EQ(read.State(n), written.State(n)) << "sector " << n;
    EXPECT_EQ(read.Position(), 110);
    // After the write, no file is left at the path with ".mirvel-new" appended.
    EXPECT_FALSE(FileExists(path + ".mirvel-new"));
}

TEST(MapFile, mapsThatDoNotFitAreRefusedAndLeaveTheMapAlone)
{
    VirtualDrive fixture;
    const std::string path = fixture.PathFor("bad.map");
    // 0xB4000 covers half the disk, 1440 sectors, so its size is wrong. A block at 0x100 overlaps
    // the first one, 'x' is no status, and a file of comments has no status line.
    const std::vector<std::pair<std::string, MapReadResult>> cases = {
        {MapText("0x0 0xB4000 +\n"), MapReadResult::WrongSize},
        {MapText("0x0 0x168000 +\n0x100 0x200 -\n"), MapReadResult::Malformed},
        {MapText("0x0 0x168000 x\n"), MapReadResult::Malformed},
        {"# only comments\n", MapReadResult::Malformed},
    };
    for (const auto& [text, result] : cases) {
        WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        RescueMap map(kSectors);
        // Sector 7 is marked bad before each read. After a refusal it is still the only sector
        // that is not NonTried, so the map was left untouched.
        map.SetState(7, SectorState::Bad);
        std::string error;
        EXPECT_EQ(ReadMapFile(path, map, error), result) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(map.State(7), SectorState::Bad);
        EXPECT_EQ(map.Count(SectorState::NonTried), kSectors - 1);
    }
    RescueMap map(kSectors);
    std::string error;
    // A path where no file exists reads as Missing, not as Malformed.
    EXPECT_EQ(ReadMapFile(fixture.PathFor("none.map"), map, error), MapReadResult::Missing);
}

TEST(RescueMap, listenerHearsEveryChangeAndOnlyChanges)
{
    RescueMap map(kSectors);
    RecordingListener listener;
    map.SetListener(&listener);
    map.SetState(5, SectorState::Bad);
    // Setting sector 5 to Bad a second time is no change, so the listener hears nothing.
    map.SetState(5, SectorState::Bad);
    // Sector 6 is already NonTried, so the listener hears nothing.
    map.SetState(6, SectorState::NonTried);
    map.SetState(5, SectorState::Finished);
    map.SetPosition(RescuePhase::Retrying, 1, 5);
    map.SetListener(nullptr);
    // The listener has been removed, so this change goes unheard.
    map.SetState(9, SectorState::Bad);
    const std::vector<std::pair<int, SectorState>> expected = {{5, SectorState::Bad},
                                                               {5, SectorState::Finished}};
    EXPECT_EQ(listener.changes, expected);
    EXPECT_EQ(listener.positions, std::vector<int>{5});
}
}  // namespace
