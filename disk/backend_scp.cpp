#include "disk/backend_scp.h"

#include "disk/disk_format.h"
#include "flux/flux_disk_writer.h"
#include "flux/scp_file.h"
#include "flux/track_decoder.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {
// Decoded tracks kept: the rescue's retries come back to the track of a
// bad sector after a read far away, and a decoded track is small.
constexpr std::size_t kTracksKept = 4;

bool EndsWithScp(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".scp";
}

// Only a regular file of no disk's size is looked into: a file standing in
// for a drive is never read before the job reads it as a disk, and a
// device of Windows' namespace ("\\.\A:") is not even asked its
// attributes, which may reach the drive.
bool BeginsWithScp(const std::string& path)
{
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0)
        return false;
    std::error_code failure;
    if (!std::filesystem::is_regular_file(Utf8Path(path), failure))
        return false;
    const auto size = std::filesystem::file_size(Utf8Path(path), failure);
    if (failure || FormatOfSize(static_cast<long long>(size)) != nullptr)
        return false;
    std::ifstream stream(Utf8Path(path), std::ios::binary);
    char magic[3] = {};
    stream.read(magic, sizeof magic);
    return stream.gcount() == 3 && std::memcmp(magic, "SCP", 3) == 0;
}

struct DecodedTrack {
    int track = -1;
    bool everyRevolution = false;  // decoded from every revolution
    std::vector<FluxSector> sectors;
    std::string failure;  // why no revolution could be read; empty when some could
};

class ScpBackend : public SectorBackend {
public:
    explicit ScpBackend(std::string path) : m_path(std::move(path)) {}

    int ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall) override
    {
        const int spt = Geometry().SectorsPerTrack();
        const DecodedTrack* decoded = TrackOf(first, FluxRevolutions::UntilAllGood);
        if (decoded == nullptr) {
            TellShortfall(shortfall, 0, 0);
            return 1;
        }
        for (int i = 0; i < count; ++i) {
            const FluxSector& sector = decoded->sectors[static_cast<std::size_t>((first + i) % spt)];
            if (sector.outcome != FluxSectorOutcome::Good) {
                m_error = SectorFailure(first + i, *decoded, sector);
                TellShortfall(shortfall, i, 1);
                return 1;
            }
            std::memcpy(buffer + static_cast<std::size_t>(i) * DiskGeometry::kBytesPerSector,
                        sector.data.data(), DiskGeometry::kBytesPerSector);
        }
        return 0;
    }

    // A write fills the disk in memory; Flush makes the flux image of it.
    int WriteSectors(const std::uint8_t* buffer, int first, int count) override
    {
        if (m_made == nullptr) {
            m_error = "Mirvel makes the flux image " + m_path +
                      " only from an image of a known format's size";
            return 1;
        }
        const auto at = static_cast<std::size_t>(first) * DiskGeometry::kBytesPerSector;
        const auto bytes = static_cast<std::size_t>(count) * DiskGeometry::kBytesPerSector;
        if (first < 0 || at + bytes > m_written.size()) {
            m_error = "sector " + std::to_string(first) + " lies outside the disk of the flux image " + m_path;
            return 1;
        }
        std::copy(buffer, buffer + bytes, m_written.begin() + static_cast<long>(at));
        m_unflushed = true;
        return 0;
    }

    int Flush() override
    {
        if (!m_unflushed)
            return 0;
        Release();
        const DiskGeometry& geometry = m_made->geometry;
        const MfmDiskLayout layout{geometry.Cylinders(), geometry.Heads(), geometry.SectorsPerTrack(),
                                   m_made->timing.dataRateKbitPerSecond, m_made->timing.rpm};
        if (!MakeFluxImage(m_path, layout, m_written, m_error))
            return 1;
        m_unflushed = false;
        return 0;
    }

    bool TakesFormat(const DiskFormat& format) override
    {
        m_made = &format;
        m_written.assign(static_cast<std::size_t>(format.geometry.TotalBytes()), 0);
        m_cellNs = CellNsOfRate(format.timing.dataRateKbitPerSecond);
        return true;
    }

    void Reset() override { Release(); }

    void Release() override
    {
        m_file.Close();
        m_open = false;
        m_tracks.clear();
        m_work = FluxWorkspace{};
    }

    // What is odd about a sector read is found only from every revolution
    // of its track: asked, the track is decoded so.
    SectorFinding Examine(int n, std::uint8_t* buffer) override
    {
        const DecodedTrack* decoded = TrackOf(n, FluxRevolutions::Every);
        if (decoded == nullptr)
            return {};
        const FluxSector& sector =
            decoded->sectors[static_cast<std::size_t>(n % Geometry().SectorsPerTrack())];
        const bool keep = buffer != nullptr && sector.outcome == FluxSectorOutcome::CrcError;
        if (keep)
            std::memcpy(buffer, sector.data.data(), DiskGeometry::kBytesPerSector);
        return SectorFinding{sector.Note(keep), keep};
    }

    int Measure(DiskGeometry& geometry, std::string& refusal) override
    {
        if (m_made != nullptr) {
            geometry = m_made->geometry;
            return 0;
        }
        if (!OpenFile(refusal))
            return 1;
        std::string damage;
        if (!m_file.ReadRevolution(0, 0, m_work.flux, damage)) {
            refusal = "the flux image " + m_path + " is damaged: " + damage;
            return 1;
        }
        const int rate = MeasuredDataRate(m_file, 0);
        if (rate == 0) {
            refusal = "the flux of track 0 of " + m_path +
                      " is at none of the data rates of the PC formats (250, 300, 500, 1000 kbit/s)";
            return 1;
        }
        m_cellNs = CellNsOfRate(rate);
        const int spt = SectorsPerTrackOf(0, 0);
        if (spt == 0) {
            refusal = "no sector of 512 bytes was found on cylinder 0, head 0 of the flux image " + m_path +
                      " (read at " + std::to_string(rate) + " kbit/s)" + OtherSizesOnTrack0();
            return 1;
        }
        const int heads = m_file.HeadsField() != 1 && SectorsPerTrackOf(0, 1) > 0 ? 2 : 1;
        geometry = GeometryCaptured(m_file.Cylinders(), heads, spt);
        return 0;
    }

    std::string LastErrorText() const override { return m_error; }

