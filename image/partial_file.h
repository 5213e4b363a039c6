// Clearing away an output that could not be completed.
#pragma once

#include <string>

// Removes the file at path if it is a regular file, so that no incomplete
// image is left looking complete.  A device, a pipe or a directory given as
// the output is never removed.
void RemovePartialFile(const std::string& path);
