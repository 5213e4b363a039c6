/*
 * Runs the compression step of a job: the raw image is compressed either straight to the save path
 * or, for a self-extracting image, to an intermediate file in the job directory that is then
 * joined with the stub into an .exe. On success the temporary files are removed; on failure the
 * file holding the disk is put beside the save path, or the job directory is kept, and the report
 * says where. RunCompressionStage sets status, phase and busy flag around CompressImage.
 */
#include "jobs/compression_stage.h"

#include "image/compressed_image.h"
#include "image/output_file.h"
#include "image/self_extractor.h"
#include "jobs/save_kind.h"

#include <cstdio>

namespace {
constexpr const char* kIntermediateName = "tmp.cim";
constexpr const char* kCompressionFailedText = "Error Comressing image contact developer";

// Puts the file that holds the disk beside the save path under a free name
// and says where it is; when that fails too, the job's directory is kept
// and named instead.
std::string KeepBeside(const std::string& file, const std::string& savePath,
                       const std::string& extension, CJobTempDir& workDir)
{
    std::string reason;
    // An empty result means no free name could be used; the file then stays in the job directory,
    // which Keep protects from removal when the job ends and from later leftover sweeps.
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
    // 0 makes RunCompressionStage show the report.
    return 0;
}

void ReportMissingStub(const CJobContext& context, const std::string& programPath,
                       CompressionReport& report)
{
    report.caption = context.m_strAppName;
    report.text = std::string(kMissingStubText) + "\nThe self-extracting image " + programPath +
                  " was not made: SFX.exe is not in " + context.m_strStartDir;
    if (!context.m_strInstalledStub.empty())
        report.text += ", nor installed as " + context.m_strInstalledStub;
    report.text += ".";
}
}  // namespace

bool RunCompressionStage(CJobContext& context, const std::string& rawPath, CJobTempDir& workDir)
{
    context.SetStatus("Compressing Image ...");
    context.SetJobPhase(JobPhase::Compressing);
    context.SetBusy(true);
    CompressionReport report;
    const int result = CompressImage(context, rawPath, workDir, report);
    // The report is filled only on failure, so it is shown only then.
    if (result == 0)
        context.ShowMessage(report.text, report.caption);
    context.SetJobPhase(JobPhase::CompressionEnded);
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
        // The raw image goes only once the compressed image is complete.
        std::remove(rawPath.c_str());
        return 1;
    }

    const std::size_t dot = savePath.rfind('.');
    if (dot == std::string::npos) {
        context.ShowMessage("There Must me an extention of Image", "Error");
        return FailWithRawImageKept(context, rawPath, "The self-extracting image needs a name with an extension.",
                                    savePath, workDir, report);
    }
    // The last dot sets the program's name: a save path disks/a.img gives disks/a.exe.
    const std::string programPath = savePath.substr(0, dot) + ".exe";
    // Inside the job directory, so it goes with that directory unless kept.
    const std::string intermediate = workDir.FilePath(kIntermediateName);
    if (!MakeCompressedImage(rawPath, intermediate, failure))
        return FailWithRawImageKept(context, rawPath, failure, programPath, workDir, report);

    const StubPlaces stubs{context.m_strStartDir, context.m_strInstalledStub};
    const SelfExtractorResult result =
        MakeSelfExtractor(stubs, intermediate, programPath, context.m_strStubUsed, failure);
    if (result == SelfExtractorResult::Built) {
        // Both temporary files are removed only once the program exists.
        std::remove(intermediate.c_str());
        std::remove(rawPath.c_str());
        return 1;
    }
    if (result == SelfExtractorResult::StubMissing) {
        ReportMissingStub(context, programPath, report);
    } else {
        report.caption = "Error";
        report.text = std::string(kCompressionFailedText) + "\n" + failure;
    }
    // The compressed image is what is kept here; the raw image goes with the job directory unless
    // KeepBeside had to keep that directory.
    report.text += "\nThe disk's compressed image is " +
                   KeepBeside(intermediate, savePath, ".cim", workDir) + LeftAsItWas(programPath);
    return 0;
}
