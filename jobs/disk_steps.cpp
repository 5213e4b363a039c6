#include "jobs/disk_steps.h"

#include "disk/geometry.h"
#include "jobs/progress_text.h"

namespace {
// The BIOS backend resets the drive after every transfer that worked.  The
// sector layer moves a track per transfer, so that is once per track: a
// reset inside a track would throw away the rest of the track read ahead.
bool ResetAfterSuccess(int result, const DiskGeometry& geometry, int n)
{
    if (result == 1)
        return false;
    const int perTrack = geometry.SectorsPerTrack();
    if (g_bWin9x != 0 && n % perTrack == perTrack - 1)
        ResetDrive();
    return true;
}
}  // namespace

bool ReadDiskSector(const DiskGeometry& geometry, std::uint8_t* buffer, int n)
{
    const CHSAddress a = geometry.ToCHS(n);
    return ResetAfterSuccess(ReadSector(buffer, static_cast<std::uint16_t>(a.cylinder),
                                        static_cast<std::uint16_t>(a.sector),
                                        static_cast<std::uint16_t>(a.head)),
                             geometry, n);
}

bool WriteDiskSector(const DiskGeometry& geometry, const std::uint8_t* buffer, int n)
{
    const CHSAddress a = geometry.ToCHS(n);
    return ResetAfterSuccess(WriteSector(buffer, static_cast<std::uint16_t>(a.cylinder),
                                         static_cast<std::uint16_t>(a.sector),
                                         static_cast<std::uint16_t>(a.head)),
                             geometry, n);
}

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
    if (!disk.bootSectorNote.empty())
        text += "\n" + disk.bootSectorNote;
    return text;
}
