/*
 * Reads a mapfile without knowing its disk: the content's extent picks a known disk format, and
 * the content is laid onto a fresh map sized to that format's sector count. MapLeavesWork sums the
 * three states still waiting for a read.
 */
#include "rescue/map_formats.h"

MapReadResult ReadMapOfAnyFormat(const std::string& path, RescueMap& map, const DiskFormat*& format,
                                 std::string& error)
{
    MapContent content;
    const MapReadResult result = ReadMapContent(path, content, error);
    if (result != MapReadResult::Read)
        return result;
    const DiskFormat* known = FormatOfSize(content.Extent());
    if (known == nullptr) {
        error = "the map " + path + " describes a disk of no format Mirvel knows (" + KnownFormatNames() +
                ")";
        return MapReadResult::WrongSize;
    }
    RescueMap candidate(known->geometry.TotalSectors());
    const MapReadResult laid = LayMapContent(content, path, candidate, error);
    if (laid != MapReadResult::Read)
        return laid;
    // Assigned only after both steps succeed, so any failure leaves the caller's map and format as
    // they were.
    map = std::move(candidate);
    format = known;
    return MapReadResult::Read;
}

bool MapLeavesWork(const RescueMap& map)
{
    return map.Count(SectorState::NonTried) + map.Count(SectorState::NonTrimmed) +
               map.Count(SectorState::NonScraped) > 0;
}
