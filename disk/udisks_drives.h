// The floppy drives udisks2 knows, with the names their makers gave them:
// the drive list where udisks2 runs (disk/drive_list.h).
#pragma once

#include "disk/drive_list.h"

#include <optional>
#include <vector>

// udisks2's block devices whose drive takes floppy disks ("floppy" among its
// media), as "VENDOR MODEL, FORMAT" (the format of the disk in it by its
// size, or "no disk"), sorted by path; std::nullopt where no udisks2
// answers on the system bus.  Everything udisks2 says is checked and
// bounded: device paths under /dev/ of printable characters only, names
// made safe to show.
std::optional<std::vector<DriveEntry>> ListUdisksFloppyDrives();
