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

struct MapFileHeader {
    std::string commandLine;  // as the user typed it
    std::string startTime;    // "2026-12-17 09:00:00", when the run began
};

// The local time as a map's header gives it.
std::string MapTimeNow();

// The text of the map file.
std::string MapFileText(const RescueMap& map, const MapFileHeader& header);

// The new file beside the map at path that WriteMapFile writes before it
// renames it over the map.
std::string MapWorkingPath(const std::string& path);

// Replaces the file at path by the map in one step: the text goes to a new
// file beside it (MapWorkingPath), which is pushed to the medium and renamed over the old
// one, so the path always holds a whole map, the old or the new.  Returns
// false, with a reason naming the file, when that fails; the old map then
// stays.
bool WriteMapFile(const std::string& path, const RescueMap& map, const MapFileHeader& header,
                  std::string& error);

enum class MapReadResult {
    Read,        // `map` holds the file's states and status line
    Missing,     // no file at path
    Unreadable,  // the file cannot be read (error says why)
    Malformed,   // not a mapfile (error names the line)
    WrongSize,   // a mapfile of another disk size (error gives both sizes)
};

// Reads the mapfile at path into `map`, whose size is the disk's.  Where a
// block boundary falls inside a sector (a map written with another block
// size), the sector takes the state that leaves the most to do.  A gap
// between blocks is not tried.  On any result but Read, `map` is unchanged.
MapReadResult ReadMapFile(const std::string& path, RescueMap& map, std::string& error);
