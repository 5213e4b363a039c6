#include "jobs/disk_steps.h"

#include "disk/geometry.h"
#include "disk/sector_layer.h"
#include "jobs/progress_text.h"

namespace {
bool ResetAfterSuccess(int result)
{
    if (result == 1)
        return false;
    if (g_bWin9x != 0)
        ResetDrive();
    return true;
}
}  // namespace

bool ReadDiskSector(std::uint8_t* buffer, int n)
{
    const CHSAddress a = SectorToCHS(n);
    return ResetAfterSuccess(ReadSector(buffer, static_cast<std::uint16_t>(a.cylinder),
                                        static_cast<std::uint16_t>(a.sector),
                                        static_cast<std::uint16_t>(a.head)));
}

bool WriteDiskSector(const std::uint8_t* buffer, int n)
{
    const CHSAddress a = SectorToCHS(n);
    return ResetAfterSuccess(WriteSector(buffer, static_cast<std::uint16_t>(a.cylinder),
                                         static_cast<std::uint16_t>(a.sector),
                                         static_cast<std::uint16_t>(a.head)));
}

void ReportTrackDone(CJobContext& context, const std::string& status, int sectorsDone)
{
    context.SetStatus(status);
    context.SetProgressPos(sectorsDone);
    context.SetTitle(ProgressTitleText(sectorsDone));
}
