// Lets a test act right after the jobs hand a sector to their drive's
// WriteSector, in the middle of a track if it likes: the test program is
// linked with --wrap for Drive::WriteSector (see tests/CMakeLists.txt), so
// every call reaches the drive unchanged and then this observer.
#pragma once

#include <functional>

// Called with the sector number after each Drive::WriteSector call; an empty
// function stops observing.
void ObserveSectorHandOver(std::function<void(int sectorNumber)> observer);
