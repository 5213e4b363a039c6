// The disk an image file of any kind holds, in memory: a raw image as it
// is, a compressed or self-extracting one unpacked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the disk held by the image at path into bytes.  A raw image must
// have the size of a known disk format.  Returns false, with a reason that
// names the file, when the file cannot be read, cannot be unpacked or holds
// no disk.
bool LoadDiskImage(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
