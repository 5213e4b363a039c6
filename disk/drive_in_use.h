// What every backend says when another program holds the drive, so that a
// second job on a busy drive fails with the same clear words everywhere.
#pragma once

#include <string>

// "The drive NAME is in use by another program ...", one sentence pair
// without a line break at the end; NAME is DriveDisplayName(drivePath).
std::string DriveInUseText(const std::string& drivePath);
