/*
 * Hashes the disk an image carries. Leftover work is cleared, and an unfinished image is refused
 * or taken as it is. The image is prepared as a write would prepare it, then the bytes that make
 * up its disk are hashed.
 */
#include "jobs/hash_job.h"

#include "disk/disk_format.h"
#include "image/temp_image.h"
#include "jobs/image_rejection.h"
#include "jobs/leftover_cleanup.h"
#include "jobs/write_preparation.h"
#include "platform/utf8_path.h"

#include <filesystem>

namespace {
long long FileLength(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(Utf8Path(path), error);
    return error ? 0 : static_cast<long long>(size);
}

// The disk an image carries: all of it when its size is a known format's;
// otherwise what a write would put on a standard disk, the first 1.44 MB.
long long DiskBytesOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(Utf8Path(path), error);
    // A file whose size matches no format, say 1000000 bytes, yields the standard disk's length,
    // its first 2880 sectors. A size that cannot be read yields that length too.
    if (!error && FormatOfSize(static_cast<long long>(size)) != nullptr)
        return static_cast<long long>(size);
    return StandardFormat().geometry.TotalBytes();
}
}  // namespace

bool HashImageDisk(CJobContext& context, const std::string& path, UnfinishedImageRule rule,
                   DiskHashes& hashes, std::optional<UnfinishedImage>& unfinished)
{
    // No target is passed, so only leftover job directories are cleared.
    ClearLeftoverWork(context, {});
    unfinished = FindUnfinishedImage(path);
    if (unfinished && rule == UnfinishedImageRule::Refuse) {
        context.ShowMessage(UnfinishedImageText(path, *unfinished), kUnfinishedImageCaption);
        return false;
    }
    CJobTempDir workDir;
    std::string diskPath = path;
    std::string failure;
    const int preparation = PrepareImageForWrite(context, diskPath, workDir, failure);
    // This can only be true under HashAsItIs, since Refuse has already returned. An unfinished
    // image that is raw or too short is hashed as the bytes it holds instead of being rejected.
    const bool rawAsItIs = unfinished && (preparation == kImageRaw || preparation == kImageTooShort);
    if (!rawAsItIs && ReportImageRejection(context, preparation, failure))
        return false;
    // diskPath may now name the unpacked copy in workDir, which lasts until return.
    const long long length = rawAsItIs ? FileLength(diskPath) : DiskBytesOf(diskPath);
    switch (HashFileBytes(diskPath, length, hashes, failure)) {
    case HashFileResult::Hashed:
        return true;
    case HashFileResult::TooShort:
        context.ShowMessage(kInvalidImageText, kTooShortCaption);
        return false;
    default:
        context.ShowMessage(std::string(kInvalidImageText) + "\n" + failure + ".",
                            kCannotOpenCaption);
        return false;
    }
}
