/*
 * Builds a compressed image by opening the output file, streaming the raw image through
 * CFileCompressor onto that file's stream, and appending the three-byte trailer. The output is
 * committed only after every step succeeded. Each failure is turned into a sentence for the
 * caller. A failing OpenSource, a Compress result of -1 and a CInvalidSizeError from SetRange all
 * end up as the same "missing or empty" message.
 */
#include "image/compressed_image.h"

#include "image/file_compressor.h"
#include "image/output_file.h"

#include <bzlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr char kTrailer[] = "CIM";
constexpr std::size_t kTrailerSize = 3;
constexpr int kBlockSize100k = 9;
constexpr int kWorkFactor = 30;

// For BZ_IO_ERROR, LastStreamFailure tells which side failed. A source failure names the raw
// image; otherwise only the system text is given, because the caller's sentence already names the
// target. A recorded errno of 0 falls back to EIO.
std::string CompressorFailure(const CFileCompressor& compressor, int code,
                              const std::string& rawPath)
{
    if (code != BZ_IO_ERROR)
        return "the compressor stopped with bzip2 code " + std::to_string(code);
    const int error = compressor.LastStreamErrno();
    const std::string reason = std::strerror(error != 0 ? error : EIO);
    if (compressor.LastStreamFailure() == StreamFailure::Source)
        return "cannot read the raw image " + rawPath + ": " + reason;
    return reason;
}

// Compresses the raw image onto the open stream and appends the trailer.
// Returns false, with a reason, when that fails.
bool WriteCompressedImage(const std::string& rawPath, std::FILE* target, std::string& failure)
{
    CFileCompressor compressor;
    compressor.UseTargetStream(target);
    // Starts at -1 so that a failing OpenSource lands in the same branch as Compress's own -1.
    int code = -1;
    if (compressor.OpenSource(rawPath) == 1) {
        try {
            // The size given here does not matter: Compress measures from offset 0 to the end of
            // the source afresh.
            compressor.SetRange(0, 0);
            code = compressor.Compress(nullptr, kBlockSize100k, kWorkFactor);
        } catch (const CInvalidSizeError&) {
            code = -1;
        }
    }
    if (code == -1) {
        failure = "the raw image " + rawPath + " is missing or empty";
        return false;
    }
    if (code != 0) {
        failure = CompressorFailure(compressor, code, rawPath);
        return false;
    }
    // errno is cleared so that a short fwrite that sets nothing reports EIO rather than a stale
    // error.
    errno = 0;
    if (std::fwrite(kTrailer, 1, kTrailerSize, target) != kTrailerSize) {
        failure = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}
}  // namespace

bool MakeCompressedImage(const std::string& rawPath, const std::string& path, std::string& failure)
{
    COutputFile output;
    std::string reason;
    if (!output.Open(path, reason)) {
        failure = "Unable to create the compressed image " + reason + ".";
        return false;
    }
    // Commit comes only after the trailer is written, so a failure here leaves any file at path as
    // it was.
    if (!WriteCompressedImage(rawPath, output.Stream(), reason)) {
        failure = "Unable to write the compressed image " + path + ": " + reason + ".";
        return false;
    }
    if (!output.Commit(reason)) {
        failure = "Unable to write the compressed image " + reason + ".";
        return false;
    }
    return true;
}
