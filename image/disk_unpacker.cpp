/*
 * Runs one CFileDecompressor over the bzip2 stream at streamOffset, capped at UnpackLimit, and
 * maps its integer result onto UnpackStatus. For BZ_IO_ERROR the result is split by which side
 * failed, so the caller can blame the image or the target.
 */
#include "image/disk_unpacker.h"

#include "disk/disk_format.h"
#include "image/file_decompressor.h"

#include <bzlib.h>

#include <cerrno>
#include <cstring>

namespace {
// Every nonzero code other than kDecompressBeyondLimit is Corrupt, including BZ_UNEXPECTED_EOF and
// BZ_DATA_ERROR_MAGIC; BZ_IO_ERROR is handled by the caller before this.
UnpackStatus StatusOfCode(int code)
{
    switch (code) {
    case 0:
        return UnpackStatus::Unpacked;
    case kDecompressBeyondLimit:
        return UnpackStatus::UnpackedFirstDisk;
    default:
        return UnpackStatus::Corrupt;
    }
}
}  // namespace

long long UnpackLimit()
{
    // One sector more than the largest format, so an over-long stream unpacks to a size no format
    // has.
    return LargestFormat().geometry.TotalBytes() + DiskGeometry::kBytesPerSector;
}

UnpackStatus UnpackDisk(const std::string& path, std::int32_t streamOffset, std::FILE* target,
                        std::string& reason)
{
    CFileDecompressor decompressor;
    decompressor.UseTargetStream(target);
    if (decompressor.OpenSource(path) == 0) {
        reason = path + ": " + std::strerror(errno != 0 ? errno : EIO);
        return UnpackStatus::ImageUnreadable;
    }
    decompressor.SetOutputLimit(UnpackLimit());
    int code;
    try {
        decompressor.SetRange(streamOffset, 0);
        code = decompressor.Decompress(nullptr, 0);
    } catch (const CInvalidSizeError&) {
        // A range that SetRange rejects is treated like a stream cut short, and so it reports
        // Corrupt.
        code = BZ_UNEXPECTED_EOF;
    }
    decompressor.Close();
    if (code != BZ_IO_ERROR)
        return StatusOfCode(code);
    const int error = decompressor.LastStreamErrno();
    const std::string text = std::strerror(error != 0 ? error : EIO);
    // A target failure gets the system text alone, without the image path.
    if (decompressor.LastStreamFailure() == StreamFailure::Target) {
        reason = text;
        return UnpackStatus::TargetUnwritable;
    }
    reason = path + ": " + text;
    return UnpackStatus::ImageUnreadable;
}
