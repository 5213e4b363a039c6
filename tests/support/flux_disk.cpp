/*
 * Writes a disk image as an SCP flux file for tests, with chosen faults. For each track and each
 * revolution, Record takes every sector's image bytes and data CRC, then applies each FluxFault
 * that hits that sector and revolution. Missing sectors are then left out, and the rest are laid
 * out as MFM cells and turned into flux timings that the ScpWriter collects track by track.
 * ChangedSector gives the bytes that a DataChanged fault records, so a test can compare against
 * them.
 */
#include "tests/support/flux_disk.h"

#include "flux/scp_writer.h"

#include <algorithm>

namespace {
constexpr int kSectorBytes = DiskGeometry::kBytesPerSector;

// A negative revolution in a fault means it hits every revolution.
bool Hits(const FluxFault& fault, int sector, int revolution)
{
    return fault.sector == sector && (fault.revolution < 0 || fault.revolution == revolution);
}

// crc is computed before any fault is applied, so changed data no longer matches its CRC.
struct RecordedSector {
    std::vector<std::uint8_t> data;
    std::uint16_t crc = 0;
    bool missing = false;
};

// n is the absolute sector number, counting 512-byte sectors from the start of the image; the
// image must hold sector n whole.
RecordedSector Record(const std::vector<std::uint8_t>& image, int n, int revolution,
                      const std::vector<FluxFault>& faults)
{
    const auto first = image.begin() + static_cast<long>(n) * kSectorBytes;
    RecordedSector recorded{std::vector<std::uint8_t>(first, first + kSectorBytes), 0, false};
    recorded.crc = MfmDataCrc(recorded.data);
    for (const FluxFault& fault : faults) {
        if (!Hits(fault, n, revolution))
            continue;
        switch (fault.kind) {
        case FluxFaultKind::DataChanged:
            recorded.data[kFluxFaultByte] ^= 0xFF;
            break;
        case FluxFaultKind::Missing:
            recorded.missing = true;
            break;
        case FluxFaultKind::WeakBits:
            // Weak bits flip a different bit in a different byte on each revolution. Revolution 0
            // flips bit 0 of byte kFluxFaultByte, revolution 1 flips bit 1 of the next byte, and
            // so on. Revolutions therefore disagree with each other and with the CRC.
            recorded.data[static_cast<std::size_t>(kFluxFaultByte + revolution)] ^=
                static_cast<std::uint8_t>(1 << (revolution % 8));
            break;
        }
    }
    return recorded;
}
}  // namespace

// Revolution 0 with a fault set for revolution 0, so the fault always hits.
std::vector<std::uint8_t> ChangedSector(const std::vector<std::uint8_t>& image, int sector)
{
    return Record(image, sector, 0, {FluxFault{FluxFaultKind::DataChanged, sector, 0}}).data;
}

bool WriteFluxDisk(const std::string& path, const DiskFormat& format,
                   const std::vector<std::uint8_t>& image, const FluxDiskSpec& spec, std::string& error)
{
    const DiskGeometry& geometry = format.geometry;
    MfmTrackLayout layout;
    // A zero in the spec means the format's own data rate and rpm are used.
    layout.dataRateKbitPerSecond =
        spec.dataRateKbitPerSecond != 0 ? spec.dataRateKbitPerSecond : format.timing.dataRateKbitPerSecond;
    layout.rpm = spec.rpm != 0 ? spec.rpm : format.timing.rpm;
    // Gap 3 is derived from the sector count, data rate and rpm, so that a full track fits one
    // turn at the chosen speed.
    layout.gap3 = StandardGap3(geometry.SectorsPerTrack(), layout.dataRateKbitPerSecond, layout.rpm);
    ScpWriter writer;
    if (!writer.Create(path, spec.revolutions, geometry.Heads(), layout.rpm, error))
        return false;
    for (int cylinder = 0; cylinder < geometry.Cylinders(); ++cylinder)
        for (int head = 0; head < geometry.Heads(); ++head) {
            // A positive spec.tracks limits the file to that many tracks, counted cylinder by
            // cylinder with head 0 first. With 3 tracks on two heads, cylinder 0 gets both heads
            // and cylinder 1 gets head 0. Every later cylinder then breaks at its first head.
            if (spec.tracks > 0 && cylinder * geometry.Heads() + head >= spec.tracks)
                break;
            std::vector<std::vector<std::uint32_t>> revolutions;
            for (int revolution = 0; revolution < spec.revolutions; ++revolution) {
                std::vector<RecordedSector> recorded;
                std::vector<MfmTrackSector> sectors;
                for (int s = 1; s <= geometry.SectorsPerTrack(); ++s)
                    recorded.push_back(
                        Record(image, geometry.SectorNumber(cylinder, head, s), revolution, spec.faults));
                // Sectors are recorded first and missing ones are left out here, so a missing
                // sector has nothing in that revolution's list.
                for (int s = 1; s <= geometry.SectorsPerTrack(); ++s) {
                    const RecordedSector& one = recorded[static_cast<std::size_t>(s - 1)];
                    if (!one.missing)
                        sectors.push_back(MfmTrackSector{cylinder, head, s, one.data, one.crc});
                }
                FluxTiming timing = spec.timing;
                // Each track and revolution gets its own seed derived from the spec's. For
                // cylinder 1, head 0, revolution 2 the seed is seed*7919 + (2*31 + 2) = seed*7919
                // + 64. The same spec gives the same seeds every time.
                timing.seed = timing.seed * 7919u + static_cast<std::uint32_t>((cylinder * 2 + head) * 31 + revolution);
                revolutions.push_back(
                    FluxOfCells(MfmTrackCells(layout, sectors), layout.dataRateKbitPerSecond, timing));
            }
            // The SCP track number is cylinder * 2 + head. A failure stops the whole write, with
            // the reason in error.
            if (!writer.AddTrack(cylinder * 2 + head, revolutions, error))
                return false;
        }
    // Finish completes the file; a failure is reported through error like the others.
    return writer.Finish(error);
}
