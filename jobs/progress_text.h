// The texts a disk job shows after every track.
#pragma once

#include <string>

// "Reading Floppy [%4d KB %3d%%]" or "Writing Floppy [...]" for the sectors
// done so far of a disk of totalSectors.
std::string ReadingStatusText(int sectorsDone, int totalSectors);
std::string WritingStatusText(int sectorsDone, int totalSectors);
// "Verifying Floppy [...]", while a disk just written is read back.
std::string VerifyingStatusText(int sectorsDone, int totalSectors);

// "Mirvel %3d%%".
std::string ProgressTitleText(int sectorsDone, int totalSectors);
