/*
 * Classifies an image file by its content. It measures the file, looks for a three-byte trailer at
 * the end and a bzip2 stream start at the beginning, and asks LocateEmbeddedImage about an
 * embedded image. Failing all of those, it compares the length with the smallest known disk
 * format. The file is opened once for the first two checks and closed before the embedded-image
 * check, which works from the path.
 */
#include "image/image_check.h"

#include "disk/disk_format.h"
#include "image/embedded_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr char kTrailer[] = "CIM";
// Must equal the length of kTrailer without its terminating null.
constexpr long kTrailerSize = 3;

// A bzip2 stream starts with "BZh", the block size digit, then the magic
// number of its first block or, for an empty stream, of its end.
bool StartsWithBzip2Stream(std::FILE* file)
{
    static constexpr unsigned char kBlockMagic[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
    static constexpr unsigned char kEndMagic[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    unsigned char head[10];
    // A file under ten bytes cannot hold a stream start and is rejected here.
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(head, 1, sizeof head, file) != sizeof head)
        return false;
    return std::memcmp(head, "BZh", 3) == 0 && head[3] >= '1' && head[3] <= '9' &&
           (std::memcmp(head + 4, kBlockMagic, 6) == 0 || std::memcmp(head + 4, kEndMagic, 6) == 0);
}

bool EndsInTrailer(std::FILE* file, long length)
{
    char last[kTrailerSize] = {};
    // The length test comes first, so a file under three bytes never seeks before its start.
    return length >= kTrailerSize && std::fseek(file, length - kTrailerSize, SEEK_SET) == 0 &&
           std::fread(last, 1, kTrailerSize, file) == kTrailerSize &&
           std::memcmp(last, kTrailer, kTrailerSize) == 0;
}

long long SmallestDiskBytes()
{
    // Takes the first of KnownFormats as the smallest disk, so that list must begin with its
    // smallest format.
    return KnownFormats().front().geometry.TotalBytes();
}
}  // namespace

ImageCheck CheckImageContent(const std::string& path, std::string& reason)
{
    ImageCheck check;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    long length = -1;
    if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    // A failed open, seek or ftell all leave length negative and give CannotOpen, the default
    // kind.
    if (length < 0) {
        // An errno of 0 falls back to EIO, so the reason always carries a system text.
        reason = path + ": " + std::strerror(errno != 0 ? errno : EIO);
        if (file != nullptr)
            std::fclose(file);
        return check;
    }
    const bool compressed = EndsInTrailer(file, length);
    // The start is read only without a trailer, since a trailer already decides the kind.
    const bool plainBzip2 = !compressed && StartsWithBzip2Stream(file);
    std::fclose(file);

    EmbeddedImage embedded;
    std::string notEmbedded;
    // Checked in this order, so a file matching several tests takes the first kind.
    if (compressed)
        check.kind = ImageKind::Compressed;
    else if (LocateEmbeddedImage(path, embedded, notEmbedded)) {
        check.kind = ImageKind::SelfExtracting;
        check.streamOffset = embedded.offset;
    } else if (plainBzip2)
        check.kind = ImageKind::PlainBzip2;
    else
        check.kind = length >= SmallestDiskBytes() ? ImageKind::Raw : ImageKind::TooShort;
    return check;
}

bool IsPackedImage(ImageKind kind)
{
    return kind == ImageKind::Compressed || kind == ImageKind::SelfExtracting ||
           kind == ImageKind::PlainBzip2;
}
