/*
 * Builds one revolution of MFM cells for a track and times those cells as flux. CellWriter appends
 * two cells per data bit, a clock then the bit, to a vector the caller owns. It keeps the last
 * data bit between calls, so the clock at each byte boundary comes out right. Field and
 * MfmTrackCells drive it in the track's order, FluxOfCells turns the result into intervals, and
 * StandardGap3 sizes gap 3 from the same byte counts MfmTrackCells writes.
 */
#include "flux/mfm_encoder.h"

#include "flux/crc16.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kGap4a = 80;
constexpr int kGap1 = 50;
constexpr int kGap2 = 22;
constexpr int kSyncZeros = 12;
constexpr int kSectorBytes = 512;
// Bytes a sector takes besides gap 3: its ID's syncs, field and gap 2,
// its data's syncs, field and CRC.
constexpr int kSectorOverhead = kSyncZeros + 4 + 6 + kGap2 + kSyncZeros + 4 + kSectorBytes + 2;
// Bytes before the first sector: gap 4a, the index mark's zeros, its three C2 and FC, then gap 1;
// 80 + 12 + 4 + 50 = 146.
constexpr int kTrackLead = kGap4a + kSyncZeros + 4 + kGap1;

class CellWriter {
public:
    explicit CellWriter(std::vector<std::uint8_t>& cells) : m_cells(cells) {}

    // A byte with its clock cells: a clock is 1 between two data bits 0.
    void Byte(std::uint8_t byte)
    {
        for (int bit = 7; bit >= 0; --bit) {
            const int data = (byte >> bit) & 1;
            // Cell pair k of the byte holds bit 7 - k, so `missing` 10 in Mark is the clock of the
            // sixth bit from the left. m_last crosses byte boundaries, so a 00 written after a
            // byte ending in 1 starts with clock 0.
            m_cells.push_back(static_cast<std::uint8_t>(data == 0 && m_last == 0));
            m_cells.push_back(static_cast<std::uint8_t>(data));
            m_last = data;
        }
    }

    void Bytes(std::uint8_t byte, int count)
    {
        for (int i = 0; i < count; ++i)
            Byte(byte);
    }

    // A mark byte whose clock cell `missing` (from the left, 0..15) is not
    // written: A1 without the clock between its bits 4 and 5, C2 between 3
    // and 4.
    void Mark(std::uint8_t byte, int missing)
    {
        const std::size_t at = m_cells.size();
        Byte(byte);
        m_cells[at + static_cast<std::size_t>(missing)] = 0;
    }

private:
    std::vector<std::uint8_t>& m_cells;
    int m_last = 0;
};

void Field(CellWriter& writer, std::uint8_t mark, std::span<const std::uint8_t> bytes,
           std::uint16_t crc)
{
    writer.Bytes(0x00, kSyncZeros);
    for (int i = 0; i < 3; ++i)
        writer.Mark(0xA1, 10);
    writer.Byte(mark);
    for (const std::uint8_t byte : bytes)
        writer.Byte(byte);
    writer.Byte(static_cast<std::uint8_t>(crc >> 8));
    writer.Byte(static_cast<std::uint8_t>(crc));
}

int TrackBytes(int dataRateKbitPerSecond, int rpm)
{
    // At 500 kbit/s and 300 rpm, 62500 bytes a second times 0.2 s gives 12500 bytes.
    return static_cast<int>(std::lround(dataRateKbitPerSecond * 1000.0 / 8.0 * 60.0 / rpm));
}
}  // namespace

int StandardGap3(int sectorsPerTrack, int dataRateKbitPerSecond, int rpm)
{
    constexpr int kUsualGaps[] = {84, 80, 54, 42, 32, 24, 16, 12, 8};
    constexpr int kGap4bAtLeast = 16;
    // At 500 kbit/s and 300 rpm, room is 12500 - 146 - 16 = 12338 and kSectorOverhead is 574.
    // Eighteen sectors take 18 * (574 + 84) = 11844, so the result is 84; 21 sectors need 574 +
    // gap <= 587, so the result is 12.
    const int room = TrackBytes(dataRateKbitPerSecond, rpm) - kTrackLead - kGap4bAtLeast;
    for (const int gap : kUsualGaps)
        if (sectorsPerTrack * (kSectorOverhead + gap) <= room)
            return gap;
    // 0 when even a gap of 8 does not fit.
    return 0;
}

std::uint16_t MfmDataCrc(std::span<const std::uint8_t> data)
{
    return Crc16(Crc16AfterMark(0xFB), data.data(), data.size());
}

std::vector<std::uint8_t> MfmTrackCells(const MfmTrackLayout& layout,
                                        std::span<const MfmTrackSector> sectors)
{
    const std::size_t trackCells = static_cast<std::size_t>(TrackBytes(layout.dataRateKbitPerSecond, layout.rpm)) * 16;
    std::vector<std::uint8_t> cells;
    cells.reserve(trackCells);
    CellWriter writer(cells);
    writer.Bytes(0x4E, kGap4a);
    writer.Bytes(0x00, kSyncZeros);
    for (int i = 0; i < 3; ++i)
        writer.Mark(0xC2, 8);
    writer.Byte(0xFC);
    writer.Bytes(0x4E, kGap1);
    for (const MfmTrackSector& sector : sectors) {
        const std::uint8_t id[4] = {static_cast<std::uint8_t>(sector.cylinder),
                                    static_cast<std::uint8_t>(sector.head),
                                    static_cast<std::uint8_t>(sector.sector), 2};
        Field(writer, 0xFE, id, Crc16(Crc16AfterMark(0xFE), id, sizeof id));
        writer.Bytes(0x4E, kGap2);
        Field(writer, 0xFB, sector.data, sector.dataCrc.value_or(MfmDataCrc(sector.data)));
        writer.Bytes(0x4E, layout.gap3);
    }
    // Only whole bytes of 4E are added, so up to 15 cells short of trackCells stay unwritten;
    // sectors that overrun the track are not cut, and the result is then longer than trackCells.
    while (cells.size() + 16 <= trackCells)
        writer.Byte(0x4E);
    return cells;
}

std::vector<std::uint32_t> FluxOfCells(std::span<const std::uint8_t> cells, int dataRateKbitPerSecond,
                                       const FluxTiming& timing)
{
    // A cell is half a bit: 500 kbit/s gives 1e6 / 1000 = 1000 ns, and speedUp 0.03 shortens that
    // to about 971 ns.
    const double cellNs = 1e6 / (2.0 * dataRateKbitPerSecond) / (1.0 + timing.speedUp);
    std::vector<std::uint32_t> flux;
    flux.reserve(cells.size() / 2);
    // xorshift32 stays at 0 forever once it is 0, so seed 0 becomes 1.
    std::uint32_t state = timing.seed != 0 ? timing.seed : 1;
    double previous = 0;
    double now = 0;
    for (const std::uint8_t cell : cells) {
        now += cellNs;
        if (cell == 0)
            continue;
        // xorshift32: a repeatable draw in [-1, 1].
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const double draw = static_cast<double>(state) / 2147483647.5 - 1.0;
        const double at = now + draw * timing.jitterNs;
        // Each transition is moved from its own nominal time `now`, and each interval runs from
        // the moved time before it, so jitter does not add up along the track. With 1000 ns cells
        // and no jitter, cells 0101 give 2000, 2000. No interval drops below 1 ns.
        flux.push_back(static_cast<std::uint32_t>(std::max(1.0, std::round(at - previous))));
        previous = at;
    }
    return flux;
}
