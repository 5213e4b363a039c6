#include "jobs/write_job.h"

#include "disk/disk_format.h"
#include "disk/drive.h"
#include "image/disk_hashes.h"
#include "jobs/disk_steps.h"
#include "jobs/drive_for_job.h"
#include "jobs/image_rejection.h"
#include "jobs/leftover_cleanup.h"
#include "jobs/progress_text.h"
#include "jobs/unfinished_image.h"
#include "jobs/verify_step.h"
#include "jobs/write_preparation.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {
constexpr const char* kVerifyFailedCaption = "Verify Failed";
constexpr int kBytesPerSector = DiskGeometry::kBytesPerSector;
constexpr const char* kInvalidImageText = "Invalid Image File Please Make sure file is valid!!!";
constexpr const char* kTooShortCaption = "Invalide Image";
constexpr const char* kCannotOpenCaption = "Unable to open";
constexpr const char* kWrongFormatCaption = "Wrong Disk Format";

std::string SizeText(const DiskGeometry& geometry)
{
    return std::to_string(geometry.TotalSectors()) + " sectors (" +
           ByteCountText(geometry.TotalBytes()) + ")";
}

// An image of one format and a disk of another: Mirvel writes sectors, it
// does not lay out tracks, so the disk cannot become the image's format.
std::string WrongFormatText(const DiskFormat& image, const DiskFormat& disk)
{
    return "The image is a disk of " + std::string(image.description) +
           ", but the disk in the drive is " + disk.description +
           ".\nMirvel writes an image only onto a disk of the same format, and formatting a disk "
           "is not Mirvel's job: format the disk as " + image.name +
           " with a formatting tool (such as mformat, or format on Windows), or use a disk of "
           "that format.\nNothing was written to the disk.";
}

class WriteJob {
public:
    explicit WriteJob(CJobContext& context) : m_context(context) {}

