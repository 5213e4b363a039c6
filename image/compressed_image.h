// The compressed image: a raw floppy image compressed with libbzip2 into one
// stream (block size 900k, work factor 30), followed by the three bytes
// "CIM".  This file makes such images at the end of a read, and checks and
// unpacks images before a write (what an image is, is told by its content:
// see image/image_check.h).
#pragma once

#include "image/temp_image.h"
#include "jobs/job_context.h"

#include <string>

// Results of PrepareImageForWrite.
enum ImageCheckResult : int {
    kImageUnpackFailed = 0,  // packed, but the stream cannot be unpacked
    kImageUnpacked = 1,      // packed, unpacked into the job's temporary raw image
    kImageCannotOpen = 2,    // the file cannot be opened or read
    kImageTooShort = 3,      // not packed and shorter than a disk
    kImageRaw = 4,           // not packed and at least as long as a disk
    kImageNoWorkSpace = 5,   // packed, but the temporary directory cannot take the disk
};

// How a failed compression is reported: one message that says what went
// wrong and where the disk's data is kept.
struct CompressionReport {
    std::string text;
    std::string caption;
};

// The read job's compression stage, run on the complete, closed raw image in
// the job's directory: shows "Compressing Image ..." and the busy pattern
// with the Start button disabled, runs CompressImage and shows its report
// when it fails.  Returns true when the image was made.
bool RunCompressionStage(CJobContext& context, const std::string& rawPath, CJobTempDir& workDir);

// Turns the raw image into a compressed image at m_strSavePath or, with
// m_bSelfExtract, into a self-extracting program at m_strSavePath with its
// extension replaced by ".exe" (the compressed image is then made in the
// job's directory, so no file of the user's is touched).  Each output
// replaces what was at its path only once it is complete.
//
// Returns 1 when done.  Returns 0 when not, with the report filled in: the
// disk is then kept beside the save path under a name nothing had (the
// compressed image as NAME.cim, NAME-1.cim ... when only the program could
// not be made, else the raw image as NAME.img, NAME-1.img ...) or, when not
// even that can be written, left in the job's directory, which is then kept.
int CompressImage(CJobContext& context, const std::string& rawPath, CJobTempDir& workDir,
                  CompressionReport& report);

// Checks the image at `path` before a write and unpacks a packed one (a
// compressed image, a self-extracting program, a plain bzip2 stream) into
// the job's directory, replacing `path` by the unpacked image's path on
// kImageUnpacked.  At most one disk is unpacked; a longer image gets a
// "Warning" message and its first disk.  On kImageNoWorkSpace and
// kImageCannotOpen, failure holds the system's reason.  Shows "Checking
// Image", then for a packed image the busy pattern with "Unpacking Image
// ..." and "Preparing to write...".
int PrepareImageForWrite(CJobContext& context, std::string& path, CJobTempDir& workDir,
                         std::string& failure);
