/*
 * Computes the CRC-16 from a 256-entry table built at compile time, one lookup per byte; Crc16
 * takes the running value, so a field can be run in pieces, and Crc16AfterMark starts it over the
 * sync bytes and mark.
 */
#include "flux/crc16.h"

#include <array>

namespace {
constexpr std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();
}  // namespace

std::uint16_t Crc16(std::uint16_t crc, const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

std::uint16_t Crc16AfterMark(std::uint8_t mark)
{
    const std::uint8_t prefix[4] = {0xA1, 0xA1, 0xA1, mark};
    return Crc16(kCrc16Start, prefix, sizeof prefix);
}
