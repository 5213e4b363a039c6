#include "image/compressed_image.h"

#include "image/file_compressor.h"
#include "image/image_check.h"
#include "image/output_file.h"
#include "image/self_extractor.h"
#include "jobs/control_ids.h"
#include "jobs/save_kind.h"

#include <bzlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr char kTrailer[] = "CIM";
constexpr std::size_t kTrailerSize = 3;
constexpr int kBlockSize100k = 9;
constexpr int kWorkFactor = 30;
constexpr const char* kIntermediateName = "tmp.cim";
constexpr const char* kCompressionFailedText = "Error Comressing image contact developer";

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
    int code = -1;
    if (compressor.OpenSource(rawPath) == 1) {
        try {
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
    errno = 0;
    if (std::fwrite(kTrailer, 1, kTrailerSize, target) != kTrailerSize) {
        failure = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

// Makes the compressed image at path, in place only once complete.
bool MakeCompressedImage(const std::string& rawPath, const std::string& path,
                         std::string& failure)
{
    COutputFile output;
    std::string reason;
    if (!output.Open(path, reason)) {
        failure = "Unable to create the compressed image " + reason + ".";
        return false;
    }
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

// Puts the file that holds the disk beside the save path under a free name
// and says where it is; when that fails too, the job's directory is kept
// and named instead.
std::string KeepBeside(const std::string& file, const std::string& savePath,
                       const std::string& extension, CJobTempDir& workDir)
{
    std::string reason;
    const std::string kept = KeepUnderFreeName(file, PathWithoutExtension(savePath), extension, reason);
    if (!kept.empty())
        return "kept as " + kept + ".";
    workDir.Keep();
    return "kept as " + file + " (it could not be put beside " + savePath + ": " + reason + ").";
}

std::string LeftAsItWas(const std::string& path)
{
    return "\n" + path + " is left as it was.";
}

int FailWithRawImageKept(CJobContext& context, const std::string& rawPath,
                         const std::string& failure, const std::string& outputPath,
                         CJobTempDir& workDir, CompressionReport& report)
{
    report.caption = "Error";
    report.text = std::string(kCompressionFailedText) + "\n" + failure +
                  "\nThe disk's raw image is " +
                  KeepBeside(rawPath, context.m_strSavePath, ".img", workDir) +
                  LeftAsItWas(outputPath);
    return 0;
}
}  // namespace

bool RunCompressionStage(CJobContext& context, const std::string& rawPath, CJobTempDir& workDir)
{
    context.SetStatus("Compressing Image ...");
    context.EnableControl(kIdStart, false);
    context.SetBusy(true);
    CompressionReport report;
    const int result = CompressImage(context, rawPath, workDir, report);
    if (result == 0)
        context.ShowMessage(report.text, report.caption);
    context.EnableControl(kIdStart, true);
    context.SetBusy(false);
    return result != 0;
}

int CompressImage(CJobContext& context, const std::string& rawPath, CJobTempDir& workDir,
                  CompressionReport& report)
{
    const std::string& savePath = context.m_strSavePath;
    std::string failure;
    if (context.m_bSelfExtract == 0) {
        if (!MakeCompressedImage(rawPath, savePath, failure))
            return FailWithRawImageKept(context, rawPath, failure, savePath, workDir, report);
        std::remove(rawPath.c_str());
        return 1;
    }

    const std::size_t dot = savePath.rfind('.');
    if (dot == std::string::npos) {
        context.ShowMessage("There Must me an extention of Image", "Error");
        return FailWithRawImageKept(context, rawPath, "The self-extracting image needs a name with an extension.",
                                    savePath, workDir, report);
    }
    const std::string programPath = savePath.substr(0, dot) + ".exe";
    const std::string intermediate = workDir.FilePath(kIntermediateName);
    if (!MakeCompressedImage(rawPath, intermediate, failure))
        return FailWithRawImageKept(context, rawPath, failure, programPath, workDir, report);

    const SelfExtractorResult result =
        MakeSelfExtractor(context, intermediate, context.m_strStartDir, programPath, failure);
    if (result == SelfExtractorResult::Built) {
        std::remove(intermediate.c_str());
        std::remove(rawPath.c_str());
        return 1;
    }
    if (result == SelfExtractorResult::StubMissing) {
        report.caption = context.m_strAppName;
        report.text = std::string(kMissingStubText) + "\nThe self-extracting image " +
                      programPath + " was not made: SFX.exe is not in " + context.m_strStartDir;
        if (!context.m_strInstalledStub.empty())
            report.text += ", nor installed as " + context.m_strInstalledStub;
        report.text += ".";
    } else {
        report.caption = "Error";
        report.text = std::string(kCompressionFailedText) + "\n" + failure;
    }
    report.text += "\nThe disk's compressed image is " +
                   KeepBeside(intermediate, savePath, ".cim", workDir) + LeftAsItWas(programPath);
    return 0;
}

namespace {
int Unpack(CJobContext& context, std::string& path, const ImageCheck& check,
           CJobTempDir& workDir, std::string& failure)
{
    if (!workDir.Create(failure))
        return kImageNoWorkSpace;
    const std::string unpackedPath = workDir.FilePath(kTemporaryRawImageName);
    std::FILE* unpacked = std::fopen(unpackedPath.c_str(), "wb");
    if (unpacked == nullptr) {
        failure = unpackedPath + ": " + std::strerror(errno);
        return kImageNoWorkSpace;
    }
    context.SetBusy(true);
    context.SetStatus("Unpacking Image ...");
    UnpackOutcome outcome = UnpackImage(path, check, unpacked);
    errno = 0;
    if (std::fclose(unpacked) != 0 && outcome.status != UnpackStatus::Corrupt) {
        outcome.status = UnpackStatus::TargetUnwritable;
        outcome.reason = std::strerror(errno != 0 ? errno : EIO);
    }
    context.SetBusy(false);
    switch (outcome.status) {
    case UnpackStatus::Corrupt:
        return kImageUnpackFailed;
    case UnpackStatus::ImageUnreadable:
        failure = outcome.reason;
        return kImageCannotOpen;
    case UnpackStatus::TargetUnwritable:
        failure = "the temporary directory " + workDir.Path() +
                  " cannot take the unpacked disk: " + outcome.reason;
        return kImageNoWorkSpace;
    case UnpackStatus::UnpackedFirstDisk:
        context.ShowMessage(kLongerThanADiskText, kWarningCaption);
        break;
    case UnpackStatus::Unpacked:
        break;
    }
    context.SetStatus("Preparing to write...");
    path = unpackedPath;
    return kImageUnpacked;
}
}  // namespace

int PrepareImageForWrite(CJobContext& context, std::string& path, CJobTempDir& workDir,
                         std::string& failure)
{
    const ImageCheck check = CheckImageContent(path);
    if (check.kind == ImageKind::CannotOpen) {
        failure = check.reason;
        return kImageCannotOpen;
    }
    context.SetStatus("Checking Image");
    switch (check.kind) {
    case ImageKind::TooShort:
        return kImageTooShort;
    case ImageKind::Raw:
        return kImageRaw;
    default:
        return Unpack(context, path, check, workDir, failure);
    }
}
