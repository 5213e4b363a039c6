// The standard 3.5-inch 1.44 MB disk, which most tests put in the file
// standing in for a drive: its geometry and the numbers the tests count
// with, numbered as DiskGeometry numbers every format.
#pragma once

#include "disk/disk_format.h"

inline constexpr DiskGeometry kStandardGeometry(80, 2, 18);
inline constexpr int kSectorsPerTrack = kStandardGeometry.SectorsPerTrack();      // 18
inline constexpr int kHeads = kStandardGeometry.Heads();                          // 2
inline constexpr int kCylinders = kStandardGeometry.Cylinders();                  // 80
inline constexpr int kSectorsPerCylinder = kStandardGeometry.SectorsPerCylinder();  // 36
inline constexpr int kSectorsPerDisk = kStandardGeometry.TotalSectors();          // 2880
inline constexpr long kBytesPerDisk = kStandardGeometry.TotalBytes();             // 1,474,560
