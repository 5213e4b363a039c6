// The CRC of the IBM System/34 format's ID and data fields: CRC-16-CCITT
// (polynomial 0x1021, MSB first), started at 0xFFFF and run over the three
// A1 sync bytes, the address mark and the field.  Run over a field and its
// own CRC (high byte first), it gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t kCrc16Start = 0xFFFF;

std::uint16_t Crc16(std::uint16_t crc, const std::uint8_t* data, std::size_t size);

// The CRC at the start of a field: the start value run over A1 A1 A1 and
// the address mark.
std::uint16_t Crc16AfterMark(std::uint8_t mark);
