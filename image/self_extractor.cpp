#include "image/self_extractor.h"

#include "image/output_file.h"
#include "mirvel/build_info.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {
// A stub that does not exist, as against one that cannot be read.
bool IsAbsent(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

std::string SystemReason()
{
    return std::strerror(errno != 0 ? errno : EIO);
}

// Copies `from` from its current position to its end onto `to`, counting
// the bytes in `copied` and keeping the last one in `lastByte`.  Returns
// false, with a reason, when reading or writing fails.
bool CopyToEnd(std::FILE* from, std::FILE* to, std::uint64_t& copied, int& lastByte,
               std::string& failure)
{
    char buffer[5120];
    errno = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, from);
        if (got > 0) {
            if (std::fwrite(buffer, 1, got, to) != got) {
                failure = SystemReason();
                return false;
            }
            copied += got;
            lastByte = static_cast<unsigned char>(buffer[got - 1]);
        }
        if (got < sizeof buffer) {
            if (std::ferror(from)) {
                failure = SystemReason();
                return false;
            }
            return true;
        }
    }
}

bool WriteOffsetTrailer(std::FILE* output, std::uint32_t offset)
{
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(offset), static_cast<unsigned char>(offset >> 8),
        static_cast<unsigned char>(offset >> 16), static_cast<unsigned char>(offset >> 24)};
    return std::fwrite(bytes, 1, sizeof bytes, output) == sizeof bytes;
}

// Writes stub, filler, compressed image and offset trailer to output.
bool WriteProgram(std::FILE* stub, const std::string& compressedImagePath, std::FILE* output,
                  std::string& failure)
{
    std::uint64_t stubLength = 0;
    int lastByte = 0;  // an empty stub has no last byte: its filler is 0
    if (!CopyToEnd(stub, output, stubLength, lastByte, failure))
        return false;
    if (stubLength + 1 > std::numeric_limits<std::uint32_t>::max()) {
        failure = "the module SFX.exe is too large";
        return false;
    }
    if (std::fputc(lastByte, output) == EOF) {
        failure = SystemReason();
        return false;
    }
    std::FILE* image = std::fopen(compressedImagePath.c_str(), "rb");
    if (image == nullptr) {
        failure = "cannot read the compressed image " + compressedImagePath + ": " + SystemReason();
        return false;
    }
    std::uint64_t imageLength = 0;
    const bool copied = CopyToEnd(image, output, imageLength, lastByte, failure);
    std::fclose(image);
    if (!copied)
        return false;
    if (!WriteOffsetTrailer(output, static_cast<std::uint32_t>(stubLength + 1))) {
        failure = SystemReason();
        return false;
    }
    return true;
}

// Lets everybody who may read the program also run it, as a compiler does
// with what it links.  Where the file system has no such bit, nothing
// changes.
void MakeRunnable(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::perms current = fs::status(Utf8Path(path), error).permissions();
    if (error)
        return;
    fs::perms runnable = fs::perms::none;
    if ((current & fs::perms::owner_read) != fs::perms::none)
        runnable |= fs::perms::owner_exec;
    if ((current & fs::perms::group_read) != fs::perms::none)
        runnable |= fs::perms::group_exec;
    if ((current & fs::perms::others_read) != fs::perms::none)
        runnable |= fs::perms::others_exec;
    fs::permissions(Utf8Path(path), runnable, fs::perm_options::add, error);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    std::error_code ignored;
    return std::filesystem::equivalent(Utf8Path(a), Utf8Path(b), ignored);
}
}  // namespace

std::string SelfExtractorStubPath(const std::string& startDir)
{
    return startDir + static_cast<char>(std::filesystem::path::preferred_separator) + "SFX.exe";
}

std::string InstalledStubPath(const std::string& programPath)
{
    if (programPath.empty())
        return {};
    const std::filesystem::path program = Utf8Path(programPath);
    return Utf8String((program.parent_path() / kStubDirFromPrograms / "SFX.exe").lexically_normal());
}

SelfExtractorResult MakeSelfExtractor(const StubPlaces& stubs, const std::string& compressedImagePath,
                                      const std::string& outputPath, std::string& stubUsed,
                                      std::string& failure)
{
    std::string stubPath = SelfExtractorStubPath(stubs.startDir);
    errno = 0;
    std::FILE* stub = std::fopen(stubPath.c_str(), "rb");
    // A stub the user placed in the start directory is meant to be used:
    // only its absence lets the installed one stand in.
    if (stub == nullptr && IsAbsent(errno) && !stubs.installed.empty()) {
        stubPath = stubs.installed;
        errno = 0;
        stub = std::fopen(stubPath.c_str(), "rb");
    }
    if (stub == nullptr && IsAbsent(errno))
        return SelfExtractorResult::StubMissing;
    if (stub == nullptr) {
        failure = "Unable to read the module " + stubPath + ": " + SystemReason() + ".";
        return SelfExtractorResult::Failed;
    }
    // The program would take the place of the module it is made from.
    if (IsSameFile(stubPath, outputPath)) {
        std::fclose(stub);
        failure = "The self-extracting image " + outputPath +
                  " cannot replace the module it is made from; choose another name.";
        return SelfExtractorResult::Failed;
    }
    COutputFile output;
    std::string reason;
    if (!output.Open(outputPath, reason)) {
        std::fclose(stub);
        failure = "Unable to create the self-extracting image " + reason + ".";
        return SelfExtractorResult::Failed;
    }
    const bool written = WriteProgram(stub, compressedImagePath, output.Stream(), reason);
    std::fclose(stub);
    if (!written) {
        failure = "Unable to write the self-extracting image " + outputPath + ": " + reason + ".";
        return SelfExtractorResult::Failed;
    }
    if (!output.IsDirect())
        MakeRunnable(output.WorkingPath());
    if (!output.Commit(reason)) {
        failure = "Unable to write the self-extracting image " + reason + ".";
        return SelfExtractorResult::Failed;
    }
    stubUsed = stubPath;
    return SelfExtractorResult::Built;
}
