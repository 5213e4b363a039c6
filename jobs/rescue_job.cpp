#include "jobs/rescue_job.h"

#include "disk/disk_format.h"
#include "disk/drive.h"
#include "image/disk_hashes.h"
#include "image/output_file.h"
#include "image/temp_image.h"
#include "jobs/compression_stage.h"
#include "jobs/drive_for_job.h"
#include "jobs/leftover_cleanup.h"
#include "platform/utf8_path.h"
#include "rescue/disk_image_loader.h"
#include "image/link_target.h"
#include "rescue/map_file.h"
#include "rescue/map_formats.h"
#include "rescue/rescue_image_file.h"
#include "rescue/rescue_passes.h"
#include "rescue/rescue_report.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {
constexpr const char* kFileErrorCaption = "File Error";
constexpr const char* kRescueCaption = "Rescue";

bool Exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(Utf8Path(path), ignored);
}

bool IsTheDrive(const std::string& path, const DriveName& drive)
{
    std::error_code ignored;
    return std::filesystem::equivalent(Utf8Path(path), Utf8Path(drive.path), ignored);
}

std::string PhaseText(RescuePhase phase, int pass, int retries)
{
    switch (phase) {
    case RescuePhase::Copying:
        return "track by track";
    case RescuePhase::Trimming:
    case RescuePhase::Scraping:
        return "sector by sector";
    case RescuePhase::Retrying:
        return "retry " + std::to_string(pass) + " of " + std::to_string(retries);
    case RescuePhase::Finished:
        break;
    }
    return "finished";
}

DiskHashes DiskHashesOf(const std::vector<std::uint8_t>& disk)
{
    DiskHasher hasher;
    hasher.Add(disk.data(), disk.size());
    return hasher.Finish();
}

class RescueJob : public RescueMapListener {
public:
    RescueJob(CJobContext& context, const RescueRequest& request)
        : m_context(context), m_request(request), m_geometry(StandardFormat().geometry),
          m_map(m_geometry.TotalSectors()),
          m_image(static_cast<std::size_t>(m_geometry.TotalBytes()), 0),
          m_dirty(static_cast<std::size_t>(m_geometry.TotalSectors()), false)
    {
    }

    RescueResult Run()
    {
        m_imagePath = m_context.m_strSavePath;
        m_mapPath = m_request.mapPath.empty() ? RescueMapPathOf(m_imagePath) : m_request.mapPath;
        m_workingPath = Packed() ? RescueWorkingPath(m_imagePath) : m_imagePath;
        m_header = MapFileHeader{m_request.commandLine, MapTimeNow()};
        ClearLeftoverWork(m_context, m_imagePath);
        std::string error;
        if (!Prepare(error))
            return Refused(error);
        m_context.SetStatus("Reseting Drive.");
        if (!DiskFitsTheWork(error))
            return Refused(error);
        m_map.SetListener(this);
        if (m_request.listener != nullptr)
            m_request.listener->MapBegins(m_map, m_geometry);
        m_context.SetProgressRange(0, m_map.Sectors());
        const auto start = std::chrono::steady_clock::now();
        RescuePasses passes(
            *m_drive, m_geometry, m_map, [this](int n, const std::uint8_t* data) { Put(n, data); },
            [this] { return Checkpoint(); }, m_context.m_bRunning, m_request.retries);
        passes.KeepBestBytes(!m_request.zeroBad);
        const RescueEnd end = passes.Run();
        m_notes = passes.Notes();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m_map.SetListener(nullptr);
        return Finish(end, seconds);
    }

    void SectorChanged(int sector, SectorState state) override
    {
        if (m_request.listener != nullptr)
            m_request.listener->SectorChanged(sector, state);
    }

    void PositionChanged(RescuePhase phase, int pass, int sector) override
    {
        if (m_request.listener != nullptr)
            m_request.listener->PositionChanged(phase, pass, sector);
        const int rescued = m_map.Count(SectorState::Finished);
        const int failed = m_map.Count(SectorState::Bad) + m_map.Count(SectorState::NonTrimmed) +
                           m_map.Count(SectorState::NonScraped);
        m_context.SetStatus("Rescuing [" + PhaseText(phase, pass, m_request.retries) + ", sector " +
                            std::to_string(sector) + ", " +
                            std::to_string(static_cast<long long>(rescued) * RescueMap::kSectorBytes / 1024) +
                            " KB rescued, " + std::to_string(failed) + " bad]");
        m_context.SetProgressPos(rescued);
        m_context.SetTitle("Mirvel " + std::to_string(rescued * 100 / m_map.Sectors()) + "%");
    }

private:
    bool Packed() const { return m_context.m_bCompressed != 0; }
    const std::string& DrivePath() const { return m_context.m_drive.path; }

