#include "image/embedded_image.h"

#include "image/file_decompressor.h"
#include "image/partial_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {
constexpr long kOffsetTrailerSize = 4;
constexpr long kCimTrailerSize = 3;
constexpr char kBzip2Magic[] = "BZh";

bool ReadAt(std::FILE* file, long position, unsigned char* bytes, std::size_t count)
{
    return std::fseek(file, position, SEEK_SET) == 0 &&
           std::fread(bytes, 1, count, file) == count;
}

// Checks the file's layout; `file` is open and `length` is its size.
bool CheckLayout(std::FILE* file, long length, EmbeddedImage& image)
{
    unsigned char trailer[kOffsetTrailerSize];
    if (length < 1 + kCimTrailerSize + kOffsetTrailerSize ||
        !ReadAt(file, length - kOffsetTrailerSize, trailer, sizeof trailer))
        return false;
    const unsigned long offset = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) |
                                 (static_cast<unsigned long>(trailer[3]) << 24);
    const long imageEnd = length - kOffsetTrailerSize;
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
    if (offset >= 2) {
        unsigned char lastAndFiller[2];
        if (!ReadAt(file, static_cast<long>(offset) - 2, lastAndFiller, sizeof lastAndFiller) ||
            lastAndFiller[0] != lastAndFiller[1])
            return false;
    }
    image.offset = static_cast<std::int32_t>(offset);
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
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    const bool found = length >= 0 && CheckLayout(file, length, image);
    std::fclose(file);
    if (!found)
        error = programPath + " carries no disk image: it is not a self-extracting image.";
    return found;
}

namespace {
// Copies `length` bytes from the current position of `from` to `to`.
bool CopyBytes(std::FILE* from, std::FILE* to, long length)
{
    char buffer[5120];
    while (length > 0) {
        const std::size_t piece = length < static_cast<long>(sizeof buffer)
                                      ? static_cast<std::size_t>(length)
                                      : sizeof buffer;
        if (std::fread(buffer, 1, piece, from) != piece || std::fwrite(buffer, 1, piece, to) != piece)
            return false;
        length -= static_cast<long>(piece);
    }
    return true;
}

// Refuses a target that is the program itself: opening it for writing would
// empty the program before its image is read.
bool IsProgramItself(const std::string& programPath, const std::string& target, std::string& error)
{
    std::error_code ignored;
    if (!std::filesystem::equivalent(programPath, target, ignored))
        return false;
    error = target + " is this program itself; choose another file.";
    return true;
}
}  // namespace

bool CopyEmbeddedImage(const std::string& programPath, const EmbeddedImage& image,
                       const std::string& compressedPath, std::string& error)
{
    if (IsProgramItself(programPath, compressedPath, error))
        return false;
    std::FILE* program = std::fopen(programPath.c_str(), "rb");
    if (program == nullptr) {
        error = programPath + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* target = std::fopen(compressedPath.c_str(), "wb");
    if (target == nullptr) {
        error = compressedPath + ": " + std::strerror(errno);
        std::fclose(program);
        return false;
    }
    errno = 0;
    bool copied = std::fseek(program, image.offset, SEEK_SET) == 0 &&
                  CopyBytes(program, target, image.length);
    std::fclose(program);
    copied = std::fclose(target) == 0 && copied;
    if (!copied) {
        error = "cannot copy the disk image to " + compressedPath + ": " +
                std::strerror(errno != 0 ? errno : EIO);
        RemovePartialFile(compressedPath);
    }
    return copied;
}

bool ExtractEmbeddedImage(const std::string& programPath, const EmbeddedImage& image,
                          const std::string& rawPath, std::string& error)
{
    if (IsProgramItself(programPath, rawPath, error))
        return false;
    CFileDecompressor decompressor;
    if (decompressor.OpenTarget(rawPath) == 0) {
        error = rawPath + ": " + std::strerror(errno);
        return false;
    }
    int code = -1;
    if (decompressor.OpenSource(programPath) == 1) {
        try {
            decompressor.SetRange(image.offset, 0);
            code = decompressor.Decompress(nullptr, 0);
        } catch (const CInvalidSizeError&) {
        }
    }
    decompressor.Close();
    if (code != 0) {
        RemovePartialFile(rawPath);
        error = "the disk image inside " + programPath + " cannot be unpacked (bzip2 code " +
                std::to_string(code) + ").";
        return false;
    }
    return true;
}