private:
    bool OpenFile(std::string& error)
    {
        if (m_open)
            return true;
        m_tracks.clear();
        m_open = m_file.Open(m_path, error);
        return m_open;
    }

    // The highest sector number of 512 bytes that the track of that
    // cylinder and head shows in its ID fields; 0 when none.
    int SectorsPerTrackOf(int cylinder, int head)
    {
        const int track = m_file.TrackNumber(cylinder, head);
        if (!m_file.HasTrack(track))
            return 0;
        int most = 0;
        for (const MfmSectorId& id : FluxTrackIds(m_file, track, m_cellNs, m_work))
            if (id.cylinder == cylinder && id.head == head && id.sizeCode == kMfmSizeCode)
                most = std::max(most, id.sector);
        return std::min(most, kMostSectorsPerTrack);
    }

    // ": its ID fields name sectors of 256 bytes" where track 0 has IDs,
    // none of 512 bytes; empty where it has none.
    std::string OtherSizesOnTrack0()
    {
        for (const MfmSectorId& id : FluxTrackIds(m_file, m_file.TrackNumber(0, 0), m_cellNs, m_work))
            if (id.sizeCode != kMfmSizeCode)
                return ": its ID fields name sectors of " +
                       (id.sizeCode >= 0 && id.sizeCode <= 7 ? std::to_string(128 << id.sizeCode)
                                                             : "size code " + std::to_string(id.sizeCode)) +
                       " bytes, which no format Mirvel knows has";
        return "";
    }

    // The known format of that many heads and sectors a track with the most
    // cylinders the flux holds; else the geometry as captured, which the
    // drive refuses by naming it.
    static DiskGeometry GeometryCaptured(int cylinders, int heads, int spt)
    {
        const DiskFormat* best = nullptr;
        for (const DiskFormat& format : KnownFormats()) {
            const DiskGeometry& known = format.geometry;
            if (known.Heads() == heads && known.SectorsPerTrack() == spt && known.Cylinders() <= cylinders &&
                (best == nullptr || known.Cylinders() > best->geometry.Cylinders()))
                best = &format;
        }
        return best != nullptr ? best->geometry : DiskGeometry(cylinders, heads, spt);
    }

    // The decoded track of sector number n, decoded from as many
    // revolutions as `revolutions` asks at least: a read needs a good copy
    // of each sector, the examination of a sector every revolution.  Null,
    // with the error kept, when n is no sector of the disk or the file
    // cannot be opened.
    const DecodedTrack* TrackOf(int n, FluxRevolutions revolutions)
    {
        if (n < 0 || n >= Geometry().TotalSectors()) {
            m_error = "sector " + std::to_string(n) + " lies outside the disk of the flux image " + m_path;
            return nullptr;
        }
        if (!OpenFile(m_error))
            return nullptr;
        if (m_cellNs == 0) {
            const int rate = MeasuredDataRate(m_file, 0);
            m_cellNs = CellNsOfRate(rate != 0 ? rate : 500);
        }
        const CHSAddress at = Geometry().ToCHS(n);
        const int track = m_file.TrackNumber(at.cylinder, at.head);
        const auto spt = static_cast<std::size_t>(Geometry().SectorsPerTrack());
        const bool needEvery = revolutions == FluxRevolutions::Every;
        for (const DecodedTrack& kept : m_tracks)
            if (kept.track == track && kept.sectors.size() == spt && (kept.everyRevolution || !needEvery))
                return &kept;
        DecodedTrack decoded;
        decoded.track = track;
        if (!m_file.HasTrack(track)) {
            decoded.failure = "the flux image holds no flux of cylinder " + std::to_string(at.cylinder) +
                              ", head " + std::to_string(at.head);
            decoded.everyRevolution = true;
            decoded.sectors.assign(static_cast<std::size_t>(Geometry().SectorsPerTrack()), FluxSector{});
        } else if (!DecodeFluxTrack(m_file, FluxTrackPlace{track, at.cylinder, at.head}, m_cellNs,
                                    Geometry().SectorsPerTrack(), revolutions, m_work, decoded.sectors,
                                    decoded.everyRevolution, decoded.failure)) {
            decoded.sectors.assign(static_cast<std::size_t>(Geometry().SectorsPerTrack()), FluxSector{});
        } else {
            decoded.failure.clear();
        }
        std::erase_if(m_tracks, [track](const DecodedTrack& kept) { return kept.track == track; });
        if (m_tracks.size() == kTracksKept)
            m_tracks.pop_front();
        m_tracks.push_back(std::move(decoded));
        return &m_tracks.back();
    }

    std::string SectorFailure(int n, const DecodedTrack& decoded, const FluxSector& sector) const
    {
        const CHSAddress at = Geometry().ToCHS(n);
        return "Sector " + std::to_string(n) + " (cylinder " + std::to_string(at.cylinder) + ", head " +
               std::to_string(at.head) + ", sector " + std::to_string(at.sector) + ") of the flux image " +
               m_path + ": " + (decoded.failure.empty() ? sector.Note(false) : decoded.failure) + ".";
    }

    std::string m_path;
    ScpFile m_file;
    bool m_open = false;
    double m_cellNs = 0;
    std::deque<DecodedTrack> m_tracks;
    FluxWorkspace m_work;
    // A flux image being made: its format, and its disk as written so far
    // (sectors not written are zeros).
    const DiskFormat* m_made = nullptr;
    std::vector<std::uint8_t> m_written;
    bool m_unflushed = false;
    std::string m_error;
};
}  // namespace

bool IsFluxImagePath(const std::string& path)
{
    return EndsWithScp(path) || BeginsWithScp(path);
}

std::unique_ptr<SectorBackend> FluxImageBackend(const std::string& path)
{
    return std::make_unique<ScpBackend>(path);
}