    // Lets go of the drive, once it is open.
    void ReleaseDrive()
    {
        if (m_drive != nullptr)
            m_drive->Release();
    }

    // Reads the map and the image it describes, or makes sure a new rescue
    // replaces nothing.  Nothing is read from the drive before this.
    bool Prepare(std::string& error)
    {
        for (const std::string& path : {m_imagePath, m_mapPath})
            if (IsTheDrive(path, m_context.m_drive)) {
                error = path + " is the drive being read; choose another file";
                return false;
            }
        if (NameTheSameFile(m_mapPath, m_imagePath) || NameTheSameFile(m_mapPath, m_workingPath)) {
            error = "the map " + m_mapPath + " cannot be the image itself";
            return false;
        }
        if (!OutputsCanBeMade(error))
            return false;
        if (m_request.seed)
            return PrepareSeeded(error);
        SettleInterruptedMapWrite();
        switch (ReadMapOfAKnownFormat(error)) {
        case MapReadResult::Missing:
            return PrepareNew(error);
        case MapReadResult::Read:
            m_resuming = true;
            return PrepareResume(error);
        default:
            return false;
        }
    }

    // A rescue that could not save what it reads would wear a failing disk
    // for nothing: before the drive is touched, a file is made and removed
    // where the map and the working image go, and the system's reason is
    // given when that fails.
    bool OutputsCanBeMade(std::string& error) const
    {
        for (const std::string& path : {m_mapPath, m_workingPath}) {
            std::error_code ignored;
            if (std::filesystem::exists(Utf8Path(path), ignored) && !std::filesystem::is_regular_file(Utf8Path(path), ignored))
                continue;  // not a file to replace: the reading of it says what is wrong
            COutputFile probe;
            std::string reason;
            if (!probe.Open(path, reason)) {
                error = "nothing can be saved there: " + reason;
                return false;
            }
            probe.Abandon();
        }
        return true;
    }

    // A map being replaced when a run was killed: where the map it was to
    // replace is there, that one is whole and the new one goes; where it is
    // not (killed while writing the first map), a new map that reads whole
    // takes its place, and one that does not goes.
    void SettleInterruptedMapWrite()
    {
        const std::string unfinished = MapWorkingPath(m_mapPath);
        if (!Exists(unfinished))
            return;
        std::error_code ignored;
        RescueMap map(0);
        const DiskFormat* format = nullptr;
        std::string reason;
        std::string target;
        if (!Exists(m_mapPath) && FinalLinkTarget(m_mapPath, target, reason) &&
            ReadMapOfAnyFormat(unfinished, map, format, reason) == MapReadResult::Read) {
            std::filesystem::rename(Utf8Path(unfinished), Utf8Path(target), ignored);
            return;
        }
        std::filesystem::remove(Utf8Path(unfinished), ignored);
    }

    // A map's size tells which format of disk it describes; a size of no
    // known format is refused like a map of another disk.
    MapReadResult ReadMapOfAKnownFormat(std::string& error)
    {
        RescueMap map(0);
        const DiskFormat* format = nullptr;
        const MapReadResult result = ReadMapOfAnyFormat(m_mapPath, map, format, error);
        if (result == MapReadResult::Read) {
            UseGeometry(format->geometry);
            m_map = std::move(map);
        }
        return result;
    }

    void UseGeometry(const DiskGeometry& geometry)
    {
        m_geometry = geometry;
        m_map = RescueMap(geometry.TotalSectors());
        m_image.assign(static_cast<std::size_t>(geometry.TotalBytes()), 0);
        m_dirty.assign(static_cast<std::size_t>(geometry.TotalSectors()), false);
    }

    // The disk in the drive decides the size of a new rescue; a rescue that
    // resumes goes on only with a disk of its map's format.
    bool DiskFitsTheWork(std::string& error)
    {
        DiskInDrive disk;
        m_drive = OpenDrive(DriveForJob(m_context, DriveNeed::Writing, "Reseting Drive."), disk,
                            DriveStart::AfterReset);
        if (m_drive == nullptr) {
            error = disk.failure + "\nNothing was read from " + DrivePath() + "; " +
                    (m_resuming ? "the image and its map are left as they were"
                                : "no image or map was made");
            return false;
        }
        if (!m_resuming) {
            UseGeometry(disk.format->geometry);
            return true;
        }
        if (disk.format->geometry == m_geometry)
            return true;
        const DiskFormat* mapFormat = FormatOfGeometry(m_geometry);
        error = "the map " + m_mapPath + " is of a disk of " +
                (mapFormat != nullptr ? std::string(mapFormat->description) : GeometryText(m_geometry)) +
                ", but the disk in the drive is " + disk.format->description +
                "; nothing was read";
        return false;
    }

