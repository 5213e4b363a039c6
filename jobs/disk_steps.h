// The per-sector and per-track steps that the read and write jobs share.
#pragma once

#include "disk/disk_format.h"
#include "disk/drive.h"
#include "jobs/job_context.h"

#include <string>

// "sector N (cylinder C, head H, sector S)", as messages name a sector.
std::string SectorText(const DiskGeometry& geometry, int n);

// Shows the progress after a track: the status text, the progress position
// and the title's percentage of the disk's totalSectors, in that order.
void ReportTrackDone(CJobContext& context, const std::string& status, int sectorsDone,
                     int totalSectors);

// "720 KB, 3.5-inch double density (1440 sectors)." and, on a line of its
// own, what the boot sector said against the drive: how a job's closing
// message names the disk.
std::string DiskInDriveText(const DiskInDrive& disk);
