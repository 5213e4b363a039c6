/*
 * Classifies the chosen image by its content and unpacks a packed one into the job's temporary
 * directory. Each unpacking outcome maps to an ImageCheckResult, with the reason put in failure.
 * PrepareImageForWrite decides from the check, and Unpack does the work, pointing path at the
 * unpacked file on success.
 */
#include "jobs/write_preparation.h"

#include "image/disk_unpacker.h"
#include "image/image_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
int Unpack(CJobContext& context, std::string& path, const ImageCheck& check,
           CJobTempDir& workDir, std::string& failure)
{
    // The directory is created only when an image needs unpacking, so a raw image never touches
    // it.
    if (!workDir.Create(failure))
        return kImageNoWorkSpace;
    const std::string unpackedPath = workDir.FilePath(kTemporaryRawImageName);
    std::FILE* unpacked = std::fopen(unpackedPath.c_str(), "wb");
    if (unpacked == nullptr) {
        failure = unpackedPath + ": " + std::strerror(errno);
        return kImageNoWorkSpace;
    }
    context.SetBusy(true);
    context.SetStatus("Unpacking Image ...");
    std::string reason;
    UnpackStatus status = UnpackDisk(path, check.streamOffset, unpacked, reason);
    // Cleared so that a close failure with no errno of its own reads as EIO.
    errno = 0;
    // A close failure overrides every status but Corrupt: an unpacked file that could not be
    // finished is not a disk, while a corrupt stream stays reported as corrupt.
    if (std::fclose(unpacked) != 0 && status != UnpackStatus::Corrupt) {
        status = UnpackStatus::TargetUnwritable;
        reason = std::strerror(errno != 0 ? errno : EIO);
    }
    context.SetBusy(false);
    switch (status) {
    case UnpackStatus::Corrupt:
        // Corrupt sets no failure text.
        return kImageUnpackFailed;
    case UnpackStatus::ImageUnreadable:
        failure = reason;
        return kImageCannotOpen;
    case UnpackStatus::TargetUnwritable:
        failure = "the temporary directory " + workDir.Path() +
                  " cannot take the unpacked disk: " + reason;
        return kImageNoWorkSpace;
    case UnpackStatus::UnpackedFirstDisk:  // the write job measures it against the disk
    case UnpackStatus::Unpacked:
        break;
    }
    context.SetStatus(kPreparingStatus);
    // path changes only on success, so every failure above leaves the caller's path as it was.
    path = unpackedPath;
    return kImageUnpacked;
}
}  // namespace

std::string LongerThanADiskText(const DiskGeometry& disk)
{
    return "The image holds more than one disk: only its first " +
           std::to_string(disk.TotalSectors()) + " sectors (" + ByteCountText(disk.TotalBytes()) +
           ") are used.";
}

std::string LongerThanAnyDiskText()
{
    return "The image holds more than any disk: only its first " + ByteCountText(UnpackLimit()) +
           " are unpacked.";
}

int PrepareImageForWrite(CJobContext& context, std::string& path, CJobTempDir& workDir,
                         std::string& failure)
{
    const ImageCheck check = CheckImageContent(path, failure);
    // Returns before any status is shown, so an unopenable file never shows "Checking Image".
    if (check.kind == ImageKind::CannotOpen)
        return kImageCannotOpen;
    context.SetStatus("Checking Image");
    switch (check.kind) {
    case ImageKind::TooShort:
        return kImageTooShort;
    case ImageKind::Raw:
        return kImageRaw;
    default:
        return Unpack(context, path, check, workDir, failure);
    }
}
