// Lets a test act right after the jobs hand a sector to the sector layer's
// WriteSector, in the middle of a track if it likes: the test program is
// linked with --wrap for WriteSector (see tests/CMakeLists.txt), so every
// call reaches the layer unchanged and then this observer.
#pragma once

#include <functional>

// Called with the sector number after each WriteSector call; an empty
// function stops observing.
void ObserveSectorHandOver(std::function<void(int sectorNumber)> observer);
