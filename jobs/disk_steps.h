// The per-sector and per-track steps that the read and write jobs share.
#pragma once

#include "jobs/job_context.h"

#include <cstdint>
#include <string>

// Reads or writes sector number n (0 to 2879) through the sector layer.
// Returns false on failure, with the error left for ShowLastError.  On the
// Windows 9x backend the drive is reset after the last sector of every
// track that moved.
bool ReadDiskSector(std::uint8_t* buffer, int n);
bool WriteDiskSector(const std::uint8_t* buffer, int n);

// "sector N (cylinder C, head H, sector S)", as messages name a sector.
std::string SectorText(int n);

// Shows the progress after a track: the status text, the progress position
// and the title's percentage, in that order.
void ReportTrackDone(CJobContext& context, const std::string& status, int sectorsDone);
