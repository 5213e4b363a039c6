// Temporary files in a place only this user can reach, above all the raw
// image "tmp.$$$" that holds a disk between reading and compressing, and
// between unpacking and writing.  The read and write jobs share it by name;
// only one job runs at a time.
#pragma once

#include <string>

// Finds the path of the file `name` in the temporary directory, preparing a
// directory that only this user can reach where the platform needs one.
// Returns false, with a reason in error, when no safe place can be had.
bool TemporaryFilePath(const std::string& name, std::string& path, std::string& error);

// The temporary raw image "tmp.$$$", as TemporaryFilePath finds it.
bool TemporaryRawImagePath(std::string& path, std::string& error);
