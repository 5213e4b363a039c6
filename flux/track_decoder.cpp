/*
 * Decodes an SCP track into one settled result per sector. DecodeFluxTrack reads each revolution
 * into the shared FluxWorkspace, separates its cells at a checked cell length, finds the MFM
 * sectors and hands them to a TrackDecoder. For each sector number 1..sectorsPerTrack, the decoder
 * keeps at most one read with data per revolution. Settle turns each list into a FluxSector: the
 * first copy with a good CRC, or else a bitwise vote over all copies that counts only when its CRC
 * checks. FluxTrackIds and MeasuredDataRate look at the first readable revolution only.
 */
#include "flux/track_decoder.h"

#include "flux/crc16.h"
#include "flux/data_separator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// A revolution's cells: its transitions, at most three cells each on
// average, and never more than this.
constexpr std::size_t kMostCellsPerRevolution = kMostFluxPerRevolution * 4;

// Bit by bit, the value most reads have; a tie goes to the first read.
std::array<std::uint8_t, kMfmSectorBytes + 2> Vote(const std::vector<const MfmSectorRead*>& reads)
{
    // Covers 514 bytes, the 512 data bytes and the field's CRC high then low, so the voted field
    // can be checked by its own CRC. Three reads with a bit of 1, 0, 1 give 1; two reads with 1, 0
    // tie and take the first read's 1.
    std::array<std::uint8_t, kMfmSectorBytes + 2> voted{};
    const auto byteOf = [](const MfmSectorRead& read, std::size_t i) {
        return i < kMfmSectorBytes ? read.data[i]
                                   : static_cast<std::uint8_t>(i == kMfmSectorBytes ? read.dataCrc >> 8
                                                                                    : read.dataCrc);
    };
    for (std::size_t i = 0; i < voted.size(); ++i) {
        std::uint8_t byte = 0;
        for (int bit = 7; bit >= 0; --bit) {
            int ones = 0;
            for (const MfmSectorRead* read : reads)
                ones += (byteOf(*read, i) >> bit) & 1;
            const int zeros = static_cast<int>(reads.size()) - ones;
            const int value = ones != zeros ? (ones > zeros) : (byteOf(*reads.front(), i) >> bit) & 1;
            byte = static_cast<std::uint8_t>(byte | value << bit);
        }
        voted[i] = byte;
    }
    return voted;
}

std::string Plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
}  // namespace

// The note is empty when a good copy was found and all good copies agree.
std::string FluxSector::Note(bool bytesKept) const
{
    switch (outcome) {
    case FluxSectorOutcome::NotFound:
        return "not found";
    case FluxSectorOutcome::CrcError:
        if (bytesKept)
            return "CRC error: bytes kept from " + Plural(revolutions, "revolution", "revolutions");
        return "CRC error on every revolution (" + Plural(revolutions, "revolution", "revolutions") + ")";
    case FluxSectorOutcome::Good:
        break;
    }
    if (voted)
        return "CRC error on every revolution, recovered by a vote over " +
               Plural(revolutions, "revolution", "revolutions");
    if (disagree)
        return "revolutions with good CRCs disagree: the first good one's bytes are kept (" +
               std::to_string(goodCopies) + " good of " +
               Plural(revolutions, "revolution", "revolutions") + ")";
    return "";
}

TrackDecoder::TrackDecoder(int cylinder, int head, int sectorsPerTrack)
    : m_cylinder(cylinder), m_head(head), m_sectorsPerTrack(sectorsPerTrack),
      m_reads(static_cast<std::size_t>(std::max(sectorsPerTrack, 0)))
{
}

void TrackDecoder::AddRevolution(const std::vector<MfmSectorRead>& sectors)
{
    std::vector<bool> seen(m_reads.size(), false);
    for (const MfmSectorRead& read : sectors) {
        const MfmSectorId& id = read.id;
        // Drops reads without a data field, and reads whose ID names another cylinder or head,
        // another size code, or a sector outside 1..m_sectorsPerTrack.
        if (!read.hasData || id.cylinder != m_cylinder || id.head != m_head ||
            id.sizeCode != kMfmSizeCode || id.sector < 1 || id.sector > m_sectorsPerTrack)
            continue;
        const auto slot = static_cast<std::size_t>(id.sector - 1);
        // A revolution counts once for a sector: a copy of it further on
        // in the same turn is no second revolution.
        if (seen[slot])
            continue;
        seen[slot] = true;
        m_reads[slot].push_back(read);
    }
}

bool TrackDecoder::AllGood() const
{
    // True when there are no slots, since all_of over nothing holds.
    return std::all_of(m_reads.begin(), m_reads.end(), [](const std::vector<MfmSectorRead>& reads) {
        return std::any_of(reads.begin(), reads.end(), [](const MfmSectorRead& read) { return read.dataCrcGood; });
    });
}

std::vector<FluxSector> TrackDecoder::Settle() const
{
    std::vector<FluxSector> settled;
    settled.reserve(m_reads.size());
    for (const std::vector<MfmSectorRead>& reads : m_reads) {
        // Pointers into m_reads, valid only while the decoder does not change.
        std::vector<const MfmSectorRead*> pointers;
        for (const MfmSectorRead& read : reads)
            pointers.push_back(&read);
        settled.push_back(SettleOne(pointers));
    }
    return settled;
}

