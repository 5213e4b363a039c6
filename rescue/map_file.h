// The rescue map on disk, in GNU ddrescue's mapfile format:
//
//   # Mapfile. Created by Mirvel version 1.0.0
//   # Command line: mirvel-cli read --rescue disk.img
//   # Start time:   2026-12-17 09:00:00
//   # Current time: 2026-12-17 09:01:00
//   # current_pos  current_status  current_pass
//   0x00000000     ?               1
//   #      pos        size  status
//   0x00000000  0x00004800  +
//   0x00004800  0x00163800  ?
//
// Positions and sizes are bytes of the raw disk; the block lines cover the
// whole disk in order, one line per run of sectors in the same state.
#pragma once

#include "rescue/rescue_map.h"

#include <string>
#include <vector>

struct MapFileHeader {
    std::string commandLine;  // as the user typed it
    std::string startTime;    // "2026-12-17 09:00:00", when the run began
};

// The local time as a map's header gives it.
std::string MapTimeNow();

// The text of the map file.
std::string MapFileText(const RescueMap& map, const MapFileHeader& header);

// The new file beside the map at path (beside the file it names, when path
// is a symbolic link) that WriteMapFile writes before it renames it over
// the map.
std::string MapWorkingPath(const std::string& path);

// Replaces the file at path by the map in one step: the text goes to a new
// file beside it (MapWorkingPath), which is pushed to the medium and
// renamed over the old one, so the path always holds a whole map, the old
// or the new.  A path that is a symbolic link (or a chain of them) stays
// one: the file it finally names is the one replaced, or made when it
// does not exist yet, as GNU ddrescue writes through a link.  Returns
// false, with a reason naming the file, when that fails; the old map then
// stays.
bool WriteMapFile(const std::string& path, const RescueMap& map, const MapFileHeader& header,
                  std::string& error);

// The bounds of a map Mirvel reads.  No map of a floppy comes near them:
// one of a 2.88 MB disk whose every sector differs from the next has 5,760
// blocks in about 160 KB.  A file beyond them is refused, read no further.
inline constexpr long long kLargestMapFileBytes = 4LL * 1024 * 1024;
inline constexpr int kMostMapBlocks = 65536;
// Characters of a status or block line; a comment line may be longer.
inline constexpr int kLongestMapLine = 1024;

enum class MapReadResult {
    Read,        // `map` holds the file's states and status line
    Missing,     // no file at path
    Unreadable,  // the file cannot be read (error says why)
    Unsuitable,  // not a regular file, or larger than any map (error says which)
    Malformed,   // not a mapfile (error names the line)
    WrongSize,   // a mapfile of another disk size (error gives both sizes)
};

// A block of a map: `size` bytes from `pos`, all in one state.
struct MapBlock {
    long long pos;
    long long size;
    SectorState state;
};

// A mapfile as read and checked, before it is laid over a disk.
//
// Invariant: the blocks start at byte 0 and each starts where the one
// before ends (a gap the file left between two blocks is a block not
// tried); none is empty, and the last ends at Extent(), within the largest
// disk Mirvel knows, so no sum of positions and sizes can overflow.
struct MapContent {
    long long position = 0;  // the status line's byte; may lie past the blocks
    char phase = '?';        // the status line's status character, as written
    int pass = 1;
    std::vector<MapBlock> blocks;

    // The size of the disk the map describes: where its last block ends.
    long long Extent() const { return blocks.empty() ? 0 : blocks.back().pos + blocks.back().size; }
};

// Reads and checks the mapfile at path, for no disk in particular.  Only a
// regular file (links followed) of at most kLargestMapFileBytes is read; a
// number is checked against the largest disk before it is added to any
// other, and a block that ends past that disk gives WrongSize.  The error
// names the file and the line, never the line's bytes.
MapReadResult ReadMapContent(const std::string& path, MapContent& content, std::string& error);

// Lays a map's content over `map`, whose size is the disk's.  Where a block
// boundary falls inside a sector (a map written with another block size),
// the sector takes the state that leaves the most to do.  A status line
// position outside the disk is taken as sector 0.  Gives WrongSize, `map`
// unchanged, when the content is of another disk size; path names the map
// in the error.
MapReadResult LayMapContent(const MapContent& content, const std::string& path, RescueMap& map,
                            std::string& error);

// ReadMapContent, then LayMapContent.  On any result but Read, `map` is
// unchanged.
MapReadResult ReadMapFile(const std::string& path, RescueMap& map, std::string& error);
