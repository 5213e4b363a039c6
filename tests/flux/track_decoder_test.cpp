/*
 * Tests TrackDecoder, which gathers the sector reads of a track's revolutions and settles each
 * sector to an outcome, its bytes and a note. Read and Bytes build reads of cylinder 4 with a
 * chosen CRC state. Each case feeds one revolution per read to AddRevolution, then checks what
 * Settle returns for both sectors of a two-sector track.
 */
#include "flux/mfm_encoder.h"
#include "flux/track_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Builds a read of sector `sector` holding `bytes`; its recorded CRC is the CRC of those bytes,
// changed in two bits when `good` is false so that it no longer matches them.
MfmSectorRead Read(int sector, std::vector<std::uint8_t> bytes, bool good)
{
    MfmSectorRead read;
    read.id = MfmSectorId{4, 1, sector, 2};
    read.hasData = true;
    std::copy(bytes.begin(), bytes.end(), read.data.begin());
    read.dataCrc = MfmDataCrc(bytes);
    read.dataCrcGood = good;
    if (!good)
        read.dataCrc ^= 0x0101;
    return read;
}

// 512 bytes of `value`; a flipAt of 0 or more flips the low bit of that one byte, so Bytes(0x22,
// 5) differs from Bytes(0x22) only at byte 5.
std::vector<std::uint8_t> Bytes(std::uint8_t value, int flipAt = -1)
{
    std::vector<std::uint8_t> bytes(512, value);
    if (flipAt >= 0)
        bytes[static_cast<std::size_t>(flipAt)] ^= 0x01;
    return bytes;
}

// The revolutions of one sector: what each gave, and how the track settles it.
struct SettleCase {
    const char* name;
    std::vector<MfmSectorRead> reads;  // one a revolution, sector 1
    FluxSectorOutcome outcome;
    std::vector<std::uint8_t> data;
    const char* note;
};

std::vector<SettleCase> Cases()
{
    // Bytes of 0x11 whose CRC is recorded right, then changed on some
    // revolutions; the voted CRC is the recorded one.
    MfmSectorRead weak1 = Read(1, Bytes(0x11, 3), false);
    MfmSectorRead weak2 = Read(1, Bytes(0x11, 9), false);
    MfmSectorRead weak3 = Read(1, Bytes(0x11, 40), false);
    // Each weak read differs from 0x11 at a different byte (3, 9, 40), so a byte-by-byte majority
    // of the three gives Bytes(0x11), whose CRC matches the recorded one.
    for (MfmSectorRead* weak : {&weak1, &weak2, &weak3})
        weak->dataCrc = MfmDataCrc(Bytes(0x11));
    return {
        {"good on one revolution of three", {Read(1, Bytes(0x22, 5), false), Read(1, Bytes(0x22), true), Read(1, Bytes(0x22, 7), false)},
         FluxSectorOutcome::Good, Bytes(0x22), ""},
        {"bad on every revolution", {Read(1, Bytes(0x33, 5), false), Read(1, Bytes(0x33, 5), false)},
         FluxSectorOutcome::CrcError, Bytes(0x33, 5), "CRC error: bytes kept from 2 revolutions"},
        {"weak bits recovered by the vote", {weak1, weak2, weak3}, FluxSectorOutcome::Good, Bytes(0x11),
         "CRC error on every revolution, recovered by a vote over 3 revolutions"},
        {"good revolutions disagree", {Read(1, Bytes(0x44), true), Read(1, Bytes(0x55), true)},
         FluxSectorOutcome::Good, Bytes(0x44),
         "revolutions with good CRCs disagree: the first good one's bytes are kept (2 good of 2 revolutions)"},
        {"never found", {}, FluxSectorOutcome::NotFound, std::vector<std::uint8_t>(512, 0), "not found"},
    };
}

TEST(TrackDecoder, settlesEachSectorFromItsRevolutions)
{
    for (const SettleCase& c : Cases()) {
        // Settle returns two sectors, and only sector 1 is ever read here, so sector 2 must always
        // settle as NotFound.
        TrackDecoder decoder(4, 1, 2);
        for (const MfmSectorRead& read : c.reads)
            decoder.AddRevolution({read});
        const std::vector<FluxSector> settled = decoder.Settle();
        ASSERT_EQ(settled.size(), 2u) << c.name;
        EXPECT_EQ(settled[0].outcome, c.outcome) << c.name;
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), settled[0].data.begin())) << c.name;
        EXPECT_EQ(settled[0].Note(true), c.note) << c.name;
        EXPECT_EQ(settled[1].outcome, FluxSectorOutcome::NotFound) << c.name;
    }
}

TEST(TrackDecoder, takesOnlyTheSectorsOfItsTrackOnceARevolution)
{
    TrackDecoder decoder(4, 1, 2);
    MfmSectorRead otherCylinder = Read(1, Bytes(0x66), true);
    otherCylinder.id.cylinder = 5;
    MfmSectorRead outOfRange = Read(3, Bytes(0x66), true);
    // One revolution with a read of cylinder 5, a sector number past the track's two, and sector 2
    // twice: only the first read of sector 2 counts, so it settles from 1 revolution with 0x77.
    decoder.AddRevolution({otherCylinder, outOfRange, Read(2, Bytes(0x77), true), Read(2, Bytes(0x78), true)});
    const std::vector<FluxSector> settled = decoder.Settle();
    EXPECT_EQ(settled[0].outcome, FluxSectorOutcome::NotFound);
    EXPECT_EQ(settled[1].outcome, FluxSectorOutcome::Good);
    EXPECT_EQ(settled[1].revolutions, 1);
    EXPECT_EQ(settled[1].data[0], 0x77);
}

TEST(TrackDecoder, saysWhenBytesOfACrcErrorAreNotKept)
{
    TrackDecoder decoder(4, 1, 1);
    decoder.AddRevolution({Read(1, Bytes(0x33), false)});
    EXPECT_EQ(decoder.Settle()[0].Note(false), "CRC error on every revolution (1 revolution)");
}
}  // namespace
