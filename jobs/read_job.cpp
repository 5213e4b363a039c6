#include "jobs/read_job.h"

#include "disk/boot_sector.h"
#include "disk/disk_format.h"
#include "disk/drive.h"
#include "image/disk_hashes.h"
#include "image/output_file.h"
#include "image/temp_image.h"
#include "image/unfinished_files.h"
#include "jobs/compression_stage.h"
#include "jobs/disk_steps.h"
#include "jobs/drive_for_job.h"
#include "jobs/leftover_cleanup.h"
#include "jobs/progress_text.h"
#include "jobs/save_kind.h"
#include "platform/utf8_path.h"
#include "rescue/map_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {
constexpr int kBytesPerSector = DiskGeometry::kBytesPerSector;

struct StreamCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
// A stream that is closed when its owner goes.
using OwnedStream = std::unique_ptr<std::FILE, StreamCloser>;

bool IsTheDrive(const std::string& path, const DriveName& drive)
{
    std::error_code ignored;
    return std::filesystem::equivalent(Utf8Path(path), Utf8Path(drive.path), ignored);
}

// The read job.  A raw image is written under a temporary name beside the
// save path and put in place when the job has sectors to give it; with
// compression the raw image goes to the job's own temporary directory
// first.  Either way a file the user had at the save path stays as it was
// until a complete image replaces it: the sectors of a read that stops
// early go beside it.  The job opens its drive when it starts, from the
// disk in it then, and releases it when it ends and before its last box.
class ReadJob {
public:
    // goOnAsRescue: where the sectors read go when the person takes the
    // offer of a rescue after a failure; null, no rescue is offered.
    ReadJob(CJobContext& context, std::optional<RescueSeed>* goOnAsRescue)
        : m_context(context), m_goOnAsRescue(goOnAsRescue)
    {
    }

    JobOutcome Run()
    {
        ClearLeftoverWork(m_context, SavePath());
        std::string reason;
        if (!OpenTarget(reason)) {
            m_context.ShowMessage("Unable to create file.\n" + reason + ".", "File Error");
            return NormalEnding(JobOutcome::Failed);
        }
        m_context.SetStatus("Reseting Drive.");
        // The disk in the drive decides how many sectors make the image.
        m_drive = OpenDrive(DriveForJob(m_context, DriveNeed::Reading, "Reseting Drive."), m_disk,
                            DriveStart::AfterReset);
        if (m_drive == nullptr)
            return m_context.m_bRunning == 0 ? CancelEnding() : NoDiskFormatEnding();
        const int total = Geometry().TotalSectors();
        m_context.SetProgressRange(0, total);
        for (int n = 0; n < total; ++n) {
            if (m_context.m_bRunning == 0)
                return CancelEnding();
            if (m_drive->ReadSector(m_sector, n) != 0)
                return FailureEnding();
            if (n == 0)
                m_disk.bootSectorNote = BootSectorDisagreement(Geometry(), m_sector);
            if (!AppendSector())
                return WriteFailureEnding();
            m_read.Add(m_sector, kBytesPerSector);
            if (m_goOnAsRescue != nullptr)
                m_sectorsRead.insert(m_sectorsRead.end(), m_sector, m_sector + kBytesPerSector);
            ++m_sectorsDone;
            if (m_sectorsDone % Geometry().SectorsPerTrack() == 0) {
                if (m_context.m_bRunning == 0)
                    return CancelEnding();
                ReportTrackDone(m_context, ReadingStatusText(m_sectorsDone, total), m_sectorsDone,
                                total);
            }
        }
        // The disk is read: the drive is free for others while the image is
        // finished and the last box waits for the person.
        ReleaseDrive();
        if (!FinishTarget(reason))
            return WriteFailureEnding(reason);
        const bool imageMade = !Compressed() || RunCompressionStage(m_context, m_rawPath, m_workDir);
        m_context.ShowReady();
        if (!imageMade)
            return NormalEnding(JobOutcome::Failed);
        m_context.ShowCompletion("Image creation successful.\n" + DiskInDriveText(m_disk), "Done",
                                 m_read.Finish().sha256);
        return NormalEnding(JobOutcome::Succeeded);
    }

private:
    const DiskGeometry& Geometry() const { return m_disk.format->geometry; }

    // Lets go of the drive, once it is open.
    void ReleaseDrive()
    {
        if (m_drive != nullptr)
            m_drive->Release();
    }

    std::string SectorsOfDisk(int count) const
    {
        return std::to_string(count) + " of " + std::to_string(Geometry().TotalSectors()) +
               " sectors";
    }

    // The drive could not be reached, or holds a disk of no known format:
    // nothing was read, and nothing of the user's changes.
    JobOutcome NoDiskFormatEnding()
    {
        ReleaseDrive();
        DiscardTarget();
        m_context.ShowReady();
        m_context.ShowSystemError(m_disk.failure + "\nNothing was read: " + SavePath() +
                                  " is left as it was.");
        return NormalEnding(JobOutcome::Failed);
    }

