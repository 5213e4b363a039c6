// A small FAT12 file system made by hand, for tests that need a file to
// name without running mkfs.fat: a 1.44 MB disk with one file,
// /README.TXT, of 1000 bytes in clusters 2 and 3 (sectors 33 and 34).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kReadmeFirstSector = 33;
constexpr int kReadmeLastSector = 34;

std::vector<std::uint8_t> FatTestDisk();
