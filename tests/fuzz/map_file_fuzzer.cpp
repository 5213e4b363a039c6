// Any bytes as a map handed to mirvel-cli (files --map, read --rescue
// --map) or found beside an image: the map reader at the size of every
// disk Mirvel knows.  Reading is bounded by the reader itself; the run's
// time and memory limits (run_fuzzer.sh) end any input that escapes them.
// Besides the sanitizers' findings, the properties below end the run.

#include "disk/disk_format.h"
#include "rescue/map_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <string>

namespace {
bool IsKnownState(SectorState state)
{
    switch (state) {
    case SectorState::NonTried:
    case SectorState::NonTrimmed:
    case SectorState::NonScraped:
    case SectorState::Bad:
    case SectorState::Finished:
        return true;
    }
    return false;
}

// A message goes to a terminal: text only, whatever the map held.
bool IsText(const std::string& message)
{
    for (char c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The invariant of MapContent: blocks from byte 0, each where the one
// before ends, none empty, within the largest disk and the bound on blocks.
void CheckContent(const MapContent& content)
{
    if (content.blocks.size() > static_cast<std::size_t>(kMostMapBlocks))
        PropertyFailed("a map read holds more blocks than the bound");
    long long end = 0;
    for (const MapBlock& block : content.blocks) {
        if (block.pos != end || block.size <= 0 || !IsKnownState(block.state))
            PropertyFailed("the blocks read do not follow one another from byte 0");
        if (block.size > LargestFormat().geometry.TotalBytes() - block.pos)
            PropertyFailed("a block read ends past the largest disk");
        end = block.pos + block.size;
    }
}

// A map read holds one known state per sector of its disk, and its
// position is one of its sectors.
void CheckMap(const RescueMap& map, int sectors)
{
    if (map.Sectors() != sectors)
        PropertyFailed("the map read has another number of sectors than its disk");
    for (int n = 0; n < sectors; ++n)
        if (!IsKnownState(map.State(n)))
            PropertyFailed("a sector read has no known state");
    if (map.Position() < 0 || map.Position() >= sectors)
        PropertyFailed("the position read is no sector of the disk");
}

bool Untouched(const RescueMap& map)
{
    return map.Count(SectorState::NonTried) == map.Sectors() && map.Position() == 0 &&
           map.Pass() == 1 && map.Phase() == RescuePhase::Copying;
}

// What Mirvel writes of a map it read, it reads back the same.  (The text
// alone: pushing each one to the medium as WriteMapFile does would cost
// the run most of its inputs.)
void CheckWrittenBack(const RescueMap& map)
{
    const std::string text = MapFileText(map, {"mirvel-cli read --rescue disk.img", "2026-12-17 09:00:00"});
    const std::string path = WriteScratchFile("written.map", reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    RescueMap again(map.Sectors());
    std::string error;
    if (ReadMapFile(path, again, error) != MapReadResult::Read)
        PropertyFailed("the map written back is not read back");
    for (int n = 0; n < map.Sectors(); ++n)
        if (again.State(n) != map.State(n))
            PropertyFailed("a sector's state changed when its map was written back");
    if (again.Position() != map.Position() || again.Pass() != map.Pass() || again.Phase() != map.Phase())
        PropertyFailed("the status line changed when its map was written back");
    std::remove(path.c_str());
}

// Reading at one disk size agrees with the content read for no size: the
// same refusal, or Read exactly where the extent is that disk's.
MapReadResult ExpectedAtSize(MapReadResult contentResult, const MapContent& content, long long bytes)
{
    if (contentResult != MapReadResult::Read)
        return contentResult;
    return content.Extent() == bytes ? MapReadResult::Read : MapReadResult::WrongSize;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteScratchFile("map", data, size);
    MapContent content;
    std::string contentError;
    const MapReadResult contentResult = ReadMapContent(path, content, contentError);
    if (contentResult == MapReadResult::Missing || contentResult == MapReadResult::Unreadable)
        PropertyFailed("a regular file of the scratch directory was not read");
    if (contentResult == MapReadResult::Read)
        CheckContent(content);
    else if (contentError.empty() || !IsText(contentError))
        PropertyFailed("a refused map has no message, or one with control characters");
    for (const DiskFormat& format : KnownFormats()) {
        const int sectors = format.geometry.TotalSectors();
        RescueMap map(sectors);
        std::string error;
        const MapReadResult result = ReadMapFile(path, map, error);
        if (result != ExpectedAtSize(contentResult, content, format.geometry.TotalBytes()))
            PropertyFailed("reading at a disk size disagrees with the content read");
        if (result != MapReadResult::Read) {
            if (!Untouched(map))
                PropertyFailed("a refused map changed the map it was read into");
            if (error.empty() || !IsText(error))
                PropertyFailed("a refused map has no message, or one with control characters");
            continue;
        }
        CheckMap(map, sectors);
        CheckWrittenBack(map);
    }
    if (HasFilesBesides("map"))
        PropertyFailed("reading a map left a file behind");
    return 0;
}