    bool Compressed() const { return m_context.m_bCompressed != 0; }
    const std::string& SavePath() const { return m_context.m_strSavePath; }

    // Where the sectors go: the working file of the save path, or the raw
    // image in the job's directory.
    bool OpenTarget(std::string& reason)
    {
        if (IsTheDrive(SavePath(), m_context.m_drive)) {
            reason = SavePath() + " is the drive being read; choose another file for the image";
            return false;
        }
        if (!Compressed()) {
            if (!m_output.Open(SavePath(), reason))
                return false;
            m_target = m_output.Stream();
            m_targetName = SavePath();
            return true;
        }
        if (!m_workDir.Create(reason))
            return false;
        m_rawPath = m_workDir.FilePath(kTemporaryRawImageName);
        m_openRaw.reset(std::fopen(m_rawPath.c_str(), "wb"));
        m_target = m_openRaw.get();
        if (m_target == nullptr) {
            reason = m_rawPath + ": " + std::strerror(errno);
            return false;
        }
        m_targetName = "the temporary image " + m_rawPath;
        return true;
    }

    bool AppendSector()
    {
        errno = 0;
        const bool written = std::fwrite(m_sector, 1, kBytesPerSector, m_target) == kBytesPerSector &&
                             std::fflush(m_target) == 0;
        if (!written)
            m_writeError = errno != 0 ? errno : EIO;
        return written;
    }

    // Puts a raw image in place, or closes the temporary one for the
    // compression stage.  Closing writes out what the stream still buffers,
    // so it can fail too.
    bool FinishTarget(std::string& reason)
    {
        m_target = nullptr;
        if (!Compressed())
            return m_output.Commit(reason);
        errno = 0;
        std::FILE* raw = m_openRaw.release();
        if (raw == nullptr || std::fclose(raw) == 0)
            return true;
        reason = m_rawPath + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }

    JobOutcome NormalEnding(JobOutcome outcome)
    {
        m_context.RestoreAfterJob(JobKind::Read);
        return outcome;
    }

    // A sector could not be read: the system's text first, taken while the
    // error is still that of the failed read; then which sector, and what
    // became of the sectors read before it.
    JobOutcome FailureEnding()
    {
        const std::string systemText = m_drive->LastErrorText();
        ReleaseDrive();
        const std::string stopped = (systemText.empty() ? "" : systemText + "\n") +
                                    "Reading stopped at " + SectorText(Geometry(), m_sectorsDone) + ".";
        if (GoOnAsRescue(stopped)) {
            DiscardTarget();
            return NormalEnding(JobOutcome::Failed);
        }
        m_context.ShowSystemError(stopped + " " + KeepSectorsRead());
        return NormalEnding(JobOutcome::Failed);
    }

    // Offers a rescue from where the read stopped, where one can start
    // afresh; on Yes hands it the sectors read.  False when not offered
    // or declined, and the read's own rule keeps the sectors.
    bool GoOnAsRescue(const std::string& stopped)
    {
        if (m_goOnAsRescue == nullptr || !RescueStartsAfresh(SavePath()))
            return false;
        const std::string question =
            stopped + "\n\nGo on as a rescue from here? The " + SectorsOfDisk(m_sectorsDone) +
            " read are kept, and the rest of the disk is read around the damaged sectors into " +
            SavePath() + ", with a map of what is rescued in " + RescueMapPathOf(SavePath()) +
            ".\nNo keeps the sectors read as a plain read does.";
        if (!m_context.OfferRescue(question, kSystemErrorCaption))
            return false;
        *m_goOnAsRescue = RescueSeed{Geometry(), std::move(m_sectorsRead)};
        return true;
    }

    // The sectors read before a failure stay at the save path when it held
    // no file; else, and for a compressed image, beside it as a raw image
    // under a name nothing had.  Without any, nothing changes.
    std::string KeepSectorsRead()
    {
        std::string reason;
        if (m_sectorsDone == 0) {
            DiscardTarget();
            return "No sector was read: " + SavePath() + " is left as it was.";
        }
        if (!Compressed() && m_output.ReplacesAFile())
            return KeepBesideTheEarlierFile();
        if (!FinishTarget(reason))
            return "The " + SectorsOfDisk(m_sectorsDone) + " read could not be saved: " + reason +
                   ".";
        if (!Compressed())
            return "The image " + SavePath() + " is incomplete: it holds the first " +
                   SectorsOfDisk(m_sectorsDone) + "." +
                   (m_output.IsDirect() ? std::string() : MarkUnfinished(SavePath()));
        std::string where =
            KeepUnderFreeName(m_rawPath, PathWithoutExtension(SavePath()), ".img", reason);
        if (where.empty()) {
            m_workDir.Keep();
            where = m_rawPath;
        }
        return KeptBesideText(where) + MarkUnfinished(where);
    }

