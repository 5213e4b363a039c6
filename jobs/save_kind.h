// The kind of image a read produces follows from the extension of the name
// chosen for it: "cim" a compressed image, "exe" a self-extracting program,
// anything else (also none, or another letter case) a raw image.
#pragma once

#include "jobs/job_context.h"

#include <string>

// The characters after the last dot of the path's file name; empty when the
// file name has no dot.
std::string FileExtension(const std::string& path);

// The path without the dot and extension of its file name: the stem that
// names files kept beside it ("disk.cim" gives "disk").
std::string PathWithoutExtension(const std::string& path);

// Sets m_bCompressed and m_bSelfExtract from the save path's extension.
void ApplySaveExtensionRule(CJobContext& context, const std::string& savePath);
