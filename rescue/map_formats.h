// A map read without knowing its disk first: the map's size tells which
// known format of disk it describes.
#pragma once

#include "disk/disk_format.h"
#include "rescue/map_file.h"
#include "rescue/rescue_map.h"

#include <string>

// Reads the mapfile at path as a map of whichever known format its size
// is.  On Read, `map` and `format` hold the map and its disk's format.  A
// map of no known size is WrongSize, the reason naming the known formats.
MapReadResult ReadMapOfAnyFormat(const std::string& path, RescueMap& map, const DiskFormat*& format,
                                 std::string& error);

// True when the map leaves sectors to read: a sector never tried, or in a
// track whose read failed and not yet tried on its own.  A map whose only
// sectors not rescued are bad ones is that of a rescue that ran to its end.
bool MapLeavesWork(const RescueMap& map);
