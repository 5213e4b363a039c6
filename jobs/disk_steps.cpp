/*
 * Builds the texts and the progress update that the read and write jobs share: a sector named with
 * its cylinder, head and sector address, the report after each track, and the line that names the
 * disk.
 */
#include "jobs/disk_steps.h"

#include "jobs/progress_text.h"

std::string SectorText(const DiskGeometry& geometry, int n)
{
    const CHSAddress a = geometry.ToCHS(n);
    return "sector " + std::to_string(n) + " (cylinder " + std::to_string(a.cylinder) + ", head " +
           std::to_string(a.head) + ", sector " + std::to_string(a.sector) + ")";
}

void ReportTrackDone(CJobContext& context, const std::string& status, int sectorsDone,
                     int totalSectors)
{
    context.SetStatus(status);
    context.SetProgressPos(sectorsDone);
    context.SetTitle(ProgressTitleText(sectorsDone, totalSectors));
}

std::string DiskInDriveText(const DiskInDrive& disk)
{
    std::string text = "The disk: " + std::string(disk.format->description) + " (" +
                       std::to_string(disk.format->geometry.TotalSectors()) + " sectors).";
    // The boot sector's note gets its own line only when it holds something, so an unremarkable
    // disk keeps a one-line text.
    if (!disk.bootSectorNote.empty())
        text += "\n" + disk.bootSectorNote;
    return text;
}