    // Writes the map beside the sectors kept at imagePath: those read are
    // rescued, the rest not tried, so that a rescue into the same image
    // goes on where the read stopped, and no job takes the part for a
    // whole disk of a smaller format.  A map already there stays.  Returns
    // the sentence that says so.
    std::string MarkUnfinished(const std::string& imagePath) const
    {
        const std::string mapPath = RescueMapPathOf(imagePath);
        std::error_code ignored;
        if (std::filesystem::exists(Utf8Path(mapPath), ignored))
            return " No map was written beside it, as " + mapPath + " is there already.";
        RescueMap map(Geometry().TotalSectors());
        for (int n = 0; n < m_sectorsDone; ++n)
            map.SetState(n, SectorState::Finished);
        map.SetPosition(RescuePhase::Copying, 1, m_sectorsDone);
        const MapFileHeader header{"(a read that stopped at sector " + std::to_string(m_sectorsDone) + ")",
                                   MapTimeNow()};
        std::string error;
        if (!WriteMapFile(mapPath, map, header, error))
            return " Its map could not be written: " + error + ".";
        return " Its map " + mapPath + " marks the rest as not read; a rescue into " + imagePath +
               " goes on from there.";
    }

    // The file at the save path stays; the sectors read are put beside it.
    std::string KeepBesideTheEarlierFile()
    {
        m_target = nullptr;
        std::string reason;
        const std::string where =
            m_output.CommitUnderFreeName(PathWithoutExtension(SavePath()), ".img", reason);
        if (where.empty())
            return "The " + SectorsOfDisk(m_sectorsDone) + " read could not be saved: " + reason +
                   ".";
        return KeptBesideText(where) + MarkUnfinished(where);
    }

    std::string KeptBesideText(const std::string& where) const
    {
        return "The first " + SectorsOfDisk(m_sectorsDone) + " are kept as a raw image in " +
               where + "; " + SavePath() + " is left as it was.";
    }

    void DiscardTarget()
    {
        m_target = nullptr;
        if (Compressed()) {
            m_openRaw.reset();
        } else {
            m_output.Abandon();
        }
    }

    // The image file could not take the sectors (a full disk, say).
    JobOutcome WriteFailureEnding(const std::string& reason = {})
    {
        ReleaseDrive();
        DiscardTarget();
        std::string text = reason.empty() ? "Unable to write the image file " + m_targetName +
                                                ": " + std::strerror(m_writeError) + "."
                                          : "Unable to write the image file " + reason + ".";
        if (m_output.IsDirect())
            text += "\nThe file is incomplete: it holds at most the first " +
                    SectorsOfDisk(m_sectorsDone) + ".";
        else
            text += "\nNo image was saved: " + SavePath() + " is left as it was.";
        m_context.ShowMessage(text, "File Error");
        return NormalEnding(JobOutcome::Failed);
    }

    JobOutcome CancelEnding()
    {
        m_context.SetJobPhase(JobPhase::ReadEnded);
        m_context.SetJobButton(JobKind::Read, JobButtonState::Idle);
        m_context.ShowReady();
        m_context.SetProgressPos(0);
        ReleaseDrive();
        DiscardTarget();
        m_context.ShowMessage("Operation Cancelled.", "Alert!");
        m_context.m_bRunning = 0;
        return JobOutcome::Cancelled;
    }

    CJobContext& m_context;
    COutputFile m_output;     // the save path's working file, without compression
    CJobTempDir m_workDir;    // the job's own directory, with compression
    std::string m_rawPath;    // the raw image in it
    OwnedStream m_openRaw;          // the raw image's stream while it is open
    std::FILE* m_target = nullptr;  // where sectors are appended: m_openRaw's or m_output's
    std::string m_targetName;       // how messages name it
    std::unique_ptr<Drive> m_drive;  // the drive read, once opened
    DiskInDrive m_disk;             // the disk being read, found once when the job starts
    std::uint8_t m_sector[kBytesPerSector] = {};
    int m_sectorsDone = 0;
    int m_writeError = 0;
    DiskHasher m_read;  // of the sectors read so far
    std::optional<RescueSeed>* m_goOnAsRescue;
    std::vector<std::uint8_t> m_sectorsRead;  // kept only when a rescue may be offered
};
}  // namespace

JobOutcome RunReadJob(CJobContext& context)
{
    return ReadJob(context, nullptr).Run();
}

JobOutcome RunReadJobOfferingRescue(CJobContext& context, std::optional<RescueSeed>& goOnAsRescue)
{
    goOnAsRescue.reset();
    return ReadJob(context, &goOnAsRescue).Run();
}

unsigned ReadDiskThreadProc(CJobContext* context)
{
    return RunReadJob(*context) == JobOutcome::Cancelled ? 0 : 1;
}
