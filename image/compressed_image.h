// The compressed image: a raw floppy image compressed with libbzip2 into one
// stream (block size 900k, work factor 30), followed by the three bytes
// "CIM".  A file counts as compressed when it ends in "CIM", whatever its
// name.  This file makes such images at the end of a read and checks and
// unpacks images before a write.
#pragma once

#include "jobs/job_context.h"

#include <string>

// Results of PrepareImageForWrite.
enum ImageCheckResult : int {
    kImageUnpackFailed = 0,  // compressed, but the stream cannot be unpacked
    kImageUnpacked = 1,      // compressed, unpacked into the temporary raw image
    kImageCannotOpen = 2,    // the file cannot be opened for reading
    kImageTooShort = 3,      // not compressed and shorter than a disk
    kImageRaw = 4,           // not compressed and at least as long as a disk
};

// The read job's compression stage, run on the complete, closed temporary
// raw image: shows "Compressing Image ..." and the busy pattern with the
// Start button disabled, runs CompressImage and says so when it fails.
// Returns true when the image was made.
bool RunCompressionStage(CJobContext& context, const std::string& rawPath);

// Turns the temporary raw image into a compressed image at m_strSavePath or,
// with m_bSelfExtract, into a self-extracting program at m_strSavePath with
// its extension replaced by ".exe" (the compressed image then passes through
// the private temporary directory, so no file of the user's is touched).
// Returns 1 when done, with the raw image removed; 0 when not, with the raw
// image kept and no incomplete image left at the save path.  When the
// program cannot be made, the compressed image is kept beside it under a
// name no file had, and the message says which.
int CompressImage(CJobContext& context, const std::string& rawPath);

// Checks the image at `path` before a write and unpacks a compressed image
// into the temporary raw image, replacing `path` by that image's path on
// kImageUnpacked.  Shows "Checking Image", then for a compressed image the
// busy pattern with "Unpacking Image ..." and "Preparing to write...".
int PrepareImageForWrite(CJobContext& context, std::string& path);
