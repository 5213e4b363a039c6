/*
 * Reads the map kept beside an image and, when that map still marks sectors to read, reports how
 * far the read got and words this for the user.
 */
#include "jobs/unfinished_image.h"

#include "jobs/rescue_job.h"
#include "rescue/map_formats.h"

std::optional<UnfinishedImage> FindUnfinishedImage(const std::string& imagePath)
{
    const std::string mapPath = RescueMapPathOf(imagePath);
    RescueMap map(0);
    const DiskFormat* format = nullptr;
    std::string ignored;
    // Any outcome but Read, a missing map included, gives nothing. So does a map with nothing left
    // to read.
    if (ReadMapOfAnyFormat(mapPath, map, format, ignored) != MapReadResult::Read || !MapLeavesWork(map))
        return std::nullopt;
    return UnfinishedImage{mapPath, format, map.Count(SectorState::Finished), map.Sectors()};
}

std::string UnfinishedImageText(const std::string& imagePath, const UnfinishedImage& unfinished)
{
    return imagePath + " is an unfinished read: " + std::to_string(unfinished.rescued) + " of " +
           std::to_string(unfinished.total) + " sectors; continue it with read --rescue (Rescue in "
           "the dialog). Its map is " + unfinished.mapPath + ".";
}
