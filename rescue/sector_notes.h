// What a drive said of particular sectors beyond the outcome of their reads
// (SectorFinding, disk/sector_backend.h), by sector number, for the report:
// why a bad sector failed, and what is odd about one that was read.
#pragma once

#include <map>
#include <string>

struct SectorNote {
    std::string text;
    bool bytesKept = false;  // a bad sector whose best bytes are in the image
};

using SectorNotes = std::map<int, SectorNote>;
