#include "jobs/hash_job.h"

#include "disk/disk_format.h"
#include "image/temp_image.h"
#include "jobs/image_rejection.h"
#include "jobs/write_preparation.h"

#include <filesystem>

namespace {
// The disk an image carries: all of it when its size is a known format's;
// otherwise what a write would put on a standard disk, the first 1.44 MB.
long long DiskBytesOf(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && FormatOfSize(static_cast<long long>(size)) != nullptr)
        return static_cast<long long>(size);
    return StandardFormat().geometry.TotalBytes();
}
}  // namespace

bool HashImageDisk(CJobContext& context, const std::string& path, DiskHashes& hashes)
{
    CJobTempDir workDir;
    std::string diskPath = path;
    std::string failure;
    const int preparation = PrepareImageForWrite(context, diskPath, workDir, failure);
    if (ReportImageRejection(context, preparation, failure))
        return false;
    switch (HashFileBytes(diskPath, DiskBytesOf(diskPath), hashes, failure)) {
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