    JobOutcome Run()
    {
        m_path = m_context.m_strOpenPath;
        ClearLeftoverWork(m_context, {});
        if (const auto unfinished = FindUnfinishedImage(m_path)) {
            m_context.ShowMessage(UnfinishedImageText(m_path, *unfinished) +
                                      "\nNothing was written to the disk.",
                                  kUnfinishedImageCaption);
            return Ending(JobOutcome::Failed);
        }
        m_preparation = PrepareImageForWrite(m_context, m_path, m_workDir, m_failure);
        m_context.SetJobPhase(JobPhase::CheckingImage);
        if (ReportImageRejection(m_context, m_preparation, m_failure))
            return Ending(JobOutcome::Failed);
        m_context.SetJobPhase(JobPhase::ImageChecked);
        if (m_context.m_bRunning == 0)
            return CancelEnding();
        if (!OpenImage()) {
            m_context.ShowMessage(kInvalidImageText, kCannotOpenCaption);
            return Ending(JobOutcome::Failed);
        }
        // The disk in the drive decides how many sectors are written, and
        // whether the image fits it; both before the first sector.  A flux
        // image being made takes the image's format.
        m_drive = OpenDriveToWrite(DriveForJob(m_context, DriveNeed::Writing, kPreparingStatus), m_disk,
                                   FormatOfSize(ImageLength()));
        if (m_drive == nullptr)
            return m_context.m_bRunning == 0 ? CancelEnding() : NoDiskFormatEnding();
        if (!ImageFitsTheDisk())
            return Ending(JobOutcome::Failed);
        const int total = Geometry().TotalSectors();
        m_context.SetProgressRange(0, total);
        for (int n = 0; n < total; ++n) {
            if (!ReadImageSector())
                return ImageReadFailureEnding();
            if (m_context.m_bRunning == 0)
                return CancelEnding();
            if (m_drive->WriteSector(m_sector, n) != 0)
                return FailureEnding();
            m_written.Add(m_sector, kBytesPerSector);
            ++m_sectorsDone;
            if (m_sectorsDone % Geometry().SectorsPerTrack() == 0) {
                if (m_context.m_bRunning == 0)
                    return CancelEnding();
                ReportTrackDone(m_context, WritingStatusText(m_sectorsDone, total), m_sectorsDone,
                                total);
            }
        }
        // Buffered sectors must be on the medium before the write is called
        // complete; a failure here is a failed write.
        if (m_drive->Flush() != 0)
            return FailureEnding();
        std::string sha256 = m_written.Finish().sha256;
        if (m_context.m_bVerify != 0) {
            const VerifyReport report = VerifyDisk(m_context, *m_drive, m_image);
            if (report.result != VerifyResult::Same)
                return VerifyEnding(report);
            sha256 = report.sha256;
        }
        ReleaseDrive();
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

    const DiskGeometry& Geometry() const { return m_disk.format->geometry; }

    // Lets go of the drive, once it is open.
    void ReleaseDrive()
    {
        if (m_drive != nullptr)
            m_drive->Release();
    }

    long long ImageLength()
    {
        if (std::fseek(m_image, 0, SEEK_END) != 0)
            return -1;
        const long length = std::ftell(m_image);
        std::rewind(m_image);
        return length;
    }

    // An image of a known format's size is a disk of that format, and only
    // a disk of the same format takes it.  Any other image is measured
    // against the disk: a shorter one would leave sectors without content
    // and is refused; of a longer one the disk's worth is written, with a
    // warning.  Shows why when it returns false.
    bool ImageFitsTheDisk()
    {
        const long long length = ImageLength();
        if (length < 0) {
            ReleaseDrive();
            m_context.ShowMessage(kInvalidImageText, kCannotOpenCaption);
            return false;
        }
        const DiskFormat* imageFormat = FormatOfSize(length);
        if (imageFormat != nullptr && imageFormat != m_disk.format) {
            ReleaseDrive();
            m_context.ShowMessage(WrongFormatText(*imageFormat, *m_disk.format),
                                  kWrongFormatCaption);
            return false;
        }
        if (imageFormat == nullptr && length < Geometry().TotalBytes()) {
            ReleaseDrive();
            m_context.ShowMessage(std::string(kInvalidImageText) + "\nThe image holds " +
                                      ByteCountText(length) + ", less than the disk in the drive (" +
                                      m_disk.format->description + ") takes: " +
                                      SizeText(Geometry()) + ".",
                                  kTooShortCaption);
            return false;
        }
        if (imageFormat == nullptr)
            m_context.ShowMessage(LongerThanADiskText(Geometry()), kWarningCaption);
        return true;
    }

    // The drive could not be reached, or holds a disk of no known format.
    JobOutcome NoDiskFormatEnding()
    {
        ReleaseDrive();
        m_context.ShowReady();
        m_context.ShowSystemError(m_disk.failure + "\nNothing was written to the disk.");
        return Ending(JobOutcome::Failed);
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
        return m_sectorsDone == 0 || m_drive->Flush() == 0;
    }

    // A sector could not be written: the system's text is taken first,
    // while the error is still that of the failed write, and the drive let
    // go before the box waits for the person.
    JobOutcome FailureEnding()
    {
        const std::string systemText = m_drive->LastErrorText();
        ReleaseDrive();
        if (!systemText.empty())
            m_context.ShowSystemError(systemText);
        return Ending(JobOutcome::Failed);
    }

    // The image file stopped delivering sectors (it changed, or the medium
    // holding it failed) after the disk was partly written.
    JobOutcome ImageReadFailureEnding()
    {
        if (!PutHandedOverSectorsOnDisk())
            return FailureEnding();
        ReleaseDrive();
        m_context.ShowMessage("Unable to read the image file " + m_path + ": " +
                                  std::strerror(m_readError) + ".\nThe disk holds the first " +
                                  std::to_string(m_sectorsDone) + " of " +
                                  std::to_string(Geometry().TotalSectors()) + " sectors only.",
                              "File Error");
        return Ending(JobOutcome::Failed);
    }

    // The disk was written but does not give the image back, could not be
    // read back, or the user stopped the check: never called complete.
    JobOutcome VerifyEnding(const VerifyReport& report)
    {
        ReleaseDrive();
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
        ReleaseDrive();
        m_context.ShowMessage("Image Writting cancled by user", "Stopped");
        return Ending(JobOutcome::Cancelled);
    }

    CJobContext& m_context;
    CJobTempDir m_workDir;  // holds the unpacked image of a packed one; goes with the job
    std::string m_path;
    std::string m_failure;  // the reason PrepareImageForWrite gives
    int m_preparation = kImageUnpackFailed;
    std::unique_ptr<Drive> m_drive;  // the drive written, once opened
    DiskInDrive m_disk;  // the disk being written, found once before the first sector
    std::FILE* m_image = nullptr;
    std::uint8_t m_sector[kBytesPerSector] = {};
    int m_sectorsDone = 0;
    int m_readError = 0;
    DiskHasher m_written;  // of the sectors handed to the drive
};
}  // namespace

JobOutcome RunWriteJob(CJobContext& context)
{
    return WriteJob(context).Run();
}

unsigned WriteDiskThreadProc(CJobContext* context)
{
    RunWriteJob(*context);
    return 1;
}
