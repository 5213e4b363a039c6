// The temporary raw image "tmp.$$$" that holds a disk between reading and
// compressing, and between unpacking and writing.  The read and write jobs
// share it by name; only one job runs at a time.
#pragma once

#include <string>

// Finds the path of the temporary raw image, preparing a directory that only
// this user can reach where the platform needs one.  Returns false, with a
// reason in error, when no safe place can be had.
bool TemporaryRawImagePath(std::string& path, std::string& error);
