// What a disk's boot sector says about the disk.  Nearly every PC disk
// formatted by DOS, Windows or mformat begins with a BIOS parameter block
// (BPB) in sector 0: bytes per sector, total sectors, sectors a track, heads
// and the media byte.  Disks of the earliest DOS versions and disks of
// other systems have none, so the block is a second opinion, never the only
// one.
#pragma once

#include "disk/disk_format.h"

#include <cstdint>
#include <optional>
#include <string>

// The geometry the BPB in `sector` (512 bytes) describes, or nothing when
// the sector holds no plausible BPB: 512-byte sectors, a power-of-two
// cluster, one or two FATs, a media byte of F0 or F8 to FF, one or two
// heads, 1 to 63 sectors a track and a total that is whole cylinders.  The
// geometry may still be one of no known format.
std::optional<DiskGeometry> GeometryInBootSector(const std::uint8_t* sector);

// What to tell the user when the boot sector in `sector` describes another
// geometry than the drive reports (`found`): both, and that the drive's is
// used.  Empty when they agree or the sector holds no BPB.
std::string BootSectorDisagreement(const DiskGeometry& found, const std::uint8_t* sector);
