/*
 * Checks the CRC-16 routine against its standard check value, and that a field followed by its own
 * CRC checks to zero only from the same starting mark.
 */
#include "flux/crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(Crc16, isTheCcittCrcStartedAtAllOnes)
{
    // The check value of CRC-16/IBM-3740 (CCITT, start 0xFFFF).
    const std::string check = "123456789";
    EXPECT_EQ(Crc16(kCrc16Start, reinterpret_cast<const std::uint8_t*>(check.data()), check.size()),
              0x29B1);
}

TEST(Crc16, ofAFieldAndItsOwnCrcIsZero)
{
    const std::uint8_t id[4] = {2, 1, 7, 2};
    const std::uint16_t crc = Crc16(Crc16AfterMark(0xFE), id, sizeof id);
    // The CRC goes on high byte first, so running it over the field and its CRC leaves zero.
    const std::uint8_t both[6] = {2, 1, 7, 2, static_cast<std::uint8_t>(crc >> 8),
                                  static_cast<std::uint8_t>(crc)};
    EXPECT_EQ(Crc16(Crc16AfterMark(0xFE), both, sizeof both), 0);
    EXPECT_NE(Crc16(Crc16AfterMark(0xFB), both, sizeof both), 0);
}
}  // namespace
