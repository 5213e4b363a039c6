// The texts a disk job shows after every track.
#pragma once

#include <string>

// "Reading Floppy [%4d KB %3d%%]" or "Writing Floppy [...]" for the sectors
// done so far.
std::string ReadingStatusText(int sectorsDone);
std::string WritingStatusText(int sectorsDone);
// "Verifying Floppy [...]", while a disk just written is read back.
std::string VerifyingStatusText(int sectorsDone);

// "Mirvel %3d%%".
std::string ProgressTitleText(int sectorsDone);
