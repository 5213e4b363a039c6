// The read job's compression stage: the complete raw image in the job's
// directory becomes a compressed image or a self-extracting program at the
// save path, with the status, busy pattern and report the user sees.
#pragma once

#include "image/temp_image.h"
#include "jobs/job_context.h"

#include <string>

// What the user is told when SFX.exe is missing.
inline constexpr const char* kMissingStubText =
    "Please Download A selfextracting Module form Aurthor website\n\t\t\t\t\t  \r"
    "And Place it in same directory as that of Mirvel.exe .";

// How a failed compression is reported: one message that says what went
// wrong and where the disk's data is kept.
struct CompressionReport {
    std::string text;
    std::string caption;
};

// Runs on the complete, closed raw image in the job's directory: shows
// "Compressing Image ..." and the busy pattern with the Start button
// disabled, runs CompressImage and shows its report when it fails.  Returns
// true when the image was made.
bool RunCompressionStage(CJobContext& context, const std::string& rawPath, CJobTempDir& workDir);

// Turns the raw image into a compressed image at m_strSavePath or, with
// m_bSelfExtract, into a self-extracting program at m_strSavePath with its
// extension replaced by ".exe" (the compressed image is then made in the
// job's directory, so no file of the user's is touched).  Each output
// replaces what was at its path only once it is complete.  A self-extracting
// program records the stub it was made from in m_strStubUsed.
//
// Returns 1 when done.  Returns 0 when not, with the report filled in: the
// disk is then kept beside the save path under a name nothing had (the
// compressed image as NAME.cim, NAME-1.cim ... when only the program could
// not be made, else the raw image as NAME.img, NAME-1.img ...) or, when not
// even that can be written, left in the job's directory, which is then kept.
int CompressImage(CJobContext& context, const std::string& rawPath, CJobTempDir& workDir,
                  CompressionReport& report);