    bool PrepareNew(std::string& error)
    {
        for (const std::string& path : {m_imagePath, m_workingPath})
            if (Exists(path)) {
                error = path + " already exists and there is no map " + m_mapPath +
                        " to continue it by; choose another name" +
                        (m_request.mapOption.empty() ? "" : ", or give its map with " + m_request.mapOption);
                return false;
            }
        return true;
    }

    // The sectors a read got before it stopped become a new rescue's
    // first: saved with their map at once, and the disk in the drive must
    // then be of their format, as when resuming.
    bool PrepareSeeded(std::string& error)
    {
        const RescueSeed& seed = *m_request.seed;
        if (Exists(m_mapPath)) {
            error = "the map " + m_mapPath + " already exists; the sectors read are not mixed into it";
            return false;
        }
        const std::size_t sectors = seed.sectors.size() / RescueMap::kSectorBytes;
        if (seed.sectors.size() % RescueMap::kSectorBytes != 0 ||
            sectors > static_cast<std::size_t>(seed.geometry.TotalSectors())) {
            error = "the sectors handed over do not fit a disk of " + GeometryText(seed.geometry);
            return false;
        }
        if (!PrepareNew(error))
            return false;
        UseGeometry(seed.geometry);
        m_resuming = true;
        for (std::size_t n = 0; n < sectors; ++n) {
            Put(static_cast<int>(n), seed.sectors.data() + n * RescueMap::kSectorBytes);
            m_map.SetState(static_cast<int>(n), SectorState::Finished);
        }
        if (Checkpoint())
            return true;
        error = "the sectors read could not be saved: " + m_saveError;
        return false;
    }

    bool PrepareResume(std::string& error)
    {
        // A rescue killed after its first map and before its image: the
        // map claims nothing, and the rescue starts afresh under it.
        if (m_map.Count(SectorState::Finished) == 0 && !Exists(m_workingPath) && !Exists(m_imagePath))
            return true;
        const long long bytes = m_geometry.TotalBytes();
        if (Packed() && !Exists(m_workingPath)) {
            if (!Exists(m_imagePath)) {
                error = "the map " + m_mapPath + " has no image: " + m_imagePath + " is missing";
                return false;
            }
            if (!LoadDiskImage(m_imagePath, m_image, error))
                return false;
            if (static_cast<long long>(m_image.size()) != bytes) {
                error = m_imagePath + " holds " + std::to_string(m_image.size()) +
                        " bytes, not a disk of " + std::to_string(bytes) + " bytes as its map";
                return false;
            }
            m_dirty.assign(m_dirty.size(), true);
            if (!m_file.Create(m_workingPath, bytes, error) || !SaveImage(error))
                return false;
        } else {
            if (!Exists(m_workingPath)) {
                error = "the map " + m_mapPath + " has no image: " + m_workingPath + " is missing";
                return false;
            }
            if (!ReadImageOfMap(m_workingPath, m_map, m_mapPath, m_image, error) ||
                !m_file.Open(m_workingPath, bytes, error))
                return false;
        }
        m_filesReady = true;
        return true;
    }

    void Put(int sector, const std::uint8_t* data)
    {
        std::memcpy(m_image.data() + static_cast<std::size_t>(sector) * RescueMap::kSectorBytes, data,
                    RescueMap::kSectorBytes);
        m_dirty[static_cast<std::size_t>(sector)] = true;
    }

    bool SaveImage(std::string& error)
    {
        if (!m_file.Save(m_image, m_dirty, error))
            return false;
        m_dirty.assign(m_dirty.size(), false);
        return true;
    }

    // Saves the image, then the map that claims its sectors.  A new rescue
    // makes its files only once a sector has been read.
    bool Checkpoint()
    {
        if (!m_filesReady) {
            if (m_map.Count(SectorState::Finished) == 0)
                return true;
            if (!MakeFiles(m_saveError))
                return false;
        }
        return SaveImage(m_saveError) && WriteMapFile(m_mapPath, m_map, m_header, m_saveError);
    }

    // A new rescue's map comes first, claiming nothing, and then its image,
    // so that at no moment an image lies at the target without the map
    // that lets the same command go on: killed in between, the next run
    // finds a map with nothing rescued and starts afresh under it.
    bool MakeFiles(std::string& error)
    {
        const RescueMap nothingRescued(m_map.Sectors());
        if (!WriteMapFile(m_mapPath, nothingRescued, m_header, error))
            return false;
        if (!m_file.Create(m_workingPath, m_geometry.TotalBytes(), error)) {
            std::error_code ignored;
            std::filesystem::remove(Utf8Path(m_mapPath), ignored);
            return false;
        }
        m_filesReady = true;
        return true;
    }

