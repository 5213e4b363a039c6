// Flux images made from disk images for the tests, with the faults a worn
// disk and a real drive bring: a data field with bits that changed on some
// revolutions or on all, a sector missing, weak bits that differ from one
// revolution to the next, a drive turning fast, jitter.
#pragma once

#include "disk/disk_format.h"
#include "flux/mfm_encoder.h"

#include <cstdint>
#include <string>
#include <vector>

enum class FluxFaultKind {
    DataChanged,  // a byte of the data field differs from what its CRC was made of
    Missing,      // neither ID nor data field is recorded
    WeakBits,     // one bit of the data field flips, another one each revolution
};

struct FluxFault {
    FluxFaultKind kind = FluxFaultKind::DataChanged;
    int sector = 0;       // by number on the disk
    int revolution = -1;  // from 0; -1 every revolution
};

struct FluxDiskSpec {
    int revolutions = 1;
    FluxTiming timing;                // speed and jitter of every track
    int dataRateKbitPerSecond = 0;    // 0: the format's
    int rpm = 0;                      // 0: the format's
    std::vector<FluxFault> faults;
    int tracks = 0;                   // 0: every track; else only the first ones
};

// The byte of a sector's data field that DataChanged and WeakBits change.
inline constexpr int kFluxFaultByte = 100;

// Writes the flux image of `image` (a whole disk of `format`) to `path`.
bool WriteFluxDisk(const std::string& path, const DiskFormat& format,
                   const std::vector<std::uint8_t>& image, const FluxDiskSpec& spec, std::string& error);

// The sector as the flux image records it on a revolution where
// DataChanged hits it.
std::vector<std::uint8_t> ChangedSector(const std::vector<std::uint8_t>& image, int sector);
