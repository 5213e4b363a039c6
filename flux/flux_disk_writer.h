// Makes the flux image of a whole disk of the IBM PC format: each track
// laid out with the standard gaps of its format (flux/mfm_encoder.h), one
// revolution starting at the index, as a drive writing it would record it.
// The file is written whole under a name beside it and only then put in
// place, so a failure leaves what was there before.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct MfmDiskLayout {
    int cylinders = 80;
    int heads = 2;
    int sectorsPerTrack = 18;
    int dataRateKbitPerSecond = 500;
    int rpm = 300;
};

// `sectors` holds the disk, 512 bytes a sector, cylinder by cylinder, head
// by head.  False, with a reason naming the file, on failure.
bool MakeFluxImage(const std::string& path, const MfmDiskLayout& layout,
                   std::span<const std::uint8_t> sectors, std::string& error);
