#include "jobs/read_job.h"

#include "disk/geometry.h"
#include "disk/sector_layer.h"
#include "image/compressed_image.h"
#include "image/partial_file.h"
#include "image/temp_image.h"
#include "image/unfinished_files.h"
#include "jobs/disk_steps.h"
#include "jobs/drive_session.h"
#include "jobs/progress_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
class ReadJob {
public:
    explicit ReadJob(CJobContext& context) : m_context(context) {}

    JobOutcome Run()
    {
        DetectPlatform();
        if (!ChooseTargetPath() || !OpenTarget()) {
            m_context.ShowMessage("Unable to create file.", "File Error");
            return NormalEnding(JobOutcome::Failed);
        }
        m_context.SetProgressRange(0, kSectorsPerDisk);
        m_context.SetStatus("Reseting Drive.");
        ResetDrive();
        for (int n = 0; n < kSectorsPerDisk; ++n) {
            if (m_context.m_bRunning == 0)
                return CancelEnding();
            if (!ReadDiskSector(m_sector, n))
                return FailureEnding();
            if (!AppendSector())
                return WriteFailureEnding();
            ++m_sectorsDone;
            if (m_sectorsDone % kSectorsPerTrack == 0) {
                if (m_context.m_bRunning == 0)
                    return CancelEnding();
                ReportTrackDone(m_context, ReadingStatusText(m_sectorsDone), m_sectorsDone);
            }
        }
        if (!CloseTarget())
            return WriteFailureEnding();
        const bool imageMade =
            m_context.m_bCompressed == 0 || RunCompressionStage(m_context, m_targetPath);
        m_context.ShowReady();
        if (!imageMade)
            return NormalEnding(JobOutcome::Failed);
        m_context.ShowMessage("Image creation successful.", "Done");
        return NormalEnding(JobOutcome::Succeeded);
    }

private:
    bool ChooseTargetPath()
    {
        if (m_context.m_bCompressed == 0) {
            m_targetPath = m_context.m_strSavePath;
            return true;
        }
        std::string reason;
        return TemporaryRawImagePath(m_targetPath, reason);
    }

    bool OpenTarget()
    {
        m_target = std::fopen(m_targetPath.c_str(), "wb");
        if (m_target != nullptr)
            m_unfinished.Register(m_targetPath, UnfinishedKind::File);
        return m_target != nullptr;
    }

    bool AppendSector()
    {
        const bool written = std::fwrite(m_sector, 1, kBytesPerSector, m_target) == kBytesPerSector &&
                             std::fflush(m_target) == 0;
        if (!written)
            m_writeError = errno;
        return written;
    }

    // Closing writes out what the stream still buffers, so it can fail too.
    bool CloseTarget()
    {
        const int result = std::fclose(m_target);
        m_target = nullptr;
        if (result != 0)
            m_writeError = errno;
        return result == 0;
    }

    JobOutcome NormalEnding(JobOutcome outcome)
    {
        m_context.RestoreAfterJob(JobKind::Read);
        return outcome;
    }

    // A sector could not be read: the system's text first, while the error
    // is still that of the failed read; the sectors read so far are kept.
    JobOutcome FailureEnding()
    {
        ShowLastError();
        CloseTarget();
        return NormalEnding(JobOutcome::Failed);
    }

    // The image file could not take the sectors (a full disk, say).
    JobOutcome WriteFailureEnding()
    {
        const std::string reason = std::strerror(m_writeError);
        if (m_target != nullptr)
            CloseTarget();
        m_context.ShowMessage("Unable to write the image file " + m_targetPath + ": " + reason +
                                  ".\nThe file is incomplete: it holds at most the first " +
                                  std::to_string(m_sectorsDone) + " of " +
                                  std::to_string(kSectorsPerDisk) + " sectors.",
                              "File Error");
        return NormalEnding(JobOutcome::Failed);
    }

    JobOutcome CancelEnding()
    {
        m_context.EnableLockSet(JobKind::Read);
        m_context.SetJobButton(JobKind::Read, JobButtonState::Idle);
        m_context.ShowReady();
        m_context.SetProgressPos(0);
        std::fclose(m_target);
        m_target = nullptr;
        m_context.ShowMessage("Operation Cancelled.", "Alert!");
        m_context.m_bRunning = 0;
        RemovePartialFile(m_targetPath);
        return JobOutcome::Cancelled;
    }

    CJobContext& m_context;
    std::string m_targetPath;
    std::FILE* m_target = nullptr;
    CUnfinishedPath m_unfinished;  // the target, while the job runs
    std::uint8_t m_sector[kBytesPerSector] = {};
    int m_sectorsDone = 0;
    int m_writeError = 0;
};
}  // namespace

JobOutcome RunReadJob(CJobContext& context)
{
    DriveSession session;
    return ReadJob(context).Run();
}

unsigned ReadDiskThreadProc(CJobContext* context)
{
    return RunReadJob(*context) == JobOutcome::Cancelled ? 0 : 1;
}
