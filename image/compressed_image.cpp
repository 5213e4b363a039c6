#include "image/compressed_image.h"

#include "disk/geometry.h"
#include "image/file_compressor.h"
#include "image/file_decompressor.h"
#include "image/partial_file.h"
#include "image/self_extractor.h"
#include "image/temp_image.h"
#include "jobs/control_ids.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {
constexpr char kTrailer[] = "CIM";
constexpr std::size_t kTrailerSize = 3;
constexpr int kBlockSize100k = 9;
constexpr int kWorkFactor = 30;
constexpr const char* kIntermediateName = "tmp.cim";
constexpr int kKeptNameAttempts = 100;

bool AppendTrailer(const std::string& target)
{
    std::FILE* file = std::fopen(target.c_str(), "ab");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(kTrailer, 1, kTrailerSize, file) == kTrailerSize;
    return std::fclose(file) == 0 && written;
}

// Writes the raw image as a compressed image to target.  On failure nothing
// that this call wrote is left at target.
bool WriteCompressedImage(const std::string& rawPath, const std::string& target)
{
    CFileCompressor compressor;
    const bool created = compressor.OpenTarget(target) == 1;
    compressor.OpenSource(rawPath);
    int code;
    try {
        compressor.SetRange(0, 0);
        code = compressor.Compress(nullptr, kBlockSize100k, kWorkFactor);
    } catch (const CInvalidSizeError&) {
        code = -1;
    }
    compressor.Close();
    const bool written = code == 0 && AppendTrailer(target);
    if (!written && created)
        RemovePartialFile(target);
    return written;
}

// Copies the compressed image to the first free name of the form STEM.cim,
// STEM-1.cim, STEM-2.cim ... beside the program that could not be made, and
// returns where the image now is (its old place if no copy succeeded).
std::string MoveBesideProgram(const std::string& compressedImage, const std::string& programPath)
{
    const std::string stem = programPath.substr(0, programPath.rfind('.'));
    for (int attempt = 0; attempt < kKeptNameAttempts; ++attempt) {
        const std::string candidate =
            stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".cim";
        std::error_code error;
        if (std::filesystem::copy_file(compressedImage, candidate, error)) {
            std::remove(compressedImage.c_str());
            return candidate;
        }
        if (error != std::errc::file_exists) {
            RemovePartialFile(candidate);
            break;
        }
    }
    return compressedImage;
}

// The self-extracting program was not made; the compressed image holds the
// whole disk, so it is kept where the user can find it.
void KeepCompressedImage(CJobContext& context, const std::string& compressedImage,
                         const std::string& programPath, SelfExtractorResult result)
{
    const std::string kept = MoveBesideProgram(compressedImage, programPath);
    std::string why = "The self-extracting image " + programPath + " was not made";
    if (result == SelfExtractorResult::StubMissing) {
        why += ": SFX.exe is not in " + context.m_strStartDir;
        if (!context.m_strInstalledStub.empty())
            why += ", nor installed as " + context.m_strInstalledStub;
    }
    context.ShowMessage(why + ".\nThe compressed image is kept as " + kept + ".", "Error");
}

std::int32_t ClampedRangeSize(long size)
{
    return size > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                            : static_cast<std::int32_t>(size);
}

// Reads the position 3 bytes before the end (0 when the file is shorter)
// and the last bytes there; true when they are the trailer.
bool EndsInTrailer(std::FILE* image, long& size)
{
    size = 0;
    if (std::fseek(image, -static_cast<long>(kTrailerSize), SEEK_END) == 0)
        size = std::ftell(image);
    else
        std::rewind(image);
    char last[kTrailerSize] = {};
    const std::size_t got = std::fread(last, 1, kTrailerSize, image);
    return got == kTrailerSize && std::memcmp(last, kTrailer, kTrailerSize) == 0;
}

// Unpacks the stream at the start of `path` into unpackedPath.
bool Unpack(CJobContext& context, const std::string& path, long size,
            const std::string& unpackedPath)
{
    CFileDecompressor decompressor;
    decompressor.OpenTarget(unpackedPath);
    decompressor.OpenSource(path);
    try {
        decompressor.SetRange(0, ClampedRangeSize(size));
    } catch (const CInvalidSizeError&) {
        return false;
    }
    context.SetBusy(true);
    context.SetStatus("Unpacking Image ...");
    const int code = decompressor.Decompress(nullptr, 0);
    decompressor.Close();
    context.SetBusy(false);
    return code == 0;
}
}  // namespace

bool RunCompressionStage(CJobContext& context, const std::string& rawPath)
{
    context.SetStatus("Compressing Image ...");
    context.EnableControl(kIdStart, false);
    context.SetBusy(true);
    const int result = CompressImage(context, rawPath);
    if (result == 0)
        context.ShowMessage("Error Comressing image contact developer", "Error");
    context.EnableControl(kIdStart, true);
    context.SetBusy(false);
    return result != 0;
}

int CompressImage(CJobContext& context, const std::string& rawPath)
{
    std::string target = context.m_strSavePath;
    std::string programPath;
    if (context.m_bSelfExtract != 0) {
        const std::size_t dot = target.rfind('.');
        if (dot == std::string::npos) {
            context.ShowMessage("There Must me an extention of Image", "Error");
            return 0;
        }
        programPath = target.substr(0, dot) + ".exe";
        std::string reason;
        if (!TemporaryFilePath(kIntermediateName, target, reason)) {
            context.ShowMessage(reason, "File Error");
            return 0;
        }
    }
    if (!WriteCompressedImage(rawPath, target))
        return 0;
    if (context.m_bSelfExtract != 0) {
        const SelfExtractorResult result =
            MakeSelfExtractor(context, target, context.m_strStartDir, programPath);
        if (result != SelfExtractorResult::Built) {
            KeepCompressedImage(context, target, programPath, result);
            return 0;
        }
        std::remove(target.c_str());
    }
    std::remove(rawPath.c_str());
    return 1;
}

int PrepareImageForWrite(CJobContext& context, std::string& path)
{
    std::FILE* image = std::fopen(path.c_str(), "rb");
    if (image == nullptr)
        return kImageCannotOpen;
    long size = 0;
    const bool compressed = EndsInTrailer(image, size);
    context.SetStatus("Checking Image");
    std::fclose(image);
    if (!compressed)
        return size < kBytesPerDisk - static_cast<long>(kTrailerSize) ? kImageTooShort : kImageRaw;

    std::string unpackedPath;
    std::string reason;
    if (!TemporaryRawImagePath(unpackedPath, reason)) {
        context.ShowMessage(reason, "File Error");
        return kImageUnpackFailed;
    }
    if (!Unpack(context, path, size, unpackedPath))
        return kImageUnpackFailed;
    context.SetStatus("Preparing to write...");
    path = unpackedPath;
    return kImageUnpacked;
}
