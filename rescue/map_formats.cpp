#include "rescue/map_formats.h"

MapReadResult ReadMapOfAnyFormat(const std::string& path, RescueMap& map, const DiskFormat*& format,
                                 std::string& error)
{
    for (const DiskFormat& known : KnownFormats()) {
        RescueMap candidate(known.geometry.TotalSectors());
        const MapReadResult result = ReadMapFile(path, candidate, error);
        if (result == MapReadResult::WrongSize)
            continue;
        if (result == MapReadResult::Read) {
            map = std::move(candidate);
            format = &known;
        }
        return result;
    }
    error = "the map " + path + " describes a disk of no format Mirvel knows (" + KnownFormatNames() +
            ")";
    return MapReadResult::WrongSize;
}

bool MapLeavesWork(const RescueMap& map)
{
    return map.Count(SectorState::NonTried) + map.Count(SectorState::NonTrimmed) +
               map.Count(SectorState::NonScraped) > 0;
}
