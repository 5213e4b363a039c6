// The volume label of a disk, as DOS and Windows show it: the root
// directory's volume-label entry, else the label in the boot sector's
// extended BIOS parameter block.  Read from a disk as it was read, which
// may be damaged or made to mislead: every offset is checked against the
// disk's size, and the bytes come back as they are, for SafeLabel or
// ShownText to make safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The label without its trailing spaces; empty when the disk has none (or
// the boot sector's "NO NAME").
std::string VolumeLabelOf(const std::vector<std::uint8_t>& disk);
