// Maps from strangers: crafted files the map reader must refuse, or read,
// without reading out of bounds, overflowing, hanging or growing, and
// maps written through symbolic links as GNU ddrescue writes them.

#include "rescue/map_file.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
// Sectors of the disk each map describes; the maps that are read all cover 0x168000 bytes, which
// is 2880 sectors of 512.
constexpr int kSectors = 2880;

const std::string kStatus = "# Mapfile. Created by GNU ddrescue version 1.27\n"
                            "# current_pos  current_status  current_pass\n"
                            "0x00000400     ?               1\n"
                            "#      pos        size  status\n";

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    all.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Blocks of one byte each, for a map of `count` block lines.
std::string ByteBlocks(int count)
{
    // Block n starts at byte n and is one byte long, so the blocks follow each other from byte 0
    // with no gap or overlap.
    std::string blocks;
    for (int n = 0; n < count; ++n)
        blocks += std::to_string(n) + " 1 +\n";
    return blocks;
}

void WriteText(const std::string& path, const std::string& text)
{
    // Writes the text's bytes as they are, NULs and carriage returns included.
    WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool HasControlCharacter(const std::string& text)
{
    // The cast keeps bytes of 0x80 and above from reading as negative and counting; a newline
    // counts, so a message of more than one line fails the check.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

struct CraftedMap {
    const char* name;
    std::string text;
    // What ReadMapFile must return; for Read the message is not checked.
    MapReadResult result;
    const char* errorHas;  // for a refusal: what the message must say
};

class CraftedMaps : public ::testing::TestWithParam<CraftedMap> {};

// A map that is refused leaves the map being read as it was, and says why
// in one line of text with the file's name; one that is read holds one
// state per sector.
TEST_P(CraftedMaps, areReadOrRefusedWithAReasonAndNothingElse)
{
    VirtualDrive fixture;
    const std::string path = fixture.PathFor("crafted.map");
    WriteText(path, GetParam().text);
    RescueMap map(kSectors);
    // Sector 7 is set Bad before the read so that a refusal can be seen to leave the map as it
    // was.
    map.SetState(7, SectorState::Bad);
    std::string error;
    ASSERT_EQ(ReadMapFile(path, map, error), GetParam().result) << error;
    ASSERT_EQ(map.Sectors(), kSectors);
    // For a map that is read, only the sector count is checked; the checks below apply to
    // refusals.
    if (GetParam().result == MapReadResult::Read)
        return;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().errorHas), std::string::npos) << error;
    EXPECT_FALSE(HasControlCharacter(error)) << error;
    // The bound holds even for the 3,000,000-byte line, so a message must not echo the line it
    // refuses.
    EXPECT_LT(error.size(), 300u);
    EXPECT_EQ(map.State(7), SectorState::Bad);
    EXPECT_EQ(map.Count(SectorState::NonTried), kSectors - 1);
    EXPECT_EQ(map.Position(), 0);
}

