// Makes the MFM recording of an IBM System/34 format track from its
// sectors, and the flux of it: the writer of flux images, and the tests'
// maker of disks with faults.
//
// A track starts at the index: gap 4a (80 bytes 4E), 12 zeros, the index
// mark (C2 C2 C2 with a missing clock, FC), gap 1 (50 bytes 4E); then each
// sector: 12 zeros, A1 A1 A1 FE, its ID and CRC, gap 2 (22 bytes 4E), 12
// zeros, A1 A1 A1 FB, its bytes and CRC, gap 3; and 4E up to the track's
// length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct MfmTrackSector {
    int cylinder = 0;
    int head = 0;
    int sector = 1;
    std::span<const std::uint8_t> data;  // 512 bytes
    // The data field's CRC as recorded; by default the right one.  A test
    // gives another to record a CRC error, or the CRC of other bytes than
    // `data` to record bits that changed.
    std::optional<std::uint16_t> dataCrc;
};

struct MfmTrackLayout {
    int dataRateKbitPerSecond = 500;
    int rpm = 300;
    int gap3 = 84;  // bytes of 4E after each sector
};

// Gap 3 of the standard layout of a track of `sectorsPerTrack` sectors of
// 512 bytes at the given data rate and speed: the largest of the usual
// values that leaves room for gap 4b.
int StandardGap3(int sectorsPerTrack, int dataRateKbitPerSecond, int rpm);

// The data CRC that a field of `data` (512 bytes) carries.
std::uint16_t MfmDataCrc(std::span<const std::uint8_t> data);

// The cells (one byte each, 0 or 1) of one revolution of the track: as many
// as the data rate and speed give, the sectors in the order given.
std::vector<std::uint8_t> MfmTrackCells(const MfmTrackLayout& layout,
                                        std::span<const MfmTrackSector> sectors);

// How the flux of a recording is taken: a drive faster than nominal by
// `speedUp` (0.03 for 3 %) and transitions off by up to `jitterNs` either
// way, drawn from `seed`.
struct FluxTiming {
    double speedUp = 0;
    double jitterNs = 0;
    std::uint32_t seed = 1;
};

// The intervals between the transitions of `cells`, in nanoseconds, at
// the cell of the layout's data rate.
std::vector<std::uint32_t> FluxOfCells(std::span<const std::uint8_t> cells, int dataRateKbitPerSecond,
                                       const FluxTiming& timing);
