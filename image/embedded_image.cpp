/*
 * Finds and unpacks the compressed image appended to a self-extracting program. From the end of
 * the file there are a four-byte little-endian offset, then "CIM", and before that the bzip2
 * stream, which must start with "BZh" at that offset. CheckLayout checks all of this before
 * LocateEmbeddedImage reports an image. ExtractEmbeddedImage refuses a target that is the program
 * itself, unpacks through UnpackDisk into a COutputFile, and commits only on success.
 */
#include "image/embedded_image.h"

#include "image/disk_unpacker.h"
#include "image/output_file.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {
constexpr long kOffsetTrailerSize = 4;
constexpr long kCimTrailerSize = 3;
constexpr char kBzip2Magic[] = "BZh";

// False unless the seek succeeds and exactly count bytes are read.
bool ReadAt(std::FILE* file, long position, unsigned char* bytes, std::size_t count)
{
    return std::fseek(file, position, SEEK_SET) == 0 &&
           std::fread(bytes, 1, count, file) == count;
}

// Checks the file's layout; `file` is open and `length` is its size.
bool CheckLayout(std::FILE* file, long length, EmbeddedImage& image)
{
    unsigned char trailer[kOffsetTrailerSize];
    // The smallest file that can pass is 1 + 3 + 4 = 8 bytes.
    if (length < 1 + kCimTrailerSize + kOffsetTrailerSize ||
        !ReadAt(file, length - kOffsetTrailerSize, trailer, sizeof trailer))
        return false;
    // Little-endian, so the bytes 10 00 00 00 give offset 16. The top byte is widened before the
    // shift by 24 so that a byte of 0x80 or more stays unsigned.
    const unsigned long offset = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) |
                                 (static_cast<unsigned long>(trailer[3]) << 24);
    const long imageEnd = length - kOffsetTrailerSize;
    // The magic and "CIM" must both fit before the trailer. For a 100-byte file, imageEnd is 96,
    // so the offset may be at most 90. imageEnd must also fit the int32 fields of EmbeddedImage.
    if (offset < 1 || offset + 3 + kCimTrailerSize > static_cast<unsigned long>(imageEnd) ||
        imageEnd > std::numeric_limits<std::int32_t>::max())
        return false;
    unsigned char magic[3];
    unsigned char cim[kCimTrailerSize];
    if (!ReadAt(file, static_cast<long>(offset), magic, sizeof magic) ||
        std::memcmp(magic, kBzip2Magic, sizeof magic) != 0 ||
        !ReadAt(file, imageEnd - kCimTrailerSize, cim, sizeof cim) ||
        std::memcmp(cim, "CIM", sizeof cim) != 0)
        return false;
    // The byte before the offset must equal the one before it. An offset of 1 has no such pair and
    // skips this check.
    if (offset >= 2) {
        unsigned char lastAndFiller[2];
        if (!ReadAt(file, static_cast<long>(offset) - 2, lastAndFiller, sizeof lastAndFiller) ||
            lastAndFiller[0] != lastAndFiller[1])
            return false;
    }
    image.offset = static_cast<std::int32_t>(offset);
    // The length runs to the trailer, so it includes "CIM".
    image.length = static_cast<std::int32_t>(imageEnd - static_cast<long>(offset));
    return true;
}
}  // namespace

bool LocateEmbeddedImage(const std::string& programPath, EmbeddedImage& image, std::string& error)
{
    std::FILE* file = std::fopen(programPath.c_str(), "rb");
    if (file == nullptr) {
        error = programPath + ": " + std::strerror(errno);
        return false;
    }
    long length = -1;
    // If ftell fails it returns -1, which keeps length negative and reports no image.
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    const bool found = length >= 0 && CheckLayout(file, length, image);
    std::fclose(file);
    if (!found)
        error = programPath + " carries no disk image: it is not a self-extracting image.";
    return found;
}

namespace {
// Refuses a target that is the program itself: its image must stay readable
// while it is unpacked.
bool IsProgramItself(const std::string& programPath, const std::string& target, std::string& error)
{
    std::error_code ignored;
    // With the error_code overload, a target that does not exist yet gives false instead of
    // throwing, so the target counts as a different file.
    if (!std::filesystem::equivalent(Utf8Path(programPath), Utf8Path(target), ignored))
        return false;
    error = target + " is this program itself; choose another file.";
    return true;
}
}  // namespace

bool ExtractEmbeddedImage(const std::string& programPath, const EmbeddedImage& image,
                          const std::string& rawPath, bool& longerThanADisk, std::string& error)
{
    longerThanADisk = false;
    if (IsProgramItself(programPath, rawPath, error))
        return false;
    COutputFile output;
    if (!output.Open(rawPath, error))
        return false;
    std::string reason;
    // UnpackedFirstDisk still commits: at most one disk's worth was written and the caller is told
    // through longerThanADisk.
    switch (UnpackDisk(programPath, image.offset, output.Stream(), reason)) {
    case UnpackStatus::Corrupt:
        error = "the disk image inside " + programPath + " is damaged and cannot be unpacked.";
        return false;
    case UnpackStatus::ImageUnreadable:
        error = "cannot read the disk image: " + reason + ".";
        return false;
    case UnpackStatus::TargetUnwritable:
        error = "cannot write " + rawPath + ": " + reason + ".";
        return false;
    case UnpackStatus::UnpackedFirstDisk:
        longerThanADisk = true;
        break;
    case UnpackStatus::Unpacked:
        break;
    }
    // Commit only after a successful unpack, so any file at rawPath keeps its content on failure.
    if (!output.Commit(reason)) {
        error = "cannot write " + reason + ".";
        return false;
    }
    return true;
}