// 0x168000 is 1,474,560 bytes, 2880 sectors of 512, and each map that is read ends there: 65536 +
// 1409024, 65535 + 1409025 and, with octal 01000 being 512, 512 + 1474048 all do. 0x2D0001 is
// 2,949,121, one byte past the largest size named. millionsOfLines is 6,000,000 bytes, over the
// 4,194,304-byte bound, so it is refused as Unsuitable, while the 3,000,000-byte line is under the
// bound and refused for its length.
INSTANTIATE_TEST_SUITE_P(
    Hostile, CraftedMaps,
    ::testing::Values(
        CraftedMap{"positionNearTwoToThe63", "# Mapfile\n0x0 ? 1\n0x7FFFFFFFFFFFFE00 0x400 +\n",
                   MapReadResult::WrongSize, "line 3 reaches past the end of the largest, 2,949,120 bytes"},
        CraftedMap{"sizeThatOverflowsTheSum", kStatus + "0x0 0x168000 +\n0x168000 0x7FFFFFFFFFFFFFFF ?\n",
                   MapReadResult::WrongSize, "line 6 reaches past"},
        CraftedMap{"numberPast64Bits", kStatus + "0x0 0xFFFFFFFFFFFFFFFFFFFF +\n", MapReadResult::WrongSize,
                   "describes a disk of no format Mirvel knows"},
        CraftedMap{"decimalPast64Bits", kStatus + "0 99999999999999999999999999 +\n",
                   MapReadResult::WrongSize, "describes a disk of no format Mirvel knows"},
        CraftedMap{"hugeSize", kStatus + "0x0 0x10000000000 +\n", MapReadResult::WrongSize,
                   "describes a disk of no format Mirvel knows"},
        CraftedMap{"oneByteTooFar", kStatus + "0x0 0x2D0001 +\n", MapReadResult::WrongSize,
                   "describes a disk of no format Mirvel knows"},
        CraftedMap{"negativePosition", kStatus + "-512 0x168200 +\n", MapReadResult::Malformed,
                   "line 5 is no block line"},
        CraftedMap{"negativeSize", kStatus + "0x0 -0x200 +\n", MapReadResult::Malformed, "no block line"},
        CraftedMap{"signedPosition", kStatus + "+0 0x168000 +\n", MapReadResult::Malformed, "no block line"},
        CraftedMap{"emptyBlock", kStatus + "0x0 0x0 +\n0x0 0x168000 +\n", MapReadResult::Malformed,
                   "no block line"},
        CraftedMap{"overlap", kStatus + "0x0 0x400 +\n0x200 0x167E00 +\n", MapReadResult::Malformed,
                   "overlaps"},
        CraftedMap{"outOfOrder", kStatus + "0x400 0x167C00 +\n0x0 0x400 +\n", MapReadResult::Malformed,
                   "out of order"},
        CraftedMap{"endsBeforeTheDisk", kStatus + "0x0 0x100000 +\n", MapReadResult::WrongSize,
                   "is of a disk of 1048576 bytes"},
        CraftedMap{"noStatusLine", "# only comments\n\n   \n", MapReadResult::Malformed, "no status line"},
        CraftedMap{"statusPassZero", "0x0 ? 0\n0x0 0x168000 +\n", MapReadResult::Malformed,
                   "line 1 is no status line"},
        CraftedMap{"statusWordTooMany", "0x0 ? 1 x\n0x0 0x168000 +\n", MapReadResult::Malformed,
                   "no status line"},
        CraftedMap{"blockWordTooMany", kStatus + "0x0 0x168000 + +\n", MapReadResult::Malformed,
                   "no block line"},
        CraftedMap{"unknownState", kStatus + "0x0 0x168000 x\n", MapReadResult::Malformed, "no block line"},
        CraftedMap{"octalDigitEight", kStatus + "08 0x168000 +\n", MapReadResult::Malformed, "no block line"},
        CraftedMap{"nulInsideANumber", kStatus + std::string("0x0\0garbage 0x168000 +\n", 23),
                   MapReadResult::Malformed, "line 5 holds a NUL byte"},
        CraftedMap{"nulInAComment", std::string("# ddrescue\0\n", 12) + kStatus + "0x0 0x168000 +\n",
                   MapReadResult::Malformed, "line 1 holds a NUL byte"},
        CraftedMap{"escapeSequence", kStatus + "0x0 0x168000 +\x1b]0;title\x07\n", MapReadResult::Malformed,
                   "control character"},
        CraftedMap{"veryLongBlockLine", kStatus + "0x0 0x168000 +" + std::string(5000, ' ') + "\n",
                   MapReadResult::Malformed, "longer than 1024 characters"},
        CraftedMap{"veryLongLineWithoutEnd", kStatus + std::string(3000000, '7'),
                   MapReadResult::Malformed, "longer than 1024 characters"},
        CraftedMap{"oneBlockTooMany", kStatus + ByteBlocks(kMostMapBlocks) + "65536 1409024 +\n",
                   MapReadResult::Malformed, "line 65541 is one block too many"},
        CraftedMap{"asManyBlocksAsAllowed", kStatus + ByteBlocks(kMostMapBlocks - 1) + "65535 1409025 +\n",
                   MapReadResult::Read, ""},
        CraftedMap{"millionsOfLines", kStatus + Repeated("#\n", 3000000) + "0x0 0x168000 +\n",
                   MapReadResult::Unsuitable, "longer than any map of a floppy disk"},
        CraftedMap{"longComment", "# " + std::string(100000, 'c') + "\n" + kStatus + "0x0 0x168000 +\n",
                   MapReadResult::Read, ""},
        CraftedMap{"windowsLineEnds", "0x0 ? 1\r\n0x0 0x168000 +\r\n", MapReadResult::Read, ""},
        CraftedMap{"statusPositionFarAway", "0x7FFFFFFFFFFFFFFF ? 1\n0x0 0x168000 +\n", MapReadResult::Read,
                   ""},
        CraftedMap{"octalAndDecimal", kStatus + "0 01000 +\n512 1474048 -\n", MapReadResult::Read, ""},
        CraftedMap{"gapBeforeTheFirstBlock", kStatus + "0x400 0x167C00 +\n", MapReadResult::Read, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapFileRead, gapsAndOddBlocksGiveOneStatePerSector)
{
    VirtualDrive fixture;
    const std::string path = fixture.PathFor("gaps.map");
    // Sector 2 is wholly finished; sector 3 lies in no block; sector 4 holds one bad byte at 0x800
    // with finished bytes after it; the last block ends at 0x801 + 0x1677FF = 0x168000, the disk's
    // end.
    WriteText(path, kStatus + "0x400 0x200 +\n0x800 0x1 -\n0x801 0x1677FF +\n");
    RescueMap map(kSectors);
    std::string error;
    ASSERT_EQ(ReadMapFile(path, map, error), MapReadResult::Read) << error;
    EXPECT_EQ(map.State(0), SectorState::NonTried);
    EXPECT_EQ(map.State(1), SectorState::NonTried);
    EXPECT_EQ(map.State(2), SectorState::Finished);
    EXPECT_EQ(map.State(3), SectorState::NonTried);
    // A sector with any bad byte is Bad, even though most of its bytes are finished.
    EXPECT_EQ(map.State(4), SectorState::Bad);
    // Every sector but 0, 1, 3 and 4 is Finished.
    EXPECT_EQ(map.Count(SectorState::Finished), kSectors - 4);
    // The status line's position 0x400 gives sector 2, at 512 bytes a sector.
    EXPECT_EQ(map.Position(), 2);
}

// Files that are no map are refused by what they are, before any of them
// is read: a read of a pipe would wait for a writer, one of /dev/zero
// would never end.
TEST(MapFileRead, filesThatAreNoRegularFileOrTooLargeAreNotRead)
{
    VirtualDrive fixture;
    const std::string fifo = fixture.PathFor("pipe.map");
    // A FIFO with no writer, so opening it for reading would block.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = fixture.PathFor("folder.map");
    fs::create_directory(directory);
    const std::string huge = fixture.PathFor("huge.map");
    std::ofstream(huge).close();
    // A 5 GiB file of 5,368,709,120 bytes, made by resizing an empty file, so that only its size
    // can refuse it.
    fs::resize_file(huge, 5LL * 1024 * 1024 * 1024);
    const std::string linkToZero = fixture.PathFor("zero.map");
    // The link's target is checked, not the link, so it is told as the character device it names.
    fs::create_symlink("/dev/zero", linkToZero);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {fifo, "is a named pipe, not a regular file"},
        {directory, "is a directory, not a regular file"},
        {"/dev/zero", "is a character device, not a regular file"},
        {linkToZero, "is a character device, not a regular file"},
        {huge, "is 5,368,709,120 bytes long, longer than any map of a floppy disk (4,194,304 bytes at most)"},
    };
    for (const auto& [path, message] : cases) {
        RescueMap map(kSectors);
        std::string error;
        EXPECT_EQ(ReadMapFile(path, map, error), MapReadResult::Unsuitable) << path;
        // The message is matched whole: the map's path, then what the file is.
        EXPECT_EQ(error, "the map " + path + " " + message);
        // Nothing in the map changes on a refusal.
        EXPECT_EQ(map.Count(SectorState::NonTried), kSectors);
    }
}

TEST(MapFileRead, aLinkThatLoopsIsUnreadableAndADanglingOneIsMissing)
{
    VirtualDrive fixture;
    const std::string loop = fixture.PathFor("loop.map");
    fs::create_symlink("other.map", loop);
    // loop.map and other.map name each other, so resolving either never ends in a file.
    fs::create_symlink("loop.map", fixture.PathFor("other.map"));
    const std::string dangling = fixture.PathFor("dangling.map");
    fs::create_symlink("nowhere/none.map", dangling);
    RescueMap map(kSectors);
    std::string error;
    // The loop is Unreadable, not Missing; only a link whose target does not exist counts as
    // missing.
    EXPECT_EQ(ReadMapFile(loop, map, error), MapReadResult::Unreadable);
    EXPECT_NE(error.find("cannot read the map " + loop), std::string::npos) << error;
    // The same map and error string are reused; only the result is checked for the dangling link.
    EXPECT_EQ(ReadMapFile(dangling, map, error), MapReadResult::Missing);
}

// The map as ddrescue itself would leave it: through a link, an absolute
// one, a relative one, a chain, and one whose file does not exist yet.
struct LinkedMap {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names
    std::string given;                                       // the map's path given
    std::string target;                                      // the file that holds the map
    // When false, the last link dangles and the write must create its target.
    bool targetExists;
};

class LinkedMaps : public ::testing::TestWithParam<LinkedMap> {};

TEST_P(LinkedMaps, areWrittenThroughTheLinkWhichStays)
{
    VirtualDrive fixture;
    // The fixture's path for an empty name is used as the root that every path below hangs from.
    const fs::path root(fixture.PathFor(""));
    fs::create_directories(root / "maps" / "old");
    fs::create_directories(root / "links");
    const std::string target = (root / GetParam().target).string();
    if (GetParam().targetExists)
        WriteText(target, "an older map\n");
    for (const auto& [link, names] : GetParam().links) {
        // A target spelled with ROOT/ is made absolute under the root; any other is kept relative
        // and resolves from the link's own directory.
        const std::string spelled = names.rfind("ROOT/", 0) == 0 ? (root / names.substr(5)).string() : names;
        fs::create_symlink(spelled, root / link);
    }
    RescueMap written(kSectors);
    // One Bad sector lets the map read back be told apart from an all-NonTried one.
    written.SetState(9, SectorState::Bad);
    std::string error;
    const std::string given = (root / GetParam().given).string();
    ASSERT_TRUE(WriteMapFile(given, written, {"mirvel-cli read --rescue disk.img", "x"}, error)) << error;
    // Each link must still be a link after the write: the map goes into its final target, not over
    // the link.
    for (const auto& [link, names] : GetParam().links)
        EXPECT_TRUE(fs::is_symlink(root / link)) << link;
    // symlink_status does not follow links, so this proves the target itself is a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    RescueMap read(kSectors);
    ASSERT_EQ(ReadMapFile(target, read, error), MapReadResult::Read) << error;
    EXPECT_EQ(read.State(9), SectorState::Bad);
    EXPECT_EQ(read.Count(SectorState::NonTried), kSectors - 1);
    // No file named with .mirvel-new may be left anywhere under the root once the write is done.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_EQ(entry.path().string().find(".mirvel-new"), std::string::npos) << entry.path();
}

// In the chain case each relative target resolves from its link's directory: disk.map gives
// links/one.map, then ../maps/two.map from links gives maps/two.map, then old/three.map from maps
// gives maps/old/three.map.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkedMaps,
    ::testing::Values(
        LinkedMap{"absolute", {{"disk.map", "ROOT/maps/disk.map"}}, "disk.map", "maps/disk.map", true},
        LinkedMap{"relative", {{"links/disk.map", "../maps/old/disk.map"}}, "links/disk.map",
                  "maps/old/disk.map", true},
        LinkedMap{"chain",
                  {{"disk.map", "links/one.map"}, {"links/one.map", "../maps/two.map"},
                   {"maps/two.map", "old/three.map"}},
                  "disk.map", "maps/old/three.map", true},
        LinkedMap{"danglingMakesItsFile", {{"disk.map", "maps/new.map"}}, "disk.map", "maps/new.map", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapFileWrite, aLinkThatLoopsOrNamesNoRegularFileIsNotWrittenThrough)
{
    VirtualDrive fixture;
    const std::string loop = fixture.PathFor("loop.map");
    // The link names itself.
    fs::create_symlink("loop.map", loop);
    const std::string toDirectory = fixture.PathFor("folder.map");
    fs::create_directory(fixture.PathFor("folder"));
    fs::create_symlink(fixture.PathFor("folder"), toDirectory);
    for (const std::string& path : {loop, toDirectory}) {
        std::string error;
        // Both writes must fail: the loop resolves to no file, and the other link resolves to a
        // directory.
        EXPECT_FALSE(WriteMapFile(path, RescueMap(kSectors), {"x", "x"}, error)) << path;
        // rfind at position 0 tests that the message begins with this text.
        EXPECT_EQ(error.rfind("cannot write the map " + path, 0), 0u) << error;
        EXPECT_TRUE(fs::is_symlink(path));
    }
    // The write leaves nothing behind in the directory the link names.
    EXPECT_TRUE(fs::is_empty(fixture.PathFor("folder")));
}
}  // namespace