    // A packed image is made from the working file; the map then describes
    // it, and the working file goes.
    bool Pack()
    {
        m_file.Close();
        CJobTempDir workDir;
        std::string reason;
        if (!workDir.Create(reason)) {
            m_context.ShowMessage("Unable to create file.\n" + reason + ".", kFileErrorCaption);
            return false;
        }
        const std::string rawPath = workDir.FilePath(kTemporaryRawImageName);
        std::error_code failure;
        if (!std::filesystem::copy_file(Utf8Path(m_workingPath), Utf8Path(rawPath), failure)) {
            m_context.ShowMessage("Unable to create file.\n" + rawPath + ": " + failure.message() + ".",
                                  kFileErrorCaption);
            return false;
        }
        if (!RunCompressionStage(m_context, rawPath, workDir))
            return false;
        std::filesystem::remove(Utf8Path(m_workingPath), failure);
        return true;
    }

    RescueResult Refused(const std::string& error)
    {
        ReleaseDrive();
        m_context.ShowMessage("Unable to rescue the disk.\n" + error + ".", kRescueCaption);
        m_context.RestoreAfterJob(JobKind::Read);
        return RescueResult{};
    }

    RescueResult Finish(RescueEnd end, double seconds)
    {
        const std::string systemText = m_drive->LastErrorText();
        ReleaseDrive();
        RescueResult result;
        if (end == RescueEnd::NothingRead) {
            m_context.ShowMessage((systemText.empty() ? "" : systemText + "\n") +
                                      "No sector of the disk could be read from " + DrivePath() +
                                      (m_filesReady ? "; the map " + m_mapPath + " says which tracks were tried."
                                                    : "; no image or map was made."),
                                  kRescueCaption);
            return Ended(result);
        }
        if (end == RescueEnd::Failed) {
            m_context.ShowMessage("Unable to save the rescue: " + m_saveError +
                                      ".\nThe map and image on disk agree up to the last track saved.",
                                  kFileErrorCaption);
            return Ended(result);
        }
        m_context.ShowReady();
        const bool packed = !Packed() || !m_filesReady || Pack();
        if (end == RescueEnd::Cancelled)
            m_context.ShowMessage("Operation Cancelled.", "Alert!");
        result.hashes = DiskHashesOf(m_image);
        result.report =
            RescueReportText(m_map, m_geometry, seconds, m_image, m_notes) + HashLine(result.hashes.sha256);
        if (m_filesReady)
            result.report += "Map: " + m_mapPath + "\n";
        if (!packed)
            return Ended(result);
        result.outcome = end == RescueEnd::Cancelled ? JobOutcome::Cancelled : JobOutcome::Succeeded;
        result.sectorsUnreadable = !m_map.AllFinished();
        result.format = FormatOfGeometry(m_geometry);
        result.sectorsNotRescued = m_map.Sectors() - m_map.Count(SectorState::Finished);
        result.disk = std::move(m_image);
        return Ended(result);
    }

    // The disk's SHA-256 once every sector is in, as a read gives it; until
    // then that of the image as it stands.
    std::string HashLine(const std::string& sha256) const
    {
        if (m_map.AllFinished())
            return "SHA-256: " + sha256 + "\n";
        for (const auto& entry : m_notes)
            if (entry.second.bytesKept)
                return "SHA-256 of the image, unread sectors as zeros or their best bytes: " + sha256 + "\n";
        return "SHA-256 of the image, unread sectors as zeros: " + sha256 + "\n";
    }

    RescueResult Ended(RescueResult result)
    {
        m_file.Close();
        m_context.RestoreAfterJob(JobKind::Read);
        return result;
    }

    CJobContext& m_context;
    const RescueRequest& m_request;
    std::unique_ptr<Drive> m_drive;     // the drive rescued, once opened
    DiskGeometry m_geometry;            // the disk's, once known; the standard one before
    bool m_resuming = false;            // a map was read
    RescueMap m_map;
    std::vector<std::uint8_t> m_image;  // the whole disk; sectors not read are zeros
    std::vector<bool> m_dirty;          // sectors not yet saved to m_file
    RescueImageFile m_file;
    bool m_filesReady = false;  // the image (or working file) and map exist
    std::string m_imagePath;
    std::string m_workingPath;  // the raw image on disk: the image, or IMAGE.part
    std::string m_mapPath;
    MapFileHeader m_header;
    std::string m_saveError;
    SectorNotes m_notes;  // what the drive said of sectors, for the report
};
}  // namespace

std::string RescueWorkingPath(const std::string& imagePath)
{
    return imagePath + ".part";
}

std::string RescueMapPathOf(const std::string& imagePath)
{
    return imagePath + ".map";
}

bool RescueStartsAfresh(const std::string& imagePath)
{
    return !Exists(imagePath) && !Exists(RescueWorkingPath(imagePath)) &&
           !Exists(RescueMapPathOf(imagePath));
}

RescueResult RunRescueJob(CJobContext& context, const RescueRequest& request)
{
    return RescueJob(context, request).Run();
}
