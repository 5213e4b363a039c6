/*
 * Formats the status and title texts shown after each track from a count of sectors done.
 * Kilobytes and percentages are integer quotients, so they round down.
 */
#include "jobs/progress_text.h"

#include "disk/disk_format.h"

#include <cstdio>

namespace {
int KilobytesDone(int sectorsDone)
{
    // For example, 1440 sectors of 512 bytes give 737280 / 1024 = 720 KB.
    return sectorsDone * DiskGeometry::kBytesPerSector / 1024;
}

int PercentDone(int sectorsDone, int totalSectors)
{
    // A zero or negative total gives 0% instead of dividing by zero. 719 of 1440 sectors gives
    // 71900 / 1440 = 49%.
    return totalSectors > 0 ? sectorsDone * 100 / totalSectors : 0;
}

std::string FloppyStatusText(const char* verb, int sectorsDone, int totalSectors)
{
    char text[128];
    // The widths %4d and %3d pad the numbers, so the text keeps its length as the counts grow.
    std::snprintf(text, sizeof text, "%s Floppy [%4d KB %3d%%]", verb, KilobytesDone(sectorsDone),
                  PercentDone(sectorsDone, totalSectors));
    return text;
}
}  // namespace

std::string ReadingStatusText(int sectorsDone, int totalSectors)
{
    return FloppyStatusText("Reading", sectorsDone, totalSectors);
}

std::string WritingStatusText(int sectorsDone, int totalSectors)
{
    return FloppyStatusText("Writing", sectorsDone, totalSectors);
}

std::string VerifyingStatusText(int sectorsDone, int totalSectors)
{
    return FloppyStatusText("Verifying", sectorsDone, totalSectors);
}

std::string ProgressTitleText(int sectorsDone, int totalSectors)
{
    char text[128];
    std::snprintf(text, sizeof text, "Mirvel %3d%%", PercentDone(sectorsDone, totalSectors));
    return text;
}
