// The messages for an image that cannot be put on a disk, shared by every
// job that takes an image apart: the write, and the hashes of the disk an
// image carries.
#pragma once

#include "jobs/job_context.h"

#include <string>

inline constexpr const char* kInvalidImageText =
    "Invalid Image File Please Make sure file is valid!!!";
inline constexpr const char* kTooShortCaption = "Invalide Image";
inline constexpr const char* kCannotOpenCaption = "Unable to open";

// Shows why PrepareImageForWrite refused the image, with the reason it gave
// (failure); returns true then, and false, showing nothing, when the image
// may be used.
bool ReportImageRejection(CJobContext& context, int preparation, const std::string& failure);
