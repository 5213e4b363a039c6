#include "jobs/hash_job.h"

#include "disk/geometry.h"
#include "image/temp_image.h"
#include "jobs/image_rejection.h"
#include "jobs/write_preparation.h"

bool HashImageDisk(CJobContext& context, const std::string& path, DiskHashes& hashes)
{
    CJobTempDir workDir;
    std::string diskPath = path;
    std::string failure;
    const int preparation = PrepareImageForWrite(context, diskPath, workDir, failure);
    if (ReportImageRejection(context, preparation, failure))
        return false;
    switch (HashFileBytes(diskPath, kBytesPerDisk, hashes, failure)) {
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
