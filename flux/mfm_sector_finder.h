// Finds the sectors of the IBM System/34 format (MFM) in the cells of one
// revolution: each ID field (three A1 syncs with a missing clock, mark FE,
// cylinder, head, sector, size code, CRC) whose CRC is good, and the data
// field (three A1 syncs, mark FB or F8 for deleted data, the sector's
// bytes, CRC) that follows it within the gap.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Sectors of 512 bytes (size code 2) are the only ones whose data is kept:
// every format Mirvel knows has them.  Others are found by their ID only.
inline constexpr int kMfmSectorBytes = 512;
inline constexpr int kMfmSizeCode = 2;

// At most this many ID fields of a revolution are kept (a track of any
// known format has 36); the others are not looked at, so a forged track
// made of sync marks costs a bounded amount of work.
inline constexpr std::size_t kMostIdsPerRevolution = 64;

struct MfmSectorId {
    int cylinder = 0;
    int head = 0;
    int sector = 0;
    int sizeCode = 0;
    bool operator==(const MfmSectorId&) const = default;
};

struct MfmSectorRead {
    MfmSectorId id;
    bool hasData = false;      // a data field followed the ID
    bool dataCrcGood = false;  // and its CRC is good
    bool deleted = false;      // its mark was F8
    std::array<std::uint8_t, kMfmSectorBytes> data{};  // when hasData and size code 2
    std::uint16_t dataCrc = 0;                         // the CRC the field carries
};

// The sectors of `cells` (one byte a cell, 0 or 1) in the order they pass
// the head.  At most kMostIdsPerRevolution.
void FindMfmSectors(std::span<const std::uint8_t> cells, std::vector<MfmSectorRead>& sectors);