FluxSector TrackDecoder::SettleOne(const std::vector<const MfmSectorRead*>& reads) const
{
    FluxSector sector;
    sector.revolutions = static_cast<int>(reads.size());
    // With no read, the sector keeps revolutions 0 and the default outcome.
    if (reads.empty())
        return sector;
    const MfmSectorRead* firstGood = nullptr;
    for (const MfmSectorRead* read : reads) {
        if (!read->dataCrcGood)
            continue;
        ++sector.goodCopies;
        if (firstGood == nullptr)
            firstGood = read;
        else if (read->data != firstGood->data)
            sector.disagree = true;
    }
    // The first good copy wins even when later good copies differ; that case only sets disagree.
    if (firstGood != nullptr) {
        sector.outcome = FluxSectorOutcome::Good;
        sector.data = firstGood->data;
        return sector;
    }
    const auto voted = Vote(reads);
    std::copy(voted.begin(), voted.begin() + kMfmSectorBytes, sector.data.begin());
    // The CRC seed follows the first read's mark. Checking all 514 voted bytes against zero tests
    // the voted data with the voted CRC.
    const std::uint8_t mark = reads.front()->deleted ? 0xF8 : 0xFB;
    // A single read cannot be recovered by voting: its vote equals the read itself, whose CRC
    // already failed.
    const bool votedGood = reads.size() > 1 && Crc16(Crc16AfterMark(mark), voted.data(), voted.size()) == 0;
    sector.outcome = votedGood ? FluxSectorOutcome::Good : FluxSectorOutcome::CrcError;
    sector.voted = votedGood;
    return sector;
}

namespace {
// The cell to separate a revolution at: its own measure where that lies
// within the drift of the disk's, else the disk's.
double CellFor(const std::vector<std::uint32_t>& flux, double cellNs)
{
    const double measured = MeasuredCellNs(flux);
    // The revolution's own measured cell is used only when it lies within cellNs * kCellDrift of
    // the expected one; otherwise the expected cell is used.
    return std::abs(measured - cellNs) <= cellNs * kCellDrift ? measured : cellNs;
}
}  // namespace

bool DecodeFluxTrack(ScpFile& file, const FluxTrackPlace& place, double cellNs, int sectorsPerTrack,
                     FluxRevolutions revolutions, FluxWorkspace& work, std::vector<FluxSector>& sectors,
                     bool& wentOverEvery, std::string& error)
{
    const int track = place.track;
    TrackDecoder decoder(place.cylinder, place.head, sectorsPerTrack);
    // These are references into `work`, so the buffers are reused from call to call.
    auto& [flux, cells, found] = work;
    int readable = 0;
    // Stays true unless UntilAllGood stops before the last revolution.
    wentOverEvery = true;
    for (int revolution = 0; revolution < file.Revolutions(); ++revolution) {
        if (revolutions == FluxRevolutions::UntilAllGood && decoder.AllGood()) {
            wentOverEvery = false;
            break;
        }
        // A revolution that cannot be read is skipped; `error` keeps its message even when the
        // call returns true.
        if (!file.ReadRevolution(track, revolution, flux, error))
            continue;
        ++readable;
        // SeparateCells returns how many cells it wrote, and the buffer may be longer than that.
        const std::size_t count =
            SeparateCells(flux, CellFor(flux, cellNs), kMostCellsPerRevolution, cells);
        FindMfmSectors(std::span(cells.data(), count), found);
        decoder.AddRevolution(found);
    }
    sectors = decoder.Settle();
    return readable > 0;
}

std::vector<MfmSectorId> FluxTrackIds(ScpFile& file, int track, double cellNs, FluxWorkspace& work)
{
    auto& [flux, cells, found] = work;
    std::string ignored;
    std::vector<MfmSectorId> ids;
    for (int revolution = 0; revolution < file.Revolutions(); ++revolution) {
        if (!file.ReadRevolution(track, revolution, flux, ignored))
            continue;
        const std::size_t count =
            SeparateCells(flux, CellFor(flux, cellNs), kMostCellsPerRevolution, cells);
        FindMfmSectors(std::span(cells.data(), count), found);
        for (const MfmSectorRead& read : found)
            ids.push_back(read.id);
        // Only the first readable revolution is used. Every ID with a good CRC is listed, with or
        // without data and for any cylinder.
        break;
    }
    return ids;
}

int MeasuredDataRate(ScpFile& file, int track)
{
    std::vector<std::uint32_t> flux;
    std::string ignored;
    for (int revolution = 0; revolution < file.Revolutions(); ++revolution) {
        if (!file.ReadRevolution(track, revolution, flux, ignored))
            continue;
        const double cell = MeasuredCellNs(flux);
        int nearest = 0;
        // Starting at kCellDrift means a rate counts only within that drift, or else the result is
        // 0. With `<=`, a later rate at the same distance wins. The first readable revolution
        // decides, even when it gives 0.
        double nearestOff = kCellDrift;
        for (const int rate : kFluxDataRates) {
            const double off = std::abs(cell - CellNsOfRate(rate)) / CellNsOfRate(rate);
            if (off <= nearestOff) {
                nearest = rate;
                nearestOff = off;
            }
        }
        return nearest;
    }
    return 0;
}
