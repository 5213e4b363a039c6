#include "jobs/disk_steps.h"

#include "disk/geometry.h"
#include "disk/sector_layer.h"
#include "jobs/progress_text.h"

namespace {
// The BIOS backend resets the drive after every transfer that worked.  The
// sector layer moves a track per transfer, so that is once per track: a
// reset inside a track would throw away the rest of the track read ahead.
bool ResetAfterSuccess(int result, int n)
{
    if (result == 1)
        return false;
    if (g_bWin9x != 0 && n % kSectorsPerTrack == kSectorsPerTrack - 1)
        ResetDrive();
    return true;
}
}  // namespace

bool ReadDiskSector(std::uint8_t* buffer, int n)
{
    const CHSAddress a = SectorToCHS(n);
    return ResetAfterSuccess(ReadSector(buffer, static_cast<std::uint16_t>(a.cylinder),
                                        static_cast<std::uint16_t>(a.sector),
                                        static_cast<std::uint16_t>(a.head)),
                             n);
}

bool WriteDiskSector(const std::uint8_t* buffer, int n)
{
    const CHSAddress a = SectorToCHS(n);
    return ResetAfterSuccess(WriteSector(buffer, static_cast<std::uint16_t>(a.cylinder),
                                         static_cast<std::uint16_t>(a.sector),
                                         static_cast<std::uint16_t>(a.head)),
                             n);
}

std::string SectorText(int n)
{
    const CHSAddress a = SectorToCHS(n);
    return "sector " + std::to_string(n) + " (cylinder " + std::to_string(a.cylinder) + ", head " +
           std::to_string(a.head) + ", sector " + std::to_string(a.sector) + ")";
}

void ReportTrackDone(CJobContext& context, const std::string& status, int sectorsDone)
{
    context.SetStatus(status);
    context.SetProgressPos(sectorsDone);
    context.SetTitle(ProgressTitleText(sectorsDone));
}
