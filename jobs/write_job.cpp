#include "jobs/write_job.h"

#include "disk/geometry.h"
#include "disk/sector_layer.h"
#include "image/disk_hashes.h"
#include "jobs/control_ids.h"
#include "jobs/disk_steps.h"
#include "jobs/drive_session.h"
#include "jobs/image_rejection.h"
#include "jobs/progress_text.h"
#include "jobs/verify_step.h"
#include "jobs/write_preparation.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr const char* kVerifyFailedCaption = "Verify Failed";

class WriteJob {
public:
    explicit WriteJob(CJobContext& context) : m_context(context) {}

    JobOutcome Run()
    {
        m_path = m_context.m_strOpenPath;
        m_preparation = PrepareImageForWrite(m_context, m_path, m_workDir, m_failure);
        m_context.EnableControl(kIdWrite, false);
        if (ReportImageRejection(m_context, m_preparation, m_failure))
            return Ending(JobOutcome::Failed);
        m_context.EnableControl(kIdWrite, true);
        if (m_context.m_bRunning == 0)
            return CancelEnding();
        if (!OpenImage()) {
            m_context.ShowMessage(kInvalidImageText, kCannotOpenCaption);
            return Ending(JobOutcome::Failed);
        }
        // An image shorter than a disk (an unpacked stream can be) would
        // leave sectors without content; it is refused before the first one.
        if (!ImageFillsADisk()) {
            m_context.ShowMessage(kInvalidImageText, kTooShortCaption);
            return Ending(JobOutcome::Failed);
        }
        DetectPlatform();
        m_context.SetProgressRange(0, kSectorsPerDisk);
        for (int n = 0; n < kSectorsPerDisk; ++n) {
            if (!ReadImageSector())
                return ImageReadFailureEnding();
            if (m_context.m_bRunning == 0)
                return CancelEnding();
            if (!WriteDiskSector(m_sector, n))
                return FailureEnding();
            m_written.Add(m_sector, kBytesPerSector);
            ++m_sectorsDone;
            if (m_sectorsDone % kSectorsPerTrack == 0) {
                if (m_context.m_bRunning == 0)
                    return CancelEnding();
                ReportTrackDone(m_context, WritingStatusText(m_sectorsDone), m_sectorsDone);
            }
        }
        // Buffered sectors must be on the medium before the write is called
        // complete; a failure here is a failed write.
        if (FlushDrive() != 0)
            return FailureEnding();
        std::string sha256 = m_written.Finish().sha256;
        if (m_context.m_bVerify != 0) {
            const VerifyReport report = VerifyDisk(m_context, m_image);
            if (report.result != VerifyResult::Same)
                return VerifyEnding(report);
            sha256 = report.sha256;
        }
        m_context.ShowCompletion("Image Writting Completed", "Done!", sha256);
        m_context.SetProgressPos(0);
        CloseImage();
        return Ending(JobOutcome::Succeeded);
    }

private:
    bool OpenImage()
    {
        m_image = std::fopen(m_path.c_str(), "rb");
        return m_image != nullptr;
    }

    bool ImageFillsADisk()
    {
        if (std::fseek(m_image, 0, SEEK_END) != 0)
            return false;
        const long length = std::ftell(m_image);
        std::rewind(m_image);
        return length >= kBytesPerDisk;
    }

    bool ReadImageSector()
    {
        errno = 0;
        if (std::fread(m_sector, 1, kBytesPerSector, m_image) == kBytesPerSector)
            return true;
        m_readError = errno != 0 ? errno : EIO;
        return false;
    }

    void CloseImage()
    {
        if (m_image != nullptr)
            std::fclose(m_image);
        m_image = nullptr;
    }

    JobOutcome Ending(JobOutcome outcome)
    {
        CloseImage();
        m_context.RestoreAfterJob(JobKind::Write);
        return outcome;
    }

    // The sectors handed over so far may still wait for the rest of their
    // track in the sector layer; the disk holds them, as the endings say,
    // only once they are flushed.  A failure here is a failed write.
    bool PutHandedOverSectorsOnDisk()
    {
        return m_sectorsDone == 0 || FlushDrive() == 0;
    }

    // A sector could not be written: the system's text first, while the
    // error is still that of the failed write.
    JobOutcome FailureEnding()
    {
        ShowLastError();
        return Ending(JobOutcome::Failed);
    }

    // The image file stopped delivering sectors (it changed, or the medium
    // holding it failed) after the disk was partly written.
    JobOutcome ImageReadFailureEnding()
    {
        if (!PutHandedOverSectorsOnDisk())
            return FailureEnding();
        m_context.ShowMessage("Unable to read the image file " + m_path + ": " +
                                  std::strerror(m_readError) + ".\nThe disk holds the first " +
                                  std::to_string(m_sectorsDone) + " of " +
                                  std::to_string(kSectorsPerDisk) + " sectors only.",
                              "File Error");
        return Ending(JobOutcome::Failed);
    }

    // The disk was written but does not give the image back, could not be
    // read back, or the user stopped the check: never called complete.
    JobOutcome VerifyEnding(const VerifyReport& report)
    {
        switch (report.result) {
        case VerifyResult::Cancelled:
            m_context.ShowMessage("Verifying cancelled by user: the disk was written but not "
                                  "verified.",
                                  "Stopped");
            return Ending(JobOutcome::Cancelled);
        case VerifyResult::Differs:
            m_context.ShowMessage(VerifyDifferenceText(report), kVerifyFailedCaption);
            return Ending(JobOutcome::Failed);
        default:
            m_context.ShowMessage("The disk was written but could not be read back to verify it" +
                                      (report.failure.empty() ? "" : ": " + report.failure) + ".",
                                  kVerifyFailedCaption);
            return Ending(JobOutcome::Failed);
        }
    }

    JobOutcome CancelEnding()
    {
        if (!PutHandedOverSectorsOnDisk())
            return FailureEnding();
        m_context.ShowMessage("Image Writting cancled by user", "Stopped");
        return Ending(JobOutcome::Cancelled);
    }

    CJobContext& m_context;
    CJobTempDir m_workDir;  // holds the unpacked image of a packed one; goes with the job
    std::string m_path;
    std::string m_failure;  // the reason PrepareImageForWrite gives
    int m_preparation = kImageUnpackFailed;
    std::FILE* m_image = nullptr;
    std::uint8_t m_sector[kBytesPerSector] = {};
    int m_sectorsDone = 0;
    int m_readError = 0;
    DiskHasher m_written;  // of the sectors handed to the drive
};
}  // namespace

JobOutcome RunWriteJob(CJobContext& context)
{
    DriveSession session;
    return WriteJob(context).Run();
}

unsigned WriteDiskThreadProc(CJobContext* context)
{
    RunWriteJob(*context);
    return 1;
}
