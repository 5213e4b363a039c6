/*
 * Turns a disk's sectors into a flux image: each track is laid out by MfmTrackCells with its
 * standard gap 3, made into one revolution of flux and added to an SCP file written under a
 * ".part" name, which replaces `path` only once Finish succeeds.
 */
#include "flux/flux_disk_writer.h"

#include "flux/mfm_encoder.h"
#include "flux/scp_writer.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <vector>

namespace {
constexpr std::size_t kSectorBytes = 512;
}  // namespace

bool MakeFluxImage(const std::string& path, const MfmDiskLayout& layout,
                   std::span<const std::uint8_t> sectors, std::string& error)
{
    const std::size_t perTrack = static_cast<std::size_t>(layout.sectorsPerTrack);
    // Example: the default layout needs 80 × 2 × 18 × 512 = 1,474,560 bytes.
    if (sectors.size() != static_cast<std::size_t>(layout.cylinders * layout.heads) * perTrack * kSectorBytes) {
        error = path + ": the disk's sectors do not fill its tracks";
        return false;
    }
    const std::string working = path + ".part";
    const MfmTrackLayout track{layout.dataRateKbitPerSecond, layout.rpm,
                               StandardGap3(layout.sectorsPerTrack, layout.dataRateKbitPerSecond, layout.rpm)};
    ScpWriter writer;
    if (!writer.Create(working, 1, layout.heads, layout.rpm, error))
        return false;
    bool written = true;
    std::vector<MfmTrackSector> trackSectors;
    for (int cylinder = 0; written && cylinder < layout.cylinders; ++cylinder)
        for (int head = 0; written && head < layout.heads; ++head) {
            trackSectors.clear();
            // Example: cylinder 1, head 0 at 18 sectors a track starts at sector 36, byte 18,432;
            // sector numbers on the track count from 1.
            const std::size_t first = static_cast<std::size_t>(cylinder * layout.heads + head) * perTrack;
            for (std::size_t s = 0; s < perTrack; ++s)
                trackSectors.push_back(MfmTrackSector{cylinder, head, static_cast<int>(s + 1),
                                                      sectors.subspan((first + s) * kSectorBytes, kSectorBytes),
                                                      {}});
            const std::vector<std::uint8_t> cells = MfmTrackCells(track, trackSectors);
            written = writer.AddTrack(cylinder * 2 + head, {FluxOfCells(cells, track.dataRateKbitPerSecond, {})},
                                      error);
        }
    std::error_code failure;
    // On any failure the partial file is removed, and errors from that removal are ignored.
    if (!written || !writer.Finish(error)) {
        std::filesystem::remove(Utf8Path(working), failure);
        return false;
    }
    std::filesystem::rename(Utf8Path(working), Utf8Path(path), failure);
    if (failure) {
        error = path + ": " + failure.message();
        std::filesystem::remove(Utf8Path(working), failure);
        return false;
    }
    return true;
}
