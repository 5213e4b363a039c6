#include "flux/mfm_sector_finder.h"

#include "flux/crc16.h"

#include <algorithm>

namespace {
// Three A1 bytes with the clock bit between their bits 4 and 5 missing,
// as the cells record them: the pattern no data can make.
constexpr std::uint64_t kSyncCells = 0x448944894489ULL;
constexpr std::uint64_t kSyncMask = 0xFFFFFFFFFFFFULL;
constexpr int kCellsPerByte = 16;
constexpr std::uint8_t kIdMark = 0xFE;
constexpr std::uint8_t kDataMark = 0xFB;
constexpr std::uint8_t kDeletedDataMark = 0xF8;
// The data field's syncs begin within this many bytes of its ID's end
// (gap 2 is 22 bytes and 12 bytes of zeros in the standard layout).
constexpr std::size_t kDataWithinBytes = 64;

// The byte whose cells start at `at`: its bits are every second cell, after
// each clock cell.  The caller makes sure the cells are there.
std::uint8_t ByteAt(std::span<const std::uint8_t> cells, std::size_t at)
{
    std::uint8_t byte = 0;
    for (std::size_t bit = 0; bit < 8; ++bit)
        byte = static_cast<std::uint8_t>((byte << 1) | (cells[at + 2 * bit + 1] & 1));
    return byte;
}

bool BytesFit(std::span<const std::uint8_t> cells, std::size_t at, std::size_t bytes)
{
    return at <= cells.size() && (cells.size() - at) / kCellsPerByte >= bytes;
}

void ReadBytes(std::span<const std::uint8_t> cells, std::size_t at, std::uint8_t* out, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = ByteAt(cells, at + i * kCellsPerByte);
}

// Where the next three syncs end (the first cell after them), from `from`
// up to `until`; cells.size() when none.
std::size_t NextSync(std::span<const std::uint8_t> cells, std::size_t from, std::size_t until)
{
    std::uint64_t window = 0;
    const std::size_t end = std::min(until, cells.size());
    for (std::size_t i = from; i < end; ++i) {
        window = (window << 1) | (cells[i] & 1);
        if ((window & kSyncMask) == kSyncCells && i + 1 >= from + 48)
            return i + 1;
    }
    return cells.size();
}

// Reads the data field after the ID that ends at `idEnd`, if one begins in
// the gap; fills in `sector` and returns where it ends (idEnd when none).
std::size_t ReadDataField(std::span<const std::uint8_t> cells, std::size_t idEnd, MfmSectorRead& sector)
{
    const std::size_t limit = idEnd + (kDataWithinBytes + 4) * kCellsPerByte;
    const std::size_t syncEnd = NextSync(cells, idEnd, limit);
    if (syncEnd >= cells.size() || !BytesFit(cells, syncEnd, 1))
        return idEnd;
    const std::uint8_t mark = ByteAt(cells, syncEnd);
    if (mark != kDataMark && mark != kDeletedDataMark)
        return idEnd;
    const std::size_t bytesAt = syncEnd + kCellsPerByte;
    if (!BytesFit(cells, bytesAt, kMfmSectorBytes + 2))
        return idEnd;
    ReadBytes(cells, bytesAt, sector.data.data(), kMfmSectorBytes);
    std::uint8_t crc[2];
    ReadBytes(cells, bytesAt + kMfmSectorBytes * kCellsPerByte, crc, 2);
    sector.hasData = true;
    sector.deleted = mark == kDeletedDataMark;
    sector.dataCrc = static_cast<std::uint16_t>(crc[0] << 8 | crc[1]);
    std::uint16_t check = Crc16(Crc16AfterMark(mark), sector.data.data(), kMfmSectorBytes);
    sector.dataCrcGood = Crc16(check, crc, 2) == 0;
    return bytesAt + (kMfmSectorBytes + 2) * kCellsPerByte;
}
}  // namespace

void FindMfmSectors(std::span<const std::uint8_t> cells, std::vector<MfmSectorRead>& sectors)
{
    sectors.clear();
    std::size_t at = 0;
    while (sectors.size() < kMostIdsPerRevolution) {
        const std::size_t syncEnd = NextSync(cells, at, cells.size());
        if (syncEnd >= cells.size() || !BytesFit(cells, syncEnd, 7))
            return;
        at = syncEnd;
        std::uint8_t field[7];
        ReadBytes(cells, syncEnd, field, 7);
        if (field[0] != kIdMark || Crc16(Crc16AfterMark(kIdMark), field + 1, 6) != 0)
            continue;
        MfmSectorRead sector;
        sector.id = MfmSectorId{field[1], field[2], field[3], field[4]};
        const std::size_t idEnd = syncEnd + 7 * kCellsPerByte;
        at = sector.id.sizeCode == kMfmSizeCode ? ReadDataField(cells, idEnd, sector) : idEnd;
        sectors.push_back(sector);
    }
}
